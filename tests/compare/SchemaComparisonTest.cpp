/*
 * Checks how two SQLite schemas are compared: which objects are paired, what verdict a pair gets,
 * and how differences and definitions are written as text. A _data slot lists rows; the slot of
 * the same name without the suffix builds models from their DDL, runs the comparison and checks
 * plain strings, so the order of the results is tested along with their content. In a description
 * the left side stands before the right one. Identifier quoting is set once before the tests,
 * because the expected expressions depend on it. One test repeats a comparison on another thread.
 */
#include "compare/SchemaComparison.h"

#include "SchemaCompareTestSupport.h"
#include "sql/SQLQuoting.h"

#include <QTest>
#include <QThread>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Both reasons must match the comparison's own wording exactly, since the rows paste them in
// parentheses behind the expected object line.
const char *const NotSameKind = "The two are not the same kind of object.";
const char *const NoObject = "There is no object of that name on the other side.";

/// Both sides' tables and their triggers with one of each other kind, some of them changed.
QString RichLeft()
{
    // Against RichRight, table p loses NOT NULL and COLLATE, table c differs in a default, a
    // column, two constraints and its index, and the view, the trigger and the fts5 table each
    // have another definition.
    return QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE);\n"
                          "CREATE TABLE c(id INTEGER PRIMARY KEY, pid INTEGER REFERENCES p(id), v TEXT DEFAULT 'x',"
                          " UNIQUE (pid, v), CHECK (length(v) > 0));\n"
                          "CREATE INDEX c_v ON c(v);\n"
                          "CREATE VIEW pv AS SELECT id, name FROM p;\n"
                          "CREATE TRIGGER c_ins AFTER INSERT ON c BEGIN SELECT 1; END;\n"
                          "CREATE VIRTUAL TABLE f USING fts5(a, b);\n");
}

QString RichRight()
{
    // Keep the object names equal to those in RichLeft: a renamed object would become two
    // one-sided ones, and the count of five differing objects in WorkerThreadGivesTheSameResult
    // would no longer hold.
    return QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY, name TEXT);\n"
                          "CREATE TABLE c(id INTEGER PRIMARY KEY, pid INTEGER REFERENCES p(id), v TEXT DEFAULT 'y',"
                          " w INTEGER, CHECK (length(v) > 1));\n"
                          "CREATE INDEX c_w ON c(w);\n"
                          "CREATE VIEW pv AS SELECT id FROM p;\n"
                          "CREATE TRIGGER c_ins AFTER INSERT ON c BEGIN SELECT 2; END;\n"
                          "CREATE VIRTUAL TABLE f USING fts5(a, b, c);\n");
}

} // namespace

class SchemaComparisonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot once before the others. The expected texts write identifiers as [a],
    // so another quote pair would fail the rows with expressions although the comparison itself is
    // right.
    void initTestCase() { SetIdentifierQuotePair(TQuoteChars::qcBrackets); }

    void CollapsesWhitespace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("collapsed");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only blanks") << " \t\r\n "
                                     << "";
        // The blanks between two words become one space whatever their mix: " \t ", "\r\n" and
        // "\n\n " each end up as a single space.
        QTest::newRow("runs of every kind") << "a \t b\r\nc\n\n d"
                                            << "a b c d";
        QTest::newRow("ends dropped") << "\r\n  SELECT 1  \t"
                                      << "SELECT 1";
        // A no-break space stays as it is. QString::simplified would turn it into a plain space,
        // so it cannot replace CollapseWhitespace.
        QTest::newRow("other characters kept") << "a\u00a0b"
                                               << "a\u00a0b";
    }
    void CollapsesWhitespace()
    {
        QFETCH(QString, text);
        QFETCH(QString, collapsed);
        QCOMPARE(CollapseWhitespace(text), collapsed);
    }

    // An object line reads kind, left name/right name, side, verdict, and a reason in parentheses
    // if there is one. A name is empty where that side lacks the object, and the verdict is "-"
    // where nothing could be compared. A difference line reads change, part, name: left text |
    // right text. "added" means that the left alone has the part and "removed" that the right
    // alone has it.
    void ComparesSchemas_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("objects");
        QTest::addColumn<QStringList>("differences");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("namedObject");

        // With every run of blanks read as one space both texts are CREATE TABLE t (a INTEGER, b
        // TEXT), so the verdict comes without the note on different writing that the next row
        // gets.
        QTest::newRow("spacing and line breaks only") << "CREATE TABLE t (a INTEGER, b TEXT)"
                                                      << "CREATE   TABLE\tt\r\n(a   INTEGER,\n\n  b TEXT)"
                                                      << QStringList{"table t/t both same"} << QStringList{} << "t"
                                                      << "table t/t both same";
        // A table is judged by its columns, constraints, options and indexes. Here the texts
        // differ in "not null" and "unique" but no part does, which gives "same" with a note.
        QTest::newRow("keyword case only")
            << "create table t(a INTEGER not null, b TEXT unique)"
            << "CREATE TABLE t(a INTEGER NOT NULL, b TEXT UNIQUE)"
            << QStringList{"table t/t both same (The two are written differently but mean the same.)"} << QStringList{}
            << "t"
            << "table t/t both same (The two are written differently but mean the same.)";
        // A view is compared by its text, so the case of "as select" counts as a change. The head
        // shows as CREATE VIEW on both sides because SQLite stores the leading keywords in upper
        // case.
        QTest::newRow("view differing in keyword case")
            << "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t"
            << "CREATE TABLE t(a); create view v as select a from t"
            << QStringList{"table t/t both same", "view v/v both differs"}
            << QStringList{"changed definition v: CREATE VIEW v AS SELECT a FROM t | CREATE VIEW v as select a from t"}
            << "v"
            << "view v/v both differs";
        // The declared type is compared as written, although INT and INTEGER have the same
        // affinity in SQLite. The name "T" finds table t regardless of case, and the object line
        // shows the name as asked for, not as stored.
        QTest::newRow("INTEGER to INT") << "CREATE TABLE t(a INTEGER)"
                                        << "CREATE TABLE t(a INT)" << QStringList{"table t/t both differs"}
                                        << QStringList{"changed column a: INTEGER | INT"} << "T"
                                        << "table T/T both differs";
        // Unnamed constraints are numbered by their text and not by their position, so (a) is
        // UNIQUE #0 and (b) is UNIQUE #1 on both sides and nothing differs.
        QTest::newRow("unnamed UNIQUE constraints reordered")
            << "CREATE TABLE t(a, b, UNIQUE (b), UNIQUE (a))"
            << "CREATE TABLE t(a, b, UNIQUE (a), UNIQUE (b))"
            << QStringList{"table t/t both same (The two are written differently but mean the same.)"} << QStringList{}
            << "t"
            << "table t/t both same (The two are written differently but mean the same.)";
        // The line break within the right expression is not reported. What remains is 0 against 1,
        // under the name CHECK #0 that the sole unnamed CHECK of each side gets.
        QTest::newRow("unnamed CHECK with other expressions")
            << "CREATE TABLE t(a, CHECK (a > 0))"
            << "CREATE TABLE t(a, CHECK (a  >\n 1))" << QStringList{"table t/t both differs"}
            << QStringList{"changed constraint CHECK #0: [a] > 0 | [a] > 1"} << "t"
            << "table t/t both differs";
        // Named constraints pair by name and not by content: ua and ub both cover (a), yet they
        // count as one added and one removed, while ck is on both sides and is changed. The left's
        // entries come first, the right's own one last.
        QTest::newRow("named constraints by name")
            << "CREATE TABLE t(a, b, CONSTRAINT ua UNIQUE (a), CONSTRAINT ck CHECK (b <> ''))"
            << "CREATE TABLE t(a, b, CONSTRAINT ub UNIQUE (a), CONSTRAINT ck CHECK (b <> 'x'))"
            << QStringList{"table t/t both differs"}
            << QStringList{"added constraint UNIQUE ua: (a) | ", "changed constraint CHECK ck: [b] <> '' | [b] <> 'x'",
                           "removed constraint UNIQUE ub:  | (a)"}
            << "t"
            << "table t/t both differs";
        // Triggers are objects of their own and are listed by name, t_ad before t_ai despite the
        // order of creation. A one-sided object adds no differences. The reason text comes with
        // the search by name alone.
        QTest::newRow("left-only table with triggers")
            << "CREATE TABLE t(a); CREATE TRIGGER t_ai AFTER INSERT ON t BEGIN SELECT 1; END;"
               " CREATE TRIGGER t_ad AFTER DELETE ON t BEGIN SELECT 1; END;"
            << "" << QStringList{"table t/ left -", "trigger t_ad/ left -", "trigger t_ai/ left -"} << QStringList{}
            << "t" << QString("table t/ left - (%1)").arg(NoObject);
        QTest::newRow("right-only view") << "CREATE TABLE t(a)"
                                         << "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t"
                                         << QStringList{"table t/t both same", "view /v right -"} << QStringList{}
                                         << "v" << QString("view /v right - (%1)").arg(NoObject);
        // The full comparison pairs objects within one kind, so table x and view x become two
        // one-sided entries. The search by name brings them together and can then say no more than
        // that the kinds differ.
        QTest::newRow("table against a view of the same name")
            << "CREATE TABLE x(a)"
            << "CREATE TABLE t(a); CREATE VIEW x AS SELECT a FROM t"
            << QStringList{"table x/ left -", "table /t right -", "view /x right -"} << QStringList{} << "x"
            << QString("table x/x both - (%1)").arg(NotSameKind);
        // With no object found the list is empty, and joining it gives the empty string expected
        // here.
        QTest::newRow("names on neither side")
            << "CREATE TABLE t(a)"
            << "CREATE TABLE t(a)" << QStringList{"table t/t both same"} << QStringList{} << "nothing"
            << "";
        // The place of the key is part of its text. Both forms mean the same to SQLite, but "on
        // the column" against "on the table" still makes the tables differ.
        QTest::newRow("column-level and table-level foreign key")
            << "CREATE TABLE p(id INTEGER PRIMARY KEY); CREATE TABLE c(id INTEGER PRIMARY KEY, pid INTEGER "
               "REFERENCES p(id) ON DELETE CASCADE)"
            << "CREATE TABLE p(id INTEGER PRIMARY KEY); CREATE TABLE c(id INTEGER PRIMARY KEY, pid INTEGER, "
               "FOREIGN KEY (pid) REFERENCES p(id) ON DELETE CASCADE)"
            << QStringList{"table c/c both differs", "table p/p both same"}
            << QStringList{"changed constraint FOREIGN KEY #0: (pid) REFERENCES p(id) ON DELETE CASCADE on the column "
                           "| (pid) REFERENCES p(id) ON DELETE CASCADE on the table"}
            << "c"
            << "table c/c both differs";
        // The options after the closing parenthesis form one single entry. The right has none, so
        // its text is empty and the entry counts as added.
        QTest::newRow("WITHOUT ROWID and STRICT")
            << "CREATE TABLE t(id INTEGER NOT NULL PRIMARY KEY, a TEXT) WITHOUT ROWID, STRICT"
            << "CREATE TABLE t(id INTEGER NOT NULL PRIMARY KEY, a TEXT)" << QStringList{"table t/t both differs"}
            << QStringList{"added option Table options: WITHOUT ROWID, STRICT | "} << "t"
            << "table t/t both differs";
        // STORED is written when the DDL states it. The right names no storage kind, and its text
        // does not fill in VIRTUAL, the default of SQLite.
        QTest::newRow("generated column")
            << "CREATE TABLE t(a INTEGER, b INTEGER AS (a  *\n2) STORED)"
            << "CREATE TABLE t(a INTEGER, b INTEGER AS (a * 3))" << QStringList{"table t/t both differs"}
            << QStringList{"changed column b: INTEGER AS ([a] * 2) STORED | INTEGER AS ([a] * 3)"} << "t"
            << "table t/t both differs";
        // An index is a part of its table and has no object line, so a changed WHERE clause makes
        // table t differ.
        QTest::newRow("partial index") << "CREATE TABLE t(a, b); CREATE INDEX i ON t(a) WHERE b  >\n 0"
                                       << "CREATE TABLE t(a, b); CREATE INDEX i ON t(a)"
                                       << QStringList{"table t/t both differs"}
                                       << QStringList{"changed index i: (a) WHERE [b] > 0 | (a)"} << "t"
                                       << "table t/t both differs";
        // Tables come before virtual tables and these before triggers, whatever their names. A
        // trigger is compared by its whole text, in which the ; inside the body stays.
        QTest::newRow("trigger changed, virtual table the same")
            << "CREATE TABLE t(a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END;"
               " CREATE VIRTUAL TABLE f USING fts5(a)"
            << "CREATE TABLE t(a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 2; END;"
               " CREATE VIRTUAL TABLE f USING fts5(a)"
            << QStringList{"table t/t both same", "vtable f/f both same", "trigger tr/tr both differs"}
            << QStringList{"changed definition tr: CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END | "
                           "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 2; END"}
            << "tr"
            << "trigger tr/tr both differs";
    }
    void ComparesSchemas()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QStringList, objects);
        QFETCH(QStringList, differences);
        QFETCH(QString, named);
        QFETCH(QString, namedObject);
        TSchemaPair pair(left, right);

        TComparison comparison;
        // An entry from an earlier run must be gone after the comparison. If CompareDatabases kept
        // it, the view "stale" would show up as one more object line in each row.
        comparison.Add(TCompareObjectKind::cokView, QStringLiteral("stale"), QString());
        CompareDatabases(*pair.Left.Model, *pair.Right.Model, comparison);
        QVERIFY(comparison.Compared());
        QCOMPARE(DescribeObjects(comparison), objects);
        QCOMPARE(DescribeDifferences(comparison), differences);

        // The same object is filled a second time, so the search by name must replace the results
        // of the full comparison and not append to them.
        CompareNamedObjects(*pair.Left.Model, *pair.Right.Model, named, comparison);
        QVERIFY(comparison.Compared());
        QCOMPARE(DescribeObjects(comparison).join(QLatin1Char('\n')), namedObject);
        // Without a verdict of same or differs there was no pair to look into, and no differences
        // may be listed. Otherwise the list must equal that of the full comparison. This holds
        // because no row has a differing object besides the named one, a rule that new rows have
        // to keep.
        if (!namedObject.contains(QLatin1StringView(" both same")) &&
            !namedObject.contains(QLatin1StringView(" both differs")))
            QCOMPARE(DescribeDifferences(comparison), QStringList());
        else
            QCOMPARE(DescribeDifferences(comparison), differences);
    }

    void NamedObjectsTakeTheOtherSidesName_data()
    {
        QTest::addColumn<QString>("leftName");
        QTest::addColumn<QString>("rightName");
        QTest::addColumn<QString>("object");
        // An empty name takes over the other side's name. The right's a has TEXT where the left
        // has INTEGER, so "differs" shows that a was picked and not b.
        QTest::newRow("right name empty") << "a"
                                          << ""
                                          << "table a/a both differs";
        QTest::newRow("left name empty") << ""
                                         << "a"
                                         << "table a/a both differs";
        // The stored texts differ in the table's name.
        QTest::newRow("two names") << "a"
                                   << "b"
                                   << "table a/b both same (The two are written differently but mean the same.)";
    }
    void NamedObjectsTakeTheOtherSidesName()
    {
        QFETCH(QString, leftName);
        QFETCH(QString, rightName);
        QFETCH(QString, object);
        // The right's two tables give different verdicts against the left's a: a differs in type,
        // while b has the same column. The verdict thus tells which table was compared.
        TSchemaPair pair(QStringLiteral("CREATE TABLE a(x INTEGER)"),
                         QStringLiteral("CREATE TABLE a(x TEXT); CREATE TABLE b(x INTEGER)"));
        TComparison comparison;
        // The right name is the last argument, behind the comparison, and ComparesSchemas leaves
        // it out to use one name for both sides.
        CompareNamedObjects(*pair.Left.Model, *pair.Right.Model, leftName, comparison, rightName);
        QCOMPARE(DescribeObjects(comparison), QStringList{object});
    }

    void ListsConstraintsByKindNamedFirstThenNumbered()
    {
        TDatabaseFiles files;
        // In the DDL the foreign key stands first and the primary key near the end, while the list
        // runs PRIMARY KEY, UNIQUE, CHECK, FOREIGN KEY. Within UNIQUE the named constraint comes
        // first; the unnamed (c) and (B) follow in the order of their text as #0: (B) and #1: (c).
        TModelOnFile file(files.NewFile(),
                          QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY);"
                                         "CREATE TABLE t(a INTEGER, b TEXT, c TEXT,"
                                         " FOREIGN KEY (c) REFERENCES p, CHECK (b <> 'z'), UNIQUE (c),"
                                         " CONSTRAINT named_u UNIQUE (b, c) ON CONFLICT REPLACE, UNIQUE (B),"
                                         " PRIMARY KEY (a AUTOINCREMENT) ON CONFLICT ABORT, CHECK (A > 0))"));
        const TSQLiteTableInfo *table = FindCompareTable(*file.Model, QStringLiteral("t"));
        // QVERIFY returns from the slot when the table was not found, so the pointer is not
        // dereferenced below in that case.
        QVERIFY(table);
        QStringList entries;
        for (const TDefinitionEntry &entry : ConstraintDefinitions(*table))
            entries << entry.Name + QStringLiteral(": ") + entry.Text;
        // The extra parentheses keep the macro from splitting its arguments at the commas in the
        // braces. REFERENCES p names no column, and the text gives p(id), the parent's primary
        // key.
        QCOMPARE(entries, (QStringList{"PRIMARY KEY: (a AUTOINCREMENT) ON CONFLICT ABORT on the table",
                                       "UNIQUE named_u: (b, c) ON CONFLICT REPLACE", "UNIQUE #0: (B)", "UNIQUE #1: (c)",
                                       "CHECK #0: [A] > 0", "CHECK #1: [b] <> 'z'",
                                       "FOREIGN KEY #0: (c) REFERENCES p(id) on the table"}));
    }

    void ColumnTextHoldsEveryPieceInOrder()
    {
        TDatabaseFiles files;
        TModelOnFile file(files.NewFile(), QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY,"
                                                          " a VARCHAR(20) CONSTRAINT nn NOT NULL ON CONFLICT FAIL"
                                                          " DEFAULT 'q' COLLATE NOCASE UNIQUE CHECK (a <> '')"
                                                          " CHECK (length(a)  <  9),"
                                                          " g TEXT AS (upper(a)) VIRTUAL)"));
        const TSQLiteTableInfo *table = FindCompareTable(*file.Model, QStringLiteral("t"));
        QVERIFY(table);
        QStringList entries;
        for (const TDefinitionEntry &entry : ColumnDefinitions(*table))
            entries << entry.Name + QStringLiteral(": ") + entry.Text;
        // PRIMARY KEY is not in the text of id. Expressions are written in one uniform style, so
        // length(a)  <  9 becomes LENGTH ([a]) < 9 and a change of spacing or of function case
        // makes no difference.
        QCOMPARE(entries, (QStringList{"id: INTEGER",
                                       "a: VARCHAR(20) NOT NULL DEFAULT 'q' COLLATE NOCASE UNIQUE CHECK ([a] <> '') "
                                       "CHECK (LENGTH ([a]) < 9)",
                                       "g: TEXT AS (UPPER ([a])) VIRTUAL"}));
    }

    void WritesTheDDLOfASelectedObject_data()
    {
        QTest::addColumn<QString>("setup");
        // The kind travels as the number of a TCompareObjectKind: 0 table, 1 view, 2 virtual
        // table, 3 trigger. Reordering the enumerators breaks these rows and those of
        // FindsTheKindOfAName.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ddl");
        // B is created before a, but the DDL lists a first: the indexes are sorted without regard
        // to case, as a plain character order would put B in front.
        const QString indexes = QStringLiteral("CREATE INDEX B ON t(b);CREATE INDEX a ON t(a)");
        // The index behind UNIQUE has no CREATE text and does not appear. The breaks between the
        // statements follow the table's own text, here LF.
        QTest::newRow("table with LF") << "CREATE TABLE t(\n a,\n b UNIQUE\n)  ;" + indexes << 0 << "t"
                                       << "CREATE TABLE t(\n a,\n b UNIQUE\n);\n\nCREATE INDEX a ON t(a);\n\n"
                                          "CREATE INDEX B ON t(b);";
        QTest::newRow("table with CR LF") << "CREATE TABLE t(\r\n a,\r\n b UNIQUE\r\n);" + indexes << 0 << "t"
                                          << "CREATE TABLE t(\r\n a,\r\n b UNIQUE\r\n);\r\n\r\nCREATE INDEX a ON "
                                             "t(a);\r\n\r\nCREATE INDEX B ON t(b);";
        // A text without a line break says nothing about the style, and the statements are then
        // separated by CR LF.
        QTest::newRow("table on one line") << "CREATE TABLE t(a, b UNIQUE);" + indexes << 0 << "T"
                                           << "CREATE TABLE t(a, b UNIQUE);\r\n\r\nCREATE INDEX a ON t(a);\r\n\r\n"
                                              "CREATE INDEX B ON t(b);";
        QTest::newRow("view without a final ;") << "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t" << 1 << "v"
                                                << "CREATE VIEW v AS SELECT a FROM t;";
        QTest::newRow("virtual table") << "CREATE VIRTUAL TABLE f USING fts5(a)" << 2 << "f"
                                       << "CREATE VIRTUAL TABLE f USING fts5(a);";
        QTest::newRow("trigger") << "CREATE TABLE t(a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END" << 3
                                 << "TR"
                                 << "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END;";
        // The name exists, but as a table. Asking for a view of that name gives an empty text.
        QTest::newRow("missing object") << "CREATE TABLE t(a)" << 1 << "t"
                                        << "";
    }
    void WritesTheDDLOfASelectedObject()
    {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, ddl);
        TDatabaseFiles files;
        TModelOnFile file(files.NewFile(), setup);
        QCOMPARE(ObjectDDLText(file.Model.get(), static_cast<TCompareObjectKind>(kind), name), ddl);
        // Without a model the text is empty for any kind and name.
        QCOMPARE(ObjectDDLText(nullptr, static_cast<TCompareObjectKind>(kind), name), QString());
    }

    void FindsTheKindOfAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("table") << "T" << 0;
        QTest::newRow("view") << "v" << 1;
        QTest::newRow("virtual table") << "f" << 2;
        // fts5 creates f_data along with f. The lookup reports it as a table, whereas the
        // comparison leaves such tables out.
        QTest::newRow("shadow table counts as a table") << "f_data" << 0;
        QTest::newRow("table trigger") << "t_tr" << 3;
        QTest::newRow("view trigger") << "V_TR" << 3;
        QTest::newRow("none") << "nothing" << -1;
    }
    void FindsTheKindOfAName()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        TDatabaseFiles files;
        TModelOnFile file(files.NewFile(),
                          QStringLiteral("CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t;"
                                         "CREATE VIRTUAL TABLE f USING fts5(a);"
                                         "CREATE TRIGGER t_tr AFTER INSERT ON t BEGIN SELECT 1; END;"
                                         "CREATE TRIGGER v_tr INSTEAD OF INSERT ON v BEGIN SELECT 1; END;"));
        const std::optional<TCompareObjectKind> found = FindObjectKind(*file.Model, name);
        // An empty optional becomes -1, a number that none of the kinds in the rows has.
        QCOMPARE(found ? static_cast<int>(*found) : -1, kind);
    }

    void ShadowTablesAreNotCompared()
    {
        // fts5 stores its content in tables of its own such as f_data, which are in the schema
        // too. One line for f is all that may come out.
        TSchemaPair pair(QStringLiteral("CREATE VIRTUAL TABLE f USING fts5(a)"), QString());
        TComparison comparison;
        CompareDatabases(*pair.Left.Model, *pair.Right.Model, comparison);
        QCOMPARE(DescribeObjects(comparison), QStringList{"vtable f/ left -"});
    }

    void WorkerThreadGivesTheSameResult()
    {
        TSchemaPair pair(RichLeft(), RichRight());
        TComparison onMain;
        CompareDatabases(*pair.Left.Model, *pair.Right.Model, onMain);
        TComparison onWorker;
        // The lambda works on the locals by reference, so they must outlive the thread. The main
        // thread does nothing with the models while the worker runs, and it reads onWorker after
        // wait has returned.
        std::unique_ptr<QThread> worker(
            QThread::create([&] { CompareDatabases(*pair.Left.Model, *pair.Right.Model, onWorker); }));
        worker->start();
        QVERIFY(worker->wait(30000));
        QVERIFY(onWorker.Compared());
        QCOMPARE(DescribeObjects(onWorker), DescribeObjects(onMain));
        QCOMPARE(DescribeDifferences(onWorker), DescribeDifferences(onMain));
        // The five are the tables p and c, the view pv, the virtual table f and the trigger c_ins.
        // The changed indexes count within c.
        QCOMPARE(onMain.DifferingCount(), 5);
    }
};

// Runs the tests with a QCoreApplication, without any GUI. The class has Q_OBJECT in a .cpp file,
// so the moc output has to be included below it.
QTEST_GUILESS_MAIN(SchemaComparisonTest)
#include "SchemaComparisonTest.moc"
