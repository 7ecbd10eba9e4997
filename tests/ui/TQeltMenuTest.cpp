/*
 * Checks how a menu takes in items, finds and counts them, and how an item reports changes to its
 * properties. One fixture builds the same five-item menu for the tests that need one, and their
 * rows refer to items by position, so adding or reordering fixture entries shifts the expected
 * indexes and counts. The menu is read as a flat list in insertion order, and parent names alone
 * tie it into a tree. The last test works on a lone item with a recorder attached and needs no
 * menu.
 */
#include "ui/TQeltMenu.h"

#include "TRecorder.h"

#include <QTest>

using namespace Tallowin;

namespace MenuFixtures {

using Tallowin::Test::TRecorder;

/// File menu: a sub-menu with a command, a separator and a nested sub-menu.
void FillFileMenu(TQeltMenu &menu)
{
    // Must come first: an item is refused when the menu holds no parent of the given name, and the
    // next three entries go under miFile.
    menu.AddSubItem(QStringLiteral("miFile"), QString(), QStringLiteral("&File"));
    menu.Add(QStringLiteral("miOpen"), QStringLiteral("miFile"), QStringLiteral("acOpen"), QStringLiteral("Open"),
             QStringLiteral("open"));
    // Spelled in capitals, this still lands under miFile, because parents are matched without
    // regard to case; the item keeps the spelling it was given.
    menu.AddSeparator(QStringLiteral("MIFILE"));
    menu.AddSubItem(QStringLiteral("miFileReopen"), QStringLiteral("miFile"), QStringLiteral("Reopen"));
    // An empty parent name puts the command at the top level, beside miFile.
    menu.Add(QStringLiteral("miQuit"), QString(), QStringLiteral("acQuit"), QStringLiteral("Quit"));
}

} // namespace MenuFixtures

using namespace MenuFixtures;

class TQeltMenuTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void AddsItemsOfEachKind_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<bool>("isSeparator");
        QTest::addColumn<bool>("isSubItem");

        QTest::newRow("sub-menu") << 0 << "miFile"
                                  << ""
                                  << ""
                                  << "&File"
                                  << "" << false << true;
        QTest::newRow("command item") << 1 << "miOpen"
                                      << "miFile"
                                      << "acOpen"
                                      << "Open"
                                      << "open" << false << false;
        // A separator has no name, action or caption, and its parent name reads back as MIFILE
        // rather than being changed to miFile.
        QTest::newRow("separator") << 2 << ""
                                   << "MIFILE"
                                   << ""
                                   << ""
                                   << "" << true << false;
        QTest::newRow("nested sub-menu") << 3 << "miFileReopen"
                                         << "miFile"
                                         << ""
                                         << "Reopen"
                                         << "" << false << true;
        QTest::newRow("top-level command") << 4 << "miQuit"
                                           << ""
                                           << "acQuit"
                                           << "Quit"
                                           << "" << false << false;
    }
    void AddsItemsOfEachKind()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QString, actionName);
        QFETCH(QString, caption);
        QFETCH(QString, imageName);
        QFETCH(bool, isSeparator);
        QFETCH(bool, isSubItem);
        TQeltMenu menu;
        FillFileMenu(menu);
        // A failed QCOMPARE returns from the test function, so a menu of the wrong size stops here
        // before an item is fetched and dereferenced.
        QCOMPARE(menu.Count(), 5);
        const TQeltMenuItem *item = menu.Items(index);
        QCOMPARE(item->Name(), name);
        QCOMPARE(item->ParentName(), parentName);
        QCOMPARE(item->ActionName(), actionName);
        QCOMPARE(item->Caption(), caption);
        // The caption passed when adding fills both the current and the default caption.
        QCOMPARE(item->DefaultCaption(), caption);
        QCOMPARE(item->ImageName(), imageName);
        QCOMPARE(item->IsSeparator(), isSeparator);
        QCOMPARE(item->IsSubItem(), isSubItem);
    }

    void RefusesItemUnderUnknownParent_data()
    {
        QTest::addColumn<QString>("kind");

        QTest::newRow("command item") << "Add";
        QTest::newRow("sub-menu") << "AddSubItem";
        QTest::newRow("separator") << "AddSeparator";
    }
    void RefusesItemUnderUnknownParent()
    {
        QFETCH(QString, kind);
        TQeltMenu menu;
        FillFileMenu(menu);
        const QString parent = QStringLiteral("miNowhere");
        TQeltMenuItem *item = nullptr;
        if (kind == QLatin1String("Add")) {
            item = menu.Add(QStringLiteral("miX"), parent, QStringLiteral("acX"), QStringLiteral("X"));
        } else if (kind == QLatin1String("AddSubItem")) {
            item = menu.AddSubItem(QStringLiteral("miX"), parent, QStringLiteral("X"));
        } else {
            item = menu.AddSeparator(parent);
        }
        QCOMPARE(item, nullptr);
        // A refusal gives a null result and leaves the list alone: the five fixture items remain
        // and no orphan is added.
        QCOMPARE(menu.Count(), 5);
    }

    void FindsItemByNameIgnoringCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");

        QTest::newRow("exact") << "miOpen" << 1;
        QTest::newRow("other letter case") << "MIOPEN" << 1;
        // An index of -1 marks a name that must not be found; the test turns it into an expected
        // null pointer.
        QTest::newRow("unknown") << "miSave" << -1;
    }
    void FindsItemByNameIgnoringCase()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        TQeltMenu menu;
        FillFileMenu(menu);
        // Pointers are compared, so the lookup must return the very item held in the list, not an
        // equal copy.
        QCOMPARE(menu.GetItemByName(name), index < 0 ? nullptr : menu.Items(index));
    }

    void CountsChildrenIgnoringCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");

        // The three children are miOpen, the nameless separator stored under MIFILE, and
        // miFileReopen.
        QTest::newRow("parent with a separator") << "miFile" << 3;
        QTest::newRow("other letter case") << "MIfile" << 3;
        QTest::newRow("empty sub-menu") << "miFileReopen" << 0;
        // The empty name counts the items without a parent, here miFile and miQuit; nested items
        // are left out.
        QTest::newRow("top level") << "" << 2;
    }
    void CountsChildrenIgnoringCase()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        TQeltMenu menu;
        FillFileMenu(menu);
        QCOMPARE(menu.ChildCount(name), count);
    }

    void ItemNotifiesEachChangedProperty_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("Name") << "Name" << QVariant(QStringLiteral("miA")) << QStringList{"Name"};
        QTest::newRow("ParentName") << "ParentName" << QVariant(QStringLiteral("miB")) << QStringList{"ParentName"};
        QTest::newRow("ActionName") << "ActionName" << QVariant(QStringLiteral("acA")) << QStringList{"ActionName"};
        // Writing the default caption also writes the caption, so two notifications are expected,
        // in this order.
        QTest::newRow("DefaultCaption sets Caption")
            << "DefaultCaption" << QVariant(QStringLiteral("A")) << QStringList{"DefaultCaption", "Caption"};
        QTest::newRow("ImageName") << "ImageName" << QVariant(QStringLiteral("img")) << QStringList{"ImageName"};
        QTest::newRow("Caption") << "Caption" << QVariant(QStringLiteral("A")) << QStringList{"Caption"};
        QTest::newRow("IsSeparator") << "IsSeparator" << QVariant(true) << QStringList{"IsSeparator"};
        QTest::newRow("IsSubItem") << "IsSubItem" << QVariant(true) << QStringList{"IsSubItem"};
    }
    void ItemNotifiesEachChangedProperty()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QStringList, names);
        TQeltMenuItem item;
        TRecorder recorder;
        item.AddObserver(&recorder, &TRecorder::Changed);
        // QObject::setProperty returns true for a declared property it could write; a misspelt
        // name would create a dynamic property and return false.
        QVERIFY(item.setProperty(property.toLatin1().constData(), value));
        QCOMPARE(recorder.Names, names);
        // Emptying the record first lets the repeated write show that setting the value already
        // held notifies nobody.
        recorder.Names.clear();
        QVERIFY(item.setProperty(property.toLatin1().constData(), value));
        QCOMPARE(recorder.Names, QStringList());
    }
};

QTEST_GUILESS_MAIN(TQeltMenuTest)
#include "TQeltMenuTest.moc"
