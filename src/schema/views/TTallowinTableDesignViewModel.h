// The view model of the table designer page: the table as it is and its edited copy, handed to a
// table editor, and the apply step that runs the change script.
#pragma once

#include "schema/TSQLiteTableInfo.h"
#include "schema/views/TTallowinDesignPageViewModel.h"

#include <QPointer>

#include <memory>

namespace Tallowin {

class TDLSQLiteDatabase;
class TSQLiteTableEditor;

/// The table page of a design tab; owned by the design container. Owns its table editor, whose
/// Modified it follows (through the property binder). Applying runs the whole script inside the
/// design savepoint with the schema model in update mode, remembers the script and its outcome
/// per table, restores the quoting style after a rename and puts foreign_keys,
/// legacy_alter_table and writable_schema back. Main thread only.
class TTallowinTableDesignViewModel : public TTallowinDesignPageViewModel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSQLiteTableInfo *Source READ Source WRITE SetSource)
    Q_PROPERTY(Tallowin::TSQLiteTableInfo *Target READ Target WRITE SetTarget)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    Q_INVOKABLE explicit TTallowinTableDesignViewModel(QObject *parent = nullptr);
    ~TTallowinTableDesignViewModel() override;

    /// The table as it is, or nil (a new table, or another kind of object selected).
    TSQLiteTableInfo *Source() const { return FSource; }
    /// Handed to the editor as its source.
    void SetSource(TSQLiteTableInfo *value);
    /// The edited copy.
    TSQLiteTableInfo *Target() const { return FTarget; }
    /// Handed to the editor as its destination (which schedules a script).
    void SetTarget(TSQLiteTableInfo *value);
    /// The current table must not be edited (a shadow or system table).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);

    TSQLiteTableEditor &TableEditor() const { return *FTableEditor; }

    const QMetaObject *SourceClass() const override;
    void RefreshChangeScript() override;
    /// Refuses a rebuild the foreign keys forbid (nothing runs then); runs the script; on an error
    /// of the system's exception family rolls back to and releases the design savepoint and
    /// raises the engine's error, or the rename explanation when the design renames the table.
    void EditorApply(QObject *sender, QObject *source, QObject *target) override;

protected:
    void CurrentObjectChanged() override;

private:
    QString PostApplyPart(TDLSQLiteDatabase &database);

    // Owned.
    std::unique_ptr<TSQLiteTableEditor> FTableEditor;
    // Not owned; forgotten when destroyed.
    QPointer<TSQLiteTableInfo> FSource;
    QPointer<TSQLiteTableInfo> FTarget;
    bool FReadOnly = false;
};

} // namespace Tallowin
