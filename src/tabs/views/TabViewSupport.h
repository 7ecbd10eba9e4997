// What the tab views share: filling the tab's container, and hooking a view model onto one of the
// open-database list's events, which hold one handler each, without taking it from its holder.
#pragma once

#include <QObject>
#include <QPointer>

#include <utility>

class QWidget;

namespace Tallowin {

/// Puts view into container so that it fills it: client-aligned in the container's TAlignLayout
/// (one is made when the container has no layout), or appended to its other layout.
void FillContainer(QWidget *container, QWidget *view);

/// Right clicks on target (a text control's viewport) open the main window's text popup at the
/// mouse, when the popup service is installed. The filter is a child of target.
void OpenTextPopupOnRightClick(QWidget *target);

/// Puts a handler on event that first calls what event held before, then handler while guard
/// lives (once guard is destroyed the hook only passes on). THandler is the event's own
/// std::function type. Main thread.
template <class THandler> void ChainEventHandler(THandler &event, QObject *guard, THandler handler)
{
    THandler previous = event;
    QPointer<QObject> alive = guard;
    event = [previous = std::move(previous), alive, handler = std::move(handler)](auto &&...args) {
        if (previous)
            previous(args...);
        if (alive)
            handler(args...);
    };
}

} // namespace Tallowin
