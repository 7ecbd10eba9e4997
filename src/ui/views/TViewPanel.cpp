/*
 * Turns the application's focus movements into a panel's selected state and decides which input
 * control gets the focus when a panel is selected. FocusChanged compares the old and new focus
 * widget and calls SetSelected, which may switch pages, move the focus and then fire the event.
 * Moving the focus re-enters FocusChanged, so FSelected has to be stored before that happens. The
 * two free functions at the end walk up the parents from a control and stop at the nearest view
 * panel.
 */
#include "ui/views/TViewPanel.h"

#include <QApplication>
#include <QGroupBox>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace Tallowin {

namespace {

bool CanTakeFocus(const QWidget *control, const QWidget *panel)
{
    // isVisibleTo asks whether the control would show if the window did, so this also works before
    // the window is shown.
    return control->isEnabled() && control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(panel->window());
}

// Declared ahead because Consider and CollectCandidates call each other.
void CollectCandidates(const QWidget *parent, const QWidget *panel, std::vector<QWidget *> &candidates);

void Consider(QWidget *widget, const QWidget *panel, std::vector<QWidget *> &candidates)
{
    if (IsInputControl(widget) && CanTakeFocus(widget, panel))
        candidates.push_back(widget);
    CollectCandidates(widget, panel, candidates);
}

void CollectCandidates(const QWidget *parent, const QWidget *panel, std::vector<QWidget *> &candidates)
{
    // Of a page control only the active page counts.
    if (const auto *pages = qobject_cast<const QTabWidget *>(parent)) {
        if (QWidget *page = pages->currentWidget())
            Consider(page, panel, candidates);
        // Returning here leaves out the tab bar and the other pages, which are children too.
        return;
    }
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // A child that is a window of its own, such as a dialog, is not part of this panel's
        // surface.
        if (widget && !widget->isWindow())
            Consider(widget, panel, candidates);
    }
}

/// The control itself, or the input control whose inner editor it is.
QWidget *OuterEditor(QWidget *control)
{
    QWidget *current = control;
    // Climbs from an inner editor to the input control around it and stops below the window.
    // Without such a parent the original control is returned, not the last one reached.
    while (current && !IsInputControl(current) && current->parentWidget() && !current->parentWidget()->isWindow()) {
        if (IsInputControl(current->parentWidget()))
            return current->parentWidget();
        current = current->parentWidget();
    }
    return control;
}

} // namespace

TViewPanel::TViewPanel(QWidget *parent) : TQeltPanel(parent)
{
    connect(qApp, &QApplication::focusChanged, this, &TViewPanel::FocusChanged);
    connect(qApp, &QGuiApplication::screenAdded, this, [this] { DisplayChanged(); });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { DisplayChanged(); });
}

TViewPanel::~TViewPanel()
{
    // The children go after this destructor and take the focus with them; what that reports must
    // not reach the half-destroyed panel.
    disconnect(qApp, nullptr, this, nullptr);
}

void TViewPanel::FocusChanged(QWidget *old, QWidget *now)
{
    // isAncestorOf is false for the panel itself, hence the separate comparison. Either pointer is
    // null when the focus comes from or goes outside the application.
    const bool wasInside = old && (old == this || isAncestorOf(old));
    const bool isInside = now && (now == this || isAncestorOf(now));
    if (isInside && !wasInside)
        SetSelected(true);
    else if (wasInside && !isInside)
        SetSelected(false);
}

void TViewPanel::SetSelected(bool value)
{
    if (FSelected == value)
        return;
    FSelected = value;
    if (value) {
        QWidget *active = window()->focusWidget() ? OuterEditor(window()->focusWidget()) : nullptr;
        if (!active || !IsInputControl(active) || !isAncestorOf(active)) {
            // Show this panel's page in every enclosing page control (a page sits in the page
            // control's stack).
            for (QWidget *widget = this; widget; widget = widget->parentWidget()) {
                auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget());
                auto *pages = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
                if (pages && pages->indexOf(widget) >= 0)
                    pages->setCurrentWidget(widget);
            }
            // This runs after the page switch because controls on a hidden page are no candidates.
            // The result is tested again since an override may return a control that cannot take
            // the focus.
            if (QWidget *first = GetFirstFocusControl(); first && CanTakeFocus(first, this))
                first->setFocus(Qt::OtherFocusReason);
        }
    }
    FOnSelectedChange(this);
}

void TViewPanel::SetVisible(bool value)
{
    if (Visible() == value)
        return;
    setVisible(value);
    if (value)
        DoOnShow();
}

void TViewPanel::DoOnShow()
{
    FOnShow(this);
}

QWidget *TViewPanel::GetFirstFocusControl() const
{
    std::vector<QWidget *> candidates;
    CollectCandidates(this, this, candidates);
    if (candidates.empty())
        return nullptr;
    const QWidget *top = window();
    auto position = [top](const QWidget *widget) { return widget->mapTo(top, QPoint(0, 0)); };
    // Compares in window coordinates because candidates have different parents. A control at (10,
    // 40) beats one at (5, 60), and (5, 40) beats (10, 40).
    return *std::min_element(candidates.begin(), candidates.end(), [&](const QWidget *a, const QWidget *b) {
        const QPoint pa = position(a);
        const QPoint pb = position(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
}

QWidget *FindViewContainer(QWidget *control)
{
    QWidget *top = control;
    for (QWidget *current = control; current; current = current->parentWidget()) {
        if (qobject_cast<TViewPanel *>(current))
            return current;
        top = current;
    }
    return top;
}

QGroupBox *FindEnclosingGroupBox(QWidget *control)
{
    // The walk ends at the view panel, so a group box around the panel itself is not found.
    for (QWidget *current = control; current && !qobject_cast<TViewPanel *>(current); current = current->parentWidget())
        if (auto *box = qobject_cast<QGroupBox *>(current))
            return box;
    return nullptr;
}

} // namespace Tallowin
