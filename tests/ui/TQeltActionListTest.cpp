/*
 * Checks that a command list builds commands from the values given to Add, finds them by name and
 * reports their changes to observers. Add returns the new command, and the tests compare that
 * pointer with what Items and GetItemByName return. TOwner serves both as the receiver of an
 * execute handler and as the object an observer is registered for.
 */
#include "ui/TQeltActionList.h"

#include "support/QObjectText.h"

#include <QTest>

using namespace Tallowin;

namespace ActionListFixtures {

class TOwner : public QObject
{
    Q_OBJECT
public:
    void Execute(QObject *sender) { Senders << sender; }
    QList<QObject *> Senders;
};

} // namespace ActionListFixtures

using namespace ActionListFixtures;

class TQeltActionListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void AddCreatesCommandFromItsValues()
    {
        TQeltActionList list;
        TOwner owner;
        TQeltAction *plain = list.Add(QStringLiteral("acOpen"), QStringLiteral("&Open..."), QStringLiteral("open"),
                                      (Qt::CTRL | Qt::Key_O).toCombined());
        // The fourth argument is a handler here and not a key combination, so the shortcut stays
        // 0.
        TQeltAction *executing = list.Add(QStringLiteral("acRun"), QStringLiteral("Run"), QString(),
                                          TNotifyEvent::FromMethod(&owner, &TOwner::Execute));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Items(0), plain);
        QCOMPARE(plain->Name(), QStringLiteral("acOpen"));
        QCOMPARE(plain->DefaultCaption(), QStringLiteral("&Open..."));
        QCOMPARE(plain->Caption(), QStringLiteral("&Open..."));
        QCOMPARE(plain->ImageName(), QStringLiteral("open"));
        QCOMPARE(plain->Shortcut(), (Qt::CTRL | Qt::Key_O).toCombined());
        QVERIFY(!plain->OnExecute().IsAssigned());
        QCOMPARE(executing->Shortcut(), 0);

        // Calling the event runs owner.Execute with the command passed as sender, which leaves
        // exactly one entry in Senders.
        executing->OnExecute()(executing);
        QCOMPARE(owner.Senders, QList<QObject *>{executing});
    }

    void FindsCommandByExactName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");

        QTest::newRow("exact") << "acSave" << 1;
        // The name is held by the commands at indexes 0 and 2; the search has to return the
        // earlier one.
        QTest::newRow("first of two with that name") << "acOpen" << 0;
        QTest::newRow("other letter case") << "ACSAVE" << -1;
        QTest::newRow("unknown") << "acQuit" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void FindsCommandByExactName()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        TQeltActionList list;
        list.Add(QStringLiteral("acOpen"), QStringLiteral("Open"), QString());
        list.Add(QStringLiteral("acSave"), QStringLiteral("Save"), QString());
        list.Add(QStringLiteral("acOpen"), QStringLiteral("Open again"), QString());
        // Index -1 stands for no match and becomes a null pointer, which also keeps Items from
        // being called with -1.
        QCOMPARE(list.GetItemByName(name), index < 0 ? nullptr : list.Items(index));
    }

    void ReportsChangesOfItsCommands()
    {
        TQeltActionList list;
        TQeltAction *action = list.Add(QStringLiteral("acOpen"), QStringLiteral("Open"), QString());
        QList<TQeltCollectionNotification> actions;
        TOwner observer;
        list.AddObserver(TQeltCollectionNotifyEvent{
            &observer, "record",
            [&actions](QObject *, QObject *, TQeltCollectionNotification what) { actions << what; }});
        action->SetEnabled(false);
        // Guards first(), which must not be called on an empty list. Only the first notification
        // is fixed; more may follow it.
        QVERIFY(!actions.isEmpty());
        QCOMPARE(actions.first(), TQeltCollectionNotification::qnModified);
    }
};

QTEST_GUILESS_MAIN(TQeltActionListTest)
#include "TQeltActionListTest.moc"
