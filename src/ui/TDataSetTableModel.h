// The table model of the data grids: a window of at most 256 records of a dataset, read once
// through the dataset and kept as display texts, values and the row tests, so that painting never
// moves the dataset.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TDataSet;
class TDataSource;
class TField;

/// What the model keeps of one cell.
struct TGridCell
{
    QString Text;   ///< the display text (null text, "(blob)", cut to the display limit)
    QVariant Value; ///< the editor value (the field's value; invalid for NULL)
    bool IsNull = false;
    bool Suspicious = false; ///< the stored value contradicts the column's declared type
    bool HoldsLink = false;  ///< the text looks like a link
    bool Binary = false;     ///< the stored value is binary
    bool BlobText = false;   ///< the text came from the blob-text handler
    QByteArray Head;         ///< the first 128 bytes of a binary value
    qint64 Size = 0;         ///< the binary value's size (0 when not loaded)
    QByteArray Bytes;        ///< the whole binary value, when loaded and within the maximum blob size
};

/// The model's own item roles beyond Qt's.
enum TGridCellRole {
    IsNullRole = Qt::UserRole + 1,
    SuspiciousRole,
    HoldsLinkRole,
    BinaryRole,
    HeadBytesRole,
    BlobSizeRole,
    BytesRole,
    BlobTextRole,
};

/// Asked for the text of a binary value: (field, value, needText, text) -> handled.
using TBlobTextHandler = std::function<bool(TField *field, const QVariant &value, bool needText, QString &text)>;

/// The grid-mode model over a data source's dataset. Its rows are the records WindowTop ..
/// WindowTop + RowCount - 1 (at most BufferRecords of them), one column per visible field.
/// SetWindowTop reads those records once, with the dataset's controls disabled and its current
/// record restored; no other records are kept and none is read that is not shown. The record
/// count is the dataset's (its estimate until the exact count arrives). Synchronised: the
/// current record is the dataset's; edits go through the dataset (Edit, the field's value) and
/// are posted when another record becomes current. A QObject owned by its grid; main thread.
class TDataSetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int BufferRecords = 256;

    explicit TDataSetTableModel(QObject *parent = nullptr);
    ~TDataSetTableModel() override;

    /// The source the model follows (not owned; null detaches).
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const;

    /// The record index (0-based) of the window's first row.
    int WindowTop() const { return FWindowTop; }
    /// Reads the window starting at top (clamped to the records); posts a pending edit first.
    void SetWindowTop(int top);
    /// Records of the dataset, as it knows them now.
    int RecordCount() const { return FRecordCount; }
    /// The dataset's current record (0-based), -1 without one.
    int CurrentRecord() const;
    /// The current record's row in the window, -1 outside it.
    int CurrentRow() const;
    /// Makes the record current (posting a pending edit; errors reach the caller).
    void MoveToRecord(int record);
    /// The field of a column (null outside the columns, and for a column whose field the dataset
    /// freed while its controls were disabled) and a field's column (-1 when hidden).
    TField *ColumnField(int column) const;
    int FieldColumn(const TField *field) const;
    const TGridCell *Cell(int row, int column) const;
    /// Writes a cell through the dataset: makes its record current, starts editing, sets the
    /// value (an invalid variant clears it). Errors reach the caller.
    void SetCellValue(int row, int column, const QVariant &value);
    /// Posts a pending edit (errors reach the caller).
    void PostEdits();
    /// The window top nearest wanted that keeps record in the window and, where the dataset's
    /// buffered store holds record, stays inside the store's window: reading it then loads
    /// nothing, and putting the current record back costs no step back (on a stepping pager, a
    /// rewind).
    int PreferredWindowTop(int record, int wanted) const;
    /// Reads the window again where it stands.
    void Reread();

    // Display options the grid sets.
    const QString &NullText() const { return FNullText; }
    void SetNullText(const QString &value);
    /// -1: the process-wide limit.
    int MaxDisplayTextLength() const { return FMaxDisplayTextLength; }
    void SetMaxDisplayTextLength(int value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    /// The alignment of a column's values (null and binary cells stay centred); a column without
    /// one is left-aligned and centred vertically. Kept by field name until cleared.
    void SetColumnAlignment(const QString &fieldName, Qt::Alignment alignment);
    Qt::Alignment ColumnAlignment(int column) const;
    TBlobTextHandler BlobTextHandler;
    /// True while the model reads records (the dataset's events then are its own).
    bool Reading() const { return FReading > 0; }
    /// Rows read since the model was made (for tests and benchmarks).
    qint64 RowsRead() const { return FRowsRead; }

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    /// The dataset opened, closed or changed its field list (columns are new).
    void LayoutReset();
    void RecordCountChanged();
    /// The dataset's current record moved (or its state changed).
    void CurrentRecordChanged();
    /// The window was read anew (at WindowTop).
    void WindowRead();
    /// A write through setData failed with that message.
    void EditFailed(const QString &message);

private:
    class TLink;
    friend class TLink;
    using TRow = std::vector<TGridCell>;

    void ResetColumns();
    void ReadWindow(int top, bool resetting);
    void ReadActiveRow(int row);
    struct TReadContext;
    TReadContext MakeReadContext() const;
    TRow ReadCurrentRecord(const TReadContext &context) const;
    void ApplyRows(std::vector<TRow> rows, bool resetting);
    void UpdateRecordCount();
    void OnDataSetChanged();
    void OnRecordChanged();
    int DataSetRecordCount() const;
    void GoToRecordNumber(int recNo);

    std::unique_ptr<TLink> FLink;    // owned
    std::vector<TField *> FFields;   // the visible fields, not owned
    std::vector<size_t> FFieldSlots; // where each stands in the dataset's list of fields
    std::vector<TRow> FRows;
    int FWindowTop = 0;
    int FRecordCount = 0;
    int FReading = 0;
    mutable int FLastCurrent = -1; // the current record when last asked while browsing
    QString FNullText = QString::fromLatin1("(null)");
    int FMaxDisplayTextLength = -1;
    bool FReadOnly = false;
    QHash<QString, Qt::Alignment> FColumnAlignments; // by field name
    qint64 FRowsRead = 0;
};

} // namespace Tallowin
