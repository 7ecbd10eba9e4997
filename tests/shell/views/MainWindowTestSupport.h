// Helpers of the tests that run inside the real main window: its view model, and a menu item
// clicked as a user does.
#pragma once

#include "shell/TTallowinMainViewModel.h"
#include "ui/TViewFactory.h"
#include "ui/views/TApplicationForms.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace Tallowin::Test {

inline TTallowinMainViewModel *MainModel()
{
    return qobject_cast<TTallowinMainViewModel *>(TViewFactory::MainViewModel());
}

inline QString WithoutAccelerators(QString text)
{
    return text.remove(QLatin1Char('&'));
}

/// Clicks the menu bar's entry and then the item of its menu. A modal window the item opens is
/// handled by whatever the caller queued before.
inline void ClickMenuItem(const QString &menuCaption, const QString &itemCaption)
{
    auto *menuBar = ApplicationMainForm()->findChild<QMenuBar *>(QStringLiteral("bar_MainMenu"));
    QAction *menuAction = nullptr;
    for (QAction *action : menuBar->actions()) {
        if (WithoutAccelerators(action->text()) == menuCaption)
            menuAction = action;
    }
    QVERIFY(menuAction);
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(menuAction).center());
    QTRY_VERIFY(menuAction->menu()->isVisible());
    QAction *item = nullptr;
    for (QAction *action : menuAction->menu()->actions()) {
        if (WithoutAccelerators(action->text()) == itemCaption)
            item = action;
    }
    QVERIFY2(item, qPrintable(itemCaption));
    QTRY_VERIFY2(item->isEnabled(), qPrintable(itemCaption));
    QTest::mouseClick(menuAction->menu(), Qt::LeftButton, {}, menuAction->menu()->actionGeometry(item).center());
}

} // namespace Tallowin::Test
