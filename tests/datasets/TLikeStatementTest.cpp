// The engine's LIKE for client filters: it matches as the engine does, follows its connection
// across a reopen (a new engine handle), and answers false without an open connection.
#include "datasets/TLikeStatement.h"

#include "PagerTestSupport.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TLikeStatementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void MatchesAsTheEngineDoes_data();
    void MatchesAsTheEngineDoes();
    void CompilesAgainOnANewConnectionHandle();
    void AnswersFalseWithoutAnOpenConnection();
};

void TLikeStatementTest::MatchesAsTheEngineDoes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("prefix, ASCII case folded") << "Apple"
                                               << "a%" << true;
    QTest::newRow("one character") << "AB"
                                   << "_b" << true;
    QTest::newRow("no match") << "Apple"
                              << "b%" << false;
    QTest::newRow("non-ASCII not folded") << QString::fromUtf8("\u00c4pfel") << QString::fromUtf8("\u00e4%") << false;
    QTest::newRow("empty pattern") << "x" << QString() << false;
}

void TLikeStatementTest::MatchesAsTheEngineDoes()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    auto db = OpenMemoryDatabase();
    TLikeStatement like;
    QCOMPARE(like.Matches(db.get(), value, pattern), matches);
    // The compiled statement is reset for the next comparison.
    QCOMPARE(like.Matches(db.get(), value, pattern), matches);
    like.Finalize(db.get());
}

void TLikeStatementTest::CompilesAgainOnANewConnectionHandle()
{
    auto db = OpenMemoryDatabase();
    TLikeStatement like;
    QVERIFY(like.Matches(db.get(), QStringLiteral("abc"), QStringLiteral("a%")));
    // A reopen gives the connection a new engine handle: the statement of the old one is not used.
    db->SetConnected(false);
    db->SetConnected(true);
    QVERIFY(like.Matches(db.get(), QStringLiteral("abc"), QStringLiteral("%c")));
    like.Finalize(db.get());
    QVERIFY(like.Matches(db.get(), QStringLiteral("abc"), QStringLiteral("_b_")));
    like.Finalize(db.get());
}

void TLikeStatementTest::AnswersFalseWithoutAnOpenConnection()
{
    TLikeStatement like;
    QVERIFY(!like.Matches(nullptr, QStringLiteral("a"), QStringLiteral("%")));
    auto db = OpenMemoryDatabase();
    db->SetConnected(false);
    QVERIFY(!like.Matches(db.get(), QStringLiteral("a"), QStringLiteral("%")));
    // Finalizing what was never compiled does nothing.
    like.Finalize(db.get());
    like.Forget();
}

QTEST_GUILESS_MAIN(TLikeStatementTest)
#include "TLikeStatementTest.moc"
