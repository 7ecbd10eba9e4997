/*
 * Tests the functions that turn an SQLite failure into readable text: the message for a result
 * code, and the place in the statement where it went wrong. Utf8OffsetToCharIndex changes a
 * zero-based byte offset into a one-based position in the QString, and TokenLengthAt and
 * FormatErrorPosition take positions counted in that way. Position 0 therefore means that there is
 * no place to show. Every function has a table of rows and a slot that runs once for each row.
 */
#include "sqlite/SQLiteErrors.h"

#include <QTest>

using namespace Tallowin;

class SQLiteErrorsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An extended code carries its primary code in the low byte. A listed code has a text of its
    // own; an unlisted extended code falls back to the text of its primary code, and if that is
    // unlisted too, the message names the primary code.
    void GivesTheBuiltInTextOfAResultCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 is empty") << 0 << QString();
        QTest::newRow("1") << 1 << "SQL error or missing database";
        QTest::newRow("5") << 5 << "The database file is locked";
        QTest::newRow("19") << 19 << "Abort due to constraint violation";
        QTest::newRow("26") << 26 << "File is encrypted or not a database";
        QTest::newRow("listed extended 2067") << 2067 << "A UNIQUE constraint was violated";
        QTest::newRow("listed extended 1299") << 1299 << "A NOT NULL constraint was violated";
        QTest::newRow("listed extended 3091") << 3091 << "A value does not fit the column type of a STRICT table";
        QTest::newRow("listed extended 526") << 526 << "That path is a directory, not a database file";
        QTest::newRow("unlisted primary 99") << 99 << "Unknown error, code 99";
        QTest::newRow("unlisted primary 27") << 27 << "Unknown error, code 27";
        // 1043 is 4 * 256 + 19, so the text of 19 is expected.
        QTest::newRow("unlisted extended of 19") << 1043 << "Abort due to constraint violation";
        // The sum is 1029, which is 4 * 256 + 5 and falls back to code 5.
        QTest::newRow("unlisted extended of 5") << 261 + 256 * 3 << "The database file is locked";
        // The sum is 1891, yet the message names 99, its low byte.
        QTest::newRow("unlisted extended of an unlisted primary") << (7 << 8) + 99 << "Unknown error, code 99";
        QTest::newRow("row is not listed") << 100 << "Unknown error, code 100";
    }
    void GivesTheBuiltInTextOfAResultCode()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(SQLiteErrorText(code), text);
    }

    // Offsets count UTF-8 bytes from 0, results count UTF-16 units from 1. An offset equal to the
    // byte length is still valid and gives the position just after the last character; a larger or
    // negative one gives 0.
    void TurnsAByteOffsetIntoACharacterIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("byteOffset");
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << "select x" << -1 << 0;
        QTest::newRow("empty text") << QString() << 0 << 0;
        QTest::newRow("start") << "select x" << 0 << 1;
        QTest::newRow("ascii") << "select x" << 7 << 8;
        QTest::newRow("at the UTF-8 length: just after the end") << "select x" << 8 << 9;
        QTest::newRow("beyond the text") << "select x" << 9 << 0;
        // The character ä takes bytes 8 and 9 but only one unit, so x at byte 13 is the 13th
        // character instead of the 14th.
        QTest::newRow("after a two-byte character") << "select 'ä', x" << 13 << 13;
        // The emoji takes four bytes but two UTF-16 units: x is at byte 15 and has 13 units before
        // it, which gives 14.
        QTest::newRow("after a character outside the BMP counts two units")
            << QStringLiteral("select '\U0001F600', x") << 15 << 14;
        // Byte 2 is the second half of ä. The cut character still counts as one unit, so the two
        // bytes before the offset give two units and the result is 3.
        QTest::newRow("inside a multi-byte character stays positive") << "'äöü' x" << 2 << 3;
    }
    void TurnsAByteOffsetIntoACharacterIndex()
    {
        QFETCH(QString, sql);
        QFETCH(int, byteOffset);
        QFETCH(int, index);
        QCOMPARE(Utf8OffsetToCharIndex(sql, byteOffset), index);
    }

    // Positions start at 1, and a position outside the text has length 0. Within the text these
    // rows expect at least 1, even on a blank or a punctuation mark.
    void MeasuresTheTokenAtAPosition_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::newRow("before the text") << "select x" << 0 << 0;
        QTest::newRow("beyond the text") << "select x" << 9 << 0;
        QTest::newRow("a keyword") << "select x" << 1 << 6;
        // The full stop joins the two names when the token starts before it, but counts as a token
        // of length 1 when the position is on it, as the next row shows.
        QTest::newRow("schema-qualified name is one token") << "from main.tbl where" << 6 << 8;
        QTest::newRow("at a full stop") << "main.tbl" << 5 << 1;
        QTest::newRow("bracket without closing runs to the end") << "x [open name" << 3 << 10;
        QTest::newRow("bracketed name") << "x [a b] y" << 3 << 5;
        QTest::newRow("double-quoted name") << "x \"a b\" y" << 3 << 5;
        QTest::newRow("doubled quotes end the token early") << "'it''s'" << 1 << 4;
        QTest::newRow("backquoted") << "`a`b" << 1 << 3;
        QTest::newRow("parenthesis") << "count(x)" << 6 << 1;
        QTest::newRow("parameter and digits") << "= $p1 +" << 3 << 3;
        QTest::newRow("characters from U+20AC up") << QStringLiteral("x €uro y") << 3 << 4;
        QTest::newRow("a blank") << "a b" << 2 << 1;
    }
    void MeasuresTheTokenAtAPosition()
    {
        QFETCH(QString, sql);
        QFETCH(int, position);
        QFETCH(int, length);
        QCOMPARE(TokenLengthAt(sql, position), length);
    }

    // The text has a header with line and column, then an indented excerpt of that line. Unlike
    // the byte conversion, the position just after the end counts as outside here and gives an
    // empty text.
    void NamesLineAndColumnOfAnError_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        const QString header = QStringLiteral("Error at line %1, column %2 of the statement:");
        QTest::newRow("outside the text") << "select" << 7 << QString();
        QTest::newRow("zero") << "select" << 0 << QString();
        QTest::newRow("single line") << "select x frm t" << 10 << header.arg(1).arg(10) + "\r\n    select x frm t";
        QTest::newRow("second line after LF") << "select x\nfrm t" << 10 << header.arg(2).arg(1) + "\r\n    frm t";
        // The c is the 7th character, since each CR LF takes two positions but ends only one line.
        QTest::newRow("CR LF counts once") << "a\r\nb\r\nc" << 7 << header.arg(3).arg(1) + "\r\n    c";
        QTest::newRow("lone CR counts") << "a\rb\rc" << 5 << header.arg(3).arg(1) + "\r\n    c";
        // The column counts in the line as written, so the leading tab makes it 2 although the
        // excerpt has lost that tab.
        QTest::newRow("tabs become blanks and the line is trimmed")
            << "\tselect\tx  " << 2 << header.arg(1).arg(2) + "\r\n    select x";
        QTest::newRow("blank line gives no excerpt") << "a\n   \nb" << 4 << header.arg(2).arg(2);
        // Third line: first ends in CR LF, second in LF alone; error at its 21st character.
        const QString third = QStringLiteral("select alpha, beta, gamma, delta, epsilon, zeta, eta, theta from t");
        // The first line takes 8 characters with its CR LF and the second 5 with its LF, so
        // position 34 is column 21 of the third, the g of gamma. The excerpt is cut at blanks on
        // both sides and marks each cut with three dots.
        QTest::newRow("deep into a long third line")
            << "select\r\n  1,\n" + third << 8 + 5 + 21
            << header.arg(3).arg(21) + "\r\n    ...alpha, beta, gamma, delta, epsilon,...";
        // The 40th character falls inside "epsilon,", so the excerpt ends at the blank before that
        // word.
        QTest::newRow("long line from its start is cut at a blank")
            << third << 1 << header.arg(1).arg(1) + "\r\n    select alpha, beta, gamma, delta,...";
        const QString noBlanks = QString(60, QLatin1Char('x'));
        QTest::newRow("long line without blanks is cut at 40 characters")
            << noBlanks << 1 << header.arg(1).arg(1) + "\r\n    " + QString(40, QLatin1Char('x')) + "...";
    }
    void NamesLineAndColumnOfAnError()
    {
        QFETCH(QString, sql);
        QFETCH(int, position);
        QFETCH(QString, text);
        QCOMPARE(FormatErrorPosition(sql, position), text);
    }
};

QTEST_GUILESS_MAIN(SQLiteErrorsTest)
#include "SQLiteErrorsTest.moc"
