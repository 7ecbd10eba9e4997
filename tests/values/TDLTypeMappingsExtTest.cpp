// The settings' editable type-mapping list: item notifications, the Ensure operations that
// run after loading the settings, copies into connections and sorting.
#include "values/TDLTypeMappingsExt.h"

#include "foundation/ECustomException.h"
#include "values/TDLTypeMappings.h"

#include <QTest>

using namespace Tallowin;
using enum Tallowin::TFieldType;

namespace {

// Records property names announced by an item.
class TPropertyRecorder : public QObject
{
public:
    // Names are kept in the order of arrival, repeats included, so a comparison checks sequence
    // and number of the announcements as well.
    void Changed(QObject *, const QString &propertyName) { Names.append(propertyName); }
    QStringList Names;
};

// Records list notifications by name.
class TListRecorder : public QObject
{
public:
    void Notified(QObject *, QObject *, TQeltCollectionNotification action)
    {
        // Indexed by the numeric value of the notification, so the texts must stand in the order
        // of the enumerators. A new enumerator needs its text here, or the index runs past the
        // array.
        static const char *names[] = {"Added",        "Removed",     "Extracted", "Modified",
                                      "ListModified", "BeginUpdate", "EndUpdate"};
        Actions.append(QString::fromLatin1(names[static_cast<int>(action)]));
    }
    QStringList Actions;
};

QStringList DeclaredTypes(const TDLTypeMappingsExt &list)
{
    QStringList result;
    for (const TDLTypeMappingExt *item : list)
        result.append(item->DeclaredType());
    return result;
}

// What the settings do after reading their file.
void AfterSettingsLoad(TDLTypeMappingsExt &list)
{
    // Only an empty list takes over the whole default table; Assign replaces what a list holds, so
    // calling it on a filled one would lose the user's entries.
    if (list.Count() == 0)
        list.Assign(DefaultTypeMappings());
    // Adds just the declared types that are still absent. After the Assign above it finds nothing
    // to add.
    list.EnsureFrom(&DefaultTypeMappings());
    list.EnsureSQLiteTypeMappings();
    // Sorting comes last because both Ensure calls append their new entries at the end.
    list.Sort();
}

} // namespace

// Checks the editable list and its items from the observers' side as well as by content. The
// recorders above turn callbacks into string lists, which makes the order of notifications part of
// what is tested.
class TDLTypeMappingsExtTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ItemAnnouncesOnlyRealChanges_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("announced");

        QTest::newRow("same declared type") << "DeclaredType" << QVariant(QStringLiteral("TEXT")) << QStringList();
        QTest::newRow("new declared type")
            << "DeclaredType" << QVariant(QStringLiteral("CLOB")) << QStringList{"DeclaredType"};
        QTest::newRow("same data type") << "DataType" << QVariant::fromValue(ftWideString) << QStringList();
        QTest::newRow("new data type") << "DataType" << QVariant::fromValue(ftWideMemo) << QStringList{"DataType"};
        // The display name is compared by the field type it stands for or at least without regard
        // to case, so another spelling of the current type is no change.
        QTest::newRow("same display type in another case")
            << "DisplayType" << QVariant(QStringLiteral("widestring")) << QStringList();
        // Setting the display name changes the data type underneath, and the item announces both,
        // DataType first. Setting DataType directly, as in the row above, announces that one name
        // only.
        QTest::newRow("new display type")
            << "DisplayType" << QVariant(QStringLiteral("WideMemo")) << QStringList{"DataType", "DisplayType"};
        // An unknown name is not refused: the type falls from ftWideString to ftUnknown, which is
        // a real change and is announced like one.
        QTest::newRow("unknown display type")
            << "DisplayType" << QVariant(QStringLiteral("Gizmo")) << QStringList{"DataType", "DisplayType"};
    }

    void ItemAnnouncesOnlyRealChanges()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QStringList, announced);

        TDLTypeMappingExt item(QStringLiteral("TEXT"), ftWideString);
        TPropertyRecorder recorder;
        item.AddObserver(&recorder, &TPropertyRecorder::Changed);
        // For a name that is no declared property, setProperty would create a dynamic property and
        // return false. The check therefore also proves that the property exists and took the
        // value.
        QVERIFY(item.setProperty(property.toLatin1().constData(), value));
        QCOMPARE(recorder.Names, announced);
    }

    void ItemShowsItsTypeByDisplayName()
    {
        TDLTypeMappingExt item(QStringLiteral("TEXT"), ftWideString);
        QCOMPARE(item.DisplayType(), QStringLiteral("WideString"));
        item.SetDisplayType(QStringLiteral("blob"));
        QCOMPARE(item.DataType(), ftBlob);
        // Set as "blob", read back as "Blob": the getter gives the display name of the field type,
        // not the text that was passed in.
        QCOMPARE(item.property("DisplayType").toString(), QStringLiteral("Blob"));
        item.SetDisplayType(QStringLiteral("nonsense"));
        QCOMPARE(item.DataType(), ftUnknown);
    }

    void AddsUpperCasedEntriesAndRefusesDuplicates()
    {
        TDLTypeMappingsExt list;
        list.AddTypeMapping(QStringLiteral("myType"), ftInteger);
        QCOMPARE(list.Items(0)->DeclaredType(), QStringLiteral("MYTYPE"));
        QCOMPARE(list.FindDeclaredType(QStringLiteral("MyType")), list.Items(0));
        QCOMPARE(list.FindDeclaredType(QStringLiteral("other")), nullptr);
        // "myType" was stored as MYTYPE, so this is a duplicate. It throws even though the data
        // type differs, and the count below shows that nothing was added.
        QVERIFY_THROWS_EXCEPTION(ECustomException, list.AddTypeMapping(QStringLiteral("MYTYPE"), ftBlob));
        QCOMPARE(list.Count(), 1);
    }

    void EnsureKeepsExistingEntries()
    {
        TDLTypeMappingsExt list;
        list.AddTypeMapping(QStringLiteral("TEXT"), ftWideMemo);
        // "text" matches the existing TEXT whatever its case. The entry keeps ftWideMemo, and the
        // ftWideString given here is dropped without an exception, unlike in AddTypeMapping.
        list.EnsureTypeMapping(QStringLiteral("text"), ftWideString);
        list.EnsureTypeMapping(QStringLiteral("extra"), ftBlob);
        QCOMPARE(DeclaredTypes(list), (QStringList{"TEXT", "EXTRA"}));
        QCOMPARE(list.Items(0)->DataType(), ftWideMemo);
    }

    void EnsuresEveryDefaultInOneUpdate()
    {
        TDLTypeMappingsExt list;
        // The default table maps INT to ftLargeint, so ftInteger surviving the call shows that the
        // entry was not overwritten.
        list.AddTypeMapping(QStringLiteral("INT"), ftInteger);
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Notified);
        list.EnsureFrom(&DefaultTypeMappings());

        QCOMPARE(list.Count(), DefaultTypeMappings().Count());
        QCOMPARE(list.FindDeclaredType(QStringLiteral("INT"))->DataType(), ftInteger);
        QCOMPARE(recorder.Actions.first(), QStringLiteral("BeginUpdate"));
        // One "Added" for each default except INT, which was there already: 49 for a table of 50.
        QCOMPARE(recorder.Actions.count(QStringLiteral("Added")), DefaultTypeMappings().Count() - 1);
        // The summary notification comes once the entries are in, just before the update ends.
        // Observers can wait for it instead of reacting to each "Added".
        QCOMPARE(recorder.Actions.mid(recorder.Actions.size() - 2), (QStringList{"ListModified", "EndUpdate"}));

        recorder.Actions.clear();
        // A null source is allowed and does nothing; not even BeginUpdate is sent.
        list.EnsureFrom(nullptr);
        QCOMPARE(recorder.Actions, QStringList());
    }

    void EnsuresTheTypesSQLiteNames()
    {
        TDLTypeMappingsExt list;
        list.AddTypeMapping(QStringLiteral("REAL"), ftCurrency);
        list.EnsureSQLiteTypeMappings();
        // REAL stays in front with its own type, and the five absent names are appended in this
        // fixed order.
        QCOMPARE(DeclaredTypes(list), (QStringList{"REAL", "INT", "INTEGER", "TEXT", "BLOB", "ANY"}));
        QCOMPARE(list.Items(0)->DataType(), ftCurrency);
        QCOMPARE(list.FindDeclaredType(QStringLiteral("INT"))->DataType(), ftLargeint);
        QCOMPARE(list.FindDeclaredType(QStringLiteral("BLOB"))->DataType(), ftBlob);
        QCOMPARE(list.FindDeclaredType(QStringLiteral("ANY"))->DataType(), ftWideString);
    }

    void LoadingSettingsKeepsUserChangesAndAddsMissingDefaults_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("declaredType");
        QTest::addColumn<TFieldType>("expected");

        // Each text is a declared type and a display name joined by "=". Display names have no
        // "ft" prefix, so WideMemo stands for ftWideMemo.
        const QStringList changed = {"TEXT=WideMemo", "INT=Integer", "MYTYPE=Blob"};
        QTest::newRow("changed TEXT kept") << changed << "TEXT" << ftWideMemo;
        QTest::newRow("changed INT kept") << changed << "INT" << ftInteger;
        QTest::newRow("user entry kept") << changed << "MYTYPE" << ftBlob;
        QTest::newRow("missing JSONB added") << changed << "JSONB" << ftBlob;
        QTest::newRow("empty list rebuilt") << QStringList() << "GUID" << ftGuid;
    }

    void LoadingSettingsKeepsUserChangesAndAddsMissingDefaults()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, declaredType);
        QFETCH(TFieldType, expected);

        TDLTypeMappingsExt list;
        for (const QString &entry : stored) {
            // Items are built and filled first, then handed to the list, which takes ownership
            // through the unique_ptr. AddTypeMapping would check for duplicates and change the
            // case.
            auto item = std::make_unique<TDLTypeMappingExt>();
            item->SetDeclaredType(entry.section(u'=', 0, 0));
            item->SetDisplayType(entry.section(u'=', 1, 1));
            list.Add(std::move(item));
        }
        AfterSettingsLoad(list);

        QVERIFY(list.FindDeclaredType(declaredType));
        QCOMPARE(list.FindDeclaredType(declaredType)->DataType(), expected);
        // TEXT and INT replace their defaults and only MYTYPE is extra, which makes 50 + 1 = 51.
        // The empty list ends up with the 50 defaults alone.
        QCOMPARE(list.Count(), DefaultTypeMappings().Count() + (stored.isEmpty() ? 0 : 1));
        QStringList sorted = DeclaredTypes(list);
        // This comparison is case-sensitive while the list sorts without regard to case. The two
        // agree here because all the names are in upper case.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(DeclaredTypes(list), sorted);
    }

    void SortsByDeclaredTypeIgnoringCase()
    {
        TDLTypeMappingsExt list;
        // Add keeps the names as given, without the upper-casing of AddTypeMapping; the mixed case
        // is needed for this test.
        for (const char *name : {"b", "C", "a", "DOUBLE PRECISION", "DOUBLE", "B_2"})
            list.Add(std::make_unique<TDLTypeMappingExt>(QString::fromLatin1(name), ftBlob));
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Notified);
        list.Sort();
        // A name that is the beginning of another comes first: b before B_2, DOUBLE before DOUBLE
        // PRECISION.
        QCOMPARE(DeclaredTypes(list), (QStringList{"a", "b", "B_2", "C", "DOUBLE", "DOUBLE PRECISION"}));
        // Sort brackets its work in an update but sends no "ListModified", whereas Exchange sends
        // just that one.
        QCOMPARE(recorder.Actions, (QStringList{"BeginUpdate", "EndUpdate"}));
    }

    void CopiesFromAndIntoRunTimeLists()
    {
        TDLTypeMappings runTime;
        runTime.AddTypeMapping(QStringLiteral("Z"), ftBlob);
        runTime.AddTypeMapping(QStringLiteral("A"), ftInteger);
        TDLTypeMappingsExt list;
        list.AddTypeMapping(QStringLiteral("OLD"), ftFloat);
        // Assign replaces the old content and keeps the source's order; it does not sort.
        list.Assign(runTime);
        QCOMPARE(DeclaredTypes(list), (QStringList{"Z", "A"}));

        // The editable list may hold what the user typed; the copy keeps it unchanged and in order.
        list.Items(1)->SetDeclaredType(QStringLiteral("lower"));
        TDLTypeMappings target;
        target.AddTypeMapping(QStringLiteral("GONE"), ftFloat);
        // The target loses GONE and receives the entries in list order. "lower" arrives in lower
        // case, so this copy does not go through the upper-casing that AddTypeMapping does.
        list.AssignTo(target);
        QCOMPARE(target.Count(), 2);
        QCOMPARE(target.Item(0)->DeclaredType, QStringLiteral("Z"));
        QCOMPARE(target.Item(0)->DataType, ftBlob);
        QCOMPARE(target.Item(1)->DeclaredType, QStringLiteral("lower"));
        QCOMPARE(target.Item(1)->DataType, ftInteger);
    }

    void CopiesAnotherEditableList()
    {
        TDLTypeMappingsExt source;
        source.AddTypeMapping(QStringLiteral("A"), ftInteger);
        source.AddTypeMapping(QStringLiteral("B"), ftBlob);
        TDLTypeMappingsExt copy;
        copy.Assign(source);
        QCOMPARE(DeclaredTypes(copy), (QStringList{"A", "B"}));
        // Different addresses show that the copy has items of its own, so editing one list leaves
        // the other alone.
        QVERIFY(copy.Items(0) != source.Items(0));
        QCOMPARE(copy.Items(1)->DataType(), ftBlob);
    }

    void AcceptsOnlyMappingItemClasses()
    {
        TDLTypeMappingsExt list;
        QCOMPARE(list.ItemClass(), &TDLTypeMappingExt::staticMetaObject);
        // QObject does not derive from the mapping item, so the call is ignored without an
        // exception and the former item class stays.
        list.SetItemClass(&QObject::staticMetaObject);
        QCOMPARE(list.ItemClass(), &TDLTypeMappingExt::staticMetaObject);
    }

    void ExchangeAnnouncesTheChange()
    {
        TDLTypeMappingsExt list;
        list.AddTypeMapping(QStringLiteral("A"), ftInteger);
        list.AddTypeMapping(QStringLiteral("B"), ftBlob);
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Notified);
        list.Exchange(0, 1);
        QCOMPARE(DeclaredTypes(list), (QStringList{"B", "A"}));
        QCOMPARE(recorder.Actions, QStringList{"ListModified"});
    }

    void ItemChangesReachTheListObservers()
    {
        TDLTypeMappingsExt list;
        list.AddTypeMapping(QStringLiteral("A"), ftInteger);
        TListRecorder recorder;
        list.AddObserver(&recorder, &TListRecorder::Notified);
        list.Items(0)->SetDisplayType(QStringLiteral("Float"));
        // One call, two notifications: the item announces DataType and then DisplayType, and the
        // list passes on each as "Modified".
        QCOMPARE(recorder.Actions, (QStringList{"Modified", "Modified"}));
    }

    void PublishesTheDataTypeAsANamedEnumeration()
    {
        const QMetaObject &meta = TDLTypeMappingExt::staticMetaObject;
        const QMetaProperty property = meta.property(meta.indexOfProperty("DataType"));
        QVERIFY(property.isEnumType());
        // Turning the value back into its key works only if the enumeration is known to the
        // meta-object system under its own names.
        QCOMPARE(QByteArray(property.enumerator().valueToKey(static_cast<int>(ftWideString))),
                 QByteArray("ftWideString"));
        // Property indexes follow the order of declaration, so moving a Q_PROPERTY line in the
        // item class breaks these two checks.
        QCOMPARE(meta.indexOfProperty("DeclaredType") < meta.indexOfProperty("DataType"), true);
        QCOMPARE(meta.indexOfProperty("DataType") < meta.indexOfProperty("DisplayType"), true);
    }

    void RegistersItsClassesByName()
    {
        // Has to run before the lookups: fromName finds a type only after it has been registered.
        // The names are those of the pointer types, with their namespace.
        RegisterTypeMappingClasses();
        QVERIFY(QMetaType::fromName("Tallowin::TDLTypeMappingExt*").isValid());
        QVERIFY(QMetaType::fromName("Tallowin::TDLTypeMappingsExt*").isValid());
        QCOMPARE(QMetaType::fromName("Tallowin::TDLTypeMappingExt*").metaObject(),
                 &TDLTypeMappingExt::staticMetaObject);
    }
};

QTEST_GUILESS_MAIN(TDLTypeMappingsExtTest)
#include "TDLTypeMappingsExtTest.moc"
