// The table editor: turns a table as it is (the source) and its edited copy (the destination)
// into the script that changes one into the other, with the column mapping, the warnings about
// views and triggers, the quoting-restore script and the store of last applied scripts.
#pragma once

#include "foundation/IAsync.h"
#include "schema/SQLGeneration.h"
#include "schema/TSQLiteBaseEditor.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace Tallowin {

class TSQLiteDependencyMap;
class TSQLiteFieldInfo;
class TSQLiteTableInfo;

/// How a structural change is made: ALTER TABLE steps where they reproduce the design, or
/// always a rebuild through a copy.
enum class TRestructureMode { trmAlterTable, trmRebuild };

/// Process-wide copies of the two settings the editor reads when it builds a script (the shell
/// sets them from the settings object). Main thread.
TRestructureMode TableRestructureMode();
void SetTableRestructureMode(TRestructureMode value);
bool RestoreQuotingStyle();
void SetRestoreQuotingStyle(bool value);

enum class TTableChange { tcCreate, tcRename, tcIndexes, tcTriggers, tcStructure };

/// A set of TTableChange.
class TTableChanges
{
public:
    TTableChanges() = default;
    TTableChanges(std::initializer_list<TTableChange> changes)
    {
        for (TTableChange change : changes)
            Include(change);
    }
    void Include(TTableChange change) { FBits |= Bit(change); }
    bool Contains(TTableChange change) const { return (FBits & Bit(change)) != 0; }
    bool IsEmpty() const { return FBits == 0; }
    bool IsSubsetOf(const TTableChanges &other) const { return (FBits & ~other.FBits) == 0; }
    bool operator==(const TTableChanges &other) const = default;

private:
    static unsigned Bit(TTableChange change) { return 1u << static_cast<unsigned>(change); }
    unsigned FBits = 0;
};

/// Builds the change script of one table. A regeneration (deferred and coalesced, see
/// TSQLiteBaseEditor) stores the script as
/// the destination's ChangeScript and the warnings as its ChangeWarnings. GetSQL may also be
/// called directly, with no scheduling, no design view model and no widget. Source and
/// destination are not owned and are forgotten when destroyed. Main thread only.
class TSQLiteTableEditor : public TSQLiteBaseEditor
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSQLiteTableInfo *DestTableInfo READ DestTableInfo WRITE SetDestTableInfo)
    Q_PROPERTY(Tallowin::TSQLiteTableInfo *SourceTableInfo READ SourceTableInfo WRITE SetSourceTableInfo)
public:
    Q_INVOKABLE explicit TSQLiteTableEditor(QObject *parent = nullptr);
    ~TSQLiteTableEditor() override;

    TSQLiteTableInfo *DestTableInfo() const { return FDestTableInfo; }
    /// Resets the mapping and schedules a regeneration (also when the value is unchanged).
    void SetDestTableInfo(TSQLiteTableInfo *value);
    /// Nil for a new table. Drops the dependency map; schedules nothing.
    TSQLiteTableInfo *SourceTableInfo() const { return FSourceTableInfo; }
    void SetSourceTableInfo(TSQLiteTableInfo *value);

    /// Which source column feeds which destination column (the row-id pair first when both
    /// tables have a row id).
    const TColumnMappingList &ColumnMapping() const { return FColumnMapping; }
    /// The last script built is the rebuild form.
    bool ScriptRebuildsTable() const { return FScriptRebuildsTable; }

    void GetSQL(QStringList &sql) override;
    /// Appends the script that puts the configured quoting back after a rename, or nothing.
    /// Runs after the change script was applied and before anything builds it again.
    void GetPostApplySQL(QStringList &sql);
    /// Lines (each ended by CRLF) naming views and triggers that use dropped columns, and in a
    /// rebuild renamed ones.
    QString DependencyWarnings();
    TTableChanges GetChanges() const;
    /// Empties the mapping and fills it again from source and destination.
    void ResetColumnMapping();

protected:
    void Regenerate() override;
    void ForgetObject(QObject *object) override;
    void DestinationDetaching() override;

private:
    void DestinationFieldRenamed(const QString &oldName, const QString &newName);
    void DestinationFieldDeleted(const QString &fieldName);

    TDLSQLiteDatabase *SourceDatabase() const;
    QString DestSchema() const;
    bool MappingNamesSourceColumn() const;

    void BuildRenameForm(QStringList &sql);
    void BuildIndexTriggerForm(const TTableChanges &changes, QStringList &sql);
    bool BuildAlterForm(QStringList &sql);
    bool BuildColumnStage(TSQLiteTableInfo &work, QStringList &steps);
    bool IsDroppable(const TSQLiteFieldInfo &column) const;
    void BuildRebuildForm(QStringList &sql);
    void CapturePreImage();
    void ReadSchemaTexts(TDLSQLiteDatabase *database, QStringList &keys, QStringList &texts) const;

    // Owned.
    TColumnMappingList FColumnMapping;
    // Not owned; forgotten through the destroy notices when they go.
    TSQLiteTableInfo *FDestTableInfo = nullptr;
    TSQLiteTableInfo *FSourceTableInfo = nullptr;
    QString FAddedColumnDef;
    QString FRenamedFrom;
    QString FRenamedTo;
    bool FRenamedIsTable = false;
    QStringList FPreImageKeys;
    QStringList FPreImageTexts;
    // The connection the pre-image was read from.
    QPointer<TDLSQLiteDatabase> FPreImageDatabase;
    bool FScriptRebuildsTable = false;
    // Built on first need, dropped when the source changes.
    std::unique_ptr<TSQLiteDependencyMap> FDependencyMap;
};

/// The row-id alias of a table: the first of rowid, _rowid_ and oid no column is named; empty
/// for WITHOUT ROWID or when all three are taken.
QString RowIDAlias(const TSQLiteTableInfo &table);

/// The explanation that precedes a quoting-restore script (one entry, ending in CRLF).
QString QuotingComment();
/// Every line of text prefixed with "-- " and ended by CRLF.
QString CommentLines(const QString &text);
/// The outcome comment of an applied script.
QString ApplyResultComment(const QString &errorText);

/// The process-wide store of the last script applied per object (alias and name, case
/// ignored). A blank script removes the entry; a blank name is ignored. Any thread.
void StoreLastScript(const QString &alias, const QString &objectName, const QString &script);
QString FindLastScript(const QString &alias, const QString &objectName);

} // namespace Tallowin
