// What a dataset export writes: the dataset, the records (all, a list of record numbers or a list
// of bookmarks), the fields in output order, a warning list and the progress notification.
#pragma once

#include "platform/dataaccess/TDataAccessTypes.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace Tallowin {

class TBaseDataSetExporter;
class TDataSet;

/// Records written so far in the running export.
using TExportProgressEvent = std::function<void(TBaseDataSetExporter *sender, qint64 count)>;

/// The settings every exporter shares. A plain object owned by its creator; main thread only.
/// Nothing here is owned but the field-name list (a value).
class TBaseDataSetExporter
{
public:
    TBaseDataSetExporter() = default;
    virtual ~TBaseDataSetExporter() = default;
    TBaseDataSetExporter(const TBaseDataSetExporter &) = delete;
    TBaseDataSetExporter &operator=(const TBaseDataSetExporter &) = delete;

    /// The dataset to export (not owned); without one an export does nothing.
    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *value) { FDataSet = value; }
    /// 1-based record numbers to export, in this order; wins over Bookmarks.
    const QList<qint32> &RecordNumbers() const { return FRecordNumbers; }
    void SetRecordNumbers(const QList<qint32> &value) { FRecordNumbers = value; }
    /// Names of the fields to export, in output order; empty means every visible data field.
    const QStringList &FieldNames() const { return FFieldNames; }
    void SetFieldNames(const QStringList &value) { FFieldNames = value; }
    /// Bookmarks of the records to export, in this order.
    const QList<TBookmark> &Bookmarks() const { return FBookmarks; }
    void SetBookmarks(const QList<TBookmark> &value) { FBookmarks = value; }
    /// When set (not owned), a format appends warning lines about the export here.
    QStringList *ErrorLog() const { return FErrorLog; }
    void SetErrorLog(QStringList *value) { FErrorLog = value; }
    const TExportProgressEvent &OnProgress() const { return FOnProgress; }
    void SetOnProgress(TExportProgressEvent value) { FOnProgress = std::move(value); }

protected:
    QStringList &MutableFieldNames() { return FFieldNames; }

private:
    TDataSet *FDataSet = nullptr;
    QList<qint32> FRecordNumbers;
    QStringList FFieldNames;
    QList<TBookmark> FBookmarks;
    QStringList *FErrorLog = nullptr;
    TExportProgressEvent FOnProgress;
};

} // namespace Tallowin
