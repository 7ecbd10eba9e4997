/*
 * Gives Pascal scripts the SQLite driver, database and query classes. CompileImport declares them
 * and attaches a lambda to each member; at run time a lambda turns the script's handle into the
 * native object through DatabaseOf or QueryOf and forwards the call. FDatabases maps a native
 * database to its handle, so a script that reaches one database by several routes gets the same
 * object. A database is owned by its wrapper when the script constructed it, by the engine when
 * CreatedBy is set, and otherwise by the host. ExecuteImport drops the handles of the previous
 * run.
 */
#include "scripting/TPSImport_SQLite.h"

#include "platform/pascalscript/TPSRuntimeText.h"
#include "scripting/SQLite.h"
#include "scripting/TScriptEngine.h"

namespace Tallowin {

namespace {

TSQLiteDatabase &DatabaseOf(TPSCallContext &ctx)
{
    return ctx.SelfAs<TPSSQLiteDatabaseObject>().Get(ctx.Exec);
}

TSQLiteQuery &QueryOf(TPSCallContext &ctx)
{
    // Get yields a general dataset, so the cast checks that it really is a TSQLiteQuery.
    auto *query = dynamic_cast<TSQLiteQuery *>(&ctx.SelfAs<TPSDataSetObject>().Get(ctx.Exec));
    // Raise must not return: the null pointer would be dereferenced right below.
    if (!query)
        ctx.Exec.Raise(QString::fromLatin1(PSRunText::InvalidTypeCast));
    return *query;
}

/// Makes the component owned by the constructor's AOwner argument; a freed owner is an error
/// before anything is made.
void CheckOwner(TPSCallContext &ctx)
{
    // Handle 0 is nil, a component without owner. Otherwise the lookup is made only for the error
    // it raises; its result is dropped, and SetOwner does the linking later.
    if (ctx.Int(0) != 0)
        ctx.Exec.Object(ctx.Int(0));
}

} // namespace

TPSSQLiteDatabaseObject::TPSSQLiteDatabaseObject() = default;

// Owned deletes its TSQLiteDatabase here, which needs the complete class.
TPSSQLiteDatabaseObject::~TPSSQLiteDatabaseObject() = default;

// Goes by Database, not Owned, because Owned is empty for databases of the host or the engine.
TSQLiteDatabase &TPSSQLiteDatabaseObject::Get(TPSExec &exec) const
{
    if (!Database)
        exec.Raise(QString::fromLatin1(PSRunText::ObjectFreed));
    return *Database;
}

// Only wrappers from AddCreatedDatabase have CreatedBy. A database the script constructed goes
// with Owned, and a host database is left alone.
void TPSSQLiteDatabaseObject::Freeing(TPSExec &exec, qint64 self)
{
    TPSComponentObject::Freeing(exec, self);
    // Freed by the script during the run: out of the engine's list, so that it goes only once.
    if (CreatedBy && Database)
        CreatedBy->ReleaseCreatedObject(Database.data()).reset();
}

void TPSImport_SQLite::ExecuteImport(TPSExec &)
{
    // Handles belong to one run; a number kept from the last one could name some other object in
    // this one.
    FDatabases.clear();
    FDriver = 0;
}

// Returns 0, the script's nil, for no database.
qint64 TPSImport_SQLite::DatabaseHandle(TPSExec &exec, TSQLiteDatabase *database)
{
    if (!database)
        return 0;
    // A cached handle counts only while it is live, still names a database wrapper and that
    // wrapper still points at this database. An entry that fails is overwritten by the insert
    // below.
    if (auto it = FDatabases.find(database); it != FDatabases.end() && exec.IsLive(it.value()))
        if (auto *d = dynamic_cast<TPSSQLiteDatabaseObject *>(exec.Object(it.value())); d && d->Database == database)
            return it.value();
    // Owned and CreatedBy stay empty, so freeing this wrapper never deletes the database.
    auto object = std::make_unique<TPSSQLiteDatabaseObject>();
    object->Database = database;
    const qint64 handle = exec.AddObject(std::move(object), exec.Program().FindClass(QStringLiteral("TSQLiteDatabase")),
                                         TPSExec::TOwner::Host);
    FDatabases.insert(database, handle);
    return handle;
}

// Wraps a database that the engine keeps in its list of created objects. The wrapper does not own
// it: CreatedBy lets Freeing take it out of that list and delete it.
qint64 TPSImport_SQLite::AddCreatedDatabase(TPSExec &exec, TSQLiteDatabase *database, TScriptEngine &engine)
{
    auto object = std::make_unique<TPSSQLiteDatabaseObject>();
    object->Database = database;
    object->CreatedBy = &engine;
    const qint64 handle = exec.AddObject(std::move(object), exec.Program().FindClass(QStringLiteral("TSQLiteDatabase")),
                                         TPSExec::TOwner::Script);
    FDatabases.insert(database, handle);
    return handle;
}

// True only for a live wrapper with CreatedBy set whose database still exists; a database from the
// script's own constructor or from the host gives false.
bool TPSImport_SQLite::IsFreedByEngine(TPSExec &exec, qint64 handle) const
{
    // Must come first, since looking up a freed handle is an error.
    if (!exec.IsLive(handle))
        return false;
    auto *object = dynamic_cast<TPSSQLiteDatabaseObject *>(exec.Object(handle));
    return object && object->CreatedBy && object->Database;
}

// The lambdas that capture this use FDB, FDatabases and FDriver when the script runs, so the
// import must outlive the compiled code that calls them.
void TPSImport_SQLite::CompileImport(TPSCompiler &c)
{
    // --- TSQLiteDriver ---
    TPSClass *driver = c.AddClass(QStringLiteral("TSQLiteDriver"), QStringLiteral("TObject"));
    TPSProperty *library = c.AddProperty(driver, QStringLiteral("FileName"), QStringLiteral("string"), true, true);
    // Self is ignored: every TSQLiteDriver object stands for the one process-wide driver.
    library->Read = [](TPSCallContext &ctx) { ctx.Result->S = SQLiteDriver().FileName(); };
    library->Write = [](TPSCallContext &ctx) { SQLiteDriver().SetFileName(ctx.Str(0)); };

    // --- TSQLiteDatabase ---
    TPSClass *database = c.AddClass(QStringLiteral("TSQLiteDatabase"), QStringLiteral("TComponent"));
    // The inherited constructor would make a plain component: this one makes the database.
    c.AddConstructor(database, QStringLiteral("constructor Create(AOwner: TComponent)"), [this](TPSCallContext &ctx) {
        CheckOwner(ctx);
        auto object = std::make_unique<TPSSQLiteDatabaseObject>();
        // Kept because object is moved into the executor below, while the owner can be set only
        // once the handle exists.
        TPSSQLiteDatabaseObject *raw = object.get();
        raw->Owned = std::make_unique<TSQLiteDatabase>();
        raw->Database = raw->Owned.get();
        ctx.Result->I = ctx.Exec.AddObject(std::move(object), ctx.Class);
        raw->SetOwner(ctx.Exec, ctx.Result->I, ctx.Int(0));
        // Lets a query's Database property return this same handle instead of making a second,
        // host-owned wrapper.
        FDatabases.insert(raw->Database.data(), ctx.Result->I);
    });
    c.AddMethod(database, QStringLiteral("Procedure CreateDatabase"),
                [](TPSCallContext &ctx) { DatabaseOf(ctx).CreateDatabase(); });
    c.AddMethod(database, QStringLiteral("Procedure Execute( SQL : string)"),
                [](TPSCallContext &ctx) { DatabaseOf(ctx).Execute(ctx.Str(0)); });
    TPSProperty *connected =
        c.AddProperty(database, QStringLiteral("Connected"), QStringLiteral("Boolean"), true, true);
    connected->Read = [](TPSCallContext &ctx) { ctx.Result->I = DatabaseOf(ctx).Connected() ? 1 : 0; };
    connected->Write = [](TPSCallContext &ctx) { DatabaseOf(ctx).SetConnected(ctx.Bool(0)); };
    TPSProperty *fileName = c.AddProperty(database, QStringLiteral("FileName"), QStringLiteral("string"), true, true);
    fileName->Read = [](TPSCallContext &ctx) { ctx.Result->S = DatabaseOf(ctx).FileName(); };
    fileName->Write = [](TPSCallContext &ctx) { DatabaseOf(ctx).SetFileName(ctx.Str(0)); };
    TPSProperty *inTransaction =
        c.AddProperty(database, QStringLiteral("InTransaction"), QStringLiteral("Boolean"), true, false);
    inTransaction->Read = [](TPSCallContext &ctx) { ctx.Result->I = DatabaseOf(ctx).InTransaction() ? 1 : 0; };

    // --- TSQLiteQuery ---
    TPSClass *query = c.AddClass(QStringLiteral("TSQLiteQuery"), QStringLiteral("TDataSet"));
    c.AddConstructor(query, QStringLiteral("constructor Create(AOwner: TComponent)"), [this](TPSCallContext &ctx) {
        CheckOwner(ctx);
        ctx.Result->I = FDB.AddDataSet(ctx.Exec, std::make_unique<TSQLiteQuery>(), ctx.Class);
        // The unchecked cast relies on AddDataSet having registered a TPSDataSetObject.
        static_cast<TPSDataSetObject *>(ctx.Exec.Object(ctx.Result->I))->SetOwner(ctx.Exec, ctx.Result->I, ctx.Int(0));
    });
    c.AddMethod(query, QStringLiteral("Function FieldByName( const Value : string) : TField"),
                [this](TPSCallContext &ctx) {
                    ctx.Result->I = FDB.FieldHandle(ctx.Exec, QueryOf(ctx).FieldByName(ctx.Str(0)));
                });
    c.AddMethod(query, QStringLiteral("Function Fields( const Index : Integer) : TField"), [this](TPSCallContext &ctx) {
        ctx.Result->I = FDB.FieldHandle(ctx.Exec, QueryOf(ctx).Fields(static_cast<int>(ctx.Int(0))));
    });
    TPSProperty *queryDatabase =
        c.AddProperty(query, QStringLiteral("Database"), QStringLiteral("TSQLiteDatabase"), true, true);
    queryDatabase->Read = [this](TPSCallContext &ctx) {
        // Gives nil for a query without a database.
        ctx.Result->I = DatabaseHandle(ctx.Exec, QueryOf(ctx).Database());
    };
    queryDatabase->Write = [](TPSCallContext &ctx) {
        TSQLiteQuery &q = QueryOf(ctx);
        const qint64 handle = ctx.Int(0);
        // Assigning nil detaches the query from its database.
        if (handle == 0) {
            q.SetDatabase(nullptr);
            return;
        }
        auto *object = dynamic_cast<TPSSQLiteDatabaseObject *>(ctx.Exec.Object(handle));
        if (!object)
            ctx.Exec.Raise(QString::fromLatin1(PSRunText::InvalidTypeCast));
        // Get raises if the database is already gone, so the query keeps its former one.
        q.SetDatabase(&object->Get(ctx.Exec));
    };
    TPSProperty *sql = c.AddProperty(query, QStringLiteral("SQL"), QStringLiteral("string"), true, true);
    sql->Read = [](TPSCallContext &ctx) { ctx.Result->S = QueryOf(ctx).SQL(); };
    sql->Write = [](TPSCallContext &ctx) { QueryOf(ctx).SetSQL(ctx.Str(0)); };
    TPSProperty *recordCount =
        c.AddProperty(query, QStringLiteral("RecordCount"), QStringLiteral("Integer"), true, false);
    recordCount->Read = [](TPSCallContext &ctx) { ctx.Result->I = QueryOf(ctx).RecordCount(); };
    TPSProperty *recNo = c.AddProperty(query, QStringLiteral("RecNo"), QStringLiteral("Integer"), true, true);
    recNo->Read = [](TPSCallContext &ctx) { ctx.Result->I = QueryOf(ctx).RecNo(); };
    recNo->Write = [](TPSCallContext &ctx) { QueryOf(ctx).SetRecNo(static_cast<int>(ctx.Int(0))); };

    // --- the process-wide driver ---
    c.AddFunction(QStringLiteral("Function SQLiteDriver : TSQLiteDriver"), [this](TPSCallContext &ctx) {
        // Made at the first call of a run, as ExecuteImport sets FDriver to 0, and then reused. A
        // bare TPSObject is enough because the FileName accessors go straight to the native
        // driver.
        if (!ctx.Exec.IsLive(FDriver))
            FDriver = ctx.Exec.AddObject(std::make_unique<TPSObject>(),
                                         ctx.Exec.Program().FindClass(QStringLiteral("TSQLiteDriver")),
                                         TPSExec::TOwner::Host);
        ctx.Result->I = FDriver;
    });
}

} // namespace Tallowin
