// The loaders of the SQLite schema model: rows of the DDL cache of a real database turned into
// tables with their constraints, indexes, triggers, views and virtual tables, and the engine's
// columns where a text does not parse.
#include "schema/LiveSchemaTestSupport.h"
#include "schema/TDDLCache.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteTriggerInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A database built from inline SQL with its cache and a model on it.
struct TLoaderFixture
{
    // The setup SQL runs while the database is opened, before the refresh, so the cache already
    // holds its objects when a test starts. Whatever a test executes afterwards is unknown to the
    // cache until it is refreshed again.
    TLoaderFixture(const QString &fileName, const QString &setup) : Database(OpenFileDatabase(fileName, setup))
    {
        Model.SetDatabase(Database.get());
        Cache.Refresh(Database.get());
    }

    // Returns a reference into the cache, so it stays usable only as long as the snapshot it came
    // from. A missing table raises with its name instead of giving null. Virtual tables are found
    // here too, but views are not: those tests ask the cache for the view directly.
    const TDDLItem &Table(const QString &name) const
    {
        const TDDLItem *item = Cache.GetTableDDL(name);
        if (!item)
            throw ECustomException(QStringLiteral("no row for ") + name);
        return *item;
    }

    // Members are destroyed in reverse order, so the database declared first goes last. The model,
    // which was given its plain pointer, must not outlive it.
    std::unique_ptr<TDLSQLiteDatabase> Database;
    TDLSQLiteMetadata Model;
    TDDLCache Cache;
};

// The list hands out the base type. The unchecked cast is valid because the tables passed in were
// filled by the SQLite loader, so use it on no other list. The index counts from 0 in the order of
// declaration.
TSQLiteFieldInfo *Column(const TSQLiteTableInfo &table, int index)
{
    return static_cast<TSQLiteFieldInfo *>(table.Fields()->Items(index));
}

// The names keep the order of the list and are not sorted, so a comparison with the result also
// checks the order of the columns.
QStringList ColumnNames(const TBaseFieldInfoList &fields)
{
    QStringList names;
    for (int i = 0; i < fields.Count(); ++i)
        names << fields.Items(i)->FieldName();
    return names;
}

} // namespace

// Each test or data row builds a database in a new file, refreshes the cache and hands one of its
// rows to a loader of the model. The checks are then made on the loaded object, not on the cache.
class TDLSQLiteMetadataLoadersTest : public QObject
{
    Q_OBJECT

private:
    TDatabaseFiles FFiles;

    QString NewFile() { return FFiles.NewFile(); }

private Q_SLOTS:
    // A key may be declared at its column or as a constraint of the table. Both fill the same list
    // of key columns, and onTable tells them apart: it is false for id INTEGER PRIMARY KEY and
    // true for PRIMARY KEY (a, b).
    void primaryKeys_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("onTable");
        QTest::addColumn<QStringList>("keyColumns");
        QTest::addColumn<bool>("autoincrement");
        QTest::addColumn<QStringList>("pkDisplay");

        QTest::newRow("column key with AUTOINCREMENT")
            << "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)" << false << QStringList{"id"} << true
            << QStringList{"id"};
        QTest::newRow("table key of two columns") << "CREATE TABLE t(a, b, c, PRIMARY KEY (a, b))" << true
                                                  << QStringList{"a", "b"} << false << QStringList{"a", "b"};
        // The column is declared with double quotes and named in the key with brackets and DESC.
        // The names must match after unquoting, so the key column is my id, without quotes or sort
        // order.
        QTest::newRow("quoted key column") << "CREATE TABLE t(\"my id\" INTEGER, PRIMARY KEY ([my id] DESC))" << true
                                           << QStringList{"my id"} << false << QStringList{"my id"};
        QTest::newRow("no key") << "CREATE TABLE t(a)" << false << QStringList() << false << QStringList();
    }

    void primaryKeys()
    {
        QFETCH(QString, sql);
        QFETCH(bool, onTable);
        QFETCH(QStringList, keyColumns);
        QFETCH(bool, autoincrement);
        QFETCH(QStringList, pkDisplay);
        TLoaderFixture fixture(NewFile(), sql);
        TSQLiteTableInfo table;
        fixture.Model.LoadTable(table, fixture.Table(QStringLiteral("t")));
        QCOMPARE(table.PrimaryKeyOnTable(), onTable);
        QStringList keys;
        // AUTOINCREMENT is a property of the key column, so it is checked for each one. For the
        // table without a key the loop does not run, and the empty list is what gets compared.
        for (int i = 0; i < table.PrimaryKeyColumns()->Count(); ++i) {
            keys << table.PrimaryKeyColumns()->Items(i)->FieldName();
            QCOMPARE(table.PrimaryKeyColumns()->Items(i)->Autoincrement(), autoincrement);
        }
        QCOMPARE(keys, keyColumns);
        // The mark for display sits on the columns and not in the key list. Going through all
        // columns also proves that those outside the key, such as c beside PRIMARY KEY (a, b), are
        // not marked.
        QStringList display;
        for (int i = 0; i < table.Fields()->Count(); ++i) {
            if (Column(table, i)->PKDisplay())
                display << Column(table, i)->FieldName();
        }
        QCOMPARE(display, pkDisplay);
    }

    void foreignKeys_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("constraintName");
        QTest::addColumn<bool>("onTable");
        QTest::addColumn<QStringList>("parentKey");
        QTest::addColumn<QString>("onDelete");
        QTest::addColumn<QString>("fkDisplay");

        QTest::newRow("named table constraint")
            << "CREATE TABLE t(id INTEGER, p_id INTEGER, CONSTRAINT fk_p FOREIGN KEY (p_id) REFERENCES parent (id) "
               "ON DELETE CASCADE)"
            << "fk_p" << true << QStringList{"id"} << "CASCADE"
            << "parent.id";
        // The clause names the parent table but none of its columns. The parent key stays empty
        // and is not filled in from the primary key of parent, and without a column there is no
        // display text either.
        QTest::newRow("column clause without parent columns")
            << "CREATE TABLE t(id INTEGER, p_id INTEGER REFERENCES parent)"
            << "" << false << QStringList() << ""
            << "";
        // The same names appear in two forms: the parent key holds the bare key col, while the
        // display text is quoted for SQL as [my parent].[key col]. SQLite accepts the reference
        // although no table of that name exists, since a parent is not looked up at creation.
        QTest::newRow("parent name needing quotes")
            << "CREATE TABLE t(id INTEGER, p_id INTEGER REFERENCES \"my parent\"(\"key col\"))"
            << "" << false << QStringList{"key col"} << ""
            << "[my parent].[key col]";
    }

    void foreignKeys()
    {
        QFETCH(QString, sql);
        QFETCH(QString, constraintName);
        QFETCH(bool, onTable);
        QFETCH(QStringList, parentKey);
        QFETCH(QString, onDelete);
        QFETCH(QString, fkDisplay);
        TLoaderFixture fixture(NewFile(), QStringLiteral("CREATE TABLE parent(id INTEGER PRIMARY KEY);") + sql);
        TSQLiteTableInfo table;
        fixture.Model.LoadTable(table, fixture.Table(QStringLiteral("t")));
        QCOMPARE(table.ForeignKeys()->Count(), 1);
        const TSQLiteForeignKeyInfo *key = table.ForeignKeys()->Items(0);
        QCOMPARE(QString(key->ConstraintName()), constraintName);
        QCOMPARE(key->OnTable(), onTable);
        QCOMPARE(key->ChildKey(), QStringList{QStringLiteral("p_id")});
        QCOMPARE(key->ParentKey(), parentKey);
        QCOMPARE(key->OnDeleteAction(), onDelete);
        // The display text belongs to the child column p_id, which is at index 1 in each row. The
        // column id at index 0 takes no part in the key and must stay empty.
        QCOMPARE(Column(table, 1)->FKDisplay(), fkDisplay);
        QCOMPARE(Column(table, 0)->FKDisplay(), QString());
    }

    void columnTypes_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<QString>("sqlType");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<QString>("scale");

        // The first number is stored twice, as size and as precision, and the second becomes the
        // scale. NUMERIC(10, 2) thus gives 10, 10 and 2, with the type name cut off before the
        // bracket.
        QTest::newRow("numeric with scale") << "NUMERIC(10, 2)"
                                            << "NUMERIC"
                                            << "10"
                                            << "10"
                                            << "2";
        // A type may consist of several words. The two blanks after UNSIGNED must come out as one,
        // and without brackets all three numbers are empty texts, not "0".
        QTest::newRow("two words") << "UNSIGNED  BIG INT"
                                   << "UNSIGNED BIG INT"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("size only") << "VARCHAR(40)"
                                   << "VARCHAR"
                                   << "40"
                                   << "40"
                                   << "";
        // SQLite allows a column without a type. The statement built from this row is CREATE TABLE
        // t(c ), and each part must come back empty without an error.
        QTest::newRow("no type") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "";
    }

    void columnTypes()
    {
        QFETCH(QString, declaration);
        QFETCH(QString, sqlType);
        QFETCH(QString, size);
        QFETCH(QString, precision);
        QFETCH(QString, scale);
        TLoaderFixture fixture(NewFile(), QStringLiteral("CREATE TABLE t(c %1)").arg(declaration));
        TSQLiteTableInfo table;
        fixture.Model.LoadTable(table, fixture.Table(QStringLiteral("t")));
        const TSQLiteFieldInfo *column = Column(table, 0);
        QCOMPARE(column->SQLType(), sqlType);
        QCOMPARE(column->Size(), size);
        QCOMPARE(column->Precision(), precision);
        QCOMPARE(column->Scale(), scale);
    }

    void engineColumnsAreWrittenInDecimal()
    {
        TLoaderFixture fixture(NewFile(), QStringLiteral("CREATE TABLE t(c NUMERIC(10, 2) NOT NULL DEFAULT 0, d)"));
        TBaseFieldInfoList columns;
        // Here the columns are asked of the engine by table name, without a row of the cache. The
        // numbers taken from NUMERIC(10, 2) and the default must arrive as the plain texts "10",
        // "2" and "0".
        fixture.Model.LoadFieldsFromConnection(QStringLiteral("t"), columns);
        QCOMPARE(ColumnNames(columns), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
        QVERIFY(columns.Items(0)->NotNull());
        QCOMPARE(columns.Items(0)->DefaultValue(), QStringLiteral("0"));
        QCOMPARE(columns.Items(0)->Size(), QStringLiteral("10"));
        QCOMPARE(columns.Items(0)->Scale(), QStringLiteral("2"));
    }

    void indexes()
    {
        TLoaderFixture fixture(NewFile(),
                               QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, email TEXT UNIQUE);"
                                              "CREATE INDEX ix_mail ON t(lower(email) DESC, email COLLATE NOCASE);"
                                              "CREATE UNIQUE INDEX \"ix part\" ON t(email) WHERE id > 0;"));
        TSQLiteTableInfo table;
        fixture.Model.LoadTable(table, fixture.Table(QStringLiteral("t")));
        // The UNIQUE on email makes SQLite create a third index by itself, which has no statement
        // of its own. It must not be listed, so just the two indexes created by name are counted.
        QCOMPARE(table.Indexes()->Count(), 2);
        auto *expression = static_cast<TSQLiteIndexInfo *>(table.Indexes()->Items(1));
        QCOMPARE(QString(expression->IndexName()), QStringLiteral("ix_mail"));
        QCOMPARE(expression->IndexFields()->Count(), 2);
        // An index entry is either an expression or a column. For lower(email) the field name is
        // empty and the expression is set; for the plain email after it the reverse holds. DESC
        // and NOCASE must each be separated from the part they follow.
        auto *column = static_cast<TSQLiteIndexFieldInfo *>(expression->IndexFields()->Items(0));
        QCOMPARE(column->FieldName(), QString());
        QVERIFY(column->Expression().contains(QLatin1String("lower"), Qt::CaseInsensitive));
        QCOMPARE(column->SortOrder(), QStringLiteral("DESC"));
        auto *named = static_cast<TSQLiteIndexFieldInfo *>(expression->IndexFields()->Items(1));
        QCOMPARE(named->FieldName(), QStringLiteral("email"));
        QCOMPARE(named->Expression(), QString());
        QCOMPARE(named->Collate(), QStringLiteral("NOCASE"));
        QVERIFY(!expression->Unique());

        auto *partial = static_cast<TSQLiteIndexInfo *>(table.Indexes()->Items(0));
        // The index name is kept in its quoted form, [ix part], whereas the field names inside the
        // index are bare. Code that compares index names has to allow for the brackets.
        QCOMPARE(QString(partial->IndexName()), QStringLiteral("[ix part]"));
        QVERIFY(partial->Unique());
        QVERIFY(partial->Where().contains(QLatin1String("id")));
        QCOMPARE(static_cast<TSQLiteIndexFieldInfo *>(partial->IndexFields()->Items(0))->FieldName(),
                 QStringLiteral("email"));
    }

    void createTableAsSelectFallsBackToTheEngine()
    {
        // The engine stores a CREATE TABLE of its own for such a table, so the row is given the
        // statement as the user wrote it.
        TLoaderFixture fixture(NewFile(), QStringLiteral("CREATE TABLE src(a INTEGER, b TEXT);"
                                                         "CREATE TABLE t AS SELECT a, b FROM src;"
                                                         "CREATE INDEX ix_t ON t(a);"));
        // The row belongs to the cache and is handed out as const. The cast lets the test replace
        // the text in the snapshot alone; the database is not touched, so the engine can still
        // name the columns a and b.
        TDDLItem &row = const_cast<TDDLItem &>(fixture.Table(QStringLiteral("t")));
        row.SetSQL(QStringLiteral("CREATE TABLE t AS SELECT a, b FROM src"));
        TSQLiteTableInfo table;
        // The loader raises and still leaves a filled table behind. That is why the table is
        // declared outside the lambda: its content is examined after the error has been caught.
        const QString message = RaisedMessage([&] { fixture.Model.LoadTable(table, row); });
        QCOMPARE(message,
                 QStringLiteral("Error refreshing schema for table \"t\": Could not extract column information"));
        QCOMPARE(ColumnNames(*table.Fields()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The error about the columns must not cut the loading short. The index, the table name
        // and the statement as written are present as well, so a caller that reports the message
        // still has a usable table.
        QCOMPARE(table.Indexes()->Count(), 1);
        QCOMPARE(QString(table.TableName()), QStringLiteral("t"));
        QVERIFY(table.SQL().contains(QLatin1String("AS SELECT")));
    }

    void triggersTakeTemporaryFromTheirOwnRow_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("onView");
        QTest::addColumn<bool>("temporary");

        QTest::newRow("trigger on a table")
            << "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END" << false << false;
        // The table is in main and only the trigger is temporary. Taking the property from the
        // schema of the table would give false here, so it has to come from the trigger's row.
        QTest::newRow("temporary trigger on a table of main")
            << "CREATE TEMP TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END" << false << true;
        QTest::newRow("temporary trigger on a view of main")
            << "CREATE TEMP TRIGGER tr INSTEAD OF INSERT ON v BEGIN SELECT 1; END" << true << true;
        // SQLite allows INSTEAD OF on views only. This row also carries a column list and a WHEN
        // condition, so the parser has to get past both before it reaches the body.
        QTest::newRow("trigger on a view")
            << "CREATE TRIGGER tr INSTEAD OF UPDATE OF a ON v WHEN new.a > 0 BEGIN SELECT 1; END" << true << false;
    }

    void triggersTakeTemporaryFromTheirOwnRow()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, onView);
        QFETCH(bool, temporary);
        TLoaderFixture fixture(NewFile(),
                               QStringLiteral("CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t;") + trigger);
        // The pointer refers to a trigger owned by the table or the view. Both are declared
        // outside the branches so that the one that was loaded is still alive when the common
        // checks below use it.
        const TBaseTriggerInfo *loaded = nullptr;
        TSQLiteTableInfo table;
        TSQLiteViewInfo view;
        if (onView) {
            fixture.Model.LoadView(view, *fixture.Cache.GetViewDDL(QStringLiteral("v")));
            QCOMPARE(view.Triggers()->Count(), 1);
            loaded = view.Triggers()->Items(0);
        } else {
            fixture.Model.LoadTable(table, fixture.Table(QStringLiteral("t")));
            QCOMPARE(table.Triggers()->Count(), 1);
            loaded = table.Triggers()->Items(0);
        }
        QCOMPARE(QString(loaded->TriggerName()), QStringLiteral("tr"));
        QCOMPARE(loaded->IsTemporary(), temporary);
        QVERIFY(!static_cast<const TSQLiteTriggerInfo *>(loaded)->TriggerBody().isEmpty());
    }

    void viewQueryRenderedByTheStatementModel()
    {
        TLoaderFixture fixture(NewFile(), QStringLiteral("CREATE TABLE t(a, b);"
                                                         "CREATE VIEW v (x, y) AS select   a,b from t where a>1;"));
        TSQLiteViewInfo view;
        fixture.Model.LoadView(view, *fixture.Cache.GetViewDDL(QStringLiteral("v")));
        QCOMPARE(QString(view.ViewName()), QStringLiteral("v"));
        // The names in brackets after the view name take the place of the names in the query: the
        // fields are x and y although the query selects a and b.
        QCOMPARE(view.Columns(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        QCOMPARE(ColumnNames(*view.Fields()), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
        QVERIFY(!view.AsClause().isEmpty());
        // The clause is written anew from the parsed query and not copied. The three blanks of the
        // source serve as the mark: if they were still there, the original text would have been
        // passed through.
        QVERIFY(!view.AsClause().contains(QLatin1String("select   a")));
        QVERIFY(!view.IsTemporary());
    }

    void virtualTableColumnsFromTheEngine()
    {
        TLoaderFixture fixture(NewFile(), QStringLiteral("CREATE VIRTUAL TABLE docs USING fts5(title, body);"));
        TSQLiteVirtualTableInfo table;
        fixture.Model.LoadVirtualTable(table, fixture.Table(QStringLiteral("docs")));
        QCOMPARE(QString(table.ModuleName()), QStringLiteral("fts5"));
        // The arguments of fts5 are no column definitions of ordinary SQL, so the engine supplies
        // the columns. The module also has hidden columns, one named like the table and one named
        // rank, and neither may appear in the list.
        QCOMPARE(ColumnNames(*table.Fields()), (QStringList{QStringLiteral("title"), QStringLiteral("body")}));
    }

    // An ordinary CREATE TABLE handed to the loader for virtual tables must raise and not produce
    // a half-empty table. Only the start of the message is checked, the same prefix that LoadTable
    // uses, so the reason after it may be reworded freely.
    void virtualTableLoaderRefusesOtherStatements()
    {
        TLoaderFixture fixture(NewFile(), QStringLiteral("CREATE TABLE t(a);"));
        TSQLiteVirtualTableInfo table;
        const QString message =
            RaisedMessage([&] { fixture.Model.LoadVirtualTable(table, fixture.Table(QStringLiteral("t"))); });
        QVERIFY2(message.startsWith(QStringLiteral("Error refreshing schema for table \"t\": ")), qPrintable(message));
    }
};

// The loaders run without a GUI application. The included moc file must bear the name of this
// source file, because the test class is declared here and not in a header.
QTEST_GUILESS_MAIN(TDLSQLiteMetadataLoadersTest)
#include "TDLSQLiteMetadataLoadersTest.moc"
