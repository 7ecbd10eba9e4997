/*
 * Checks how a list of view models keeps its selection in step with the Selected flags of its
 * items, whether the change starts at an item, at the list, or when an item leaves. The fixture
 * builds a list from a string of letters and turns the outcome back into strings, so a case reads
 * as a few short texts. The list's selection and the flags are checked separately, because several
 * items can be flagged while the list names just one as selected. Observers are attached after the
 * fixture is built, so they record only the step under test.
 */
#include "ui/TViewModelList.h"

#include "TRecorder.h"
#include "ui/TPropertyBinding.h"

#include <QTest>

using namespace Tallowin;

namespace ViewModelListFixtures {

using Tallowin::Test::TRecorder;

/// A view showing which tab is current.
class TTabHost : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TViewModel *Current READ Current WRITE SetCurrent)
public:
    TViewModel *Current() const { return FCurrent; }
    void SetCurrent(TViewModel *value) { FCurrent = value; }

private:
    // Borrowed, not owned: the models belong to the list, so the pointer is valid only while the
    // binding keeps it up to date.
    TViewModel *FCurrent = nullptr;
};

/// A list of view models named "A", "B", ...; the letters in selected start selected (set before
/// each is added, in list order).
struct TListFixture
{
    // Letters are matched by title, so names must not repeat a letter. With names "ABC" and
    // selected "AC", A and C are added flagged and B is not.
    explicit TListFixture(const QString &names, const QString &selected = QString())
    {
        for (const QChar name : names) {
            auto model = std::make_unique<TViewModel>();
            model->SetTitle(name);
            // Must come before Add, so that the list meets an item that is already flagged. With
            // "AC" the first flagged item, A, becomes the selection while C keeps its flag.
            model->SetSelected(selected.contains(name));
            List.Add(std::move(model));
        }
    }
    // Finds the first item with this title, or null when there is none. Most tests call through
    // the result directly, so they must ask for a letter that is still in the list.
    TViewModel *Item(const QString &name) const
    {
        for (TViewModel *model : List) {
            if (model->Title() == name) {
                return model;
            }
        }
        return nullptr;
    }
    // Joins the titles of the flagged items in list order, so "AC" means that both A and C are
    // flagged whichever of them the list has selected.
    QString SelectedFlags() const
    {
        QString flags;
        for (TViewModel *model : List) {
            if (model->Selected()) {
                flags += model->Title();
            }
        }
        return flags;
    }
    QString SelectionName() const { return List.Selected() ? List.Selected()->Title() : QStringLiteral("none"); }

    TViewModelList List;
};

} // namespace ViewModelListFixtures

using namespace ViewModelListFixtures;

class TViewModelListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void EmptyListHasNoSelection()
    {
        TListFixture fixture(QStringLiteral(""));
        QCOMPARE(fixture.List.Selected(), nullptr);
        // An item that is not flagged must not become the selection merely by being the first one
        // in the list.
        fixture.List.Add(std::make_unique<TViewModel>());
        QCOMPARE(fixture.List.Selected(), nullptr);
    }

    void TracksSelectionThroughItems_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("initiallySelected");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("flags");
        // Counts notifications from the list itself, not from its items.
        QTest::addColumn<int>("listNotifications");

        QTest::newRow("first selection") << "AB"
                                         << ""
                                         << "A" << true << "A"
                                         << "A" << 1;
        // Flagging B must also clear A, so the flags end as "B" and not "AB". Two items change,
        // but the list reports once.
        QTest::newRow("second item takes over") << "AB"
                                                << "A"
                                                << "B" << true << "B"
                                                << "B" << 1;
        QTest::newRow("deselecting the only selected") << "AB"
                                                       << "A"
                                                       << "A" << false << "none"
                                                       << "" << 1;
        // Both A and C start flagged with A selected. When A gives up its flag, the list moves on
        // to C instead of ending without a selection.
        QTest::newRow("deselecting falls to the next selected") << "ABC"
                                                                << "AC"
                                                                << "A" << false << "C"
                                                                << "C" << 1;
        // B is already unselected, so its setter changes nothing and the list has nothing to
        // report.
        QTest::newRow("deselecting an unselected item") << "AB"
                                                        << "A"
                                                        << "B" << false << "A"
                                                        << "A" << 0;
    }
    void TracksSelectionThroughItems()
    {
        QFETCH(QString, names);
        QFETCH(QString, initiallySelected);
        QFETCH(QString, changed);
        QFETCH(bool, value);
        QFETCH(QString, selection);
        QFETCH(QString, flags);
        QFETCH(int, listNotifications);
        TListFixture fixture(names, initiallySelected);
        TRecorder recorder;
        fixture.List.AddObserver(TPropertyChangedEvent::FromMethod(&recorder, &TRecorder::Changed));

        // Only the item is touched here; the list has to learn of the change by watching its
        // items.
        fixture.Item(changed)->SetSelected(value);

        QCOMPARE(fixture.SelectionName(), selection);
        QCOMPARE(fixture.SelectedFlags(), flags);
        QCOMPARE(recorder.Names.size(), listNotifications);
    }

    // Adding a flagged item differs from flagging one that is already in the list: the existing
    // selection stays, and the new item keeps its own flag as well.
    void SelectedItemAddedAfterSelectedOneDoesNotTakeSelection()
    {
        TListFixture fixture(QStringLiteral("A"), QStringLiteral("A"));
        auto late = std::make_unique<TViewModel>();
        late->SetSelected(true);
        // Keeps a plain pointer for the check below, because the unique_ptr is empty once the list
        // has taken the item.
        TViewModel *lateItem = late.get();
        fixture.List.Add(std::move(late));
        QCOMPARE(fixture.SelectionName(), QStringLiteral("A"));
        QVERIFY(lateItem->Selected());
    }

    // Separate recorders for the list and the three items show who reported what, which a shared
    // one would blur.
    void AssigningSelectionNotifiesEachChangedItemAndTheListOnce()
    {
        TListFixture fixture(QStringLiteral("ABC"), QStringLiteral("A"));
        TRecorder list;
        TRecorder a;
        TRecorder b;
        TRecorder c;
        fixture.List.AddObserver(TPropertyChangedEvent::FromMethod(&list, &TRecorder::Changed));
        fixture.Item(QStringLiteral("A"))->AddObserver(&a, &TRecorder::Changed);
        fixture.Item(QStringLiteral("B"))->AddObserver(&b, &TRecorder::Changed);
        fixture.Item(QStringLiteral("C"))->AddObserver(&c, &TRecorder::Changed);

        // A goes from true to false and C from false to true, so both report once. B stays false
        // and must remain silent.
        fixture.List.SetSelected(fixture.Item(QStringLiteral("C")));

        QCOMPARE(fixture.SelectedFlags(), QStringLiteral("C"));
        QCOMPARE(a.Names, QStringList{"Selected"});
        QCOMPARE(b.Names, QStringList());
        QCOMPARE(c.Names, QStringList{"Selected"});
        QCOMPARE(list.Names, QStringList{"Selected"});
        // The sender must be the list, not the item whose flag changed, because observers of the
        // list read the selection from the sender.
        QCOMPARE(list.Senders, QList<QObject *>{&fixture.List});
    }

    void AssigningCurrentSelectionNotifiesNothing()
    {
        TListFixture fixture(QStringLiteral("AB"), QStringLiteral("A"));
        TRecorder list;
        fixture.List.AddObserver(TPropertyChangedEvent::FromMethod(&list, &TRecorder::Changed));
        fixture.List.SetSelected(fixture.Item(QStringLiteral("A")));
        QCOMPARE(list.Names, QStringList());
    }

    void AssigningNoSelectionClearsEveryItem()
    {
        // C is flagged without being the selection, so clearing only the selected item would leave
        // "C" behind.
        TListFixture fixture(QStringLiteral("ABC"), QStringLiteral("AC"));
        fixture.List.SetSelected(nullptr);
        QCOMPARE(fixture.SelectedFlags(), QString());
        QCOMPARE(fixture.List.Selected(), nullptr);
    }

    void SelectedIsPublishedByName()
    {
        TListFixture fixture(QStringLiteral("AB"));
        // setProperty returns true only for a declared property whose type accepts the value, so
        // this also checks that the pointer type converts.
        QVERIFY(fixture.List.setProperty("Selected", QVariant::fromValue(fixture.Item(QStringLiteral("B")))));
        QCOMPARE(fixture.SelectionName(), QStringLiteral("B"));
        QCOMPARE(fixture.List.property("Selected").value<TViewModel *>(), fixture.Item(QStringLiteral("B")));
    }

    // The first column picks the way the item leaves the list. The rows with "AC" check that C
    // takes over when A goes, except for Clear, which leaves nothing to take over.
    void LeavingItemGivesUpTheSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("initiallySelected");
        QTest::addColumn<QString>("selection");

        QTest::newRow("removed, none left selected") << "Remove"
                                                     << "A"
                                                     << "none";
        QTest::newRow("removed, another selected") << "Remove"
                                                   << "AC"
                                                   << "C";
        QTest::newRow("deleted, none left selected") << "Delete"
                                                     << "A"
                                                     << "none";
        QTest::newRow("deleted, another selected") << "Delete"
                                                   << "AC"
                                                   << "C";
        QTest::newRow("extracted") << "Extract"
                                   << "A"
                                   << "none";
        QTest::newRow("cleared") << "Clear"
                                 << "AC"
                                 << "none";
    }
    void LeavingItemGivesUpTheSelection()
    {
        QFETCH(QString, how);
        QFETCH(QString, initiallySelected);
        QFETCH(QString, selection);
        TListFixture fixture(QStringLiteral("ABC"), initiallySelected);
        // Holds for "A" and "AC" alike, so in each row the item that leaves is the current
        // selection.
        QCOMPARE(fixture.SelectionName(), QStringLiteral("A"));
        TRecorder list;
        fixture.List.AddObserver(TPropertyChangedEvent::FromMethod(&list, &TRecorder::Changed));
        TViewModel *first = fixture.Item(QStringLiteral("A"));
        // Extract hands the item back to the caller, and this pointer then deletes it at the end
        // of the test. For the other ways it stays null.
        std::unique_ptr<TViewModel> extracted;

        if (how == QLatin1String("Remove")) {
            fixture.List.Remove(first);
        } else if (how == QLatin1String("Delete")) {
            // Index 0 is A, because the fixture adds the letters in order.
            fixture.List.Delete(0);
        } else if (how == QLatin1String("Extract")) {
            extracted.reset(fixture.List.Extract(first));
        } else {
            fixture.List.Clear();
        }

        QCOMPARE(fixture.SelectionName(), selection);
        // The number of notifications is left open; the test asks only that there is at least one
        // and that the last one names the selection.
        QVERIFY(!list.Names.isEmpty());
        QCOMPARE(list.Names.last(), QStringLiteral("Selected"));
    }

    void BindingFollowsTheListsSelection()
    {
        TListFixture fixture(QStringLiteral("ABC"), QStringLiteral("A"));
        TTabHost host;
        TPropertyBinding binder;
        binder.Add(&fixture.List, QStringLiteral("Selected"), &host, QStringLiteral("Current"));
        // Adding the binding copies the current value at once, before any change has been
        // reported.
        QCOMPARE(host.Current(), fixture.Item(QStringLiteral("A")));
        fixture.Item(QStringLiteral("B"))->SetSelected(true);
        QCOMPARE(host.Current(), fixture.Item(QStringLiteral("B")));
        // B is removed while selected. A lost its flag when B took over, so there is no flagged
        // item to fall back to and the host ends with null.
        fixture.List.Remove(fixture.Item(QStringLiteral("B")));
        QCOMPARE(host.Current(), nullptr);
    }

    void ObserverOfTheListDropsOutWhenDestroyed()
    {
        TListFixture fixture(QStringLiteral("AB"));
        {
            TRecorder gone;
            // The recorder is destroyed at the end of this scope without being removed from the
            // list. The change below would call into a dead object if the list still held the
            // handler.
            fixture.List.AddObserver(TPropertyChangedEvent::FromMethod(&gone, &TRecorder::Changed));
        }
        fixture.Item(QStringLiteral("B"))->SetSelected(true);
        QCOMPARE(fixture.SelectionName(), QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(TViewModelListTest)
#include "TViewModelListTest.moc"
