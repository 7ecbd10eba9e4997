/*
 * Writes a dataset to a spreadsheet as a heading row and one row per record, choosing each cell's
 * kind from its field. DoExport obtains a writer by extension, lists the visible data fields and
 * passes one reused row after another to the writer. A value stored against its column's type is
 * looked for first; other values take the BLOB path, a direct read from the dataset or the field's
 * getters. Flags set on the way become notes in the caller's log once the writer has closed.
 * ExportDataSetToSpreadsheet wraps a run, disabling controls and going back to the earlier record.
 */
#include "transfer/TExportToSpreadsheet.h"

#include "datasets/TDLBlobField.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLSQLDataSet.h"
#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "platform/spreadsheet/TXlsxWriter.h"
#include "transfer/TDataSetExporter.h"
#include "values/SQLBlobLiterals.h"

#include <QImage>

#include <typeinfo>

namespace Tallowin {

namespace {

constexpr QRgb HeadingBackground = qRgb(96, 96, 96);
constexpr QRgb HeadingFont = qRgb(255, 255, 255);
constexpr QRgb EvenRowBackground = qRgb(224, 224, 224);
constexpr int PictureHeight = 18;
constexpr qsizetype CopyBlockSize = 1 << 20;

} // namespace

// Raises for an extension without a writer instead of answering null, so callers can use the
// result directly.
TSpreadsheetWriterFactory RequireSpreadsheetWriter(const QString &extension)
{
    const TSpreadsheetWriterFactory factory = FindSpreadsheetWriter(extension);
    if (factory == nullptr)
        throw ECustomException(
            QStringLiteral("This program cannot write .%1 files. Save as .xlsx or .ods.").arg(extension.toLower()));
    return factory;
}

TExportToSpreadsheet::TExportToSpreadsheet()
    : FPictureFormats(RegisteredPictureFormats()), FJsonbTexts(EngineJsonbTexts())
{}

void TExportToSpreadsheet::SetJsonbTexts(std::shared_ptr<IJsonbTexts> value)
{
    // A null value restores the engine's answers, as AddBlobTextCell calls through this pointer
    // without a check.
    FJsonbTexts = value ? std::move(value) : EngineJsonbTexts();
}

void TExportToSpreadsheet::DoExport(TDataSet *dataSet, const QString &worksheetName, const QString &fileName,
                                    const QString &extension)
{
    // Looked up before anything else, so an extension without a writer fails while the state of
    // this object and the dataset are still untouched.
    const TSpreadsheetWriterFactory factory = RequireSpreadsheetWriter(extension);
    FDataSet = dataSet;
    FDLDataSet = qobject_cast<TDLDataSet *>(dataSet);
    FSQLDataSet = qobject_cast<TDLSQLDataSet *>(dataSet);
    // The counter and the flags belong to one run; without this reset a second export would repeat
    // the notes of the first and continue its picture numbers.
    FBlobs = 0;
    FHasOversizeBlobs = false;
    FHasCaptions = false;
    FHasCutTexts = false;
    FFields.clear();
    // How a field is read is settled once here, so that the class tests of ValueReadOf do not run
    // again for every cell.
    for (const auto &field : dataSet->Fields()) {
        if (field->FieldKind() == TFieldKind::fkData && field->Visible())
            FFields.push_back({field.get(), ValueReadOf(field.get())});
    }

    const std::unique_ptr<ISpreadsheetWriter> writer = factory(fileName);
    writer->AddWorksheet(worksheetName);
    // One more than the records, for the heading: 3 records give rows 0 to 3. A negative count is
    // taken as none, and the sum is made in 64 bits so that the largest int does not overflow.
    const qint64 rowCount = qint64(std::max(dataSet->RecordCount(), 0)) + 1;
    for (qint64 row = 0; row < rowCount; ++row) {
        FRow.Clear();
        FillRow(row);
        writer->WriteRow(FRow);
    }
    // The notes follow only after Close has returned, so a run that raises adds none to the log.
    writer->Close();
    FHasCutTexts = writer->TextsWereCut();
    ReportBlobNotes();
}

void TExportToSpreadsheet::FillRow(qint64 row)
{
    if (row == 0) {
        for (const TExportedField &exported : FFields) {
            TSpreadsheetCell &cell = FRow.AddString(exported.Field->DisplayName());
            cell.Background = HeadingBackground;
            cell.FontColor = HeadingFont;
        }
        return;
    }
    // The row number only tells the first record from the later ones, which are reached by
    // stepping. Rows therefore have to be asked for in order, without gaps or repeats.
    if (row == 1)
        FDataSet->First();
    else
        FDataSet->Next();
    // When the records end before the counted number, the row stays without cells, though DoExport
    // still writes it.
    if (FDataSet->Eof())
        return;
    for (const TExportedField &exported : FFields) {
        AddFieldCell(exported);
        // Relies on AddFieldCell adding exactly one cell on every path. A path that added none
        // would restyle the previous cell and shift the rest of the row one column to the left.
        TSpreadsheetCell &cell = FRow.Cells().back();
        cell.WordWrap = true;
        // The heading is row 0, so the first record (row 1) stays plain and the second (row 2) is
        // shaded.
        if (row % 2 == 0)
            cell.Background = EvenRowBackground;
    }
}

// A direct read needs both the expected data type and the exact class. The typeid comparison
// leaves descendants out, since they may override the getters, so a new field class goes through
// its getters until it is listed here.
TExportToSpreadsheet::TValueRead TExportToSpreadsheet::ValueReadOf(const TField *field)
{
    // Only classes whose getters are known to answer with the dataset's direct read first.
    const std::type_info &type = typeid(*field);
    switch (field->DataType()) {
    case TFieldType::ftLargeint:
        return type == typeid(TLargeintField) ? TValueRead::Int64 : TValueRead::Getters;
    case TFieldType::ftBoolean:
        return type == typeid(TBooleanField) ? TValueRead::Int64 : TValueRead::Getters;
    case TFieldType::ftFloat:
        return type == typeid(TFloatField) || type == typeid(TDLFloatField) ? TValueRead::Double : TValueRead::Getters;
    case TFieldType::ftCurrency:
        return type == typeid(TCurrencyField) ? TValueRead::Double : TValueRead::Getters;
    case TFieldType::ftDate:
        return type == typeid(TDateField) ? TValueRead::Double : TValueRead::Getters;
    case TFieldType::ftTime:
        return type == typeid(TTimeField) ? TValueRead::Double : TValueRead::Getters;
    case TFieldType::ftDateTime:
        return type == typeid(TDateTimeField) ? TValueRead::Double : TValueRead::Getters;
    case TFieldType::ftWideMemo:
        return type == typeid(TDLWideMemoField) ? TValueRead::WideText : TValueRead::Getters;
    default:
        return TValueRead::Getters;
    }
}

// Tries to fill the cell without the field's getters. False means that no cell was added, so
// AddFieldCell can carry on with the getters; true means that exactly one was. A new branch has to
// keep to this, or the row gets a cell too many or too few.
bool TExportToSpreadsheet::AddDirectCell(const TExportedField &exported, bool mayBeSuspicious)
{
    TField *field = exported.Field;
    const TFieldType type = field->DataType();
    TDataSet::TDirectRead read = TDataSet::TDirectRead::Unanswered;
    qint64 whole = 0;
    double amount = 0;
    switch (exported.Read) {
    case TValueRead::Int64:
        read = FDataSet->ReadFieldInt64(field, whole);
        break;
    case TValueRead::Double:
        read = FDataSet->ReadFieldDouble(field, amount);
        break;
    case TValueRead::WideText: {
        // A text held whole is never null; any other answer goes through the getters.
        QString text;
        if (FDataSet->ReadFieldText(field, text) != TDataSet::TDirectRead::Value)
            return false;
        FRow.AddString(text);
        return true;
    }
    case TValueRead::Getters:
        return false;
    }
    // Unanswered and Null are different results: the first leaves the value to the getters, the
    // second is a full answer and gives an empty cell.
    if (read == TDataSet::TDirectRead::Unanswered)
        return false;
    if (read == TDataSet::TDirectRead::Null) {
        FRow.AddEmpty();
        return true;
    }
    QString suspiciousText;
    // FDLDataSet needs no null check here, because the caller sets mayBeSuspicious only when there
    // is one.
    if (mayBeSuspicious && FDLDataSet->SuspiciousValueAsText(field, suspiciousText)) {
        FRow.AddString(suspiciousText);
        return true;
    }
    switch (type) {
    case TFieldType::ftLargeint:
        FRow.AddNumber(double(whole), 0);
        break;
    case TFieldType::ftBoolean:
        FRow.AddBoolean(whole != 0);
        break;
    case TFieldType::ftFloat:
        FRow.AddNumber(amount, 2);
        break;
    case TFieldType::ftCurrency:
        FRow.AddCurrency(amount, QString(), TCurrencyPosition::BeforeValue, 2);
        break;
    case TFieldType::ftDate:
        FRow.AddDate(amount);
        break;
    case TFieldType::ftTime:
        FRow.AddTime(amount);
        break;
    case TFieldType::ftDateTime:
        FRow.AddDateTime(amount);
        break;
    default:
        return false;
    }
    return true;
}

void TExportToSpreadsheet::AddFieldCell(const TExportedField &exported)
{
    TField *field = exported.Field;
    // Most values are shown by their field's type: one question to an SQL dataset settles that
    // for the cell, so that the storage-class readings below run only for the rest.
    const bool mayBeSuspicious =
        FDLDataSet != nullptr && (FSQLDataSet == nullptr || FSQLDataSet->RenderFromStorageClass(field));
    // Asked before the column type is looked at, so bytes stored in a text or number column are
    // written as a BLOB instead of being converted. They skip AddBlobCell and with it the picture
    // test.
    if (mayBeSuspicious && FDLDataSet->SuspiciousValueAsBytes(field, FBytes)) {
        AddBlobTextCell(field, FBytes);
        return;
    }
    const TFieldType type = field->DataType();
    const bool isBlob = type == TFieldType::ftBytes || type == TFieldType::ftBlob || type == TFieldType::ftGraphic ||
                        type == TFieldType::ftTypedBinary;
    if (isBlob) {
        AddBlobCell(field);
        return;
    }
    const bool isMemo = type == TFieldType::ftMemo || type == TFieldType::ftWideMemo;
    // The full text is requested ahead of both read paths, so the direct read and the getters work
    // on the same state of the value.
    if (isMemo && FDLDataSet != nullptr)
        FDLDataSet->RequestFullData(field);
    // An unanswered direct read falls through to the switch below. Types handled in both places
    // have to produce the same kind of cell, or a column could mix formats depending on how each
    // value was read.
    if (exported.Read != TValueRead::Getters && AddDirectCell(exported, mayBeSuspicious))
        return;
    if (field->IsNull()) {
        FRow.AddEmpty();
        return;
    }
    // A value stored against its column's type as text (text in an INTEGER column) stays that
    // text; a text field shows its text anyway.
    QString suspiciousText;
    const bool isText = isMemo || type == TFieldType::ftString || type == TFieldType::ftWideString;
    // Repeats the check of AddDirectCell for values that did not come through there. It follows
    // the null test, so a null gives an empty cell first.
    if (!isText && mayBeSuspicious && FDLDataSet->SuspiciousValueAsText(field, suspiciousText)) {
        FRow.AddString(suspiciousText);
        return;
    }
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
        FRow.AddString(field->DisplayText());
        break;
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        // A memo's display text is its placeholder ("(WideMemo)"); the cell holds the text.
        FRow.AddString(field->AsString());
        break;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
        FRow.AddNumber(field->AsInteger(), 0);
        break;
    case TFieldType::ftLargeint:
        FRow.AddNumber(double(field->AsLargeInt()), 0);
        break;
    case TFieldType::ftBoolean:
        FRow.AddBoolean(field->AsBoolean());
        break;
    case TFieldType::ftFloat:
        FRow.AddNumber(field->AsFloat(), 2);
        break;
    case TFieldType::ftCurrency:
        FRow.AddCurrency(field->AsFloat(), QString(), TCurrencyPosition::BeforeValue, 2);
        break;
    case TFieldType::ftDate:
        FRow.AddDate(field->AsDateTime());
        break;
    case TFieldType::ftTime:
        FRow.AddTime(field->AsDateTime());
        break;
    case TFieldType::ftDateTime:
        FRow.AddDateTime(field->AsDateTime());
        break;
    default:
        FRow.AddString(field->DisplayText());
        break;
    }
}

void TExportToSpreadsheet::AddBlobCell(TField *field)
{
    if (FDLDataSet != nullptr)
        FDLDataSet->RequestFullData(field);
    if (field->IsNull()) {
        FRow.AddEmpty();
        return;
    }
    const QByteArray bytes = field->AsBytes();
    // Pictures are embedded only when BLOBs are not included. With the option on, or when the
    // bytes are no readable picture, the value goes on as text.
    if (!FIncludeBlobs && AddImageCell(bytes))
        return;
    AddBlobTextCell(field, bytes);
}

bool TExportToSpreadsheet::AddImageCell(const QByteArray &bytes)
{
    if (FPictureFormats == nullptr || bytes.isEmpty())
        return false;
    qint64 offset = 0;
    const QString extension = FPictureFormats->PictureExtension(bytes, offset);
    // Leaves at least one byte after the offset, so the size reserved below is positive. With 100
    // bytes and an offset of 78, the last 22 are copied.
    if (extension.isEmpty() || offset < 0 || offset >= bytes.size())
        return false;
    TSpreadsheetPicture picture;
    picture.Bytes.reserve(bytes.size() - offset);
    // Copies in blocks of 1048576 bytes, the last one shortened by the min: 2500000 bytes take two
    // full blocks and one of 402848.
    for (qint64 at = offset; at < bytes.size(); at += CopyBlockSize)
        picture.Bytes.append(bytes.constData() + at, std::min<qint64>(CopyBlockSize, bytes.size() - at));
    QImage image;
    // Recognizing the format is not enough: the picture has to decode as well. This also supplies
    // its dimensions, and the height must be above 0 for the division below.
    if (!image.loadFromData(picture.Bytes) || image.width() <= 0 || image.height() <= 0)
        return false;
    // The counter goes up only after a picture was added, so names run from image_0 without gaps.
    picture.Name = QStringLiteral("image_%1.%2").arg(FBlobs).arg(extension.toUpper());
    picture.Left = 1;
    picture.Top = 1;
    picture.Height = PictureHeight;
    // Keeps the proportions in whole numbers. Multiplying first matters: 150 by 100 gives 2700 /
    // 100 = 27, whereas 150 / 100 would be cut to 1 and give 18.
    picture.Width = PictureHeight * image.width() / image.height();
    FRow.AddString(QStringLiteral(" ")).Picture = std::move(picture);
    ++FBlobs;
    return true;
}

void TExportToSpreadsheet::AddBlobTextCell(TField *field, const QByteArray &bytes)
{
    if (FIncludeBlobs) {
        // A value of exactly the limit is still written as a literal; one byte more gives the
        // placeholder text and sets the flag for the note.
        if (bytes.size() <= SpreadsheetMaxBlobBytes) {
            FRow.AddString(BytesToBlobLiteral(bytes));
        } else {
            FRow.AddString(SpreadsheetBlobText);
            FHasOversizeBlobs = true;
        }
        return;
    }
    QString json;
    // Reached only when BLOBs are not included, so with the option on JSONB is written as a
    // literal like other bytes. Readable JSON sets no flag, as nothing was replaced by the
    // placeholder.
    if (FJsonbTexts->TryJsonbAsText(field, bytes, json)) {
        FRow.AddString(json);
        return;
    }
    FRow.AddString(SpreadsheetBlobText);
    FHasCaptions = true;
}

// Flags instead of counts feed the notes, so each appears at most once per run however many cells
// caused it. The first depends on BLOBs being left out and the second on their being included, so
// a run with one setting gives at most one of the two.
void TExportToSpreadsheet::ReportBlobNotes()
{
    if (FErrorLog == nullptr)
        return;
    if (FHasCaptions)
        FErrorLog->push_back(
            QStringLiteral("Columns containing BLOB data have been saved as %1").arg(SpreadsheetBlobText));
    if (FHasOversizeBlobs)
        FErrorLog->push_back(
            QStringLiteral(
                "BLOB values larger than %1 bytes do not fit in a spreadsheet cell and have been saved as %2")
                .arg(SpreadsheetMaxBlobBytes)
                .arg(SpreadsheetBlobText));
    if (FHasCutTexts)
        FErrorLog->push_back(QStringLiteral("Texts longer than %1 characters do not fit in a spreadsheet cell and have "
                                            "been cut")
                                 .arg(XlsxMaxTextLength));
}

void ExportDataSetToSpreadsheet(TDataSet *dataSet, const QString &worksheetName, const QString &fileName,
                                const QString &extension, bool includeBlobs, QStringList *errorLog)
{
    // Checked here as well as in DoExport, so that an unsupported extension raises before controls
    // are disabled or the dataset moves.
    RequireSpreadsheetWriter(extension);
    TExportToSpreadsheet exporter;
    exporter.SetIncludeBlobs(includeBlobs);
    exporter.SetErrorLog(errorLog);
    const TControlsDisabled controlsDisabled(*dataSet);
    const TBookmark bookmark = dataSet->GetBookmark();
    // Locals are destroyed in reverse order, so the record is restored while controls are still
    // disabled, also when the export raises. The bookmark is captured by reference and has to stay
    // declared above this scope.
    const TClosingScope restoreRecord([dataSet, &bookmark] {
        // With an empty or no longer valid bookmark the dataset stays where the export left it.
        if (!bookmark.isEmpty() && dataSet->BookmarkValid(bookmark))
            dataSet->GotoBookmark(bookmark);
    });
    // DoExport takes RecordCount before it visits any record. Going to the end first lets a
    // dataset that counts while fetching arrive at its full number.
    dataSet->Last();
    dataSet->First();
    exporter.DoExport(dataSet, worksheetName, fileName, extension);
}

} // namespace Tallowin
