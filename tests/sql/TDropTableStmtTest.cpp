/*
 * Checks the four DROP statements, for tables, indexes, triggers and views. One helper template
 * builds any of them from a pointer to its name setter, a slot test checks the command kind each
 * class reports, and golden rows compare the text in two styles.
 */
#include "sql/TDropTableStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Creates one object of each kind that the rows drop.
const char *const Schema = "CREATE TABLE t(a); CREATE INDEX i ON t(a); CREATE VIEW v AS SELECT 1;"
                           "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END;";

// The classes name their setters differently, so the setter is passed in as a member pointer.
// TDrop is deduced from it, which is why callers never spell out the type.
template <class TDrop>
std::unique_ptr<TDrop> DropOf(void (TDrop::*setName)(const QString &), const QString &name, const QString &schema,
                              bool ifExists)
{
    auto drop = std::make_unique<TDrop>();
    (drop.get()->*setName)(name);
    // Set in every case: a null schema writes no prefix, so the name stands alone as [t], while
    // main gives [main].[i].
    drop->SetDatabaseName(schema);
    drop->SetIfExists(ifExists);
    return drop;
}

} // namespace

class TDropTableStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void EachDropHasItsKind()
    {
        // The kind must be right from construction, before any name is set, so default-constructed
        // temporaries are enough here.
        QCOMPARE(TDropTableStmt().SQLCommand(), TSQLCommand::scDropTable);
        QCOMPARE(TDropIndexStmt().SQLCommand(), TSQLCommand::scDropIndex);
        QCOMPARE(TDropTriggerStmt().SQLCommand(), TSQLCommand::scDropTrigger);
        QCOMPARE(TDropViewStmt().SQLCommand(), TSQLCommand::scDropView);
    }

private:
    void Rows() const override
    {
        AddGoldenRow(
            "table", [] { return DropOf(&TDropTableStmt::SetTableName, u"t"_qs, QString(), false); }, "DROP TABLE [t]",
            "drop table \"t\"", Schema);
        // The table gone is not in the schema above, which is the case IF EXISTS is meant for.
        AddGoldenRow(
            "table with IF EXISTS and schema",
            [] { return DropOf(&TDropTableStmt::SetTableName, u"gone"_qs, u"main"_qs, true); },
            "DROP TABLE IF EXISTS [main].[gone]", "drop table if exists \"main\".\"gone\"", Schema);
        AddGoldenRow(
            "index", [] { return DropOf(&TDropIndexStmt::SetIndexName, u"i"_qs, u"main"_qs, false); },
            "DROP INDEX [main].[i]", "drop index \"main\".\"i\"", Schema);
        AddGoldenRow(
            "trigger", [] { return DropOf(&TDropTriggerStmt::SetTriggerName, u"tr"_qs, QString(), true); },
            "DROP TRIGGER IF EXISTS [tr]", "drop trigger if exists \"tr\"", Schema);
        AddGoldenRow(
            "view", [] { return DropOf(&TDropViewStmt::SetViewName, u"v"_qs, QString(), false); }, "DROP VIEW [v]",
            "drop view \"v\"", Schema);
    }
};

QTEST_GUILESS_MAIN(TDropTableStmtTest)
#include "TDropTableStmtTest.moc"
