/*
 * Exercises the tree view adapter's base behaviour through the smallest concrete subclass:
 * selection changes, structure observers and the two assignable item events. Callbacks end up as
 * strings in a recorder's list, so a test checks the number, order and arguments of the calls with
 * one comparison. Each test builds its own adapter, and where calls matter its own recorder, so no
 * state passes from one test to the next.
 */
#include "ui/TTreeViewAdapter.h"

#include <QTest>

using namespace Tallowin;

namespace {

/// The least adapter: a root and no children.
class TFixtureAdapter : public TTreeViewAdapter
{
public:
    QObject *GetRoot() const override { return FRoot; }
    void SetRoot(QObject *value) override { FRoot = value; }
    QString GetText(QObject *item) const override { return item->objectName(); }
    QString GetName(QObject *item) const override { return item->objectName(); }
    QString GetIconName(QObject *) const override { return QString(); }
    QObject *GetItem(QObject *, int) const override { return nullptr; }
    int GetItemCount(QObject *) const override { return 0; }

    QObject *FRoot = nullptr;
};

// The three kinds of callback append to the same list, so a test can also check the order between
// different events. Tests clear the list between steps to look at one step alone.
class TRecorder : public QObject
{
public:
    QStringList Calls;

    void PropertyChanged(QObject *, const QString &name) { Calls << name; }
    void Structure(QObject *sender, QObject *item, TQeltCollectionNotification action)
    {
        // A null sender would leave the first part empty, so the expected text also proves that
        // the adapter passed a sender. An item named "t1" with an action of value 0 gives
        // "adapter:t1:0".
        Calls << QStringLiteral("%1:%2:%3")
                     .arg(sender ? QStringLiteral("adapter") : QString(), item->objectName())
                     .arg(int(action));
    }
    void Text(QObject *sender, QObject *item)
    {
        Calls << QStringLiteral("text:%1:%2").arg(sender ? QStringLiteral("adapter") : QString(), item->objectName());
    }
};

} // namespace

class TTreeViewAdapterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void AnnouncesEverySelectionChangeButTheUpdateBracket()
    {
        TFixtureAdapter adapter;
        TRecorder recorder;
        // The qualified name picks the property observers; the plain AddObserver used further down
        // takes collection handlers instead.
        adapter.TNotifyPropertyChanged::AddObserver(&recorder, &TRecorder::PropertyChanged);
        QObject item;

        adapter.GetSelection().Add(&item);
        QCOMPARE(recorder.Calls, QStringList{QStringLiteral("Selection")});
        QCOMPARE(adapter.GetSelection().Count(), 1);

        recorder.Calls.clear();
        // Nothing changes inside this bracket, so opening and closing it must not be reported as a
        // selection change.
        adapter.GetSelection().BeginUpdate();
        adapter.GetSelection().EndUpdate();
        QVERIFY(recorder.Calls.isEmpty());

        adapter.GetSelection().Extract(&item);
        QCOMPARE(recorder.Calls, QStringList{QStringLiteral("Selection")});
    }

    void DoesNotOwnTheSelectedItems()
    {
        QObject item;
        {
            // The adapter lives in an inner scope so that it is destroyed before the item. The
            // item is on the stack, so an adapter that deleted its selection would corrupt memory
            // here.
            TFixtureAdapter adapter;
            adapter.GetSelection().Add(&item);
            adapter.GetSelection().Clear();
        }
        QCOMPARE(item.objectName(), QString()); // still alive: clearing and freeing left it alone
    }

    void CallsEachObserverAsOftenAsItWasAdded()
    {
        TFixtureAdapter adapter;
        TRecorder recorder;
        QObject item;
        item.setObjectName(QStringLiteral("t1"));
        const auto handler = TQeltCollectionNotifyEvent::FromMethod(&recorder, &TRecorder::Structure);
        adapter.AddObserver(handler);
        adapter.AddObserver(handler);
        // The handler was added twice and is not merged into one entry, so a single notification
        // arrives twice.
        adapter.NotifyObservers(&item, TQeltCollectionNotification::qnAdded);
        QCOMPARE(recorder.Calls, (QStringList{QStringLiteral("adapter:t1:0"), QStringLiteral("adapter:t1:0")}));

        recorder.Calls.clear();
        // Takes away one of the two registrations, so the next notification arrives once; the
        // second removal below leaves none.
        adapter.RemoveObserver(handler);
        adapter.NotifyObservers(&item, TQeltCollectionNotification::qnRemoved);
        QCOMPARE(recorder.Calls, QStringList{QStringLiteral("adapter:t1:1")});

        recorder.Calls.clear();
        adapter.RemoveObserver(handler);
        adapter.NotifyObservers(&item, TQeltCollectionNotification::qnRemoved);
        QVERIFY(recorder.Calls.isEmpty());
    }

    void RaisesTextChangeAndPaintNowOnlyWhenAssigned()
    {
        TFixtureAdapter adapter;
        TRecorder recorder;
        QObject item;
        item.setObjectName(QStringLiteral("t1"));
        // No handler is assigned yet, so both calls must pass without effect. The final
        // comparison, which expects just two entries, would show a stray call.
        adapter.DoTextChange(&item);
        adapter.DoPaintNow(&item);
        // The lambda holds the recorder by reference, so the event may be raised only while the
        // recorder is alive.
        adapter.SetOnTextChange(
            TTextChangeEvent(&recorder, "text", [&](QObject *s, QObject *i) { recorder.Text(s, i); }));
        adapter.SetOnPaintNow(TTextChangeEvent(&recorder, "paint", [&](QObject *s, QObject *i) {
            recorder.Calls << QStringLiteral("paint:") + i->objectName();
            Q_UNUSED(s);
        }));
        adapter.DoTextChange(&item);
        adapter.DoPaintNow(&item);
        QCOMPARE(recorder.Calls, (QStringList{QStringLiteral("text:adapter:t1"), QStringLiteral("paint:t1")}));
        QVERIFY(adapter.GetOnTextChange().IsAssigned());
    }
};

QTEST_GUILESS_MAIN(TTreeViewAdapterTest)
#include "TTreeViewAdapterTest.moc"
