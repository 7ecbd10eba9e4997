/*
 * Checks the SQL text of CREATE TABLE together with the parts it is built from: type names,
 * foreign key clauses, index columns and check constraints. The small tests look at single parts,
 * chiefly at what a setter replaces, keeps or copies. Rows() then assembles whole tables through
 * the helper functions and compares two spellings, capital keywords with bracketed names and
 * small-letter keywords with double-quoted names. Several rows set the parts in an order different
 * from the expected text, because the writer, not the caller, fixes the order of the clauses.
 */
#include "sql/TCreateTableStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The table that the foreign key rows refer to. Both columns used as targets are keys, id as the
// primary key and k as UNIQUE, which SQLite requires of the parent columns of a foreign key.
const char *const ParentSchema = "CREATE TABLE p(id INTEGER PRIMARY KEY, k TEXT UNIQUE);";

// Builds a column from its name and the separate words of its type. With no words the column is
// written as its name alone, without a type.
std::unique_ptr<TColumnDef> Col(const QString &name, const QStringList &type = {})
{
    auto column = std::make_unique<TColumnDef>();
    column->SetColumnName(name);
    column->TypeName().Names() = type;
    return column;
}

std::unique_ptr<TCreateTableStmt> TableOf(const QString &name)
{
    auto table = std::make_unique<TCreateTableStmt>();
    table->SetTableName(name);
    return table;
}

// Builds the part of a foreign key that starts at REFERENCES. It serves column and table
// constraints alike, which take ownership of it when it is moved in.
std::unique_ptr<TForeignKeyClause> References(const QString &parent, const QStringList &columns)
{
    auto clause = std::make_unique<TForeignKeyClause>();
    clause->SetParentTable(parent);
    clause->ParentColumns() = columns;
    return clause;
}

// Builds a check constraint and hands it the expression; an empty name leaves the CONSTRAINT part
// out.
std::unique_ptr<TCheckConstraint> Check(const QString &name, std::unique_ptr<TExpr> expr)
{
    auto check = std::make_unique<TCheckConstraint>(name);
    check->SetExpr(std::move(expr));
    return check;
}

std::unique_ptr<TIndexColumn> KeyColumn(const QString &name, const QString &collation = QString(),
                                        const QString &dir = QString())
{
    // The helper takes the collation before the direction, the constructor the other way round.
    // Both are strings, so swapping them would compile without complaint.
    return std::make_unique<TIndexColumn>(nullptr, dir, collation, name);
}

} // namespace

class TCreateTableStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void TypeNameIsWordsJoinedByOneBlank()
    {
        TTypeName type;
        QCOMPARE(type.Name(), QString());
        type.Names() = QStringList{u"UNSIGNED"_qs, u"BIG"_qs, u"INT"_qs};
        // The precision does not show in the text below, unlike the size and scale in a later row,
        // which are written in parentheses.
        type.SetPrecision(u"7"_qs);
        QCOMPARE(type.Name(), u"UNSIGNED BIG INT"_qs);
        QCOMPARE(type.Text(), u"UNSIGNED BIG INT"_qs);
    }

    void ForeignKeyRuleSetsItsAction_data()
    {
        // The enumeration is stored as an int, so the data table needs no meta type for it, and is
        // cast back when the rule is made.
        QTest::addColumn<int>("when");
        QTest::addColumn<QString>("match");
        QTest::addColumn<QString>("onDelete");
        QTest::addColumn<QString>("onUpdate");
        QTest::addColumn<QString>("matchIdentifier");
        // The rule carries no match, so the FULL set beforehand has to survive, and only the
        // delete action changes.
        QTest::newRow("on delete") << int(TForeignKeyWhen::fkwOnDelete) << ""
                                   << "CASCADE"
                                   << ""
                                   << "FULL";
        QTest::newRow("on update with match") << int(TForeignKeyWhen::fkwOnUpdate) << "SIMPLE"
                                              << ""
                                              << "CASCADE"
                                              << "SIMPLE";
        // With an unknown event the CASCADE of the rule goes to neither action, but its match
        // still replaces the earlier one.
        QTest::newRow("match alone") << int(TForeignKeyWhen::fkwUnknown) << "PARTIAL"
                                     << ""
                                     << ""
                                     << "PARTIAL";
    }
    void ForeignKeyRuleSetsItsAction()
    {
        QFETCH(int, when);
        QFETCH(QString, match);
        QFETCH(QString, onDelete);
        QFETCH(QString, onUpdate);
        QFETCH(QString, matchIdentifier);
        TForeignKeyClause clause;
        // Sets a match first, so that the test can tell a rule that leaves it alone from one that
        // clears it.
        clause.SetMatchIdentifier(u"FULL"_qs);
        clause.ProcessRule({TForeignKeyWhen(when), u"CASCADE"_qs, match});
        QCOMPARE(clause.OnDeleteAction(), onDelete);
        QCOMPARE(clause.OnUpdateAction(), onUpdate);
        QCOMPARE(clause.MatchIdentifier(), matchIdentifier);
    }

    void IndexColumnExprTextReplacesTheExpression()
    {
        TIndexColumn column(nullptr, QString(), QString(), u"a"_qs);
        // Without an expression the text is empty; the column name does not stand in for it here,
        // though it does in Text().
        QCOMPARE(column.ExprText(), QString());
        column.SetExprText(u"lower(a)"_qs);
        QVERIFY(column.Expr() != nullptr);
        QCOMPARE(column.Text(), u"lower(a)"_qs);
        // Setting the same text again must keep the existing expression object, so a pointer taken
        // before the call stays good.
        const TExpr *before = column.Expr();
        column.SetExprText(u"lower(a)"_qs);
        QCOMPARE(column.Expr(), before);
        // An empty text removes the expression altogether, and the column falls back to its quoted
        // name.
        column.SetExprText(QString());
        QVERIFY(column.Expr() == nullptr);
        QCOMPARE(column.Text(), u"[a]"_qs);
    }

    void IndexColumnCopyRebuildsExpressionFromText()
    {
        // The source has both an expression and a column name. The expression is what gets
        // written, and the name must still reach the copy.
        TIndexColumn source(Raw(u"a || b"_qs), u"DESC"_qs, u"nocase"_qs, u"x"_qs);
        const TIndexColumn copy(source);
        QVERIFY(copy.Expr() != nullptr);
        // The copy has to own an expression of its own, since each column manages the lifetime of
        // the one it holds.
        QVERIFY(copy.Expr() != source.Expr());
        QCOMPARE(copy.Text(), source.Text());
        // COLLATE is written before the direction, although the constructor takes them in the
        // opposite order.
        QCOMPARE(copy.Text(), u"a || b COLLATE [nocase] DESC"_qs);
        QCOMPARE(copy.ColumnName(), u"x"_qs);
        const TIndexColumn plain(TIndexColumn(nullptr, QString(), QString(), u"y"_qs));
        QVERIFY(plain.Expr() == nullptr);
    }

private:
    void Rows() const override
    {
        AddGoldenRow(
            "one column stays on the first line",
            [] {
                auto table = TableOf(u"t"_qs);
                // A single column stays behind the opening parenthesis; the next row shows that a
                // second one moves both to indented lines.
                table->ColumnDefs().Add(Col(u"a"_qs, {u"INTEGER"_qs}));
                return table;
            },
            "CREATE TABLE [t]([a] INTEGER)", "create table \"t\"(\"a\" INTEGER)", "");
        AddGoldenRow(
            "two columns on lines of their own",
            [] {
                auto table = TableOf(u"t"_qs);
                table->ColumnDefs().Add(Col(u"a"_qs, {u"INTEGER"_qs}));
                table->ColumnDefs().Add(Col(u"b"_qs, {u"TEXT"_qs}));
                return table;
            },
            "CREATE TABLE [t](\n  [a] INTEGER, \n  [b] TEXT)", "create table \"t\"(\n  \"a\" INTEGER, \n  \"b\" TEXT)",
            "");
        AddGoldenRow(
            "TEMP, IF NOT EXISTS and a schema",
            [] {
                auto table = TableOf(u"t"_qs);
                table->SetTemp(true);
                table->SetIfNotExists(true);
                table->SetDatabaseName(u"temp"_qs);
                table->ColumnDefs().Add(Col(u"a"_qs));
                return table;
            },
            "CREATE TEMP TABLE IF NOT EXISTS [temp].[t]([a])", "create temp table if not exists \"temp\".\"t\"(\"a\")",
            "");
        AddGoldenRow(
            "TEMPORARY wins over TEMP",
            [] {
                auto table = TableOf(u"t"_qs);
                // Both flags are set on purpose: only TEMPORARY may appear, not both words.
                table->SetTemp(true);
                table->SetTemporary(true);
                table->ColumnDefs().Add(Col(u"a"_qs));
                return table;
            },
            "CREATE TEMPORARY TABLE [t]([a])", "create temporary table \"t\"(\"a\")", "");
        AddGoldenRow(
            "column constraints in their order",
            [] {
                auto table = TableOf(u"t"_qs);
                // Add takes over the column and returns access to it, so its constraints can be
                // set while it is already in the list.
                auto id = table->ColumnDefs().Add(Col(u"id"_qs, {u"INTEGER"_qs}));
                id->SetPrimaryKey(true);
                id->SetPrimaryKeyConstraintName(u"pk"_qs);
                // The direction of a column's key keeps the letter case it was given, ASC in both
                // spellings, while the conflict clause follows the case of the keywords.
                id->SetPrimaryKeyOrderDir(u"ASC"_qs);
                id->SetPrimaryKeyConflictClause(u"ROLLBACK"_qs);
                id->SetPrimaryKeyAutoincrement(true);
                auto name = table->ColumnDefs().Add(Col(u"name"_qs, {u"TEXT"_qs}));
                // From here the constraints are set in exactly the reverse of the order they are
                // written in: NOT NULL comes last in the code and first in the text, and CHECK the
                // other way round.
                name->CheckConstraints().Add(Check(QString(), Raw(u"length(name) > 0"_qs)));
                auto foreignKey = std::make_unique<TForeignKeyColumnConstraint>();
                auto clause = References(u"p"_qs, {u"k"_qs});
                // The action is set before the clause is moved into the constraint, since the
                // local pointer is empty afterwards.
                clause->SetOnDeleteAction(u"CASCADE"_qs);
                foreignKey->SetForeignKeyClause(std::move(clause));
                name->ForeignKeys().Add(std::move(foreignKey));
                // This collation is written as given, without quoting, while the collation of a
                // key column further down is quoted as a name.
                name->SetCollateValue(u"NOCASE"_qs);
                name->SetCollateConstraintName(u"c"_qs);
                name->SetDefaultValue(u"'x'"_qs);
                name->SetUnique(true);
                name->SetNotNull(true);
                name->SetNotNullConstraintName(u"nn"_qs);
                name->SetNotNullConflictClause(u"FAIL"_qs);
                return table;
            },
            "CREATE TABLE [t](\n  [id] INTEGER CONSTRAINT [pk] PRIMARY KEY ASC ON CONFLICT ROLLBACK AUTOINCREMENT, \n"
            "  [name] TEXT CONSTRAINT [nn] NOT NULL ON CONFLICT FAIL UNIQUE DEFAULT 'x' CONSTRAINT [c] COLLATE NOCASE "
            "REFERENCES [p]([k]) ON DELETE CASCADE CHECK(length(name) > 0))",
            "create table \"t\"(\n  \"id\" INTEGER constraint \"pk\" primary key ASC on conflict rollback "
            "autoincrement, \n"
            "  \"name\" TEXT constraint \"nn\" not null on conflict fail unique default 'x' constraint \"c\" collate "
            "NOCASE "
            "references \"p\"(\"k\") on delete cascade check(length(name) > 0))",
            ParentSchema);
        AddGoldenRow(
            "defaults: expression in parentheses, literals and keywords unchanged",
            [] {
                auto table = TableOf(u"t"_qs);
                // The writer decides on parentheses from the text: 1+1 is an expression and gets
                // them, while a signed number, a quoted string and CURRENT_TIMESTAMP go out bare.
                table->ColumnDefs().Add(Col(u"a"_qs))->SetDefaultValue(u"1+1"_qs);
                table->ColumnDefs().Add(Col(u"b"_qs))->SetDefaultValue(u"-1"_qs);
                table->ColumnDefs().Add(Col(u"c"_qs))->SetDefaultValue(u"CURRENT_TIMESTAMP"_qs);
                // Passing a bool gives a keyword, TRUE or true according to the spelling, where
                // the text defaults stay unchanged.
                table->ColumnDefs().Add(Col(u"d"_qs))->SetDefaultValue(true);
                // A null default means no default, so the column is written without the clause.
                table->ColumnDefs().Add(Col(u"e"_qs))->SetDefaultValue(QString());
                auto named = table->ColumnDefs().Add(Col(u"f"_qs));
                named->SetDefaultValue(u"'it''s'"_qs);
                named->SetDefaultConstraintName(u"df"_qs);
                // Asks for an explicit NULL; a column with neither setting gets no word about
                // nulls at all.
                table->ColumnDefs().Add(Col(u"g"_qs))->SetNull(true);
                return table;
            },
            "CREATE TABLE [t](\n  [a] DEFAULT (1+1), \n  [b] DEFAULT -1, \n  [c] DEFAULT CURRENT_TIMESTAMP, \n"
            "  [d] DEFAULT TRUE, \n  [e], \n  [f] CONSTRAINT [df] DEFAULT 'it''s', \n  [g] NULL)",
            "create table \"t\"(\n  \"a\" default (1+1), \n  \"b\" default -1, \n  \"c\" default CURRENT_TIMESTAMP, \n"
            "  \"d\" default true, \n  \"e\", \n  \"f\" constraint \"df\" default 'it''s', \n  \"g\" null)",
            "");
        AddGoldenRow(
            "generated columns",
            [] {
                auto table = TableOf(u"t"_qs);
                table->ColumnDefs().Add(Col(u"a"_qs, {u"INTEGER"_qs}));
                auto stored = table->ColumnDefs().Add(Col(u"b"_qs, {u"INTEGER"_qs}));
                // The expression is given without parentheses because the writer adds them after
                // AS.
                stored->SetGeneratedExpr(u"a*2"_qs);
                stored->SetGeneratedStorage(u"STORED"_qs);
                auto named = table->ColumnDefs().Add(Col(u"c"_qs));
                named->SetGeneratedExpr(u"a+1"_qs);
                // With a constraint name one blank stands before GENERATED; the unnamed column b
                // has two there, and the expected text counts both.
                named->SetGeneratedConstraintName(u"g"_qs);
                // The storage word is given once in capitals and once in small letters, and takes
                // the case of the keywords in both columns.
                named->SetGeneratedStorage(u"virtual"_qs);
                return table;
            },
            "CREATE TABLE [t](\n  [a] INTEGER, \n  [b] INTEGER  GENERATED ALWAYS AS (a*2) STORED, \n"
            "  [c] CONSTRAINT [g] GENERATED ALWAYS AS (a+1) VIRTUAL)",
            "create table \"t\"(\n  \"a\" INTEGER, \n  \"b\" INTEGER  generated always as (a*2) stored, \n"
            "  \"c\" constraint \"g\" generated always as (a+1) virtual)",
            "");
        AddGoldenRow(
            "table constraints: key, foreign keys, checks, then unique",
            [] {
                auto table = TableOf(u"t"_qs);
                for (const QString &name : {u"a"_qs, u"b"_qs, u"c"_qs})
                    table->ColumnDefs().Add(Col(name));
                // The constraints are added as unique, check, foreign key and primary key, the
                // reverse of the expected text, so the result shows that the writer sorts them by
                // kind.
                auto unique = std::make_unique<TUniqueTableConstraint>();
                // The direction of a key column follows the keywords: the small-letter desc
                // becomes DESC in the first spelling.
                unique->Columns().Add(KeyColumn(u"b"_qs, u"nocase"_qs, u"desc"_qs));
                unique->Columns().Add(KeyColumn(u"c"_qs));
                unique->SetConflictClause(u"IGNORE"_qs);
                table->UniqueConstraints().Add(std::move(unique));
                table->CheckConstraints().Add(Check(u"ck"_qs, Raw(u"a > 0"_qs)));
                auto foreignKey = std::make_unique<TForeignKeyTableConstraint>();
                foreignKey->SetColumns({u"c"_qs});
                auto clause = References(u"p"_qs, {u"id"_qs});
                clause->ProcessRule({TForeignKeyWhen::fkwOnUpdate, u"SET NULL"_qs, u"SIMPLE"_qs});
                // This second rule must add the delete action without undoing the first. Its empty
                // match leaves SIMPLE in place, and ON DELETE is still written before ON UPDATE.
                clause->ProcessRule({TForeignKeyWhen::fkwOnDelete, u"RESTRICT"_qs, QString()});
                clause->SetDeferrable(u"DEFERRABLE"_qs);
                // Only the word after INITIALLY is given, and the writer supplies INITIALLY
                // itself.
                clause->SetInitially(u"DEFERRED"_qs);
                foreignKey->SetForeignKeyClause(std::move(clause));
                table->ForeignKeys().Add(std::move(foreignKey));
                table->PrimaryKeyColumns().Add(KeyColumn(u"a"_qs));
                table->PrimaryKeyColumns().Add(KeyColumn(u"b"_qs));
                table->SetPrimaryKeyConstraintName(u"pk"_qs);
                table->SetPrimaryKeyConflictClause(u"ABORT"_qs);
                return table;
            },
            "CREATE TABLE [t](\n  [a], \n  [b], \n  [c], \n  CONSTRAINT [pk] PRIMARY KEY([a], [b]) ON CONFLICT ABORT, "
            "\n"
            "  FOREIGN KEY([c]) REFERENCES [p]([id]) ON DELETE RESTRICT ON UPDATE SET NULL MATCH SIMPLE DEFERRABLE "
            "INITIALLY DEFERRED, \n  CONSTRAINT [ck] CHECK(a > 0), \n  UNIQUE([b] COLLATE [nocase] DESC, [c]) ON "
            "CONFLICT "
            "IGNORE)",
            "create table \"t\"(\n  \"a\", \n  \"b\", \n  \"c\", \n  constraint \"pk\" primary key(\"a\", \"b\") on "
            "conflict "
            "abort, \n  foreign key(\"c\") references \"p\"(\"id\") on delete restrict on update set null match simple "
            "deferrable initially deferred, \n  constraint \"ck\" check(a > 0), \n  unique(\"b\" collate \"nocase\" "
            "desc, "
            "\"c\") on conflict ignore)",
            ParentSchema);
        AddGoldenRow(
            "table key AUTOINCREMENT inside the parentheses",
            [] {
                auto table = TableOf(u"t"_qs);
                table->ColumnDefs().Add(Col(u"id"_qs, {u"INTEGER"_qs}));
                table->PrimaryKeyColumns().Add(KeyColumn(u"id"_qs));
                // For a key declared on the table, AUTOINCREMENT belongs inside the parentheses
                // after the column; for one declared on the column, it ends the constraint. The
                // single column stays on the first line, and only the key moves to a line of its
                // own.
                table->SetPrimaryKeyAutoincrement(true);
                return table;
            },
            "CREATE TABLE [t]([id] INTEGER, \n  PRIMARY KEY([id] AUTOINCREMENT))",
            "create table \"t\"(\"id\" INTEGER, \n  primary key(\"id\" autoincrement))", "");
        AddGoldenRow(
            "STRICT and WITHOUT ROWID together",
            [] {
                auto table = TableOf(u"t"_qs);
                // The key is needed because SQLite refuses a WITHOUT ROWID table that has no
                // primary key.
                table->ColumnDefs().Add(Col(u"id"_qs, {u"INTEGER"_qs}))->SetPrimaryKey(true);
                // Two table options are separated by a comma, with STRICT first; the next row
                // shows that a single one has none.
                table->SetStrict(true);
                table->SetWithoutRowid(true);
                return table;
            },
            "CREATE TABLE [t]([id] INTEGER PRIMARY KEY) STRICT, WITHOUT ROWID",
            "create table \"t\"(\"id\" INTEGER primary key) strict, without rowid", "");
        AddGoldenRow(
            "WITHOUT ROWID alone",
            [] {
                auto table = TableOf(u"t"_qs);
                table->ColumnDefs().Add(Col(u"k"_qs, {u"TEXT"_qs}))->SetPrimaryKey(true);
                table->SetWithoutRowid(true);
                return table;
            },
            "CREATE TABLE [t]([k] TEXT PRIMARY KEY) WITHOUT ROWID",
            "create table \"t\"(\"k\" TEXT primary key) without rowid", "");
        AddGoldenRow(
            "CREATE TABLE AS a query",
            [] {
                auto table = TableOf(u"t2"_qs);
                // Once a query is set, the table takes its shape from it, so this column must not
                // appear in the text.
                table->ColumnDefs().Add(Col(u"ignored"_qs));
                // The spelling also reaches into the query, whose names change from brackets to
                // double quotes along with the table name. The schema of this row creates the t it
                // reads.
                table->SetAsSelectStmt(SimpleSelect({u"a"_qs}, u"t"_qs));
                return table;
            },
            "CREATE TABLE [t2] AS SELECT [a]\nFROM   [t]", "create table \"t2\" as select \"a\"\nfrom   \"t\"",
            "CREATE TABLE t(a);");
        AddGoldenRow(
            "type names with size and scale",
            [] {
                auto table = TableOf(u"t"_qs);
                // The two words of the type are written bare and joined by a blank, with size and
                // scale behind them as (10, 2).
                auto a = table->ColumnDefs().Add(Col(u"a"_qs, {u"VARYING"_qs, u"CHARACTER"_qs}));
                a->TypeName().SetSize(u"10"_qs);
                a->TypeName().SetScale(u"2"_qs);
                // One word with a blank inside is quoted, which keeps it apart from a type made of
                // two words. A size without a scale gives (5).
                table->ColumnDefs().Add(Col(u"b"_qs, {u"my type"_qs}))->TypeName().SetSize(u"5"_qs);
                return table;
            },
            "CREATE TABLE [t](\n  [a] VARYING CHARACTER(10, 2), \n  [b] [my type](5))",
            "create table \"t\"(\n  \"a\" VARYING CHARACTER(10, 2), \n  \"b\" \"my type\"(5))", "");
        AddGoldenRow(
            "check constraint from text, trimmed",
            [] {
                auto table = TableOf(u"t"_qs);
                table->ColumnDefs().Add(Col(u"a"_qs));
                auto check = std::make_unique<TCheckConstraint>();
                // The blanks around the text are there to be trimmed, so that CHECK encloses the
                // condition tightly.
                check->SetExprText(u"  a <> 0  "_qs);
                // The conflict action is given in small letters and follows the keywords, REPLACE
                // in one spelling and replace in the other.
                check->SetConflictClause(u"replace"_qs);
                table->CheckConstraints().Add(std::move(check));
                return table;
            },
            "CREATE TABLE [t]([a], \n  CHECK(a <> 0) ON CONFLICT REPLACE)",
            "create table \"t\"(\"a\", \n  check(a <> 0) on conflict replace)", "");
    }
};

QTEST_GUILESS_MAIN(TCreateTableStmtTest)
#include "TCreateTableStmtTest.moc"
