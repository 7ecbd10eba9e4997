// The engine's LIKE for client filters (its matching is tested through the dataset's CustomLike):
// it follows its connection across a reopen (a new engine handle) and answers false without an
// open connection.
#include "datasets/TLikeStatement.h"

#include "PagerTestSupport.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TLikeStatementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void CompilesAgainOnANewConnectionHandle();
    void AnswersFalseWithoutAnOpenConnection();
};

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
