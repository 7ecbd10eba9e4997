/*
 * Checks the scripts that turn the right database into the left one. Fixed rows compare a script
 * statement by statement, for whole databases and for single objects. Where the effect counts too,
 * VerifyMigration gets the pair and the script, and the right database has the new schema
 * afterwards, so it comes after the script is built. For wider cover a seeded generator makes a
 * left schema and an altered copy for the right; SchemaSQL and RowsSQL turn these specs into SQL.
 * Further tests cover the adapting of a table copy, both restructure modes and a worker thread.
 */
#include "compare/SchemaMigration.h"

#include "SchemaCompareTestSupport.h"
#include "foundation/TRtti.h"
#include "schema/TSQLiteTableEditor.h"
#include "sql/SQLQuoting.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A column of a generated table.
struct TColumnSpec
{
    QString Name;
    // Empty for a column without a declared type, which SQLite allows.
    QString Type;
    bool NotNull = false;
    bool HasDefault = false;
    bool NoCase = false;
    // 0 for no CHECK, 1 for length(name) > 0, 2 for name <> ''.
    int Check = 0;
};

/// A generated table with what hangs on it.
struct TTableSpec
{
    QString Name;
    QList<TColumnSpec> Columns;
    // 0 for no CHECK, 1 for id > 0, 2 for id >= 0.
    int TableCheck = 0;
    // Adds UNIQUE over id and whichever column is first, so a change of the column order changes
    // this constraint as well.
    bool UniquePair = false;
    // 0 for none, 1 for a plain key, 2 for one with ON DELETE CASCADE. It leads from the first
    // column to the id of the schema's first table.
    int ForeignKey = 0;
    // Empty for no index, in which case PartialIndex has no effect.
    QString IndexColumn;
    bool PartialIndex = false;
    // 0 for none. Any other number is what the trigger's body selects, so 1 and 2 give triggers of
    // the same name with different text.
    int Trigger = 0;
    // 0 for none, 1 for a view on id, 2 for the same view with id renamed to k.
    int View = 0;
};

struct TSchemaSpec
{
    // The order counts: the first table is the parent of all generated foreign keys and therefore
    // has to stay in place on both sides.
    QList<TTableSpec> Tables;
    /// fts5 tables by name: their column count.
    QMap<QString, int> FullText;
};

const QStringList ColumnTypes{"TEXT", "INTEGER", "VARCHAR(20)", "NUMERIC", "BLOB", ""};

// The default 'd' meets both forms of CHECK, as its length is 1 and it is not empty. A column
// added to a table with rows can thus be filled from its default. Without a default it gets NULL,
// which a CHECK lets pass in SQLite.
QString ColumnSQL(const TColumnSpec &column)
{
    QString sql = column.Name;
    if (!column.Type.isEmpty())
        sql += QLatin1Char(' ') + column.Type;
    if (column.NotNull)
        sql += QStringLiteral(" NOT NULL");
    if (column.HasDefault)
        sql += QStringLiteral(" DEFAULT 'd'");
    if (column.NoCase)
        sql += QStringLiteral(" COLLATE NOCASE");
    if (column.Check == 1)
        sql += QStringLiteral(" CHECK (length(%1) > 0)").arg(column.Name);
    else if (column.Check == 2)
        sql += QStringLiteral(" CHECK (%1 <> '')").arg(column.Name);
    return sql;
}

// Each table is followed by its index, trigger and view, as these need it to exist. The names ix_,
// tr_ and v_ plus the table's name keep them apart and equal on both sides, so a changed spec
// gives a changed object and not a new one.
QString SchemaSQL(const TSchemaSpec &schema)
{
    QStringList sql;
    for (const TTableSpec &table : schema.Tables) {
        QStringList parts{QStringLiteral("id INTEGER PRIMARY KEY")};
        for (const TColumnSpec &column : table.Columns)
            parts << ColumnSQL(column);
        if (table.TableCheck == 1)
            parts << QStringLiteral("CHECK (id > 0)");
        else if (table.TableCheck == 2)
            parts << QStringLiteral("CHECK (id >= 0)");
        if (table.UniquePair && !table.Columns.isEmpty())
            parts << QStringLiteral("UNIQUE (id, %1)").arg(table.Columns.first().Name);
        if (table.ForeignKey && !table.Columns.isEmpty())
            parts << QStringLiteral("FOREIGN KEY (%1) REFERENCES %2(id)%3")
                         .arg(table.Columns.first().Name, schema.Tables.first().Name,
                              table.ForeignKey == 2 ? QStringLiteral(" ON DELETE CASCADE") : QString());
        sql << QStringLiteral("CREATE TABLE %1(%2);").arg(table.Name, parts.join(QStringLiteral(", ")));
        if (!table.IndexColumn.isEmpty())
            sql << QStringLiteral("CREATE INDEX ix_%1 ON %1(%2)%3;")
                       .arg(table.Name, table.IndexColumn,
                            table.PartialIndex ? QStringLiteral(" WHERE %1 IS NOT NULL").arg(table.IndexColumn)
                                               : QString());
        // The first arg fills both places of %1, and the second one puts the number into %2.
        if (table.Trigger)
            sql << QStringLiteral("CREATE TRIGGER tr_%1 AFTER INSERT ON %1 BEGIN SELECT %2; END;")
                       .arg(table.Name)
                       .arg(table.Trigger);
        if (table.View)
            sql << QStringLiteral("CREATE VIEW v_%1 AS SELECT id%2 FROM %1;")
                       .arg(table.Name, table.View == 2 ? QStringLiteral(" AS k") : QString());
    }
    // A count of 1 gives the column a, any other count gives a and b. Column a is thus there in
    // either case, which RowsSQL relies on.
    for (auto it = schema.FullText.begin(); it != schema.FullText.end(); ++it)
        sql << QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2);")
                   .arg(it.key(), it.value() == 1 ? QStringLiteral("a") : QStringLiteral("a, b"));
    return sql.join(QLatin1Char('\n'));
}

/// Three rows per ordinary table with ids that are not their positions and values no type
/// affinity changes.
QString RowsSQL(const TSchemaSpec &schema)
{
    QStringList sql;
    for (const TTableSpec &table : schema.Tables) {
        QStringList names{QStringLiteral("id")};
        for (const TColumnSpec &column : table.Columns)
            names << column.Name;
        QStringList rows;
        for (int id : {3, 7, 11}) {
            QStringList values{QString::number(id)};
            for (const TColumnSpec &column : table.Columns)
                values << QStringLiteral("'r%1%2'").arg(id).arg(column.Name);
            // Row 3 of a table with c0 and c1 reads (3, 'r3c0', 'r3c1'). No value is empty or NULL
            // and all ids are positive, so the rows pass each CHECK, NOT NULL and UNIQUE the specs
            // can hold.
            rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        sql << QStringLiteral("INSERT INTO %1(%2) VALUES %3;")
                   .arg(table.Name, names.join(QStringLiteral(", ")), rows.join(QStringLiteral(", ")));
    }
    for (auto it = schema.FullText.begin(); it != schema.FullText.end(); ++it)
        sql << QStringLiteral("INSERT INTO %1(a) VALUES ('word');").arg(it.key());
    return sql.join(QLatin1Char('\n'));
}

// Makes random schemas that depend on nothing but the seed and the order of the draws. An added,
// removed or moved call of Below or Chance changes what a given seed stands for from that point
// on, so a failing seed can be replayed only with the same generator code.
class TSchemaGenerator
{
public:
    explicit TSchemaGenerator(quint32 seed) : FRandom(seed) {}

    TSchemaSpec Left()
    {
        TSchemaSpec schema;
        // One to three tables named t0 to t2, each with one to four columns besides id.
        const int tables = 1 + Below(3);
        for (int t = 0; t < tables; ++t) {
            TTableSpec table;
            table.Name = QStringLiteral("t%1").arg(t);
            const int columns = 1 + Below(4);
            for (int c = 0; c < columns; ++c)
                table.Columns << NewColumn(QStringLiteral("c%1").arg(c), true);
            table.TableCheck = Chance(4) ? 1 + Below(2) : 0;
            table.UniquePair = Chance(4);
            // The test for t comes first, so the first table gets no key and costs no draw. The
            // others get one in a third of the cases, always to the first table.
            table.ForeignKey = t > 0 && Chance(3) ? 1 + Below(2) : 0;
            if (Chance(2)) {
                // The index takes an existing column, as CREATE INDEX would fail on an unknown
                // name.
                table.IndexColumn = table.Columns.at(Below(table.Columns.size())).Name;
                table.PartialIndex = Chance(3);
            }
            table.Trigger = Chance(2) ? 1 + Below(2) : 0;
            table.View = Chance(3) ? 1 + Below(2) : 0;
            schema.Tables << table;
        }
        if (Chance(3))
            schema.FullText.insert(QStringLiteral("fts0"), 1 + Below(2));
        return schema;
    }

    /// The left schema with changes of every kind the migration has to undo.
    TSchemaSpec Right(const TSchemaSpec &left)
    {
        // Works on a copy, so the left spec stays as it was and can still be written out for the
        // failure message.
        TSchemaSpec schema = left;
        for (TTableSpec &table : schema.Tables) {
            for (TColumnSpec &column : table.Columns) {
                if (Chance(6))
                    column.Type = ColumnTypes.at(Below(ColumnTypes.size()));
                // Turning NOT NULL on needs no default here, because RowsSQL gives a value for
                // each column of the right.
                if (Chance(6))
                    column.NotNull = !column.NotNull;
                if (Chance(6))
                    column.HasDefault = !column.HasDefault;
                if (Chance(6))
                    column.NoCase = !column.NoCase;
                if (Chance(6))
                    column.Check = Below(3);
            }
            // At least one column is kept, so first and last below have something to return. An
            // index on the removed column goes too, or the right's DDL would not run.
            if (table.Columns.size() > 1 && Chance(4)) {
                const QString removed = table.Columns.takeAt(Below(table.Columns.size())).Name;
                if (table.IndexColumn == removed)
                    table.IndexColumn.clear();
            }
            if (Chance(4))
                table.Columns << NewColumn(QStringLiteral("x%1").arg(Below(3)), false);
            // Puts the columns in another order than on the left. It may also change the UNIQUE
            // pair and the foreign key, which take the first column by position.
            if (Chance(3))
                std::swap(table.Columns.first(), table.Columns.last());
            if (Chance(6))
                table.TableCheck = Below(3);
            if (Chance(6))
                table.UniquePair = !table.UniquePair;
            // The address singles out the first table, the target of the keys, which gets none
            // itself. Chance is asked first and so uses up its draw for that table as well.
            if (Chance(6) && &table != &schema.Tables.first())
                table.ForeignKey = Below(3);
            if (Chance(5)) {
                // The index moves to the first column or disappears, so the right may have an
                // index the left lacks, the other way round, or one on another column.
                table.IndexColumn = Chance(2) ? table.Columns.first().Name : QString();
                table.PartialIndex = Chance(2);
            }
            if (Chance(4))
                table.Trigger = Below(3);
            if (Chance(5))
                table.View = Below(3);
            // Columns only the right has are dropped again, the names must not collide.
            QStringList seen;
            // Running from the end keeps the positions still to be visited valid after a removal.
            // Of two columns with one name the later stays.
            for (qsizetype c = table.Columns.size() - 1; c >= 0; --c) {
                if (seen.contains(table.Columns.at(c).Name))
                    table.Columns.removeAt(c);
                else
                    seen << table.Columns.at(c).Name;
            }
        }
        // The last table goes only if another remains, so the parent of the foreign keys stays.
        if (schema.Tables.size() > 1 && Chance(5))
            schema.Tables.removeLast();
        if (Chance(5)) {
            TTableSpec extra;
            // Left names its tables t0 to t2, so r9 is on the right alone and the script has to
            // drop it with its trigger and view.
            extra.Name = QStringLiteral("r9");
            extra.Columns << NewColumn(QStringLiteral("c0"), false);
            extra.Trigger = Below(2);
            extra.View = Below(2);
            schema.Tables << extra;
        }
        if (Chance(4)) {
            // The map is empty or holds just fts0 at this point, and 3 minus the count turns 1
            // into 2 and 2 into 1. The insert of fts_r must stay behind this block: with fts_r
            // alone in the map, fts0 would be read as 0 and stored as 3.
            if (schema.FullText.isEmpty())
                schema.FullText.insert(QStringLiteral("fts0"), 1 + Below(2));
            else if (Chance(2))
                schema.FullText.clear();
            else
                schema.FullText[QStringLiteral("fts0")] = 3 - schema.FullText.value(QStringLiteral("fts0"));
        }
        if (Chance(6))
            schema.FullText.insert(QStringLiteral("fts_r"), 1);
        return schema;
    }

private:
    // Gives a number from 0 to bound - 1, so 1 + Below(3) is 1, 2 or 3. The bounds passed here are
    // positive.
    int Below(qsizetype bound) { return static_cast<int>(FRandom.bounded(static_cast<quint32>(bound))); }
    // True in one of oneIn cases on average, at the cost of one draw.
    bool Chance(int oneIn) { return Below(oneIn) == 0; }

    /// A column the left has may be created again by the migration, so a NOT NULL one there
    /// always has a default.
    TColumnSpec NewColumn(const QString &name, bool onTheLeft)
    {
        TColumnSpec column;
        column.Name = name;
        column.Type = ColumnTypes.at(Below(ColumnTypes.size()));
        column.NotNull = Chance(4);
        // Chance stands before the || so that its draw is used up whatever NotNull is. SQLite
        // refuses to add a NOT NULL column without a default other than NULL, which is why the
        // left gets one in any case.
        column.HasDefault = Chance(3) || (onTheLeft && column.NotNull);
        column.NoCase = Chance(5);
        column.Check = Chance(4) ? 1 + Below(2) : 0;
        return column;
    }

    QRandomGenerator FRandom;
};

// Has no final ; so that it can end a setup text, and the expected scripts append the one the
// migration adds.
const char *const InsteadOfTrigger =
    "CREATE TRIGGER vt INSTEAD OF INSERT ON v BEGIN INSERT INTO t(a) VALUES (NEW.a); END";

} // namespace

class SchemaMigrationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The scripts write names as [t], so the quote pair has to be set before any expected text is
    // compared.
    void initTestCase() { SetIdentifierQuotePair(TQuoteChars::qcBrackets); }

    void AddsStatementsByOneRule_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("no ;") << "CREATE TABLE t(a)" << QStringList{"CREATE TABLE t(a);"};
        QTest::newRow("already ends with ;") << "DROP TABLE [t];" << QStringList{"DROP TABLE [t];"};
        // Trailing blanks are cut before the look for a final ;. The other way round the line
        // break would hide it and the statement would end in two.
        QTest::newRow("; then a line break") << "DELETE FROM t;\r\n" << QStringList{"DELETE FROM t;"};
        QTest::newRow("trailing blanks") << "SELECT 1 \t\n" << QStringList{"SELECT 1;"};
        QTest::newRow("leading blanks stay") << "  SELECT 1" << QStringList{"  SELECT 1;"};
        // A text without content adds no entry, not even a lone ;.
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blanks only") << " \r\n" << QStringList{};
    }
    void AddsStatementsByOneRule()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, added);
        QStringList statements;
        AddMigrationStatement(statements, sql);
        QCOMPARE(statements, added);
    }

    void BuildsTheMigrationScript_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        // SQL run on the right after its DDL, so that the script has to work on tables with data.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("script");
        const QString viewTable = QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT);");
        const QString viewRows = QStringLiteral("INSERT INTO t VALUES (3, 'x', 'y'), (7, 'p', 'q');");

        QTest::newRow("two identical databases")
            << "CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE INDEX i ON t(a); CREATE VIEW v AS SELECT a FROM t"
            << "CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE INDEX i ON t(a); CREATE VIEW v AS SELECT a FROM t"
            << "INSERT INTO t VALUES (5, 'a');" << QStringList{};
        // The trigger is dropped by its own statement, ahead of the table it belongs to.
        QTest::newRow("right-only table with a trigger")
            << ""
            << "CREATE TABLE t(a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"
            << "INSERT INTO t VALUES (1);" << QStringList{"DROP TRIGGER [tr];", "DROP TABLE [t];"};
        QTest::newRow("right-only view and trigger of a kept table")
            << "CREATE TABLE t(a)"
            << "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t;"
               " CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"
            << "" << QStringList{"DROP TRIGGER [tr];", "DROP VIEW [v];"};
        // The index and the trigger follow the table they need. The automatic index behind UNIQUE
        // has no statement of its own, as the table's text brings it back.
        QTest::newRow("left-only table with an index and a trigger")
            << "CREATE TABLE t(a, b UNIQUE); CREATE INDEX ti ON t(a);"
               " CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"
            << ""
            << ""
            << QStringList{"CREATE TABLE t(a, b UNIQUE);", "CREATE INDEX ti ON t(a);",
                           "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END;"};
        // SQLite drops a view's triggers along with the view. The trigger is equal on both sides
        // and still has to be created again, or the migration would lose it.
        QTest::newRow("changed view with an unchanged INSTEAD OF trigger")
            << viewTable + "CREATE VIEW v AS SELECT a FROM t;" + InsteadOfTrigger
            << viewTable + "CREATE VIEW v AS SELECT a, b FROM t;" + InsteadOfTrigger << viewRows
            << QStringList{"DROP VIEW [v];", "CREATE VIEW v AS SELECT a FROM t;", QString(InsteadOfTrigger) + ";"};
        // The old trigger goes with the view, so there is no DROP TRIGGER, and the script equals
        // that of the row above.
        QTest::newRow("changed view with a changed trigger")
            << viewTable + "CREATE VIEW v AS SELECT a FROM t;" + InsteadOfTrigger
            << viewTable + "CREATE VIEW v AS SELECT a, b FROM t;" +
                   "CREATE TRIGGER vt INSTEAD OF INSERT ON v BEGIN INSERT INTO t(b) VALUES (NEW.a); END"
            << viewRows
            << QStringList{"DROP VIEW [v];", "CREATE VIEW v AS SELECT a FROM t;", QString(InsteadOfTrigger) + ";"};
        // The table stays here and so does its trigger, which therefore needs a DROP of its own
        // before the new one can take the name.
        QTest::newRow("changed trigger of a kept table")
            << "CREATE TABLE t(a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"
            << "CREATE TABLE t(a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 2; END"
            << "" << QStringList{"DROP TRIGGER [tr];", "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END;"};
        // A changed virtual table is dropped and created anew. The script has no statement that
        // carries its rows over.
        QTest::newRow("changed virtual table")
            << "CREATE VIRTUAL TABLE f USING fts5(a, b)"
            << "CREATE VIRTUAL TABLE f USING fts5(a)"
            << "INSERT INTO f VALUES ('w');"
            << QStringList{"DROP TABLE [f];", "CREATE VIRTUAL TABLE f USING fts5(a, b);"};
        // The left creates its view first, but the script puts the ordinary table before the view
        // and the virtual table last.
        QTest::newRow("left-only view and virtual table after new tables")
            << "CREATE VIEW v AS SELECT 1 AS one; CREATE TABLE n(a); CREATE VIRTUAL TABLE f USING fts5(a)"
            << ""
            << ""
            << QStringList{"CREATE TABLE n(a);", "CREATE VIEW v AS SELECT 1 AS one;",
                           "CREATE VIRTUAL TABLE f USING fts5(a);"};
        // Tables and views share one set of names in SQLite, so x has to be dropped before the
        // view can be created.
        QTest::newRow("table replaced by a view of the same name")
            << "CREATE VIEW x AS SELECT 1 AS one"
            << "CREATE TABLE x(a)"
            << "INSERT INTO x VALUES (1);" << QStringList{"DROP TABLE [x];", "CREATE VIEW x AS SELECT 1 AS one;"};
        // The right keeps its order (c, a) and merely gets the missing b at the end. A different
        // column order alone leads to no statement.
        QTest::newRow("left (a, b, c) against right (c, a)")
            << "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT)"
            << "CREATE TABLE t(id INTEGER PRIMARY KEY, c TEXT, a TEXT)"
            << "INSERT INTO t VALUES (4, 'c4', 'a4');"
            // The editor's master-table patch that keeps the CREATE text's layout is left out.
            << QStringList{"SAVEPOINT [tallowin_apply_design_transaction];",
                           "ALTER TABLE [main].[t] ADD COLUMN [b] TEXT;",
                           "RELEASE [tallowin_apply_design_transaction];"};
        // The dot belongs to the name, which must be quoted as a whole and not be split into a
        // schema and a table.
        QTest::newRow("dotted right-only name") << ""
                                                << "CREATE TABLE [a.b](c)"
                                                << "" << QStringList{"DROP TABLE [a.b];"};
    }
    void BuildsTheMigrationScript()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, rows);
        QFETCH(QStringList, script);
        // The added ; ends the right's last statement, which most rows leave open, before the
        // rows' INSERT. An additional ; does no harm in SQLite.
        TSchemaPair pair(left, right + QStringLiteral(";") + rows);
        QStringList statements;
        BuildMigrationScript(*pair.Left.Model, *pair.Right.Model, statements);
        QCOMPARE(statements, script);
        // Reached once the text matches, as a failed QCOMPARE returns from the slot.
        VerifyMigration(pair, statements);
    }

    void RebuildsAChangedTableInTheRightsColumnOrder()
    {
        TSchemaPair pair(
            QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT NOT NULL DEFAULT 'n', c TEXT)"),
            QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, c TEXT, a TEXT, x TEXT);"
                           "INSERT INTO t VALUES (3, 'c3', 'a3', 'x3'), (9, 'c9', 'a9', 'x9');"));
        QStringList statements;
        BuildMigrationScript(*pair.Left.Model, *pair.Right.Model, statements);
        QVERIFY(!statements.isEmpty());
        for (const QString &statement : statements) {
            // The text is lowered once so that the searches below find a word in any case.
            const QString text = statement.toLower();
            // The script has to consist of ordinary statements, without edits to SQLite's own
            // schema table and without a switch of the foreign key setting.
            QVERIFY2(!text.contains(QLatin1StringView("writable_schema")), qPrintable(statement));
            QVERIFY2(!text.contains(QLatin1StringView("sqlite_master")), qPrintable(statement));
            QVERIFY2(!text.contains(QLatin1StringView("pragma foreign_keys")), qPrintable(statement));
            QVERIFY2(statement.endsWith(QLatin1Char(';')) && !statement.endsWith(QLatin1StringView(";;")),
                     qPrintable(statement));
        }
        VerifyMigration(pair, statements);
        QStringList columns;
        pair.Right.Database->GetColumnValues(QStringLiteral("PRAGMA table_info(t)"), columns, 1);
        // The kept columns stay in the right's order, x is gone and b is appended at the end. Both
        // old rows then hold b's default 'n', so the check below finds "n,n".
        QCOMPARE(columns, (QStringList{"id", "c", "a", "b"}));
        QCOMPARE(pair.Right.Database->GetStringValue(QStringLiteral("SELECT group_concat(b) FROM t")),
                 QStringLiteral("n,n"));
    }

    void RebuildsUnderEitherRestructureMode_data()
    {
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("alter table") << false;
        QTest::newRow("rebuild") << true;
    }
    void RebuildsUnderEitherRestructureMode()
    {
        QFETCH(bool, rebuild);
        const TRestructureMode saved = TableRestructureMode();
        // The mode applies beyond this test, and a failed check returns early. The guard puts the
        // saved mode back on every way out.
        auto restore = qScopeGuard([saved] { SetTableRestructureMode(saved); });
        SetTableRestructureMode(rebuild ? TRestructureMode::trmRebuild : TRestructureMode::trmAlterTable);
        // Table t differs in types, column order, a foreign key, a CHECK and its index. Of its
        // triggers tt is changed, tu is equal and tr_only is on the right alone, so a rebuild has
        // to treat each of them differently.
        TSchemaPair pair(QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY);"
                                        "CREATE TABLE t(id INTEGER PRIMARY KEY, a INTEGER REFERENCES p(id), b TEXT,"
                                        " CHECK (id > 0)); CREATE INDEX tb ON t(b);"
                                        "CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 1; END;"
                                        "CREATE TRIGGER tu AFTER UPDATE ON t BEGIN SELECT 1; END"),
                         QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY);"
                                        "CREATE TABLE t(id INTEGER PRIMARY KEY, b VARCHAR(5), a TEXT, z);"
                                        "CREATE INDEX tz ON t(z);"
                                        "CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 2; END;"
                                        "CREATE TRIGGER tu AFTER UPDATE ON t BEGIN SELECT 1; END;"
                                        "CREATE TRIGGER tr_only AFTER DELETE ON t BEGIN SELECT 1; END;"
                                        "INSERT INTO t VALUES (4, 'b4', 'a4', 'z4');"));
        QStringList statements;
        BuildMigrationScript(*pair.Left.Model, *pair.Right.Model, statements);
        // The trigger only the right has is dropped after the table's change, which may write
        // it again, and never before it.
        const qsizetype drop = statements.indexOf(QStringLiteral("DROP TRIGGER [tr_only];"));
        // Rules out two cases at once: -1 for a missing statement and 0 for one that stands before
        // the table's change.
        QVERIFY(drop > 0);
        for (const QString &statement : statements)
            QVERIFY2(!statement.contains(QLatin1StringView("foreign_keys"), Qt::CaseInsensitive),
                     qPrintable(statement));
        // The first and the last position are equal only if the statement occurs once. A second
        // DROP would fail, as the trigger is gone by then.
        QCOMPARE(statements.lastIndexOf(QStringLiteral("DROP TRIGGER [tr_only];")), drop);
        VerifyMigration(pair, statements);
    }

    void BuildsTheScriptOfOneObject_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("script");
        // The search by name lists the table alone, without its trigger. The index and the trigger
        // get into the script because the script of a left-only table includes what belongs to it.
        QTest::newRow("left-only table") << "CREATE TABLE t(a); CREATE INDEX ti ON t(a);"
                                            " CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"
                                         << ""
                                         << "t"
                                         << QStringList{"CREATE TABLE t(a);", "CREATE INDEX ti ON t(a);",
                                                        "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END;"};
        QTest::newRow("left-only view") << "CREATE VIEW v AS SELECT 1 AS one"
                                        << ""
                                        << "v" << QStringList{"CREATE VIEW v AS SELECT 1 AS one;"};
        QTest::newRow("right-only table") << ""
                                          << "CREATE TABLE t(a)"
                                          << "t" << QStringList{"DROP TABLE [t];"};
        QTest::newRow("right-only virtual table") << ""
                                                  << "CREATE VIRTUAL TABLE f USING fts5(a)"
                                                  << "f" << QStringList{"DROP TABLE [f];"};
        QTest::newRow("right-only view") << ""
                                         << "CREATE VIEW v AS SELECT 1 AS one"
                                         << "v" << QStringList{"DROP VIEW [v];"};
        QTest::newRow("right-only trigger") << "CREATE TABLE t(a)"
                                            << "CREATE TABLE t(a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN "
                                               "SELECT 1; END"
                                            << "tr" << QStringList{"DROP TRIGGER [tr];"};
        QTest::newRow("changed view") << "CREATE VIEW v AS SELECT 1 AS one"
                                      << "CREATE VIEW v AS SELECT 2 AS one"
                                      << "v" << QStringList{"DROP VIEW [v];", "CREATE VIEW v AS SELECT 1 AS one;"};
        QTest::newRow("changed virtual table")
            << "CREATE VIRTUAL TABLE f USING fts5(a, b)"
            << "CREATE VIRTUAL TABLE f USING fts5(a)"
            << "f" << QStringList{"DROP TABLE [f];", "CREATE VIRTUAL TABLE f USING fts5(a, b);"};
        QTest::newRow("changed trigger") << "CREATE TABLE t(a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END"
                                         << "CREATE TABLE t(a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 2; END"
                                         << "tr"
                                         << QStringList{"DROP TRIGGER [tr];",
                                                        "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END;"};
        // SQLite stores both heads as CREATE TABLE, the tables are the same, and a same object
        // adds no statements.
        QTest::newRow("same table") << "CREATE TABLE t(a)"
                                    << "create table t(a)"
                                    << "t" << QStringList{};
        // A table and a view under one name are not comparable, so the script of the single object
        // is empty. The migration of whole databases does replace one by the other.
        QTest::newRow("two kinds of object") << "CREATE TABLE x(a)"
                                             << "CREATE VIEW x AS SELECT 1 AS a"
                                             << "x" << QStringList{};
        QTest::newRow("no object") << ""
                                   << ""
                                   << "x" << QStringList{};
    }
    void BuildsTheScriptOfOneObject()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, name);
        QFETCH(QStringList, script);
        TSchemaPair pair(left, right);
        TComparison comparison;
        CompareNamedObjects(*pair.Left.Model, *pair.Right.Model, name, comparison);
        QStringList statements;
        // Each object appends to the same list. With no object found the loop does not run and the
        // script stays empty.
        for (const auto &object : comparison.Objects())
            BuildObjectMigrationScript(*pair.Left.Model, *pair.Right.Model, *object, statements);
        QCOMPARE(statements, script);
    }

    void ObjectScriptRebuildsAChangedTable()
    {
        TSchemaPair pair(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a INT, b TEXT)"),
                         QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a INTEGER);"
                                        "INSERT INTO t VALUES (2, 'two');"));
        TComparison comparison;
        CompareNamedObjects(*pair.Left.Model, *pair.Right.Model, QStringLiteral("t"), comparison);
        // Must hold before front is called, which needs a filled list. The cast gives both sides
        // of QCOMPARE the same type.
        QCOMPARE(comparison.Objects().size(), std::size_t(1));
        QStringList statements;
        BuildObjectMigrationScript(*pair.Left.Model, *pair.Right.Model, *comparison.Objects().front(), statements);
        // The changed type of a and the missing b have to reach the right table through the script
        // of this one object.
        VerifyMigration(pair, statements);
    }

    void AdaptsACopyToTheLeftTable()
    {
        // The right has a where the left has A, an extra x, no b and another order. The left also
        // has STRICT, a UNIQUE and a foreign key that the copy has to take over.
        TSchemaPair pair(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, A TEXT NOT NULL DEFAULT 'q', b INT,"
                                        " c TEXT REFERENCES p(id), UNIQUE (b)) STRICT"),
                         QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, c TEXT, x TEXT, a TEXT)"));
        TSQLiteTableInfo *right = FindCompareTable(*pair.Right.Model, QStringLiteral("t"));
        const TSQLiteTableInfo *left = FindCompareTable(*pair.Left.Model, QStringLiteral("t"));
        QVERIFY(right && left);
        // The adapting changes its first argument in place, so it gets a clone and the right model
        // keeps the table as the database has it.
        std::unique_ptr<TSQLiteTableInfo> copy = CloneObject(*right);
        QStringList renames;
        // The hooks are set before the adapting. A column that was replaced by a new object
        // instead of being renamed would not report anything.
        for (TBaseFieldInfo *column : *copy->Fields())
            column->SetOnRename([&renames](QObject *, const QString &oldName, const QString &newName) {
                renames << oldName + QStringLiteral(">") + newName;
            });
        AdaptTableDefinition(*copy, *left);
        QStringList columns;
        for (const TBaseFieldInfo *column : *copy->Fields())
            columns << column->FieldName().Value + QLatin1Char(' ') + column->FullSQLType() +
                           (column->NotNull() ? QStringLiteral(" NOT NULL") : QString());
        // The kept columns stay in the copy's order, x is removed, and b is appended. Columns pair
        // regardless of case, so a is kept and takes the spelling A.
        QCOMPARE(columns, (QStringList{"id INTEGER", "c TEXT", "A TEXT NOT NULL", "b INT"}));
        // The kept column's own hook heard its rename to the left's spelling.
        QCOMPARE(renames, QStringList{"a>A"});
        QVERIFY(copy->Strict());
        QCOMPARE(copy->UniqueConstraints()->Count(), 1);
        QCOMPARE(copy->ForeignKeys()->Count(), 1);
        QCOMPARE(copy->ForeignKeys()->Items(0)->OnTable(), left->ForeignKeys()->Items(0)->OnTable());
        // The right model's table is left alone.
        QCOMPARE(right->Fields()->Count(), 4);
        QVERIFY(!right->Strict());
    }

    void WorkerThreadBuildsTheSameScript()
    {
        TSchemaGenerator generator(4711);
        const TSchemaSpec left = generator.Left();
        TSchemaSpec right = generator.Right(left);
        // The random changes might all miss, which would leave nothing to migrate. A column the
        // left lacks makes sure of a difference, and the generator does not use the name w9.
        right.Tables.first().Columns << TColumnSpec{QStringLiteral("w9"), QStringLiteral("TEXT")};
        TSchemaPair pair(SchemaSQL(left), SchemaSQL(right));
        QStringList onMain;
        BuildMigrationScript(*pair.Left.Model, *pair.Right.Model, onMain);
        QStringList onWorker;
        // The worker reads the same models as the main thread did, but not at the same time. Its
        // list may be read after wait has returned.
        std::unique_ptr<QThread> worker(
            QThread::create([&] { BuildMigrationScript(*pair.Left.Model, *pair.Right.Model, onWorker); }));
        worker->start();
        QVERIFY(worker->wait(60000));
        QVERIFY(!onMain.isEmpty());
        QCOMPARE(onWorker, onMain);
        // Comes last because running the script changes the right database, while both scripts
        // must be built from the same state.
        VerifyMigration(pair, onWorker);
    }

    void MigratesAGeneratedCorpus()
    {
        constexpr int pairs = 200;
        for (int seed = 1; seed <= pairs; ++seed) {
            // Every seed gets a new generator, so its schemas do not depend on the seeds before it
            // and one of them can be run alone.
            TSchemaGenerator generator(static_cast<quint32>(seed));
            const TSchemaSpec left = generator.Left();
            const TSchemaSpec right = generator.Right(left);
            // The rows need not match their parent keys: migrations run with foreign keys off.
            TSchemaPair pair(SchemaSQL(left), QStringLiteral("PRAGMA foreign_keys = OFF;\n") + SchemaSQL(right) +
                                                  QLatin1Char('\n') + RowsSQL(right));
            QStringList statements;
            BuildMigrationScript(*pair.Left.Model, *pair.Right.Model, statements);
            // Put together before the check, so that a failure can show the seed, both schemas and
            // the script. The last arg call fills %2 to %4 in one pass and does not take a %
            // within the SQL for a place to fill.
            const QByteArray context = QStringLiteral("seed %1\nleft:\n%2\nright:\n%3\nscript:\n%4")
                                           .arg(seed)
                                           .arg(SchemaSQL(left), SchemaSQL(right), statements.join(QLatin1Char('\n')))
                                           .toUtf8();
            // An exception would otherwise end the test without telling which seed caused it.
            try {
                VerifyMigration(pair, statements);
            } catch (const std::exception &error) {
                QFAIL(qPrintable(QString::fromUtf8(context) + QStringLiteral("\nerror: ") +
                                 QString::fromUtf8(error.what())));
            }
            // A failed check in VerifyMigration returns from that function and not from this loop,
            // so the state has to be asked for here. The first failing seed ends the run.
            if (QTest::currentTestFailed())
                QFAIL(context.constData());
        }
    }
};

QTEST_GUILESS_MAIN(SchemaMigrationTest)
#include "SchemaMigrationTest.moc"
