/*
 * Table-driven checks of the text helpers that describe a value's kind, make control characters
 * visible and rewrite quoted SQL literals. Each test slot is paired with a slot of the same name
 * ending in _data, which Qt Test runs first to fill the rows; the test body then runs once per
 * row. The rows share no state, so a new case needs only a new row.
 */
#include "compare/DataCompareText.h"

#include <QTest>

using namespace Tallowin;

class DataCompareTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void DescribesValueKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("blob") << "blob" << qint64(3) << "BLOB, 3 bytes";
        // The kind is matched without regard to case, and the size is printed as plain digits,
        // with no grouping or larger unit.
        QTest::newRow("blob in capitals") << "BLOB" << qint64(10485760) << "BLOB, 10485760 bytes";
        QTest::newRow("null") << "Null" << qint64(-1) << "NULL";
        QTest::newRow("text") << "text" << qint64(0) << "text, 0 characters";
        // Sizes are added for blob and text only, so the 1 here leaves no trace in the result.
        QTest::newRow("integer unchanged") << "integer" << qint64(1) << "integer";
        QTest::newRow("no kind") << "" << qint64(-1) << "";
    }

    void DescribesValueKinds()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(ValueKindText(kind, size), text);
    }

    void ShowsControlCharacters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("block");
        QTest::newRow("plain") << "abc"
                               << "abc"
                               << "-- c\r\nabc\r\n\r\n";
        QTest::newRow("tab") << "a\tb"
                             << "a\\tb"
                             << "-- c\r\na\\tb\r\n\r\n";
        // The two forms part here: the one-line form escapes CR and LF, while the block keeps them
        // raw and still escapes a tab.
        QTest::newRow("line breaks") << "a\r\nb\nc"
                                     << "a\\r\\nb\\nc"
                                     << "-- c\r\na\r\nb\nc\r\n\r\n";
        // The NUL is appended as a QChar because a C string literal would end at it.
        QTest::newRow("other controls") << QString("\x01\x1f") + QChar(0) << "\\x01\\x1F\\x00"
                                        << "-- c\r\n\\x01\\x1F\\x00\r\n\r\n";
        QTest::newRow("blank, delete and beyond")
            << QString::fromUtf8(" \x7f\xc3\xa9") << QString::fromUtf8(" \x7f\xc3\xa9")
            << QString::fromUtf8("-- c\r\n \x7f\xc3\xa9\r\n\r\n");
        // An empty value still gets its header line and both closing line breaks.
        QTest::newRow("empty") << ""
                               << ""
                               << "-- c\r\n\r\n\r\n";
    }

    void ShowsControlCharacters()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QString, block);
        QCOMPARE(ShowControlCharacters(value), shown);
        QCOMPARE(ColumnTextBlock(QStringLiteral("c"), value), block);
    }

    void KeepsLiteralsOnOneLine_data()
    {
        QTest::addColumn<QString>("quoted");
        QTest::addColumn<QString>("literal");
        QTest::newRow("line feed") << "'line one\nline two'"
                                   << "'line one' || char(10) || 'line two'";
        // Adjacent breaks share one char() call, and no empty '' is joined on at either end.
        QTest::newRow("only CR LF") << "'\r\n'"
                                    << "char(13, 10)";
        QTest::newRow("runs at both ends") << "'\nab\r\r'"
                                           << "char(10) || 'ab' || char(13, 13)";
        QTest::newRow("doubled quotes stay") << "'it''s\nfine'"
                                             << "'it''s' || char(10) || 'fine'";
        QTest::newRow("no line break") << "'a\tb'"
                                       << "'a\tb'";
        QTest::newRow("empty text") << "''"
                                    << "''";
        // The hex digits spell LF and CR, but the literal holds no actual line break, so it stays
        // as it is.
        QTest::newRow("blob") << "X'0A0D'"
                              << "X'0A0D'";
        QTest::newRow("NULL") << "NULL"
                              << "NULL";
        QTest::newRow("real") << "2.5"
                              << "2.5";
        // One character cannot be both opening and closing quote, so it comes back unchanged.
        QTest::newRow("lone quote") << "'"
                                    << "'";
    }

    void KeepsLiteralsOnOneLine()
    {
        QFETCH(QString, quoted);
        QFETCH(QString, literal);
        QCOMPARE(SQLLiteral(quoted), literal);
    }
};

QTEST_GUILESS_MAIN(DataCompareTextTest)
#include "DataCompareTextTest.moc"
