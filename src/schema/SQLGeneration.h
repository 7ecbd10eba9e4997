// The SQL the schema items and the designers need: creation scripts of tables, indexes,
// triggers, views and virtual tables, the ALTER TABLE forms, drops, deletes, transaction and
// savepoint statements, pragmas, master-table updates and data copies between tables, and two
// routines that edit CREATE TABLE texts.
#pragma once

#include "schema/TCloneableItem.h"

#include <QString>

#include <memory>

namespace Tallowin {

class TBaseIndexInfo;
class TBaseTableInfo;
class TBaseTriggerInfo;
class TColumnDef;
class TSQLiteCheckConstraintInfo;
class TSQLiteFieldInfo;
class TSQLiteIndexInfo;
class TSQLiteTableInfo;
class TSQLiteViewInfo;
class TSQLiteVirtualTableInfo;

/// One column pair of a data copy between two tables (names unquoted). IsRowID marks the pair
/// that is the row id. Owned by its list; main thread only.
class TColumnMapping : public TCloneableItem
{
    Q_OBJECT
    Q_PROPERTY(bool IsRowID READ IsRowID WRITE SetIsRowID)
    Q_PROPERTY(QString SourceField READ SourceField WRITE SetSourceField)
    Q_PROPERTY(QString DestField READ DestField WRITE SetDestField)
public:
    Q_INVOKABLE explicit TColumnMapping(QObject *parent = nullptr) : TCloneableItem(parent) {}
    TColumnMapping(const QString &sourceField, const QString &destField, bool isRowID = false)
        : FIsRowID(isRowID), FSourceField(sourceField), FDestField(destField)
    {}

    bool IsRowID() const { return FIsRowID; }
    void SetIsRowID(bool value) { SetAndAnnounce(FIsRowID, value, QStringLiteral("IsRowID")); }
    QString SourceField() const { return FSourceField; }
    void SetSourceField(const QString &value) { SetAndAnnounce(FSourceField, value, QStringLiteral("SourceField")); }
    QString DestField() const { return FDestField; }
    void SetDestField(const QString &value) { SetAndAnnounce(FDestField, value, QStringLiteral("DestField")); }

private:
    bool FIsRowID = false;
    QString FSourceField;
    QString FDestField;
};

/// The mappings of a data copy, in column order; owns them.
class TColumnMappingList : public TQeltObjectList<TColumnMapping>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TColumnMappingList(QObject *parent = nullptr) : TQeltObjectList<TColumnMapping>(parent) {}
};

// Names taken from items are their possibly qualified names, split quote-aware; an empty schema
// becomes "main" except in the CREATE TABLE and CREATE VIEW of a temporary object. Statement
// texts carry no ";" unless said. Errors of the statement model and the parser pass on.

/// The first index with the primary option and at least one column, or null.
TBaseIndexInfo *FindPrimaryKeyIndex(const TBaseTableInfo &table);
/// CREATE TABLE of an engine-neutral table: no schema; names, types and (unless columnsOnly)
/// NOT NULL and the primary-key index's columns. tableName, when not empty, replaces the name.
QString GetBaseCreateTableSQL(const TBaseTableInfo &table, bool columnsOnly, const QString &tableName = QString());
/// A column definition as CREATE TABLE writes it; columnsOnly leaves name and type only.
std::unique_ptr<TColumnDef> CreateColumnDef(const TSQLiteTableInfo &table, const TSQLiteFieldInfo &field,
                                            bool columnsOnly);
QString GetColumnDefSQL(const TSQLiteTableInfo &table, const TSQLiteFieldInfo &field);
/// CREATE TABLE with every constraint; columnsOnly writes column names and types only.
QString GetCreateTableSQL(const TSQLiteTableInfo &table, bool columnsOnly);
/// CREATE [UNIQUE] INDEX without schema: the columns with their sort order.
QString GetBaseCreateIndexSQL(const TBaseTableInfo &table, const TBaseIndexInfo &index,
                              const QString &tableName = QString());
QString GetCreateIndexSQL(const TSQLiteTableInfo &table, const TSQLiteIndexInfo &index);
/// CREATE [TEMPORARY] TRIGGER on the table or view ownerName.
QString GetCreateTriggerSQL(const QString &ownerName, const TBaseTriggerInfo &trigger);
QString GetCreateTableTriggerSQL(const TSQLiteTableInfo &table, const TBaseTriggerInfo &trigger);
QString GetCreateViewTriggerSQL(const TSQLiteViewInfo &view, const TBaseTriggerInfo &trigger);
/// CREATE TABLE, each index, each trigger: each followed by ";", separated by CRLF CRLF.
QString GetTableDDLScript(const TSQLiteTableInfo &table);
/// CREATE [TEMPORARY] VIEW; the query rendered when it parses as one SELECT, else as stored.
QString GetCreateViewSQL(const TSQLiteViewInfo &view);
QString GetViewDDLScript(const TSQLiteViewInfo &view);
QString GetCreateVirtualTableSQL(const TSQLiteVirtualTableInfo &table);

QString GetDeleteFromSQL(const QString &schema, const QString &tableName);
QString GetDeleteFromTableInfoSQL(const TBaseTableInfo &table);
QString GetDeleteFromVirtualTableSQL(const TSQLiteVirtualTableInfo &table);
/// DROP TABLE IF EXISTS schema.table.
QString GetDropTableSQL(const QString &schema, const QString &tableName);
QString GetDropTableInfoSQL(const TBaseTableInfo &table);
QString GetDropVirtualTableSQL(const TSQLiteVirtualTableInfo &table);
/// DROP INDEX schema.index in the table's schema, no IF EXISTS.
QString GetDropIndexSQL(const TSQLiteTableInfo &table, const TBaseIndexInfo &index);
/// DROP TRIGGER schema.trigger, no IF EXISTS.
QString GetDropTriggerSQL(const QString &schema, const TBaseTriggerInfo &trigger);
/// In the table's schema; a temporary trigger lives in temp whatever its table's schema.
QString GetDropTableTriggerSQL(const TSQLiteTableInfo &table, const TBaseTriggerInfo &trigger);
QString GetDropViewSQL(const TSQLiteViewInfo &view);
/// ALTER TABLE schema.old RENAME TO new; the schema comes from the old name, a schema of the
/// new name is dropped.
QString GetRenameTableSQL(const QString &oldName, const QString &newName);
QString GetRenameTableInfoSQL(const TBaseTableInfo &table, const QString &newName);
QString GetRenameVirtualTableSQL(const TSQLiteVirtualTableInfo &table, const QString &newName);
QString GetAddColumnSQL(const TSQLiteTableInfo &table, const TSQLiteFieldInfo &field);

// The ALTER TABLE column and constraint forms are written from literals: keywords upper case,
// every name enclosed in the configured pair. SET/DROP NOT NULL, ADD CHECK and DROP CONSTRAINT
// are not SQLite syntax; the table editor relies on the syntax error they get.

/// "ALTER TABLE " + schema ("main" when empty) + "." + table, both enclosed.
QString GetAlterTablePrefixSQL(const TBaseTableInfo &table);
QString GetDropColumnSQL(const TBaseTableInfo &table, const QString &columnName);
QString GetRenameColumnSQL(const TBaseTableInfo &table, const QString &oldName, const QString &newName);
QString GetAlterColumnNotNullSQL(const TBaseTableInfo &table, const QString &columnName, bool setNotNull,
                                 const QString &conflictClause);
QString GetAddCheckConstraintSQL(const TBaseTableInfo &table, const TSQLiteCheckConstraintInfo &check);
QString GetDropConstraintSQL(const TBaseTableInfo &table, const QString &constraintName);

QString GetBeginSQL();
QString GetCommitSQL();
QString GetSavepointSQL(const QString &name);
QString GetRollbackToSavepointSQL(const QString &name);
QString GetReleaseSavepointSQL(const QString &name);

/// "INSERT INTO " dest "(" dest columns ")" CRLF "SELECT " source columns CRLF "FROM " source;
/// both tables qualified with "main" when they have no schema.
QString GetInsertSelectSQL(const QString &sourceTable, const QString &destTable, const TColumnMappingList &mappings);
/// PRAGMA [schema.]name [= value]; the value is kept when it is one complete quoted literal, a
/// blob literal, an integer or an identifier word, else written as a text literal.
QString GetPragmaSQL(const QString &schema, const QString &pragmaName, const QString &value);
QString GetPragmaIntSQL(const QString &schema, const QString &pragmaName, qint64 value);
/// sqlite_temp_master for temp (case ignored), else schema ("main" when empty) + ".sqlite_master".
QString GetMasterTableObjectName(const QString &schema);
QString GetMasterWhereSQL(const QString &type, const QString &name);
QString GetUpdateMasterSQL(const QString &schema, const QString &type, const QString &name, const QString &newSQL);

/// Adds a column definition after the last column of a CREATE TABLE text, on its own line with
/// the last column's indentation and line break, keeping everything else as written. False
/// with an empty result when the text is not such a CREATE TABLE, its last column does not
/// start its own line, or the result does not parse. Never throws.
bool AddColumnToCreateTableSQL(const QString &createSQL, const QString &columnDef, QString &result);
/// After the engine rewrote a CREATE text for RENAME COLUMN (the new name in double quotes),
/// writes the new name again the way the configured quoting writes it, at each place where the
/// old text named the old column. False with an empty result when nothing is to be restored or
/// the two texts differ anywhere else. Never throws.
bool RestoreQuotingAfterRename(const QString &oldSQL, const QString &newSQL, const QString &oldName,
                               const QString &newName, QString &result);

/// The text as an SQL string literal: in apostrophes, inner apostrophes doubled.
QString SQLStringLiteral(const QString &text);

} // namespace Tallowin
