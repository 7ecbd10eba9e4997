// Helpers of the tests that run inside the real main window: its view model, a menu item clicked
// and a path typed into the file dialog as a user does.
#pragma once

#include "shell/TTallowinMainViewModel.h"
#include "ui/TViewFactory.h"
#include "ui/views/TApplicationForms.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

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

namespace Detail {

// The name's completer may have opened its list meanwhile (the folder is read by a thread);
// Enter would then pick from the list instead of accepting the dialog.
inline void HideCompletions(QLineEdit *name)
{
    if (QCompleter *completer = name->completer(); completer && completer->popup()->isVisible())
        completer->popup()->hide();
}

// Types the path again and presses Enter while the dialog stays open: on a busy machine the
// dialog may clear its name field once the folder has been read, after the first typing.
inline void RetypeWhileOpen(QFileDialog *dialog, QLineEdit *name, const QString &path)
{
    QTimer::singleShot(500, [dialog = QPointer<QFileDialog>(dialog), name = QPointer<QLineEdit>(name), path]() {
        if (!dialog || !dialog->isVisible() || !name)
            return;
        if (name->text() != path) {
            name->clear();
            QTest::keyClicks(name, path);
        }
        HideCompletions(name);
        QTest::keyClick(name, Qt::Key_Return);
        RetypeWhileOpen(dialog, name, path);
    });
}

} // namespace Detail

/// Types the path into the file dialog's name field and presses Enter once the dialog shows;
/// typed becomes true then.
inline void TypeIntoNextFileDialog(const QString &path, bool *typed)
{
    QTimer::singleShot(100, [path, typed]() {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            TypeIntoNextFileDialog(path, typed);
            return;
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QTest::keyClicks(name, path);
        Detail::HideCompletions(name);
        QTest::keyClick(name, Qt::Key_Return);
        *typed = true;
        Detail::RetypeWhileOpen(dialog, name, path);
    });
}

} // namespace Tallowin::Test
