/*
 * Exercises creating, copying, cloning and comparing QObjects through their meta-objects. Small
 * classes declared here supply constructors that creation must accept or refuse, while the shared
 * fixtures supply properties of many types, nested objects, lists and references. FillItem and
 * FillOwner give objects known values, and Mutate then changes one copy so that a comparison has a
 * known answer. Failures are checked as whole chains of messages, outermost first, so both the
 * wrapping text and the cause are fixed by these tests.
 */
#include "foundation/TRtti.h"

#include "TObjectModelFixtures.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Its constructor is visible to the meta-object but takes two arguments, which puts it outside
// what creation by class accepts.
class TTwoArguments : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE TTwoArguments(int a, int b) : FSum(a + b) {}
    int FSum = 0;
};

// The implicit constructor is not marked Q_INVOKABLE, so the meta-object lists no constructor
// although plain C++ code can create the class.
class TNoInvokableConstructor : public QObject
{
    Q_OBJECT
};

// One parameter, but of a value type: there is no null to pass for it, unlike for the pointer in
// TOwnerArgument.
class TIntArgument : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TIntArgument(int value) : FValue(value) {}
    int FValue = 0;
};

class TOwnerArgument : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOwnerArgument(Tallowin::Test::TFixtureItem *owner) : FOwner(owner) {}
    // The constructor's initializer replaces this non-null value, so a null FOwner seen by a test
    // must have come in as the argument.
    TFixtureItem *FOwner = reinterpret_cast<TFixtureItem *>(1);
};

/// Counts its live instances so that a failed clone can be shown to free what it made.
class TCountedUnsupported : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QPoint Position READ Position WRITE SetPosition)
public:
    Q_INVOKABLE TCountedUnsupported() { ++Live; }
    ~TCountedUnsupported() override { --Live; }
    QPoint Position() const { return {}; }
    void SetPosition(const QPoint &) {}
    // Inline static, so it is shared by all instances; tests compare it before and after, with
    // their own source object included in the count.
    static inline int Live = 0;
};

// Maps the names used in table rows to meta-objects, since rows carry strings. An unlisted name
// yields a null pointer and the callers dereference the result at once, so a new row needs its
// class entered here first.
const QMetaObject *ClassByName(const QString &name)
{
    static const QHash<QString, const QMetaObject *> classes = {
        {QStringLiteral("TFixtureItem"), &TFixtureItem::staticMetaObject},
        {QStringLiteral("TFixtureDerivedItem"), &TFixtureDerivedItem::staticMetaObject},
        {QStringLiteral("TFixtureItemList"), &TFixtureItemList::staticMetaObject},
        {QStringLiteral("TFixtureOwner"), &TFixtureOwner::staticMetaObject},
        {QStringLiteral("TFixtureLink"), &TFixtureLink::staticMetaObject},
        {QStringLiteral("TTwoArguments"), &TTwoArguments::staticMetaObject},
        {QStringLiteral("TNoInvokableConstructor"), &TNoInvokableConstructor::staticMetaObject},
        {QStringLiteral("TIntArgument"), &TIntArgument::staticMetaObject},
        {QStringLiteral("TOwnerArgument"), &TOwnerArgument::staticMetaObject},
    };
    return classes.value(name);
}

// Gives the item's properties recognisable values, so that one skipped in a copy shows up; a fresh
// item has Size 0, for example, and gets 7 here.
void FillItem(TFixtureItem &item, const QString &name)
{
    item.SetName(name);
    item.SetSize(7);
    item.SetRatio(0.25);
    item.SetKind(TFixtureItem::TKind::Special);
    item.SetTags({QStringLiteral("a"), QStringLiteral("b")});
    item.SetStamp(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), Qt::UTC));
    item.SetExtra(QVariant(42));
    // 2 to the power of 40 is 1099511627776, too large for 32 bits, so a copy that passes through
    // a plain int would lose it.
    item.SetBig(Q_INT64_C(1) << 40);
}

// Fills the nested item in place and adds two list items, "id" at index 0 and "total" at index 1.
// Mutate addresses both indexes, and several tests expect exactly these names and this count.
void FillOwner(TFixtureOwner &owner)
{
    owner.SetTitle(QStringLiteral("orders"));
    FillItem(*owner.Detail(), QStringLiteral("detail"));
    for (const QString &name : {QStringLiteral("id"), QStringLiteral("total")}) {
        auto item = std::make_unique<TFixtureItem>();
        FillItem(*item, name);
        // The list takes over ownership here; the local pointer is empty afterwards.
        owner.Items()->Add(std::move(item));
    }
}

// Changes one thing of an owner, named by a table row.
void Mutate(TFixtureOwner &owner, const QString &mutation)
{
    // A name that matches no branch leaves the owner as it was filled. The "nothing changed" row
    // depends on that, but a misspelt mutation would also pass silently and then fail in the
    // comparison.
    if (mutation == QLatin1String("title")) {
        owner.SetTitle(QStringLiteral("invoices"));
    } else if (mutation == QLatin1String("detail name")) {
        owner.Detail()->SetName(QStringLiteral("other"));
    } else if (mutation == QLatin1String("detail ratio")) {
        owner.Detail()->SetRatio(0.5);
    } else if (mutation == QLatin1String("detail kind")) {
        owner.Detail()->SetKind(TFixtureItem::TKind::Plain);
    } else if (mutation == QLatin1String("detail tags reordered")) {
        owner.Detail()->SetTags({QStringLiteral("b"), QStringLiteral("a")});
    } else if (mutation == QLatin1String("detail tags emptied")) {
        owner.Detail()->SetTags({});
    } else if (mutation == QLatin1String("detail stamp")) {
        // One millisecond is the smallest step a QDateTime can hold, so a comparison rounded to
        // seconds would miss this change.
        owner.Detail()->SetStamp(owner.Detail()->Stamp().addMSecs(1));
    } else if (mutation == QLatin1String("detail big")) {
        owner.Detail()->SetBig(owner.Detail()->Big() + 1);
    } else if (mutation == QLatin1String("detail extra")) {
        owner.Detail()->SetExtra(QVariant(43));
    } else if (mutation == QLatin1String("item added")) {
        owner.Items()->Add(std::make_unique<TFixtureItem>());
    } else if (mutation == QLatin1String("item removed")) {
        // Removes "total" and leaves one item against two in the unchanged owner.
        owner.Items()->Delete(1);
    } else if (mutation == QLatin1String("item property")) {
        owner.Items()->Items(1)->SetSize(8);
    } else if (mutation == QLatin1String("items exchanged")) {
        // Both lists keep the same two items, now "total" before "id", so the difference is in
        // their order alone.
        owner.Items()->Exchange(0, 1);
    } else if (mutation == QLatin1String("title and item")) {
        owner.SetTitle(QStringLiteral("invoices"));
        owner.Items()->Items(0)->SetName(QStringLiteral("key"));
    }
}

} // namespace

class TRttiTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void CreatesInstanceOfExactlyTheClass_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("parameterless through default parent") << QStringLiteral("TFixtureItem");
        QTest::newRow("descendant") << QStringLiteral("TFixtureDerivedItem");
        QTest::newRow("typed list") << QStringLiteral("TFixtureItemList");
        QTest::newRow("owner with nested objects") << QStringLiteral("TFixtureOwner");
        QTest::newRow("plain QObject descendant") << QStringLiteral("TFixtureLink");
        // TOwnerArgument has no parameterless constructor; creation has to call the one with a
        // pointer and pass null.
        QTest::newRow("single class-typed parameter given null") << QStringLiteral("TOwnerArgument");
    }
    void CreatesInstanceOfExactlyTheClass()
    {
        QFETCH(QString, className);
        const QMetaObject *classRef = ClassByName(className);
        std::unique_ptr<QObject> instance = CreateInstanceByRtti(*classRef);
        QVERIFY(instance);
        // Comparing meta-object addresses demands the exact class; an instance of an ancestor or
        // descendant would fail.
        QCOMPARE(instance->metaObject(), classRef);
        // A parent would delete the object as well, while the unique_ptr already owns it.
        QVERIFY(!instance->parent());
        // The cast gives null for the other rows, which have no FOwner to check.
        if (auto *withOwner = qobject_cast<TOwnerArgument *>(instance.get()))
            QCOMPARE(withOwner->FOwner, nullptr);
    }

    void RaisesWhenNoConstructorQualifies_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("two parameters") << QStringLiteral("TTwoArguments");
        QTest::newRow("no invokable constructor") << QStringLiteral("TNoInvokableConstructor");
        QTest::newRow("one parameter of a value type") << QStringLiteral("TIntArgument");
    }
    void RaisesWhenNoConstructorQualifies()
    {
        QFETCH(QString, className);
        const QMetaObject *classRef = ClassByName(className);
        // A list with one entry also shows that the error arrives unwrapped, with no outer message
        // around it.
        QCOMPARE(ExceptionChain([&] { CreateInstanceByRtti(*classRef); }),
                 QStringList{QStringLiteral("Constructor not found for class ") + className});
    }

    // The source can be built directly, but cloning needs a second instance made through the
    // meta-object. It therefore stops with the same message as plain creation, before any property
    // is copied.
    void CloneOfAClassWithOnlyATwoParameterConstructorRaises()
    {
        TTwoArguments source(1, 2);
        QCOMPARE(ExceptionChain([&] { CloneObject(source); }),
                 QStringList{QStringLiteral("Constructor not found for class TTwoArguments")});
    }

    void CopiesEveryReadWriteProperty()
    {
        TFixtureItem source;
        FillItem(source, QStringLiteral("name"));
        TFixtureItem dest;
        // Takes existing objects on both sides and creates neither, unlike CloneObject.
        CopyPublishedProperties(source, dest);
        QCOMPARE(dest.Name(), QStringLiteral("name"));
        QCOMPARE(dest.Size(), 7);
        QCOMPARE(dest.Ratio(), 0.25);
        QCOMPARE(dest.Kind(), TFixtureItem::TKind::Special);
        QCOMPARE(dest.Tags(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(dest.Stamp(), source.Stamp());
        QCOMPARE(dest.Extra(), QVariant(42));
        QCOMPARE(dest.Big(), Q_INT64_C(1) << 40);
        QVERIFY(ObjectsEqual(&source, &dest));
    }

    // The destination may be a descendant of the source's class. The source's properties are
    // written, while Note, which the source does not have, keeps its value.
    void CopiesIntoADescendantAndKeepsItsOwnProperties()
    {
        TFixtureItem source;
        FillItem(source, QStringLiteral("base"));
        TFixtureDerivedItem dest;
        dest.SetNote(QStringLiteral("kept"));
        CopyPublishedProperties(source, dest);
        QCOMPARE(dest.Name(), QStringLiteral("base"));
        QCOMPARE(dest.Note(), QStringLiteral("kept"));
    }

    // The reverse of the descendant case: a descendant cannot be copied into its ancestor, nor
    // into a class outside its line.
    void RefusesDestinationsOutsideTheSourceClass_data()
    {
        QTest::addColumn<bool>("toAncestor");
        QTest::addColumn<QString>("message");
        QTest::newRow("ancestor") << true << QStringLiteral("Cannot copy TFixtureDerivedItem to TFixtureItem");
        QTest::newRow("unrelated") << false << QStringLiteral("Cannot copy TFixtureDerivedItem to TFixtureLink");
    }
    void RefusesDestinationsOutsideTheSourceClass()
    {
        QFETCH(bool, toAncestor);
        QFETCH(QString, message);
        TFixtureDerivedItem source;
        FillItem(source, QStringLiteral("source"));
        TFixtureItem ancestor;
        ancestor.SetName(QStringLiteral("untouched"));
        TFixtureLink unrelated;
        // The two operands have unrelated types, so one is cast to QObject explicitly and the
        // conditional can then convert the other to the same reference type.
        QObject &dest = toAncestor ? static_cast<QObject &>(ancestor) : unrelated;
        QCOMPARE(ExceptionChain([&] { CopyPublishedProperties(source, dest); }), QStringList{message});
        // The source holds "source" and 7. Finding the old name and Size 0 shows that the refusal
        // comes before the first property is written.
        QCOMPARE(ancestor.Name(), QStringLiteral("untouched"));
        QCOMPARE(ancestor.Size(), 0);
    }

    // A property that cannot be copied ends the operation with two messages: the outer names class
    // and property, the inner gives the reason. Nothing is rolled back, so Before has already
    // arrived as 5 and a caller has to expect a partly filled destination.
    void WrapsAFailingPropertyAndKeepsTheEarlierOnes()
    {
        TFixtureUnsupported source;
        source.SetBefore(5);
        TFixtureUnsupported dest;
        QCOMPARE(ExceptionChain([&] { CopyPublishedProperties(source, dest); }),
                 (QStringList{QStringLiteral("Can not copy property TFixtureUnsupported.Position"),
                              QStringLiteral("Unsupported property type: Position")}));
        QCOMPARE(dest.Before(), 5);
    }

    void CopiesObjectPropertiesAsReferences()
    {
        TFixtureItem target;
        TFixtureLink source;
        source.SetTarget(&target);
        TFixtureLink dest;
        CopyPublishedProperties(source, dest);
        // Compares addresses: both links now point at the one target, which the test itself owns,
        // and no copy of it was made.
        QCOMPARE(dest.Target(), &target);
    }

    // In contrast to a link's target, an owner's nested objects are its own. Assigning them
    // transfers their contents, so the destination ends up with equal items at other addresses.
    void CopiesNestedObjectsAndListItemsThroughTheirSetters()
    {
        TFixtureOwner source;
        FillOwner(source);
        TFixtureOwner dest;
        CopyPublishedProperties(source, dest);
        QCOMPARE(dest.Title(), QStringLiteral("orders"));
        QCOMPARE(dest.Detail()->Name(), QStringLiteral("detail"));
        QCOMPARE(dest.Items()->Count(), 2);
        // Different addresses show that the list made items of its own; sharing them would give
        // one item two owners.
        QVERIFY(dest.Items()->Items(0) != source.Items()->Items(0));
        QCOMPARE(dest.Items()->Items(1)->Name(), QStringLiteral("total"));
        QVERIFY(ObjectsEqual(&source, &dest));
    }

    // Checks both halves of a clone: it equals the source at first, and a later change to it does
    // not reach the source.
    void ClonesIntoAnEqualIndependentObject()
    {
        TFixtureOwner source;
        FillOwner(source);
        std::unique_ptr<TFixtureOwner> copy = CloneObject(source);
        QVERIFY(copy);
        QCOMPARE(copy->metaObject(), &TFixtureOwner::staticMetaObject);
        QVERIFY(ObjectsEqual(&source, copy.get()));
        QVERIFY(copy->Detail() != source.Detail());
        // Renames the first item in the copy; the source must still say "id", and the two must
        // stop being equal.
        copy->Items()->Items(0)->SetName(QStringLiteral("changed"));
        QCOMPARE(source.Items()->Items(0)->Name(), QStringLiteral("id"));
        QVERIFY(!ObjectsEqual(&source, copy.get()));
    }

    void FailedCloneFreesTheNewObject()
    {
        TCountedUnsupported source;
        QCOMPARE(TCountedUnsupported::Live, 1);
        QCOMPARE(ExceptionChain([&] { CloneObject(source); }),
                 (QStringList{QStringLiteral("Can not copy property TCountedUnsupported.Position"),
                              QStringLiteral("Unsupported property type: Position")}));
        // The message chain shows the failure came while copying Position, when the new object
        // already existed. The count back at 1, the source alone, shows that object was destroyed
        // on the way out.
        QCOMPARE(TCountedUnsupported::Live, 1);
    }

    // Each row names a mutation and the top-level properties expected in the result. A change deep
    // inside is reported under the owner's own property: a new name in the nested item gives
    // "Detail", a changed list item gives "Items".
    void ComparesDeeplyAndListsTheDifferences_data()
    {
        QTest::addColumn<QString>("mutation");
        QTest::addColumn<QStringList>("differences");
        const QStringList detail{QStringLiteral("Detail")};
        const QStringList items{QStringLiteral("Items")};
        QTest::newRow("nothing changed") << QString() << QStringList();
        QTest::newRow("own string") << QStringLiteral("title") << QStringList{QStringLiteral("Title")};
        QTest::newRow("nested string") << QStringLiteral("detail name") << detail;
        QTest::newRow("nested double") << QStringLiteral("detail ratio") << detail;
        QTest::newRow("nested enumeration") << QStringLiteral("detail kind") << detail;
        QTest::newRow("nested date-time") << QStringLiteral("detail stamp") << detail;
        QTest::newRow("nested 64-bit") << QStringLiteral("detail big") << detail;
        QTest::newRow("nested variant") << QStringLiteral("detail extra") << detail;
        // Order counts in string lists: "a", "b" and "b", "a" are different values.
        QTest::newRow("string list in another order") << QStringLiteral("detail tags reordered") << detail;
        QTest::newRow("string list emptied") << QStringLiteral("detail tags emptied") << detail;
        QTest::newRow("list item added") << QStringLiteral("item added") << items;
        QTest::newRow("list item removed") << QStringLiteral("item removed") << items;
        QTest::newRow("list item property") << QStringLiteral("item property") << items;
        QTest::newRow("list items in another order") << QStringLiteral("items exchanged") << items;
        // Two changes give two names, and they follow the order of declaration, not the order in
        // which differences happen to be found.
        QTest::newRow("two properties, in declaration order")
            << QStringLiteral("title and item") << QStringList{QStringLiteral("Title"), QStringLiteral("Items")};
    }
    void ComparesDeeplyAndListsTheDifferences()
    {
        QFETCH(QString, mutation);
        QFETCH(QStringList, differences);
        TFixtureOwner a;
        TFixtureOwner b;
        FillOwner(a);
        FillOwner(b);
        Mutate(b, mutation);
        QCOMPARE(ObjectsEqual(&a, &b), differences.isEmpty());
        // Swapped arguments must give the same answer; an added item, say, has to be noticed
        // whichever side is the longer.
        QCOMPARE(ObjectsEqual(&b, &a), differences.isEmpty());
        // Starts with an entry already in the list to show that names are appended and that
        // earlier contents are kept.
        QStringList names{QStringLiteral("earlier")};
        ListDifferentProperties(&a, &b, names);
        QCOMPARE(names, QStringList{QStringLiteral("earlier")} + differences);
    }

    void ComparesEdgeCases_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<QStringList>("differences");
        QTest::newRow("same object") << QStringLiteral("same") << true << QStringList();
        QTest::newRow("both null") << QStringLiteral("null null") << true << QStringList();
        // Null against an object is unequal, yet no property can be named, so the list stays
        // empty. Callers cannot take an empty list as proof of equality.
        QTest::newRow("null and object") << QStringLiteral("null object") << false << QStringList();
        QTest::newRow("object and null") << QStringLiteral("object null") << false << QStringList();
        // Objects of different classes are reported with the single entry "ClassType" instead of
        // property names, even when one class descends from the other.
        QTest::newRow("different classes")
            << QStringLiteral("classes") << false << QStringList{QStringLiteral("ClassType")};
        QTest::newRow("two empty lists") << QStringLiteral("empty lists") << true << QStringList();
        // The lists differ in their items, not in a published property, so here too inequality
        // comes without a name.
        QTest::newRow("empty and filled list") << QStringLiteral("empty filled") << false << QStringList();
        QTest::newRow("read-only property ignored") << QStringLiteral("read-only") << true << QStringList();
    }
    void ComparesEdgeCases()
    {
        QFETCH(QString, pair);
        QFETCH(bool, equal);
        QFETCH(QStringList, differences);
        TFixtureItem item;
        TFixtureDerivedItem derived;
        TFixtureItemList emptyA;
        TFixtureItemList emptyB;
        TFixtureItemList filled;
        filled.Add(std::make_unique<TFixtureItem>());
        TFixtureItem readA;
        TFixtureItem readB;
        readA.Computed(); // the read-only counter now differs between the two
        const QHash<QString, std::pair<const QObject *, const QObject *>> pairs = {
            {QStringLiteral("same"), {&item, &item}},
            {QStringLiteral("null null"), {nullptr, nullptr}},
            {QStringLiteral("null object"), {nullptr, &item}},
            {QStringLiteral("object null"), {&item, nullptr}},
            {QStringLiteral("classes"), {&item, &derived}},
            {QStringLiteral("empty lists"), {&emptyA, &emptyB}},
            {QStringLiteral("empty filled"), {&emptyA, &filled}},
            {QStringLiteral("read-only"), {&readA, &readB}},
        };
        // An unknown key would give a pair of two null pointers and behave like the "null null"
        // row, so names in the rows and in the table must match.
        const auto [a, b] = pairs.value(pair);
        QCOMPARE(ObjectsEqual(a, b), equal);
        QStringList names;
        ListDifferentProperties(a, b, names);
        QCOMPARE(names, differences);
    }

    // Each link targets itself, so following Target from a and b leads straight back to the same
    // pair. The comparison has to recognise this and call them equal. The second half makes sure
    // that targets are really looked into: two links to items with different names are unequal.
    void ComparesCyclicReferencesWithoutEndlessRecursion()
    {
        TFixtureLink a;
        TFixtureLink b;
        a.SetTarget(&a);
        b.SetTarget(&b);
        QVERIFY(ObjectsEqual(&a, &b));
        TFixtureItem x;
        TFixtureItem y;
        y.SetName(QStringLiteral("y"));
        TFixtureLink c;
        TFixtureLink d;
        c.SetTarget(&x);
        d.SetTarget(&y);
        QVERIFY(!ObjectsEqual(&c, &d));
    }

    // A property type that cannot be compared raises an error instead of counting as equal or
    // different, and both comparison functions give the same chain. The inner message has no
    // property name here, unlike the one from copying.
    void WrapsAFailingComparison()
    {
        TFixtureUnsupported a;
        TFixtureUnsupported b;
        const QStringList expected{QStringLiteral("Can not compare property TFixtureUnsupported.Position"),
                                   QStringLiteral("Unsupported property type")};
        QCOMPARE(ExceptionChain([&] { ObjectsEqual(&a, &b); }), expected);
        QCOMPARE(ExceptionChain([&] {
                     QStringList names;
                     ListDifferentProperties(&a, &b, names);
                 }),
                 expected);
    }

    void FindsPublishedPropertyTypes_data()
    {
        QTest::addColumn<QString>("propertyName");
        QTest::addColumn<QString>("typeName");
        QTest::newRow("string") << QStringLiteral("Name") << QStringLiteral("QString");
        // The type name is fully qualified, with namespaces and enclosing class, whereas
        // ClassNameOf drops the namespace.
        QTest::newRow("enumeration") << QStringLiteral("Kind") << QStringLiteral("Tallowin::Test::TFixtureItem::TKind");
        QTest::newRow("read-only") << QStringLiteral("Computed") << QStringLiteral("int");
        // An empty expected name stands for an invalid QMetaType: an unknown property is answered
        // that way and raises nothing.
        QTest::newRow("missing") << QStringLiteral("Missing") << QString();
        // QObject declares objectName itself, and inherited properties at that level are left out
        // of the lookup.
        QTest::newRow("QObject's own name is not published") << QStringLiteral("objectName") << QString();
        QTest::newRow("case matters") << QStringLiteral("name") << QString();
    }
    void FindsPublishedPropertyTypes()
    {
        QFETCH(QString, propertyName);
        QFETCH(QString, typeName);
        TFixtureItem item;
        const QMetaType type = GetPropertyTypeInfo(item, propertyName);
        QCOMPARE(type.isValid(), !typeName.isEmpty());
        if (type.isValid())
            QCOMPARE(QString::fromLatin1(type.name()), typeName);
    }

    // The meta-object's own className contains the namespace, so it has to be cut off; QObject has
    // none and must come through unchanged.
    void NamesClassesWithoutTheirNamespace()
    {
        QCOMPARE(ClassNameOf(TFixtureItem::staticMetaObject), QStringLiteral("TFixtureItem"));
        QCOMPARE(ClassNameOf(QObject::staticMetaObject), QStringLiteral("QObject"));
    }
};

QTEST_GUILESS_MAIN(TRttiTest)
#include "TRttiTest.moc"
