/*
 * Checks how a trigger statement is written as SQL and how its body moves between parsed
 * statements and raw text. The helpers build small node trees, and each golden row pairs one such
 * tree with two expected texts: upper-case keywords with bracketed names, and lower-case keywords
 * with double-quoted names. The slot tests set the body through a fake parser or through none. The
 * parser and the style are set outside the trigger object, so they are reset before each test and
 * once more at the end.
 */
#include "sql/TCreateTriggerStmt.h"

#include "StatementTestSupport.h"
#include "sql/ISQLFragmentParser.h"
#include "sql/TDeleteStmt.h"
#include "sql/TInsertStmt.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Creates the objects the rows name: t as trigger target, log as the table the bodies write to,
// and v for the INSTEAD OF row.
const char *const Schema = "CREATE TABLE t(a, b); CREATE TABLE log(x); CREATE VIEW v AS SELECT a, b FROM t;";

std::unique_ptr<TSelectStmt> SelectRaise(const QString &kind, const QString &message)
{
    auto raise = std::make_unique<TRaise>();
    raise->SetRaiseKind(kind);
    // The message is SQL text that carries its own quotes: 'no' gives RAISE(ABORT, 'no'). A null
    // message leaves out the comma as well, giving RAISE(IGNORE).
    raise->SetErrorMessage(message);
    auto expr = std::make_unique<TExpr>();
    expr->Items().Add(std::move(raise));
    auto core = std::make_unique<TSelectCore>();
    core->Columns().Add(ExprColumn(std::move(expr)));
    auto select = std::make_unique<TSelectStmt>();
    select->SetSelectCore(std::move(core));
    return select;
}

std::unique_ptr<TInsertStmt> InsertLog(const QString &value)
{
    // A VALUES list is held by a select core, as rows of expressions, so the insert takes it
    // through the same setter as a query.
    auto values = std::make_unique<TSelectCore>();
    TExprList row;
    row.Add(Raw(value));
    values->Values().push_back(std::move(row));
    auto source = std::make_unique<TSelectStmt>();
    source->SetSelectCore(std::move(values));
    auto insert = std::make_unique<TInsertStmt>();
    insert->SetTableName(u"log"_qs);
    insert->SetColumns({u"x"_qs});
    insert->SetSelectStmt(std::move(source));
    return insert;
}

// A null timing is allowed and leaves the word out, as in CREATE TEMPORARY TRIGGER [tr] DELETE ON.
std::unique_ptr<TCreateTriggerStmt> TriggerOf(const QString &timing, const QString &event)
{
    auto trigger = std::make_unique<TCreateTriggerStmt>();
    trigger->SetTriggerName(u"tr"_qs);
    trigger->SetTableName(u"t"_qs);
    trigger->SetWhenClause(timing);
    trigger->SetDatabaseEvent(event);
    return trigger;
}

std::unique_ptr<TDeleteStmt> DeleteLog()
{
    auto del = std::make_unique<TDeleteStmt>();
    del->SetQualifiedTableName(QualifiedTable(u"log"_qs));
    return del;
}

// Stands in for the grammar parser: two statements for one known text, failure otherwise.
class TFakeParser : public ISQLFragmentParser
{
public:
    bool ParseStatements(const QString &sql, TSQLStmtList &statements) const override
    {
        // The match is exact, so a caller that trimmed, re-cased or completed the text before
        // parsing would get a failure here.
        if (sql != u"insert into log values (1); select raise(ignore)")
            return false;
        statements.Add(InsertLog(u"1"_qs));
        statements.Add(SelectRaise(u"IGNORE"_qs, QString()));
        return true;
    }
};

} // namespace

class TCreateTriggerStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each test function, so a parser or style set by one test cannot
    // reach the next.
    void init()
    {
        ResetStyle();
        SetSQLFragmentParser(nullptr);
    }
    // Runs after the last test, so that neither the fake parser nor a changed style outlives this
    // class.
    void cleanupTestCase() { init(); }

    void BodyThatParsesBecomesStatements()
    {
        SetSQLFragmentParser(std::make_shared<TFakeParser>());
        TCreateTriggerStmt trigger;
        // The fake parser rejects this text, so the trigger keeps it raw, reports no valid body
        // and returns it with a line end added.
        trigger.SetTriggerBody(u"not sql"_qs);
        QVERIFY(!trigger.HasValidBody());
        QCOMPARE(trigger.TriggerBody(), u"not sql\r\n"_qs);
        // The second call must drop the raw text of the first and fill the statement list instead.
        trigger.SetTriggerBody(u"insert into log values (1); select raise(ignore)"_qs);
        QVERIFY(trigger.HasValidBody());
        QCOMPARE(trigger.Statements().Count(), 2);
        // The source text had no column list and was in lower case. That [x] and the upper-case
        // keywords appear shows the body is written from the nodes and not echoed from the input.
        QCOMPARE(trigger.TriggerBody(), Crlf(u"INSERT INTO [log]\n  ([x])\n  VALUES (1);\nSELECT RAISE(IGNORE);\n"_qs));
    }

    void BodyIsRawWithoutParser()
    {
        TCreateTriggerStmt trigger;
        // Added first on purpose: the raw body set next has to take the place of this statement,
        // so no RAISE may show up in the result.
        trigger.AddStatement(SelectRaise(u"IGNORE"_qs, QString()));
        trigger.SetTriggerBody(u"SELECT 1;"_qs);
        QVERIFY(!trigger.HasValidBody());
        QCOMPARE(trigger.TriggerBody(), u"SELECT 1;\r\n"_qs);
    }

    // Raw text and statements exclude each other, so a change to the list through either method
    // must make the raw text go away.
    void ChangingTheStatementListClearsTheRawBody()
    {
        TCreateTriggerStmt trigger;
        trigger.SetTriggerBody(u"garbage"_qs);
        trigger.AddStatement(DeleteLog());
        QCOMPARE(trigger.TriggerBody(), Crlf(u"DELETE FROM\n  [log];\n"_qs));
        // Sets raw text again, which also displaces the DELETE, so that the clearing call below
        // has something to remove.
        trigger.SetTriggerBody(u"garbage"_qs);
        trigger.ClearStatements();
        // With neither statements nor raw text, the body is still one line end and not an empty
        // string.
        QCOMPARE(trigger.TriggerBody(), u"\r\n"_qs);
    }

private:
    // A row holds its name, a builder, the upper-case text, the lower-case text and the SQL that
    // creates the objects used.
    void Rows() const override
    {
        AddGoldenRow(
            "body statements each end with a semicolon",
            [] {
                auto trigger = TriggerOf(u"AFTER"_qs, u"INSERT"_qs);
                // The action follows the keyword case of the style (for each row in the second
                // text), while the raw WHEN expression is copied as it stands.
                trigger->SetTriggerAction(u"FOR EACH ROW"_qs);
                trigger->SetWhenExpression(Raw(u"new.a > 0"_qs));
                // Inside the trigger the nested INSERT moves two spaces to the right as a whole,
                // so its own two-space lines end up at four.
                trigger->AddStatement(InsertLog(u"new.a"_qs));
                trigger->AddStatement(SelectRaise(u"IGNORE"_qs, QString()));
                return trigger;
            },
            "CREATE TRIGGER [tr] AFTER INSERT ON [t] FOR EACH ROW WHEN new.a > 0\nBEGIN\n  INSERT INTO [log]\n"
            "    ([x])\n    VALUES (new.a);\n  SELECT RAISE(IGNORE);\nEND",
            "create trigger \"tr\" after insert on \"t\" for each row when new.a > 0\nbegin\n  insert into \"log\"\n"
            "    (\"x\")\n    values (new.a);\n  select raise(ignore);\nend",
            Schema);
        AddGoldenRow(
            "UPDATE OF columns with the schema before the trigger name",
            [] {
                // The event is given in lower case to show that its case comes from the style: the
                // first text has UPDATE OF.
                auto trigger = TriggerOf(u"BEFORE"_qs, u"update of"_qs);
                trigger->SetIfNotExists(true);
                // Without a temporary flag the schema qualifies the trigger name, and the table
                // stays unqualified. The two temporary rows below show the opposite.
                trigger->SetDatabaseName(u"main"_qs);
                trigger->SetColumns({u"a"_qs, u"b"_qs});
                trigger->AddStatement(SelectRaise(u"ABORT"_qs, u"'no'"_qs));
                return trigger;
            },
            "CREATE TRIGGER IF NOT EXISTS [main].[tr] BEFORE UPDATE OF [a], [b] ON [t]\nBEGIN\n"
            "  SELECT RAISE(ABORT, 'no');\nEND",
            "create trigger if not exists \"main\".\"tr\" before update of \"a\", \"b\" on \"t\"\nbegin\n"
            "  select raise(abort, 'no');\nend",
            Schema);
        AddGoldenRow(
            "TEMPORARY writes the schema before the table",
            [] {
                auto trigger = TriggerOf(QString(), u"DELETE"_qs);
                // SQLite refuses a qualified name for a temporary trigger, since it lives in the
                // temp schema. The schema therefore has to move to the table, giving ON
                // [main].[t].
                trigger->SetTemporary(true);
                trigger->SetDatabaseName(u"main"_qs);
                trigger->AddStatement(DeleteLog());
                return trigger;
            },
            "CREATE TEMPORARY TRIGGER [tr] DELETE ON [main].[t]\nBEGIN\n  DELETE FROM\n    [log];\nEND",
            "create temporary trigger \"tr\" delete on \"main\".\"t\"\nbegin\n  delete from\n    \"log\";\nend",
            Schema);
        AddGoldenRow(
            "TEMP writes the schema before the table too",
            [] {
                auto trigger = TriggerOf(u"AFTER"_qs, u"DELETE"_qs);
                // The short flag is separate from the long one and keeps its own spelling, TEMP,
                // but must move the schema in the same way.
                trigger->SetTemp(true);
                trigger->SetDatabaseName(u"main"_qs);
                trigger->AddStatement(DeleteLog());
                return trigger;
            },
            "CREATE TEMP TRIGGER [tr] AFTER DELETE ON [main].[t]\nBEGIN\n  DELETE FROM\n    [log];\nEND",
            "create temp trigger \"tr\" after delete on \"main\".\"t\"\nbegin\n  delete from\n    \"log\";\nend",
            Schema);
        AddGoldenRow(
            "raw body on a view, INSTEAD OF",
            [] {
                auto trigger = TriggerOf(u"INSTEAD OF"_qs, u"INSERT"_qs);
                // SQLite accepts INSTEAD OF triggers only on views, so the default table t is
                // replaced by v.
                trigger->SetTableName(u"v"_qs);
                // Raw lines are each indented by two spaces but otherwise untouched, so the
                // keywords stay upper-case even in the lower-case text.
                trigger->SetTriggerBody(u"INSERT INTO log VALUES (new.a);\nSELECT 1;"_qs);
                return trigger;
            },
            "CREATE TRIGGER [tr] INSTEAD OF INSERT ON [v]\nBEGIN\n  INSERT INTO log VALUES (new.a);\n  SELECT 1;\nEND",
            "create trigger \"tr\" instead of insert on \"v\"\nbegin\n  INSERT INTO log VALUES (new.a);\n  SELECT "
            "1;\nend",
            Schema);
    }
};

QTEST_GUILESS_MAIN(TCreateTriggerStmtTest)
#include "TCreateTriggerStmtTest.moc"
