// What the tab window tests share: the running main window's model and panel, a copy of the demo
// database open in the window, a table opened in the Data tab by clicks, and the rows a second
// connection reads from a file.
#pragma once

#include "datasets/TDLQuery.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TTestDatabase.h"
#include "tabs/views/TTallowinDataView.h"
#include "ui/TViewFactory.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltTreeList.h"

#include <QFile>
#include <QStandardItem>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace Tallowin::Test {

inline TTallowinMainViewModel *MainModel()
{
    return qobject_cast<TTallowinMainViewModel *>(TViewFactory::MainViewModel());
}

inline TTallowinMainViewPanel *Panel()
{
    return TTallowinMainViewPanel::Instance();
}

// A copy of the demo database, open in the window.
struct TDemoCopy
{
    TDemoCopy()
    {
        FileName = Folder.filePath(QStringLiteral("dbdemos.db3"));
        QFile::copy(QStringLiteral(TALLOWIN_DEMO_DATABASE_FILE), FileName);
        QFile(FileName).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        MainModel()->OpenDatabase(FileName, QStringLiteral("demo"), false);
        Metadata = MainModel()->MetadataList()->FindAlias(QStringLiteral("demo"));
    }
    ~TDemoCopy() { MainModel()->acFileCloseAllExecute(nullptr); }

    QTemporaryDir Folder;
    QString FileName;
    TDLSQLiteMetadata *Metadata = nullptr;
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
