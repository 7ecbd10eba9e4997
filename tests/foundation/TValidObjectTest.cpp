/*
 * Checks that a bare address can be told apart as live, destroyed, allocated but not constructed,
 * or unknown, each with its own numbered message. The tests keep addresses past the end of their
 * objects, but only compare them or pass them to the checks. A destroyed heap object stays marked
 * in a quarantine until enough later ones have been destroyed, after which its address is unknown
 * again. Several tests start with a stale message text, so that a successful check has to clear
 * it.
 */
#include "foundation/TValidObject.h"

#include <QTest>

using namespace Tallowin;

namespace {

// Carried through the data table as int and cast back in the test.
enum class TState { Live, Nil, Destroyed, Allocated, Unknown };

// Fails in its own constructor body, when the TValidObject base is already complete. The language
// then runs the base destructor and the matching operator delete before the exception leaves the
// new expression.
struct TFailing : public TValidObject
{
    TFailing()
    {
        // A new expression that throws gives its caller no pointer, so the address is kept here
        // for the test.
        Address = this;
        throw std::runtime_error("constructor failed");
    }
    static inline const void *Address = nullptr;
};

} // namespace

class TValidObjectTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ChecksByState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        QTest::newRow("live") << int(TState::Live) << true << QString();
        // This message carries neither of the two names passed in, unlike the other failures.
        QTest::newRow("nil") << int(TState::Nil) << false << QStringLiteral("Error 100223. Accessing nil object.");
        QTest::newRow("destroyed") << int(TState::Destroyed) << false
                                   << QStringLiteral("Error 100224. Accessing destroyed object. [Grid] [Refresh]");
        QTest::newRow("allocated, not constructed")
            << int(TState::Allocated) << false
            << QStringLiteral("Error 100225. Accessing uninitialized object. [Grid] [Refresh]");
        QTest::newRow("never an object") << int(TState::Unknown) << false
                                         << QStringLiteral(
                                                "Error 100226. Accessing uninitialized object. [Grid] [Refresh]");
    }
    void ChecksByState()
    {
        QFETCH(int, state);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        TValidObject live;
        int notAnObject = 0;
        // Calls the allocation function alone, with no constructor, which leaves an address in the
        // state between allocated and live.
        void *allocated = TValidObject::operator new(sizeof(TValidObject));
        const void *destroyed = nullptr;
        {
            // Deleted before the check in every row, so that the address already carries its mark
            // when it is needed.
            auto *object = new TValidObject;
            destroyed = object;
            delete object;
        }
        const void *address = nullptr;
        switch (TState(state)) {
        case TState::Live:
            address = &live;
            break;
        case TState::Nil:
            break;
        case TState::Destroyed:
            address = destroyed;
            break;
        case TState::Allocated:
            address = allocated;
            break;
        case TState::Unknown:
            // A local int did not come from the class's operator new and had no constructor of the
            // class run on it, so nothing is known about its address.
            address = &notAnObject;
            break;
        }
        QString text = QStringLiteral("stale");
        QCOMPARE(TValidObject::CheckObjectAt(address, QStringLiteral("Grid"), QStringLiteral("Refresh"), text), valid);
        QCOMPARE(text, message);
        // Pairs with the direct operator new above. There is no destructor call, because no object
        // was ever constructed there.
        TValidObject::operator delete(allocated, sizeof(TValidObject));
    }

    void LiveObjectChecksItselfAsValid()
    {
        TValidObject object;
        QString message = QStringLiteral("stale");
        QVERIFY(object.CheckObject(QStringLiteral("a"), QStringLiteral("b"), message));
        QVERIFY(message.isEmpty());
    }

    void MarkedAddressIsNotReusedUntilItLeavesTheQuarantine()
    {
        auto *first = new TValidObject;
        const void *address = first;
        delete first;
        // While marked, neither new valid objects nor plain objects of that size get the address.
        std::vector<std::unique_ptr<TValidObject>> valid;
        std::vector<std::unique_ptr<QObject>> plain;
        // The vectors keep all these objects alive, so each pass needs fresh memory, and an
        // address released too early would be likely to turn up.
        for (int i = 0; i < 64; ++i) {
            valid.push_back(std::make_unique<TValidObject>());
            plain.push_back(std::make_unique<QObject>());
            QVERIFY(valid.back().get() != address);
            QVERIFY(plain.back().get() != address);
        }
        QString message;
        QVERIFY(!TValidObject::CheckObjectAt(address, QString(), QString(), message));
        QVERIFY(message.startsWith(QLatin1String("Error 100224.")));

        // Once as many later objects are destroyed as the quarantine holds, the address is released
        // and unknown again.
        for (std::size_t i = 0; i < TValidObject::QuarantineCapacity; ++i)
            delete new TValidObject;
        QVERIFY(!TValidObject::IsKnownAddress(address));
        QVERIFY(!TValidObject::CheckObjectAt(address, QStringLiteral("a"), QStringLiteral("b"), message));
        QCOMPARE(message, QStringLiteral("Error 100226. Accessing uninitialized object. [a] [b]"));
        // The two checks differ on an unknown address: CheckObjectAt refuses it, while
        // IsValidObject accepts it, since it has to accept plain QObjects as well.
        QVERIFY(IsValidObject(reinterpret_cast<const QObject *>(address), QString(), QString()));
    }

    void DestroyedMemberLeavesNoMark()
    {
        struct THolder
        {
            // As a member it does not come from TValidObject's operator new. There is no block of
            // its own to hold back, so its mark has to vanish with it; otherwise whatever reuses
            // the memory would be taken for a destroyed object.
            TValidObject Member;
        };
        auto holder = std::make_unique<THolder>();
        const void *address = &holder->Member;
        QVERIFY(TValidObject::IsKnownAddress(address));
        holder.reset(); // the holder's memory goes back to the allocator at once
        QVERIFY(!TValidObject::IsKnownAddress(address));
    }

    void ObjectWhoseConstructorFailedChecksAsDestroyed()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, new TFailing);
        QString message;
        QVERIFY(!TValidObject::CheckObjectAt(TFailing::Address, QStringLiteral("x"), QStringLiteral("y"), message));
        // Destroyed rather than uninitialized, because the base had been constructed and was
        // destroyed again during unwinding.
        QCOMPARE(message, QStringLiteral("Error 100224. Accessing destroyed object. [x] [y]"));
    }

    void IsValidObjectAnswersForAnyObject_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        QTest::newRow("null counts as valid") << QStringLiteral("null") << true << QString();
        QTest::newRow("plain QObject counts as valid") << QStringLiteral("plain") << true << QString();
        QTest::newRow("live valid object") << QStringLiteral("live") << true << QString();
        QTest::newRow("destroyed valid object")
            << QStringLiteral("destroyed") << false
            << QStringLiteral("Error 100224. Accessing destroyed object. [TView] [Model]");
    }
    void IsValidObjectAnswersForAnyObject()
    {
        QFETCH(QString, kind);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        QObject plain;
        TValidObject live;
        auto *dying = new TValidObject;
        const QObject *destroyed = dying;
        delete dying;
        // All four kinds are built in every row and the row picks one by name. A name missing from
        // the hash would also give null, which counts as valid.
        const QHash<QString, const QObject *> objects = {{QStringLiteral("null"), nullptr},
                                                         {QStringLiteral("plain"), &plain},
                                                         {QStringLiteral("live"), &live},
                                                         {QStringLiteral("destroyed"), destroyed}};
        QString text = QStringLiteral("stale");
        QCOMPARE(IsValidObject(objects.value(kind), QStringLiteral("TView"), QStringLiteral("Model"), &text), valid);
        QCOMPARE(text, message);
        // The message pointer may be left out, and the answer must depend neither on it nor on the
        // names.
        QCOMPARE(IsValidObject(objects.value(kind), QString(), QString()), valid);
    }
};

QTEST_GUILESS_MAIN(TValidObjectTest)
#include "TValidObjectTest.moc"
