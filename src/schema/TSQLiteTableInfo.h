// A SQLite table: columns, indexes and triggers with primary key, UNIQUE, CHECK and foreign-key
// constraints, WITHOUT ROWID and STRICT, and its own creation script kept current while edited.
#pragma once

#include "schema/TBaseTableInfo.h"
#include "schema/TGeneratedScript_p.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTriggerInfo.h"

#include <memory>

namespace Tallowin {

/// A SQLite table. Every announcement is followed by a fresh GeneratedSQL (the table's script as
/// the SQL generation writes it) unless an update is open: BeginUpdate/EndUpdate nest, and the
/// outermost EndUpdate closes the seven lists' updates while the table is still locked, then
/// renders the script once when anything was announced. Renaming or removing a column is carried
/// into the indexes, unique constraints, foreign-key child keys, primary key and trigger columns;
/// never into expressions, parent keys or trigger bodies. Owned by the schema model's table
/// list; main thread only.
class TSQLiteTableInfo : public TBaseTableInfo
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSQLiteForeignKeyInfoList *ForeignKeys READ ForeignKeys WRITE SetForeignKeys)
    Q_PROPERTY(
        Tallowin::TSQLiteUniqueConstraintInfoList *UniqueConstraints READ UniqueConstraints WRITE SetUniqueConstraints)
    Q_PROPERTY(
        Tallowin::TSQLiteCheckConstraintInfoList *CheckConstraints READ CheckConstraints WRITE SetCheckConstraints)
    Q_PROPERTY(
        Tallowin::TIdentString PrimaryKeyConstraintName READ PrimaryKeyConstraintName WRITE SetPrimaryKeyConstraintName)
    Q_PROPERTY(QString PrimaryKeyConflictClause READ PrimaryKeyConflictClause WRITE SetPrimaryKeyConflictClause)
    Q_PROPERTY(
        Tallowin::TSQLitePrimaryKeyFieldInfoList *PrimaryKeyColumns READ PrimaryKeyColumns WRITE SetPrimaryKeyColumns)
    Q_PROPERTY(QString GeneratedSQL READ GeneratedSQL)
    Q_PROPERTY(QString ChangeScript READ ChangeScript WRITE SetChangeScript)
    Q_PROPERTY(QString LastChangeScript READ LastChangeScript WRITE SetLastChangeScript)
    Q_PROPERTY(bool WithoutRowID READ WithoutRowID WRITE SetWithoutRowID)
    Q_PROPERTY(bool Strict READ Strict WRITE SetStrict)
public:
    Q_INVOKABLE explicit TSQLiteTableInfo(QObject *parent = nullptr);
    ~TSQLiteTableInfo() override;

    TSQLiteForeignKeyInfoList *ForeignKeys() const { return FForeignKeys.get(); }
    void SetForeignKeys(TSQLiteForeignKeyInfoList *value);
    TSQLiteUniqueConstraintInfoList *UniqueConstraints() const { return FUniqueConstraints.get(); }
    void SetUniqueConstraints(TSQLiteUniqueConstraintInfoList *value);
    /// The table-level checks.
    TSQLiteCheckConstraintInfoList *CheckConstraints() const { return FCheckConstraints.get(); }
    void SetCheckConstraints(TSQLiteCheckConstraintInfoList *value);
    TIdentString PrimaryKeyConstraintName() const { return FPrimaryKeyConstraintName; }
    void SetPrimaryKeyConstraintName(const TIdentString &value)
    {
        SetAndAnnounce(FPrimaryKeyConstraintName, value, QStringLiteral("PrimaryKeyConstraintName"));
    }
    QString PrimaryKeyConflictClause() const { return FPrimaryKeyConflictClause; }
    void SetPrimaryKeyConflictClause(const QString &value)
    {
        SetAndAnnounce(FPrimaryKeyConflictClause, value, QStringLiteral("PrimaryKeyConflictClause"));
    }
    TSQLitePrimaryKeyFieldInfoList *PrimaryKeyColumns() const { return FPrimaryKeyColumns.get(); }
    void SetPrimaryKeyColumns(TSQLitePrimaryKeyFieldInfoList *value);
    QString GeneratedSQL() const { return FGeneratedSQL.Text(); }
    QString ChangeScript() const { return FChangeScript; }
    void SetChangeScript(const QString &value) { SetAndAnnounce(FChangeScript, value, QStringLiteral("ChangeScript")); }
    QString LastChangeScript() const { return FLastChangeScript; }
    void SetLastChangeScript(const QString &value)
    {
        SetAndAnnounce(FLastChangeScript, value, QStringLiteral("LastChangeScript"));
    }
    bool WithoutRowID() const { return FWithoutRowID; }
    void SetWithoutRowID(bool value) { SetAndAnnounce(FWithoutRowID, value, QStringLiteral("WithoutRowID")); }
    bool Strict() const { return FStrict; }
    void SetStrict(bool value) { SetAndAnnounce(FStrict, value, QStringLiteral("Strict")); }

    bool IsShadow() const { return FIsShadow; }
    void SetIsShadow(bool value) { SetAndAnnounce(FIsShadow, value, QStringLiteral("IsShadow")); }
    /// The table's name as last read from the database; a plain field.
    const QString &OriginalName() const { return FOriginalName; }
    void SetOriginalName(const QString &value) { FOriginalName = value; }
    /// The key was written as a table constraint; a plain field.
    bool PrimaryKeyOnTable() const { return FPrimaryKeyOnTable; }
    void SetPrimaryKeyOnTable(bool value) { FPrimaryKeyOnTable = value; }
    QString ChangeWarnings() const { return FChangeWarnings; }
    void SetChangeWarnings(const QString &value)
    {
        SetAndAnnounce(FChangeWarnings, value, QStringLiteral("ChangeWarnings"));
    }

    void BeginUpdate();
    void EndUpdate();
    /// Begins (true) or ends (false) an update on Fields, Indexes, Triggers, PrimaryKeyColumns,
    /// UniqueConstraints, CheckConstraints and ForeignKeys, in this order.
    void ListsUpdate(bool starting);
    /// PrimaryKeyOnTable, or a key of more than one column, or one column with a collation.
    bool PrimaryKeyIsTableConstraint() const;

    using TBaseTableInfo::NotifyPropertyChanged;
    void NotifyPropertyChanged(const QString &propertyName) override;
    /// The inherited copy, then PrimaryKeyOnTable and OriginalName, announcing
    /// "PrimaryKeyOnTable" whether or not it changed.
    void CopyProperties(const QObject &source) override;
    /// SQL, then each index's and each trigger's SQL after an empty line, each ended by ";".
    QString GetDDL() const override;
    /// The inherited reset, then IsShadow and PrimaryKeyOnTable false, the primary-key conflict
    /// clause and name and the four constraint lists emptied. WithoutRowID, Strict and the
    /// scripts stay.
    void Clear() override;
    void HandleFieldRename(QObject *sender, const QString &oldName, const QString &newName) override;
    void HandleFieldDelete(const QString &fieldName) override;
    std::unique_ptr<TBaseIndexInfo> CreateIndexInfo() const override;
    std::unique_ptr<TBaseFieldInfo> CreateFieldInfo() const override;
    std::unique_ptr<TBaseTriggerInfo> CreateTriggerInfo() const override;

protected:
    QString FOriginalName;

private:
    void ConstraintListChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);
    void RegenerateAfter(const QString &propertyName);

    bool FIsShadow = false;
    bool FPrimaryKeyOnTable = false;
    QString FPrimaryKeyConflictClause;
    TIdentString FPrimaryKeyConstraintName;
    // The four constraint lists are owned, with the items they hold.
    std::unique_ptr<TSQLitePrimaryKeyFieldInfoList> FPrimaryKeyColumns;
    std::unique_ptr<TSQLiteUniqueConstraintInfoList> FUniqueConstraints;
    std::unique_ptr<TSQLiteCheckConstraintInfoList> FCheckConstraints;
    std::unique_ptr<TSQLiteForeignKeyInfoList> FForeignKeys;
    TGeneratedScript FGeneratedSQL;
    QString FChangeScript;
    QString FLastChangeScript;
    QString FChangeWarnings;
    bool FWithoutRowID = false;
    bool FStrict = false;
    bool FDestroying = false;
};

class TSQLiteTableInfoList : public TQeltObjectList<TSQLiteTableInfo>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteTableInfoList(QObject *parent = nullptr) : TQeltObjectList<TSQLiteTableInfo>(parent) {}
};

/// Replaces every line equal to oldName (A-Z case ignored, no unquoting) by newName.
QStringList RenameLines(const QStringList &lines, const QString &oldName, const QString &newName);
/// The lines without those equal to name (A-Z case ignored, no unquoting).
QStringList RemoveLines(const QStringList &lines, const QString &name);

} // namespace Tallowin
