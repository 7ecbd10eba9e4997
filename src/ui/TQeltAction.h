// A command of the application: name, captions, hint, description, shortcut, image name,
// enabled and visible state and an execute event, free of any control.
#pragma once

#include "foundation/TEvent.h"
#include "foundation/TNotifyPropertyChanged.h"

namespace Tallowin {

/// One command. Views turn commands into platform actions, menu entries and toolbar buttons and
/// follow their properties through bindings. Every live command is listed process-wide so that
/// SetExplainCommands can renew all tooltips. Owned by its TQeltActionList; main thread only.
class TQeltAction : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString ToolTip READ ToolTip)
    Q_PROPERTY(QString DefaultCaption READ DefaultCaption WRITE SetDefaultCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString ImageName READ ImageName WRITE SetImageName)
    Q_PROPERTY(Tallowin::TNotifyEvent OnExecute READ OnExecute WRITE SetOnExecute)
    Q_PROPERTY(int Shortcut READ Shortcut WRITE SetShortcut)
public:
    Q_INVOKABLE explicit TQeltAction(QObject *parent = nullptr);
    ~TQeltAction() override;

    const QString &Name() const { return FName; }
    void SetName(const QString &value);
    /// The shown text; view models change it where a command's text depends on the state.
    const QString &Caption() const { return FCaption; }
    /// Notifies "Caption", then "ToolTip", on a change.
    void SetCaption(const QString &value);
    const QString &Hint() const { return FHint; }
    /// Notifies "Hint", then "ToolTip", on a change.
    void SetHint(const QString &value);
    const QString &Description() const { return FDescription; }
    /// Notifies "Description", then "ToolTip", on a change.
    void SetDescription(const QString &value);
    /// ComposeToolTip of the hint (the caption when the hint is empty) and the description.
    QString ToolTip() const;
    /// The text given at creation.
    const QString &DefaultCaption() const { return FDefaultCaption; }
    /// On a change notifies "DefaultCaption", then sets Caption to the same text.
    void SetDefaultCaption(const QString &value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    const QString &ImageName() const { return FImageName; }
    void SetImageName(const QString &value);
    /// The execute handler, or none.
    const TNotifyEvent &OnExecute() const { return FOnExecute; }
    /// Notifies "OnExecute" when the handler (its object or its method) changes.
    void SetOnExecute(const TNotifyEvent &value);
    /// The key combination (a Qt key with modifier bits, as QKeyCombination::toCombined gives it); 0 for none.
    int Shortcut() const { return FShortcut; }
    void SetShortcut(int value);

private:
    QString FName;
    QString FCaption;
    QString FHint;
    QString FDescription;
    QString FDefaultCaption;
    bool FEnabled = true;
    bool FVisible = true;
    QString FImageName;
    TNotifyEvent FOnExecute;
    int FShortcut = 0;
};

/// The tooltip rule: text, then, when commands are explained and description is not empty, a CR LF
/// (only when the text is not empty) and the description.
QString ComposeToolTip(const QString &text, const QString &description);

/// Switches the explanation of commands in tooltips. On a change, every command alive then
/// (and still alive when its turn comes) notifies "ToolTip"; a call made while the switch is being
/// changed does nothing. Main thread.
void SetExplainCommands(bool value);
/// Whether tooltips explain commands (false at start).
bool ExplainCommands();

} // namespace Tallowin
