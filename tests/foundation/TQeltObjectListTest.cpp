/*
 * Pins down the behaviour of an observable object list: which notifications an operation sends and
 * in what order, who frees the items, and when their property changes are passed on. A typical
 * test fills a TFixtureItemList through FillList, attaches a TListRecorder afterwards so that the
 * filling is not logged, runs one operation and compares the log and the remaining names.
 * Ownership matters throughout: an owning list deletes its items and reports their changes, a
 * non-owning one does neither, and CopyFrom takes the setting over from its source.
 */
#include "foundation/TQeltObjectList.h"

#include "TObjectModelFixtures.h"
#include "foundation/TRtti.h"

#include <QPointer>
#include <QTest>

#include <stdexcept>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Gives the words the expected logs are written in. There is no default branch, so a compiler can
// warn about a missing enumerator; a value outside the cases gives an empty string.
QString ActionName(TQeltCollectionNotification action)
{
    switch (action) {
    case TQeltCollectionNotification::qnAdded:
        return QStringLiteral("added");
    case TQeltCollectionNotification::qnRemoved:
        return QStringLiteral("removed");
    case TQeltCollectionNotification::qnExtracted:
        return QStringLiteral("extracted");
    case TQeltCollectionNotification::qnModified:
        return QStringLiteral("modified");
    case TQeltCollectionNotification::qnListModified:
        return QStringLiteral("list modified");
    case TQeltCollectionNotification::qnBeginUpdate:
        return QStringLiteral("begin update");
    case TQeltCollectionNotification::qnEndUpdate:
        return QStringLiteral("end update");
    }
    return QString();
}

/// Records every notification as "<action>" or "<action> <item name>".
class TListRecorder : public QObject
{
    Q_OBJECT
public:
    // Logs before it throws, so a failing observer still leaves its entry. The name is read at the
    // moment of the call: a removed item must still be alive then, and a rename shows the new
    // name, as in "modified changed". A null item logs the action alone.
    void Changed(QObject *sender, QObject *item, TQeltCollectionNotification action)
    {
        LastSender = sender;
        Log.append(item ? ActionName(action) + QLatin1Char(' ') + item->property("Name").toString()
                        : ActionName(action));
        if (ThrowOn && *ThrowOn == action)
            throw std::runtime_error("observer failed");
    }

    QStringList Log;
    // Overwritten by each call, so it holds the sender of the latest notification.
    QObject *LastSender = nullptr;
    // While this is empty, Changed does not throw.
    std::optional<TQeltCollectionNotification> ThrowOn;
};

std::unique_ptr<TFixtureItem> Item(const QString &name)
{
    auto item = std::make_unique<TFixtureItem>();
    item->SetName(name);
    return item;
}

// Takes the route that fits the list: an owning list receives the unique_ptr, a non-owning one a
// released raw pointer, since it refuses a unique_ptr with an exception. A non-owning list does
// not free what it is given here.
void FillList(TFixtureItemList &list, const QStringList &names)
{
    for (const QString &name : names) {
        if (list.OwnsObjects())
            list.Add(Item(name));
        else
            list.Add(Item(name).release());
    }
}

// Reads the names through the property system because the base list hands out plain QObject
// pointers; the result keeps the order of the list.
QStringList Names(const TQeltObjectListBase &list)
{
    QStringList names;
    for (QObject *item : list.Objects())
        names.append(item->property("Name").toString());
    return names;
}

} // namespace

class TQeltObjectListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ReportsChangesInOrder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("notifications");
        QTest::addColumn<QStringList>("itemsAfter");
        const QStringList abc{"a", "b", "c"};
        // Outside an update, add, insert, remove and extract send a single item notification;
        // delete adds "list modified" to its own, and exchange sends "list modified" alone.
        QTest::newRow("add") << QStringLiteral("add") << QStringList{"added d"} << QStringList{"a", "b", "c", "d"};
        QTest::newRow("insert") << QStringLiteral("insert") << QStringList{"added d"}
                                << QStringList{"d", "a", "b", "c"};
        QTest::newRow("delete") << QStringLiteral("delete") << QStringList{"removed b", "list modified"}
                                << QStringList{"a", "c"};
        QTest::newRow("remove") << QStringLiteral("remove") << QStringList{"removed b"} << QStringList{"a", "c"};
        // An item that is not in the list is still announced as removed, while Remove returns -1
        // and the contents stay as they were.
        QTest::newRow("remove an item not in the list")
            << QStringLiteral("remove absent") << QStringList{"removed x"} << abc;
        QTest::newRow("extract") << QStringLiteral("extract") << QStringList{"extracted b"} << QStringList{"a", "c"};
        QTest::newRow("exchange") << QStringLiteral("exchange") << QStringList{"list modified"}
                                  << QStringList{"c", "b", "a"};
        // The items leave from last to first, and the whole clear counts as one update with one
        // "list modified" before its end.
        QTest::newRow("clear") << QStringLiteral("clear") << QStringList{"begin update", "removed c",     "removed b",
                                                                         "removed a",    "list modified", "end update"}
                               << QStringList();
        // Nothing was removed, so "list modified" is absent, but the update brackets still come.
        QTest::newRow("clear an empty list")
            << QStringLiteral("clear empty") << QStringList{"begin update", "end update"} << QStringList();
        QTest::newRow("item property change") << QStringLiteral("modify") << QStringList{"modified a"} << abc;
        QTest::newRow("empty update") << QStringLiteral("empty update") << QStringList{"begin update", "end update"}
                                      << abc;
        // Two BeginUpdate calls give one "begin update", and the inner EndUpdate sends nothing;
        // "list modified" comes once, when the outer EndUpdate takes the lock from 1 to 0.
        QTest::newRow("nested update with an addition")
            << QStringLiteral("nested add") << QStringList{"begin update", "added d", "list modified", "end update"}
            << QStringList{"a", "b", "c", "d"};
        // Inside an update the item's own "modified a" is not sent; the closing "list modified"
        // stands for it.
        QTest::newRow("nested update with an item property change")
            << QStringLiteral("nested modify") << QStringList{"begin update", "list modified", "end update"} << abc;
        QTest::newRow("delete inside an update")
            << QStringLiteral("update delete")
            << QStringList{"begin update", "removed a", "list modified", "end update"} << QStringList{"b", "c"};
        QTest::newRow("exchange inside an update")
            << QStringLiteral("update exchange") << QStringList{"begin update", "list modified", "end update"}
            << QStringList{"b", "a", "c"};
        // Without a BeginUpdate the call has no effect: no notification, and the lock must stay at
        // 0 instead of going to -1.
        QTest::newRow("unmatched end update") << QStringLiteral("unmatched end") << QStringList() << abc;
        // The old items go from last to first, then the new ones come in source order, inside a
        // single update.
        QTest::newRow("copy from another owning list")
            << QStringLiteral("copy") << QStringList{"begin update", "removed c", "removed b",     "removed a",
                                                     "added x",      "added y",   "list modified", "end update"}
            << QStringList{"x", "y"};
    }
    void ReportsChangesInOrder()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, notifications);
        QFETCH(QStringList, itemsAfter);
        TFixtureItemList list;
        if (operation != QLatin1String("clear empty"))
            FillList(list, {"a", "b", "c"});
        TFixtureItemList source;
        FillList(source, {"x", "y"});
        std::unique_ptr<TFixtureItem> outsider = Item(QStringLiteral("x"));
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Changed);

        std::unique_ptr<TFixtureItem> extracted;
        if (operation == QLatin1String("add")) {
            QCOMPARE(list.Add(Item(QStringLiteral("d"))), 3);
        } else if (operation == QLatin1String("insert")) {
            list.Insert(0, Item(QStringLiteral("d")));
        } else if (operation == QLatin1String("delete")) {
            list.Delete(1);
        } else if (operation == QLatin1String("remove")) {
            QCOMPARE(list.Remove(list.Items(1)), 1);
        } else if (operation == QLatin1String("remove absent")) {
            QCOMPARE(list.Remove(outsider.get()), -1);
        } else if (operation == QLatin1String("extract")) {
            // Extract hands the item back to the caller, even from an owning list; the unique_ptr
            // frees it at the end, and reading its name relies on it still being alive.
            extracted.reset(list.Extract(list.Items(1)));
            QCOMPARE(extracted->Name(), QStringLiteral("b"));
        } else if (operation == QLatin1String("exchange")) {
            list.Exchange(0, 2);
        } else if (operation.startsWith(QLatin1String("clear"))) {
            list.Clear();
        } else if (operation == QLatin1String("modify")) {
            list.Items(0)->SetSize(99);
        } else if (operation == QLatin1String("empty update")) {
            list.BeginUpdate();
            list.EndUpdate();
        } else if (operation.startsWith(QLatin1String("nested"))) {
            list.BeginUpdate();
            list.BeginUpdate();
            if (operation == QLatin1String("nested add"))
                list.Add(Item(QStringLiteral("d")));
            else
                list.Items(0)->SetSize(99);
            list.EndUpdate();
            QCOMPARE(list.UpdateLock(), 1);
            list.EndUpdate();
        } else if (operation.startsWith(QLatin1String("update"))) {
            list.BeginUpdate();
            if (operation == QLatin1String("update delete"))
                list.Delete(0);
            else
                list.Exchange(0, 1);
            list.EndUpdate();
        } else if (operation == QLatin1String("unmatched end")) {
            list.EndUpdate();
        } else if (operation == QLatin1String("copy")) {
            list.CopyFrom(source);
        }
        QCOMPARE(recorder.Log, notifications);
        QCOMPARE(Names(list), itemsAfter);
        QCOMPARE(list.UpdateLock(), 0);
        if (!recorder.Log.isEmpty())
            QCOMPARE(recorder.LastSender, &list);
    }

    void FreesItemsOnlyWhenOwning_data()
    {
        QTest::addColumn<bool>("owning");
        QTest::addColumn<QString>("operation");
        for (bool owning : {true, false})
            for (const char *operation : {"delete", "remove", "clear", "destroy list", "set item"})
                QTest::addRow("%s, %s", owning ? "owning" : "not owning", operation)
                    << owning << QString::fromLatin1(operation);
    }
    void FreesItemsOnlyWhenOwning()
    {
        QFETCH(bool, owning);
        QFETCH(QString, operation);
        auto list = std::make_unique<TFixtureItemList>();
        list->SetOwnsObjects(owning);
        FillList(*list, {"a"});
        TFixtureItem *raw = list->Items(0);
        // QPointer turns null when the object is deleted, which shows whether the list freed it;
        // raw keeps the address for the clean-up in the non-owning rows.
        QPointer<TFixtureItem> item(raw);
        std::unique_ptr<TFixtureItem> replacement = Item(QStringLiteral("r"));
        if (operation == QLatin1String("delete"))
            list->Delete(0);
        else if (operation == QLatin1String("remove"))
            list->Remove(raw);
        else if (operation == QLatin1String("clear"))
            list->Clear();
        else if (operation == QLatin1String("destroy list"))
            list.reset();
        else
            list->SetItem(0, owning ? replacement.release() : replacement.get());
        QCOMPARE(item.isNull(), owning);
        if (!owning)
            delete raw;
    }

    void DestroyingTheListNotifiesNobody()
    {
        TListRecorder recorder;
        auto list = std::make_unique<TFixtureItemList>();
        FillList(*list, {"a", "b"});
        list->AddObserver(&recorder, &TListRecorder::Changed);
        // Destroys two owned items, yet no "removed" or update notification may go out.
        list.reset();
        QVERIFY(recorder.Log.isEmpty());
    }

    void ExtractedItemIsNeitherObservedNorFreed()
    {
        TFixtureItemList list;
        FillList(list, {"a", "b"});
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Changed);
        // The caller now owns the item. The log is cleared next to drop "extracted a", so an entry
        // after that would come from SetSize; an observer count of 0 shows that the list has let
        // go.
        std::unique_ptr<TFixtureItem> item(list.Extract(list.Items(0)));
        recorder.Log.clear();
        item->SetSize(5);
        QVERIFY(recorder.Log.isEmpty());
        QCOMPARE(item->ObserverCount(), 0);
        QCOMPARE(list.Count(), 1);
    }

    void ObservesItemsOnlyWhileOwningThem_data()
    {
        QTest::addColumn<bool>("owning");
        QTest::addColumn<QStringList>("notifications");
        QTest::newRow("owning") << true << QStringList{"modified changed"};
        QTest::newRow("not owning") << false << QStringList();
    }
    void ObservesItemsOnlyWhileOwningThem()
    {
        QFETCH(bool, owning);
        QFETCH(QStringList, notifications);
        // Declared before the list so that a non-owning list is destroyed while the item still
        // exists.
        std::unique_ptr<TFixtureItem> item = Item(QStringLiteral("a"));
        TFixtureItemList list(owning);
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Changed);
        list.Add(owning ? item.release() : item.get());
        recorder.Log.clear();
        list.Items(0)->SetName(QStringLiteral("changed"));
        list.Items(0)->SetName(QStringLiteral("changed")); // no change, no announcement
        QCOMPARE(recorder.Log, notifications);
    }

    void SetItemReplacesSilentlyWithoutObservingTheNewItem()
    {
        TFixtureItemList list;
        FillList(list, {"a"});
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Changed);
        TFixtureItem *replacement = Item(QStringLiteral("r")).release();
        // SetItem sends nothing, and unlike Add it does not start observing the item, so the
        // SetSize that follows goes unreported although the list owns the replacement.
        static_cast<IObjectList &>(list).SetItem(0, replacement);
        replacement->SetSize(3);
        QVERIFY(recorder.Log.isEmpty());
        QCOMPARE(static_cast<IObjectList &>(list).GetItem(0), replacement);
    }

    void CopiesClonesOrReferencesByOwnership_data()
    {
        QTest::addColumn<bool>("sourceOwns");
        QTest::newRow("from an owning list: clones") << true;
        QTest::newRow("from a non-owning list: the same objects") << false;
    }
    void CopiesClonesOrReferencesByOwnership()
    {
        QFETCH(bool, sourceOwns);
        TFixtureItemList source(sourceOwns);
        FillList(source, {"x", "y"});
        source.Items(1)->SetTags({QStringLiteral("t")});
        // Starts with the opposite ownership, so the check below proves that CopyFrom takes over
        // the source's setting.
        TFixtureItemList copy(!sourceOwns);
        FillList(copy, {"old"});
        copy.CopyFrom(source);
        QCOMPARE(copy.OwnsObjects(), sourceOwns);
        QCOMPARE(copy.Count(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(copy.Items(i) == source.Items(i), !sourceOwns);
            QVERIFY(ObjectsEqual(copy.Items(i), source.Items(i)));
        }
        QVERIFY(ObjectsEqual(&copy, &source));
        if (!sourceOwns) {
            // Source and copy point to the same two items here. They are deleted once, through
            // source, so the copy must not own them, or its destructor would free them again.
            copy.SetOwnsObjects(false);
            for (TFixtureItem *item : source)
                delete item;
        }
    }

    void CopyFromItselfKeepsTheItems()
    {
        TFixtureItemList list;
        FillList(list, {"a", "b"});
        // An ordinary copy removes the target's items first, which here would destroy the source
        // too, so copying onto itself must leave the list as it is.
        list.CopyFrom(list);
        QCOMPARE(Names(list), (QStringList{"a", "b"}));
    }

    void ClonesAListThroughItsPublishedCopy()
    {
        TFixtureItemList list;
        FillList(list, {"a", "b"});
        std::unique_ptr<TFixtureItemList> copy = CloneObject(list);
        // The clone must have the exact class of the original list, and its items must be new
        // objects with equal content.
        QCOMPARE(copy->metaObject(), &TFixtureItemList::staticMetaObject);
        QCOMPARE(copy->Count(), 2);
        QVERIFY(copy->Items(0) != list.Items(0));
        QVERIFY(ObjectsEqual(copy.get(), &list));
    }

    void FailingObserverInterruptsTheOperation_data()
    {
        QTest::addColumn<int>("throwOn");
        QTest::addColumn<int>("countAfter");
        // Delete announces the removal before taking the item out, so an exception there leaves
        // both items; "list modified" comes afterwards, when one of the two is left.
        QTest::newRow("on removal: the item stays") << int(TQeltCollectionNotification::qnRemoved) << 2;
        QTest::newRow("on the list change: the item is gone") << int(TQeltCollectionNotification::qnListModified) << 1;
    }
    void FailingObserverInterruptsTheOperation()
    {
        QFETCH(int, throwOn);
        QFETCH(int, countAfter);
        TFixtureItemList list;
        FillList(list, {"a", "b"});
        TListRecorder recorder;
        recorder.ThrowOn = TQeltCollectionNotification(throwOn);
        list.AddObserver(&recorder, &TListRecorder::Changed);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, list.Delete(0));
        QCOMPARE(list.Count(), countAfter);
    }

    void ObserversAreCalledAsRegisteredWhenTheNotificationStarts()
    {
        TFixtureItemList list;
        TListRecorder late;
        QStringList log;
        // Registers another observer while a notification is running. It must not be called for
        // "a", since it was not registered when that notification started; for "b" it is. The
        // lambda then adds it a second time, which has no effect, so late logs one entry.
        list.AddObserver({nullptr, "adds late", [&](QObject *, QObject *, TQeltCollectionNotification) {
                              log.append(QStringLiteral("early"));
                              list.AddObserver(&late, &TListRecorder::Changed);
                          }});
        list.Add(Item(QStringLiteral("a")));
        QCOMPARE(log, QStringList{QStringLiteral("early")});
        QVERIFY(late.Log.isEmpty());
        list.Add(Item(QStringLiteral("b")));
        QCOMPARE(late.Log, QStringList{QStringLiteral("added b")});
    }

    void ObserverIdentityAndRemoval()
    {
        TFixtureItemList list;
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Changed);
        // The same object and method count as one observer: two additions give one log entry, and
        // one removal is enough to silence it.
        list.AddObserver(&recorder, &TListRecorder::Changed);
        list.Add(Item(QStringLiteral("a")));
        QCOMPARE(recorder.Log.size(), 1);
        list.RemoveObserver(&recorder, &TListRecorder::Changed);
        list.Add(Item(QStringLiteral("b")));
        QCOMPARE(recorder.Log.size(), 1);
    }

    void DestroyedObserverIsNotCalled()
    {
        TFixtureItemList list;
        auto recorder = std::make_unique<TListRecorder>();
        list.AddObserver(recorder.get(), &TListRecorder::Changed);
        // The list must pass over an observer whose object is gone; otherwise the Add that follows
        // would call into a deleted recorder.
        recorder.reset();
        list.Add(Item(QStringLiteral("a")));
        QCOMPARE(list.Count(), 1);
    }

    void TypedListAcceptsOnlyItsItemClass_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("itemClassAfter");
        QTest::newRow("descendant") << QStringLiteral("TFixtureDerivedItem") << QStringLiteral("TFixtureDerivedItem");
        QTest::newRow("unrelated class") << QStringLiteral("TFixtureLink") << QStringLiteral("TFixtureItem");
        QTest::newRow("QObject") << QStringLiteral("QObject") << QStringLiteral("TFixtureItem");
        // The null string is not a key in the class table of the test, so value() gives a null
        // pointer.
        QTest::newRow("null") << QString() << QStringLiteral("TFixtureItem");
    }
    void TypedListAcceptsOnlyItsItemClass()
    {
        QFETCH(QString, className);
        QFETCH(QString, itemClassAfter);
        const QHash<QString, const QMetaObject *> classes = {
            {QStringLiteral("TFixtureDerivedItem"), &TFixtureDerivedItem::staticMetaObject},
            {QStringLiteral("TFixtureLink"), &TFixtureLink::staticMetaObject},
            {QStringLiteral("QObject"), &QObject::staticMetaObject}};
        TFixtureItemList list;
        QCOMPARE(ClassNameOf(*list.ItemClass()), QStringLiteral("TFixtureItem"));
        // An unsuitable class is turned down without an exception, and the item class stays
        // TFixtureItem.
        list.SetItemClass(classes.value(className));
        QCOMPARE(ClassNameOf(*list.ItemClass()), itemClassAfter);
        TQeltObjectListBase untyped;
        QCOMPARE(untyped.ItemClass(), &QObject::staticMetaObject);
    }

    void RejectsBadIndexesAndUnownedHandOver()
    {
        TFixtureItemList list;
        FillList(list, {"a"});
        // With one item the valid index is 0, so 1 is already past the end.
        QCOMPARE(ExceptionChain([&] { list.Items(1); }), QStringList{QStringLiteral("List index out of bounds (1)")});
        QCOMPARE(ExceptionChain([&] { list.Delete(-1); }),
                 QStringList{QStringLiteral("List index out of bounds (-1)")});
        QCOMPARE(ExceptionChain([&] { list.Insert(3, Item(QStringLiteral("z"))); }),
                 QStringList{QStringLiteral("List index out of bounds (3)")});
        TFixtureItemList unowned(false);
        // Passing a unique_ptr hands over ownership, which a non-owning list cannot take, so the
        // call raises and the list stays empty; FillList uses the raw-pointer Add for such lists.
        QCOMPARE(ExceptionChain([&] { unowned.Add(Item(QStringLiteral("b"))); }),
                 QStringList{QStringLiteral("The list does not own its items")});
        QCOMPARE(unowned.Count(), 0);
    }

    void SortsWithoutNotifying()
    {
        TFixtureItemList list;
        FillList(list, {"c", "a", "b"});
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Changed);
        // The comparison gets base pointers and reads Name by property; it has to be a strict
        // less-than. Reordering sends nothing here, not even the "list modified" that Exchange
        // sends.
        list.Sort([](const QObject *x, const QObject *y) {
            return x->property("Name").toString() < y->property("Name").toString();
        });
        QCOMPARE(Names(list), (QStringList{"a", "b", "c"}));
        QVERIFY(recorder.Log.isEmpty());
    }
};

// The .moc include that follows is needed because the recorder and the test class, both with
// Q_OBJECT, are declared in a .cpp file.
QTEST_GUILESS_MAIN(TQeltObjectListTest)
#include "TQeltObjectListTest.moc"
