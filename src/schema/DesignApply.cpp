/*
 * Reads the connection settings that a design script changes, restores them afterwards and undoes
 * a script that failed. ReadDesignPragmas has to run before the script; its result goes into a
 * TDesignPragmaScope, whose destructor puts the values back. The clean-up functions swallow
 * errors, so they can run while another exception is on its way.
 */
#include "schema/DesignApply.h"

#include "foundation/SwallowFailure.h"
#include "schema/SQLGeneration.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

namespace {

QString ReadPragma(TDLSQLiteDatabase &database, const QString &name, const QString &schema)
{
    const TSQLitePragmaOption *option = database.PragmaOptions().GetByName(name);
    return option ? option->GetValue(schema) : QString();
}

} // namespace

QString DesignSavepointName()
{
    return QStringLiteral("tallowin_apply_design_transaction");
}

QString QuotingSavepointName()
{
    return QStringLiteral("tallowin_restore_quoting_transaction");
}

QString ForeignKeyGuardMessage()
{
    return QStringLiteral("The current table has foreign key references and cannot be restructured while a "
                          "transaction is in progress.");
}

bool RebuildBreaksForeignKeys(const TDLSQLiteMetadata &model, const QString &tableName, const QString &foreignKeys)
{
    TDLSQLiteDatabase *database = model.Database();
    // The cheap tests come first, so the model is searched for references only when foreign keys
    // are on inside a transaction.
    if (!database || foreignKeys.compare(QLatin1String("on"), Qt::CaseInsensitive) != 0 ||
        !database->GetInTransaction())
        return false;
    QList<QPair<QString, TSQLiteForeignKeyInfo *>> references;
    model.GetReferences(tableName, QString(), references);
    return !references.isEmpty();
}

// The clean-up after a design script never raises; the script's own outcome counts.
void RollBackAndReleaseSavepoint(TDLSQLiteDatabase &database, const QString &savepoint) noexcept
{
    RunSwallowingFailure([&] {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow.
        // Released first, it would keep the changes.
        database.Execute(GetRollbackToSavepointSQL(savepoint) + u';' + GetReleaseSavepointSQL(savepoint) + u';');
    });
}

TDesignPragmas ReadDesignPragmas(TDLSQLiteDatabase &database, const QString &schema)
{
    TDesignPragmas pragmas;
    pragmas.Schema = schema;
    pragmas.ForeignKeys = ReadPragma(database, QStringLiteral("foreign_keys"), schema);
    pragmas.LegacyAlterTable = ReadPragma(database, QStringLiteral("legacy_alter_table"), schema);
    return pragmas;
}

void RestoreDesignPragmas(TDLSQLiteDatabase &database, const TDesignPragmas &pragmas) noexcept
{
    // Each pragma on its own: one that fails leaves the others to be restored.
    const auto restore = [&](const QString &schema, const QString &name, const QString &value) {
        if (!value.isEmpty())
            RunSwallowingFailure([&] { database.Execute(GetPragmaSQL(schema, name, value) + u';'); });
    };
    // Set to off whatever it was before, as its earlier value is not among those read.
    restore(QString(), QStringLiteral("writable_schema"), QStringLiteral("off"));
    // SQLite ignores a change of foreign_keys inside a transaction, so this takes effect only
    // after the script's savepoint has been closed.
    restore(pragmas.Schema, QStringLiteral("foreign_keys"), pragmas.ForeignKeys);
    restore(pragmas.Schema, QStringLiteral("legacy_alter_table"), pragmas.LegacyAlterTable);
}

TDesignPragmaScope::TDesignPragmaScope(TDLSQLiteDatabase &database, TDesignPragmas pragmas)
    : FDatabase(&database), FPragmas(std::move(pragmas))
{}

TDesignPragmaScope::~TDesignPragmaScope()
{
    // The QPointer is null once the database object has been destroyed.
    if (FDatabase)
        RestoreDesignPragmas(*FDatabase, FPragmas);
}

} // namespace Tallowin
