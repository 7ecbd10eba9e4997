#include "scripting/TLuaScriptEngineExt.h"

#include "datasets/TDLQuery.h"
#include "datasets/TDLSQLDataSet.h"
#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "scripting/LuaUtils.h"
#include "scripting/ScriptCallbacks.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3DriverList.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <memory>
#include <new>
#include <span>
#include <type_traits>

#include <lua.hpp>

namespace Tallowin {

namespace {

constexpr char DatabaseHandleKey[] = "Lua_DB_DatabaseHandle";
constexpr char DataSetHandleKey[] = "Lua_DB_DatasetHandle";
constexpr char FieldHandleKey[] = "Lua_DB_FieldHandle";
constexpr char QueryFactoryName[] = "A40C48B6F2F445E2BA2CDE1003049DA0";
constexpr char DatabaseFactoryName[] = "A364764EC2F34D418723706DDF52400E";
constexpr char ObjectRefMetatable[] = "tallowin.lua.objectref";

// --- Checks on script input ----------------------------------------------------------------------

// The checks fire on what a script passes, so they raise (in the assertion form of the platform:
// text, source file and line) rather than log an invariant.
[[noreturn]] void FailCheck(const char *text, int line)
{
    static const QString file = QFileInfo(QStringLiteral(__FILE__)).fileName();
    throw EAssertionFailed(QStringLiteral("%1 (%2, line %3)").arg(QLatin1String(text), file).arg(line));
}

#define TALLOWIN_LUA_CHECK(condition, text)                                                                            \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            FailCheck(text, __LINE__);                                                                                 \
    } while (false)

// The number of arguments, "Parameter mismatch" outside least to most.
int CheckedArgumentCount(lua_State *L, int least, int most, int line)
{
    const int count = lua_gettop(L);
    if (count < least || count > most)
        FailCheck("Parameter mismatch", line);
    return count;
}

// Declares argumentCount, the number of arguments checked against least and most.
#define TALLOWIN_LUA_ARGS(L, least, most)                                                                              \
    [[maybe_unused]] const int argumentCount = CheckedArgumentCount(L, least, most, __LINE__)

TScriptEngine &RunningEngine()
{
    TScriptEngine *engine = TScriptEngine::GetRunningInstance();
    if (!engine)
        throw ECustomException(QStringLiteral("No script is running"));
    return *engine;
}

// --- Object references -----------------------------------------------------------------------------

enum class TObjectKind : quint8 { Database, DataSet, Field };

// What a table stands for, kept in the table as a full userdata under the key &ObjectRefKey. The
// handle fields hold the bare address; the reference is what the functions use, so that a table
// whose object has gone answers as an empty one and never reaches freed memory.
struct TObjectRef
{
    static constexpr quint32 Signature = 0x4C554152; // tells our userdata from any other
    quint32 Magic = Signature;
    TObjectKind Kind = TObjectKind::Database;
    QPointer<QObject> Guard; // the database or dataset; for a field its dataset
    void *Object = nullptr;  // the TDLSQLiteDatabase or TDataSet itself, valid while Guard lives
    TField *Field = nullptr;
    quint64 FieldListVersion = 0; // of the field's dataset when the table was made

    void *Live() const { return Guard.isNull() ? nullptr : Object; }
};

const char ObjectRefKey = 0;

// The collector's __gc: releases the guard's hold (a cleared QPointer owns nothing, so nothing
// else of the reference needs destroying). The debug library lets a script call it too: the
// reference then acts as an empty handle, and a second call changes nothing.
int ReleaseObjectRef(lua_State *L)
{
    auto *ref = static_cast<TObjectRef *>(lua_touserdata(L, 1));
    if (ref && lua_objlen(L, 1) == sizeof(TObjectRef) && ref->Magic == TObjectRef::Signature) {
        ref->Guard.clear();
        ref->Object = nullptr;
    }
    return 0;
}

// Sets t[&ObjectRefKey] of the table at index to a new reference.
void SetObjectRef(lua_State *L, int table, TObjectKind kind, QObject *guard, void *object, TField *field = nullptr,
                  quint64 version = 0)
{
    const int at = LuaAbsIndex(L, table);
    lua_pushlightuserdata(L, const_cast<char *>(&ObjectRefKey));
    void *memory = lua_newuserdata(L, sizeof(TObjectRef));
    auto *ref = new (memory) TObjectRef;
    ref->Kind = kind;
    ref->Guard = guard;
    ref->Object = object;
    ref->Field = field;
    ref->FieldListVersion = version;
    if (luaL_newmetatable(L, ObjectRefMetatable)) {
        lua_pushcfunction(L, ReleaseObjectRef);
        lua_setfield(L, -2, "__gc");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    lua_rawset(L, at);
}

// The reference of the table at index when it holds one of that kind; the table keeps it alive.
// Every call of a table's function asks this of its first argument, so it is written for as few
// calls into Lua as the checks allow.
Q_ALWAYS_INLINE TObjectRef *ObjectRefAt(lua_State *L, int index, TObjectKind kind)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return nullptr;
    const int at = index > 0 ? index : LuaAbsIndex(L, index);
    lua_pushlightuserdata(L, const_cast<char *>(&ObjectRefKey));
    lua_rawget(L, at);
    // Null for anything but a userdata; a light userdata has no length.
    auto *candidate = static_cast<TObjectRef *>(lua_touserdata(L, -1));
    if (candidate && (lua_objlen(L, -1) != sizeof(TObjectRef) || candidate->Magic != TObjectRef::Signature ||
                      candidate->Kind != kind))
        candidate = nullptr;
    lua_settop(L, -2);
    return candidate;
}

TDLSQLiteDatabase *DatabaseAt(lua_State *L, int index)
{
    const TObjectRef *ref = ObjectRefAt(L, index, TObjectKind::Database);
    return ref ? static_cast<TDLSQLiteDatabase *>(ref->Live()) : nullptr;
}

TDataSet *DataSetAt(lua_State *L, int index)
{
    const TObjectRef *ref = ObjectRefAt(L, index, TObjectKind::DataSet);
    return ref ? static_cast<TDataSet *>(ref->Live()) : nullptr;
}

// The field of the table at index while its dataset lives, is open and has kept its fields.
TField *FieldAt(lua_State *L, int index)
{
    const TObjectRef *ref = ObjectRefAt(L, index, TObjectKind::Field);
    if (!ref)
        return nullptr;
    const auto *dataSet = static_cast<const TDataSet *>(ref->Live());
    if (!dataSet || !dataSet->Active() || dataSet->FieldListVersion() != ref->FieldListVersion)
        return nullptr;
    return ref->Field;
}

// --- Tables ----------------------------------------------------------------------------------------

// A function of the object tables with its own guard (LuaGuardOf), made by Named.
struct TNamedFunction
{
    const char *Name;
    TLuaFunction Function;
    TLuaFunction Guard;
};

template <TLuaFunction Fn> constexpr TNamedFunction Named(const char *name)
{
    return {name, Fn, LuaGuardOf<Fn>};
}

void SetFunctions(lua_State *L, std::span<const TNamedFunction> functions)
{
    for (const TNamedFunction &function : functions)
        SetGuardedField(L, -1, function.Name, function.Function, function.Guard);
}

// Pushes the cached table of an object, or a new one (cached unless the object is null). The
// cache and the handle hold the object's QObject address; typed is the same object as the kind's
// class.
void PushObjectTable(lua_State *L, QObject *object, void *typed, TObjectKind kind, const char *handleKey,
                     std::span<const TNamedFunction> functions)
{
    if (FindObjectWrapper(L, object)) {
        const TObjectRef *ref = ObjectRefAt(L, -1, kind);
        if (ref && ref->Live() == typed)
            return;
        // A table left from an object that lived at the same address.
        lua_pop(L, 1);
        ForgetObjectWrapper(L, object);
    }
    lua_newtable(L);
    if (object) {
        SetHandleField(L, -1, handleKey, object);
        SetObjectRef(L, -1, kind, object, typed);
    }
    SetFunctions(L, functions);
    StoreObjectWrapper(L, object);
}

void PushDatabaseTable(lua_State *L, TDLSQLiteDatabase *database);
void PushDataSetTable(lua_State *L, TDataSet *dataSet);

// Frees object when the run created it (the host's own objects stay), forgets its table and
// empties the table at 1, so that later calls through it fail as calls of nil.
void FreeObject(lua_State *L, QObject *object)
{
    std::unique_ptr<QObject> owned = RunningEngine().ReleaseCreatedObject(object);
    ForgetObjectWrapper(L, object);
    ClearLuaTable(L, 1);
}

// --- Database tables -------------------------------------------------------------------------------

TDLSQLiteDatabase &CheckedDatabase(lua_State *L)
{
    TDLSQLiteDatabase *database = DatabaseAt(L, 1);
    TALLOWIN_LUA_CHECK(database, "Unassigned database");
    return *database;
}

int DatabaseFileName(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 2);
    TDLSQLiteDatabase &database = CheckedDatabase(L);
    if (argumentCount == 2)
        database.SetFileName(LuaToText(L, 2));
    LuaPushText(L, database.FileName());
    return 1;
}

int DatabaseConnected(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 2);
    TDLSQLiteDatabase &database = CheckedDatabase(L);
    if (argumentCount == 2)
        database.SetConnected(LuaToBoolean(L, 2));
    LuaPushBoolean(L, database.Connected());
    return 1;
}

int DatabaseOpen(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    CheckedDatabase(L).Open();
    return 0;
}

int DatabaseClose(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    CheckedDatabase(L).Close();
    return 0;
}

int DatabaseExecute(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 2, 2);
    CheckedDatabase(L).Execute(LuaToText(L, 2));
    return 0;
}

int DatabaseBeginTransaction(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    CheckedDatabase(L).BeginTransaction();
    return 0;
}

int DatabaseCommit(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    CheckedDatabase(L).Commit();
    return 0;
}

int DatabaseRollback(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    CheckedDatabase(L).Rollback();
    return 0;
}

int DatabaseInTransaction(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    LuaPushBoolean(L, CheckedDatabase(L).GetInTransaction());
    return 1;
}

int DatabaseFree(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    TDLSQLiteDatabase *database = DatabaseAt(L, 1);
    TALLOWIN_LUA_CHECK(database, "Unassigned Database");
    FreeObject(L, database);
    return 0;
}

constexpr TNamedFunction DatabaseFunctions[] = {
    Named<DatabaseFileName>("filename"),
    Named<DatabaseConnected>("connected"),
    Named<DatabaseOpen>("open"),
    Named<DatabaseClose>("close"),
    Named<DatabaseExecute>("execute"),
    Named<DatabaseBeginTransaction>("begintransaction"),
    Named<DatabaseCommit>("commit"),
    Named<DatabaseRollback>("rollback"),
    Named<DatabaseInTransaction>("intransaction"),
    Named<DatabaseFree>("free"),
};

void PushDatabaseTable(lua_State *L, TDLSQLiteDatabase *database)
{
    PushObjectTable(L, database, database, TObjectKind::Database, DatabaseHandleKey, DatabaseFunctions);
}

// --- Dataset tables --------------------------------------------------------------------------------

TDataSet &CheckedDataSet(lua_State *L)
{
    TDataSet *dataSet = DataSetAt(L, 1);
    TALLOWIN_LUA_CHECK(dataSet, "Unassigned DataSet");
    return *dataSet;
}

// The operations without arguments or result.
template <void (TDataSet::*Operation)()> int DataSetOperation(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    (CheckedDataSet(L).*Operation)();
    return 0;
}

template <bool (TDataSet::*Flag)() const> int DataSetFlag(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    LuaPushBoolean(L, (CheckedDataSet(L).*Flag)());
    return 1;
}

template <int (TDataSet::*Count)() const> int DataSetNumber(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    LuaPushInteger(L, (CheckedDataSet(L).*Count)());
    return 1;
}

int DataSetActive(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 2);
    TDataSet &dataSet = CheckedDataSet(L);
    if (argumentCount == 2) {
        // A failed open or close puts the dataset back as it was; the failure goes on.
        const bool previous = dataSet.Active();
        TClosingScope restore([&dataSet, previous] {
            if (dataSet.Active() != previous)
                dataSet.SetActive(previous);
        });
        dataSet.SetActive(LuaToBoolean(L, 2));
        restore.Dismiss();
    }
    LuaPushBoolean(L, dataSet.Active());
    return 1;
}

void PushFieldTable(lua_State *L, TDataSet &dataSet, TField *field);

int DataSetGetField(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 2, 2);
    TDataSet &dataSet = CheckedDataSet(L);
    TField *field = nullptr;
    const int type = lua_type(L, 2);
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, 2))) {
        const int index = LuaToInteger(L, 2);
        if (index < 0 || index >= dataSet.FieldCount())
            throw ECustomException(QStringLiteral("List index out of bounds (%1)").arg(index));
        field = dataSet.Field(index);
    } else {
        TALLOWIN_LUA_CHECK(type == LUA_TSTRING, "Parameter mismatch");
        field = dataSet.FindField(LuaToText(L, 2));
    }
    PushFieldTable(L, dataSet, field);
    return 1;
}

int DataSetFree(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    FreeObject(L, &CheckedDataSet(L));
    return 0;
}

// The SQL dataset of the table at 1; "Invalid class typecast" for another kind of dataset.
template <class T> T &CheckedDataSetAs(lua_State *L)
{
    TDataSet *dataSet = DataSetAt(L, 1);
    TALLOWIN_LUA_CHECK(dataSet, "Unassigned dataset object");
    T *typed = qobject_cast<T *>(dataSet);
    if (!typed)
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    return *typed;
}

int DataSetDatabase(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 2);
    auto &dataSet = CheckedDataSetAs<TDLSQLDataSet>(L);
    if (argumentCount == 2)
        dataSet.SetDatabase(DatabaseAt(L, 2));
    PushDatabaseTable(L, dataSet.Database());
    return 1;
}

int DataSetSQL(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 2);
    auto &query = CheckedDataSetAs<TDLQuery>(L);
    if (argumentCount == 2) {
        // As a list of lines takes a text: split at every line break, a last break ends the last line.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        QStringList lines = LuaToText(L, 2).split(lineBreak);
        if (lines.size() > 1 && lines.constLast().isEmpty())
            lines.removeLast();
        query.SetSQL(lines);
    }
    LuaPushText(L, query.SQLText());
    return 1;
}

constexpr TNamedFunction DataSetFunctions[] = {
    Named<DataSetActive>("active"),
    Named<DataSetOperation<&TDataSet::Open>>("open"),
    Named<DataSetOperation<&TDataSet::Close>>("close"),
    Named<DataSetFlag<&TDataSet::Eof>>("eof"),
    Named<DataSetFlag<&TDataSet::Bof>>("bof"),
    Named<DataSetOperation<&TDataSet::First>>("first"),
    Named<DataSetOperation<&TDataSet::Last>>("last"),
    Named<DataSetOperation<&TDataSet::Next>>("next"),
    Named<DataSetOperation<&TDataSet::Prior>>("prior"),
    Named<DataSetOperation<&TDataSet::Edit>>("edit"),
    Named<DataSetOperation<&TDataSet::Post>>("post"),
    Named<DataSetOperation<&TDataSet::Cancel>>("cancel"),
    Named<DataSetOperation<&TDataSet::Insert>>("insert"),
    Named<DataSetOperation<&TDataSet::Delete>>("delete"),
    Named<DataSetNumber<&TDataSet::RecordCount>>("recordcount"),
    Named<DataSetNumber<&TDataSet::RecNo>>("recno"),
    Named<DataSetNumber<&TDataSet::FieldCount>>("fieldcount"),
    Named<DataSetGetField>("getfield"),
    Named<DataSetFree>("free"),
    Named<DataSetDatabase>("database"),
    Named<DataSetSQL>("sql"),
};

void PushDataSetTable(lua_State *L, TDataSet *dataSet)
{
    PushObjectTable(L, dataSet, dataSet, TObjectKind::DataSet, DataSetHandleKey, DataSetFunctions);
}

// --- Field tables ----------------------------------------------------------------------------------

TField &CheckedField(lua_State *L)
{
    TField *field = FieldAt(L, 1);
    TALLOWIN_LUA_CHECK(field, "Unassigned field");
    return *field;
}

// The SQLite field definition at the field's position in its SQL dataset.
const TSQLiteFieldDef &CheckedFieldDef(lua_State *L)
{
    const TField &field = CheckedField(L);
    TALLOWIN_LUA_CHECK(field.DataSet(), "Unassigned DataSet");
    const auto *dataSet = qobject_cast<const TDLSQLDataSet *>(field.DataSet());
    TALLOWIN_LUA_CHECK(dataSet, "DataSet type mismatch");
    const TSQLiteFieldDefs &definitions = dataSet->SQLiteFieldDefs();
    const int index = field.Index();
    if (index < 0 || index >= static_cast<int>(definitions.size()))
        throw ECustomException(QStringLiteral("List index out of bounds (%1)").arg(index));
    return definitions[static_cast<size_t>(index)];
}

int FieldName(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    LuaPushText(L, CheckedField(L).DisplayName());
    return 1;
}

int FieldAsString(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 2);
    TField &field = CheckedField(L);
    if (argumentCount == 2)
        field.SetAsString(LuaToText(L, 2));
    LuaPushText(L, field.AsString());
    return 1;
}

int FieldAsFloat(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 2);
    TField &field = CheckedField(L);
    if (argumentCount == 2)
        field.SetAsFloat(lua_tonumber(L, 2));
    lua_pushnumber(L, field.AsFloat());
    return 1;
}

int FieldAsBoolean(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 2);
    TField &field = CheckedField(L);
    if (argumentCount == 2)
        field.SetAsBoolean(LuaToBoolean(L, 2));
    LuaPushBoolean(L, field.AsBoolean());
    return 1;
}

void PushValue(lua_State *L, const QString &value)
{
    LuaPushText(L, value);
}

void PushValue(lua_State *L, int value)
{
    LuaPushInteger(L, value);
}

// fullsqltype, sqltype, size, precision: one member of the field's SQLite field definition.
template <auto Member> int FieldDefinitionValue(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    PushValue(L, CheckedFieldDef(L).*Member);
    return 1;
}

int FieldVisible(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 2);
    TField &field = CheckedField(L);
    if (argumentCount == 2)
        field.SetVisible(LuaToBoolean(L, 2));
    LuaPushBoolean(L, field.Visible());
    return 1;
}

constexpr TNamedFunction FieldFunctions[] = {
    Named<FieldName>("name"),
    Named<FieldAsString>("value"),
    Named<FieldAsString>("asstring"),
    Named<FieldAsFloat>("asfloat"),
    Named<FieldAsBoolean>("asboolean"),
    Named<FieldDefinitionValue<&TSQLiteFieldDef::FullSQLType>>("fullsqltype"),
    Named<FieldDefinitionValue<&TSQLiteFieldDef::SQLType>>("sqltype"),
    Named<FieldDefinitionValue<&TSQLiteFieldDef::Size>>("size"),
    Named<FieldDefinitionValue<&TSQLiteFieldDef::Precision>>("precision"),
    Named<FieldVisible>("visible"),
};

// A new table for field (none: a table with an empty handle).
void PushFieldTable(lua_State *L, TDataSet &dataSet, TField *field)
{
    lua_newtable(L);
    if (field) {
        SetHandleField(L, -1, FieldHandleKey, field);
        SetObjectRef(L, -1, TObjectKind::Field, &dataSet, &dataSet, field, dataSet.FieldListVersion());
    }
    SetFunctions(L, FieldFunctions);
}

// --- Global functions ------------------------------------------------------------------------------

int GetDatabase(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 1, 1);
    TDLSQLiteDatabase *database = RequestDatabase(RunningEngine(), LuaToText(L, 1));
    if (!database)
        return 0;
    PushDatabaseTable(L, database);
    return 1;
}

int GetCurrentDatabase(lua_State *L)
{
    PushDatabaseTable(L, RequestCurrentDatabase(RunningEngine()));
    return 1;
}

int GetCurrentDataSet(lua_State *L)
{
    PushDataSetTable(L, RequestCurrentDataSet(RunningEngine()));
    return 1;
}

int DisplayData(lua_State *L)
{
    if (lua_gettop(L) == 1)
        RequestDisplayData(RunningEngine(), DataSetAt(L, 1));
    return 0;
}

// Hands a new object to the run, which frees it at the latest when the run ends, and pushes its
// table (never one left by an object that lived at the same address).
template <class T> void PushCreatedObject(lua_State *L, std::unique_ptr<T> object)
{
    T *created = object.get();
    RunningEngine().AddCreatedObject(std::move(object));
    ForgetObjectWrapper(L, static_cast<QObject *>(created));
    if constexpr (std::is_base_of_v<TDataSet, T>)
        PushDataSetTable(L, created);
    else
        PushDatabaseTable(L, created);
}

int NewQuery(lua_State *L)
{
    auto query = std::make_unique<TDLQuery>();
    TALLOWIN_LUA_CHECK(query, "Unable to create query");
    PushCreatedObject(L, std::move(query));
    return 1;
}

int NewDatabase(lua_State *L)
{
    TALLOWIN_LUA_ARGS(L, 0, 1);
    auto database = std::make_unique<TDLSQLiteDatabase>(nullptr, TSQLite3DriverList::Instance().SQLite3Driver());
    if (argumentCount == 1)
        database->SetFileName(LuaToText(L, 1));
    PushCreatedObject(L, std::move(database));
    return 1;
}

int QueryFactory(lua_State *L)
{
    lua_newtable(L);
    SetGuardedField(L, -1, "new", NewQuery);
    return 1;
}

int DatabaseFactory(lua_State *L)
{
    lua_newtable(L);
    SetGuardedField(L, -1, "new", NewDatabase);
    return 1;
}

} // namespace

void TLuaScriptEngineExt::RegisterFunctions(lua_State *L)
{
    TLuaScriptEngine::RegisterFunctions(L);
    // A factory table is made by a global function under a name of its own, called by a chunk
    // that stores its result under the object's name; the function stays defined.
    auto createFactory = [this, L](const char *objectName, const char *functionName, TLuaFunction factory) {
        RegisterLuaGlobal(L, functionName, factory);
        QString messages;
        const QString statement =
            QStringLiteral("%1 = %2()").arg(QLatin1String(objectName), QLatin1String(functionName));
        if (!RunChunk(L, statement, messages))
            throw ECustomException(
                QStringLiteral("Unable to create the Lua '%1' object: %2").arg(QLatin1String(objectName), messages));
    };
    RegisterLuaGlobal(L, "displaydata", DisplayData);
    createFactory("sqlitequery", QueryFactoryName, QueryFactory);
    RegisterLuaGlobal(L, "getdatabase", GetDatabase);
    RegisterLuaGlobal(L, "getcurrentdatabase", GetCurrentDatabase);
    RegisterLuaGlobal(L, "getcurrentdataset", GetCurrentDataSet);
    createFactory("sqlitedatabase", DatabaseFactoryName, DatabaseFactory);
}

} // namespace Tallowin
