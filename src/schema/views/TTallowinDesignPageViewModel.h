// The common part of the designer pages' view models (table, view, virtual table): the selected
// object, visibility, the current schema model, Modified and the tab reset.
#pragma once

#include "foundation/TEvent.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataBaseItem.h"
#include "ui/TViewModel.h"

#include <QPointer>
#include <QString>

namespace Tallowin {

class ECustomException;
class TSQLiteBaseEditor;

/// One designer page of a design tab. The design container owns it and tells it the selected
/// object; the page's view binds its object editor to Target and calls EditorApply. Modified
/// stores the value and Visible together, so a hidden page is never modified. Objects are not
/// owned and are forgotten when destroyed. Main thread only.
class TTallowinDesignPageViewModel : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(QObject *CurrentObject READ CurrentObject WRITE SetCurrentObject)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(Tallowin::TDLSQLiteMetadata *CurrentMetadata READ CurrentMetadata WRITE SetCurrentMetadata)
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)
    Q_PROPERTY(Tallowin::TNotifyEvent OnResetTab READ OnResetTab WRITE SetOnResetTab)
public:
    explicit TTallowinDesignPageViewModel(QObject *parent = nullptr);

    /// The schema object selected in the design tab.
    QObject *CurrentObject() const { return FCurrentObject; }
    /// When different: stored, then CurrentObjectChanged, then "CurrentObject" notified.
    void SetCurrentObject(QObject *value);
    /// This page is the one shown.
    bool Visible() const { return FVisible; }
    /// Hiding the page clears Modified.
    void SetVisible(bool value);
    /// The schema model of the current database, used when the edited object has none.
    TDLSQLiteMetadata *CurrentMetadata() const { return FCurrentMetadata; }
    void SetCurrentMetadata(TDLSQLiteMetadata *value);
    /// There is a change to apply and the page is shown.
    bool Modified() const { return FModified; }
    /// Stores value and Visible together.
    void SetModified(bool value);
    TNotifyEvent OnResetTab() const { return FOnResetTab; }
    void SetOnResetTab(const TNotifyEvent &value) { FOnResetTab = value; }

    /// The class of the objects this page designs (exactly this class makes it visible).
    virtual const QMetaObject *SourceClass() const = 0;
    /// Has the editor build its script again.
    virtual void RefreshChangeScript() = 0;
    /// Applies Target's change script (source may be nil for a new object). Raises what the
    /// script raised, rolled back to the design savepoint.
    Q_INVOKABLE virtual void EditorApply(QObject *sender, QObject *source, QObject *target) = 0;
    /// Raises OnResetTab with the page as sender.
    Q_INVOKABLE void ResetTab();

protected:
    /// Reacts to a new current object (gives the page its Source).
    virtual void CurrentObjectChanged() = 0;

    /// The item's LastChangeScript brought back from the last-script store when the item
    /// belongs to a schema model.
    static void RestoreLastScript(TMetadataBaseItem &item);
    /// The page's Modified follows the editor's (through the property binder).
    void FollowEditor(TSQLiteBaseEditor &editor);
    /// The current object when it is a T, with its LastChangeScript brought back from the
    /// last-script store when it belongs to a schema model; else nil.
    template <class T> T *TakeCurrentObject()
    {
        T *item = qobject_cast<T *>(CurrentObject());
        if (item)
            RestoreLastScript(*item);
        return item;
    }
    /// The setter of Source and Target: when different, stored, handed on (to the editor) and
    /// notified by name.
    template <class T, class F> void ChangeObject(QPointer<T> &field, T *value, F handOn, const QString &name)
    {
        if (field == value)
            return;
        field = value;
        handOn(value);
        NotifyPropertyChanged(name);
    }
    /// The model a script applies to: the target's owner when that is a schema model, else
    /// CurrentMetadata; nil when there is no script, no model or no connection.
    TDLSQLiteMetadata *ApplyModel(const TMetadataBaseItem &target, const QString &script) const;
    /// Stores the logged text as source's LastChangeScript (when a source is given) and in the
    /// last-script store under the model's alias and the object's name.
    static void RecordScript(const TDLSQLiteMetadata &model, TMetadataBaseItem *source, const QString &objectName,
                             const QString &text);
    /// Called inside the handler of a failed script's error: records the logged text with the
    /// error, rolls back to and releases the design savepoint (errors swallowed), then raises the
    /// rename explanation when explainRename and it applies, else the error again.
    [[noreturn]] static void ApplyFailed(TDLSQLiteMetadata &model, TMetadataBaseItem *source, const QString &objectName,
                                         const QString &logged, const ECustomException &error, bool explainRename);

private:
    QPointer<QObject> FCurrentObject;
    bool FVisible = false;
    QPointer<TDLSQLiteMetadata> FCurrentMetadata;
    bool FModified = false;
    TNotifyEvent FOnResetTab;
};

} // namespace Tallowin
