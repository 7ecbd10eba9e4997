#include "sql/TPragmaStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Needed by the rows that name table t or index ta; renaming either here means changing those rows
// too.
const char *const Schema = "CREATE TABLE t(a); CREATE INDEX ta ON t(a);";

std::unique_ptr<TPragmaStmt> PragmaOf(const QString &name, const QString &value, bool paren = false)
{
    auto pragma = std::make_unique<TPragmaStmt>();
    pragma->SetPragmaName(name);
    pragma->SetValue(value);
    pragma->SetUseParen(paren);
    return pragma;
}

} // namespace

class TPragmaStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without _data. A word, an integer in range
    // or one complete literal is kept as written; other text is wrapped in apostrophes, with the
    // apostrophes inside it doubled.
    void WritesPragmaValueInItsSafeForm_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("identifier word") << "ON"
                                         << "PRAGMA x = ON";
        QTest::newRow("integer") << "-2000"
                                 << "PRAGMA x = -2000";
        // This is the largest signed 64-bit integer. The next row is one higher, no longer counts
        // as an integer and is therefore quoted.
        QTest::newRow("largest integer") << "9223372036854775807"
                                         << "PRAGMA x = 9223372036854775807";
        QTest::newRow("integer out of range") << "9223372036854775808"
                                              << "PRAGMA x = '9223372036854775808'";
        QTest::newRow("decimal is quoted") << "1.5"
                                           << "PRAGMA x = '1.5'";
        // The doubled apostrophe belongs to a literal that is already complete, so it must not be
        // doubled a second time.
        QTest::newRow("apostrophe literal kept") << "'a''b'"
                                                 << "PRAGMA x = 'a''b'";
        QTest::newRow("double-quoted literal kept") << "\"a\""
                                                    << "PRAGMA x = \"a\"";
        QTest::newRow("backquoted literal kept") << "`a`"
                                                 << "PRAGMA x = `a`";
        // the engine's PRAGMA grammar takes no blob literal; a value written so is kept as it was
        QTest::newRow("blob literal kept") << "x'0aFF'"
                                           << "PRAGMA x = x'0aFF'";
        QTest::newRow("text with blanks is quoted") << "a b"
                                                    << "PRAGMA x = 'a b'";
        QTest::newRow("inner apostrophes doubled") << "it's"
                                                   << "PRAGMA x = 'it''s'";
        // An opening quote alone does not make a literal. The stray apostrophe becomes content:
        // one opening quote, two for the apostrophe, then abc and the closing quote.
        QTest::newRow("unclosed literal is quoted") << "'abc"
                                                    << "PRAGMA x = '''abc'";
        // A literal counts as complete only if it closes at the very end of the text. Here it
        // closes after a, so the whole input, DROP included, ends up as the content of one string.
        QTest::newRow("second statement stays inside the literal") << "'a'; DROP TABLE t; --"
                                                                   << "PRAGMA x = '''a''; DROP TABLE t; --'";
        // The same rule holds for double quotes, which need no doubling inside apostrophes.
        QTest::newRow("text after a closed literal is quoted") << "\"a\" b"
                                                               << "PRAGMA x = '\"a\" b'";
        // Hex digits come in pairs, one pair per byte, so three digits make no blob. Of the three
        // apostrophes at the end, two stand for the original one and the last closes the literal.
        QTest::newRow("blob with odd digits is quoted") << "x'ABC'"
                                                        << "PRAGMA x = 'x''ABC'''";
        QTest::newRow("blob with bad digits is quoted") << "x'zz'"
                                                        << "PRAGMA x = 'x''zz'''";
    }
    // The expected texts are in upper case, so the upper keyword case must be in force when this
    // runs.
    void WritesPragmaValueInItsSafeForm()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(PragmaOf(u"x"_qs, value)->Text(), written);
    }

    // REINDEX EXPRESSIONS is newer than the SQLite library of this platform, so its text is
    // checked but not prepared.
    void WritesReindexExpressions()
    {
        TReindexStmt reindex;
        reindex.SetExpressions(true);
        // The name must not show up in the text: the EXPRESSIONS flag takes precedence over it.
        reindex.SetObjectName(u"ignored"_qs);
        QCOMPARE(reindex.Text(), u"REINDEX EXPRESSIONS"_qs);
        // The same object is asked again after the style change, which shows that the text follows
        // the style in force at the time of the call.
        ApplyStyle(TStyle::LowerDoubleQuotes);
        QCOMPARE(reindex.Text(), u"reindex expressions"_qs);
    }

private:
    void Rows() const override
    {
        AddGoldenRow(
            "value after equals", [] { return PragmaOf(u"foreign_keys"_qs, u"ON"_qs); }, "PRAGMA foreign_keys = ON",
            "pragma foreign_keys = ON", "");
        AddGoldenRow(
            "schema and quoted decimal",
            [] {
                // The schema is quoted as an identifier in either style, whereas the decimal takes
                // apostrophes in both because it is a string literal.
                auto pragma = PragmaOf(u"cache_size"_qs, u"1.5"_qs);
                pragma->SetDatabaseName(u"main"_qs);
                return pragma;
            },
            "PRAGMA [main].cache_size = '1.5'", "pragma \"main\".cache_size = '1.5'", "");
        AddGoldenRow(
            "value in parentheses", [] { return PragmaOf(u"table_info"_qs, u"t"_qs, true); }, "PRAGMA table_info(t)",
            "pragma table_info(t)", Schema);
        AddGoldenRow(
            "no value", [] { return PragmaOf(u"integrity_check"_qs, QString()); }, "PRAGMA integrity_check",
            "pragma integrity_check", "");
        AddGoldenRow(
            "EXPLAIN QUERY PLAN",
            [] {
                auto explain = std::make_unique<TExplainStmt>();
                explain->SetQueryPlan(true);
                // The explain statement takes ownership of the inner one, whose keywords and names
                // follow the same style.
                explain->SetStatement(SimpleSelect({u"a"_qs}, u"t"_qs));
                return explain;
            },
            "EXPLAIN QUERY PLAN SELECT [a]\nFROM   [t]", "explain query plan select \"a\"\nfrom   \"t\"", Schema);
        AddGoldenRow(
            "EXPLAIN",
            [] {
                auto explain = std::make_unique<TExplainStmt>();
                explain->SetStatement(PragmaOf(u"foreign_keys"_qs, QString()));
                return explain;
            },
            "EXPLAIN PRAGMA foreign_keys", "explain pragma foreign_keys", "");
        AddGoldenRow(
            "VACUUM", [] { return std::make_unique<TVacuumStmt>(); }, "VACUUM", "vacuum", "");
        AddGoldenRow(
            "VACUUM schema INTO file",
            [] {
                auto vacuum = std::make_unique<TVacuumStmt>();
                vacuum->SetSchemaName(u"main"_qs);
                // The file name is passed as a finished literal with its apostrophes, and these
                // appear once in the result.
                vacuum->SetFileName(u"'copy.db'"_qs);
                return vacuum;
            },
            "VACUUM [main] INTO 'copy.db'", "vacuum \"main\" into 'copy.db'", "");
        AddGoldenRow(
            "ANALYZE", [] { return std::make_unique<TAnalyzeStmt>(); }, "ANALYZE", "analyze", "");
        AddGoldenRow(
            "ANALYZE schema and table",
            [] {
                auto analyze = std::make_unique<TAnalyzeStmt>();
                analyze->SetDatabaseName(u"main"_qs);
                analyze->SetTableName(u"t"_qs);
                return analyze;
            },
            "ANALYZE [main].[t]", "analyze \"main\".\"t\"", Schema);
        AddGoldenRow(
            "ANALYZE one name",
            [] {
                auto analyze = std::make_unique<TAnalyzeStmt>();
                // A lone name goes in the database field and is written without a dot. SQLite
                // itself works out whether it means a schema, a table or an index; here it is
                // table t.
                analyze->SetDatabaseName(u"t"_qs);
                return analyze;
            },
            "ANALYZE [t]", "analyze \"t\"", Schema);
        AddGoldenRow(
            "REINDEX", [] { return std::make_unique<TReindexStmt>(); }, "REINDEX", "reindex", "");
        AddGoldenRow(
            "REINDEX schema and index",
            [] {
                auto reindex = std::make_unique<TReindexStmt>();
                reindex->SetDatabaseName(u"main"_qs);
                reindex->SetObjectName(u"ta"_qs);
                return reindex;
            },
            "REINDEX [main].[ta]", "reindex \"main\".\"ta\"", Schema);
    }
};

QTEST_GUILESS_MAIN(TPragmaStmtTest)
#include "TPragmaStmtTest.moc"
