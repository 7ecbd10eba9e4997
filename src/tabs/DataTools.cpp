/*
 * Turns the rows of an open dataset into lines of text. DataSetToText walks the dataset through
 * one of two layouts, which both take cell texts from CellText, report progress at a fixed step
 * and stop after the record that passes the size limit. The column layout has to keep the cells in
 * a TDataSetData, since the widths are known only after the last row read; the record layout
 * writes its lines as it goes. Loaded binary cells other than JSONB are named by the image tools
 * first and by a table of leading bytes after that.
 */
#include "tabs/DataTools.h"

#include "datasets/JsonHelpers.h"
#include "datasets/TDLDataSet.h"
#include "datasets/TDLSQLDataSet.h"
#include "foundation/TallowinAssert.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "ui/views/IImageTools.h"
#include "values/TextHelpers.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace Tallowin {

namespace {

constexpr int CompactLength = 60;
constexpr int HeaderWidth = 60;
constexpr int ProgressStep = 314;
constexpr int ImageProbeBytes = 128;

struct TMagicPrefix
{
    QByteArray Prefix;
    const char *Name;
};

const std::array<TMagicPrefix, 6> &MagicPrefixes()
{
    // The SQLite entry gives its length, 16, because its prefix ends in a zero byte that belongs
    // to the match; taken as a plain C string it would stop at 15 bytes.
    static const std::array<TMagicPrefix, 6> prefixes{{
        {QByteArrayLiteral("%PDF-"), "PDF"},
        {QByteArrayLiteral("PK\x03\x04"), "ZIP"},
        {QByteArray("SQLite format 3\0", 16), "SQLite database"},
        {QByteArrayLiteral("{\\rt"), "RTF"},
        {QByteArrayLiteral("ID3"), "MP3"},
        {QByteArrayLiteral("\x1F\x8B"), "GZIP"},
    }};
    return prefixes;
}

// Empty for an unknown format, which BlobKindName takes as the sign to try the leading bytes.
QString ImageFormatName(TImageFormat format)
{
    switch (format) {
    case TImageFormat::ifJPG:
        return QStringLiteral("JPG");
    case TImageFormat::ifPNG:
        return QStringLiteral("PNG");
    case TImageFormat::ifGIF:
        return QStringLiteral("GIF");
    case TImageFormat::ifTIFF:
        return QStringLiteral("TIFF");
    case TImageFormat::ifBMP:
        return QStringLiteral("BMP");
    case TImageFormat::ifICO:
        return QStringLiteral("ICO");
    case TImageFormat::ifUnknown:
        break;
    }
    return QString();
}

bool IsBinaryCell(const TField *field)
{
    const TFieldType type = field->DataType();
    // Memo fields are blobs too but hold text, so CellText shows them through DisplayText like
    // ordinary fields.
    return field->IsBlob() && type != TFieldType::ftMemo && type != TFieldType::ftWideMemo;
}

void Report(const TTextProgress &progress, const char *format, qint64 count)
{
    if (progress)
        progress(QString::fromLatin1(format).arg(count));
}

QString TruncationMessage(qint64 maxSize)
{
    return QStringLiteral("Could not load all records: memory limit of %1 bytes reached.").arg(maxSize);
}

std::vector<TField *> VisibleFields(TDataSet &dataSet)
{
    std::vector<TField *> fields;
    for (const auto &field : dataSet.Fields()) {
        if (field->Visible())
            fields.push_back(field.get());
    }
    return fields;
}

QString Pad(const QString &text, int width, bool right)
{
    return right ? text.rightJustified(width, QLatin1Char(' ')) : text.leftJustified(width, QLatin1Char(' '));
}

// Works in two passes: the first reads the dataset, stores each cell and widens its column, the
// second formats from the stored grid. A numeric column named Id with the values 7 and 1234 gets
// width 4, so its lines are two blanks and Id, four dashes, three blanks and 7, then 1234, each
// followed by one blank.
void ColumnsLayout(TDataSet &dataSet, QStringList &lines, const TTextProgress &progress, qint64 maxSize)
{
    const std::vector<TField *> fields = VisibleFields(dataSet);
    std::vector<int> widths;
    for (TField *field : fields)
        widths.push_back(static_cast<int>(field->DisplayName().size()));
    TDataSetData data(static_cast<int>(fields.size()));
    qint64 size = 0;
    bool truncated = false;
    int row = 0;
    while (!dataSet.Eof()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const QString text = CellText(fields[i], false);
            widths[i] = std::max(widths[i], static_cast<int>(text.size()));
            data.SetValues(static_cast<int>(i), row, text);
            size += text.size();
        }
        ++row;
        if (row % ProgressStep == 0)
            Report(progress, "Scanning %1 records...", row);
        // Checked after the whole row is stored, so the row that passes the limit is still
        // written.
        if (size > maxSize) {
            truncated = true;
            break;
        }
        dataSet.Next();
    }
    // Padding never cuts, and the widths cover each stored cell and name, so the columns stay
    // aligned. A name is justified like its values because the side depends on the field type
    // alone.
    const auto formatLine = [&](const std::function<QString(size_t)> &cell) {
        QString line;
        for (size_t i = 0; i < fields.size(); ++i)
            line += Pad(cell(i), widths[i], IsNumericFieldType(fields[i]->DataType())) + QLatin1Char(' ');
        return line;
    };
    lines.append(formatLine([&](size_t i) { return fields[i]->DisplayName(); }));
    QString dashes;
    for (size_t i = 0; i < fields.size(); ++i)
        dashes += QString(widths[i], QLatin1Char('-')) + QLatin1Char(' ');
    lines.append(dashes);
    for (int r = 0; r < data.RowCount(); ++r) {
        if (r % ProgressStep == 0)
            Report(progress, "Generating %1 records...", r);
        lines.append(formatLine([&](size_t i) { return data.GetValues(static_cast<int>(i), r); }));
    }
    if (truncated) {
        lines.append(QString());
        lines.append(QString());
        lines.append(TruncationMessage(maxSize));
    }
    Report(progress, "Generated %1 records...", data.RowCount());
}

void RecordsLayout(TDataSet &dataSet, QStringList &lines, const TTextProgress &progress, qint64 maxSize)
{
    const std::vector<TField *> fields = VisibleFields(dataSet);
    int labelWidth = 0;
    for (TField *field : fields)
        labelWidth = std::max(labelWidth, static_cast<int>(field->DisplayName().size()));
    // Leaves two blanks between the longest name and the values: with the names Id and Title the
    // width is 7 and each value starts at the eighth character.
    labelWidth += 2;
    const QString pad(labelWidth, QLatin1Char(' '));
    qint64 size = 0;
    bool truncated = false;
    int written = 0;
    const auto add = [&](const QString &line) {
        lines.append(line);
        size += line.size() + 4;
    };
    while (!dataSet.Eof()) {
        // Record 1 gives "-[ 1 ]" filled with dashes to 60 characters.
        add(QStringLiteral("-[ %1 ]").arg(written + 1).leftJustified(HeaderWidth, QLatin1Char('-')));
        for (TField *field : fields) {
            // The two-character break comes first in the pattern, so CR LF counts as one break and
            // not as two with an empty line between them.
            QStringList parts = CellText(field, true).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            if (parts.isEmpty())
                parts.append(QString());
            for (int i = 0; i < parts.size(); ++i) {
                const QString prefix = i == 0 ? field->DisplayName().leftJustified(labelWidth, QLatin1Char(' ')) : pad;
                const QString line = prefix + parts[i];
                // With an empty part only the prefix is left, so its trailing blanks are stripped:
                // a first line keeps the bare name and a later one becomes empty.
                add(parts[i].isEmpty() ? QString(prefix).remove(QRegularExpression(QStringLiteral("\\s+$"))) : line);
            }
        }
        ++written;
        if (written % ProgressStep == 0)
            Report(progress, "Generating %1 records...", written);
        if (size > maxSize) {
            truncated = true;
            break;
        }
        dataSet.Next();
    }
    if (truncated) {
        lines.append(QString());
        lines.append(QString());
        lines.append(TruncationMessage(maxSize));
    }
    Report(progress, "Generated %1 records...", written);
}

} // namespace

void TDataSetData::SetValues(int col, int row, const QString &value)
{
    TALLOWIN_ASSERT(col >= 0 && col < FFieldCount && row >= 0, return );
    // Rows are added whole, with empty cells, so each row has FFieldCount strings and a valid
    // column can be indexed at once. Writing row 2 of an empty grid makes rows 0, 1 and 2.
    while (static_cast<int>(FRows.size()) <= row) {
        QStringList cells;
        for (int i = 0; i < FFieldCount; ++i)
            cells.append(QString());
        FRows.push_back(std::move(cells));
    }
    FRows[static_cast<size_t>(row)][col] = value;
}

QString TDataSetData::GetValues(int col, int row) const
{
    TALLOWIN_ASSERT(col >= 0 && col < FFieldCount && row >= 0 && row < RowCount(), return QString());
    return FRows[static_cast<size_t>(row)][col];
}

bool IsNumericFieldType(TFieldType dataType)
{
    switch (dataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftFMTBcd:
        return true;
    default:
        return false;
    }
}

QString BlobKindName(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    // The buffer reads from this array without owning it, so the copy needs a name that outlives
    // the stream. At most the first 128 bytes reach the image tools.
    QByteArray head = bytes.left(ImageProbeBytes);
    QBuffer stream(&head);
    stream.open(QIODevice::ReadOnly);
    const QString imageName = ImageFormatName(ImageTools().GetImageFormat(stream));
    if (!imageName.isEmpty())
        return imageName;
    for (const TMagicPrefix &magic : MagicPrefixes()) {
        if (bytes.startsWith(magic.Prefix))
            return QString::fromLatin1(magic.Name);
    }
    return QString();
}

// A partly loaded value gets neither kind nor size, since the bytes at hand need not be the whole
// value. A loaded value of 2048 bytes starting with %PDF- reads "(PDF, 2048 bytes)", an empty one
// "(blob, 0 bytes)".
QString BlobCaption(const QByteArray &bytes, bool fullyLoaded)
{
    if (!fullyLoaded)
        return QStringLiteral("(blob)");
    QString kind = BlobKindName(bytes);
    if (kind.isEmpty())
        kind = QStringLiteral("blob");
    return QStringLiteral("(%1, %2 bytes)").arg(kind).arg(bytes.size());
}

QString CellText(TField *field, bool multiline)
{
    QString text;
    if (field->IsNull())
        text = QStringLiteral("(null)");
    else if (IsBinaryCell(field)) {
        const QByteArray bytes = field->AsBytes();
        auto *dlDataSet = dynamic_cast<TDLDataSet *>(field->DataSet());
        // A dataset that is not a TDLDataSet cannot be asked here and counts as fully loaded.
        const bool fullyLoaded = !dlDataSet || dlDataSet->HasFullData(field);
        auto *sqlDataSet = dynamic_cast<TDLSQLDataSet *>(field->DataSet());
        TDLSQLiteDatabase *database = sqlDataSet ? sqlDataSet->Database() : nullptr;
        // The loading check comes first, so the JSONB test and the conversion work only on
        // complete bytes.
        if (fullyLoaded && database && IsJsonbBlob(database, bytes)) {
            text = JsonbToText(database, bytes);
            if (multiline)
                text = FormatJsonText(text, 2);
        } else
            text = BlobCaption(bytes, fullyLoaded);
    } else
        text = field->DisplayText();
    return multiline ? text : CompactText(text, CompactLength);
}

void DataSetToText(TDataSet *dataSet, QStringList &lines, bool recordsLayout, const TTextProgress &progress,
                   qint64 maxSize)
{
    // Cleared before the check, so a missing or closed dataset leaves no old text behind.
    lines.clear();
    if (!dataSet || !dataSet->Active())
        return;
    TControlsDisabled disabled(*dataSet);
    // Declared after the disabling object and so destroyed before it: the return to the first
    // record runs while the controls are still disabled. It also runs when a layout throws.
    const auto backToFirst = qScopeGuard([dataSet] { dataSet->First(); });
    dataSet->First();
    if (recordsLayout)
        RecordsLayout(*dataSet, lines, progress, maxSize);
    else
        ColumnsLayout(*dataSet, lines, progress, maxSize);
}

} // namespace Tallowin
