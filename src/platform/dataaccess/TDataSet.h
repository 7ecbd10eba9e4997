// The dataset base class of the kit: states, the cursor and its ring of record buffers, fields
// and field definitions, bookmarks, events, and the record-buffer contract descendants fill in.
#pragma once

#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TFieldDefs.h"
#include "platform/dataaccess/TNotifiedList.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

Q_MOC_INCLUDE("platform/dataaccess/TDataSetEvents.h")

namespace Tallowin {

class TDataSet;
class TDataSetPublishedEvent;
class TDataSource;
class TMemoryStream;

using TDataSetNotifyEvent = std::function<void(TDataSet *)>;
using TDataSetErrorEvent = std::function<void(TDataSet *, const EDatabaseError &, TDataAction &)>;
using TFilterRecordEvent = std::function<void(TDataSet *, bool &)>;

/// The process-wide field-class table: the factory registered for a data type (the kit's own
/// classes until someone replaces them at start-up, on the main thread, before datasets exist).
TFieldFactory FieldClass(TFieldType dataType);
void SetFieldClass(TFieldType dataType, TFieldFactory factory);

/// Base of every dataset.
///
/// The cursor model (invariants):
///  1. The dataset keeps BufferCount record buffers (one unless data links ask for more) plus one
///     spare; buffers 0 .. RecordCount-1 of the ring hold consecutive records, the active record
///     is buffer ActiveRecord.
///  2. The descendant's own cursor stands on the record it fetched last; CurrentRecord tells which
///     buffer that is (-1 when unknown). UpdateCursorPos moves the descendant's cursor back to the
///     active buffer through its bookmark (InternalSetToRecord) or its bookmark flag.
///  3. Bof and Eof are set only by First, Last and moves that hit an end.
///
/// States: Inactive -Open-> Browse -Edit-> Edit -Post/Cancel-> Browse; Browse -Insert/Append->
/// Insert -Post/Cancel-> Browse; Browse -Close-> Inactive. Field reads in the temporary states
/// (calc-fields, filter, old-value, new-value) switch the state around one read.
///
/// Events run in this order: Before<op>, the operation, After<op>; scrolling operations wrap
/// BeforeScroll/AfterScroll around them. A QObject owned by its creator; used on one thread.
class TDataSet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilterText)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(bool AutoCalcFields READ AutoCalcFields WRITE SetAutoCalcFields)
    Q_PROPERTY(Tallowin::TDataSetPublishedEvent BeforeClose READ BeforeCloseEvent WRITE SetBeforeCloseEvent)

public:
    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    // Events.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll, OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;
    /// BeforeClose as the published event "BeforeClose": the handler set through it, unassigned
    /// when the member is empty, and an assigned handler of nobody's when code set the member.
    TDataSetPublishedEvent BeforeCloseEvent() const;
    /// Sets the member to call the event (an unassigned event empties it).
    void SetBeforeCloseEvent(const TDataSetPublishedEvent &event);

    // Opening and state.
    bool Active() const { return FState != TDataSetState::dsInactive; }
    /// Descendants may prepare their statement before the cursor opens.
    virtual void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    bool IsEmpty() const { return FActiveRecordsEmpty(); }
    bool Modified() const { return FModified; }
    bool CanModify() const { return GetCanModify(); }
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    virtual int RecordCount() const { return -1; }
    virtual int RecNo() const { return -1; }
    virtual void SetRecNo(int value) { Q_UNUSED(value); }
    /// Re-reads the buffers around the cursor record.
    void Resync(const TResyncModes &mode);
    void Refresh();

    // Editing.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    /// Posts or cancels a pending edit (post when something changed).
    void CheckBrowseMode();
    /// Appends a record with the values in field order (a null variant leaves a field null), posts it.
    void AppendRecord(const QVariantList &values);

    // Fields.
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField *Field(int index) const { return FFields.at(static_cast<size_t>(index)).get(); }
    const std::vector<std::unique_ptr<TField>> &Fields() const { return FFields; }
    /// Adds a field (its dataset becomes this one); the dataset must be closed.
    TField *AddField(std::unique_ptr<TField> field);
    /// Puts a field at a position of the field list (clamped to the list); the fields after it move up.
    TField *InsertField(int index, std::unique_ptr<TField> field);
    /// Makes a field of the registered class for the type and adds it.
    TField *AddField(const QString &name, TFieldType dataType, int size = 0, bool required = false);
    /// Frees the field at a position of the field list; the dataset must be closed or opening.
    void DeleteField(int index);
    /// Frees every field.
    void ClearFields();
    /// The field of that name (ignoring case), or null.
    TField *FindField(const QString &name) const;
    /// The field of that name; EDatabaseError "Field '<name>' not found" otherwise.
    TField *FieldByName(const QString &name) const;
    /// One value for one name, a variant list for several ";"-separated names.
    QVariant FieldValues(const QString &fieldNames) const;
    TFieldDefs &FieldDefs() { return FFieldDefs; }
    const TFieldDefs &FieldDefs() const { return FFieldDefs; }
    /// True when the fields were made from the definitions at open (and go at close).
    bool DefaultFields() const { return FDefaultFields; }
    /// Raised whenever a field of this dataset is created or freed (or moves in the list): who
    /// keeps a field pointer uses it only while the version it saw stays.
    quint64 FieldListVersion() const { return FFieldListVersion; }

    // Bookmarks.
    bool BookmarkAvailable() const;
    virtual TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    virtual bool BookmarkValid(const TBookmark &bookmark) const;
    virtual int CompareBookmarks(const TBookmark &a, const TBookmark &b) const;

    // Searching.
    virtual bool Locate(const QString &keyFields, const QVariant &keyValues, const TLocateOptions &options);
    virtual QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // Filtering.
    const QString &Filter() const { return FFilterText; }
    virtual void SetFilterText(const QString &value) { FFilterText = value; }
    bool Filtered() const { return FFiltered; }
    virtual void SetFiltered(bool value) { FFiltered = value; }
    const TFilterOptions &FilterOptions() const { return FFilterOptions; }
    virtual void SetFilterOptions(const TFilterOptions &value) { FFilterOptions = value; }
    TFilterRecordEvent OnFilterRecord;

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount != 0; }
    int DisableCount() const { return FDisableCount; }

    // Field-data contract.
    /// The native value of field in the designated record; false for null or no record.
    virtual bool GetFieldData(TField *field, QVariant *buffer) const;
    virtual void SetFieldData(TField *field, const QVariant *buffer);
    /// What a direct read of a field's value answered: the value or null, or nothing, and the
    /// field reads through GetFieldData as usual.
    enum class TDirectRead : quint8 { Unanswered, Null, Value };
    /// Direct reads for the typed getters of integer, boolean (qint64), float and date-time
    /// (double) fields, with the value GetFieldData would give; the base answers nothing.
    virtual TDirectRead ReadFieldInt64(const TField *field, qint64 &value) const;
    virtual TDirectRead ReadFieldDouble(const TField *field, double &value) const;
    /// The same for the text of a wide memo field, as its blob stream would give it.
    virtual TDirectRead ReadFieldText(const TField *field, QString &value) const;
    /// The same for the text of a string field, as GetFieldData would give it.
    virtual TDirectRead ReadFieldString(const TField *field, QString &value) const;
    /// Direct writes for the typed setters, after the field's write checks: the value of an
    /// integer, boolean (0 or 1) or large-integer field as qint64, of a float or date-time field
    /// as double, of a string field as its text, with the effect SetFieldData has for the
    /// field's native value (events included). False when the dataset does not take the write,
    /// which then goes through SetFieldData; the base takes none.
    virtual bool WriteFieldInt64(TField *field, qint64 value);
    virtual bool WriteFieldDouble(TField *field, double value);
    virtual bool WriteFieldText(TField *field, const QString &value);
    /// A stream over a blob field's value; the base has none.
    virtual std::unique_ptr<TMemoryStream> CreateBlobStream(TField *field, TBlobStreamMode mode);
    /// Tells the data links (and, for field changes, marks the record modified).
    virtual void DataEvent(TDataEvent event, qintptr info);

    // Data links.
    void AddDataSource(TDataSource *source);
    void RemoveDataSource(TDataSource *source);
    /// Buffers the dataset keeps (the largest count its links ask for, at least 1).
    int BufferCount() const { return FBufferCount; }

protected:
    // The record-buffer contract.
    virtual std::unique_ptr<TRecordBuffer> AllocRecordBuffer() = 0;
    virtual TGetResult GetRecord(TRecordBuffer *buffer, TGetMode mode, bool doCheck) = 0;
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual bool IsCursorOpen() const = 0;
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalInitRecord(TRecordBuffer *buffer) = 0;
    virtual void InternalPost() { CheckRequiredFields(); }
    virtual void InternalDelete() {}
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalCancel() {}
    virtual void InternalAddRecord(TRecordBuffer *buffer, bool append);
    virtual void InternalGotoBookmark(const TBookmark &bookmark) = 0;
    virtual void InternalSetToRecord(TRecordBuffer *buffer) = 0;
    virtual void InternalHandleException();
    virtual void InternalInitFieldDefs() {}
    virtual void InternalRefresh() {}
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer *buffer) const = 0;
    virtual void SetBookmarkFlag(TRecordBuffer *buffer, TBookmarkFlag flag) = 0;
    virtual TBookmark GetBookmarkData(TRecordBuffer *buffer) const = 0;
    virtual void SetBookmarkData(TRecordBuffer *buffer, const TBookmark &bookmark) = 0;
    virtual bool GetCanModify() const { return true; }
    /// The factory of the field class for a type; null for a type the dataset does not support.
    virtual TFieldFactory GetFieldClass(TFieldType dataType) const { return FieldClass(dataType); }

    // Event hooks, overridable.
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterPost();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoOnCalcFields();
    /// A new record was just set up for Insert or Append: OnNewRecord here.
    virtual void DoOnNewRecord();

    // Helpers for descendants.
    /// Closes without running the close events; for the destructors of descendants.
    void CloseForDestruction();
    TRecordBuffer *ActiveBuffer() const
    {
        if (FBuffers.empty() || FActiveRecord >= static_cast<int>(FBuffers.size()))
            return nullptr;
        return FBuffers[static_cast<size_t>(FActiveRecord)].get();
    }
    TRecordBuffer *CalcBuffer() const { return FCalcBuffer; }
    TRecordBuffer *TempBuffer() const { return FBuffers.empty() ? nullptr : FBuffers.back().get(); }
    int ActiveRecord() const { return FActiveRecord; }
    int BufferedRecordCount() const { return FRecordCount; }
    TRecordBuffer *Buffer(int index) const { return FBuffers.at(static_cast<size_t>(index)).get(); }
    void SetState(TDataSetState value);
    /// Switches to a temporary state and back.
    TDataSetState SetTempState(TDataSetState value);
    void RestoreState(TDataSetState value);
    void CheckActive() const;
    void CheckInactive() const;
    void CheckRequiredFields();
    void ClearBuffers();
    void CursorPosChanged() { FCurrentRecord = -1; }
    void UpdateCursorPos();
    void SetBufferCount(int value);
    void UpdateBufferCount();
    /// Computes the calculated fields for one buffer (OnCalcFields in calc-fields state).
    void GetCalcFields(TRecordBuffer *buffer);
    bool HasCalcFields() const;
    /// Makes the fields from the field definitions.
    virtual void CreateFields();
    void DestroyFields() { ClearFields(); }
    /// Fields that have no definition get one (name, type, size, required).
    void InitFieldDefsFromFields();
    /// Runs one of Post, Edit or Delete with its error event (retry, abort, fail).
    void CheckOperation(const std::function<void()> &operation, const TDataSetErrorEvent &errorEvent);

private:
    friend class TField;
    bool FActiveRecordsEmpty() const { return FRecordCount == 0 && FState != TDataSetState::dsInsert; }
    void OpenCursor();
    void CloseCursor();
    bool GetNextRecord();
    bool GetPriorRecord();
    int GetNextRecords();
    int GetPriorRecords();
    void SetCurrentRecord(int index);
    void MoveBuffer(int curIndex, int newIndex);
    void ActivateBuffers();
    void BeginInsertAppend();
    void EndInsertAppend();
    void CheckCanModify() const;
    /// The fields from first on took new positions: their indexes follow, name look-ups start afresh.
    void FieldListChangedFrom(int first);
    /// A field of this dataset changed its kind (TField::SetFieldKind).
    void FieldKindChanged();
    void Notify(const TDataSetNotifyEvent &event)
    {
        if (event)
            event(this);
    }
    void SendToLinks(TDataEvent event, qintptr info);

    TDataSetState FState = TDataSetState::dsInactive;
    bool FDestroying = false;
    std::vector<std::unique_ptr<TField>> FFields; // owned
    quint64 FFieldListVersion = 0;
    // FindField's answers by the name asked, valid while TField::FieldNamesEpoch() stays; the
    // lock keeps look-ups from several threads (each reading, as before) apart.
    mutable std::mutex FFieldLookupLock;
    mutable QHash<QString, TField *> FFieldLookup;
    mutable quint64 FFieldLookupEpoch = 0;
    // HasCalcFields's answer, valid while FCalcFieldsVersion is FFieldListVersion.
    mutable bool FHasCalcFields = false;
    mutable quint64 FCalcFieldsVersion = ~quint64(0);
    TFieldDefs FFieldDefs;
    std::vector<std::unique_ptr<TRecordBuffer>> FBuffers; // owned; BufferCount + 1 (the spare last)
    TNotifiedList<TDataSource> FDataSources;              // not owned
    TRecordBuffer *FCalcBuffer = nullptr;
    int FBufferCount = 0;
    int FRecordCount = 0;
    int FActiveRecord = 0;
    int FCurrentRecord = -1;
    bool FBOF = true;
    bool FEOF = true;
    bool FModified = false;
    bool FDefaultFields = false;
    bool FAutoCalcFields = true;
    bool FFiltered = false;
    QString FFilterText;
    TFilterOptions FFilterOptions;
    int FDisableCount = 0;
    bool FHasPendingEvent = false;
    TDataEvent FPendingEvent = TDataEvent::deDataSetChange;
    TDataSetState FDisableState = TDataSetState::dsInactive;
};

/// Disables the dataset's controls for the scope (DisableControls) and enables them again on
/// every way out (EnableControls).
class TControlsDisabled
{
public:
    explicit TControlsDisabled(TDataSet &dataSet) : FDataSet(dataSet) { FDataSet.DisableControls(); }
    ~TControlsDisabled() { FDataSet.EnableControls(); }
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    TDataSet &FDataSet;
};

} // namespace Tallowin
