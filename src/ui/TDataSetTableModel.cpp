#include "ui/TDataSetTableModel.h"

#include "datasets/StoredValueTexts.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLSQLDataSet.h"
#include "datasets/TDLSQLiteRecData.h"
#include "datasets/TSQLiteResultLoader.h"
#include "foundation/ExceptionHandling.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "ui/GridDefaults.h"
#include "ui/GridDisplayTexts.h"

#include <QScopeGuard>

#include <algorithm>
#include <typeinfo>
#include <utility>

namespace Tallowin {

namespace {

bool IsBlobType(TFieldType type)
{
    return type == TFieldType::ftBytes || type == TFieldType::ftVarBytes || type == TFieldType::ftBlob ||
           type == TFieldType::ftGraphic;
}

bool IsTextType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftWideString || type == TFieldType::ftMemo ||
           type == TFieldType::ftWideMemo || type == TFieldType::ftFixedChar;
}

// Whether a value a record of an SQL dataset holds (as GetActualValue gives it) is the field's
// own value: an integer stored as an integer in a large-integer field, a float stored as a float
// in a float field, which those classes give back unconverted. Other classes and types convert.
bool IsFieldValue(const TField &field, const QVariant &stored)
{
    const std::type_info &fieldClass = typeid(field);
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        return field.DataType() == TFieldType::ftLargeint && fieldClass == typeid(TLargeintField);
    case QMetaType::Double:
        return field.DataType() == TFieldType::ftFloat &&
               (fieldClass == typeid(TDLFloatField) || fieldClass == typeid(TFloatField));
    default:
        return false;
    }
}

bool IsEditing(const TDataSet &dataSet)
{
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

} // namespace

/// Tells the model what the dataset did; silent while the model itself reads records.
class TDataSetTableModel::TLink : public TDataLink
{
public:
    explicit TLink(TDataSetTableModel &model) : FModel(model) {}

protected:
    void ActiveChanged() override
    {
        if (!FModel.FReading)
            FModel.ResetColumns();
    }
    void LayoutChanged() override
    {
        if (!FModel.FReading)
            FModel.ResetColumns();
    }
    void DataSetChanged() override
    {
        if (!FModel.FReading)
            FModel.OnDataSetChanged();
    }
    void DataSetScrolled(int) override
    {
        if (FModel.FReading)
            return;
        FModel.CurrentRecord();
        Q_EMIT FModel.CurrentRecordChanged();
    }
    void RecordChanged(TField *) override
    {
        if (!FModel.FReading)
            FModel.OnRecordChanged();
    }
    void EditingChanged() override
    {
        if (!FModel.FReading)
            Q_EMIT FModel.CurrentRecordChanged();
    }

private:
    TDataSetTableModel &FModel;
};

TDataSetTableModel::TDataSetTableModel(QObject *parent)
    : QAbstractTableModel(parent), FLink(std::make_unique<TLink>(*this))
{}

TDataSetTableModel::~TDataSetTableModel() = default;

TDataSource *TDataSetTableModel::DataSource() const
{
    return FLink->DataSource();
}

void TDataSetTableModel::SetDataSource(TDataSource *source)
{
    if (source == FLink->DataSource())
        return;
    FLink->SetDataSource(source);
    ResetColumns();
}

TDataSet *TDataSetTableModel::DataSet() const
{
    return FLink->DataSet();
}

bool TDataSetTableModel::Active() const
{
    return FLink->Active();
}

void TDataSetTableModel::SetColumnAlignment(const QString &fieldName, Qt::Alignment alignment)
{
    FColumnAlignments.insert(fieldName, alignment);
}

Qt::Alignment TDataSetTableModel::ColumnAlignment(int column) const
{
    const TField *field = ColumnField(column);
    return field ? FColumnAlignments.value(field->FieldName(), Qt::AlignLeft | Qt::AlignVCenter)
                 : Qt::AlignLeft | Qt::AlignVCenter;
}

void TDataSetTableModel::ResetColumns()
{
    beginResetModel();
    FFields.clear();
    FFieldSlots.clear();
    FRows.clear();
    FWindowTop = 0;
    if (Active()) {
        const auto &fields = DataSet()->Fields();
        for (size_t slot = 0; slot < fields.size(); ++slot) {
            if (fields[slot]->Visible()) {
                FFields.push_back(fields[slot].get());
                FFieldSlots.push_back(slot);
            }
        }
    }
    endResetModel();
    UpdateRecordCount();
    Q_EMIT LayoutReset();
    if (Active())
        ReadWindow(0, false);
}

void TDataSetTableModel::SetWindowTop(int top)
{
    if (!Active())
        return;
    TDataSet *ds = DataSet();
    if (IsEditing(*ds))
        ds->CheckBrowseMode();
    ReadWindow(top, false);
}

void TDataSetTableModel::Reread()
{
    if (Active())
        ReadWindow(FWindowTop, false);
}

int TDataSetTableModel::DataSetRecordCount() const
{
    TDataSet *ds = DataSet();
    if (!ds || !Active())
        return 0;
    try {
        return std::max(0, ds->RecordCount());
    } catch (const std::exception &) {
        return FRecordCount; // a count beyond int: keep what was known
    }
}

void TDataSetTableModel::UpdateRecordCount()
{
    const int count = DataSetRecordCount();
    if (count == FRecordCount)
        return;
    FRecordCount = count;
    Q_EMIT RecordCountChanged();
}

int TDataSetTableModel::CurrentRecord() const
{
    TDataSet *ds = DataSet();
    if (!ds || !Active())
        return -1;
    // While a record is edited the dataset has no record number: it is the one current before.
    if (IsEditing(*ds))
        return FLastCurrent;
    const int recNo = ds->IsEmpty() ? 0 : ds->RecNo();
    FLastCurrent = recNo > 0 ? recNo - 1 : -1;
    return FLastCurrent;
}

int TDataSetTableModel::CurrentRow() const
{
    const int record = CurrentRecord();
    if (record < FWindowTop || record >= FWindowTop + static_cast<int>(FRows.size()))
        return -1;
    return record - FWindowTop;
}

int TDataSetTableModel::PreferredWindowTop(int record, int wanted) const
{
    int top = std::clamp(wanted, record - BufferRecords + 1, record);
    auto *dl = qobject_cast<TDLDataSet *>(DataSet());
    const auto *store = dl && Active() ? dynamic_cast<const TDLBufferedData *>(dl->DataSetData()) : nullptr;
    if (store && store->LoadedCount() >= BufferRecords && record >= store->Offset() &&
        record < store->Offset() + store->LoadedCount())
        top = std::clamp(top, store->Offset(), store->Offset() + store->LoadedCount() - BufferRecords);
    return std::max(0, top);
}

void TDataSetTableModel::GoToRecordNumber(int recNo)
{
    TDataSet *ds = DataSet();
    if (ds->RecNo() == recNo)
        return;
    ds->SetRecNo(recNo);
}

void TDataSetTableModel::MoveToRecord(int record)
{
    if (!Active() || record < 0)
        return;
    GoToRecordNumber(record + 1);
    CurrentRecord();
}

// What a window's reads share. The stored-value reads of an SQL dataset are made here on the
// current row's record, which is what the dataset's own GetActualValue, GetActualDisplayValue and
// IsSuspiciousValue do, but the record is found once a row and the declared types once a window
// rather than once a cell.
struct TDataSetTableModel::TReadContext
{
    TDLSQLDataSet *Sql = nullptr; // set while browsing an SQL dataset: values are read as stored
    TDLDataSet *Dl = nullptr;
    bool IsSQLDataSet = false; // also while editing
    int Limit = 0;
    std::vector<char> HasDeclaredType; // by column
};

// Reads the records top .. top + BufferRecords - 1 (fewer at the end) with the dataset's controls
// disabled, then puts the current record back. A pending edit is never moved away from: while
// the dataset edits, only the edited row is read again.
void TDataSetTableModel::ReadWindow(int top, bool resetting)
{
    TDataSet *ds = DataSet();
    UpdateRecordCount();
    if (IsEditing(*ds)) {
        ReadActiveRow(CurrentRow());
        return;
    }
    top = std::clamp(top, 0, std::max(0, FRecordCount - 1));
    std::vector<TRow> rows;
    const TReadContext context = MakeReadContext();
    ++FReading;
    const auto reading = qScopeGuard([this] { --FReading; });
    {
        const TControlsDisabled disabled(*ds);
        const int saved = ds->RecNo();
        const TBookmark savedBookmark = saved > 0 ? TBookmark() : ds->GetBookmark();
        const auto restore = qScopeGuard([&] {
            if (saved > 0)
                GoToRecordNumber(saved);
            else if (!savedBookmark.isEmpty() && ds->BookmarkValid(savedBookmark))
                ds->GotoBookmark(savedBookmark);
        });
        if (!ds->IsEmpty()) {
            if (saved > 0) {
                GoToRecordNumber(top + 1);
                if (ds->RecNo() != top + 1) {
                    // Beyond the records (an estimated count): the last window instead.
                    ds->Last();
                    top = std::max(0, ds->RecNo() - BufferRecords);
                    GoToRecordNumber(top + 1);
                }
            } else {
                ds->First();
                ds->MoveBy(top);
            }
            for (;;) {
                rows.push_back(ReadCurrentRecord(context));
                if (static_cast<int>(rows.size()) >= BufferRecords)
                    break;
                ds->Next();
                if (ds->Eof())
                    break;
            }
            FRowsRead += static_cast<qint64>(rows.size());
        }
    }
    FWindowTop = ds->IsEmpty() ? 0 : top;
    ApplyRows(std::move(rows), resetting);
    UpdateRecordCount();
    Q_EMIT WindowRead();
}

TDataSetTableModel::TReadContext TDataSetTableModel::MakeReadContext() const
{
    TReadContext context;
    TDataSet *ds = DataSet();
    context.Dl = qobject_cast<TDLDataSet *>(ds);
    auto *sql = qobject_cast<TDLSQLDataSet *>(ds);
    context.IsSQLDataSet = sql != nullptr;
    context.Sql = sql && !IsEditing(*ds) ? sql : nullptr;
    context.Limit = FMaxDisplayTextLength < 0 ? DefaultMaxDisplayTextLength() : FMaxDisplayTextLength;
    if (context.Sql) {
        context.HasDeclaredType.resize(FFields.size());
        for (size_t i = 0; i < FFields.size(); ++i) {
            TField *field = ColumnField(static_cast<int>(i));
            context.HasDeclaredType[i] = field && !context.Sql->GetDeclaredType(field).isEmpty();
        }
    }
    return context;
}

TDataSetTableModel::TRow TDataSetTableModel::ReadCurrentRecord(const TReadContext &context) const
{
    TDLSQLDataSet *sql = context.Sql;
    TDLDataSet *dl = context.Dl;
    const int limit = context.Limit;
    TDLSQLiteRecData *stored = nullptr;
    if (sql && sql->Active()) {
        TDLRecData *record = nullptr;
        if (sql->TryGetActiveRecData(record) && record)
            stored = dynamic_cast<TDLSQLiteRecData *>(record);
    }
    const auto actualValue = [stored](TField *field) {
        return stored ? stored->GetActualValue(field) : field->AsVariant();
    };
    TRow row(FFields.size());
    for (size_t i = 0; i < FFields.size(); ++i) {
        TField *field = ColumnField(static_cast<int>(i));
        if (!field)
            continue;
        TGridCell &cell = row[i];
        // A value that cannot be read keeps the texts and tests it reached.
        try {
            // The record is the one the field reads: its null test is the record's.
            cell.IsNull = stored ? !stored->GetHasData(field) : field->IsNull();
            QByteArray bytes;
            if (IsBlobType(field->DataType())) {
                if (cell.IsNull) {
                    TDLRecData *record = dl ? dl->GetActiveRecData() : nullptr;
                    // A value exists that was not loaded (larger than the maximum blob size).
                    cell.Binary = context.IsSQLDataSet && record && record->GetHasData(field);
                    cell.Text = cell.Binary ? QString::fromLatin1(BlobCellLabel) : FNullText;
                    continue;
                }
                const QVariant value = sql ? actualValue(field) : field->Value();
                bytes = value.toByteArray();
                cell.Binary = true;
                QString custom;
                if (BlobTextHandler && BlobTextHandler(field, value, true, custom)) {
                    cell.Text = custom;
                    cell.BlobText = true;
                } else {
                    cell.Text = QString::fromLatin1(BlobCellLabel);
                }
            } else if (cell.IsNull) {
                cell.Text = FNullText;
                continue;
            } else {
                QString text;
                QVariant actual;
                if (sql) {
                    // The stored value tells binary values apart (a GUID blob is shown as a GUID).
                    cell.Suspicious = stored && IsSuspiciousStoredValue(*stored, *field, context.HasDeclaredType[i]);
                    actual = actualValue(field);
                    if (actual.typeId() == QMetaType::QByteArray && field->DataType() != TFieldType::ftGuid) {
                        cell.Binary = true;
                        bytes = actual.toByteArray();
                    } else {
                        text = StoredDisplayText(stored, *field, actual);
                    }
                } else {
                    text = field->DisplayText();
                }
                // Texts edit as they are stored (never cut); other types by their value.
                if (IsTextType(field->DataType()))
                    cell.Value = QVariant(text);
                else if (stored && IsFieldValue(*field, actual))
                    cell.Value = std::move(actual);
                else
                    cell.Value = field->Value();
                if (cell.Binary) {
                    cell.Text = QString::fromLatin1(BlobCellLabel);
                } else {
                    cell.HoldsLink = LooksLikeLink(text);
                    cell.Text = CutDisplayText(text, limit);
                }
            }
            if (cell.Binary) {
                cell.Head = bytes.left(128);
                cell.Size = bytes.size();
                if (bytes.size() <= MaxBlobSize())
                    cell.Bytes = bytes;
            }
        } catch (const std::exception &) {
        }
    }
    return row;
}

void TDataSetTableModel::ReadActiveRow(int row)
{
    if (row < 0 || row >= static_cast<int>(FRows.size()))
        return;
    FRows[static_cast<size_t>(row)] = ReadCurrentRecord(MakeReadContext());
    Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

void TDataSetTableModel::ApplyRows(std::vector<TRow> rows, bool resetting)
{
    if (resetting) {
        beginResetModel();
        FRows = std::move(rows);
        endResetModel();
        return;
    }
    const int oldCount = static_cast<int>(FRows.size());
    const int newCount = static_cast<int>(rows.size());
    if (newCount < oldCount) {
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        FRows.resize(static_cast<size_t>(newCount));
        endRemoveRows();
    }
    if (newCount > oldCount) {
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        FRows = std::move(rows);
        endInsertRows();
    } else {
        FRows = std::move(rows);
    }
    const int common = std::min(oldCount, newCount);
    if (common > 0 && !FFields.empty()) {
        Q_EMIT dataChanged(index(0, 0), index(common - 1, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, common - 1);
    }
}

// A current record outside the window means the dataset jumped: the window stays as it is (its
// reader, the grid, moves it to the record), so that the jump costs no read of the old place.
void TDataSetTableModel::OnDataSetChanged()
{
    const int current = CurrentRecord();
    const bool inside = current >= FWindowTop && current < FWindowTop + static_cast<int>(FRows.size());
    if (inside || FRows.empty() || current < 0)
        ReadWindow(FWindowTop, false);
    else
        UpdateRecordCount();
    Q_EMIT CurrentRecordChanged();
}

void TDataSetTableModel::OnRecordChanged()
{
    ReadActiveRow(CurrentRow());
}

// While the dataset's controls are disabled the model hears of a reopen only when they are
// enabled again, but a paint (a window repainted at once while the statement runs) may come in
// between: a column whose field is no longer the dataset's has none until then.
TField *TDataSetTableModel::ColumnField(int column) const
{
    if (column < 0 || column >= static_cast<int>(FFields.size()))
        return nullptr;
    TField *field = FFields[static_cast<size_t>(column)];
    const size_t slot = FFieldSlots[static_cast<size_t>(column)];
    const TDataSet *ds = DataSet();
    if (!ds || slot >= ds->Fields().size() || ds->Fields()[slot].get() != field)
        return nullptr;
    return field;
}

int TDataSetTableModel::FieldColumn(const TField *field) const
{
    const auto found = std::find(FFields.begin(), FFields.end(), field);
    return found == FFields.end() ? -1 : static_cast<int>(found - FFields.begin());
}

const TGridCell *TDataSetTableModel::Cell(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(FRows.size()) || column < 0 || column >= static_cast<int>(FFields.size()))
        return nullptr;
    return &FRows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

void TDataSetTableModel::SetCellValue(int row, int column, const QVariant &value)
{
    TField *field = ColumnField(column);
    if (!Active() || !field || row < 0 || row >= static_cast<int>(FRows.size()))
        return;
    TDataSet *ds = DataSet();
    MoveToRecord(FWindowTop + row);
    if (!IsEditing(*ds))
        ds->Edit();
    if (!value.isValid() || value.isNull())
        field->Clear();
    else
        field->SetValue(value);
}

void TDataSetTableModel::PostEdits()
{
    if (Active())
        DataSet()->CheckBrowseMode();
}

void TDataSetTableModel::SetNullText(const QString &value)
{
    if (value == FNullText)
        return;
    FNullText = value;
    Reread();
}

void TDataSetTableModel::SetMaxDisplayTextLength(int value)
{
    if (value == FMaxDisplayTextLength)
        return;
    FMaxDisplayTextLength = value;
    Reread();
}

int TDataSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TDataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FFields.size());
}

QVariant TDataSetTableModel::data(const QModelIndex &index, int role) const
{
    const TGridCell *cell = index.isValid() ? Cell(index.row(), index.column()) : nullptr;
    if (!cell)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cell->Text;
    case Qt::EditRole:
        return cell->IsNull ? QVariant() : cell->Value;
    case Qt::TextAlignmentRole:
        if (cell->IsNull || (cell->Binary && !cell->BlobText))
            return QVariant(Qt::AlignCenter);
        return QVariant(ColumnAlignment(index.column()));
    case IsNullRole:
        return cell->IsNull;
    case SuspiciousRole:
        return cell->Suspicious;
    case HoldsLinkRole:
        return cell->HoldsLink;
    case BinaryRole:
        return cell->Binary;
    case HeadBytesRole:
        return cell->Head;
    case BlobSizeRole:
        return cell->Size;
    case BytesRole:
        return cell->Bytes;
    case BlobTextRole:
        return cell->BlobText;
    default:
        return QVariant();
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        TField *field = ColumnField(section);
        if (field && role == Qt::DisplayRole)
            return field->DisplayName();
        return QVariant();
    }
    if (section < 0 || section >= static_cast<int>(FRows.size()))
        return QVariant();
    if (role == Qt::DisplayRole) {
        // The indicator column: the current record's state.
        if (section != CurrentRow())
            return QString();
        return IsEditing(*DataSet()) ? QStringLiteral("*") : QStringLiteral("\u25B8");
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TField *field = ColumnField(index.column());
    const TGridCell *cell = Cell(index.row(), index.column());
    if (!FReadOnly && field && !field->ReadOnly() && DataSet()->CanModify() && cell && !cell->Binary)
        result |= Qt::ItemIsEditable;
    return result;
}

bool TDataSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Qt's editors call this; the failure goes to whoever listens instead of unwinding Qt.
    try {
        SetCellValue(index.row(), index.column(), value);
        return true;
    } catch (const std::exception &) {
        Q_EMIT EditFailed(ExceptionMessage(std::current_exception()));
        return false;
    }
}

} // namespace Tallowin
