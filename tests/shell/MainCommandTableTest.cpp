/*
 * Checks the main window's commands and menus against tab-separated tables in the test source
 * folder and against short lists written into the tests. One main view model is built before the
 * first test, once the settings are started and given a library name, and most tests read its
 * action list or its menus. Rows are matched with actions and menu items by position, so order
 * counts as much as content. Two tests work on an action list or a menu of their own instead,
 * where they need a fresh state or want to count notifications.
 */
#include "shell/MainCommandTable.h"

#include "SettingsTestSupport.h"
#include "shell/TTallowinMainViewModel.h"
#include "support/TTestEnvironment.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/TQeltMenu.h"
#include "ui/TViewModelList.h"

#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QSet>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Empty lines are dropped, so a line break at the end of the file adds no row. Empty fields
// between tabs are kept, which lets the callers address columns by a fixed index. A file that
// cannot be opened ends the whole run through qFatal, as no test could say anything useful without
// its table.
QList<QStringList> ReadRows(const QString &name)
{
    QFile file(TestSourceDir() + QStringLiteral("/shell/data/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    QList<QStringList> rows;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            rows.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
    return rows;
}

// The key texts of the command table as key combinations.
int KeyOf(const QString &text)
{
    // A dash marks a command without a key. Zero is also what Shortcut() gives for such a command,
    // so both sides compare directly.
    if (text == QLatin1String("-"))
        return 0;
    // The keypad keys are written with a space in the table, while QKeySequence expects a plus
    // between the parts. "Ctrl+Num +" becomes "Ctrl+Num++", the Num modifier with the plus key,
    // and "Ctrl+Num -" becomes "Ctrl+Num+-".
    QString portable = text;
    portable.replace(QStringLiteral("Num +"), QStringLiteral("Num++"));
    portable.replace(QStringLiteral("Num -"), QStringLiteral("Num+-"));
    const QKeySequence sequence = QKeySequence::fromString(portable, QKeySequence::PortableText);
    // An empty sequence gives -1, which is distinct from the 0 for "no key", so the caller can
    // report unreadable text. Otherwise the first combination is returned as one integer that
    // holds key and modifiers.
    return sequence.isEmpty() ? -1 : sequence[0].toCombined();
}

// The names come back in table order, and the expected lists have to follow it.
QStringList NamesWithShortcut(const TQeltActionList &actions, int key)
{
    QStringList names;
    for (int i = 0; i < actions.Count(); ++i)
        if (actions.Items(i)->Shortcut() == key)
            names.append(actions.Items(i)->Name());
    return names;
}

// The commands that must have no handler. A command gaining or losing its handler has to be moved
// out of or into this list, as the test checks both directions.
const QStringList MaintenanceCommands{"acDatabaseRefresh",
                                      "acIntegrityCheck",
                                      "acVacuum",
                                      "acVacuumInto",
                                      "acReindexAllTables",
                                      "acAnalyze",
                                      "acOptimize",
                                      "acIncrementalVacuum",
                                      "acCheckpointPassive",
                                      "acCheckpointFull",
                                      "acCheckpointRestart",
                                      "acCheckpointTruncate",
                                      "acRepair",
                                      "acRecover",
                                      "acBackup",
                                      "acApplyDbProperties",
                                      "acCancelDbProperties"};

} // namespace

// The main window's command table and menus as the main view model builds them.
class MainCommandTableTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests, and the order matters: the settings must exist before the
    // library name can be set on them, and the model is constructed after both. If a check fails
    // here, Qt Test runs none of the test functions, so they never meet a null FModel.
    void initTestCase()
    {
        StartApplicationSettings();
        QVERIFY(ApplicationSettings());
        ApplicationSettings()->SetSQLiteLibrary(QStringLiteral("libsqlite3.so.0"));
        FModel = std::make_unique<TTallowinMainViewModel>();
    }
    void cleanupTestCase() { FModel.reset(); }

    void TheTableHoldsEveryCommandInOrder()
    {
        const TQeltActionList &actions = *FModel->Actions();
        const QList<QStringList> expected = ReadRows(QStringLiteral("command-table.tsv"));
        // Both counts are checked before the loop. QCOMPARE leaves the function on failure, so
        // expected[i] cannot run past the end.
        QCOMPARE(actions.Count(), 146);
        QCOMPARE(expected.size(), 146);
        QSet<QString> names;
        for (int i = 0; i < actions.Count(); ++i) {
            const TQeltAction &action = *actions.Items(i);
            // The columns are name, caption, key text and image name, in that order.
            const QStringList &row = expected[i];
            QCOMPARE(action.Name(), row[0]);
            QCOMPARE(action.DefaultCaption(), row[1]);
            QCOMPARE(action.ImageName(), row[3]);
            const int key = KeyOf(row[2]);
            QVERIFY2(key >= 0, qPrintable(row[2]));
            // Ctrl+S moves with the selected tab, so the table's key is checked on its own below.
            if (action.Name() != QLatin1String("acSaveSQLScript"))
                QVERIFY2(action.Shortcut() == key, qPrintable(action.Name()));
            QVERIFY(action.Hint().isEmpty());
            names.insert(action.Name());
        }
        // A set drops duplicates, so a name used twice would leave fewer than 146 entries.
        QCOMPARE(names.size(), 146);
    }

    void CaptionsRepeatButNamesDoNot_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Copy") << "Copy" << QStringList{"acCopyItem", "acCopyText"};
        QTest::newRow("Paste") << "Paste" << QStringList{"acPasteItem", "acPasteText"};
        QTest::newRow("Delete") << "Delete" << QStringList{"acDeleteItem", "acDeleteItem_Menu", "acDeleteText"};
    }
    // Collects the names behind one caption in table order. "Delete" must find exactly three, for
    // example, so anyone looking up a command has to use its name, not its caption.
    void CaptionsRepeatButNamesDoNot()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, names);
        QStringList found;
        const TQeltActionList &actions = *FModel->Actions();
        for (int i = 0; i < actions.Count(); ++i)
            if (actions.Items(i)->DefaultCaption() == caption)
                found.append(actions.Items(i)->Name());
        QCOMPARE(found, names);
    }

    void SharedKeysAfterConstruction_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Ctrl+C") << "Ctrl+C" << QStringList{"acCopyItem", "acCopyText", "acCopyRecords"};
        QTest::newRow("Ctrl+V") << "Ctrl+V" << QStringList{"acPasteItem", "acPasteText", "acPasteRecords"};
        QTest::newRow("Del") << "Del" << QStringList{"acDeleteItem", "acDeleteText"};
        QTest::newRow("Ctrl+X") << "Ctrl+X" << QStringList{"acCutText"};
        QTest::newRow("Ctrl+Num +") << "Ctrl+Num +" << QStringList{"acIncreaseFontSize"};
        QTest::newRow("Ctrl+Num -") << "Ctrl+Num -" << QStringList{"acDecreaseFontSize"};
        QTest::newRow("Ctrl+/") << "Ctrl+/" << QStringList{"acCommentText"};
    }
    void SharedKeysAfterConstruction()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        // A fresh table, before any state pass moves the keys.
        TQeltActionList actions;
        // The second argument supplies the handlers. An empty event is enough here, as only names
        // and shortcuts are examined.
        FillMainCommandTable(actions, [](const QString &) { return TNotifyEvent(); });
        QCOMPARE(NamesWithShortcut(actions, KeyOf(key)), names);
        // This command shares its caption with acDeleteItem but carries no key, which is why the
        // "Del" row expects two names and not three.
        QCOMPARE(actions.GetItemByName(QStringLiteral("acDeleteItem_Menu"))->Shortcut(), 0);
        QCOMPARE(actions.GetItemByName(QStringLiteral("acSaveSQLScript"))->Shortcut(), KeyOf(QStringLiteral("Ctrl+S")));
    }

    // The file holds line breaks as a backslash followed by n, which are turned into real ones
    // before comparing. For a command without a row, value() gives an empty string, so the loop
    // also proves that every other command has no description.
    void TheDescriptionsAreExactlyTheTwentyTwo()
    {
        QHash<QString, QString> expected;
        for (const QStringList &row : ReadRows(QStringLiteral("command-descriptions.tsv")))
            expected.insert(row[0], QString(row[1]).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        QCOMPARE(expected.size(), 22);
        const TQeltActionList &actions = *FModel->Actions();
        for (int i = 0; i < actions.Count(); ++i) {
            const TQeltAction &action = *actions.Items(i);
            QCOMPARE(action.Description(), expected.value(action.Name()));
        }
    }

    void MaintenanceCommandsAloneHaveNoHandler()
    {
        const TQeltActionList &actions = *FModel->Actions();
        for (int i = 0; i < actions.Count(); ++i) {
            const TQeltAction &action = *actions.Items(i);
            // The inequality works as an exclusive or: a command either has a handler or stands in
            // the list, never both and never neither.
            QVERIFY2(action.OnExecute().IsAssigned() != MaintenanceCommands.contains(action.Name()),
                     qPrintable(action.Name()));
        }
    }

    void BothDeleteCommandsRunTheSameHandler()
    {
        const TQeltActionList &actions = *FModel->Actions();
        QCOMPARE(actions.GetItemByName(QStringLiteral("acDeleteItem_Menu"))->OnExecute(),
                 actions.GetItemByName(QStringLiteral("acDeleteItem"))->OnExecute());
    }

    // Calls the handler directly, with the model as sender, and recognises the result by the class
    // name in the meta-object, which includes the namespace. The scripting tab stays selected
    // afterwards in the shared model, so tests that run later start from that state.
    void AHandlerRunsItsModelsMethod()
    {
        const TQeltAction &action = *FModel->Actions()->GetItemByName(QStringLiteral("acViewScriptingTab"));
        action.OnExecute()(FModel.get());
        QCOMPARE(FModel->ViewModels()->Selected()->metaObject()->className(), "Tallowin::TTallowinScriptingViewModel");
    }

    // The caption names the mode that a click would switch to, so offering cell select means that
    // row mode is active.
    void TheCellSelectToggleStartsInRowMode()
    {
        QCOMPARE(FModel->Actions()->GetItemByName(QStringLiteral("acToggleCellSelect"))->Caption(),
                 QStringLiteral("Switch to Cell Select Mode"));
    }

    // Loads each picture from the resources compiled into the program. QImage is null both when
    // the file is absent and when it cannot be decoded, so either case fails. Commands without an
    // image name are passed over.
    void EveryImageNameHasAnImage()
    {
        const TQeltActionList &actions = *FModel->Actions();
        for (int i = 0; i < actions.Count(); ++i) {
            const QString image = actions.Items(i)->ImageName();
            if (!image.isEmpty())
                QVERIFY2(!QImage(QStringLiteral(":/icons/") + image + QStringLiteral(".png")).isNull(),
                         qPrintable(image));
        }
    }

    // Each name serves twice: as the property read from the model and as the first column in
    // menus.tsv.
    void EveryMenuMatchesItsList_data()
    {
        QTest::addColumn<QString>("menu");
        for (const char *menu : {"MainMenu", "ToolbarMenu", "TreePopupMenu", "MainDataPopupMenu", "DataPopupMenu",
                                 "SQLPopupMenu", "SQLTabPopupMenu", "LogTabPopupMenu", "ScriptingPopupMenu",
                                 "ScriptingOutputPopupMenu", "TextPopupMenu", "ExtensionPopupMenu"})
            QTest::newRow(menu) << QString::fromLatin1(menu);
    }
    void EveryMenuMatchesItsList()
    {
        QFETCH(QString, menu);
        QList<QStringList> expected;
        for (const QStringList &row : ReadRows(QStringLiteral("menus.tsv")))
            if (row[0] == menu)
                expected.append(row.mid(1));
        // The menu is fetched through the property system, so one test body serves all twelve. A
        // name that is no property of the model yields a null pointer, which the next check
        // catches.
        auto *items = FModel->property(menu.toLatin1().constData()).value<TQeltMenu *>();
        QVERIFY(items);
        QCOMPARE(items->Count(), expected.size());
        for (int i = 0; i < items->Count(); ++i) {
            const TQeltMenuItem &item = *items->Items(i);
            const QStringList &row = expected[i];
            // Names the failing item in the message, for instance "MainMenu 3" for the fourth
            // entry.
            const QString where = menu + QLatin1Char(' ') + QString::number(i);
            QVERIFY2(item.Name() == row[0], qPrintable(where));
            QVERIFY2(item.ParentName() == row[1], qPrintable(where));
            QVERIFY2(item.ActionName() == row[2], qPrintable(where));
            QVERIFY2(item.Caption() == row[3], qPrintable(where + QLatin1Char(' ') + item.Caption()));
            QVERIFY2(item.IsSeparator() == (row[4] == QLatin1String("True")), qPrintable(where));
            QVERIFY2(item.IsSubItem() == (row[5] == QLatin1String("True")), qPrintable(where));
            QVERIFY2(item.ImageName() == row[6], qPrintable(where));
            // An item tied to a command must name one that exists in the table. Items without a
            // command have nothing to look up.
            if (!item.ActionName().isEmpty())
                QVERIFY2(FModel->Actions()->GetItemByName(item.ActionName()), qPrintable(item.ActionName()));
        }
    }

    // The menu is a flat list in which each item names its parent, so the buttons of one toolbar
    // are gathered by comparing ParentName().
    void TheTableToolbarHoldsThreeCommands()
    {
        const TQeltMenu &toolbars = *FModel->ToolbarMenu();
        QStringList commands;
        for (int i = 0; i < toolbars.Count(); ++i)
            if (toolbars.Items(i)->ParentName() == QLatin1String("miTable"))
                commands.append(toolbars.Items(i)->ActionName());
        QCOMPARE(commands, (QStringList{"acNewTable", "acReindexTable", "acNewView"}));
    }

    // A menu item may show a caption that differs from its action's. Both are checked, so a change
    // that made the item take over the action's text would fail here.
    void TheResultsItemHasItsOwnCaption()
    {
        const TQeltMenuItem *item = FModel->MainMenu()->GetItemByName(QStringLiteral("miViewSQLResults"));
        QVERIFY(item);
        QCOMPARE(item->Caption(), QStringLiteral("SQL tab results"));
        QCOMPARE(FModel->Actions()->GetItemByName(item->ActionName())->Caption(),
                 QStringLiteral("Show results window"));
    }

    // The menu is built twice on purpose. A count of 13 after the second build shows that the old
    // items were replaced, as appending would give 26. Two end-of-update notifications mean one
    // for each build, however many items it adds.
    void RebuildingAMenuAnnouncesOneChange()
    {
        TQeltMenu menu;
        int endings = 0;
        QObject observer;
        menu.AddObserver({&observer, "endings", [&endings](QObject *, QObject *, TQeltCollectionNotification action) {
                              endings += action == TQeltCollectionNotification::qnEndUpdate ? 1 : 0;
                          }});
        BuildTextPopupMenu(menu);
        BuildTextPopupMenu(menu);
        QCOMPARE(menu.Count(), 13);
        QCOMPARE(endings, 2);
    }

private:
    // Shared by the tests and built once, so whatever one test changes in it remains for those
    // that follow.
    std::unique_ptr<TTallowinMainViewModel> FModel;
};

QTEST_MAIN(MainCommandTableTest)
#include "MainCommandTableTest.moc"
