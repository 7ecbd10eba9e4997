#include "schema/DesignApply.h"

#include "schema/SQLGeneration.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

namespace {

void ExecuteQuietly(TDLSQLiteDatabase &database, const QString &sql) noexcept
{
    try {
        database.Execute(sql);
    } catch (...) {
        // The clean-up after a design script never raises; the script's own outcome counts.
    }
}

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
    if (!database || foreignKeys.compare(QLatin1String("on"), Qt::CaseInsensitive) != 0 ||
        !database->GetInTransaction())
        return false;
    QList<QPair<QString, TSQLiteForeignKeyInfo *>> references;
    model.GetReferences(tableName, QString(), references);
    return !references.isEmpty();
}

void RollBackAndReleaseSavepoint(TDLSQLiteDatabase &database, const QString &savepoint) noexcept
{
    try {
        ExecuteQuietly(database,
                       GetRollbackToSavepointSQL(savepoint) + u';' + GetReleaseSavepointSQL(savepoint) + u';');
    } catch (...) {
        // Building the text cannot fail in practice; nothing may leave this routine.
    }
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
    try {
        ExecuteQuietly(database,
                       GetPragmaSQL(QString(), QStringLiteral("writable_schema"), QStringLiteral("off")) + u';');
        if (!pragmas.ForeignKeys.isEmpty())
            ExecuteQuietly(database,
                           GetPragmaSQL(pragmas.Schema, QStringLiteral("foreign_keys"), pragmas.ForeignKeys) + u';');
        if (!pragmas.LegacyAlterTable.isEmpty())
            ExecuteQuietly(
                database,
                GetPragmaSQL(pragmas.Schema, QStringLiteral("legacy_alter_table"), pragmas.LegacyAlterTable) + u';');
    } catch (...) {
        // Building the texts cannot fail in practice; nothing may leave this routine.
    }
}

TDesignPragmaScope::TDesignPragmaScope(TDLSQLiteDatabase &database, TDesignPragmas pragmas)
    : FDatabase(&database), FPragmas(std::move(pragmas))
{}

TDesignPragmaScope::~TDesignPragmaScope()
{
    if (FDatabase)
        RestoreDesignPragmas(*FDatabase, FPragmas);
}

} // namespace Tallowin
