/*
 * Checks what is guessed about a delimited text from its content: the field delimiter, whether the
 * first row holds field names, and the decimal separator. Small helpers encode a text as UTF-8,
 * wrap it in a read-only buffer and call one detection function, so a case is just a row of text
 * and expected result. Each slot ending in _data fills the table that the slot of the same name
 * runs through. A null QChar is the expected answer where no guess can be made. The remaining
 * slots call the functions directly, for a missing encoding, for files on disk and for how far the
 * device is read.
 */
#include "transfer/TextDetection.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

namespace {

// Every copy ends in CRLF, the last one too, so the text has no unterminated line at its end. A
// count of 0 gives an empty string.
QString Lines(const QString &line, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += line + QStringLiteral("\r\n");
    return text;
}

QChar Delimiter(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // The buffer works on the array through a pointer, so bytes has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return DetectDelimiter(buffer, TEncoding::UTF8());
}

bool FieldNames(const QString &text, QChar delimiter)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return DetectFieldNamesOnFirstRow(buffer, TEncoding::UTF8(), delimiter);
}

QChar Decimal(const QString &text, QChar delimiter, bool hasNames)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return DetectDecimalSeparator(buffer, TEncoding::UTF8(), delimiter, hasNames);
}

} // namespace

class TextDetectionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void GuessesTheDelimiter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("delimiter");
        QTest::newRow("a;b;c") << Lines(QStringLiteral("a;b;c"), 10) << QChar(u';');
        // Split at commas the line has 3 fields (a, b;c, d), split at semicolons only 2.
        QTest::newRow("a,b;c,d: three against two") << Lines(QStringLiteral("a,b;c,d"), 10) << QChar(u',');
        // Both candidates give 2 fields here, and the comma is expected to win the tie.
        QTest::newRow("a,b;c: the earlier candidate on a tie") << Lines(QStringLiteral("a,b;c"), 10) << QChar(u',');
        QTest::newRow("a single line") << QStringLiteral("a;b;c\r\n") << QChar();
        // The semicolon gives 2 fields, then 5, and none of its own on the last line, so its count
        // is not steady. The expected answer is the comma, as for a text without a delimiter.
        QTest::newRow("2 and 5 fields alternately")
            << Lines(QStringLiteral("a;b\r\nc;d;e;f;g"), 5) + QStringLiteral("x|y\r\n") << QChar(u',');
        QTest::newRow("TAB with quoted TABs") << Lines(QStringLiteral("\"a\tb\"\tc\td"), 5) << QChar(u'\t');
        QTest::newRow("a punctuation delimiter") << Lines(QStringLiteral("a|b|c"), 4) << QChar(u'|');
        QTest::newRow("no delimiter at all") << Lines(QStringLiteral("abc"), 3) << QChar(u',');
        // Empty input gives a null QChar, unlike lines without a delimiter, which give the comma.
        QTest::newRow("empty") << QString() << QChar();
    }
    void GuessesTheDelimiter()
    {
        QFETCH(QString, text);
        QFETCH(QChar, delimiter);
        QCOMPARE(Delimiter(text), delimiter);
    }

    void GuessesNoDelimiterWithoutAnEncodingOrAFile()
    {
        QByteArray bytes("a;b\r\nc;d\r\ne;f\r\n");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(DetectDelimiter(buffer, std::nullopt), QChar());
        QCOMPARE(DetectFileDelimiter(QStringLiteral("/no/such/file.csv"), TEncoding::UTF8()), QChar());
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("data.csv"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what is still buffered; the functions below open the file again by
        // its name.
        file.close();
        QCOMPARE(DetectFileDelimiter(fileName, TEncoding::UTF8()), QChar(u';'));
        QCOMPARE(DetectFileFieldNamesOnFirstRow(fileName, TEncoding::UTF8(), u';'), true);
        QCOMPARE(DetectFileDecimalSeparator(QStringLiteral("/no/such/file.csv"), TEncoding::UTF8(), u';', false),
                 QChar());
    }

    void GuessesFieldNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<bool>("names");
        QTest::newRow("Name;Age;City") << "Name;Age;City\r\nBob;42;Rome\r\n" << QChar(u';') << true;
        QTest::newRow("Name;42;City") << "Name;42;City\r\n" << QChar(u';') << false;
        // A leading digit is enough to rule out a name, even when letters follow.
        QTest::newRow("2020Sales;Total") << "2020Sales;Total\r\n" << QChar(u';') << false;
        QTest::newRow("a grouped float") << "name\t-1.5\r\n" << QChar(u'\t') << false;
        QTest::newRow("an empty first record") << "\r\n" << QChar(u',') << true;
        QTest::newRow("another delimiter") << "Name|Age\r\n" << QChar(u'|') << false;
    }
    void GuessesFieldNames()
    {
        QFETCH(QString, text);
        QFETCH(QChar, delimiter);
        QFETCH(bool, names);
        QCOMPARE(FieldNames(text, delimiter), names);
    }

    void GuessesTheDecimalSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<bool>("hasNames");
        QTest::addColumn<QChar>("separator");
        QTest::newRow("1.234,5 and 3,7") << "1.234,5;3,7\r\n" << QChar(u';') << false << QChar(u',');
        QTest::newRow("1,234.5 and 3.7") << "1,234.5;3.7\r\n" << QChar(u';') << false << QChar(u'.');
        QTest::newRow("equal votes") << "1,5;2.5\r\n" << QChar(u';') << false << QChar(u',');
        QTest::newRow("no numbers") << "a;b\r\n" << QChar(u';') << false << QChar(u',');
        QTest::newRow("the header is not read") << "1.5;2.5\r\n3,5;4,5\r\n" << QChar(u';') << true << QChar(u',');
        QTest::newRow("TAB") << "3.25\t4.5\r\n" << QChar(u'\t') << false << QChar(u'.');
        // The comma already separates the fields here, so it cannot be the decimal separator as
        // well.
        QTest::newRow("a comma delimiter gives a point unread") << "3,5\r\n" << QChar(u',') << false << QChar(u'.');
    }
    void GuessesTheDecimalSeparator()
    {
        QFETCH(QString, text);
        QFETCH(QChar, delimiter);
        QFETCH(bool, hasNames);
        QFETCH(QChar, separator);
        QCOMPARE(Decimal(text, delimiter, hasNames), separator);
    }

    void ReadsOnlyTheSample()
    {
        // A line is 99 + 2 characters and CRLF, 103 bytes, so the text has 515,000 bytes. The
        // position check below needs a text at least as long as the sample.
        QByteArray bytes = Lines(QString(99, u'x') + QStringLiteral(";y"), 5000).toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(DetectDelimiter(buffer, TEncoding::UTF8()), QChar(u';'));
        QCOMPARE(buffer.pos(), DelimiterSampleSize);
    }
};

QTEST_GUILESS_MAIN(TextDetectionTest)
#include "TextDetectionTest.moc"
