#include "transfer/CopyDataSetToClipboard.h"

#include "foundation/BusyCursor.h"
#include "platform/dataaccess/TDataSet.h"
#include "transfer/ClipboardFormats.h"
#include "transfer/TCSVExporter.h"
#include "transfer/TJSONExporter.h"
#include "transfer/TTSVExporter.h"

#include <QBuffer>
#include <QSysInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace Tallowin {

/// Runs the export loop once and hands every hook on to several exporters, each writing into a
/// buffer of its own, so each buffer ends up with exactly what that exporter writes alone.
class TClipboardRowExporter : public TDataSetExporter
{
public:
    /// The exporter (not owned) and where its bytes go (owned here).
    void Add(TDataSetExporter &exporter)
    {
        auto part = std::make_unique<TPart>();
        part->Exporter = &exporter;
        part->Buffer.setBuffer(&part->Bytes);
        part->Buffer.open(QIODevice::WriteOnly);
        FParts.push_back(std::move(part));
    }

    void SetOnRecord(TClipboardCopyProgress value) { FOnRecord = std::move(value); }

    /// The bytes the index-th exporter wrote.
    const QByteArray &Bytes(size_t index) const { return FParts.at(index)->Bytes; }

protected:
    void BeginExport(QIODevice &stream) override
    {
        Q_UNUSED(stream);
        for (const auto &part : FParts) {
            TDataSetExporter &exporter = *part->Exporter;
            exporter.SetDataSet(DataSet());
            exporter.SetFieldNames(FieldNames());
            exporter.SetBookmarks(Bookmarks());
            exporter.SetRecordNumbers(RecordNumbers());
            // One read of each value feeds every format.
            exporter.FFieldValues = FFieldValues;
            exporter.PrepareRun();
            exporter.BeginExport(part->Buffer);
        }
    }

    void WriteHeader(QIODevice &stream) override
    {
        Q_UNUSED(stream);
        for (const auto &part : FParts)
            part->Exporter->WriteHeader(part->Buffer);
    }

    void WriteRecord(QIODevice &stream, qint64 recordNumber) override
    {
        Q_UNUSED(stream);
        for (const auto &part : FParts) {
            part->Exporter->WriteRecord(part->Buffer, recordNumber);
            if (!part->Reserved && !part->Bytes.isEmpty())
                ReserveFor(*part, recordNumber + 1);
        }
        if (FOnRecord)
            FOnRecord(recordNumber + 1);
    }

    void WriteFooter(QIODevice &stream) override
    {
        Q_UNUSED(stream);
        for (const auto &part : FParts)
            part->Exporter->WriteFooter(part->Buffer);
    }

private:
    struct TPart
    {
        TDataSetExporter *Exporter = nullptr;
        QByteArray Bytes;
        QBuffer Buffer;
        bool Reserved = false;
    };

    /// Once a format's first block has arrived, room for all records at the same rate, so that
    /// the bytes are not moved again and again as they grow. Room never touched costs no memory.
    void ReserveFor(TPart &part, qint64 recordsWritten)
    {
        part.Reserved = true;
        const qint64 total = !RecordNumbers().isEmpty() ? RecordNumbers().size()
                             : !Bookmarks().isEmpty()   ? Bookmarks().size()
                                                        : DataSet()->RecordCount();
        if (total <= recordsWritten)
            return;
        constexpr qint64 MaxRoom = qint64(1) << 30;
        const double estimate = double(part.Bytes.size()) / double(recordsWritten) * double(total) * 1.1;
        if (estimate < MaxRoom)
            part.Bytes.reserve(qsizetype(estimate));
    }
    std::vector<std::unique_ptr<TPart>> FParts;
    TClipboardCopyProgress FOnRecord;
};

namespace {

void CopyRows(TDataSet *dataSet, const QList<TBookmark> &bookmarks, const QList<qint32> &recordNumbers,
              const QStringList &fieldNames, const QString &markerFormat, const TClipboardCopyProgress &onRecord);

} // namespace

void CopyDataSetToClipboard(TDataSet *dataSet, const QList<TBookmark> &bookmarks, const QStringList &fieldNames,
                            const QString &markerFormat)
{
    CopyRows(dataSet, bookmarks, {}, fieldNames, markerFormat, {});
}

void CopyDataSetToClipboard(TDataSet *dataSet, const QList<qint32> &recordNumbers, const QStringList &fieldNames,
                            const QString &markerFormat, const TClipboardCopyProgress &onRecord)
{
    CopyRows(dataSet, {}, recordNumbers, fieldNames, markerFormat, onRecord);
}

namespace {

void CopyRows(TDataSet *dataSet, const QList<TBookmark> &bookmarks, const QList<qint32> &recordNumbers,
              const QStringList &fieldNames, const QString &markerFormat, const TClipboardCopyProgress &onRecord)
{
    if (dataSet == nullptr)
        return;
    const TControlsDisabled controlsDisabled(*dataSet);
    const TBusyCursorScope busy;
    TClipboardSession session;

    TTSVExporter utf16Text;
    utf16Text.SetEncoding(TEncoding::UTF16LE());
    utf16Text.SetIncludeBlobs(false);
    TTSVExporter utf8Text;
    utf8Text.SetEncoding(TEncoding::UTF8());
    utf8Text.SetIncludeBlobs(false);
    const auto setUpCSV = [](TCSVExporter &exporter, bool includeBlobs, bool alwaysQuote) {
        exporter.SetWriteEncodingPreamble(true);
        exporter.SetEncoding(TEncoding::UTF16LE());
        exporter.SetDelimiter(u',');
        exporter.SetIncludeBlobs(includeBlobs);
        exporter.SetAlwaysQuoteTextValues(alwaysQuote);
    };
    TCSVExporter csv;
    setUpCSV(csv, false, false);
    TCSVExporter csvBinary;
    setUpCSV(csvBinary, true, false);
    TCSVExporter csvBinaryQuoted;
    setUpCSV(csvBinaryQuoted, true, true);
    TJSONExporter json;
    json.SetIndented(false);
    json.SetJsonValues(TJSONExporter::JsonNever);
    json.SetIncludeBlobs(true);

    // The UTF-8 text holds the same lines as the UTF-16 one, each line encoded on its own. No
    // line ends inside a surrogate pair (each ends with CR LF), so encoding all the UTF-16 text at
    // once gives the same bytes; where the UTF-16 bytes are the machine's own code units that is
    // one conversion instead of a sixth writer.
    const bool utf8FromUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    TClipboardRowExporter rows;
    std::vector<TDataSetExporter *> parts{&utf16Text, &utf8Text, &csv, &csvBinary, &csvBinaryQuoted, &json};
    if (utf8FromUtf16)
        parts.erase(parts.begin() + 1);
    for (TDataSetExporter *exporter : parts)
        rows.Add(*exporter);
    rows.SetDataSet(dataSet);
    rows.SetBookmarks(bookmarks);
    rows.SetRecordNumbers(recordNumbers);
    rows.SetFieldNames(fieldNames);
    rows.SetOnRecord(onRecord);
    QBuffer unused;
    unused.open(QIODevice::WriteOnly);
    rows.Export(unused);

    const auto bytesOf = [&](const TDataSetExporter &exporter) -> const QByteArray & {
        return rows.Bytes(size_t(std::find(parts.begin(), parts.end(), &exporter) - parts.begin()));
    };
    const QByteArray &utf16 = bytesOf(utf16Text);
    SetClipboardBytes(Utf16TextClipboardFormat(), utf16);
    if (utf8FromUtf16)
        SetClipboardBytes(
            PlainTextClipboardFormat(),
            QStringView(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2).toUtf8());
    else
        SetClipboardBytes(PlainTextClipboardFormat(), bytesOf(utf8Text));
    SetClipboardBytes(CsvClipboardFormat(), bytesOf(csv));
    SetClipboardBytes(CsvBinaryClipboardFormat(), bytesOf(csvBinary));
    SetClipboardBytes(CsvBinaryQuotedClipboardFormat(), bytesOf(csvBinaryQuoted));
    if (!markerFormat.isEmpty())
        SetClipboardBytes(markerFormat, QByteArray(1, '\0'));
    SetClipboardBytes(JsonDataSetClipboardFormat(), bytesOf(json));
    session.Commit();
}

} // namespace

} // namespace Tallowin
