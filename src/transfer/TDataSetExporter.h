// The export loop every dataset exporter shares: it walks the chosen records and calls the four
// hooks a format fills in, writing to a stream, a file or bytes.
#pragma once

#include "transfer/IJsonbTexts.h"
#include "transfer/TBaseDataSetExporter.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace Tallowin {

class TClipboardRowExporter;
class TDLDataSet;
class TExportFieldValues;
class TField;

/// Base of every format. Export (stream):
///  1. no dataset: returns at once, no hook runs;
///  2. an empty FieldNames is filled with the visible data fields in field order;
///  3. BeginExport, then WriteHeader, the records (controls disabled meanwhile), WriteFooter;
///  4. WriteFooter runs exactly once after BeginExport, also when the header, a record or the
///     dataset failed; that failure then reaches the caller;
///  5. OnProgress fires at every multiple of 673 records and once more at the end (0 included).
/// Records: RecordNumbers when not empty (moves by the difference of record numbers, Next for a
/// difference of 1), else Bookmarks, else every record from the first. A record number the dataset
/// does not reach raises "Record %d not found" rather than exporting another record.
/// After a run the dataset stays on the last visited record. Main thread only.
class TDataSetExporter : public TBaseDataSetExporter
{
public:
    static constexpr qint64 ProgressInterval = 673;

    TDataSetExporter();
    ~TDataSetExporter() override;

    /// Whether binary values are written (each format says what it writes instead).
    bool IncludeBlobs() const { return FIncludeBlobs; }
    void SetIncludeBlobs(bool value) { FIncludeBlobs = value; }
    /// Where JSONB answers come from; the engine's unless replaced. Never null.
    const std::shared_ptr<IJsonbTexts> &JsonbTexts() const { return FJsonbTexts; }
    void SetJsonbTexts(std::shared_ptr<IJsonbTexts> value);

    /// Writes at the stream's current position.
    virtual void Export(QIODevice &stream);
    /// Creates or replaces the file and exports into it; the file is closed in every case and a
    /// partly written file stays. "Cannot create file \"%1\". %2" when it cannot be created.
    void Export(const QString &fileName);
    /// Exactly the bytes written; empty for an empty export.
    QByteArray ExportToBytes();

protected:
    virtual void BeginExport(QIODevice &stream);
    virtual void WriteHeader(QIODevice &stream);
    /// Writes the current record; recordNumber counts from 0 within this export.
    virtual void WriteRecord(QIODevice &stream, qint64 recordNumber);
    virtual void WriteFooter(QIODevice &stream);

    /// Writes all bytes or raises "Cannot write to the export stream. %1".
    static void WriteBytes(QIODevice &stream, const QByteArray &bytes);

    /// The fields of FieldNames in order, looked up by name once per export (on first use, so
    /// an unknown name raises "Field '<name>' not found" when the first record is written).
    const std::vector<TField *> &ExportFields();
    /// The dataset as the system's dataset, with its extra value services; null for others.
    TDLDataSet *DLDataSet() const { return FDLDataSet; }
    /// The current record's values by position in ExportFields, read once per record (the
    /// writers of one walk share them).
    TExportFieldValues &FieldValues() const { return *FFieldValues; }

private:
    friend class TClipboardRowExporter;

    /// Steps 2 and the per-run resets: the default field list, the fields looked up afresh.
    void PrepareRun();
    void WriteRecords(QIODevice &stream);
    void GotoRecordNumber(int recordNumber, bool mayStepNext);

    std::vector<TField *> FFields; // the dataset's, not owned
    bool FFieldsResolved = false;
    TDLDataSet *FDLDataSet = nullptr;
    int FCurrentIndex = 0;
    qint64 FRecordCounter = 0;
    bool FIncludeBlobs = true;
    std::shared_ptr<IJsonbTexts> FJsonbTexts;
    std::shared_ptr<TExportFieldValues> FFieldValues;
};

} // namespace Tallowin
