// The view model of the view designer page: the view as it is and its edited copy, handed to a
// view editor, and the apply step that drops and recreates the view with its triggers.
#pragma once

#include "schema/TSQLiteViewInfo.h"
#include "schema/views/TTallowinDesignPageViewModel.h"

#include <QPointer>

#include <memory>

namespace Tallowin {

class TSQLiteViewEditor;

/// The view page of a design tab; owned by the design container. Owns its view editor, whose
/// Modified it follows. Applying runs the script inside the design savepoint with the schema
/// model in update mode and remembers the script and its outcome per view; there is no
/// foreign-key guard, no closing pragma and no rename explanation (renaming a view is a drop and
/// a create, so views that name it break). Main thread only.
class TTallowinViewDesignViewModel : public TTallowinDesignPageViewModel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSQLiteViewInfo *Source READ Source WRITE SetSource)
    Q_PROPERTY(Tallowin::TSQLiteViewInfo *Target READ Target WRITE SetTarget)
public:
    Q_INVOKABLE explicit TTallowinViewDesignViewModel(QObject *parent = nullptr);
    ~TTallowinViewDesignViewModel() override;

    /// The view as it is, or nil.
    TSQLiteViewInfo *Source() const { return FSource; }
    void SetSource(TSQLiteViewInfo *value);
    /// The edited copy.
    TSQLiteViewInfo *Target() const { return FTarget; }
    void SetTarget(TSQLiteViewInfo *value);

    TSQLiteViewEditor &ViewEditor() const { return *FViewEditor; }

    const QMetaObject *SourceClass() const override;
    void RefreshChangeScript() override;
    /// Runs the script; on an error of the system's exception family rolls back to and releases
    /// the design savepoint and raises the engine's error unchanged.
    void EditorApply(QObject *sender, QObject *source, QObject *target) override;

protected:
    void CurrentObjectChanged() override;

private:
    // Owned.
    std::unique_ptr<TSQLiteViewEditor> FViewEditor;
    // Not owned; forgotten when destroyed.
    QPointer<TSQLiteViewInfo> FSource;
    QPointer<TSQLiteViewInfo> FTarget;
};

} // namespace Tallowin
