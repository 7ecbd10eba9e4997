/*
 * Checks how the schema model is built: which tables are listed, how their columns and indexes are
 * loaded, and what happens to them on a second refresh or a change of database. Some tests read a
 * live PostgreSQL or SQLite source through its driver; others fill a TAdoRowset by hand, to feed
 * in values and orders that a driver would not readily give. For a live source a model is tied to
 * a connected database and the shared type mappings, then Refresh() fills it. Tables, columns and
 * indexes are compared as short strings, so a failure shows the whole list.
 */
#include "transfer/TADOMetadata.h"

#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "support/OdbcTestSources.h"
#include "support/RaisedMessage.h"
#include "transfer/ADOTypes.h"
#include "transfer/TADOConnection.h"
#include "transfer/TADODatabase.h"
#include "transfer/TADOTableInfo.h"
#include "transfer/TAdoRecordset.h"
#include "values/TDLTypeMappings.h"

#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// The server and the type mappings are set up once and only read by the tests. Tests that need to
// change a schema create their own SQLite source.
class TADOMetadataTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TOdbcInstIni> FIni;
    std::unique_ptr<TPostgresServer> FServer;
    // Models receive the address of this object and not a copy, so it has to live as long as they
    // do; as a member of the test class it outlasts each test.
    TDLTypeMappings FMappings;

    static std::unique_ptr<TADODatabase> Connect(const QString &connectionString)
    {
        auto database = std::make_unique<TADODatabase>();
        database->Connection()->SetConnectionString(connectionString);
        database->SetConnected(true);
        return database;
    }

    // Only ties the parts together; nothing is loaded until the caller runs Refresh(). The model
    // is given plain pointers, so the database and the mappings must stay alive while it is in
    // use.
    std::unique_ptr<TADOMetadata> Model(TADODatabase &database, bool systemTables = false)
    {
        auto metadata = std::make_unique<TADOMetadata>();
        metadata->SetDatabase(&database);
        metadata->SetTypeMappings(&FMappings);
        metadata->SetIncludeSystemTables(systemTables);
        return metadata;
    }

    // Leaves out the schema and its dot when there is none, so SQLite tables appear as "a" and
    // PostgreSQL ones as "public.orders". The order is the model's own and is part of what the
    // tests compare.
    static QStringList TableNames(const TADOMetadata &metadata)
    {
        QStringList names;
        for (TBaseTableInfo *table : *metadata.Tables()) {
            // The base type has no schema to ask for. The cast relies on the model's list holding
            // TADOTableInfo objects.
            const QString schema = static_cast<TADOTableInfo *>(table)->TableSchema();
            names.append(schema.isEmpty() ? QString(table->TableName()) : schema + '.' + table->TableName());
        }
        return names;
    }

    // Each column as "name type size/precision/scale null|not null".
    static QStringList Columns(const TBaseTableInfo &table)
    {
        QStringList columns;
        // All six texts go into one arg() call, which replaces the markers in a single pass.
        // Chained calls could mistake a "%2" inside a field name for a marker. A missing size,
        // precision or scale leaves its place empty: "code NVARCHAR 10// not null" has a size
        // only.
        for (const TBaseFieldInfo *field : *table.Fields())
            columns.append(QStringLiteral("%1 %2 %3/%4/%5 %6")
                               .arg(field->FieldName(), field->SQLType(), field->Size(), field->Precision(),
                                    field->Scale(),
                                    field->NotNull() ? QStringLiteral("not null") : QStringLiteral("null")));
        return columns;
    }

    // Each index as "name [primary] [unique]: field order, ...".
    static QStringList Indexes(const TBaseTableInfo &table)
    {
        QStringList indexes;
        for (const TBaseIndexInfo *index : *table.Indexes()) {
            QString text = index->IndexName();
            if (index->Options().testFlag(TIndexOption::ixPrimary))
                text += QStringLiteral(" primary");
            if (index->Options().testFlag(TIndexOption::ixUnique))
                text += QStringLiteral(" unique");
            // Written last, after any "primary" and "unique", so the expected strings must keep
            // that order.
            if (index->Options().testFlag(TIndexOption::ixNonMaintained))
                text += QStringLiteral(" non-maintained");
            QStringList fields;
            for (const TBaseIndexFieldInfo *field : *index->IndexFields())
                fields.append(field->FieldName() + ' ' + field->SortOrder());
            indexes.append(text + QStringLiteral(": ") + fields.join(QStringLiteral(", ")));
        }
        return indexes;
    }

    // Callers dereference the result directly, so the table has to exist. When it does not, the
    // warning names what was asked for and lists the tables there are.
    static TADOTableInfo *Table(TADOMetadata &metadata, const QString &schema, const QString &name)
    {
        TADOTableInfo *table = metadata.FindTable(schema, name);
        if (table == nullptr)
            qWarning() << "no table" << schema << name << TableNames(metadata);
        return table;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Declared types of our own, so that the test sees they are the mappings' and not built in.
        FMappings.AddTypeMapping(QStringLiteral("INT"), TFieldType::ftInteger);
        // The order of these calls counts. INT stands before BIGINT, and the small int2 column is
        // expected as INT because that is the first compatible entry; swapping the two would
        // change the expected columns.
        FMappings.AddTypeMapping(QStringLiteral("BIGINT"), TFieldType::ftLargeint);
        FMappings.AddTypeMapping(QStringLiteral("NVARCHAR"), TFieldType::ftWideString);
        FMappings.AddTypeMapping(QStringLiteral("NTEXT"), TFieldType::ftWideMemo);
        FMappings.AddTypeMapping(QStringLiteral("DOUBLE"), TFieldType::ftFloat);
        FMappings.AddTypeMapping(QStringLiteral("DAY"), TFieldType::ftDate);
        FMappings.AddTypeMapping(QStringLiteral("BYTES"), TFieldType::ftBlob);

        FIni = std::make_unique<TOdbcInstIni>();
        FServer = std::make_unique<TPostgresServer>();
        QVERIFY2(FServer->IsRunning(), qPrintable(FServer->Error));
        // The orders table is built to expose ordering mistakes: its key is on the last column,
        // and orders_acb lists its columns in another order than the table, one of them
        // descending. The view is there to be left out, and the second customers table to share a
        // name across schemas.
        QCOMPARE(FServer->Exec(QStringLiteral(
                     "create table customers(id int4 primary key, name varchar(40) not null, note text,"
                     " amount numeric(12,5), born date, small int2, photo bytea);"
                     "create schema sales; create table sales.customers(code varchar(10) primary key);"
                     "create table orders(a int, b int, c int, d int, constraint orders_key primary key (d));"
                     "create index orders_acb on orders(a, c desc, b); create unique index orders_b on orders(b);"
                     "create view order_view as select * from orders;")),
                 QString());
    }
    void cleanupTestCase()
    {
        FServer.reset();
        FIni.reset();
    }

    // Both cases see the same seven rows. Only t2 depends on the flag; the view, the lower-case
    // type and the null type are left out either way.
    void ListsTablesOnlyOfTheTwoTypes_data()
    {
        QTest::addColumn<bool>("systemTables");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("without system tables") << false << QStringList{"s.t1", ".t4", "s.t6"};
        QTest::newRow("with system tables") << true << QStringList{"s.t1", "s.t2", ".t4", "s.t6"};
    }
    // Uses a rowset made by hand, so that types a driver seldom reports can be tried without a
    // connection.
    void ListsTablesOnlyOfTheTwoTypes()
    {
        QFETCH(bool, systemTables);
        QFETCH(QStringList, listed);
        TAdoRowset rowset(QStringList{"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"});
        rowset.AppendRow({"s", "t1", "TABLE"});
        rowset.AppendRow({"s", "t2", "SYSTEM TABLE"});
        rowset.AppendRow({"s", "t3", "VIEW"});
        // A null schema becomes an empty string, which is why this table is expected as ".t4".
        rowset.AppendRow({QVariant(), "t4", "TABLE"});
        // The type is compared with its case, so "table" does not count as "TABLE".
        rowset.AppendRow({"s", "t5", "table"});
        rowset.AppendRow({"s", "t6", "TABLE"});
        rowset.AppendRow({"s", "t7", QVariant()});
        TADOList list;
        // An entry from an earlier use: it must be gone afterwards, which shows that listing
        // replaces the contents and does not add to them.
        list.Add(QStringLiteral("old"), QStringLiteral("gone"));
        TADOMetadata::ListADOTables(rowset, list, systemTables);
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names.append(list.Items(i).Schema + '.' + list.Items(i).Name);
        QCOMPARE(names, listed);
        // The lookup ignores case in both parts, but both must match: the table name alone, under
        // schema "x", finds nothing.
        QVERIFY(list.FindItem(QStringLiteral("S"), QStringLiteral("T1")) != nullptr);
        QVERIFY(list.FindItem(QStringLiteral("x"), QStringLiteral("t1")) == nullptr);
    }

    // The catalog column says whether pg_catalog.pg_class is expected in the list. The first row
    // shows that the flag cannot bring back what the driver does not report.
    void ListsPostgreSQLTables_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("systemTables");
        QTest::addColumn<bool>("catalog");
        QTest::newRow("the driver hides system tables") << QString() << true << false;
        // Shown, psqlodbc calls them "TABLE": the flag cannot tell them apart.
        QTest::newRow("shown by the driver, without system tables") << ";ShowSystemTables=1" << false << true;
        QTest::newRow("shown by the driver, with system tables") << ";ShowSystemTables=1" << true << true;
    }
    // Goes through the overload that takes a connection and fetches the table rowset itself, where
    // the test above passes the rowset in.
    void ListsPostgreSQLTables()
    {
        QFETCH(QString, extra);
        QFETCH(bool, systemTables);
        QFETCH(bool, catalog);
        auto database = Connect(FServer->ConnectionString(extra));
        TADOList list;
        TADOMetadata::ListADOTables(*database->Connection(), list, systemTables);
        QVERIFY(list.FindItem(QStringLiteral("public"), QStringLiteral("customers")) != nullptr);
        QVERIFY(list.FindItem(QStringLiteral("sales"), QStringLiteral("customers")) != nullptr);
        QVERIFY(list.FindItem(QStringLiteral("public"), QStringLiteral("order_view")) == nullptr);
        // Compares two booleans, so the test fails both when the catalog table is missing and when
        // it appears unexpectedly.
        QCOMPARE(list.FindItem(QStringLiteral("pg_catalog"), QStringLiteral("pg_class")) != nullptr, catalog);
    }

    // A refresh updates the model in place: a table that still exists keeps its object, a dropped
    // one leaves the list, and a new one goes to the end. Code that holds a table pointer can go
    // on using it only as long as the table exists in the source.
    void RefreshDropsGoneTablesAndAppendsNewOnes()
    {
        TSQLiteOdbcSource source(QStringLiteral("create table a(x); create table b(x); create table c(x);"));
        auto database = Connect(source.ConnectionString());
        auto metadata = Model(*database);
        metadata->Refresh();
        // The extra parentheses keep the macro from splitting the braced list at its commas. Lists
        // with one entry do without them.
        QCOMPARE(TableNames(*metadata), (QStringList{"a", "b", "c"}));
        TBaseTableInfo *a =
            metadata->Tables()->Items(0) ? static_cast<TBaseTableInfo *>(metadata->Tables()->Items(0)) : nullptr;
        // One batch covers the three cases: b disappears, d is new, and a gains a column while
        // keeping its name.
        QVERIFY(source.Exec(QStringLiteral("drop table b; create table d(y); alter table a add column z;")).isEmpty());
        metadata->Refresh();
        QCOMPARE(TableNames(*metadata), (QStringList{"a", "c", "d"}));
        // Compares pointers and not names: the object from the first refresh must still be in use.
        // Its field count of 2 then shows that its columns were read again.
        QCOMPARE(metadata->Tables()->Items(0), a);
        QCOMPARE(a->Fields()->Count(), 2);
        QCOMPARE(metadata->UserTables()->Count(), 3);
        QCOMPARE(metadata->Views()->Count(), 0);
    }

    // A table is identified by schema and name together. Matching by name alone would merge the
    // two customers tables, whose column counts of 1 and 7 tell them apart.
    void TablesOfTheSameNameInTwoSchemasAreTwoItems()
    {
        auto database = Connect(FServer->ConnectionString());
        auto metadata = Model(*database);
        metadata->Refresh();
        QCOMPARE(TableNames(*metadata), (QStringList{"public.customers", "public.orders", "sales.customers"}));
        // Asked for in capitals although the table is named in lower case, so FindTable has to
        // ignore case.
        QCOMPARE(Columns(*Table(*metadata, QStringLiteral("sales"), QStringLiteral("CUSTOMERS"))),
                 QStringList{"code NVARCHAR 10// not null"});
        QCOMPARE(Table(*metadata, QStringLiteral("public"), QStringLiteral("customers"))->Fields()->Count(), 7);
    }

    // The type names come from the mappings and not from the server: varchar(40) appears as
    // NVARCHAR with size 40, and numeric(12,5) as DOUBLE with no size, precision 12 and scale 5.
    void LoadsPostgreSQLColumns()
    {
        auto database = Connect(FServer->ConnectionString());
        auto metadata = Model(*database);
        metadata->Refresh();
        // text of 8190 gives no size; numbers carry their precision; int2 is kept as a large integer,
        // whose first compatible declared type here is INT.
        QCOMPARE(
            Columns(*Table(*metadata, QStringLiteral("public"), QStringLiteral("customers"))),
            (QStringList{"id INT /10/ not null", "name NVARCHAR 40// not null", "note NVARCHAR // null",
                         "amount DOUBLE /12/5 null", "born DAY // null", "small INT /5/ null", "photo BYTES // null"}));
    }

    // The positions belong to the columns a, b and c in that order. With 3, 1, 2 the sorted result
    // is b, c, a. With 2, "x", 1 the text counts as 0 and puts b in front of c and a.
    void PlacesColumnsByOrdinalPosition_data()
    {
        QTest::addColumn<QVariantList>("positions");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("by position") << QVariantList{3, 1, 2} << QStringList{"b", "c", "a"};
        QTest::newRow("no position keeps rowset order")
            << QVariantList{QVariant(), QVariant(), QVariant()} << QStringList{"a", "b", "c"};
        QTest::newRow("not a number counts as 0")
            << QVariantList{2, QStringLiteral("x"), 1} << QStringList{"b", "c", "a"};
    }
    // When the positions are all null the columns must stay as the rowset gave them, so equal
    // positions may not be reordered.
    void PlacesColumnsByOrdinalPosition()
    {
        QFETCH(QVariantList, positions);
        QFETCH(QStringList, order);
        TAdoRowset rowset(QStringList{"COLUMN_NAME", "DATA_TYPE", "IS_NULLABLE", "ORDINAL_POSITION"});
        const QStringList names{"a", "b", "c"};
        for (int i = 0; i < 3; ++i)
            rowset.AppendRow({names[i], int(adInteger), true, positions[i]});
        // This model has no database at all. Loading from a ready rowset needs only the type
        // mappings, which the table reaches through its model.
        TADOMetadata metadata;
        metadata.SetTypeMappings(&FMappings);
        TADOTableInfo table;
        table.SetMetadata(&metadata);
        table.LoadFieldsFrom(rowset);
        QStringList loaded;
        for (const TBaseFieldInfo *field : *table.Fields())
            loaded.append(field->FieldName());
        QCOMPARE(loaded, order);
    }

    // The limit lies at 8000: that length is kept, while 8001 is treated like 0 and gives an empty
    // size. 2147483647 is the largest signed 32-bit number and still passes as "too long", but
    // 4294967296 is 2^32, does not fit, and raises an error instead of being cut down to 0.
    void ReadsSizesAsTheirRules_data()
    {
        QTest::addColumn<QVariant>("length");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("error");
        QTest::newRow("40") << QVariant(40) << "40" << QString();
        QTest::newRow("8000 is a size") << QVariant(8000) << "8000" << QString();
        QTest::newRow("above 8000 counts as 0") << QVariant(8001) << QString() << QString();
        QTest::newRow("a long text") << QVariant(qint64(2147483647)) << QString() << QString();
        QTest::newRow("0") << QVariant(0) << QString() << QString();
        QTest::newRow("null") << QVariant() << QString() << QString();
        QTest::newRow("beyond 32 bits") << QVariant(qint64(4294967296)) << QString() << "Range check error";
    }
    void ReadsSizesAsTheirRules()
    {
        QFETCH(QVariant, length);
        QFETCH(QString, size);
        QFETCH(QString, error);
        TAdoRowset rowset(QStringList{"COLUMN_NAME", "DATA_TYPE", "CHARACTER_MAXIMUM_LENGTH", "IS_NULLABLE"});
        rowset.AppendRow({"a", int(adVarWChar), length, false});
        TADOMetadata metadata;
        metadata.SetTypeMappings(&FMappings);
        TADOTableInfo table;
        table.SetMetadata(&metadata);
        // RaisedMessage gives an empty string when nothing is raised, so the rows without an error
        // check success with the same comparison.
        QCOMPARE(RaisedMessage([&] { table.LoadFieldsFrom(rowset); }), error);
        // After an error the table may have no field to look at, so Items(0) is read only when
        // loading succeeded.
        if (error.isEmpty()) {
            QCOMPARE(table.Fields()->Items(0)->Size(), size);
            QVERIFY(table.Fields()->Items(0)->NotNull());
        }
    }

    // The model exists but was given no mappings, so there is no declared type to assign. Loading
    // must stop with an assertion and not leave columns without a type.
    void LoadingColumnsWithoutTypeMappingsFails()
    {
        TAdoRowset rowset(QStringList{"COLUMN_NAME", "DATA_TYPE"});
        rowset.AppendRow({"a", int(adInteger)});
        TADOMetadata metadata;
        TADOTableInfo table;
        table.SetMetadata(&metadata);
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, table.LoadFieldsFrom(rowset));
    }

    // The key's index is expected first, then the others. The column order and the direction are
    // those of the index, so orders_acb reads a, c, b with c descending.
    void LoadsPostgreSQLIndexes()
    {
        auto database = Connect(FServer->ConnectionString());
        auto metadata = Model(*database);
        metadata->Refresh();
        QCOMPARE(Indexes(*Table(*metadata, QStringLiteral("public"), QStringLiteral("orders"))),
                 (QStringList{"orders_key primary unique: d ASC", "orders_acb: a ASC, c DESC, b ASC",
                              "orders_b unique: b ASC"}));
        QCOMPARE(Indexes(*Table(*metadata, QStringLiteral("sales"), QStringLiteral("customers"))),
                 QStringList{"customers_pkey primary unique: code ASC"});
    }

    // The driver's index list does not say which index belongs to the key, so it is recognised by
    // being unique and covering the key's columns. In y two indexes cover a and b, and only the
    // unique one may be marked primary.
    void MarksTheSQLiteKeyIndexByItsColumns()
    {
        TSQLiteOdbcSource source(
            QStringLiteral("create table x(id integer primary key, s varchar(10) not null, d decimal(18,2));"
                           "create index x_s on x(s desc, d); create table y(a, b, primary key (b, a)); create index "
                           "y_ab on y(a, b);"));
        auto database = Connect(source.ConnectionString());
        auto metadata = Model(*database);
        metadata->Refresh();
        // The driver reports every index column as ascending, DECIMAL(18,2) as VARCHAR(2) and an
        // INTEGER column with precision 9 and scale 10.
        QCOMPARE(Indexes(*Table(*metadata, QString(), QStringLiteral("x"))),
                 (QStringList{"sqlite_autoindex_0 primary unique: id ASC", "x_s: s ASC, d ASC"}));
        // The driver gives y's key columns in table order (a, b), not in key order: the key's index is
        // the unique one over the same columns, never y_ab.
        QCOMPARE(Indexes(*Table(*metadata, QString(), QStringLiteral("y"))),
                 (QStringList{"y_ab: a ASC, b ASC", "sqlite_autoindex_y_1 primary unique: b ASC, a ASC"}));
        QCOMPARE(Columns(*Table(*metadata, QString(), QStringLiteral("x"))),
                 (QStringList{"id INT /9/10 null", "s NVARCHAR 10// not null", "d NVARCHAR 2// null"}));
    }

    // An index arrives as one row per column, and rows of the same index need not be adjacent. The
    // names ix, IX and [ix] count as one index, whose flags come from its first row: the primary
    // and unique marks in the IX row are ignored. Rows with a null or blank name are skipped.
    void GathersIndexRowsByName()
    {
        TAdoRowset rowset(
            QStringList{"INDEX_NAME", "PRIMARY_KEY", "UNIQUE", "AUTO_UPDATE", "COLUMN_NAME", "COLLATION"});
        rowset.AppendRow({"ix", false, false, true, "a", 1});
        rowset.AppendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        rowset.AppendRow({"other", false, true, false, "z", 2});
        rowset.AppendRow({"IX", true, true, false, "b", 2});
        rowset.AppendRow({"  ", false, false, true, "q", 1});
        // A null collation counts as ascending. The other rows show 1 as ascending and 2 as
        // descending.
        rowset.AppendRow({"[ix]", false, false, true, "c", QVariant()});
        TADOTableInfo table;
        table.LoadIndexesFrom(rowset);
        QCOMPARE(Indexes(table), (QStringList{"ix: a ASC, b DESC, c ASC", "other unique non-maintained: z DESC"}));
    }

    // The database was not connected, so reading the schema fails. The caller gets a single error
    // with a fixed opening and the cause inside it, and both parts are checked.
    void RefreshErrorsReachTheCallerAsOneError()
    {
        TADODatabase database;
        auto metadata = Model(database);
        const QString message = RaisedMessage([&] { metadata->Refresh(); });
        QVERIFY2(message.startsWith(QStringLiteral("The following errors were encountered while refreshing schema: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Operation is not allowed when the object is closed.")),
                 qPrintable(message));
    }

    // Assigning the database it already has must change nothing: the tables stay and the
    // connection remains open. Assigning another one empties the lists and closes the old
    // connection, so other users of that connection lose it too.
    void AnotherDatabaseEmptiesTheModelAndDisconnectsTheOld()
    {
        TSQLiteOdbcSource source(QStringLiteral("create table a(x);"));
        auto first = Connect(source.ConnectionString());
        auto metadata = Model(*first);
        metadata->Refresh();
        QCOMPARE(metadata->Tables()->Count(), 1);
        metadata->SetDatabase(first.get());
        QCOMPARE(metadata->Tables()->Count(), 1);
        QVERIFY(first->Connected());
        TADODatabase second;
        // The second database is not connected. The change of database only clears the model and
        // does not refresh it, so no error is expected here.
        metadata->SetDatabase(&second);
        QCOMPARE(metadata->Tables()->Count(), 0);
        QCOMPARE(metadata->UserTables()->Count(), 0);
        QVERIFY(!first->Connected());
        QCOMPARE(metadata->Database(), &second);
    }
};

// The macro defines main(), so this test is a program of its own and cannot be linked together
// with another test file that uses the same macro.
QTEST_GUILESS_MAIN(TADOMetadataTest)
#include "TADOMetadataTest.moc"
