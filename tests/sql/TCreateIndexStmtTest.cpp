/*
 * Checks the SQL text of CREATE INDEX, above all where its lines break. IndexOf builds the plain
 * index on table t that most rows start from, and the rows then add a condition, an expression or
 * a longer name. A single column stays on one line up to 80 characters; several columns, a WHERE
 * condition or a longer statement move ON to a line of its own. The rows share one schema that
 * creates the table they index.
 */
#include "sql/TCreateIndexStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const char *const Schema = "CREATE TABLE t(a, b, c);";

// Builds an index whose columns are plain names. An empty list is allowed and gives an index
// without columns, to which the caller adds its own.
std::unique_ptr<TCreateIndexStmt> IndexOf(const QString &name, const QStringList &columns)
{
    auto index = std::make_unique<TCreateIndexStmt>();
    index->SetIndexName(name);
    index->SetTableName(u"t"_qs);
    for (const QString &column : columns)
        index->Columns().Add(std::make_unique<TIndexColumn>(nullptr, QString(), QString(), column));
    return index;
}

} // namespace

class TCreateIndexStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void StartsWithAnEmptyWhereExpression()
    {
        const TCreateIndexStmt index;
        // A new index already has a condition object, whose text is empty, so callers can read
        // Where() without testing for null first.
        QVERIFY(index.Where() != nullptr);
        QCOMPARE(index.Where()->Text(), QString());
        QVERIFY(!index.Unique());
        QVERIFY(!index.IfNotExists());
        QCOMPARE(index.SQLCommand(), TSQLCommand::scCreateIndex);
    }

private:
    void Rows() const override
    {
        // The fixed text CREATE INDEX [ has 14 characters and ] ON [t]([a]) has 13, so a name of
        // 53 makes exactly 80 and one of 54 makes 81. The small-letter spelling has the same
        // length.
        const QString name53(53, u'i');
        const QString name54(54, u'i');
        AddGoldenRow(
            "one column on one line", [] { return IndexOf(u"i"_qs, {u"a"_qs}); }, "CREATE INDEX [i] ON [t]([a])",
            "create index \"i\" on \"t\"(\"a\")", Schema);
        AddGoldenRow(
            "UNIQUE, IF NOT EXISTS, schema, collation and direction",
            [] {
                auto index = std::make_unique<TCreateIndexStmt>();
                index->SetIndexName(u"i"_qs);
                index->SetTableName(u"t"_qs);
                index->SetDatabaseName(u"main"_qs);
                index->SetUnique(true);
                index->SetIfNotExists(true);
                // The constructor takes the direction before the collation, but the text puts
                // COLLATE first.
                index->Columns().Add(std::make_unique<TIndexColumn>(nullptr, u"DESC"_qs, u"nocase"_qs, u"a"_qs));
                return index;
            },
            "CREATE UNIQUE INDEX IF NOT EXISTS [main].[i] ON [t]([a] COLLATE [nocase] DESC)",
            "create unique index if not exists \"main\".\"i\" on \"t\"(\"a\" collate \"nocase\" desc)", Schema);
        AddGoldenRow(
            "two columns on lines of their own",
            [] {
                // Each column goes on an indented line, and the blank after the comma stays in
                // front of the line break.
                return IndexOf(u"i"_qs, {u"a"_qs, u"b"_qs});
            },
            "CREATE INDEX [i]\nON [t](\n  [a], \n  [b])", "create index \"i\"\non \"t\"(\n  \"a\", \n  \"b\")", Schema);
        AddGoldenRow(
            "WHERE moves ON to the next line",
            [] {
                auto index = IndexOf(u"i"_qs, {u"a"_qs});
                // The condition moves ON down although the statement is short. Both its lines are
                // indented by two blanks, and its AND keeps its capitals in the small-letter
                // spelling.
                index->SetWhere(Raw(u"a > 0\nAND b > 0"_qs));
                return index;
            },
            "CREATE INDEX [i]\nON [t]([a])\nWHERE\n  a > 0\n  AND b > 0",
            "create index \"i\"\non \"t\"(\"a\")\nwhere\n  a > 0\n  AND b > 0", Schema);
        AddGoldenRow(
            "80 characters stay on one line", [name53] { return IndexOf(name53, {u"a"_qs}); },
            qPrintable(u"CREATE INDEX ["_qs + name53 + u"] ON [t]([a])"_qs),
            qPrintable(u"create index \""_qs + name53 + u"\" on \"t\"(\"a\")"_qs), Schema);
        AddGoldenRow(
            "81 characters move ON to the next line", [name54] { return IndexOf(name54, {u"a"_qs}); },
            qPrintable(u"CREATE INDEX ["_qs + name54 + u"]\nON [t]([a])"_qs),
            qPrintable(u"create index \""_qs + name54 + u"\"\non \"t\"(\"a\")"_qs), Schema);
        AddGoldenRow(
            "indexed expression",
            [] {
                auto index = IndexOf(u"i"_qs, {});
                // A column made from an expression alone is written as the expression, without
                // quoting.
                index->Columns().Add(std::make_unique<TIndexColumn>(Raw(u"lower(b)"_qs)));
                return index;
            },
            "CREATE INDEX [i] ON [t](lower(b))", "create index \"i\" on \"t\"(lower(b))", Schema);
    }
};

QTEST_GUILESS_MAIN(TCreateIndexStmtTest)
#include "TCreateIndexStmtTest.moc"
