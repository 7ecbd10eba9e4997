/*
 * Checks a command's defaults, its composed tooltip and the notifications it sends when a property
 * changes. A recorder attached with AddObserver collects the names of the changed properties and
 * their senders, so both the order and the number of notifications count. The explain-commands
 * switch is shared by all commands: turning it on adds descriptions to the tooltips and notifies
 * the live commands. Tests that turn it on hold a guard that turns it off again, so that the next
 * test starts from the same state.
 */
#include "ui/TQeltAction.h"

#include "TRecorder.h"
#include "support/QObjectText.h"

#include <QTest>

using namespace Tallowin;

namespace ActionFixtures {

using Tallowin::Test::TRecorder;

/// Restores the explain-commands switch when a test ends.
struct TExplainCommandsGuard
{
    // Sets the switch to off and not to the value it had before, so off is taken as the state
    // between tests. As a destructor it also runs when a failed check leaves the test early.
    ~TExplainCommandsGuard() { SetExplainCommands(false); }
};

} // namespace ActionFixtures

using namespace ActionFixtures;

class TQeltActionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void HasDefaultsOfANewCommand()
    {
        TQeltAction action;
        QVERIFY(action.Enabled());
        QVERIFY(action.Visible());
        QCOMPARE(action.Shortcut(), 0);
        QVERIFY(!action.OnExecute().IsAssigned());
        QCOMPARE(action.ToolTip(), QString());
    }

    // The tooltip starts with the hint or, if that is empty, with the caption. The description
    // follows only while explaining, and CR LF is written only between two parts that both have
    // text.
    void ComposesToolTip_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("explain");
        QTest::addColumn<QString>("toolTip");

        QTest::newRow("hint wins over caption") << "Open"
                                                << "Open a database"
                                                << "" << false << "Open a database";
        QTest::newRow("caption without hint") << "Open"
                                              << ""
                                              << "" << false << "Open";
        QTest::newRow("description hidden while not explaining") << "Open"
                                                                 << "Open a database"
                                                                 << "Opens a file" << false << "Open a database";
        QTest::newRow("description after CR LF while explaining")
            << "Open"
            << "Open a database"
            << "Opens a file" << true << "Open a database\r\nOpens a file";
        QTest::newRow("caption and description while explaining") << "Open"
                                                                  << ""
                                                                  << "Opens a file" << true << "Open\r\nOpens a file";
        QTest::newRow("description alone, no leading break") << ""
                                                             << ""
                                                             << "Opens a file" << true << "Opens a file";
        QTest::newRow("nothing to explain") << "Open"
                                            << ""
                                            << "" << true << "Open";
    }
    void ComposesToolTip()
    {
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, description);
        QFETCH(bool, explain);
        QFETCH(QString, toolTip);
        const TExplainCommandsGuard guard;
        SetExplainCommands(explain);
        TQeltAction action;
        action.SetCaption(caption);
        action.SetHint(hint);
        action.SetDescription(description);
        QCOMPARE(action.ToolTip(), toolTip);
        // Reads the text through the meta-object too, since code that works with property names
        // takes that way and not the getter.
        QCOMPARE(action.property("ToolTip").toString(), toolTip);
    }

    // A changed property is announced before those that depend on it. Setting DefaultCaption on a
    // new command also changes Caption, and with it ToolTip, hence three names in that order.
    void NotifiesChangesInOrder_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("Name") << "Name" << QVariant(QStringLiteral("acOpen")) << QStringList{"Name"};
        QTest::newRow("Caption") << "Caption" << QVariant(QStringLiteral("Open")) << QStringList{"Caption", "ToolTip"};
        QTest::newRow("Hint") << "Hint" << QVariant(QStringLiteral("Open")) << QStringList{"Hint", "ToolTip"};
        QTest::newRow("Description") << "Description" << QVariant(QStringLiteral("Opens"))
                                     << QStringList{"Description", "ToolTip"};
        QTest::newRow("DefaultCaption") << "DefaultCaption" << QVariant(QStringLiteral("Open"))
                                        << QStringList{"DefaultCaption", "Caption", "ToolTip"};
        // Enabled and Visible start as true, so false is the value that makes a change; true would
        // notify nothing.
        QTest::newRow("Enabled") << "Enabled" << QVariant(false) << QStringList{"Enabled"};
        QTest::newRow("Visible") << "Visible" << QVariant(false) << QStringList{"Visible"};
        QTest::newRow("ImageName") << "ImageName" << QVariant(QStringLiteral("open")) << QStringList{"ImageName"};
        QTest::newRow("Shortcut") << "Shortcut" << QVariant((Qt::CTRL | Qt::Key_O).toCombined())
                                  << QStringList{"Shortcut"};
    }
    void NotifiesChangesInOrder()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QStringList, names);
        TQeltAction action;
        TRecorder recorder;
        action.AddObserver(&recorder, &TRecorder::Changed);
        QVERIFY(action.setProperty(property.toLatin1().constData(), value));
        QCOMPARE(recorder.Names, names);

        // The second round sets the value the property already has. The list is cleared first, so
        // that any name found afterwards comes from this round.
        recorder.Names.clear();
        QVERIFY(action.setProperty(property.toLatin1().constData(), value));
        QCOMPARE(recorder.Names, QStringList());
    }

    // The influence runs one way: the default fills the caption, but a caption set later leaves
    // the default as it was.
    void DefaultCaptionSetsCaption()
    {
        TQeltAction action;
        action.SetDefaultCaption(QStringLiteral("Execute"));
        QCOMPARE(action.Caption(), QStringLiteral("Execute"));
        action.SetCaption(QStringLiteral("Execute selection"));
        QCOMPARE(action.DefaultCaption(), QStringLiteral("Execute"));
    }

    // Handlers are equal when both object and method agree. Of the six assignments, the repeated
    // Handler and the repeated empty event are silent; another method, another object and the
    // change to no handler each count, which gives four notifications with the first.
    void NotifiesExecuteHandlerOnlyWhenItChanges()
    {
        TQeltAction action;
        TRecorder recorder;
        TRecorder other;
        action.AddObserver(&recorder, &TRecorder::Changed);

        action.SetOnExecute(TNotifyEvent::FromMethod(&recorder, &TRecorder::Handler));
        action.SetOnExecute(TNotifyEvent::FromMethod(&recorder, &TRecorder::Handler));
        QCOMPARE(recorder.Names, QStringList{"OnExecute"});
        action.SetOnExecute(TNotifyEvent::FromMethod(&recorder, &TRecorder::OtherHandler));
        action.SetOnExecute(TNotifyEvent::FromMethod(&other, &TRecorder::OtherHandler));
        action.SetOnExecute(TNotifyEvent());
        action.SetOnExecute(TNotifyEvent());
        QCOMPARE(recorder.Names, (QStringList{"OnExecute", "OnExecute", "OnExecute", "OnExecute"}));
    }

    void SwitchingExplanationNotifiesToolTipOncePerLiveCommand()
    {
        // Declared before the commands and the recorder, the guard is destroyed after them, so
        // switching off at the end reaches no command of this test.
        const TExplainCommandsGuard guard;
        TQeltAction first;
        TQeltAction second;
        TRecorder recorder;
        first.AddObserver(&recorder, &TRecorder::Changed);
        second.AddObserver(&recorder, &TRecorder::Changed);
        {
            // Destroyed before the switch is turned on. It has no observer, so an entry left
            // behind for it would not show in the recorder; it would mean reaching a destroyed
            // object during the renewal.
            TQeltAction gone;
        }
        SetExplainCommands(true);
        // The switch is already on, so this call must add nothing: two commands give two names,
        // not four.
        SetExplainCommands(true);
        QVERIFY(ExplainCommands());
        QCOMPARE(recorder.Names, (QStringList{"ToolTip", "ToolTip"}));
        // The commands are notified in the order in which they were created.
        QCOMPARE(recorder.Senders, (QList<QObject *>{&first, &second}));
    }

    // The observer tries to switch off from inside the notification caused by switching on. The
    // inner call has to be dropped: the switch ends up on, and there is no second round of tooltip
    // changes.
    void IgnoresSwitchingWhileTheSwitchIsBeingChanged()
    {
        const TExplainCommandsGuard guard;
        TQeltAction action;
        TRecorder recorder;
        recorder.OnChanged = [] { SetExplainCommands(false); };
        action.AddObserver(&recorder, &TRecorder::Changed);
        SetExplainCommands(true);
        QVERIFY(ExplainCommands());
        QCOMPARE(recorder.Names, QStringList{"ToolTip"});
    }

    // The observer of the first command destroys the second while the renewal is still under way,
    // so the renewal must not hold on to commands that vanish midway. The test needs the first
    // command to be notified before the second.
    void SkipsCommandDestroyedWhileToolTipsAreRenewed()
    {
        const TExplainCommandsGuard guard;
        // Held by unique_ptr so that a command can be destroyed in the middle of the test.
        auto first = std::make_unique<TQeltAction>();
        auto second = std::make_unique<TQeltAction>();
        TRecorder recorder;
        recorder.OnChanged = [&] { second.reset(); };
        first->AddObserver(&recorder, &TRecorder::Changed);
        TRecorder secondRecorder;
        second->AddObserver(&secondRecorder, &TRecorder::Changed);
        SetExplainCommands(true);
        QCOMPARE(recorder.Names, QStringList{"ToolTip"});
        QCOMPARE(secondRecorder.Names, QStringList());
    }
};

QTEST_GUILESS_MAIN(TQeltActionTest)
#include "TQeltActionTest.moc"
