/*
 * Checks the text of CREATE VIEW and the rule that a view holds its query either as a node or as
 * raw text. A helper builds a view over table t, and the golden rows vary the flags, the column
 * list and the query before comparing with an upper-case bracketed and a lower-case double-quoted
 * text. One slot test switches the same view from node to raw text and back.
 */
#include "sql/TCreateViewStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const char *const Schema = "CREATE TABLE t(a, b);";

// Gives each view the query SELECT a FROM t. A row that needs another query sets it afterwards,
// which replaces this one.
std::unique_ptr<TCreateViewStmt> ViewOf(const QString &name, const QStringList &columns)
{
    auto view = std::make_unique<TCreateViewStmt>();
    view->SetViewName(name);
    view->SetColumns(columns);
    view->SetSelectStmt(SimpleSelect({u"a"_qs}, u"t"_qs));
    return view;
}

} // namespace

class TCreateViewStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void QueryNodeAndRawTextReplaceEachOther()
    {
        TCreateViewStmt view;
        // A new view already owns a select node, so callers can fill it in without setting one
        // first.
        QVERIFY(dynamic_cast<TSelectStmt *>(view.SelectStmt()) != nullptr);
        view.SetSelectSQL(u"SELECT 1"_qs);
        // Once raw text is set, the node accessor returns null, so code that reads the node has to
        // check for it.
        QVERIFY(view.SelectStmt() == nullptr);
        QCOMPARE(view.SelectSQL(), u"SELECT 1"_qs);
        view.SetSelectStmt(SimpleSelect({u"a"_qs}, u"t"_qs));
        QVERIFY(view.SelectStmt() != nullptr);
        // Setting a node clears the raw text. If it stayed, the view would have two competing
        // queries.
        QCOMPARE(view.SelectSQL(), QString());
    }

private:
    void Rows() const override
    {
        AddGoldenRow(
            "query node after AS", [] { return ViewOf(u"v"_qs, {}); }, "CREATE VIEW [v]\nAS\nSELECT [a]\nFROM   [t]",
            "create view \"v\"\nas\nselect \"a\"\nfrom   \"t\"", Schema);
        AddGoldenRow(
            "TEMP, IF NOT EXISTS and one column",
            [] {
                // A single column stays on the line of the name, as [v]([x]). From two columns on,
                // each gets its own line.
                auto view = ViewOf(u"v"_qs, {u"x"_qs});
                view->SetTemp(true);
                view->SetIfNotExists(true);
                return view;
            },
            "CREATE TEMP VIEW IF NOT EXISTS [v]([x])\nAS\nSELECT [a]\nFROM   [t]",
            "create temp view if not exists \"v\"(\"x\")\nas\nselect \"a\"\nfrom   \"t\"", Schema);
        AddGoldenRow(
            "several columns on lines of their own",
            [] {
                auto view = ViewOf(u"v"_qs, {u"x"_qs, u"y"_qs});
                view->SetDatabaseName(u"main"_qs);
                // Two result columns make the select break its list too. The expected text keeps
                // the space before each of these line breaks.
                view->SetSelectStmt(SimpleSelect({u"a"_qs, u"b"_qs}, u"t"_qs));
                return view;
            },
            "CREATE VIEW [main].[v](\n  [x], \n  [y])\nAS\nSELECT \n       [a], \n       [b]\nFROM   [t]",
            "create view \"main\".\"v\"(\n  \"x\", \n  \"y\")\nas\nselect \n       \"a\", \n       \"b\"\nfrom   \"t\"",
            Schema);
        AddGoldenRow(
            "raw query text",
            [] {
                auto view = ViewOf(u"v"_qs, {});
                view->SetTemporary(true);
                // Both flags are set to fix which one wins: the word written is TEMPORARY, and
                // TEMP does not appear.
                view->SetTemp(true);
                // Raw text replaces the helper's node and is copied without restyling. A line
                // break and two spaces follow it in the output.
                view->SetSelectSQL(u"select a from t"_qs);
                return view;
            },
            "CREATE TEMPORARY VIEW [v]\nAS\nselect a from t\n  ",
            "create temporary view \"v\"\nas\nselect a from t\n  ", Schema);
    }
};

QTEST_GUILESS_MAIN(TCreateViewStmtTest)
#include "TCreateViewStmtTest.moc"
