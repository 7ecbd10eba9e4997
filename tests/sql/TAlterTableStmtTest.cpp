/*
 * Checks the exact text TAlterTableStmt writes for several forms of ALTER TABLE, where flags set
 * on the node pick the form and the names fill it in. The rows from Rows() go through the
 * inherited test functions, so their text is compared in both styles and also prepared by SQLite.
 * A second table with its own data function goes through the text comparison alone. Rows carry a
 * lambda instead of a finished node, because a new statement is built for each style.
 */
#include "sql/TAlterTableStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Two columns are needed: SQLite refuses to drop the only column of a table, and one row drops b.
// New names used by the rows, such as z or c, must not already exist here.
const char *const Schema = "CREATE TABLE t(a, b);";

// Sets the table name alone; the caller must still set the flag that picks the form.
std::unique_ptr<TAlterTableStmt> AlterOf(const QString &table)
{
    auto alter = std::make_unique<TAlterTableStmt>();
    alter->SetTableName(table);
    return alter;
}

std::unique_ptr<TColumnDef> TextColumn(const QString &name)
{
    auto column = std::make_unique<TColumnDef>();
    column->SetColumnName(name);
    // The type name keeps its case in both styles: the lower case text still expects TEXT beside a
    // lower case default.
    column->TypeName().Names() = QStringList{u"TEXT"_qs};
    // The single quotes belong to the value, which is passed as a finished SQL literal.
    column->SetDefaultValue(u"'x'"_qs);
    return column;
}

} // namespace

class TAlterTableStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // Forms other engines know and SQLite does not: their text is checked, never prepared.
    void WritesOtherEngineFormsExactly_data()
    {
        // The columns must exist before the first row is added. The schema stays empty in these
        // rows because RunGoldenTextRow never fetches it.
        AddGoldenColumns();
        AddGoldenRow(
            "ADD CHECK",
            [] {
                auto alter = AlterOf(u"t"_qs);
                alter->SetIsAddConstraint(true);
                auto check = std::make_unique<TCheckConstraint>(u"ck"_qs);
                // Raw text is written back unchanged, so a > 0 reads the same in both styles while
                // the name ck changes its quotes.
                check->SetExpr(Raw(u"a > 0"_qs));
                alter->SetAddCheckConstraint(std::move(check));
                return alter;
            },
            "ALTER TABLE [t] ADD CONSTRAINT [ck] CHECK(a > 0)", "alter table \"t\" add constraint \"ck\" check(a > 0)",
            "");
        AddGoldenRow(
            "DROP CONSTRAINT",
            [] {
                auto alter = AlterOf(u"t"_qs);
                alter->SetIsDropConstraint(true);
                alter->SetConstraintName(u"ck"_qs);
                return alter;
            },
            "ALTER TABLE [t] DROP CONSTRAINT [ck]", "alter table \"t\" drop constraint \"ck\"", "");
        AddGoldenRow(
            "ALTER COLUMN SET NOT NULL",
            [] {
                auto alter = AlterOf(u"t"_qs);
                alter->SetIsSetNotNull(true);
                alter->SetUseColumn(true);
                alter->SetColumnName(u"a"_qs);
                // Only the action is passed; the expected text adds ON CONFLICT before it and
                // follows the keyword case, giving fail in lower case.
                alter->SetNotNullConflictClause(u"FAIL"_qs);
                return alter;
            },
            "ALTER TABLE [t] ALTER COLUMN [a] SET NOT NULL ON CONFLICT FAIL",
            "alter table \"t\" alter column \"a\" set not null on conflict fail", "");
        AddGoldenRow(
            "ALTER COLUMN DROP NOT NULL",
            [] {
                // Without SetUseColumn the word COLUMN is left out: ALTER [a], not ALTER COLUMN
                // [a].
                auto alter = AlterOf(u"t"_qs);
                alter->SetIsDropNotNull(true);
                alter->SetColumnName(u"a"_qs);
                return alter;
            },
            "ALTER TABLE [t] ALTER [a] DROP NOT NULL", "alter table \"t\" alter \"a\" drop not null", "");
    }
    // Qt Test finds the rows through the _data suffix, so both functions must be renamed together.
    void WritesOtherEngineFormsExactly() { RunGoldenTextRow(); }

private:
    // Runs twice, once for each inherited data function, so a row added here must also be valid
    // for SQLite under its schema.
    void Rows() const override
    {
        AddGoldenRow(
            "rename table",
            [] {
                auto alter = AlterOf(u"t"_qs);
                alter->SetIsRename(true);
                // The space makes quoting necessary: SQLite would not parse the new name without
                // it.
                alter->SetNewTableName(u"t 2"_qs);
                return alter;
            },
            "ALTER TABLE [t] RENAME TO [t 2]", "alter table \"t\" rename to \"t 2\"", Schema);
        AddGoldenRow(
            "rename column with COLUMN and a schema",
            [] {
                auto alter = AlterOf(u"t"_qs);
                alter->SetDatabaseName(u"main"_qs);
                alter->SetIsRename(true);
                alter->SetUseColumn(true);
                alter->SetOldColumnName(u"a"_qs);
                alter->SetNewColumnName(u"z"_qs);
                return alter;
            },
            "ALTER TABLE [main].[t] RENAME COLUMN [a] TO [z]",
            "alter table \"main\".\"t\" rename column \"a\" to \"z\"", Schema);
        AddGoldenRow(
            "rename column without COLUMN",
            [] {
                auto alter = AlterOf(u"t"_qs);
                alter->SetIsRename(true);
                alter->SetOldColumnName(u"a"_qs);
                alter->SetNewColumnName(u"z"_qs);
                return alter;
            },
            "ALTER TABLE [t] RENAME [a] TO [z]", "alter table \"t\" rename \"a\" to \"z\"", Schema);
        AddGoldenRow(
            "add column",
            [] {
                auto alter = AlterOf(u"t"_qs);
                alter->SetIsAddColumn(true);
                alter->SetUseColumn(true);
                alter->SetColumnDef(TextColumn(u"c"_qs));
                return alter;
            },
            "ALTER TABLE [t] ADD COLUMN [c] TEXT DEFAULT 'x'", "alter table \"t\" add column \"c\" TEXT default 'x'",
            Schema);
        AddGoldenRow(
            "drop column writes the name as is",
            [] {
                auto alter = AlterOf(u"t"_qs);
                alter->SetIsDropColumn(true);
                alter->SetUseColumn(true);
                alter->SetColumnName(u"b"_qs);
                return alter;
            },
            "ALTER TABLE [t] DROP COLUMN b", "alter table \"t\" drop column b", Schema);
        AddGoldenRow(
            "rename wins over add column",
            [] {
                // Both flags are set, and the column c must leave no trace in the text.
                auto alter = AlterOf(u"t"_qs);
                alter->SetIsAddColumn(true);
                alter->SetColumnDef(TextColumn(u"c"_qs));
                alter->SetIsRename(true);
                alter->SetNewTableName(u"t2"_qs);
                return alter;
            },
            "ALTER TABLE [t] RENAME TO [t2]", "alter table \"t\" rename to \"t2\"", Schema);
    }
};

// Runs the tests without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TAlterTableStmtTest)
#include "TAlterTableStmtTest.moc"
