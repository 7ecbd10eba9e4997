// The SQL dataset's writes: posting, deleting and reading rows back, and following the written
// row in the keyset.
#include "datasets/DataSetRowWrites.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLSQLDataSet.h"
#include "datasets/TKeysetCursorPager.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "values/TDLTypeMappings.h"

#include <limits>
#include <typeinfo>
#include <utility>

namespace Tallowin {

namespace {

// The pager as a keyset pager (null for another one or none); the keyset pager's own class,
// the common case, is told by its type alone.
TKeysetCursorPager *KeysetOf(TCursorPager *pager)
{
    if (pager != nullptr && typeid(*pager) == typeid(TKeysetCursorPager))
        return static_cast<TKeysetCursorPager *>(pager);
    return dynamic_cast<TKeysetCursorPager *>(pager);
}

// The store as a buffered store (null for another one or none), told by its class where it is
// one of the two buffered stores.
TDLBufferedData *BufferedStoreOf(TDLDataSetData *store)
{
    if (store != nullptr &&
        (typeid(*store) == typeid(TDLBufferedEditableData) || typeid(*store) == typeid(TDLBufferedReadOnlyData)))
        return static_cast<TDLBufferedData *>(store);
    return dynamic_cast<TDLBufferedData *>(store);
}

} // namespace

// --- Writing back ----------------------------------------------------------------------------------

bool TDLSQLDataSet::CurrentRowKey(qint64 &key) const
{
    key = 0;
    const auto *keyset = KeysetOf(FPager.get());
    if (!keyset || !keyset->KeysetAvailable() || keyset->KeyColumn().isEmpty() || IsClientFiltered())
        return false;
    const quint64 epoch = TField::FieldNamesEpoch();
    if (!FKeyColumnField.Known || FKeyColumnField.Epoch != epoch || FKeyColumnField.Names != keyset->KeyColumn())
        FKeyColumnField = TFieldsOfNames{true, keyset->KeyColumn(), epoch, {FindField(keyset->KeyColumn())}};
    TField *field = FKeyColumnField.Fields.front();
    if (!field || field->IsNull() || !IsIntegerFieldType(field->DataType()))
        return false;
    key = field->AsLargeInt();
    return true;
}

bool TDLSQLDataSet::KeyColumnChanged() const
{
    const auto *keyset = KeysetOf(FPager.get());
    if (!keyset || !keyset->KeysetAvailable())
        return false;
    TField *field = FindField(keyset->KeyColumn());
    if (!field)
        return true;
    TDLRecData *record = GetActiveRecData();
    return record && record->GetModified(field);
}

void TDLSQLDataSet::NoteWrittenRow(int delta)
{
    FWrittenRowKey.reset();
    auto *keyset = KeysetOf(FPager.get());
    if (!keyset || !keyset->KeysetAvailable()) {
        // A stepping pager cannot follow the write: its next window runs the statement afresh.
        if (FPager && delta != 0 && !IsLoading())
            FPager->Invalidate(false);
        return;
    }
    if (IsLoading()) {
        RowsMayHaveMoved();
        return;
    }
    qint64 key = 0;
    bool keyKnown = CurrentRowKey(key);
    if (!keyKnown && delta == 1 && !IsClientFiltered()) {
        // Whether the table has a row id is asked of the schema once per schema version.
        KeyIsRowID();
        if (FKeyIsRowID->HasRowID) {
            key = FDatabase->GetLastInsertRowID();
            keyKnown = true;
        }
    }
    if (delta == 1 && keyKnown)
        FWrittenRowKey = key;
    keyset->NoteRowWritten(key, keyKnown, delta);
}

bool TDLSQLDataSet::KeyIsRowID()
{
    // The answer holds while the schema stays the same: a run of posts asks the schema once. The
    // last version the connection saw is current only while it checks for changes after each
    // statement; while an import or paste holds the checks back, the engine is asked.
    const QString keys = OriginKeyFieldNames();
    QString schemaVersion = FDatabase->SchemaVersion();
    if (schemaVersion.isEmpty() || !FDatabase->ChangeNotificationsEnabled())
        schemaVersion = FDatabase->GetSchemaVersion();
    if (FKeyIsRowID && FKeyIsRowID->Database == FDatabase.data() && FKeyIsRowID->Table == FInternalTableName &&
        FKeyIsRowID->Keys == keys && FKeyIsRowID->SchemaVersion == schemaVersion && !schemaVersion.isEmpty())
        return FKeyIsRowID->Value;
    const bool value = Tallowin::KeyIsRowID(*Schema(), FInternalTableName, keys);
    FKeyIsRowID = TKeyIsRowIDAnswer{FInternalTableName,
                                    keys,
                                    schemaVersion,
                                    FDatabase.data(),
                                    value,
                                    !Schema()->GetRowIDFieldName(FInternalTableName).isEmpty(),
                                    Schema()->GetRowIDAliasColumn(FInternalTableName)};
    return value;
}
void TDLSQLDataSet::RememberPostedKeyValues()
{
    FPostedKeyValues.clear();
    if (!KeyFieldNames().isEmpty()) {
        for (TField *field : KeyFields())
            FPostedKeyValues.push_back(field->AsVariant());
    }
}

bool TDLSQLDataSet::ReadBackPostedRow()
{
    // What the engine made of the row (defaults, triggers, type affinity) replaces what was typed.
    if (!FLoader->RefreshCurrentRecord(*this, FInternalTableName, KeyIsRowID()))
        return false;
    RememberPostedKeyValues();
    return true;
}

bool TDLSQLDataSet::InsertPostedRow()
{
    if (!FRefreshAfterPost) {
        InsertCurrentRecord(*Schema(), *this, FInternalTableName, FInsertNulls);
        return false;
    }
    // Whether the key is the row id is asked once a post (it may cost the engine a question for
    // the schema version); the insert changes no schema.
    const bool keyIsRowID = KeyIsRowID();
    const auto readBack = [&] {
        // What the engine made of the row (defaults, triggers, type affinity) replaces what was typed.
        if (!FLoader->RefreshCurrentRecord(*this, FInternalTableName, keyIsRowID))
            return false;
        RememberPostedKeyValues();
        return true;
    };
    // A new row found again by its row id, in a table that keeps what was bound: the record
    // takes the stored values from the insert's own parameters instead of a second statement.
    if (keyIsRowID && FKeyIsRowID->HasRowID &&
        FInsertedRow.Qualifies(*FDatabase, FInternalTableName, FKeyIsRowID->SchemaVersion, FKeyIsRowID->RowIDAlias)) {
        if (FInsertedRow.Insert(*FDatabase, *this, FInternalTableName, FInsertNulls)) {
            RememberPostedKeyValues();
            return true;
        }
        return readBack();
    }
    InsertCurrentRecord(*Schema(), *this, FInternalTableName, FInsertNulls);
    return readBack();
}

void TDLSQLDataSet::InternalPost()
{
    FWrittenRowKey.reset();
    CheckEditing();
    DataAccessAssert(FDatabase != nullptr, "Posting needs a connection");
    if (State() == TDataSetState::dsEdit) {
        RememberPostedKeyValues();
        const bool keyChanged = KeyColumnChanged();
        // A vanished row raises here, before anything changed: the edit stays.
        PerformUpdate(*Schema(), *this, FInternalTableName);
        if (FRefreshAfterPost)
            ReadBackPostedRow();
        TDLDataSet::InternalPost();
        if (keyChanged)
            NoteWrittenRow(0);
        NoteChangesSeen();
    } else {
        // The read back remembers the key values as the engine gave them; without it they are
        // the values written (an insert leaves the record as it was).
        const bool readBack = InsertPostedRow();
        if (!readBack)
            RememberPostedKeyValues();
        // A new row's row id is known only now: the posted row is found again by it.
        if (!readBack && FPostedKeyValues.size() == 1 &&
            (!FPostedKeyValues[0].isValid() || FPostedKeyValues[0].isNull()) && KeyIsRowID())
            FPostedKeyValues[0] = FDatabase->GetLastInsertRowID();
        ++FLastRecNo;
        NoteWrittenRow(1);
        NoteChangesSeen();
        if (DataSetData())
            DataSetData()->RecordUpdated();
        // The written row is found again by the after-post handling (LocatePostedRecord), which
        // reloads the window that holds it. With controls disabled nobody looks at the rows
        // around it: the row joins the window as the engine gave it back (or, without the read
        // back, as written, with its key), the cursor stays on it, and the store drops that
        // window at its first use after the controls are enabled.
        const auto placeWrittenRow = [&]() -> bool {
            auto *store = BufferedStoreOf(DataSetData());
            auto *keyset = KeysetOf(FPager.get());
            TDLRecData *active = GetActiveRecData();
            qint64 row = -1;
            if (!store || !ControlsDisabled() || FBulkCopy || !FWrittenRowKey || !keyset ||
                !keyset->KeysetAvailable() || IsClientFiltered() || !active ||
                !keyset->RowOfKey(*FWrittenRowKey, row) || row < 0 || row >= std::numeric_limits<int>::max())
                return false;
            if (!readBack) {
                // The record lacks what the engine chose: the pager's key and the column that
                // stands for the row id (an INTEGER PRIMARY KEY).
                KeyIsRowID();
                const std::pair<TField *, qint64> chosen[] = {
                    {FindField(keyset->KeyColumn()), *FWrittenRowKey},
                    {FKeyIsRowID->RowIDAlias.isEmpty() ? nullptr : FindField(FKeyIsRowID->RowIDAlias),
                     FDatabase->GetLastInsertRowID()}};
                for (const auto &[field, value] : chosen) {
                    if (field && field->IsNull() && IsIntegerFieldType(field->DataType())) {
                        const QVariant key(value);
                        active->SetField(field, &key);
                        active->SetModified(field, false);
                    }
                }
            }
            std::unique_ptr<TDLRecData> record = CreateRecData();
            record->Assign(*active);
            store->PlaceWrittenRecord(static_cast<int>(row), std::move(record));
            FCurRec = static_cast<int>(row);
            return true;
        };
        RowsMayHaveMoved();
        if (!placeWrittenRow()) {
            if (auto *store = BufferedStoreOf(DataSetData()))
                store->Clear();
        }
    }
}

void TDLSQLDataSet::InternalDelete()
{
    DataAccessAssert(FDatabase != nullptr, "Deleting needs a connection");
    CheckBrowseMode();
    PerformDelete(*Schema(), *this, FInternalTableName);
    NoteWrittenRow(-1);
    NoteChangesSeen();
    TDLDataSet::InternalDelete();
    if (FLastRecNo > 0)
        --FLastRecNo;
}

bool TDLSQLDataSet::LocatePostedRecord()
{
    auto *keyset = KeysetOf(FPager.get());
    if (!FBulkCopy && FWrittenRowKey && keyset) {
        qint64 row = -1;
        if (keyset->RowOfKey(*FWrittenRowKey, row) && row >= 0) {
            SetRecNo(CheckedInt(row + 1));
            qint64 key = 0;
            if (CurrentRowKey(key) && key == *FWrittenRowKey)
                return true;
        }
    }
    return TDLDataSet::LocatePostedRecord();
}

bool TDLSQLDataSet::RequestFullData(TField *field)
{
    return RequestFullData(field, TFullDataProgress());
}

bool TDLSQLDataSet::RequestFullData(TField *field, const TFullDataProgress &progress)
{
    if (TDLDataSet::RequestFullData(field) || State() != TDataSetState::dsBrowse || !FLoader)
        return TDLDataSet::RequestFullData(field);
    FLoader->LoadField(this, field, progress);
    return TDLDataSet::RequestFullData(field);
}

bool TDLSQLDataSet::RefreshCurrentRow()
{
    if (!Active() || State() != TDataSetState::dsBrowse || IsEmpty() || FInternalTableName.isEmpty() || !FDatabase ||
        !FLoader)
        return false;
    UpdateCursorPos();
    TDLRecData *stored = DataSetData() ? DataSetData()->GetItems(CurRec()) : nullptr;
    TDLRecData *active = GetActiveRecData();
    if (!stored || !active || !FLoader->RefreshCurrentRecord(*this, FInternalTableName, false))
        return false;
    stored->Assign(*active);
    DataSetData()->RecordUpdated();
    Resync({});
    return true;
}

} // namespace Tallowin
