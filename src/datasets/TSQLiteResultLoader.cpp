/*
 * Steps SQLite statements and turns their rows into dataset records, fetches a single large value
 * on demand, re-reads the current row after a post, and traces result columns back to their
 * tables. A window of rows goes from LoadRecords through LoadRecord to LoadCell, which fills one
 * slot by the value's storage class and may leave a large memo or blob unread. LoadField later
 * fetches such a value whole, in pieces or by a select, and does nothing unless the sink holds
 * field and table infos of the kind GetFieldInfoFromSQL produces. The row layout, the engine's
 * routines and the read-back statement are kept between calls, and their keys are compared again
 * before they are reused.
 */
#include "datasets/TSQLiteResultLoader.h"

#include "datasets/DataSetRowWrites.h"
#include "datasets/IResultSink.h"
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLDataSet.h"
#include "datasets/TDLFloatField.h"
#include "datasets/TDLSQLiteRecData.h"
#include "datasets/TSQLiteBlobReader.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "platform/dataaccess/TParams.h"
#include "sql/ISQLiteParser.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/SQLiteText.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "values/ByteForms.h"

#include <QCollator>
#include <QHash>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

#include <sqlite3.h>

namespace Tallowin {

namespace {

// Size in bytes above which a memo text or a blob may be deferred. The comparison in LoadCell is
// strict, so a value of exactly 100000 bytes is still read whole. Atomic, so that it can be set
// while a load on another thread reads it.
std::atomic<int> GMaxBlobSize{100000};

// Compared in locale order ignoring case.
bool SameNameInLocale(const QString &a, const QString &b)
{
    // Made once on first use and shared from then on, because the name loops that call this
    // compare each column with all the earlier ones.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b) == 0;
}

// The field types for which LoadCell may cut a large text to a preview. A text in a ftWideString
// field is read whole whatever its size.
bool IsMemoType(TFieldType type)
{
    return type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo || type == TFieldType::ftWideMemo;
}

// The blob counterpart of IsMemoType. The storage class is looked at first, so a blob value
// standing in a memo field does not match here and is read whole.
bool IsBlobType(TFieldType type)
{
    return type == TFieldType::ftBlob || type == TFieldType::ftGraphic;
}

// Types whose field definition carries the declared size. For the others InitializeFieldDefs
// writes 0, or 38 for a ftGuid.
bool KeepsSize(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftBCD:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftWideString:
    case TFieldType::ftADT:
    case TFieldType::ftArray:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

// The first 512 UTF-8 bytes, cut back so that no character is split.
QByteArray PreviewBytes(const char *utf8, int size)
{
    int cut = qMin(size, 512);
    // Continuation bytes have the form 10xxxxxx. If a three-byte character takes bytes 511 to 513,
    // byte 512 is a continuation, so the cut moves back to 511, finds the lead byte and stops: the
    // character is left out whole. With cut equal to size nothing was cut off, and the byte past
    // the end must not be read.
    while (cut > 0 && cut < size && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return WideStringToBytes(QString::fromUtf8(utf8, cut));
}

bool IsAscii(const char *bytes, int size)
{
    // All bytes are merged with OR and their top bits tested once at the end, eight bytes at a
    // time and then the rest. For 11 bytes that is one word and three single bytes. A zero byte
    // counts as ASCII.
    quint64 seen = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word = 0;
        // Copied and not read through a quint64 pointer, since the text may start at an address
        // that is not aligned for one.
        std::memcpy(&word, bytes + i, sizeof word);
        seen |= word;
    }
    for (; i < size; ++i)
        seen |= static_cast<unsigned char>(bytes[i]);
    // The tail bytes were merged into the lowest byte of the word, so the same mask covers them.
    // One byte such as 0xC3 anywhere leaves its 0x80 bit set and the answer is false.
    return (seen & 0x8080808080808080ULL) == 0;
}

} // namespace

// What reading a row through the engine's values needs beyond the driver's entry points.
struct TSQLiteResultLoader::TEngineRoutines
{
    // Together with Generation, the key under which the pointers were looked up. When either
    // differs from the present driver, EngineRoutines looks them up again.
    const TSQLite3Driver *Driver = nullptr;
    int Generation = -1;
    // The five pointers are set together or stay null together, so testing this one tells whether
    // the others can be called.
    sqlite3_value *(*ColumnValue)(sqlite3_stmt *, int) = nullptr;
    sqlite3 *(*DbHandle)(sqlite3_stmt *) = nullptr;
    sqlite3_mutex *(*DbMutex)(sqlite3 *) = nullptr;
    void (*MutexEnter)(sqlite3_mutex *) = nullptr;
    void (*MutexLeave)(sqlite3_mutex *) = nullptr;
};

namespace {

// Holds the mutex of a statement's connection, so that the values of the row it stands on
// may be read through sqlite3_column_value and the value functions (which take no mutex of
// their own) as the column functions read them. Holds nothing without those routines.
class TRowHold
{
public:
    TRowHold(sqlite3_mutex *(*dbMutex)(sqlite3 *), sqlite3 *(*dbHandle)(sqlite3_stmt *), void (*enter)(sqlite3_mutex *),
             void (*leave)(sqlite3_mutex *), sqlite3_stmt *stmt)
        : FLeave(leave)
    {
        // The engine returns no mutex when the connection is not in serialized mode. FMutex then
        // stays null, Held() is false, and LoadRecord reads through the column functions instead.
        if (dbMutex && dbHandle && enter && leave && stmt) {
            FMutex = dbMutex(dbHandle(stmt));
            if (FMutex)
                enter(FMutex);
        }
    }
    ~TRowHold()
    {
        if (FMutex)
            FLeave(FMutex);
    }
    // A copy would leave the same mutex a second time in its destructor.
    TRowHold(const TRowHold &) = delete;
    TRowHold &operator=(const TRowHold &) = delete;
    bool Held() const { return FMutex != nullptr; }

private:
    void (*FLeave)(sqlite3_mutex *);
    sqlite3_mutex *FMutex = nullptr;
};

// The store as a buffered one (null for any other), without the general cast for the SQL
// datasets' own two.
TDLBufferedData *BufferedStore(TDLDataSetData *store)
{
    // Needed before the typeid below, which throws std::bad_typeid for a null pointer.
    if (!store)
        return nullptr;
    const std::type_info &type = typeid(*store);
    // typeid matches the exact class. A class derived from one of these two fails the test and
    // still gets its answer from the dynamic_cast.
    if (type == typeid(TDLBufferedEditableData) || type == typeid(TDLBufferedReadOnlyData))
        return static_cast<TDLBufferedData *>(store);
    return dynamic_cast<TDLBufferedData *>(store);
}

// One column of the row a statement stands on: through the engine's value of the cell when
// there is one (Value), else through the column functions. Both read the same.
struct TCell
{
    const TSQLite3Driver &D;
    sqlite3_stmt *Stmt;
    int Column;
    // A value from sqlite3_column_value, to be read only while the connection's mutex is held.
    // Null sends all the methods below to the column functions.
    sqlite3_value *Value;

    int Type() const { return Value ? D.sqlite3_value_type(Value) : D.sqlite3_column_type(Stmt, Column); }
    qint64 Int64() const { return Value ? D.sqlite3_value_int64(Value) : D.sqlite3_column_int64(Stmt, Column); }
    double Double() const { return Value ? D.sqlite3_value_double(Value) : D.sqlite3_column_double(Stmt, Column); }
    const char *Utf8() const
    {
        return reinterpret_cast<const char *>(Value ? D.sqlite3_value_text(Value)
                                                    : D.sqlite3_column_text(Stmt, Column));
    }
    int Bytes() const { return Value ? D.sqlite3_value_bytes(Value) : D.sqlite3_column_bytes(Stmt, Column); }
    const void *Blob() const { return Value ? D.sqlite3_value_blob(Value) : D.sqlite3_column_blob(Stmt, Column); }
    // May convert the cell to UTF-16 in place, after which a pointer got earlier from Utf8() must
    // not be used.
    const void *Text16() const { return Value ? D.sqlite3_value_text16(Value) : D.sqlite3_column_text16(Stmt, Column); }
    int Bytes16() const { return Value ? D.sqlite3_value_bytes16(Value) : D.sqlite3_column_bytes16(Stmt, Column); }
};

// Whether large values may wait: asked of the sink only when a value is large.
class TDeferral
{
public:
    // For a caller that knows the answer: FKnown is set from the start, so the null FSink is not
    // touched.
    explicit TDeferral(bool allowed) : FKnown(true), FAllowed(allowed) {}
    // The sink is asked at most once in the life of this object. LoadRecord makes a new one for
    // each row, so the answer can change between rows but not within one.
    explicit TDeferral(const IResultSink *sink) : FSink(sink) {}
    bool Allowed() const
    {
        if (!FKnown) {
            FAllowed = FSink->CanDeferLargeValue();
            FKnown = true;
        }
        return FAllowed;
    }

private:
    const IResultSink *FSink = nullptr;
    mutable bool FKnown = false;
    mutable bool FAllowed = false;
};

// A cell into the record's slot, with its storage class; a large text keeps a 512-byte preview
// and a large blob nothing when deferring is allowed.
void LoadCell(TDLRecData &record, TDLSQLiteRecData *sqliteRecord, int slot, TFieldType dataType, const TCell &cell,
              bool loadBlobs, const TDeferral &deferral)
{
    const int storageClass = cell.Type();
    // Recorded for a deferred value as well: LoadFieldInPieces reads the class back to decide
    // whether the raw bytes it got are text or a blob.
    if (sqliteRecord)
        sqliteRecord->SetStorageClassAt(slot, storageClass);
    // SQLite may keep a value of any class in an ordinary column whatever its declared type, so
    // the value's own class picks the form. The field's type matters here only for deferring.
    switch (storageClass) {
    case SQLITE_NULL:
        record.LoadNull(slot);
        return;
    case SQLITE_INTEGER:
        record.LoadInline8(slot, cell.Int64());
        return;
    case SQLITE_FLOAT: {
        const double value = cell.Double();
        qint64 bits = 0;
        // LoadInline8 takes a qint64, so the bits of the double are carried over unchanged: 1.0
        // goes in as 0x3FF0000000000000 and not as 1.
        std::memcpy(&bits, &value, sizeof bits);
        record.LoadInline8(slot, bits);
        return;
    }
    case SQLITE_TEXT: {
        // The text is asked for before its size, so that the size counts the bytes of the UTF-8
        // form just made. The pointer belongs to the engine and ends with the next conversion of
        // this cell or the next step.
        const char *utf8 = cell.Utf8();
        const int size = cell.Bytes();
        // The cheap tests stand first, so the sink is asked only about a large memo. With the
        // limit at 100000, a memo of 200000 bytes keeps a preview and is marked as not loaded
        // (false). With the limit set to 10, a memo of 200 bytes is still read whole because of
        // the floor of 256.
        if (!loadBlobs && size >= 256 && size > MaxBlobSize() && IsMemoType(dataType) && deferral.Allowed()) {
            record.LoadBytes(slot, PreviewBytes(utf8, size), false);
            return;
        }
        // Plain ASCII is its own UTF-16, code unit by code unit.
        if (utf8 && size > 0 && IsAscii(utf8, size)) {
            record.LoadAscii(slot, utf8, size);
            return;
        }
        // A text of length zero also comes this way and is stored through LoadText, which keeps it
        // apart from a NULL.
        QString text = QString::fromUtf8(utf8, size);
        // Bytes that are no UTF-8 are read as the engine translates them.
        if (text.contains(QChar::ReplacementCharacter)) {
            // A text that really contains U+FFFD also gets here and comes out the same, at the
            // cost of a second read. As above, the text is asked for before its size.
            const void *text16 = cell.Text16();
            const int bytes = cell.Bytes16();
            // The size is in bytes and QString counts 16-bit units: 10 bytes make 5 units.
            text = QString(static_cast<const QChar *>(text16), bytes / 2);
        }
        record.LoadText(slot, text);
        return;
    }
    case SQLITE_BLOB: {
        const int size = cell.Bytes();
        if (!loadBlobs && size >= 256 && size > MaxBlobSize() && IsBlobType(dataType) && deferral.Allowed()) {
            // Empty bytes with false mean a blob not yet read. A blob that really is empty is
            // stored further down as empty bytes with true, so the flag alone tells the two apart.
            record.LoadBytes(slot, QByteArray(), false);
            return;
        }
        const void *blob = cell.Blob();
        // The engine gives a null pointer for a blob of length zero, so the pointer is used only
        // when there are bytes. They are copied, since the engine's buffer does not outlive the
        // next step.
        record.LoadBytes(slot, size > 0 ? QByteArray(static_cast<const char *>(blob), size) : QByteArray(), true);
        return;
    }
    default:
        return;
    }
}

} // namespace

int MaxBlobSize()
{
    return GMaxBlobSize.load();
}

// Works from the next cell that is read. Records already loaded keep what they hold, preview or
// whole value.
void SetMaxBlobSize(int value)
{
    GMaxBlobSize.store(value);
}

TSQLiteResultLoader::TSQLiteResultLoader(TDLSQLiteDatabase *database) : FDatabase(database) {}

// Defined here because the owned TEngineRoutines is a complete type only in this file, and its
// deletion needs that.
TSQLiteResultLoader::~TSQLiteResultLoader() = default;

void TSQLiteResultLoader::GetFieldRecs(IResultSink *sink, sqlite3_stmt *stmt, TFieldRecordArray &fields)
{
    // Filled in three passes: names and declared types from the statement, then Required and
    // Generated from the sink's table columns, then the data types. A null statement, or one
    // without result columns, leaves the array empty.
    fields.clear();
    TSQLite3Driver &d = *FDatabase->SQLite3Driver();
    const int count = stmt == nullptr ? 0 : d.sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        TFieldRecord record;
        record.OriginalFieldName = Utf16Text(d.sqlite3_column_name16(stmt, i));
        record.FullSQLType = Utf16Text(d.sqlite3_column_decltype16(stmt, i));
        // Stays for a column without a declared type, such as an expression, unless a persistent
        // field supplies a type below.
        record.DataType = TFieldType::ftWideString;
        QString name = record.OriginalFieldName;
        // Makes the names unique against the ones already given. Columns id, id_1, id: the third
        // tries id, then id_1, both taken, and becomes id_2. The number is put after the original
        // name and not after the last try, so no id_1_1 arises.
        for (int n = 1;; ++n) {
            bool taken = false;
            for (const TFieldRecord &earlier : fields)
                taken = taken || SameNameInLocale(earlier.FieldName, name);
            if (!taken)
                break;
            name = QStringLiteral("%1_%2").arg(record.OriginalFieldName).arg(n);
        }
        record.FieldName = name;
        fields.push_back(record);
    }

    TFieldRecordArray tableColumns;
    // Without table columns nothing can be compared, and no column is marked as Generated.
    if (sink != nullptr && sink->TableColumns(tableColumns)) {
        for (TFieldRecord &record : fields) {
            bool matched = false;
            for (const TFieldRecord &column : tableColumns) {
                // Compares the name after it was made unique. An expression, or a second id now
                // called id_1, finds no table column unless one has that very name. It is then
                // marked Generated, which InitializeFieldDefs turns into read-only.
                if (column.FieldName == record.FieldName) {
                    record.Required = column.Required;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                record.Generated = true;
        }
    }

    TDLDataSet *dataSet = sink != nullptr ? sink->ResultDataSet() : nullptr;
    // True when the dataset's fields were set up beforehand and not made from the definitions.
    // Their types, sizes and precisions then win over the declared types.
    const bool persistent = dataSet != nullptr && dataSet->FieldCount() > 0 && !dataSet->DefaultFields();
    for (TFieldRecord &record : fields) {
        // -1 stands for no scale, which differs from a scale of 0.
        record.Scale = -1;
        TField *field = persistent ? dataSet->FindField(record.FieldName) : nullptr;
        if (field != nullptr) {
            record.DataType = field->DataType();
            record.Size = field->Size();
            if (const auto *floatField = dynamic_cast<const TFloatField *>(field))
                record.Precision = floatField->Precision();
            if (const auto *scaled = dynamic_cast<const TDLFloatField *>(field))
                record.Scale = scaled->Scale();
        } else if (!record.FullSQLType.isEmpty()) {
            TFieldType type = record.DataType;
            int size = 0;
            int scale = -1;
            FDatabase->TypeMappings().SQLStrToDataType(record.FullSQLType, type, size, scale);
            QString typeName;
            QString sizeText;
            QString scaleText;
            // This overload splits the declaration into texts. Only the type's name is used, since
            // the mapping above has already given size and scale as numbers.
            TDLTypeMappings::SQLStrToDataType(record.FullSQLType, typeName, sizeText, scaleText);
            record.DataType = type;
            record.Size = size;
            record.Scale = scale;
            record.SQLType = typeName;
            // The same number serves as size and as precision. InitializeFieldDefs drops the size
            // for types outside KeepsSize but passes the precision on.
            record.Precision = size;
        }
    }
}

void TSQLiteResultLoader::GetFieldsFromSQL(const QString &sql, TFieldRecordArray &fields)
{
    // The statement is compiled and not stepped, so no row is read. With no sink there are neither
    // Required and Generated marks nor persistent fields, and the types come from the declarations
    // alone.
    FDatabase->CheckConnected();
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(sql);
    FDatabase->Prepare(handle.get());
    auto *sqliteHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    GetFieldRecs(nullptr, sqliteHandle->Handle(), fields);
}

TSQLiteFieldDefs TSQLiteResultLoader::InitializeFieldDefs(TSQLiteSQLHandle *handle, IResultSink *sink)
{
    TFieldRecordArray records;
    GetFieldRecs(sink, handle->Handle(), records);
    TDLDataSet *dataSet = sink->ResultDataSet();
    // One definition is added for each result column, in column order. RowLayout takes definition
    // i for column i, so none may be left out or moved.
    dataSet->FieldDefs().Clear();
    TSQLiteFieldDefs defs;
    for (const TFieldRecord &record : records) {
        TSQLiteFieldDef def;
        def.Name = record.FieldName;
        def.DataType = record.DataType;
        // 38 is the length of a GUID written with hyphens and braces: 32 digits, 4 hyphens and 2
        // braces.
        def.Size = KeepsSize(record.DataType) ? record.Size : record.DataType == TFieldType::ftGuid ? 38 : 0;
        // A string without a length becomes the memo type of its kind, and so one that LoadCell
        // may defer. With a size of 50 it stays a string and is read whole.
        if (def.Size == 0 && def.DataType == TFieldType::ftString)
            def.DataType = TFieldType::ftMemo;
        else if (def.Size == 0 && def.DataType == TFieldType::ftWideString)
            def.DataType = TFieldType::ftWideMemo;
        def.Precision = record.Precision;
        def.Scale = record.Scale;
        def.Required = record.Required;
        def.OriginalFieldName = record.OriginalFieldName;
        def.FullSQLType = record.FullSQLType;
        def.SQLType = record.SQLType;
        def.DefaultValue = record.DefaultValue;
        def.ReadOnly = record.Generated;
        TFieldDef &added = dataSet->FieldDefs().Add(def.Name, def.DataType, def.Size, def.Required);
        // Add takes no precision, so it is set on the definition just added.
        added.Precision = def.Precision;
        defs.push_back(def);
    }
    return defs;
}

void TSQLiteResultLoader::ReportProgress(bool &continueRunning)
{
    // Set before the handler is called, so that a load without a handler, or with one that leaves
    // the flag alone, goes on.
    continueRunning = true;
    if (FDatabase->OnProgress)
        FDatabase->OnProgress(FDatabase, continueRunning);
}

void TSQLiteResultLoader::LoadRecords(IResultSink *sink, TSQLiteSQLHandle *handle, qint64 offset, qint64 limit)
{
    TDLDataSet *dataSet = sink->ResultDataSet();
    if (dataSet->DataSetData() != nullptr)
        dataSet->DataSetData()->Clear();
    bool continueRunning = true;
    // A handle that is not prepared has nothing to step, and the dataset is left with its emptied
    // store.
    if (handle->Prepared()) {
        TSQLite3Driver &d = *FDatabase->SQLite3Driver();
        sqlite3_stmt *stmt = handle->Handle();
        for (;;) {
            const int rc = d.sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                sink->SetEofReached();
                break;
            }
            // The counter is a member and runs on across calls, so a series of short windows still
            // reports once in 100 steps.
            if (++FStepCounter >= 100) {
                FStepCounter = 0;
                ReportProgress(continueRunning);
            }
            // A stop asked for by the handler and an interrupt in the engine end the same way: the
            // sink is told, nothing is raised, and the records loaded so far stay.
            if (!continueRunning || rc == SQLITE_INTERRUPT) {
                sink->SetAborted();
                break;
            }
            if (rc == SQLITE_MISUSE)
                break;
            if (rc != SQLITE_ROW) {
                // The text is taken while the statement is still there. NoteRead comes before
                // CheckResult, because an exception from CheckResult would skip the call at the
                // end of the method.
                const QString statement = handle->CurrentStatement();
                handle->Finalize();
                FDatabase->NoteRead();
                FDatabase->CheckResult(rc, statement);
                break;
            }
            // The count of rows already passed is also the zero-based number of this row. With
            // offset 200 and limit 100, rows 0 to 199 are stepped over, rows 200 to 299 are
            // loaded, and the loop ends when the count reaches 300. The statement stays there, so
            // a call with offset 300 goes on from that point.
            qint64 row = handle->LastSteppedRecNo();
            if (row >= offset && row < offset + limit)
                LoadRecord(sink, stmt, false);
            ++row;
            handle->SetLastSteppedRecNo(row);
            // The last record number only grows here, so reading an earlier window again does not
            // lower it.
            if (sink->LastRecNo() < row)
                sink->SetLastRecNo(row);
            // Leaves before stepping once more. A result that ends exactly with the window is
            // therefore not yet known to be finished; the next call finds SQLITE_DONE.
            if (row >= offset + limit)
                break;
        }
    }
    FDatabase->NoteRead();
}

const TSQLiteResultLoader::TRowLayout &TSQLiteResultLoader::RowLayout(TDLDataSet *dataSet, const TDLRecData &record,
                                                                      int columns)
{
    const TFieldDefs &defs = dataSet->FieldDefs();
    // The statement may have more or fewer columns than there are definitions; only the positions
    // both have can be paired.
    const int named = std::min(columns, defs.Count());
    const quint64 epoch = TField::FieldNamesEpoch();
    TRowLayout &layout = FRowLayout;
    // The layout kept from the last row holds while all these are the same. It is asked for on
    // each row, so the tests are comparisons of pointers and numbers.
    if (layout.DataSet == dataSet && layout.Store == dataSet->DataSetData() && layout.FieldNamesEpoch == epoch &&
        layout.Columns == columns && layout.DefCount == defs.Count()) {
        bool same = true;
        for (int i = 0; i < named && same; ++i) {
            const QString &kept = layout.DefNames[static_cast<size_t>(i)];
            const QString &name = defs[i].Name;
            // Compares buffers and not characters. The kept copy shares the buffer of the
            // definition's QString and keeps it alive, so the same address and length mean an
            // unchanged text. An equal text in another buffer merely costs a rebuild.
            same = kept.constData() == name.constData() && kept.size() == name.size();
        }
        if (same)
            return layout;
    }
    // Makes LoadRecord decide anew whether records may be refilled. On the first row this undoes
    // what LoadRecord has just noted, so the second row gets a new record too and a spare one is
    // taken from the third row at the earliest.
    FRefillDataSet = nullptr;
    // Built aside and moved in at the end, so that an exception from SlotOf leaves the former
    // layout whole.
    TRowLayout made;
    // The slot of every field but the record number, in field order (a field the store does not
    // know raises here).
    std::vector<int> fieldSlots;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField *field = dataSet->Field(i);
        if (field->FieldName() != RecordNumberFieldName)
            fieldSlots.push_back(record.SlotOf(field));
    }
    for (int i = 0; i < named; ++i) {
        made.DefNames.push_back(defs[i].Name);
        // The fields made from the definitions stand at the definitions' positions; a name look-up
        // (under the dataset's look-up lock) only for the others.
        TField *field = i < dataSet->FieldCount() ? dataSet->Field(i) : nullptr;
        if (!field || field->FieldName() != defs[i].Name)
            field = dataSet->FindField(defs[i].Name);
        // A column whose definition has no field is left out of the targets, and LoadRecord does
        // not read it.
        if (field != nullptr)
            made.Targets.push_back({i, record.SlotOf(field), field});
    }
    // Every other field holds a value not yet read; a slot no field and no column stands for
    // stays as a new record has it.
    std::vector<bool> written(static_cast<size_t>(record.FieldCount()), false);
    for (const TRowLayout::TTarget &target : made.Targets)
        written[static_cast<size_t>(target.Slot)] = true;
    // Example: of five slots, 0 is the record number, 1 and 2 are filled from columns, and 3
    // belongs to a field without a column. Then 1 and 2 are targets, 3 goes to UnreadSlots and 4
    // to OtherSlots.
    for (const int slot : fieldSlots) {
        if (!written[static_cast<size_t>(slot)])
            made.UnreadSlots.push_back(slot);
        written[static_cast<size_t>(slot)] = true;
    }
    // The record number's slot is kept out of OtherSlots, so that refilling does not empty it.
    // With no store, -1 matches no slot.
    const int numberSlot = dataSet->DataSetData() ? dataSet->DataSetData()->RecordNumberSlot() : -1;
    for (int slot = 0; slot < record.FieldCount(); ++slot) {
        if (!written[static_cast<size_t>(slot)] && slot != numberSlot)
            made.OtherSlots.push_back(slot);
    }
    made.DataSet = dataSet;
    made.Store = dataSet->DataSetData();
    made.FieldNamesEpoch = epoch;
    made.Columns = columns;
    made.DefCount = defs.Count();
    layout = std::move(made);
    return layout;
}

const TSQLiteResultLoader::TEngineRoutines &TSQLiteResultLoader::EngineRoutines() const
{
    const TSQLite3Driver *driver = FDatabase->SQLite3Driver();
    if (!FEngineRoutines)
        FEngineRoutines = std::make_unique<TEngineRoutines>();
    TEngineRoutines &routines = *FEngineRoutines;
    if (routines.Driver == driver && routines.Generation == driver->LoadGeneration())
        return routines;
    // Emptied first and stored under the new key, so a library without these routines is also
    // remembered as such and not searched again for each row.
    routines = TEngineRoutines();
    routines.Driver = driver;
    routines.Generation = driver->LoadGeneration();
    const TDynamicLibrary &library = driver->Library();
    // Only with the driver's value functions from the same library.
    if (!library.IsOpen() ||
        library.Symbol("sqlite3_value_type") != reinterpret_cast<void *>(driver->sqlite3_value_type))
        return routines;
    const auto columnValue =
        reinterpret_cast<sqlite3_value *(*)(sqlite3_stmt *, int)>(library.Symbol("sqlite3_column_value"));
    const auto dbHandle = reinterpret_cast<sqlite3 *(*)(sqlite3_stmt *)>(library.Symbol("sqlite3_db_handle"));
    const auto dbMutex = reinterpret_cast<sqlite3_mutex *(*)(sqlite3 *)>(library.Symbol("sqlite3_db_mutex"));
    const auto enter = reinterpret_cast<void (*)(sqlite3_mutex *)>(library.Symbol("sqlite3_mutex_enter"));
    const auto leave = reinterpret_cast<void (*)(sqlite3_mutex *)>(library.Symbol("sqlite3_mutex_leave"));
    // All or none: a value may be read only under the mutex, so sqlite3_column_value is of no use
    // without the other four.
    if (columnValue && dbHandle && dbMutex && enter && leave) {
        routines.ColumnValue = columnValue;
        routines.DbHandle = dbHandle;
        routines.DbMutex = dbMutex;
        routines.MutexEnter = enter;
        routines.MutexLeave = leave;
    }
    return routines;
}

void TSQLiteResultLoader::LoadRecord(IResultSink *sink, sqlite3_stmt *stmt, bool loadBlobs)
{
    TDLDataSet *dataSet = sink->ResultDataSet();
    TSQLite3Driver &d = *FDatabase->SQLite3Driver();
    // A record the store kept from its last window is filled again in place of a new one.
    // Only a dataset whose own records are plain SQLite records takes one: that is what the store
    // keeps.
    std::unique_ptr<TDLRecData> record;
    bool refilled = false;
    if (FRefillDataSet == dataSet && FRefills) {
        if (TDLBufferedData *buffered = BufferedStore(dataSet->DataSetData())) {
            // Null when the store has no spare record, and then a new one is made below.
            record = buffered->TakeSpareRecord();
            refilled = record != nullptr;
        }
    }
    if (!record) {
        record = dataSet->CreateRecData();
        if (FRefillDataSet != dataSet) {
            // The exact type is wanted, so a record of a derived class turns refilling off. The
            // verdict is kept for the dataset until RowLayout rebuilds the layout.
            FRefills = typeid(*record) == typeid(TDLSQLiteRecData);
            FRefillDataSet = dataSet;
        }
    }
    // A spare record is taken only when FRefills is set, so its type is known without a check. For
    // a new record the result may be null, and then no storage classes are kept.
    TDLSQLiteRecData *sqliteRecord =
        refilled ? static_cast<TDLSQLiteRecData *>(record.get()) : AsSQLiteRecData(record.get());
    if (sqliteRecord)
        sqliteRecord->SetEncoding(FDatabase->GetEncoding());
    const TRowLayout &layout = RowLayout(dataSet, *record, d.sqlite3_column_count(stmt));
    if (refilled) {
        // A spare record still holds its former row. The slots that no column and no field writes
        // are emptied, so that it looks like a new record.
        for (const int slot : layout.OtherSlots)
            record->LoadEmpty(slot);
    }
    // Empty bytes with false mark the value as not yet read, as for a deferred blob.
    for (const int slot : layout.UnreadSlots)
        record->LoadBytes(slot, QByteArray(), false);
    const TDeferral deferral(sink);
    const TEngineRoutines &routines = EngineRoutines();
    {
        // One lock covers all cells of the row, in place of one for each column function call. If
        // ColumnValue is missing, a null is passed for the mutex routine and nothing is held. The
        // block ends before InsertRecData, so the mutex is not held while the dataset takes the
        // record.
        const TRowHold hold(routines.ColumnValue ? routines.DbMutex : nullptr, routines.DbHandle, routines.MutexEnter,
                            routines.MutexLeave, stmt);
        for (const TRowLayout::TTarget &target : layout.Targets) {
            const TCell cell{d, stmt, target.Column, hold.Held() ? routines.ColumnValue(stmt, target.Column) : nullptr};
            LoadCell(*record, sqliteRecord, target.Slot, target.Field->DataType(), cell, loadBlobs, deferral);
        }
    }
    dataSet->InsertRecData(std::move(record), true);
}

void TSQLiteResultLoader::LoadColumn(TDLRecData *record, TField *field, sqlite3_stmt *stmt, int column, bool loadBlobs,
                                     bool canDefer) const
{
    // With a null value the cell goes through the column functions, which take the mutex
    // themselves; for a single cell the row lock would gain nothing.
    const TCell cell{*FDatabase->SQLite3Driver(), stmt, column, nullptr};
    LoadCell(*record, dynamic_cast<TDLSQLiteRecData *>(record), record->SlotOf(field), field->DataType(), cell,
             loadBlobs, TDeferral(canDefer));
}

void TSQLiteResultLoader::LoadField(IResultSink *sink, TField *field, const TFullDataProgress &progress)
{
    FDatabase->CheckConnected();
    TDLDataSet *dataSet = sink->ResultDataSet();
    TDLRecData *record = nullptr;
    // Without a current record or field infos the value cannot be placed, and the method returns
    // with nothing changed and nothing raised.
    if (!dataSet->TryGetActiveRecData(record) || record == nullptr || sink->FieldInfoRecs().isEmpty())
        return;
    const TFieldInfoRec *info = nullptr;
    for (const TFieldInfoRec &candidate : sink->FieldInfoRecs()) {
        // FinalName is the name made unique, so the second of two id columns is found as id_1.
        // info->FieldName is the table's own column name and is what the select must use.
        if (candidate.FinalName.compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
            info = &candidate;
            break;
        }
    }
    if (info == nullptr)
        return;
    // A column that was not traced to a table, such as an expression, has no table to read it
    // from, so this raises where the other cases return quietly.
    if (info->TableIndex < 0 || info->TableIndex >= sink->TableInfoRecs().size())
        throw std::out_of_range("Range check error");
    const TTableInfoRec &table = sink->TableInfoRecs().at(info->TableIndex);
    // True means that the request is settled, even if it was stopped or the row is gone. False
    // means that nothing was stored and the select must do the work.
    if (LoadFieldInPieces(sink, field, *record, *info, table, progress))
        return;
    TParams params;
    const QString whereClause = sink->KeyWhereClause(params);
    const QString sql = QStringLiteral("select %1 from %2 %3")
                            .arg(QuoteQualifiedColumnName(info->FieldName),
                                 QuoteObjectName(table.DatabaseName, table.TableName), whereClause);
    const std::unique_ptr<TSQLHandle> row = SelectOneRow(sql, params);
    if (!row)
        return;
    // loadBlobs is true, so the value comes whole whatever its size, and the mark of a deferred
    // value goes away.
    LoadColumn(record, field, static_cast<TSQLiteSQLHandle *>(row.get())->Handle(), 0, true, false);
    sink->FieldValueLoaded(field);
}

bool TSQLiteResultLoader::LoadFieldInPieces(IResultSink *sink, TField *field, TDLRecData &record,
                                            const TFieldInfoRec &info, const TTableInfoRec &table,
                                            const TFullDataProgress &progress)
{
    // Only a table row with a row id can be opened for blob I/O; views, WITHOUT ROWID tables and
    // joins without a row id take the select.
    if (table.RowIDField.isEmpty() || !TSQLiteBlobReader::Available(*FDatabase))
        return false;
    TDLDataSet *dataSet = sink->ResultDataSet();
    qint64 rowID = 0;
    const TFieldInfoRecs &infos = sink->FieldInfoRecs();
    // RowIDIndex is a position among the field infos, or -1 when the statement does not select the
    // row id.
    TField *rowIDField = table.RowIDIndex >= 0 && table.RowIDIndex < infos.size()
                             ? dataSet->FindField(infos.at(table.RowIDIndex).FinalName)
                             : nullptr;
    if (rowIDField && !rowIDField->IsNull()) {
        rowID = rowIDField->AsLargeInt();
    } else {
        // The row id is not in the record, so it is looked up by the record's key first.
        TParams params;
        const QString whereClause = sink->KeyWhereClause(params);
        const QString sql = QStringLiteral("select %1 from %2 %3")
                                .arg(QuoteIdentifier(table.RowIDField),
                                     QuoteObjectName(table.DatabaseName, table.TableName), whereClause);
        const std::unique_ptr<TSQLHandle> row = SelectOneRow(sql, params);
        // The select in LoadField uses the same key clause and would find no row either, so the
        // request counts as settled.
        if (!row)
            return true;
        rowID =
            FDatabase->SQLite3Driver()->sqlite3_column_int64(static_cast<TSQLiteSQLHandle *>(row.get())->Handle(), 0);
    }

    TSQLiteBlobReader reader(FDatabase);
    // The infos may hold quoted names, while the reader wants plain ones. A value under 1048576
    // bytes would be a single piece and goes to the select; one of exactly that size is read here.
    if (!reader.Open(DequoteIdentifier(table.DatabaseName), DequoteIdentifier(table.TableName),
                     DequoteIdentifier(info.FieldName), rowID) ||
        reader.Size() < TSQLiteBlobReader::PieceSize)
        return false;
    const std::optional<QByteArray> bytes = reader.ReadAll(progress);
    // Stopped by the user. Returning false would make LoadField read the whole value in one step
    // after all, so it is true and the record stays as it was.
    if (!bytes)
        return true;

    const int slot = record.SlotOf(field);
    auto *sqliteRecord = dynamic_cast<TDLSQLiteRecData *>(&record);
    // Blob I/O gives bare bytes without their class, so the class noted when the row was loaded
    // decides. A record that keeps no classes falls back on the field's type.
    const int storageClass =
        sqliteRecord ? sqliteRecord->StorageClassAt(slot) : (IsBlobType(field->DataType()) ? SQLITE_BLOB : SQLITE_TEXT);
    if (storageClass == SQLITE_TEXT) {
        QString text;
        // The bytes come as the database stores them, without the conversion that the column
        // functions do. In a UTF-16 database they must be decoded in its byte order.
        switch (FDatabase->GetEncoding()) {
        case QStringConverter::Utf16LE:
        case QStringConverter::Utf16BE: {
            QStringDecoder decoder(FDatabase->GetEncoding());
            text = decoder.decode(*bytes);
            break;
        }
        default:
            text = QString::fromUtf8(*bytes);
            // Bytes that are no UTF-8 are read as the engine translates them, through the select.
            if (text.contains(QChar::ReplacementCharacter))
                return false;
        }
        record.LoadText(slot, text);
    } else {
        record.LoadBytes(slot, *bytes, true);
    }
    sink->FieldValueLoaded(field);
    return true;
}

std::unique_ptr<TSQLHandle> TSQLiteResultLoader::SelectOneRow(const QString &sql, const TParams &params)
{
    std::unique_ptr<TSQLHandle> handle = FDatabase->CreateSQLHandle(sql);
    FDatabase->Prepare(handle.get());
    auto *sqliteHandle = static_cast<TSQLiteSQLHandle *>(handle.get());
    // A null result covers a statement that did not compile and a key that matches no row. Other
    // errors go to CheckResult.
    if (!sqliteHandle->Prepared())
        return nullptr;
    FDatabase->BindParams(handle.get(), &params);
    const int rc = FDatabase->SQLite3Driver()->sqlite3_step(sqliteHandle->Handle());
    if (rc == SQLITE_DONE)
        return nullptr;
    if (rc != SQLITE_ROW)
        FDatabase->CheckResult(rc, sql);
    // The handle stands on its first row, and the columns can be read as long as the caller keeps
    // it. Further rows are not looked for.
    return handle;
}

bool TSQLiteResultLoader::RefreshCurrentRecord(TDLDataSet &dataSet, const QString &tableName, bool keyIsRowID)
{
    FDatabase->CheckConnected();
    TDLRecData *record = nullptr;
    // False tells the caller that the record was not refreshed. The same answer comes below for a
    // missing key, a statement that does not compile, and a row that is no longer there.
    if (!dataSet.TryGetActiveRecData(record) || record == nullptr)
        return false;
    // Each column by its origin and its name; the statement's text is built again only when they,
    // the table or the key clause differ from the last post's.
    std::vector<TField *> fields;
    bool sameColumns = true;
    qsizetype next = 0;
    for (const auto &field : dataSet.Fields()) {
        if (field->FieldKind() != TFieldKind::fkData || field->FieldName() == RecordNumberFieldName)
            continue;
        fields.push_back(field.get());
        // FReadBackNames is a flat list of pairs, origin and then field name, so field n has
        // places 2n and 2n+1. The size is tested first, since the dataset may have gained fields
        // since the list was made.
        sameColumns = sameColumns && next + 1 < FReadBackNames.size() &&
                      FReadBackNames.at(next) == TDLSQLiteSchemaQueries::GetFieldOrigin(*field) &&
                      FReadBackNames.at(next + 1) == field->FieldName();
        next += 2;
    }
    if (fields.empty())
        return true;
    // Catches fields that have gone from the end: with three pairs kept and two fields left, all
    // compared pairs agree but next is 4 and the list has 6.
    sameColumns = sameColumns && next == FReadBackNames.size();
    // The key's values as posted (after an edit that changed the key, the row has the new ones);
    // a new row keyed by the row id is known only to the engine.
    TRowWrite key;
    key.OriginKeyFieldNames = dataSet.OriginKeyFieldNames();
    if (dataSet.State() == TDataSetState::dsInsert && keyIsRowID)
        key.OldKeyValues.CreateParam(TFieldType::ftInteger, QString()).SetValue(FDatabase->GetLastInsertRowID());
    else
        AddFieldParams(&dataSet, dataSet.KeyFieldNames(), key.OldKeyValues);
    TParams params;
    const QString where = FDatabase->SchemaQueries().GetKeyWhereClause(key, params);
    // Without a key clause the select would return whatever row comes first, and its values would
    // be written into this record.
    if (where.isEmpty())
        return false;
    if (!sameColumns || tableName != FReadBackTable || where != FReadBackWhere) {
        QStringList names;
        QStringList columns;
        for (TField *field : fields) {
            const QString origin = TDLSQLiteSchemaQueries::GetFieldOrigin(*field);
            // The columns stand in the order of fields, and the loop at the end reads column i
            // into field i.
            columns.append(QuoteIdentifier(origin) + QLatin1Char(' ') + QuoteIdentifier(field->FieldName()));
            names << origin << field->FieldName();
        }
        FReadBackText =
            QStringLiteral("select %1 from %2 ").arg(columns.join(QLatin1String(", ")), QuoteQualifiedName(tableName)) +
            where;
        FReadBackNames = names;
        FReadBackTable = tableName;
        FReadBackWhere = where;
    }
    const QString sql = FReadBackText;
    auto *handle = static_cast<TSQLiteSQLHandle *>(FReadBack.get());
    if (!handle || !handle->Prepared() || FReadBackSQL != sql) {
        // Given up before the new statement is compiled, so that an error there leaves no
        // statement kept under a text that is not its own.
        FReadBack.reset();
        FReadBackSQL.clear();
        std::unique_ptr<TSQLHandle> compiled = FDatabase->CreateSQLHandle(sql);
        FDatabase->Prepare(compiled.get());
        if (!compiled->Prepared())
            return false;
        FReadBack = std::move(compiled);
        FReadBackSQL = sql;
        handle = static_cast<TSQLiteSQLHandle *>(FReadBack.get());
    }
    // The statement holds no read lock between posts, however this ends; so it is also reset
    // (or freshly compiled) when it is bound here.
    const auto reset = qScopeGuard([handle] { handle->Reset(); });
    FDatabase->BindParams(handle, &params);
    const int rc = FDatabase->SQLite3Driver()->sqlite3_step(handle->Handle());
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        FDatabase->CheckResult(rc, sql);
    auto *sqliteRecord = dynamic_cast<TDLSQLiteRecData *>(record);
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        TField *field = fields[static_cast<size_t>(i)];
        const TCell cell{*FDatabase->SQLite3Driver(), handle->Handle(), i, nullptr};
        // Loads whole values with no deferring: the record is to hold what the database has after
        // the post, which triggers and defaults may have changed.
        LoadCell(*record, sqliteRecord, record->SlotOf(field), field->DataType(), cell, true, TDeferral(false));
    }
    return true;
}

namespace {

// A compiled statement of the connection, finalized on every way out.
class TCompiled
{
public:
    TCompiled(TDLSQLiteDatabase &database, const QString &sql) : FHandle(database.CreateSQLHandle(sql))
    {
        // If Prepare raises, the handle is already a finished member and is destroyed with its
        // statement.
        database.Prepare(FHandle.get());
    }
    sqlite3_stmt *Statement() const { return static_cast<TSQLiteSQLHandle *>(FHandle.get())->Handle(); }

private:
    std::unique_ptr<TSQLHandle> FHandle;
};

// For identifiers: ignores case without the rules of a locale, unlike SameNameInLocale.
bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// The engine accepts sqlite_schema and sqlite_temp_schema in FROM but not as a column's
/// qualifier: the traced columns name the tables they stand for.
void TraceSchemaTableAliases(TTableInfoRecs &tables)
{
    for (TTableInfoRec &table : tables) {
        const QString name = DequoteIdentifier(table.TableName);
        if (SameName(name, QStringLiteral("sqlite_schema")))
            table.TableName = QStringLiteral("sqlite_master");
        else if (SameName(name, QStringLiteral("sqlite_temp_schema")))
            table.TableName = QStringLiteral("sqlite_temp_master");
    }
}

} // namespace

void TSQLiteResultLoader::GetFieldInfoFromSQL(const QString &sql, TFieldInfoRecs &fieldInfoRecs,
                                              TTableInfoRecs &tableInfoRecs, IResultSink *sink,
                                              TDLSQLiteSchemaQueries &schema)
{
    // The columns the parser finds in the text are matched by position with those of the compiled
    // statement. Only then come the types, the row ids and the key, and each of these steps relies
    // on the indexes set before it.
    fieldInfoRecs.clear();
    tableInfoRecs.clear();
    const std::shared_ptr<ISQLiteParser> parser = TSQLiteParser::GetParser(sql);
    TFieldInfoRecs raw;
    parser->GetFieldInfo(raw, tableInfoRecs);
    TraceSchemaTableAliases(tableInfoRecs);

    // Column names of every table, then the table of each column named without one.
    std::vector<QStringList> tableColumns;
    for (const TTableInfoRec &table : tableInfoRecs) {
        QStringList columns;
        schema.GetFieldNamesFromTable(QuoteColumnName(table.DatabaseName, table.TableName), columns);
        tableColumns.push_back(columns);
    }
    for (TFieldInfoRec &record : raw) {
        if (record.TableIndex >= 0 || record.FieldName == QLatin1String("*"))
            continue;
        // The first table that has the column gets it, in the parser's order. A name found in no
        // table, such as that of an expression, keeps its negative index.
        for (int t = 0; t < static_cast<int>(tableColumns.size()); ++t) {
            if (tableColumns[static_cast<size_t>(t)].contains(record.FieldName, Qt::CaseInsensitive)) {
                record.TableIndex = t;
                break;
            }
        }
    }
    // Expand "*" and "table.*".
    for (const TFieldInfoRec &record : raw) {
        if (record.FieldName != QLatin1String("*")) {
            fieldInfoRecs.append(record);
            continue;
        }
        // With tables a(id, x) and b(id, y), "*" has no table and gives id and x of a, then id and
        // y of b; "b.*" gives only the last two. The order matters, because names are assigned by
        // position below.
        for (int t = 0; t < static_cast<int>(tableColumns.size()); ++t) {
            if (record.TableIndex >= 0 && record.TableIndex != t)
                continue;
            for (const QString &column : tableColumns[static_cast<size_t>(t)]) {
                TFieldInfoRec expanded;
                expanded.TableIndex = t;
                expanded.FieldName = column;
                fieldInfoRecs.append(expanded);
            }
        }
    }

    TSQLite3Driver &d = *FDatabase->SQLite3Driver();
    {
        TCompiled compiled(*FDatabase, sql);
        const int count = compiled.Statement() == nullptr ? 0 : d.sqlite3_column_count(compiled.Statement());
        // The compiled statement has the last word on the number of columns: surplus records are
        // cut off and missing ones are added empty.
        fieldInfoRecs.resize(count);
        for (int i = 0; i < count; ++i)
            fieldInfoRecs[i].OriginalFieldName = Utf16Text(d.sqlite3_column_name16(compiled.Statement(), i));
    }
    // Numbers repeated names as GetFieldRecs does, so that LoadField can find an info by the name
    // of a field.
    for (int i = 0; i < fieldInfoRecs.size(); ++i) {
        const QString base = fieldInfoRecs[i].OriginalFieldName;
        QString name = base;
        for (int n = 1;; ++n) {
            bool taken = false;
            for (int j = 0; j < i && !taken; ++j)
                taken = SameName(fieldInfoRecs[j].FinalName, name);
            if (!taken)
                break;
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        }
        fieldInfoRecs[i].FinalName = name;
    }
    TDLDataSet *dataSet = sink != nullptr ? sink->ResultDataSet() : nullptr;
    const bool persistent = dataSet != nullptr && dataSet->FieldCount() > 0 && !dataSet->DefaultFields();
    if (persistent) {
        // Runs from the end, so that a removal does not shift the records still to be looked at.
        for (qsizetype i = fieldInfoRecs.size() - 1; i >= 0; --i) {
            if (dataSet->FindField(fieldInfoRecs[i].FinalName) == nullptr)
                fieldInfoRecs.removeAt(i);
        }
    }

    // Declared types and generated columns, from a select of the traced columns themselves.
    QStringList columnList;
    for (const TFieldInfoRec &record : fieldInfoRecs) {
        // An untraced column is left out of the list. The select then has fewer columns than there
        // are records, and the comparison below raises.
        if (record.TableIndex < 0 || record.TableIndex >= tableInfoRecs.size())
            continue;
        const TTableInfoRec &table = tableInfoRecs[record.TableIndex];
        // Once a table has an alias in FROM, its own name can no longer qualify a column there.
        QString column = table.TableAlias.isEmpty()
                             ? QuoteFullColumnName(table.DatabaseName, table.TableName, record.FieldName)
                             : QuoteColumnName(table.TableAlias, record.FieldName);
        if (!record.FieldAlias.isEmpty())
            column += QLatin1Char(' ') + QuoteIdentifier(record.FieldAlias);
        columnList.append(column);
    }
    QStringList tableList;
    for (const TTableInfoRec &table : tableInfoRecs) {
        QString item = QuoteObjectName(table.DatabaseName, table.TableName);
        if (!table.TableAlias.isEmpty())
            item += QLatin1Char(' ') + QuoteIdentifier(table.TableAlias);
        tableList.append(item);
    }
    {
        // Compiled only for the declared types of its columns and not stepped, so joining the
        // tables without a condition costs nothing.
        const QString typeSQL = QStringLiteral("select ") + columnList.join(QStringLiteral(", ")) +
                                QStringLiteral(" from ") + tableList.join(QStringLiteral(", "));
        TCompiled compiled(*FDatabase, typeSQL);
        const int count = compiled.Statement() == nullptr ? 0 : d.sqlite3_column_count(compiled.Statement());
        // Equal counts mean that no record was skipped above, so column i belongs to record i and
        // its TableIndex can be used as an index below.
        if (count != fieldInfoRecs.size())
            throw ECustomException(QStringLiteral("The result columns of the statement cannot be traced to tables"));
        QHash<QString, QStringList> storedColumns;
        for (int i = 0; i < count; ++i) {
            TFieldInfoRec &record = fieldInfoRecs[i];
            record.DeclaredType = Utf16Text(d.sqlite3_column_decltype16(compiled.Statement(), i));
            TFieldType type = TFieldType::ftWideString;
            int size = 0;
            int scale = -1;
            FDatabase->TypeMappings().SQLStrToDataType(record.DeclaredType, type, size, scale);
            record.DataType = type;
            const TTableInfoRec &table = tableInfoRecs[record.TableIndex];
            const QString qualified = QuoteColumnName(table.DatabaseName, table.TableName);
            // The names of a table are asked for once and kept in lower case, however many of its
            // columns are selected.
            if (!storedColumns.contains(qualified)) {
                QStringList names;
                schema.GetDataFieldNamesFromTable(table.DatabaseName, table.TableName, names);
                for (QString &name : names)
                    name = name.toLower();
                storedColumns.insert(qualified, names);
            }
            // A row id is not marked even though a name such as rowid need not be among the
            // table's data columns. Any other name missing from that list is marked as generated.
            record.Generated = !schema.IsRowIDField(qualified, record.FieldName) &&
                               !storedColumns.value(qualified).contains(record.FieldName.toLower());
        }
    }

    // Row ids.
    for (int t = 0; t < tableInfoRecs.size(); ++t) {
        TTableInfoRec &table = tableInfoRecs[t];
        const QString qualified = QuoteColumnName(table.DatabaseName, table.TableName);
        if (schema.ViewExists(qualified))
            continue;
        // -1 means that the statement does not select the row id. RowIDField can be set all the
        // same: the name then serves to look the row id up by key.
        table.RowIDIndex = -1;
        table.RowIDField.clear();
        QStringList aliases;
        // With no row id the list stays empty and so does RowIDField, which sends
        // LoadFieldInPieces to the select.
        schema.GetRowIDFields(qualified, aliases);
        if (!aliases.isEmpty())
            table.RowIDField = aliases.first();
        for (int i = 0; i < fieldInfoRecs.size(); ++i) {
            if (fieldInfoRecs[i].TableIndex == t && aliases.contains(fieldInfoRecs[i].FieldName, Qt::CaseInsensitive)) {
                table.RowIDIndex = i;
                table.RowIDField = fieldInfoRecs[i].FieldName;
                break;
            }
        }
        // An INTEGER PRIMARY KEY column is the row id under its own name: selecting it selects the
        // row id, so no extra row-id column is needed to tell the rows apart.
        const QString aliasColumn = table.RowIDIndex < 0 ? schema.GetRowIDAliasColumn(qualified) : QString();
        // For a table whose id column is an INTEGER PRIMARY KEY, "select id, note" gives index 0
        // and the name id. An empty alias column skips the loop, also when the row id was found
        // above.
        for (int i = 0; i < fieldInfoRecs.size() && !aliasColumn.isEmpty(); ++i) {
            if (fieldInfoRecs[i].TableIndex == t && SameName(fieldInfoRecs[i].FieldName, aliasColumn)) {
                table.RowIDIndex = i;
                table.RowIDField = fieldInfoRecs[i].FieldName;
                break;
            }
        }
    }

    // Key columns of a simple single-table SELECT.
    if (tableInfoRecs.size() != 1 || !parser->IsSimpleSelect())
        return;
    TTableInfoRec &table = tableInfoRecs.front();
    // Emptied before the tests, so each early return below leaves the table without origin key
    // names.
    table.OriginKeyFieldNames.clear();
    const QString qualified = QuoteColumnName(table.DatabaseName, table.TableName);
    for (int i = 0; i < fieldInfoRecs.size(); ++i) {
        const TFieldInfoRec &record = fieldInfoRecs[i];
        // Under a real alias the result no longer has the column's own name, so no key is derived.
        // An alias that only repeats the name does no harm.
        if (!record.FieldAlias.isEmpty() && !SameName(record.FieldAlias, record.FieldName))
            return;
        for (int j = 0; j < i; ++j) {
            // The same column selected twice would leave it open which field carries the key. A
            // repeated row id is let through.
            if (SameNameInLocale(fieldInfoRecs[j].OriginalFieldName, record.OriginalFieldName) &&
                !schema.IsRowIDField(qualified, record.FieldName))
                return;
        }
    }
    if (persistent) {
        // Columns without a persistent field lose their name, so that the key search below does
        // not count them as selected.
        for (TFieldInfoRec &record : fieldInfoRecs) {
            if (record.FieldName != QLatin1String("*") && dataSet->FindField(record.FieldName) == nullptr)
                record.FieldName.clear();
        }
    }
    TIndexRecordArray indexes;
    schema.GetIndexes(qualified, indexes);
    for (const TIndexRecord &index : indexes) {
        if (!(index.Options & TIndexOption::ixPrimary))
            continue;
        QStringList columns;
        schema.GetIndexFields(qualified, index.IndexName, columns);
        const auto selected = [&](const QString &column) {
            for (const TFieldInfoRec &record : fieldInfoRecs) {
                if (record.FieldName == QLatin1String("*") || SameName(record.FieldName, column))
                    return true;
            }
            return false;
        };
        // The whole key must be in the result: with a primary key on a and b, selecting a and c
        // leaves rows that cannot be told apart. The empty list is tested on its own, because
        // all_of answers true for it.
        if (columns.isEmpty() || !std::all_of(columns.cbegin(), columns.cend(), selected))
            continue;
        QStringList origin;
        QStringList keys;
        // The two lists run in step: the table's column name in one and the name of the matching
        // result column in the other, both quoted and later joined with semicolons.
        for (const QString &column : columns) {
            origin.append(QuoteIdentifier(column));
            for (const TFieldInfoRec &record : fieldInfoRecs) {
                if (SameName(record.OriginalFieldName, column)) {
                    keys.append(QuoteIdentifier(record.FieldName));
                    break;
                }
            }
        }
        table.OriginKeyFieldNames = origin.join(QLatin1Char(';'));
        table.KeyFieldNames = keys.join(QLatin1Char(';'));
        return;
    }
}

} // namespace Tallowin
