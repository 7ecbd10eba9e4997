// What the tab window tests share: the running main window's model and panel, a copy of the demo
// database open in the window, a table opened in the Data tab by clicks, and the rows a second
// connection reads from a file.
#pragma once

#include "datasets/TDLQuery.h"
#include "maintenance/TDbPropertiesItems.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TTestDatabase.h"
#include "support/views/MainWindowRunner.h"
#include "support/views/MainWindowTestSupport.h"
#include "tabs/views/TTallowinDataView.h"
#include "tabs/views/TabViews.h"
#include "ui/TViewFactory.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltTreeList.h"

#include <QApplication>
#include <QFile>
#include <QStandardItem>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace Tallowin::Test {

inline TTallowinMainViewPanel *Panel()
{
    return TTallowinMainViewPanel::Instance();
}

/// The main of a tab window test: the real start-up with the views a user meets, then, once the
/// window shows, the test class's slots, or under TALLOWIN_SCREENSHOT (Xvfb) the picture taker
/// (its result is the exit code). Never returns.
template <class TTest>
[[noreturn]] void RunTabWindowTest(int argc, char **argv, const std::function<int()> &takePictures)
{
    const bool screenshot = !qEnvironmentVariableIsEmpty("TALLOWIN_SCREENSHOT");
    RunInMainWindow(
        argc, argv,
        [] {
            RegisterVclObjectEditor(&RegisterThemePropertyEditor);
            RegisterTallowinSettingsViewModel();
            RegisterDbPropertiesViewModels();
            RegisterTabViews();
            RegisterMainWindowViews();
        },
        [] { return Panel() != nullptr; },
        [screenshot, argc, argv, takePictures] {
            if (screenshot)
                return takePictures();
            TTest test;
            return QTest::qExec(&test, argc, argv);
        });
}

// A copy of the demo database, open in the window.
struct TDemoCopy
{
    enum class TOpening { ThroughTheModel, ThroughFileOpen };

    /// ThroughFileOpen opens the copy as a user does: File > Open Database, its path typed into
    /// the file dialog.
    explicit TDemoCopy(TOpening opening = TOpening::ThroughTheModel)
    {
        FileName = Folder.filePath(QStringLiteral("dbdemos.db3"));
        QFile::copy(QStringLiteral(TALLOWIN_DEMO_DATABASE_FILE), FileName);
        QFile(FileName).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (opening == TOpening::ThroughFileOpen) {
            TypeIntoNextFileDialog(FileName, &Typed);
            ClickMenuItem(QStringLiteral("File"), QStringLiteral("Open Database"));
            TMetadataList *list = MainModel()->MetadataList();
            // A dialog that never answers leaves Metadata null, which the test checks.
            (void)QTest::qWaitFor([this, list] { return Typed && list->FindAliasByFileName(FileName); }, 20000);
            Metadata = list->FindAliasByFileName(FileName);
            // Offscreen, no window gets the activation back when the dialog closes (a user's
            // click would give it); the commands' keys reach only the active window.
            if (QWidget *form = ApplicationMainForm()) {
                form->activateWindow();
                QApplication::setActiveWindow(form);
            }
        } else {
            MainModel()->OpenDatabase(FileName, QStringLiteral("demo"), false);
            Metadata = MainModel()->MetadataList()->FindAlias(QStringLiteral("demo"));
        }
    }
    ~TDemoCopy() { MainModel()->acFileCloseAllExecute(nullptr); }

    QTemporaryDir Folder;
    QString FileName;
    TDLSQLiteMetadata *Metadata = nullptr;
    bool Typed = false; // the file dialog's typing, which may come after the constructor
};

// Clicks the table's node in the schema tree (or, while the tree shows no object nodes, makes
// the table the current object), then the "Data" tab.
inline bool OpenInDataTab(TDLSQLiteMetadata *metadata, const QString &table)
{
    QObject *object = metadata ? metadata->FindObject(table) : nullptr;
    if (!object)
        return false;
    if (QStandardItem *node = Panel()->FindNode(object)) {
        TQeltTreeList *tree = Panel()->TreeView();
        for (QStandardItem *parent = node->parent(); parent; parent = parent->parent())
            tree->expand(parent->index());
        tree->scrollTo(node->index());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node->index()).center());
    } else {
        MainModel()->SetCurrentObject(object);
    }
    QTabBar *tabs = Panel()->PageControl()->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Data")) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            return true;
        }
    }
    return false;
}

inline TTallowinDataView *DataView()
{
    // The tabs' containers belong to the main form, beside the panel of the tree.
    QWidget *form = ApplicationMainForm();
    return form ? form->findChild<TTallowinDataView *>() : nullptr;
}

inline QStringList ColumnValues(const QString &fileName, const QString &sql)
{
    std::unique_ptr<TDLSQLiteDatabase> reader = OpenDatabase(fileName);
    TDLQuery query;
    query.SetDatabase(reader.get());
    query.SetSQL(QStringList{sql});
    query.Open();
    QStringList values;
    for (; !query.Eof(); query.Next())
        values.append(query.Field(0)->AsString());
    return values;
}

} // namespace Tallowin::Test
