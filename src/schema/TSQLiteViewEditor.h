// The view editor: SQLite cannot alter a view, so every change of an edited view becomes the
// script that drops the view and creates it again with all its triggers.
#pragma once

#include "schema/TSQLiteBaseEditor.h"
#include "schema/TSQLiteViewInfo.h"

#include <QString>
#include <QStringList>

namespace Tallowin {

enum class TViewChange { vcCreate, vcRename, vcTriggers, vcDefinition };

/// Builds the change script of one view. A regeneration (deferred and
/// coalesced, see TSQLiteBaseEditor) stores the script as
/// the destination's ChangeScript and sets Modified when source and destination differ.
/// Source and destination are not owned and are forgotten when destroyed. Main thread only.
class TSQLiteViewEditor : public TSQLiteBaseEditor
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSQLiteViewInfo *DestViewInfo READ DestViewInfo WRITE SetDestViewInfo)
    Q_PROPERTY(Tallowin::TSQLiteViewInfo *SourceViewInfo READ SourceViewInfo WRITE SetSourceViewInfo)
public:
    Q_INVOKABLE explicit TSQLiteViewEditor(QObject *parent = nullptr);
    ~TSQLiteViewEditor() override;

    TSQLiteViewInfo *DestViewInfo() const { return FDestViewInfo; }
    /// Schedules a regeneration (also when the value is unchanged).
    void SetDestViewInfo(TSQLiteViewInfo *value);
    /// Nil for a new view.
    TSQLiteViewInfo *SourceViewInfo() const { return FSourceViewInfo; }
    void SetSourceViewInfo(TSQLiteViewInfo *value);

    /// Which kinds of change lead from the source to the destination (none without destination).
    QList<TViewChange> GetChanges() const;
    /// SAVEPOINT, the drop of the source, the create of the destination, every trigger, RELEASE;
    /// nothing without destination or change.
    void GetSQL(QStringList &sql) override;

protected:
    void Regenerate() override;
    void ForgetObject(QObject *object) override;

private:
    // Not owned; forgotten through the destroy notices when they go.
    TSQLiteViewInfo *FDestViewInfo = nullptr;
    TSQLiteViewInfo *FSourceViewInfo = nullptr;
};

} // namespace Tallowin
