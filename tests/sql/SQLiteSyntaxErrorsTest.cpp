/*
 * Checks that SQLite's error messages are sorted into kinds of syntax error and that the offending
 * token is cut out of them. One test feeds fixed message strings to the classifier; another
 * prepares faulty SQL on a live connection and classifies what the engine reports, so a change of
 * wording in SQLite shows up. Each _data method fills the rows that Qt Test replays through the
 * test of the same name. The last test checks the loaded SQLite library itself.
 */
#include "support/SQLiteSyntaxErrors.h"

#include "support/TTestSQLite.h"

#include <QTest>

using namespace Tallowin::Test;

// Lets the enum travel through QVariant as a column type of addColumn and QFETCH; the macro has to
// stand outside every namespace.
Q_DECLARE_METATYPE(Tallowin::Test::TSQLiteSyntaxErrorKind)

class SQLiteSyntaxErrorsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ClassifiesMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<TSQLiteSyntaxErrorKind>("kind");
        QTest::addColumn<QString>("token");
        QTest::newRow("near") << "near \"SELEC\": syntax error" << TSQLiteSyntaxErrorKind::NearToken << "SELEC";
        // The token itself holds quotes and a colon, so it reaches up to the quote before the
        // closing ": syntax error"; stopping at the first inner quote would give an empty token
        // here.
        QTest::newRow("near a token with quotes and colon")
            << "near \"\"a\": b\": syntax error" << TSQLiteSyntaxErrorKind::NearToken << "\"a\": b";
        QTest::newRow("with a prefix") << "Error: near \"x\": syntax error" << TSQLiteSyntaxErrorKind::NearToken << "x";
        QTest::newRow("unrecognized") << "unrecognized token: \"'abc\"" << TSQLiteSyntaxErrorKind::UnrecognizedToken
                                      << "'abc";
        QTest::newRow("incomplete") << "incomplete input" << TSQLiteSyntaxErrorKind::IncompleteInput << "";
        QTest::newRow("other engine error") << "no such table: t" << TSQLiteSyntaxErrorKind::None << "";
        QTest::newRow("empty") << "" << TSQLiteSyntaxErrorKind::None << "";
    }
    void ClassifiesMessages()
    {
        QFETCH(QString, message);
        QFETCH(TSQLiteSyntaxErrorKind, kind);
        QFETCH(QString, token);
        const TSQLiteSyntaxError error = ClassifySQLiteSyntaxError(message);
        QCOMPARE(error.Kind, kind);
        QCOMPARE(error.Token, token);
        QCOMPARE(IsSQLiteSyntaxError(message), kind != TSQLiteSyntaxErrorKind::None);
    }

    void ClassifiesTheEnginesOwnMessages_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<TSQLiteSyntaxErrorKind>("kind");
        QTest::addColumn<QString>("token");
        QTest::newRow("misspelt keyword") << "SELEC 1" << TSQLiteSyntaxErrorKind::NearToken << "SELEC";
        QTest::newRow("unterminated string") << "SELECT 'abc" << TSQLiteSyntaxErrorKind::UnrecognizedToken << "'abc";
        QTest::newRow("cut short") << "SELECT * FROM" << TSQLiteSyntaxErrorKind::IncompleteInput << "";
        QTest::newRow("missing table") << "SELECT * FROM nowhere" << TSQLiteSyntaxErrorKind::None << "";
    }
    void ClassifiesTheEnginesOwnMessages()
    {
        QFETCH(QString, sql);
        QFETCH(TSQLiteSyntaxErrorKind, kind);
        QFETCH(QString, token);
        QVERIFY2(TTestSQLiteLibrary::Instance().IsLoaded(), qPrintable(TTestSQLiteLibrary::Instance().LoadError()));
        TTestSQLiteConnection db;
        QVERIFY(db.IsOpen());
        const QString message = db.PrepareError(sql);
        // An empty message classifies as None, so without this check the missing table row would
        // pass even if the engine reported nothing.
        QVERIFY(!message.isEmpty());
        const TSQLiteSyntaxError error = ClassifySQLiteSyntaxError(message);
        QCOMPARE(error.Kind, kind);
        QCOMPARE(error.Token, token);
    }

    void LoadsTheLibraryAtRunTime()
    {
        const TTestSQLiteLibrary &lib = TTestSQLiteLibrary::Instance();
        QVERIFY2(lib.IsLoaded(), qPrintable(lib.LoadError()));
        QVERIFY(lib.Version().startsWith(QLatin1String("3.")));
        QVERIFY(lib.IsComplete(QByteArrayLiteral("SELECT 1;")));
        // The semicolon lies inside an open string, so it ends no statement.
        QVERIFY(!lib.IsComplete(QByteArrayLiteral("SELECT ';")));
    }
};

QTEST_GUILESS_MAIN(SQLiteSyntaxErrorsTest)
#include "SQLiteSyntaxErrorsTest.moc"
