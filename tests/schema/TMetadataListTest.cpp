// The open-database list: opening (also the same file under another spelling), sorting, closing,
// the current selection and its re-selection after a refresh or an applied design, and the
// layout cache.
#include "schema/TMetadataList.h"

#include "schema/IMetadataListSettings.h"
#include "schema/LiveSchemaTestSupport.h"

#include <QFile>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

class TFakeSettings : public IMetadataListSettings
{
public:
    bool SortDatabases() const override { return Sort; }
    bool AutoInstallGenericCollations() const override { return false; }
    // Reports the prepared failures without touching the database, so a test decides through
    // Failures what the list gets to hear.
    void ApplyExtensionProfiles(TDLSQLiteDatabase &, QStringList &failures) override { failures << Failures; }
    // The SQL text of a table takes the place of JSON, so the result differs whenever the table's
    // SQL differs. Objects that are not SQLite tables give an empty string.
    QString ObjectToJSONString(const QObject *object) const override
    {
        const auto *table = dynamic_cast<const TSQLiteTableInfo *>(object);
        return table ? table->SQL() : QString();
    }
    void ApplyTypeMappings(TDLSQLiteDatabase &) const override {}
    void SetOnTypeMappingsChanged(std::function<void()>) override {}

    bool Sort = false;
    QStringList Failures;
};

// Keeps the order of the list, so a comparison also checks the sorting and which entry moved up
// after a close.
QStringList Aliases(const TMetadataList &list)
{
    QStringList aliases;
    for (int i = 0; i < list.Count(); ++i)
        aliases << list.Items(i)->AliasName();
    return aliases;
}

} // namespace

class TMetadataListTest : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole test class, deleted together with the test object. The tests share
    // it, so each needs file names of its own.
    QTemporaryDir FFolder;

    // Creates the file only if it does not exist yet. For an existing file the setup is ignored
    // and the old contents stay, so a test that needs another schema must also use another name.
    QString MakeFile(const QString &name, const QString &setup = QStringLiteral("CREATE TABLE t(a);"))
    {
        const QString path = FFolder.filePath(name);
        if (!QFile::exists(path))
            OpenFileDatabase(path, setup);
        return path;
    }

private Q_SLOTS:
    void sameFileUnderAnotherSpelling()
    {
        TFakeSettings settings;
        TMetadataList list(&LoadedDriver(), &settings);
        QStringList failures;
        const QString lower = MakeFile(QStringLiteral("a.db"));
        // A second file whose name differs only in case. The test needs a file system that tells
        // the two names apart.
        const QString upper = MakeFile(QStringLiteral("A.db"));
        const QString link = FFolder.filePath(QStringLiteral("link.db"));
        QVERIFY(QFile::link(lower, link));
        TDLSQLiteMetadata *a = list.OpenDatabase(lower, QStringLiteral("a"), false, {}, failures);
        TDLSQLiteMetadata *b = list.OpenDatabase(upper, QStringLiteral("A2"), false, {}, failures);
        QVERIFY(a != b);
        QCOMPARE(list.Count(), 2);
        // Opening a database makes it the current one, so after two calls the second is selected.
        QCOMPARE(list.CurrentMetadata(), b);
        // The path contains a redundant "/./" but leads to the file that is already open. The list
        // returns the existing model, makes it current again and adds no entry; the symbolic link
        // below is treated the same way.
        QCOMPARE(
            list.OpenDatabase(FFolder.path() + QStringLiteral("/./a.db"), QStringLiteral("x"), false, {}, failures), a);
        QCOMPARE(list.CurrentMetadata(), a);
        QCOMPARE(list.OpenDatabase(link, QStringLiteral("y"), false, {}, failures), a);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.GetMetadata(upper), b);
        QCOMPARE(list.FindAliasByFileName(link), a);
        // Aliases are compared without regard to case, so a2 finds the entry opened as A2. An
        // unknown alias gives nullptr and no error.
        QCOMPARE(list.FindAlias(QStringLiteral("a2")), b);
        QVERIFY(!list.FindAlias(QStringLiteral("none")));
        QVERIFY(failures.isEmpty());
        QVERIFY(a->FindTable(QStringLiteral("t")));
    }

    void sorting_data()
    {
        QTest::addColumn<bool>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("off keeps the opening order") << false << QStringList{"b", "A", "c"};
        QTest::newRow("on sorts ignoring case") << true << QStringList{"A", "b", "c"};
    }

    void sorting()
    {
        QFETCH(bool, sort);
        QFETCH(QStringList, expected);
        // Declared before the list, which receives a pointer to it, so the settings live longer
        // than the list. The sort flag is set before the first database is opened.
        TFakeSettings settings;
        settings.Sort = sort;
        TMetadataList list(&LoadedDriver(), &settings);
        QStringList failures;
        // The aliases are opened in the order b, A, c, which is what the unsorted row expects. The
        // file name contains the alias and the sort flag, so the two rows never share a file.
        for (const QString &alias : {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")})
            list.OpenDatabase(MakeFile(QStringLiteral("sort_%1_%2.db").arg(alias).arg(sort)), alias, false, {},
                              failures);
        QCOMPARE(Aliases(list), expected);
    }

    void closing()
    {
        TMetadataList list(&LoadedDriver());
        QStringList failures;
        for (const QString &alias : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
            list.OpenDatabase(MakeFile(alias + QStringLiteral(".db")), alias, false, {}, failures);
        // Closes the first of three. The selection passes to the entry that moves into the freed
        // position, so two, now at index 0, becomes current.
        list.SetCurrentMetadata(list.Items(0));
        list.CloseCurrentDatabase();
        QCOMPARE(Aliases(list), (QStringList{"two", "three"}));
        QCOMPARE(list.CurrentItem(), list.Items(0));
        QCOMPARE(list.CurrentMetadata(), list.Items(0));
        // Closes the last entry, where nothing can move up. The selection then falls back to the
        // entry before it, at index 0.
        list.SetCurrentMetadata(list.Items(1));
        list.CloseCurrentDatabase();
        QCOMPARE(list.CurrentMetadata(), list.Items(0));
        // With the last database gone, both the current item and the current metadata must be null
        // rather than point at the closed model.
        list.CloseCurrentDatabase();
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.CurrentItem(), nullptr);
        QCOMPARE(list.CurrentMetadata(), nullptr);
    }

    void failedOpenLeavesNothingBehind()
    {
        TMetadataList list(&LoadedDriver());
        QStringList failures;
        // The folders in this path do not exist, so SQLite cannot create the file. The error has
        // to reach the caller, and neither an entry nor a selection may remain.
        const QString missing = FFolder.filePath(QStringLiteral("no/such/folder/x.db"));
        QVERIFY(!RaisedMessage([&] { list.OpenDatabase(missing, QStringLiteral("x"), true, {}, failures); }).isEmpty());
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.CurrentMetadata(), nullptr);
    }

    void extensionFailuresAreCollected()
    {
        TFakeSettings settings;
        settings.Failures = QStringList{QStringLiteral("missing.so")};
        TMetadataList list(&LoadedDriver(), &settings);
        QStringList failures;
        // An extension that fails to load does not stop the opening. The failure is added to the
        // caller's list and the database is still entered.
        list.OpenDatabase(MakeFile(QStringLiteral("ext.db")), QStringLiteral("ext"), false, {}, failures);
        QCOMPARE(failures, QStringList{QStringLiteral("missing.so")});
        QCOMPARE(list.Count(), 1);
    }

    void selectionChain()
    {
        TMetadataList list(&LoadedDriver());
        QStringList failures;
        TDLSQLiteMetadata *model =
            list.OpenDatabase(MakeFile(QStringLiteral("sel.db"), QStringLiteral("CREATE TABLE t(a, b);")),
                              QStringLiteral("sel"), false, {}, failures);
        // Right after opening, the selected item is the database itself and not one of its tables.
        QCOMPARE(list.CurrentItem(), model);
        TBaseTableInfo *table = model->FindTable(QStringLiteral("t"));
        // The alias is matched without regard to case, then the item is looked up by name inside
        // that database.
        list.SelectItem(QStringLiteral("SEL"), QStringLiteral("t"));
        QCOMPARE(list.CurrentItem(), table);
        QCOMPARE(list.CurrentObject(), table);
        // CurrentObject climbs from the selected item to the object that owns it. Selecting a
        // single field or the whole field list gives the table in both cases, and CurrentMetadata
        // climbs on to the database.
        list.SetCurrentItem(table->Fields()->Items(1));
        QCOMPARE(list.CurrentObject(), table);
        list.SetCurrentItem(table->Fields());
        QCOMPARE(list.CurrentObject(), table);
        QCOMPARE(list.CurrentMetadata(), model);
        QString alias, item;
        // The field list is still selected here, yet the names returned are those of the database
        // and the table, the form in which SelectItem takes them.
        list.GetCurrentItemName(alias, item);
        QCOMPARE(alias, QStringLiteral("sel"));
        QCOMPARE(item, QStringLiteral("t"));
        // An unknown item name leaves the selection where it was instead of clearing it.
        list.SelectItem(QStringLiteral("sel"), QStringLiteral("missing"));
        QCOMPARE(list.CurrentObject(), table);
    }

    void refreshWithoutChangeKeepsTheSelection()
    {
        TMetadataList list(&LoadedDriver());
        int afterRefresh = 0;
        int uiUpdates = 0;
        list.AfterRefresh = [&afterRefresh](QObject *) { ++afterRefresh; };
        list.OnBeginUIUpdate = [&uiUpdates](QObject *) { ++uiUpdates; };
        QStringList failures;
        TDLSQLiteMetadata *model =
            list.OpenDatabase(MakeFile(QStringLiteral("nochange.db")), QStringLiteral("n"), false, {}, failures);
        TBaseTableInfo *table = model->FindTable(QStringLiteral("t"));
        // A part of the table is selected rather than the table, so the test also covers pointers
        // below the top level.
        list.SetCurrentItem(table->Fields());
        // Opening the database has already raised events, so the counters start again and measure
        // only the refresh below.
        afterRefresh = uiUpdates = 0;
        model->Refresh();
        // The list passes on the end of the refresh once, but a refresh without changes starts no
        // UI update, and the selection still points at the same field list.
        QCOMPARE(afterRefresh, 1);
        QCOMPARE(uiUpdates, 0);
        QCOMPARE(list.CurrentItem(), table->Fields());
    }

    void appliedDesignOfATemporaryTableIsSelectedAgain()
    {
        TMetadataList list(&LoadedDriver());
        QStringList failures;
        TDLSQLiteMetadata *model =
            list.OpenDatabase(MakeFile(QStringLiteral("design.db")), QStringLiteral("d"), false, {}, failures);
        TDLSQLiteDatabase *connection = model->Database();
        // The temporary table has the same name as the one in main. Only the qualified name temp.t
        // tells them apart, which is what the selection has to get right.
        connection->Execute(QStringLiteral("CREATE TEMP TABLE t(a)"));
        model->Refresh();
        auto *temp = model->FindTable(QStringLiteral("temp.t"));
        QVERIFY(temp);
        // ApplyingChanges() is true from this call until EditorAfterApplyChanges. The table is
        // altered in between, as an editor would do it.
        list.EditorBeforeApplyChanges(nullptr, nullptr, nullptr);
        QVERIFY(list.ApplyingChanges());
        connection->Execute(QStringLiteral("ALTER TABLE temp.t ADD COLUMN b"));
        // The design carries just the plain name and the temporary flag. The list has to combine
        // the two to reach temp.t, since the name alone would lead to the table in main.
        TSQLiteTableInfo design;
        design.SetTableName(QStringLiteral("t"));
        design.SetIsTemporary(true);
        list.EditorAfterApplyChanges(nullptr, nullptr, &design);
        QVERIFY(!list.ApplyingChanges());
        // The table is looked up anew instead of being compared with the earlier pointer, as the
        // refresh may have replaced the object. Two fields, a and the added b, show that the new
        // schema was read; t in main has only one.
        QCOMPARE(list.CurrentItem(), model->FindTable(QStringLiteral("temp.t")));
        QCOMPARE(static_cast<TBaseTableInfo *>(list.CurrentItem())->Fields()->Count(), 2);
    }

    void layoutCache()
    {
        TMetadataList list(&LoadedDriver());
        QStringList failures;
        list.OpenDatabase(MakeFile(QStringLiteral("l1.db")), QStringLiteral("one"), false, {}, failures);
        list.OpenDatabase(MakeFile(QStringLiteral("l2.db")), QStringLiteral("two"), false, {}, failures);
        list.SetLayout(QStringLiteral("one"), QStringLiteral("q1"));
        // The diagram layout has a key of its own derived from the alias, so one database can keep
        // both layouts without one overwriting the other.
        list.SetLayout(TMetadataList::DiagramLayoutKey(QStringLiteral("one")), QStringLiteral("d1"));
        list.SetLayout(QStringLiteral("two"), QStringLiteral("q2"));
        // Unlike the lookup of aliases, layout keys are case sensitive: ONE does not find the text
        // stored for one. A missing key gives an empty string.
        QCOMPARE(list.GetLayout(QStringLiteral("ONE")), QString());
        QCOMPARE(list.GetLayout(QStringLiteral("never")), QString());
        list.SetCurrentMetadata(list.FindAlias(QStringLiteral("one")));
        // Closing a database drops both of its layouts, the plain one and the diagram one. The
        // entry of the other database stays.
        list.CloseCurrentDatabase();
        QCOMPARE(list.GetLayout(QStringLiteral("one")), QString());
        QCOMPARE(list.GetLayout(TMetadataList::DiagramLayoutKey(QStringLiteral("one"))), QString());
        QCOMPARE(list.GetLayout(QStringLiteral("two")), QStringLiteral("q2"));
        QCOMPARE(TMetadataList::Instance(), &list);
    }

    void layoutCacheService()
    {
        const TLayoutCacheServiceFactory factory;
        // The service is backed by a living list. Before one exists the factory returns null, and
        // it must do so again once the list is destroyed at the end of the inner block.
        QVERIFY(!factory.CreateService(ILayoutCache::InterfaceId));
        {
            TMetadataList list(&LoadedDriver());
            list.SetLayout(QStringLiteral("a"), QStringLiteral("text"));
            const std::shared_ptr<void> service = factory.CreateService(ILayoutCache::InterfaceId);
            QVERIFY(service);
            // A pointer to void can only be cast back to the type it was made from, so this cast
            // relies on the factory storing an ILayoutCache pointer. The service is declared after
            // the list and is therefore released before it.
            QCOMPARE(static_cast<ILayoutCache *>(service.get())->GetLayout(QStringLiteral("a")),
                     QStringLiteral("text"));
        }
        QVERIFY(!factory.CreateService(ILayoutCache::InterfaceId));
    }
};

QTEST_GUILESS_MAIN(TMetadataListTest)
#include "TMetadataListTest.moc"
