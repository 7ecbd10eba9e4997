// The schema tree as a user meets it: the real start-up with object details and record counts on
// in the settings, the real main window and the demo database. With TALLOWIN_SCREENSHOT set
// (under Xvfb) it saves a picture of the tree with its counts instead.

#include "app/TallowinStartup.h"
#include "foundation/TallowinFolders.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/TViewFactory.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltTreeList.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace Tallowin;

namespace {

// Starts the real program inside the test process and reads the results from the item model behind
// the tree. main() hands RunTallowin a callback that sets the options and registers the views; a
// timer then calls RunWhenShown, which waits for the window and runs either the test class or
// SaveScreenshot. Its result travels back to main() by reference and becomes the exit code. Tests
// share one window, one main view model and one settings object. Tree nodes are looked up by text
// again after a change, because a rebuild can replace the items.
TTallowinMainViewModel *MainModel()
{
    return qobject_cast<TTallowinMainViewModel *>(TViewFactory::MainViewModel());
}

TTallowinMainViewPanel *Panel()
{
    return TTallowinMainViewPanel::Instance();
}

// A null node gives an empty list, so a failed lookup passed in directly ends as a failed
// comparison.
QStringList ChildTexts(const QStandardItem *node)
{
    QStringList texts;
    for (int i = 0; node && i < node->rowCount(); ++i)
        texts.append(node->child(i)->text());
    return texts;
}

// The top-level node of the tree whose text is text; null when none.
QStandardItem *TopNode(const QString &text)
{
    // QStandardItemModel keeps its top-level rows as children of an invisible root item, so the
    // open databases are found there.
    QStandardItem *root = Panel()->TreeModel()->invisibleRootItem();
    for (int i = 0; i < root->rowCount(); ++i) {
        if (root->child(i)->text() == text)
            return root->child(i);
    }
    return nullptr;
}

// The child whose text starts with the object's name (followed by its count or nothing).
QStandardItem *ObjectNode(const QStandardItem *parent, const QString &name)
{
    // A null parent finds nothing, which lets callers pass TopNode() straight in while they are
    // still waiting for the database to appear.
    for (int i = 0; parent && i < parent->rowCount(); ++i) {
        const QString text = parent->child(i)->text();
        // The " (" keeps longer names apart: "orders" matches "orders" and "orders (12)", but not
        // "orders_old".
        if (text == name || text.startsWith(name + QStringLiteral(" (")))
            return parent->child(i);
    }
    return nullptr;
}

// The demo database of the Help menu's command, opened as a user opens it.
TDLSQLiteMetadata *OpenDemoDatabase()
{
    const QString target = QDir(GetCommonDataFolder()).filePath(QStringLiteral("Data/dbdemos.db3"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite, so the copy left by an earlier test or run has to go first.
    // It also means that every opening starts from the unchanged demo data.
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(TALLOWIN_DEMO_DATABASE_FILE), target))
        return nullptr;
    MainModel()->acFileOpenDemoExecute(nullptr);
    return MainModel()->MetadataList()->FindAlias(QStringLiteral("dbdemos"));
}

// The expected text comes from the database itself, so no row numbers of the demo data are written
// into the tests: 12 rows in orders give "orders (12)". The name goes into the statement unquoted
// and must therefore be a plain identifier.
QString CountText(TDLSQLiteMetadata &metadata, const QString &object)
{
    return QStringLiteral("%1 (%2)").arg(
        object, metadata.Database()->GetStringValue(QStringLiteral("select count(*) from ") + object));
}

const QStringList DemoTables{"categories", "customers", "order_items", "orders", "products"};

} // namespace

// The tests share one running window. Each opens the databases it needs and leaves closing them to
// cleanup(). They count on object details and record counts being on, as main() sets them before
// the window exists, so a test that switches one off has to switch it on again.
class SchemaTreeWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function, a failed one included, so neither an open
    // database nor a grouping that changes the depth of the nodes reaches the next test.
    void cleanup()
    {
        MainModel()->acFileCloseAllExecute(nullptr);
        TTallowinSettings &settings = *ApplicationSettings();
        settings.SetGroupObjectsByType(false);
        settings.SetGroupObjectsByAttached(false);
    }

    void TheDemoDatabaseShowsItsObjectsTheirDetailsAndTheirCounts()
    {
        TDLSQLiteMetadata *demo = OpenDemoDatabase();
        QVERIFY(demo);
        // QTRY_VERIFY keeps processing events while it polls, so the tree may add the node some
        // time after the open command has returned.
        QTRY_VERIFY(TopNode(QStringLiteral("dbdemos")));
        QStandardItem *node = TopNode(QStringLiteral("dbdemos"));
        for (const QString &table : DemoTables) {
            QStandardItem *tableNode = ObjectNode(node, table);
            QVERIFY2(tableNode, qPrintable(table));
            // The order matters as well as the names: the checks below reach the groups by
            // position, 0 for columns, 1 for indexes and 2 for triggers.
            QCOMPARE(ChildTexts(tableNode), (QStringList{"Columns", "Indexes", "Triggers"}));
        }
        QStandardItem *view = ObjectNode(node, QStringLiteral("customer_totals"));
        QVERIFY(view);
        // A view has no index group, so its triggers sit at position 1 and not at 2 as under a
        // table.
        QCOMPARE(ChildTexts(view), (QStringList{"Columns", "Triggers"}));
        QCOMPARE(ChildTexts(ObjectNode(node, QStringLiteral("orders"))->child(1)), QStringList{"idx_orders_customer"});
        QCOMPARE(ChildTexts(ObjectNode(node, QStringLiteral("order_items"))->child(2)),
                 QStringList{"trg_order_items_total"});
        QVERIFY(ChildTexts(ObjectNode(node, QStringLiteral("orders"))->child(0))
                    .contains(QStringLiteral("[order_id]: INTEGER")));
        // Every table's and the view's count, once the database has been quiet for a second.
        for (const QString &object : DemoTables + QStringList{"customer_totals"}) {
            const QString expected = CountText(*demo, object);
            // The macro evaluates its first expression again at each poll, so the node is looked
            // up afresh and no pointer is held across a rebuild. The 8 seconds cover the quiet
            // second and the counting itself.
            QTRY_COMPARE_WITH_TIMEOUT(ObjectNode(TopNode(QStringLiteral("dbdemos")), object)->text(), expected, 8000);
        }
    }

    void ASecondDatabaseShowsItsAttachment()
    {
        QTemporaryDir folder;
        const QString shop = folder.filePath(QStringLiteral("shop.db"));
        const QString extra = folder.filePath(QStringLiteral("extra.db"));
        {
            // The enclosing block ends the life of this connection, so the file is complete and
            // closed before the main view model opens or attaches it.
            auto db = std::make_unique<TDLSQLiteDatabase>();
            db->SetFileName(extra);
            db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
            db->Execute(QStringLiteral("CREATE TABLE notes(n); INSERT INTO notes VALUES (1), (2);"));
        }
        {
            auto db = std::make_unique<TDLSQLiteDatabase>();
            db->SetFileName(shop);
            db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
            db->Execute(QStringLiteral("CREATE TABLE items(i);"));
        }
        QVERIFY(OpenDemoDatabase());
        MainModel()->OpenDatabase(shop, QStringLiteral("shop"), false);
        TDLSQLiteMetadata *metadata = MainModel()->MetadataList()->FindAlias(QStringLiteral("shop"));
        QVERIFY(metadata);
        metadata->Database()->Attach(extra, QStringLiteral("extra"));
        // Attach works on the connection alone; the schema model has to be reloaded before the
        // tree can show the attached tables.
        metadata->Refresh();
        QTRY_VERIFY(ObjectNode(TopNode(QStringLiteral("shop")), QStringLiteral("extra.notes")));
        // The 2 stands for the two rows inserted into notes above, counted in the attached file
        // and not in shop.db.
        QTRY_COMPARE_WITH_TIMEOUT(ObjectNode(TopNode(QStringLiteral("shop")), QStringLiteral("extra.notes"))->text(),
                                  QStringLiteral("extra.notes (2)"), 8000);
        // Grouped by attached database: the attachment is a node of its own.
        ApplicationSettings()->SetGroupObjectsByAttached(true);
        // Fetched after the switch, without waiting: the tree has been rebuilt by the time the
        // setter returns, and an item taken before it could be gone.
        QStandardItem *node = TopNode(QStringLiteral("shop"));
        QCOMPARE(ChildTexts(node), (QStringList{"main", "extra"}));
        // The count is expected at once, so a rebuild has to keep the numbers already known and
        // not wait for another pass.
        QCOMPARE(ChildTexts(node->child(1)), QStringList{"extra.notes (2)"});
        // A database without attachments still gets its "main" level when the grouping is on.
        QCOMPARE(ChildTexts(TopNode(QStringLiteral("dbdemos"))), QStringList{"main"});
    }

    void ChangingADisplayOptionRebuildsTheTree()
    {
        QVERIFY(OpenDemoDatabase());
        QTRY_VERIFY(TopNode(QStringLiteral("dbdemos")));
        ApplicationSettings()->SetGroupObjectsByType(true);
        QStandardItem *node = TopNode(QStringLiteral("dbdemos"));
        // The group order is fixed, so tables are read from child 0 and views from child 2 below.
        QCOMPARE(ChildTexts(node), (QStringList{"Tables", "Virtual Tables", "Views"}));
        QVERIFY(ObjectNode(node->child(0), QStringLiteral("orders")));
        QVERIFY(ObjectNode(node->child(2), QStringLiteral("customer_totals")));
        ApplicationSettings()->SetShowObjectDetails(false);
        // The path is database, type group, first table. With details off that table has no
        // children; with details on it has the three groups Columns, Indexes and Triggers.
        QCOMPARE(TopNode(QStringLiteral("dbdemos"))->child(0)->child(0)->rowCount(), 0);
        ApplicationSettings()->SetShowObjectDetails(true);
        QCOMPARE(TopNode(QStringLiteral("dbdemos"))->child(0)->child(0)->rowCount(), 3);
    }

    void ClickingATableMakesItTheCurrentObject()
    {
        TDLSQLiteMetadata *demo = OpenDemoDatabase();
        QVERIFY(demo);
        QTRY_VERIFY(ObjectNode(TopNode(QStringLiteral("dbdemos")), QStringLiteral("orders")));
        TQeltTreeList *tree = Panel()->TreeView();
        const QModelIndex index = ObjectNode(TopNode(QStringLiteral("dbdemos")), QStringLiteral("orders"))->index();
        // A row outside the visible part has a rectangle outside the viewport, and a click at its
        // centre would miss it, so the row is scrolled into view before visualRect is asked.
        tree->scrollTo(index);
        // Item views receive their mouse events on the viewport, and visualRect uses its
        // coordinates too, so the click goes there and not to the tree widget.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
        QTRY_COMPARE(MainModel()->CurrentObject(), demo->FindObject(QStringLiteral("orders")));
        QCOMPARE(MainModel()->CurrentMetadata(), demo);
    }
};

namespace {

// Counts the distinct pixel values in a part of the image, as a rough test that something was
// drawn: an evenly filled area gives 1. The rectangle is first cut to the image, and one that lies
// wholly outside gives 0 because the loops do not run.
int ColourCount(const QImage &image, const QRect &rect)
{
    QSet<QRgb> colours;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// Under Xvfb: the demo database open with its counts, two tables unfolded, then the X server's
// pixels of the window.
int SaveScreenshot()
{
    QWidget *form = ApplicationMainForm();
    form->resize(1100, 720);
    form->move(0, 0);
    TDLSQLiteMetadata *demo = OpenDemoDatabase();
    if (!demo)
        return 2;
    QElapsedTimer waited;
    waited.start();
    // The node reads just "orders" until its count is appended, so any other text means that the
    // count has arrived. A node that does not exist yet counts as not ready.
    const auto counted = [] {
        const QStandardItem *orders = ObjectNode(TopNode(QStringLiteral("dbdemos")), QStringLiteral("orders"));
        return orders && orders->text() != QLatin1String("orders");
    };
    // qWait processes events between the checks, without which neither the counter's ticks nor its
    // results would get through. The wait ends after 20 seconds at the latest.
    while (!counted() && waited.elapsed() < 20000)
        QTest::qWait(50);
    // Kept for the exit code only; the picture is still taken when the counts are late, so there
    // is something to look at.
    const bool wasCounted = counted();
    TQeltTreeList *tree = Panel()->TreeView();
    tree->setMinimumWidth(300);
    for (const QString &table : {QStringLiteral("orders"), QStringLiteral("order_items")}) {
        QStandardItem *node = ObjectNode(TopNode(QStringLiteral("dbdemos")), table);
        tree->expand(node->index());
        // The table is unfolded before its groups, so columns, indexes and triggers all show in
        // the picture.
        for (int i = 0; i < node->rowCount(); ++i)
            tree->expand(node->child(i)->index());
    }
    QTest::qWait(1500);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // grabWindow(0) takes the whole screen, so the tree's corner is mapped into the form and then
    // moved by the form's position. A corner at (5, 60) in a form at (10, 30) becomes (15, 90).
    const QRect treeRect(tree->mapTo(form, QPoint(0, 0)) + form->geometry().topLeft(), tree->size());
    const int colours = ColourCount(screen, treeRect);
    std::printf("tree: %d colours; orders reads \"%s\"\n", colours,
                qPrintable(ObjectNode(TopNode(QStringLiteral("dbdemos")), QStringLiteral("orders"))->text()));
    const QString folder = qEnvironmentVariable("TALLOWIN_SCREENSHOT");
    QDir().mkpath(folder);
    screen.copy(form->frameGeometry().intersected(screen.rect()))
        .save(QDir(folder).filePath(QStringLiteral("schema-tree.png")));
    // A long statement: the pixels while it runs show the database's busy image.
    int progressCalls = 0;
    // The statement below keeps this thread busy until it is done, so the picture has to be taken
    // from inside the progress handler. The handler uses local variables by reference and must be
    // removed before this function returns.
    demo->Database()->OnProgress = [&](TDLSQLiteDatabase *, bool &) {
        // Only the call that reaches exactly 2000 saves a picture, so there is at most one, taken
        // while the statement is under way.
        if (++progressCalls == 2000) {
            QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(treeRect).save(
                QDir(folder).filePath(QStringLiteral("schema-tree-busy.png")));
        }
    };
    // The recursive query produces two million rows without touching a table, which makes it long
    // on any database and leaves the demo data as it is.
    demo->Database()->GetStringValue(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000000) select count(*) from n"));
    demo->Database()->OnProgress = nullptr;
    std::printf("progress calls while the long statement ran: %d\n", progressCalls);
    MainModel()->acFileCloseAllExecute(nullptr);
    // Success needs more than two colours in the tree area and a count that came in time; a demo
    // database that did not open has already returned 2.
    return colours > 2 && wasCounted ? 0 : 1;
}

} // namespace

// Runs the checks once the main window has shown and the message loop runs.
void RunWhenShown(int &result, bool screenshot, int argc, char **argv)
{
    QWidget *form = ApplicationMainForm();
    if (!form || !form->isVisible() || !Panel()) {
        // Tries again through a timer and not in a loop, because the window can only appear while
        // the message loop keeps running. The reference to result stays valid, as main() does not
        // return in the meantime.
        QTimer::singleShot(20, [&result, screenshot, argc, argv]() { RunWhenShown(result, screenshot, argc, argv); });
        return;
    }
    if (screenshot) {
        result = SaveScreenshot();
    } else {
        SchemaTreeWindowTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    // Closing the form and quitting ends the message loop, so RunTallowin returns to main() with
    // result already set.
    form->close();
    QCoreApplication::quit();
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Starts as a failure, so a start-up that ends before the checks have run is not reported as a
    // success.
    int result = 1;
    const bool screenshot = !qEnvironmentVariableIsEmpty("TALLOWIN_SCREENSHOT");
    RunTallowin([&result, screenshot, argc, argv]() {
        // As a user who switched both on in Settings.json: read before the main view model binds.
        ApplicationSettings()->SetShowObjectDetails(true);
        ApplicationSettings()->SetShowRecordCounts(true);
        RegisterVclObjectEditor();
        RegisterMainWindowViews();
        // A timer of zero fires only once the message loop runs, which puts the first look at the
        // window after the rest of the start-up.
        QTimer::singleShot(0, [&result, screenshot, argc, argv]() { RunWhenShown(result, screenshot, argc, argv); });
    });
    // _Exit neither flushes the C streams nor runs static destructors, so the printed test results
    // are written out by hand first.
    std::fflush(nullptr);
    std::_Exit(result);
}

#include "SchemaTreeWindowTest.moc"
