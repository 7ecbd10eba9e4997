/*
 * Keeps a command's state, reports its changes by property name and composes tooltips under one
 * process-wide switch. A setter compares first, then stores, then notifies, so a repeated value
 * stays silent and an observer that reads back sees the new one. Constructors and destructors keep
 * a process-wide registry of living commands. SetExplainCommands walks that registry, because
 * flipping the switch alters every composed tooltip without any command's own fields changing.
 */
#include "ui/TQeltAction.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <vector>

namespace Tallowin {

namespace {

// The live commands, in creation order: process-wide state of the command model, main thread.
// Released when the process ends; actions destroyed after that no longer touch it.
bool GLiveActionsReleased = false;

// The destructor body runs before the Actions member is destroyed, so the flag is already set when
// the vector goes away. The flag is a plain bool with no destructor, which keeps it readable until
// the process ends.
struct TLiveActions
{
    ~TLiveActions() { GLiveActionsReleased = true; }
    std::vector<TQeltAction *> Actions;
};

std::vector<TQeltAction *> *LiveActions()
{
    if (GLiveActionsReleased) {
        return nullptr;
    }
    static TLiveActions live;
    return &live.Actions;
}

bool GExplainCommands = false;
bool GChangingExplainCommands = false;

// Compares addresses only and never dereferences action, so it can be asked about a command that
// has already been destroyed.
bool IsLive(const TQeltAction *action)
{
    const auto *actions = LiveActions();
    return actions && std::find(actions->begin(), actions->end(), action) != actions->end();
}

} // namespace

TQeltAction::TQeltAction(QObject *parent) : TNotifyPropertyChanged(parent)
{
    if (auto *actions = LiveActions()) {
        actions->push_back(this);
    }
}

TQeltAction::~TQeltAction()
{
    if (auto *actions = LiveActions()) {
        actions->erase(std::remove(actions->begin(), actions->end(), this), actions->end());
    }
}

void TQeltAction::SetName(const QString &value)
{
    if (FName == value) {
        return;
    }
    FName = value;
    NotifyPropertyChanged(QStringLiteral("Name"));
}

void TQeltAction::SetCaption(const QString &value)
{
    if (FCaption == value) {
        return;
    }
    FCaption = value;
    NotifyPropertyChanged(QStringLiteral("Caption"));
    // ToolTip is computed and has no setter, so its inputs announce it. This fires even when a
    // hint hides the caption.
    NotifyPropertyChanged(QStringLiteral("ToolTip"));
}

void TQeltAction::SetHint(const QString &value)
{
    if (FHint == value) {
        return;
    }
    FHint = value;
    NotifyPropertyChanged(QStringLiteral("Hint"));
    NotifyPropertyChanged(QStringLiteral("ToolTip"));
}

void TQeltAction::SetDescription(const QString &value)
{
    if (FDescription == value) {
        return;
    }
    FDescription = value;
    NotifyPropertyChanged(QStringLiteral("Description"));
    NotifyPropertyChanged(QStringLiteral("ToolTip"));
}

QString TQeltAction::ToolTip() const
{
    return ComposeToolTip(FHint.isEmpty() ? FCaption : FHint, FDescription);
}

void TQeltAction::SetDefaultCaption(const QString &value)
{
    // Setting the same default again leaves a Caption that was changed since then as it is.
    if (FDefaultCaption == value) {
        return;
    }
    FDefaultCaption = value;
    NotifyPropertyChanged(QStringLiteral("DefaultCaption"));
    SetCaption(value);
}

void TQeltAction::SetEnabled(bool value)
{
    if (FEnabled == value) {
        return;
    }
    FEnabled = value;
    NotifyPropertyChanged(QStringLiteral("Enabled"));
}

void TQeltAction::SetVisible(bool value)
{
    if (FVisible == value) {
        return;
    }
    FVisible = value;
    NotifyPropertyChanged(QStringLiteral("Visible"));
}

void TQeltAction::SetImageName(const QString &value)
{
    if (FImageName == value) {
        return;
    }
    FImageName = value;
    NotifyPropertyChanged(QStringLiteral("ImageName"));
}

void TQeltAction::SetOnExecute(const TNotifyEvent &value)
{
    if (FOnExecute.SameHandler(value)) {
        return;
    }
    FOnExecute = value;
    NotifyPropertyChanged(QStringLiteral("OnExecute"));
}

void TQeltAction::SetShortcut(int value)
{
    if (FShortcut == value) {
        return;
    }
    FShortcut = value;
    NotifyPropertyChanged(QStringLiteral("Shortcut"));
}

QString ComposeToolTip(const QString &text, const QString &description)
{
    QString result = text;
    if (GExplainCommands && !description.isEmpty()) {
        if (!result.isEmpty()) {
            result += QLatin1String("\r\n");
        }
        result += description;
    }
    return result;
}

void SetExplainCommands(bool value)
{
    if (value == GExplainCommands || GChangingExplainCommands) {
        return;
    }
    // Blocks calls made by observers during the loop and resets itself on every way out. The new
    // value is stored before the loop because observers will read ToolTip again.
    const QScopedValueRollback<bool> changing(GChangingExplainCommands, true);
    GExplainCommands = value;
    const auto *actions = LiveActions();
    // Observers may create or destroy commands, which changes the registry, so the loop runs over
    // a copy and checks each pointer before use.
    const std::vector<TQeltAction *> snapshot = actions ? *actions : std::vector<TQeltAction *>();
    for (TQeltAction *action : snapshot) {
        if (IsLive(action)) {
            action->NotifyPropertyChanged(QStringLiteral("ToolTip"));
        }
    }
}

bool ExplainCommands()
{
    return GExplainCommands;
}

} // namespace Tallowin
