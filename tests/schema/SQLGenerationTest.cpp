// The exact texts of the SQL generation in both quote pairs and both keyword cases, the column
// definition and constraint rules, and the two routines that edit CREATE TABLE texts.
#include "schema/SQLGeneration.h"

#include "schema/SchemaTestSupport.h"
#include "schema/TBaseTableInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

enum class TStyle { UpperBrackets, LowerBrackets, UpperDoubleQuotes, LowerDoubleQuotes };

// Both setters change process-wide state that the generating functions read later, so the style
// has to be applied before a text is built and it stays until the next call.
void ApplyStyle(TStyle style)
{
    const bool upper = style == TStyle::UpperBrackets || style == TStyle::UpperDoubleQuotes;
    const bool brackets = style == TStyle::UpperBrackets || style == TStyle::LowerBrackets;
    TSQLBuilder::SetKeywordCase(upper ? TSQLCase::Upper : TSQLCase::Lower);
    SetIdentifierQuotePair(brackets ? TQuoteChars::qcBrackets : TQuoteChars::qcDoubleQuotes);
}

// Builds a table without fields. The name may carry a schema part: with "aux.t" the statements
// come out as [aux].[t], while a bare "t" gives [main].[t] in most forms. The caller owns the
// table.
std::unique_ptr<TSQLiteTableInfo> TableT(const QString &name = QStringLiteral("t"))
{
    auto table = std::make_unique<TSQLiteTableInfo>();
    table->SetTableName(name);
    return table;
}

} // namespace

class SQLGenerationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterForSchemaTests(); }
    // Qt Test runs this before each data row, so tests that set no style can expect upper-case
    // keywords and brackets.
    void init() { ApplyStyle(TStyle::UpperBrackets); }
    // Also runs after a failed comparison has left the test early, so a style set by one row can't
    // leak into the next.
    void cleanup() { ApplyStyle(TStyle::UpperBrackets); }

    void WritesExactTexts_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("form");
        // Turns one statement into four rows. The texts must be passed in the order upper
        // brackets, lower brackets, upper double quotes, lower double quotes; the style number in
        // the name keeps the four rows apart.
        auto rows = [](int form, const char *name, const QString &a, const QString &b, const QString &c,
                       const QString &d) {
            for (auto [style, text] :
                 {std::pair{TStyle::UpperBrackets, a}, std::pair{TStyle::LowerBrackets, b},
                  std::pair{TStyle::UpperDoubleQuotes, c}, std::pair{TStyle::LowerDoubleQuotes, d}})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(int(style))))
                    << int(style) << text << form;
        };
        // The new name stands without a schema, because SQLite's RENAME TO takes a bare name.
        rows(0, "rename table", "ALTER TABLE [main].[t] RENAME TO [u]", "alter table [main].[t] rename to [u]",
             "ALTER TABLE \"main\".\"t\" RENAME TO \"u\"", "alter table \"main\".\"t\" rename to \"u\"");
        // The lower-case styles expect upper-case keywords here: this form follows the quote pair
        // but not the keyword case. The rename column rows behave the same way.
        rows(1, "drop column", "ALTER TABLE [main].[t] DROP COLUMN [b]", "ALTER TABLE [main].[t] DROP COLUMN [b]",
             "ALTER TABLE \"main\".\"t\" DROP COLUMN \"b\"", "ALTER TABLE \"main\".\"t\" DROP COLUMN \"b\"");
        rows(2, "pragma", "PRAGMA [main].legacy_alter_table = off", "pragma [main].legacy_alter_table = off",
             "PRAGMA \"main\".legacy_alter_table = off", "pragma \"main\".legacy_alter_table = off");
        rows(3, "insert select",
             "INSERT INTO [main].[t]([rowid], [a])\r\nSELECT [rowid], [a]\r\nFROM [main].[_tallowin_temp_table_1]",
             "insert into [main].[t]([rowid], [a])\r\nselect [rowid], [a]\r\nfrom [main].[_tallowin_temp_table_1]",
             "INSERT INTO \"main\".\"t\"(\"rowid\", \"a\")\r\nSELECT \"rowid\", \"a\"\r\nFROM "
             "\"main\".\"_tallowin_temp_table_1\"",
             "insert into \"main\".\"t\"(\"rowid\", \"a\")\r\nselect \"rowid\", \"a\"\r\nfrom "
             "\"main\".\"_tallowin_temp_table_1\"");
        // The stored SQL text becomes a string literal, so its inner single quotes are doubled:
        // t('a') is written as t(''a''). Literals keep single quotes whichever identifier pair is
        // set.
        rows(
            4, "update master",
            "UPDATE [main].[sqlite_master] SET [sql] = 'CREATE TABLE t(''a'')' WHERE [type] = 'table' AND [name] = 't'",
            "update [main].[sqlite_master] set [sql] = 'CREATE TABLE t(''a'')' where [type] = 'table' and [name] = 't'",
            "UPDATE \"main\".\"sqlite_master\" SET \"sql\" = 'CREATE TABLE t(''a'')' WHERE \"type\" = 'table' AND "
            "\"name\" = 't'",
            "update \"main\".\"sqlite_master\" set \"sql\" = 'CREATE TABLE t(''a'')' where \"type\" = 'table' and "
            "\"name\" = 't'");
        rows(5, "savepoint", "SAVEPOINT [tallowin_apply_design_transaction]",
             "savepoint [tallowin_apply_design_transaction]", "SAVEPOINT \"tallowin_apply_design_transaction\"",
             "savepoint \"tallowin_apply_design_transaction\"");
        rows(6, "rollback to", "ROLLBACK TO [sp]", "rollback to [sp]", "ROLLBACK TO \"sp\"", "rollback to \"sp\"");
        rows(7, "release", "RELEASE [sp]", "release [sp]", "RELEASE \"sp\"", "release \"sp\"");
        // The semicolon comes from the test, which joins the two statements to check them in one
        // row.
        rows(8, "begin and commit", "BEGIN;COMMIT", "begin;commit", "BEGIN;COMMIT", "begin;commit");
        rows(9, "rename column", "ALTER TABLE [main].[t] RENAME COLUMN [a] TO [b]",
             "ALTER TABLE [main].[t] RENAME COLUMN [a] TO [b]",
             "ALTER TABLE \"main\".\"t\" RENAME COLUMN \"a\" TO \"b\"",
             "ALTER TABLE \"main\".\"t\" RENAME COLUMN \"a\" TO \"b\"");
        // The argument is "TEMP" in upper case, yet the lower-case object name is expected. There
        // is no keyword in the text, so rows differ in their quotes alone.
        rows(10, "master of temp", "[sqlite_temp_master]", "[sqlite_temp_master]", "\"sqlite_temp_master\"",
             "\"sqlite_temp_master\"");
    }
    void WritesExactTexts()
    {
        QFETCH(int, style);
        QFETCH(QString, expected);
        QFETCH(int, form);
        // Has to come before the switch, since the generating functions take the style from the
        // shared settings and not from an argument.
        ApplyStyle(TStyle(style));
        auto table = TableT();
        // Used by form 3 alone. The order of the pairs is the order of the columns in both the
        // INSERT list and the SELECT list, which is why rowid comes first in each.
        TColumnMappingList mappings;
        mappings.Add(std::make_unique<TColumnMapping>(QStringLiteral("rowid"), QStringLiteral("rowid"), true));
        mappings.Add(std::make_unique<TColumnMapping>(QStringLiteral("a"), QStringLiteral("a")));
        QString text;
        switch (form) {
        case 0:
            text = GetRenameTableSQL(QStringLiteral("t"), QStringLiteral("u"));
            break;
        case 1:
            text = GetDropColumnSQL(*table, QStringLiteral("b"));
            break;
        case 2:
            text = GetPragmaSQL(QStringLiteral("main"), QStringLiteral("legacy_alter_table"), QStringLiteral("off"));
            break;
        case 3:
            text = GetInsertSelectSQL(QStringLiteral("_tallowin_temp_table_1"), QStringLiteral("t"), mappings);
            break;
        case 4:
            // The empty schema is written as [main] in this form.
            text = GetUpdateMasterSQL(QString(), QStringLiteral("table"), QStringLiteral("t"),
                                      QStringLiteral("CREATE TABLE t('a')"));
            break;
        case 5:
            text = GetSavepointSQL(QStringLiteral("tallowin_apply_design_transaction"));
            break;
        case 6:
            text = GetRollbackToSavepointSQL(QStringLiteral("sp"));
            break;
        case 7:
            text = GetReleaseSavepointSQL(QStringLiteral("sp"));
            break;
        case 8:
            text = GetBeginSQL() + u';' + GetCommitSQL();
            break;
        case 9:
            text = GetRenameColumnSQL(*table, QStringLiteral("a"), QStringLiteral("b"));
            break;
        case 10:
            text = GetMasterTableObjectName(QStringLiteral("TEMP"));
            break;
        }
        QCOMPARE(text, expected);
    }

    // The value decides its own quoting: a word or a signed integer stays bare, a complete string
    // literal is kept as it is, and other text is wrapped as one literal.
    void WritesPragmaValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("word") << "WAL"
                              << "PRAGMA journal_mode = WAL";
        QTest::newRow("two words") << "a b"
                                   << "PRAGMA journal_mode = 'a b'";
        QTest::newRow("integer") << "-2000"
                                 << "PRAGMA journal_mode = -2000";
        QTest::newRow("quoted literal") << "'x'"
                                        << "PRAGMA journal_mode = 'x'";
        // This starts with a quote but goes on after the literal ends, so it doesn't count as a
        // finished literal. The whole value is wrapped and its two inner quotes doubled: 'a'
        // becomes ''a'', and the outer quote in front makes three.
        QTest::newRow("injection is one literal") << "'a'; DROP TABLE t; --"
                                                  << "PRAGMA journal_mode = '''a''; DROP TABLE t; --'";
        QTest::newRow("none") << ""
                              << "PRAGMA journal_mode";
    }
    void WritesPragmaValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // An empty schema adds no prefix here, unlike in the drop and update forms, where it turns
        // into [main].
        QCOMPARE(GetPragmaSQL(QString(), QStringLiteral("journal_mode"), value), expected);
        // Doesn't depend on the row, so the same check is repeated for each one. The number is
        // written without quotes.
        QCOMPARE(GetPragmaIntSQL(QStringLiteral("aux"), QStringLiteral("user_version"), 7),
                 QStringLiteral("PRAGMA [aux].user_version = 7"));
    }

    // Tables and views are dropped with IF EXISTS, indexes and triggers without it, so dropping a
    // missing index or trigger is an error in SQLite.
    void DropAndDeleteForms_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drop table, empty schema") << 0 << "DROP TABLE IF EXISTS [main].[t]";
        QTest::newRow("drop table of an item in aux") << 1 << "DROP TABLE IF EXISTS [aux].[t]";
        QTest::newRow("drop index") << 2 << "DROP INDEX [aux].[ix]";
        QTest::newRow("drop trigger, empty schema") << 3 << "DROP TRIGGER [main].[tr]";
        // The table is in main, but the temporary flag of the trigger wins: SQLite keeps temporary
        // triggers in the temp schema even when their table is elsewhere.
        QTest::newRow("drop temporary trigger of a table") << 4 << "DROP TRIGGER [temp].[tr]";
        QTest::newRow("drop view") << 5 << "DROP VIEW IF EXISTS [main].[v]";
        QTest::newRow("delete") << 6 << "DELETE FROM\r\n  [aux].[t]";
        // Both names are given with aux. The schema is kept on the old name and dropped from the
        // new one, since a rename can't move a table to another schema.
        QTest::newRow("rename keeps the schema") << 7 << "ALTER TABLE [aux].[t] RENAME TO [u]";
        QTest::newRow("alter prefix") << 8 << "ALTER TABLE [aux].[t]";
    }
    void DropAndDeleteForms()
    {
        QFETCH(int, form);
        QFETCH(QString, expected);
        auto table = TableT(QStringLiteral("aux.t"));
        TSQLiteIndexInfo index;
        index.SetIndexName(QStringLiteral("ix"));
        TSQLiteTriggerInfo trigger;
        trigger.SetTriggerName(QStringLiteral("tr"));
        TSQLiteViewInfo view;
        view.SetViewName(QStringLiteral("v"));
        QString text;
        switch (form) {
        case 0:
            text = GetDropTableSQL(QString(), QStringLiteral("t"));
            break;
        case 1:
            text = GetDropTableInfoSQL(*table);
            break;
        case 2:
            text = GetDropIndexSQL(*table, index);
            break;
        case 3:
            text = GetDropTriggerSQL(QString(), trigger);
            break;
        case 4:
            // Must be set before the call. Form 3 uses the same trigger without the flag and gets
            // [main].
            trigger.SetIsTemporary(true);
            text = GetDropTableTriggerSQL(*TableT(), trigger);
            break;
        case 5:
            text = GetDropViewSQL(view);
            break;
        case 6:
            text = GetDeleteFromTableInfoSQL(*table);
            break;
        case 7:
            text = GetRenameTableSQL(QStringLiteral("aux.t"), QStringLiteral("aux.u"));
            break;
        case 8:
            text = GetAlterTablePrefixSQL(*table);
            break;
        }
        QCOMPARE(text, expected);
    }

    // SQLite has no escape for a closing bracket inside a bracketed name, so names such as t]x and
    // a[1] switch to double quotes. The choice is made name by name: [main] in the same statement
    // keeps its brackets.
    void LiteralAlterFormsQuoteWithThePair()
    {
        auto table = TableT(QStringLiteral("t]x"));
        QCOMPARE(GetDropColumnSQL(*table, QStringLiteral("a[1]")),
                 QStringLiteral("ALTER TABLE [main].\"t]x\" DROP COLUMN \"a[1]\""));
        auto plain = TableT();
        // The conflict word is appended after ON CONFLICT when given; the next check passes false
        // and an empty text and gets DROP NOT NULL with no such clause.
        QCOMPARE(GetAlterColumnNotNullSQL(*plain, QStringLiteral("a"), true, QStringLiteral("ABORT")),
                 QStringLiteral("ALTER TABLE [main].[t] ALTER COLUMN [a] SET NOT NULL ON CONFLICT ABORT"));
        QCOMPARE(GetAlterColumnNotNullSQL(*plain, QStringLiteral("a"), false, QString()),
                 QStringLiteral("ALTER TABLE [main].[t] ALTER COLUMN [a] DROP NOT NULL"));
        TSQLiteCheckConstraintInfo check;
        // The expression is set without outer parentheses; the generating function adds them.
        check.SetExpression(QStringLiteral("a > 0"));
        QCOMPARE(GetAddCheckConstraintSQL(*plain, check), QStringLiteral("ALTER TABLE [main].[t] ADD CHECK (a > 0)"));
        // The same check, now named, gets a CONSTRAINT part in front of CHECK. The name is also
        // what a later DROP CONSTRAINT refers to.
        check.SetConstraintName(QStringLiteral("positive"));
        QCOMPARE(GetAddCheckConstraintSQL(*plain, check),
                 QStringLiteral("ALTER TABLE [main].[t] ADD CONSTRAINT [positive] CHECK (a > 0)"));
        QCOMPARE(GetDropConstraintSQL(*plain, QStringLiteral("positive")),
                 QStringLiteral("ALTER TABLE [main].[t] DROP CONSTRAINT [positive]"));
    }

    // SQLite accepts AUTOINCREMENT on an INTEGER PRIMARY KEY and rejects it on INT, so the flag is
    // ignored for INT rather than producing a statement that fails. The type's letter case doesn't
    // matter.
    void AutoincrementOnlyWithDeclaredTypeInteger_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("autoincrement");
        QTest::newRow("INTEGER") << "INTEGER" << true;
        QTest::newRow("integer") << "integer" << true;
        QTest::newRow("INT") << "INT" << false;
    }
    void AutoincrementOnlyWithDeclaredTypeInteger()
    {
        QFETCH(QString, type);
        QFETCH(bool, autoincrement);
        auto table = TableT();
        AddField(*table, QStringLiteral("id"), type);
        AddField(*table, QStringLiteral("name"), QStringLiteral("TEXT"));
        // The key column is called ID and the field id, so the key must be matched to its field
        // without regard to case.
        AddKeyColumn(*table, QStringLiteral("ID"))->SetAutoincrement(true);
        const QString sql = GetCreateTableSQL(*table, false);
        QVERIFY2(sql.contains(QStringLiteral("[id] ") + type + QStringLiteral(" PRIMARY KEY")), qPrintable(sql));
        QCOMPARE(sql.contains(QStringLiteral("AUTOINCREMENT")), autoincrement);
        // A key of one column is written in the column definition; a count of two would mean it
        // was repeated as a table constraint.
        QCOMPARE(sql.count(QStringLiteral("PRIMARY KEY")), 1);
    }

    // A key over two columns can't be written at the columns, because SQLite allows one PRIMARY
    // KEY per table. It therefore moves to the end as a constraint, with the sort order kept per
    // column.
    void TwoColumnKeyIsATableConstraintOnly()
    {
        auto table = TableT();
        AddField(*table, QStringLiteral("a"), QStringLiteral("INTEGER"));
        AddField(*table, QStringLiteral("b"), QStringLiteral("TEXT"));
        AddKeyColumn(*table, QStringLiteral("a"));
        AddKeyColumn(*table, QStringLiteral("b"))->SetSortOrder(QStringLiteral("DESC"));
        QCOMPARE(GetCreateTableSQL(*table, false),
                 QStringLiteral(
                     "CREATE TABLE [main].[t](\r\n  [a] INTEGER, \r\n  [b] TEXT, \r\n  PRIMARY KEY([a], [b] DESC))"));
    }

    // The field gets a size, several rules, a key and a table check, so that the short form has
    // something of each kind to leave out.
    void ColumnsOnlyWritesNamesAndTypes()
    {
        auto table = TableT();
        TSQLiteFieldInfo *a = AddField(*table, QStringLiteral("a"), QStringLiteral("VARCHAR"));
        a->SetSize(QStringLiteral("10"));
        a->SetNotNull(true);
        a->SetDefaultValue(QStringLiteral("'x'"));
        a->SetCollateValue(QStringLiteral("NOCASE"));
        a->SetUnique(true);
        AddKeyColumn(*table, QStringLiteral("a"));
        auto check = std::make_unique<TSQLiteCheckConstraintInfo>();
        check->SetExpression(QStringLiteral("a <> ''"));
        table->CheckConstraints()->Add(std::move(check));
        // The size counts as part of the type and stays. A single entry is kept on one line, while
        // the two-column table above is broken into indented lines.
        QCOMPARE(GetCreateTableSQL(*table, true), QStringLiteral("CREATE TABLE [main].[t]([a] VARCHAR(10))"));
        const QString full = GetCreateTableSQL(*table, false);
        // The same table written in full contains every part, which shows that the flag removed
        // them and that they weren't simply unset.
        for (const char *part : {"NOT NULL", "DEFAULT", "COLLATE", "UNIQUE", "PRIMARY KEY", "CHECK"})
            QVERIFY2(full.contains(QLatin1String(part)), part);
    }

    // Each statement ends with a semicolon and an empty line separates them. In CREATE INDEX the
    // schema belongs to the index name; SQLite's syntax takes a bare table name after ON.
    void ScriptJoinsStatementsWithEmptyLines()
    {
        auto table = TableT();
        AddField(*table, QStringLiteral("a"), QStringLiteral("TEXT"));
        AddIndex(*table, QStringLiteral("ix"), {QStringLiteral("a")});
        const QString script = GetTableDDLScript(*table);
        QCOMPARE(script,
                 QStringLiteral("CREATE TABLE [main].[t]([a] TEXT);\r\n\r\nCREATE INDEX [main].[ix] ON [t]([a]);"));
    }

    // A temporary table without a schema gets no [main], because SQLite refuses a temporary table
    // in any schema but temp. A schema given in the name, as in temp.v, is kept.
    void TemporaryObjectsKeepTheirSchemaPart()
    {
        auto table = TableT();
        table->SetIsTemporary(true);
        AddField(*table, QStringLiteral("a"));
        QVERIFY(GetCreateTableSQL(*table, false).startsWith(QStringLiteral("CREATE TEMPORARY TABLE [t](")));
        TSQLiteViewInfo view;
        view.SetViewName(QStringLiteral("temp.v"));
        view.SetIsTemporary(true);
        view.SetAsClause(QStringLiteral("SELECT 1"));
        QVERIFY(GetCreateViewSQL(view).startsWith(QStringLiteral("CREATE TEMPORARY VIEW [temp].[v]")));
    }

    void EngineNeutralFormsUseThePrimaryKeyIndex()
    {
        TBaseTableInfo table;
        table.SetTableName(QStringLiteral("src"));
        for (const char *name : {"a", "b"}) {
            auto field = std::make_unique<TBaseFieldInfo>();
            field->SetFieldName(QString::fromLatin1(name));
            field->SetSQLType(QStringLiteral("INTEGER"));
            field->SetNotNull(true);
            table.Fields()->Add(std::move(field));
        }
        // Added first and not primary, so the search below can't succeed by taking the first
        // index.
        auto plain = std::make_unique<TBaseIndexInfo>();
        plain->SetIndexName(QStringLiteral("ix_b"));
        plain->SetOptions(TIndexOption::ixUnique);
        auto column = std::make_unique<TBaseIndexFieldInfo>();
        column->SetFieldName(QStringLiteral("b"));
        column->SetSortOrder(QStringLiteral("DESC"));
        plain->IndexFields()->Add(std::move(column));
        // Taken before the move, after which the smart pointer is empty. The object itself stays
        // where it is, so the pointer can still be used below.
        TBaseIndexInfo *unique = plain.get();
        table.Indexes()->Add(std::move(plain));
        // Marked primary but without columns. It must not count as a key, since PRIMARY KEY()
        // would not be valid SQL.
        auto emptyKey = std::make_unique<TBaseIndexInfo>();
        emptyKey->SetOptions(TIndexOption::ixPrimary);
        table.Indexes()->Add(std::move(emptyKey));
        QCOMPARE(FindPrimaryKeyIndex(table), nullptr);
        auto key = std::make_unique<TBaseIndexInfo>();
        key->SetOptions(TIndexOption::ixPrimary);
        auto keyColumn = std::make_unique<TBaseIndexFieldInfo>();
        keyColumn->SetFieldName(QStringLiteral("a"));
        key->IndexFields()->Add(std::move(keyColumn));
        TBaseIndexInfo *primary = key.get();
        table.Indexes()->Add(std::move(key));
        // The key is the third index: the unique one and the empty primary one are passed over.
        QCOMPARE(FindPrimaryKeyIndex(table), primary);
        // The third argument replaces the table's own name, and these forms write no schema. The
        // unique index isn't part of the table text; it has its own statement below.
        QCOMPARE(
            GetBaseCreateTableSQL(table, false, QStringLiteral("dst")),
            QStringLiteral(
                "CREATE TABLE [dst](\r\n  [a] INTEGER NOT NULL, \r\n  [b] INTEGER NOT NULL, \r\n  PRIMARY KEY([a]))"));
        // Columns only: NOT NULL and the key go, and without a target name the table's own name
        // src is used.
        QCOMPARE(GetBaseCreateTableSQL(table, true),
                 QStringLiteral("CREATE TABLE [src](\r\n  [a] INTEGER, \r\n  [b] INTEGER)"));
        QCOMPARE(GetBaseCreateIndexSQL(table, *unique),
                 QStringLiteral("CREATE UNIQUE INDEX [ix_b] ON [src]([b] DESC)"));
    }

    // The bare definition, without statement or separators. The order is fixed: name, type with
    // size, NOT NULL, COLLATE.
    void ColumnDefinitionAlone()
    {
        auto table = TableT();
        TSQLiteFieldInfo *field = AddField(*table, QStringLiteral("code"), QStringLiteral("CHAR"));
        field->SetSize(QStringLiteral("3"));
        field->SetNotNull(true);
        field->SetCollateValue(QStringLiteral("NOCASE"));
        QCOMPARE(GetColumnDefSQL(*table, *field), QStringLiteral("[code] CHAR(3) NOT NULL COLLATE NOCASE"));
    }

    // An empty expected text stands for failure. The routine edits the text in place of rebuilding
    // it, so indentation, line ends and comments of the input have to survive.
    void AddsAColumnToCreateTableText_data()
    {
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("expected");
        // Valid SQL, but with no line layout to copy for the new column, so the edit is refused.
        QTest::newRow("one line fails") << "CREATE TABLE t (a INTEGER, b TEXT)"
                                        << "";
        QTest::newRow("four blanks and CRLF kept")
            << "CREATE TABLE t (\r\n    a INTEGER,\r\n    b TEXT\r\n)"
            << "CREATE TABLE t (\r\n    a INTEGER,\r\n    b TEXT,\r\n    c REAL\r\n)";
        // The comma goes right after b and not at the end of the line, where the comment would
        // swallow it. The comment therefore ends up behind the new column.
        QTest::newRow("LF and a tab") << "create table main.t(\n\ta,\n\tb -- last\n)"
                                      << "create table main.t(\n\ta,\n\tb,\n\tc REAL -- last\n)";
        // SQLite wants all columns before the table constraints, so the new one goes in front of
        // the constraint and takes over the comma in between.
        QTest::newRow("before a trailing PRIMARY KEY")
            << "CREATE TABLE IF NOT EXISTS t (\n  a INTEGER,\n  b TEXT,\n  PRIMARY KEY (a, b)\n)"
            << "CREATE TABLE IF NOT EXISTS t (\n  a INTEGER,\n  b TEXT,\n  c REAL,\n  PRIMARY KEY (a, b)\n)";
        // The CHECK inside the definition of a, with its nested parentheses, must not be taken for
        // the table constraint; the insertion point is the CHECK that starts an entry of its own.
        QTest::newRow("before a trailing CHECK")
            << "CREATE TABLE t (\n  a INTEGER CHECK (a > (0)),\n  CHECK (a < 9)\n)"
            << "CREATE TABLE t (\n  a INTEGER CHECK (a > (0)),\n  c REAL,\n  CHECK (a < 9)\n)";
        QTest::newRow("AS SELECT fails") << "CREATE TABLE t AS\nSELECT 1 AS a"
                                         << "";
        // Has a list in parentheses over several lines like a table, so it is the kind of
        // statement that must cause the refusal.
        QTest::newRow("an index fails") << "CREATE INDEX ix ON t(\n  a\n)"
                                        << "";
        QTest::newRow("blank fails") << "   "
                                     << "";
    }
    void AddsAColumnToCreateTableText()
    {
        QFETCH(QString, create);
        QFETCH(QString, expected);
        // A leftover value shows that a failing call clears the result: the failing rows expect an
        // empty text, not "stale".
        QString result = QStringLiteral("stale");
        // The blanks around the definition are trimmed, since the expected texts hold "c REAL"
        // with the indentation of the neighbouring lines.
        QCOMPARE(AddColumnToCreateTableSQL(create, QStringLiteral("  c REAL "), result), !expected.isEmpty());
        QCOMPARE(result, expected);
        // A blank definition is refused even for texts that accept a real one.
        QVERIFY(!AddColumnToCreateTableSQL(create, QStringLiteral("  "), result));
    }

    // The new text has the renamed column in double quotes; the routine rewrites those places to
    // the set pair by comparing with the old text. An empty expected text means that it reports
    // false.
    void RestoresQuotingAfterARename_data()
    {
        QTest::addColumn<int>("pair");
        QTest::addColumn<QString>("oldSQL");
        QTest::addColumn<QString>("newSQL");
        QTest::addColumn<QString>("expected");
        // The old name occurs as [a], a and `A`, so it is found in any quoting and letter case.
        // Each place lines up with a "b" in the new text, and all three become [b].
        QTest::newRow("brackets") << int(TQuoteChars::qcBrackets)
                                  << "CREATE TABLE t([a] INT, c INT CHECK(a > 0), UNIQUE(`A`))"
                                  << "CREATE TABLE t(\"b\" INT, c INT CHECK(\"b\" > 0), UNIQUE(\"b\"))"
                                  << "CREATE TABLE t([b] INT, c INT CHECK([b] > 0), UNIQUE([b]))";
        // The set pair is what the new text already uses, so there is nothing to restore and the
        // result is false, not a copy.
        QTest::newRow("double quotes already") << int(TQuoteChars::qcDoubleQuotes) << "CREATE TABLE t(a INT)"
                                               << "CREATE TABLE t(\"b\" INT)"
                                               << "";
        // Apart from the renamed column the two texts have to agree. Here x became y, so they
        // can't be matched up and no text is returned.
        QTest::newRow("a difference elsewhere fails")
            << int(TQuoteChars::qcBrackets) << "CREATE TABLE t([a] INT, x TEXT)"
            << "CREATE TABLE t(\"b\" INT, y TEXT)"
            << "";
        // Names are compared whole: ab begins with a but is another column, so "b" in its place
        // counts as a difference.
        QTest::newRow("a longer name is not the old one") << int(TQuoteChars::qcBrackets) << "CREATE TABLE t(ab INT)"
                                                          << "CREATE TABLE t(\"b\" INT)"
                                                          << "";
        QTest::newRow("unchanged text") << int(TQuoteChars::qcBrackets) << "CREATE TABLE t(a)"
                                        << "CREATE TABLE t(a)"
                                        << "";
    }
    void RestoresQuotingAfterARename()
    {
        QFETCH(int, pair);
        QFETCH(QString, oldSQL);
        QFETCH(QString, newSQL);
        QFETCH(QString, expected);
        // Overrides the brackets set by init for this row; cleanup puts them back.
        SetIdentifierQuotePair(TQuoteChars(pair));
        QString result = QStringLiteral("stale");
        QCOMPARE(RestoreQuotingAfterRename(oldSQL, newSQL, QStringLiteral("a"), QStringLiteral("b"), result),
                 !expected.isEmpty());
        QCOMPARE(result, expected);
    }

    // An empty name can't be located, and a name that holds a quote character could be confused
    // with the quoting around it, so these are refused up front.
    void RestoreRefusesUnsafeNames_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::newRow("empty old") << ""
                                   << "b";
        QTest::newRow("empty new") << "a"
                                   << "";
        QTest::newRow("bracket in old") << "a]"
                                        << "b";
        QTest::newRow("double quote in new") << "a"
                                             << "b\"";
    }
    void RestoreRefusesUnsafeNames()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QString result;
        // The two texts fit a rename from a to b, which leaves the names as the reason for the
        // refusal.
        QVERIFY(!RestoreQuotingAfterRename(QStringLiteral("CREATE TABLE t(a)"), QStringLiteral("CREATE TABLE t(\"b\")"),
                                           oldName, newName, result));
        QVERIFY(result.isEmpty());
    }
};

// Runs the tests with a core application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SQLGenerationTest)
#include "SQLGenerationTest.moc"
