/*
 * Keeps the button's width, caption and state in step with its own settings and with an attached
 * action. Caption, kind, font and command-button changes end in AdjustIfAuto, which measures again
 * only while FAutoWidth is set. An action is observed from SetAction on, and each change it
 * reports runs ShowAction, which copies its state to the button. Clicks go the other way, from
 * Qt's signal to FOnClick and then to the action.
 */
#include "ui/views/TQeltButton.h"

#include "foundation/TServices.h"
#include "ui/TQeltAction.h"
#include "ui/views/IUxGuide.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace Tallowin {

TQeltButton::TQeltButton(QWidget *parent) : QPushButton(parent)
{
    // FAction is tested only after FOnClick has run, so a handler that disables or detaches the
    // action keeps it from executing.
    connect(this, &QPushButton::clicked, this, [this] {
        FOnClick(this);
        if (FAction && FAction->Enabled())
            FAction->OnExecute()(FAction);
        // A button with a modal result closes its form with it.
        if (FModalResult != 0 && window()->property("ModalResult").isValid())
            window()->setProperty("ModalResult", FModalResult);
    });
    connect(this, &QPushButton::toggled, this, &TQeltButton::DownChanged);
}

void TQeltButton::SetCaption(const QString &value)
{
    // Cleared even when the text stays the same, so the next action change can't overwrite a
    // caption set here.
    FCaptionFromAction = false;
    ApplyCaption(value);
}

void TQeltButton::ApplyCaption(const QString &value)
{
    if (FCaption == value)
        return;
    FCaption = value;
    setText(value);
    AdjustIfAuto();
    Q_EMIT CaptionChanged();
}

void TQeltButton::SetAutoWidth(bool value)
{
    if (FAutoWidth == value)
        return;
    FAutoWidth = value;
    AdjustIfAuto();
}

void TQeltButton::SetCommandButton(bool value)
{
    if (FCommandButton == value)
        return;
    FCommandButton = value;
    AdjustIfAuto();
}

void TQeltButton::SetKind(TButtonKind value)
{
    FKind = value;
    AdjustIfAuto();
}

void TQeltButton::SetGroupIndex(int value)
{
    FGroupIndex = value;
    setCheckable(value != 0);
}

void TQeltButton::SetDown(bool value)
{
    // Qt ignores setChecked on a button that isn't checkable, so this has to come first.
    if (value)
        setCheckable(true);
    setChecked(value);
}

void TQeltButton::SetAction(TQeltAction *value)
{
    if (FAction == value)
        return;
    if (FAction)
        FAction->RemoveObserver(this, &TQeltButton::ActionChanged);
    FAction = value;
    FCaptionFromAction = value != nullptr;
    if (value) {
        value->AddObserver(this, &TQeltButton::ActionChanged);
        ShowAction();
    }
}

void TQeltButton::ActionChanged(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(sender);
    Q_UNUSED(propertyName);
    ShowAction();
}

void TQeltButton::ShowAction()
{
    if (!FAction)
        return;
    // A caption of the button's own stays, while enabled state, visibility and tooltip still
    // follow the action.
    if (FCaptionFromAction)
        ApplyCaption(FAction->Caption());
    setEnabled(FAction->Enabled());
    setHidden(!FAction->Visible());
    setToolTip(FAction->ToolTip());
}

QString TQeltButton::StripAccelerators(const QString &caption)
{
    QString result;
    // For example, "A&&B &C&" gives "A&B C_": the pair becomes one "&", the mark before C is
    // dropped and the last one becomes "_".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) {
            result += caption[i];
        } else if (i + 1 == caption.size()) {
            result += QLatin1Char('_');
        } else if (caption[i + 1] == QLatin1Char('&')) {
            result += QLatin1Char('&');
            ++i;
        }
    }
    return result;
}

int TQeltButton::GetOptimalWidth() const
{
    const QFontMetrics metrics(font());
    QString text = StripAccelerators(FCaption);
    if (text.isEmpty())
        text = QStringLiteral(" ");
    const int r = metrics.horizontalAdvance(QLatin1Char('R'));
    // With a text 30 wide and an "R" of 8 this is 30 + 24 + 14 = 68, or 84 for a drop-down kind; a
    // command-button width of 75 would raise the 68 to 75 and leave the 84.
    int width = metrics.horizontalAdvance(text) + 3 * r + 14;
    if (FKind != TButtonKind::cbkStandard)
        width += 2 * r;
    if (FCommandButton) {
        if (const auto guide = GetService<IUxGuide>())
            width = std::max(width, guide->GetCommandButtonWidth());
    }
    return width;
}

void TQeltButton::AdjustWidth()
{
    // The minimum first: a resize never goes below the minimum an earlier, longer caption set.
    const int width = GetOptimalWidth();
    setMinimumWidth(width);
    resize(width, height());
}

void TQeltButton::AdjustIfAuto()
{
    if (FAutoWidth)
        AdjustWidth();
}

void TQeltButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustIfAuto();
}

void TQeltButton::showEvent(QShowEvent *event)
{
    AdjustIfAuto();
    QPushButton::showEvent(event);
}

} // namespace Tallowin
