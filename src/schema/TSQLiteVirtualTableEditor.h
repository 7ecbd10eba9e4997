// The virtual-table editor: a rename alone stays a rename; any other change recreates the
// table, delivered in two parts so that the design page can copy the rows between them.
#pragma once

#include "schema/TSQLiteBaseEditor.h"
#include "schema/TSQLiteVirtualTableInfo.h"

#include <QString>
#include <QStringList>

namespace Tallowin {

enum class TVirtualTableChange { vtcCreate, vtcRename, vtcModule };

/// Builds the change script of one virtual table. A regeneration (deferred, see TSQLiteBaseEditor) stores
/// ChangeScript, ChangeScript1, ChangeScript2 and OldTableName in the destination and sets
/// Modified when source and destination differ. Source and destination are not owned and are
/// forgotten when destroyed. Main thread only.
class TSQLiteVirtualTableEditor : public TSQLiteBaseEditor
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSQLiteVirtualTableInfo *DestTableInfo READ DestTableInfo WRITE SetDestTableInfo)
    Q_PROPERTY(Tallowin::TSQLiteVirtualTableInfo *SourceTableInfo READ SourceTableInfo WRITE SetSourceTableInfo)
public:
    Q_INVOKABLE explicit TSQLiteVirtualTableEditor(QObject *parent = nullptr);
    ~TSQLiteVirtualTableEditor() override;

    TSQLiteVirtualTableInfo *DestTableInfo() const { return FDestTableInfo; }
    /// Schedules a regeneration (also when the value is unchanged).
    void SetDestTableInfo(TSQLiteVirtualTableInfo *value);
    /// Nil for a new virtual table.
    TSQLiteVirtualTableInfo *SourceTableInfo() const { return FSourceTableInfo; }
    void SetSourceTableInfo(TSQLiteVirtualTableInfo *value);

    /// Which kinds of change lead from the source to the destination; the columns do not count
    /// (the module defines them).
    QList<TVirtualTableChange> GetChanges() const;
    /// The first part (SAVEPOINT, the old table renamed aside, the new one created, the copy
    /// comment) to sql1 and the second (the old table dropped, RELEASE) to sql2; a rename alone
    /// is the rename between SAVEPOINT and RELEASE. sourceTableName receives the quoted schema
    /// and temporary name of the old table, or nothing when it is not renamed aside.
    void GetSplitSQL(QStringList &sql1, QStringList &sql2, QString &sourceTableName);
    /// Both parts of a fresh split.
    void GetSQL(QStringList &sql) override;

protected:
    void Regenerate() override;
    void ForgetObject(QObject *object) override;

private:
    // Not owned; forgotten through the destroy notices when they go.
    TSQLiteVirtualTableInfo *FDestTableInfo = nullptr;
    TSQLiteVirtualTableInfo *FSourceTableInfo = nullptr;
};

} // namespace Tallowin
