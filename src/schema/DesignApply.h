// What applying a design change script needs around the script itself: the savepoint names, the
// connection settings read before the script and put back after it, the foreign-key guard of a
// rebuild and the clean-up of a failed script. Shared by the design pages and the STRICT
// conversion.
#pragma once

#include <QPointer>
#include <QString>

namespace Tallowin {

class TDLSQLiteDatabase;
class TDLSQLiteMetadata;

/// "tallowin_apply_design_transaction": the savepoint every design script opens and releases.
QString DesignSavepointName();
/// "tallowin_restore_quoting_transaction": the savepoint of the quoting restore after a rename.
QString QuotingSavepointName();

/// The refusal of a rebuild that would break foreign keys.
QString ForeignKeyGuardMessage();

/// True when rebuilding the table would break the foreign keys of the tables that reference it:
/// foreignKeys (the value read before anything ran) is "on", the connection is in a transaction
/// and another table of the model references the table. tableName is the table as it stands in
/// the database, also when the design renames it. Inside a transaction PRAGMA foreign_keys = off
/// does nothing, so renaming the table aside rewrites every child's REFERENCES to the temporary
/// table, which is then dropped; whether the children hold rows plays no part.
bool RebuildBreaksForeignKeys(const TDLSQLiteMetadata &model, const QString &tableName, const QString &foreignKeys);

/// Rolls back to the savepoint and releases it (each statement ";"-ended, run as one text); any
/// error is swallowed, for the savepoint may be gone with the failure that led here.
void RollBackAndReleaseSavepoint(TDLSQLiteDatabase &database, const QString &savepoint) noexcept;

/// The connection settings a design script changes, as they were before it ran. Schema is the
/// object's schema part (empty for none).
struct TDesignPragmas
{
    QString Schema;
    QString ForeignKeys;
    QString LegacyAlterTable;
};

/// Reads foreign_keys and legacy_alter_table of the schema through the connection's pragma
/// catalogue. Raises the engine's error.
TDesignPragmas ReadDesignPragmas(TDLSQLiteDatabase &database, const QString &schema);

/// Sets writable_schema off, then foreign_keys and legacy_alter_table back to the values read
/// (a value read as empty is left alone). Each statement runs on its own and any error is
/// swallowed, so a failed script leaves none of the three changed.
void RestoreDesignPragmas(TDLSQLiteDatabase &database, const TDesignPragmas &pragmas) noexcept;

/// RestoreDesignPragmas when the scope ends, however it ends; a connection destroyed meanwhile is
/// left alone. Not copyable; main thread.
class TDesignPragmaScope
{
public:
    TDesignPragmaScope(TDLSQLiteDatabase &database, TDesignPragmas pragmas);
    ~TDesignPragmaScope();
    TDesignPragmaScope(const TDesignPragmaScope &) = delete;
    TDesignPragmaScope &operator=(const TDesignPragmaScope &) = delete;

private:
    QPointer<TDLSQLiteDatabase> FDatabase;
    TDesignPragmas FPragmas;
};

} // namespace Tallowin
