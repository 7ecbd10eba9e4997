// The view model of the virtual-table designer page: the virtual table as it is and its edited
// copy, handed to a virtual-table editor, and the apply step that carries the rows over when the
// table is recreated.
#pragma once

#include "schema/TSQLiteVirtualTableInfo.h"
#include "schema/views/TTallowinDesignPageViewModel.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QPointer>

#include <memory>

namespace Tallowin {

class TSQLiteVirtualTableEditor;

/// The virtual-table page of a design tab; owned by the design container. Owns its editor, whose
/// Modified it follows. A recreate runs in three parts inside the design savepoint: the old table
/// renamed aside and the new one created, the rows carried over (CarryOverSQL), the old table
/// dropped. Main thread only.
class TTallowinVirtualTableDesignViewModel : public TTallowinDesignPageViewModel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSQLiteVirtualTableInfo *Source READ Source WRITE SetSource)
    Q_PROPERTY(Tallowin::TSQLiteVirtualTableInfo *Target READ Target WRITE SetTarget)
public:
    Q_INVOKABLE explicit TTallowinVirtualTableDesignViewModel(QObject *parent = nullptr);
    ~TTallowinVirtualTableDesignViewModel() override;

    /// The virtual table as it is, or nil.
    TSQLiteVirtualTableInfo *Source() const { return FSource; }
    void SetSource(TSQLiteVirtualTableInfo *value);
    /// The edited copy.
    TSQLiteVirtualTableInfo *Target() const { return FTarget; }
    void SetTarget(TSQLiteVirtualTableInfo *value);

    TSQLiteVirtualTableEditor &VirtualTableEditor() const { return *FVirtualTableEditor; }

    const QMetaObject *SourceClass() const override;
    void RefreshChangeScript() override;
    /// The statement that fills the new table from the one renamed aside (info's OldTableName):
    /// the full-text "rebuild" command when the module arguments hold "content=", else the
    /// columns both tables have, in the old table's order and without rowid; empty when they
    /// share none. Raises the engine's error of the column queries.
    Q_INVOKABLE QString CarryOverSQL(Tallowin::TDLSQLiteDatabase *database, Tallowin::TSQLiteVirtualTableInfo *info);
    /// Runs the script (in its three parts when the old table is renamed aside); on an error of
    /// the system's exception family rolls back to and releases the design savepoint and raises
    /// the engine's error, or the rename explanation when the design renames the table.
    void EditorApply(QObject *sender, QObject *source, QObject *target) override;

protected:
    void CurrentObjectChanged() override;

private:
    // Owned.
    std::unique_ptr<TSQLiteVirtualTableEditor> FVirtualTableEditor;
    // Not owned; forgotten when destroyed.
    QPointer<TSQLiteVirtualTableInfo> FSource;
    QPointer<TSQLiteVirtualTableInfo> FTarget;
};

} // namespace Tallowin
