#include "shell/THintPolicy.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QWidget>

namespace Tallowin {

namespace {

constexpr int HintHidePause = 10000;

QString WithoutMnemonics(QString text)
{
    // "&&" stands for one ampersand; a single one marks the mnemonic.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

} // namespace

QString GetCaptionText(const QWidget *widget)
{
    if (!widget)
        return QString();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return WithoutMnemonics(button->text());
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return WithoutMnemonics(label->text());
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return WithoutMnemonics(group->title());
    if (widget->isWindow())
        return widget->windowTitle();
    return QString();
}

THintPolicy::THintPolicy(QObject *parent) : QObject(parent) {}

bool THintPolicy::MayShowHint(const QWidget *widget) const
{
    if (!widget || qobject_cast<const QLabel *>(widget))
        return true;
    const QString caption = GetCaptionText(widget).trimmed();
    return caption.isEmpty() || caption.compare(widget->toolTip().trimmed(), Qt::CaseInsensitive) != 0;
}

bool THintPolicy::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || FDeciding || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    FDeciding = true;
    const bool allowed = MayShowHint(static_cast<QWidget *>(watched));
    FDeciding = false;
    auto *widget = static_cast<QWidget *>(watched);
    if (allowed && !widget->toolTip().isEmpty()) {
        // Shown here so that it stays up for the hide pause of the hints, ten seconds.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), widget->toolTip(), widget, QRect(),
                           HintHidePause);
        return true;
    }
    if (allowed)
        return QObject::eventFilter(watched, event);
    QToolTip::hideText();
    event->ignore();
    return true;
}

void EnableControlHints(QWidget *control, int depth)
{
    if (!control || depth > 128)
        return;
    // Qt shows a widget's tooltip whenever it has one; a control without one has nothing to
    // switch on, so only the children remain to be walked.
    for (QObject *child : control->children())
        if (child->isWidgetType())
            EnableControlHints(static_cast<QWidget *>(child), depth + 1);
}

void EnableFormHints(QWidget *form)
{
    if (!form)
        return;
    EnableControlHints(form, 0);
}

} // namespace Tallowin
