/*
 * Runs an export over a dataset: it settles the fields, walks the records by number, by bookmark
 * or from first to last, and has the format's hooks write each one. The file and bytes variants
 * only open a device and pass it to the stream variant, which holds the order of the steps.
 * PrepareRun clears the state of the previous run before any hook is called, and the value holder
 * is told of each new record before WriteRecord sees it.
 */
#include "transfer/TDataSetExporter.h"

#include "datasets/JsonHelpers.h"
#include "datasets/TDLDataSet.h"
#include "datasets/TDLSQLDataSet.h"
#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSet.h"
#include "transfer/ExportFieldValues_p.h"

#include <QBuffer>
#include <QFile>

#include <cstdlib>

namespace Tallowin {

namespace {

class TEngineJsonbTexts final : public IJsonbTexts
{
public:
    bool TryJsonbAsText(const TField *field, const QByteArray &bytes, QString &text) override
    {
        return Tallowin::TryJsonbAsText(field, bytes, text);
    }
};

} // namespace

std::shared_ptr<IJsonbTexts> EngineJsonbTexts()
{
    static const std::shared_ptr<IJsonbTexts> engine = std::make_shared<TEngineJsonbTexts>();
    return engine;
}

TDataSetExporter::TDataSetExporter()
    : FJsonbTexts(EngineJsonbTexts()), FFieldValues(std::make_shared<TExportFieldValues>())
{}

TDataSetExporter::~TDataSetExporter() = default;

void TDataSetExporter::SetJsonbTexts(std::shared_ptr<IJsonbTexts> value)
{
    // A null value brings the engine's answers back, which keeps the member from ever being null.
    FJsonbTexts = value ? std::move(value) : EngineJsonbTexts();
}

void TDataSetExporter::BeginExport(QIODevice &stream)
{
    Q_UNUSED(stream);
}

void TDataSetExporter::WriteHeader(QIODevice &stream)
{
    Q_UNUSED(stream);
}

void TDataSetExporter::WriteRecord(QIODevice &stream, qint64 recordNumber)
{
    Q_UNUSED(stream);
    Q_UNUSED(recordNumber);
}

void TDataSetExporter::WriteFooter(QIODevice &stream)
{
    Q_UNUSED(stream);
}

void TDataSetExporter::WriteBytes(QIODevice &stream, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // Anything but the full size is a failure, so a partial write raises just like the -1 of a
    // device error.
    if (stream.write(bytes) != bytes.size())
        throw ECustomException(QStringLiteral("Cannot write to the export stream. %1").arg(stream.errorString()));
}

const std::vector<TField *> &TDataSetExporter::ExportFields()
{
    if (!FFieldsResolved) {
        FFields.clear();
        for (const QString &name : FieldNames())
            FFields.push_back(DataSet()->FieldByName(name));
        // Set only after the loop: when a name is not found and FieldByName raises, the next call
        // starts again from a cleared list instead of returning part of it.
        FFieldsResolved = true;
    }
    return FFields;
}

void TDataSetExporter::PrepareRun()
{
    FFields.clear();
    FFieldsResolved = false;
    FDLDataSet = qobject_cast<TDLDataSet *>(DataSet());
    FFieldValues->Reset(DataSet());
    if (!FieldNames().isEmpty())
        return;
    // The defaults go into FieldNames itself, where ExportFields finds them just like a caller's
    // list.
    QStringList &names = MutableFieldNames();
    for (const auto &field : DataSet()->Fields()) {
        if (field->FieldKind() == TFieldKind::fkData && field->Visible())
            names.push_back(field->FieldName());
    }
}

namespace {

/// Moves longer than this go straight to the record where the dataset can seek, instead of
/// reading every record on the way.
constexpr int JumpDistance = 256;

// Whether SetRecNo may be used for this target. A refusal is no error, as GotoRecordNumber then
// moves by the difference.
bool CanJumpTo(TDLDataSet *dataSet, int recordNumber)
{
    if (dataSet == nullptr)
        return false;
    // An SQL dataset seeks through its keyset; without one it would count its rows first.
    if (const auto *sql = qobject_cast<TDLSQLDataSet *>(dataSet);
        sql != nullptr && !sql->CanSeekToRow() && sql->ScrollStrategy() != TDLScrollStrategy::ssKeyset)
        return false;
    return dataSet->PrepareForRecNo(recordNumber);
}

} // namespace

void TDataSetExporter::GotoRecordNumber(int recordNumber, bool mayStepNext)
{
    TDataSet &dataSet = *DataSet();
    // From record 10 to 1000 the distance is 990, above 256, so a dataset that can seek jumps
    // there; a distance of 200 goes through MoveBy. The distance is worked out again after a jump,
    // so that MoveBy makes up for whatever is still missing.
    int distance = recordNumber - dataSet.RecNo();
    if (std::abs(distance) > JumpDistance && CanJumpTo(FDLDataSet, recordNumber)) {
        FDLDataSet->SetRecNo(recordNumber);
        distance = recordNumber - dataSet.RecNo();
    }
    if (mayStepNext && distance == 1)
        dataSet.Next();
    else if (distance != 0)
        dataSet.MoveBy(distance);
    // MoveBy stops quietly at either end; exporting the record it stopped on would write another
    // record than the one asked for.
    if (dataSet.RecNo() != recordNumber)
        throw ECustomException(QStringLiteral("Record %1 not found").arg(recordNumber));
}

void TDataSetExporter::WriteRecords(QIODevice &stream)
{
    TDataSet &dataSet = *DataSet();
    const TControlsDisabled controlsDisabled(dataSet);
    // Local copies keep the loops independent of changes made to the exporter's lists during the
    // run, for example by a progress handler.
    const QList<qint32> numbers = RecordNumbers();
    const QList<TBookmark> bookmarks = Bookmarks();
    FCurrentIndex = 0;
    FRecordCounter = 0;
    qint64 written = 0;
    // Called after a record is written, so WriteRecord gets 0 for the first one and the 673rd
    // record is the first to report progress.
    const auto wrote = [this, &written] {
        ++FRecordCounter;
        ++written;
        if (written % ProgressInterval == 0 && OnProgress())
            OnProgress()(this, written);
    };
    if (!numbers.isEmpty()) {
        GotoRecordNumber(numbers.front(), false);
        while (FCurrentIndex < numbers.size()) {
            FFieldValues->NewRecord();
            WriteRecord(stream, FRecordCounter);
            ++FCurrentIndex;
            // The move happens only while another entry is left, which keeps the dataset on the
            // last exported record. It also precedes the progress call, so a handler finds the
            // dataset already on the next record.
            if (FCurrentIndex < numbers.size())
                GotoRecordNumber(numbers.at(FCurrentIndex), true);
            wrote();
        }
    } else if (!bookmarks.isEmpty()) {
        dataSet.GotoBookmark(bookmarks.front());
        while (FCurrentIndex < bookmarks.size()) {
            FFieldValues->NewRecord();
            WriteRecord(stream, FRecordCounter);
            ++FCurrentIndex;
            if (FCurrentIndex < bookmarks.size())
                dataSet.GotoBookmark(bookmarks.at(FCurrentIndex));
            wrote();
        }
    } else {
        dataSet.First();
        while (!dataSet.Eof()) {
            FFieldValues->NewRecord();
            WriteRecord(stream, FRecordCounter);
            dataSet.Next();
            wrote();
        }
    }
    // When the count is an exact multiple of the interval, this repeats the last report with the
    // same number.
    if (OnProgress())
        OnProgress()(this, written);
}

void TDataSetExporter::Export(QIODevice &stream)
{
    if (DataSet() == nullptr)
        return;
    PrepareRun();
    // Runs before the footer scope exists, so a failure in here leaves without WriteFooter.
    BeginExport(stream);
    // The footer closes what the header opened (a JSON document keeps the rows written before a
    // failure), so it runs after an error too; the first error is the one the caller sees.
    const TClosingScope footer([this, &stream] { WriteFooter(stream); });
    WriteHeader(stream);
    WriteRecords(stream);
}

void TDataSetExporter::Export(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ECustomException(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // The cast selects the stream overload; that one is virtual, so a descendant's own version
    // serves files too.
    Export(static_cast<QIODevice &>(file));
}

QByteArray TDataSetExporter::ExportToBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Export(static_cast<QIODevice &>(buffer));
    buffer.close();
    return bytes;
}

} // namespace Tallowin
