/*
 * Adds to each compilation the functions through which a script asks the host for databases and
 * data sets. A call becomes a request to the host, and the answer goes back to the script as a
 * handle. Databases are not shared: the script gets a new object, owned by the engine's
 * created-objects list and known to the SQLite import by its handle. The hook set in the
 * constructor keeps the script run time from freeing those same objects.
 */
#include "scripting/TPasScriptEngineExt.h"

#include "platform/dataaccess/TDataSet.h"
#include "platform/pascalscript/TPSCompiler.h"
#include "platform/pascalscript/TPSExec.h"
#include "platform/pascalscript/TPSImport_DB.h"
#include "platform/pascalscript/TPSScriptDebugger.h"
#include "scripting/SQLite.h"
#include "scripting/ScriptCallbacks.h"
#include "scripting/TPSImport_SQLite.h"

namespace Tallowin {

TPasScriptEngineExt::TPasScriptEngineExt()
{
    // The databases handed out are freed by the engine's created-objects list, not by the run time.
    Component().FreedByHost = [this](qint64 handle) {
        TPSExec *exec = Component().Exec();
        // Without an executor there is no run to look the handle up in, so the answer is false.
        return exec && SQLiteImport().IsFreedByEngine(*exec, handle);
    };
}

void TPasScriptEngineExt::RegisterFunctions(TPSScriptDebugger &sender, TPSCompiler &compiler)
{
    TPasScriptEngine::RegisterFunctions(sender, compiler);

    // A new connection of the script's own to the host connection's file, connected exactly when
    // the host's is; the key and the after-prepare handler only where asked for.
    const auto handOut = [this](TPSCallContext &ctx, Tallowin::TDLSQLiteDatabase *host, bool withKey) {
        // Handle 0 is the answer when the host offers no database.
        ctx.Result->I = 0;
        if (!host)
            return;
        // Held here until AddCreatedObject takes it, so an exception while connecting frees it.
        auto database = std::make_unique<TSQLiteDatabase>();
        database->SetFileName(host->FileName());
        if (withKey) {
            // Set before SetConnected below, so the connection is opened with the keys in place.
            database->SetEncryptionKeys(QStringLiteral("main"), host->GetEncryptionKeys(QStringLiteral("main")));
            database->AfterPrepare = host->AfterPrepare;
        }
        if (host->Connected())
            database->SetConnected(true);
        // Ownership passes to the engine; the returned pointer is the object just handed in, so
        // the cast is exact.
        auto *raw = static_cast<TSQLiteDatabase *>(AddCreatedObject(std::move(database)));
        ctx.Result->I = SQLiteImport().AddCreatedDatabase(ctx.Exec, raw, *this);
    };
    // handOut is captured by copy because the script calls this after RegisterFunctions has
    // returned.
    compiler.AddFunction(QStringLiteral("function GetCurrentDatabase: TSQLiteDatabase;"),
                         [this, handOut](TPSCallContext &ctx) { handOut(ctx, RequestCurrentDatabase(*this), true); });
    compiler.AddFunction(QStringLiteral("function GetCurrentDataSet: TDataSet;"), [this](TPSCallContext &ctx) {
        // Unlike a database, the host's data set is passed on directly: no copy is made and
        // nothing joins the created objects.
        ctx.Result->I = DBImport().DataSetHandle(ctx.Exec, RequestCurrentDataSet(*this));
    });
    compiler.AddFunction(
        QStringLiteral("function GetDatabase(const Alias: string): TSQLiteDatabase;"),
        [this, handOut](TPSCallContext &ctx) { handOut(ctx, RequestDatabase(*this, ctx.Str(0)), false); });
    compiler.AddFunction(QStringLiteral("procedure DisplayData(DataSet: TDataSet);"), [this](TPSCallContext &ctx) {
        TDataSet *dataSet = nullptr;
        if (ctx.Int(0) != 0) {
            // Handle 0, or an object that is not a data set, leaves the pointer null, and the host
            // is still asked.
            auto *object = dynamic_cast<TPSDataSetObject *>(ctx.Exec.Object(ctx.Int(0)));
            if (object)
                dataSet = &object->Get(ctx.Exec);
        }
        RequestDisplayData(*this, dataSet);
    });
}

} // namespace Tallowin
