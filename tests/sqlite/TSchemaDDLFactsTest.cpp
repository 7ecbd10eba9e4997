/*
 * Hands CREATE statements to the static Analyze as plain text and compares the facts it reads from
 * them: the statement kind, the module of a virtual table, the table options, the primary key
 * columns and the table of a trigger. Each group pairs a data function, which gives the text and
 * the expected fact, with a test function that looks at just the fields in question. No database
 * is opened, so every expected value has to follow from the text alone.
 */
#include "sqlite/TSchemaDDLFacts.h"

#include <QTest>

using namespace Tallowin;

// Lets the enum travel through QVariant as a test data column. The macro has to stand outside any
// namespace and before the type is first used as a column.
Q_DECLARE_METATYPE(Tallowin::TSQLCommand)

class TSchemaDDLFactsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ReadsTheKindOfCreateStatement_data();
    void ReadsTheKindOfCreateStatement();
    void ReadsTheModuleOfAVirtualTable_data();
    void ReadsTheModuleOfAVirtualTable();
    void ReadsTableOptions_data();
    void ReadsTableOptions();
    void FindsThePrimaryKeyColumns_data();
    void FindsThePrimaryKeyColumns();
    void ReadsTheTableOfATrigger_data();
    void ReadsTheTableOfATrigger();
};

void TSchemaDDLFactsTest::ReadsTheKindOfCreateStatement_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<TSQLCommand>("command");
    using enum TSQLCommand;
    QTest::newRow("table") << "CREATE TABLE t(a)" << scCreateTable;
    QTest::newRow("temp table") << "create temp table t(a)" << scCreateTable;
    QTest::newRow("table as select") << "create table t as select 1" << scCreateTable;
    QTest::newRow("virtual table") << "create virtual table v using fts5(a)" << scCreateVirtualTable;
    QTest::newRow("view") << "create view v as select 1" << scCreateView;
    QTest::newRow("temporary view") << "create temporary view v as select 1" << scCreateView;
    QTest::newRow("index") << "create index i on t(a)" << scCreateIndex;
    QTest::newRow("unique index") << "create unique index i on t(a)" << scCreateIndex;
    QTest::newRow("trigger") << "create trigger tr after insert on t begin select 1; end" << scCreateTrigger;
    // Comments of both styles come before the key word and have to be skipped. The line comment
    // ends at the \n; without that break the create would belong to it.
    QTest::newRow("comment first") << "/* x */ -- y\ncreate table t(a)" << scCreateTable;
    // Text that creates nothing gives scUnknown, as empty text does, and raises no error.
    QTest::newRow("not a create") << "select 1" << scUnknown;
    QTest::newRow("empty") << "" << scUnknown;
}

void TSchemaDDLFactsTest::ReadsTheKindOfCreateStatement()
{
    QFETCH(QString, ddl);
    QFETCH(TSQLCommand, command);
    QCOMPARE(TSchemaDDLFacts::Analyze(ddl).Command, command);
}

void TSchemaDDLFactsTest::ReadsTheModuleOfAVirtualTable_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("module");
    QTest::newRow("fts5") << "CREATE VIRTUAL TABLE docs USING fts5(body)"
                          << "fts5";
    // The module is the name after using, so the reader has to get past "if not exists" and the
    // schema qualifier, and stop before the arguments.
    QTest::newRow("qualified, if not exists") << "create virtual table if not exists main.r using rtree(id, a, b)"
                                              << "rtree";
    // Brackets and double quotes both delimit names, and the module is reported without them.
    QTest::newRow("quoted names") << "create virtual table [my docs] using \"fts4\"(x)"
                                  << "fts4";
    QTest::newRow("without arguments") << "create virtual table s using dbstat"
                                       << "dbstat";
    QTest::newRow("ordinary table") << "create table t(a)"
                                    << "";
}

void TSchemaDDLFactsTest::ReadsTheModuleOfAVirtualTable()
{
    QFETCH(QString, ddl);
    QFETCH(QString, module);
    QCOMPARE(TSchemaDDLFacts::Analyze(ddl).ModuleName, module);
}

void TSchemaDDLFactsTest::ReadsTableOptions_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<bool>("withoutRowID");
    QTest::addColumn<bool>("strict");
    QTest::newRow("plain") << "create table t(a)" << false << false;
    QTest::newRow("without rowid") << "create table t(a primary key) WITHOUT ROWID" << true << false;
    QTest::newRow("strict") << "create table t(a int) strict" << false << true;
    // Options are separated by commas and may come in either order.
    QTest::newRow("both") << "create table t(a int primary key) strict, without rowid" << true << true;
    // Options count after the closing parenthesis of the column list. Here the same words are
    // column names, one of them quoted.
    QTest::newRow("the words inside the columns") << "create table t(strict, \"without\", rowid)" << false << false;
    // In this text strict is the alias of a selected column, so it must not be taken for a table
    // option.
    QTest::newRow("as select") << "create table t as select 1 as strict" << false << false;
}

void TSchemaDDLFactsTest::ReadsTableOptions()
{
    QFETCH(QString, ddl);
    QFETCH(bool, withoutRowID);
    QFETCH(bool, strict);
    const TSchemaDDLFacts facts = TSchemaDDLFacts::Analyze(ddl);
    QCOMPARE(facts.WithoutRowID, withoutRowID);
    QCOMPARE(facts.Strict, strict);
}

void TSchemaDDLFactsTest::FindsThePrimaryKeyColumns_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("column constraint") << "create table t(id integer primary key, a)" << QStringList{"id"};
    // The key word follows a constraint name here, and the column is reported without its brackets
    // and without the sort order.
    QTest::newRow("named column constraint")
        << "create table t(a, [b c] text constraint pk primary key desc)" << QStringList{"b c"};
    // The columns come in the order of the key, b then a, not in the order of their declaration.
    QTest::newRow("table constraint") << "create table t(a, b, c, primary key (b, a))" << QStringList{"b", "a"};
    QTest::newRow("named table constraint with collation")
        << "create table t(a, b, constraint pk primary key (a collate nocase, b desc))" << QStringList{"a", "b"};
    // The words stand inside a string literal, so they make no column a key.
    QTest::newRow("key words inside a check") << "create table t(a check (a <> 'primary key'), b)" << QStringList();
    QTest::newRow("no key") << "create table t(a, b, unique (a))" << QStringList();
    // Neither a foreign key's own column list nor the list it references may be mistaken for the
    // primary key.
    QTest::newRow("foreign key only") << "create table t(a, foreign key (a) references u(id))" << QStringList();
    QTest::newRow("as select") << "create table t as select 1 as id" << QStringList();
}

void TSchemaDDLFactsTest::FindsThePrimaryKeyColumns()
{
    QFETCH(QString, ddl);
    QFETCH(QStringList, columns);
    QCOMPARE(TSchemaDDLFacts::Analyze(ddl).PrimaryKeyColumns, columns);
}

void TSchemaDDLFactsTest::ReadsTheTableOfATrigger_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    // The schema stays empty when the text names none; it is not filled in with main.
    QTest::newRow("unqualified") << "create trigger tr after insert on t begin select 1; end"
                                 << ""
                                 << "t";
    // The table is the name after on. The column a after "update of" comes earlier and has to be
    // passed over.
    QTest::newRow("temp trigger on main") << "CREATE TEMP TRIGGER tr BEFORE UPDATE OF a ON main.t BEGIN SELECT 1; END"
                                          << "main"
                                          << "t";
    // The trigger's own schema, x, must not be reported as the schema of the table, which is "my
    // db".
    QTest::newRow("quoted") << "create trigger if not exists [x].tr instead of delete on [my db].\"my t\" begin "
                               "select 1; end"
                            << "my db"
                            << "my t";
}

void TSchemaDDLFactsTest::ReadsTheTableOfATrigger()
{
    QFETCH(QString, ddl);
    QFETCH(QString, schema);
    QFETCH(QString, table);
    const TSchemaDDLFacts facts = TSchemaDDLFacts::Analyze(ddl);
    QCOMPARE(facts.TriggerTableSchema, schema);
    QCOMPARE(facts.TriggerTable, table);
}

QTEST_GUILESS_MAIN(TSchemaDDLFactsTest)
#include "TSchemaDDLFactsTest.moc"
