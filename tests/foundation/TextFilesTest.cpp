/*
 * Writes known bytes to a fresh temporary folder, or wraps them in a buffer, and compares the text
 * that the loading functions return; saving is checked the other way round, text in and bytes out.
 * A slot whose name ends in _data fills a table, and Qt Test then runs the slot of the same name
 * once for each row. The expected results turn on the byte order mark: when present it decides the
 * encoding and is dropped from the text, otherwise the function's own fallback applies. Tests
 * share no state, so they can run singly or in any order.
 */
#include "foundation/TextFiles.h"

#include "TTestFiles.h"
#include "foundation/DiagnosticsPurge.h"
#include "foundation/ECustomException.h"
#include "foundation/TBuffer.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TextFilesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void AByteOrderMarkChoosesTheEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF\xC3\xA9") << QStringLiteral("\u00e9");
        // The explicit length is needed because the bytes hold a zero: built from the bare
        // literal, the array would stop there and lose the last byte. In the big-endian row below,
        // only the mark itself would remain.
        QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE\xE9\x00", 4) << QStringLiteral("\u00e9");
        QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF\x00\xE9", 4) << QStringLiteral("\u00e9");
        // Byte 80 is the euro sign in Windows-1252 but a control character in ISO-8859-1, so this
        // row tells the two code pages apart.
        QTest::newRow("no mark: Windows-1252") << QByteArray("\xE9\x80") << QStringLiteral("\u00e9\u20ac");
        // These bytes are valid UTF-8 for one letter, yet two characters are expected: without a
        // mark this loader must not guess UTF-8 from the content.
        QTest::newRow("no mark: UTF-8 bytes read as 1252") << QByteArray("\xC3\xA9") << QStringLiteral("\u00c3\u00a9");
        QTest::newRow("ASCII") << QByteArray("{}\r\n") << QStringLiteral("{}\r\n");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void AByteOrderMarkChoosesTheEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("t.txt"));
        WriteFile(file, bytes);
        QCOMPARE(LoadTextFromFileWithAnsiDefault(file), text);
    }

    void AMissingFileIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(ECustomException, LoadTextFromFileWithAnsiDefault(QStringLiteral("/no/such/file")));
    }

    void DescribesTheDiagnosticsFolder()
    {
        QTemporaryDir folder;
        QCOMPARE(DescribeDiagnosticsFolder(folder.path()), QStringLiteral("Nothing yet"));
        WriteFile(folder.filePath(QStringLiteral("a.log")), QByteArray(1000, 'a'));
        QCOMPARE(DescribeDiagnosticsFolder(folder.path()), QStringLiteral("1000 bytes in 1 file"));
        // The subfolder must add nothing to the count: the next description still says 2 files.
        QDir().mkpath(folder.filePath(QStringLiteral("sub")));
        WriteFile(folder.filePath(QStringLiteral("b.log")), QByteArray(100, 'b'));
        // 1000 + 100 bytes give 1.1 with one decimal whether a KB is taken as 1000 or 1024 bytes,
        // so this check does not settle the divisor. The number goes through QLocale because the
        // decimal separator follows the user's locale.
        QCOMPARE(DescribeDiagnosticsFolder(folder.path()),
                 QLocale().toString(1.1, 'f', 1) + QStringLiteral(" KB in 2 files"));
    }
    void SavingWritesTheMarkThenTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        // An empty encoding in this table stands for the call that passes none. Empty text must
        // leave a file of 0 bytes, although UTF-8 text otherwise gets a mark.
        QTest::newRow("empty text: an empty file, no mark") << QString() << QByteArray() << QByteArray();
        // The letter is written as \x61 because a hex escape swallows every hex digit that
        // follows: "\xBFa" would be read as one oversized escape.
        QTest::newRow("one letter, UTF-8 by default")
            << QStringLiteral("a") << QByteArray() << QByteArray("\xEF\xBB\xBF\x61");
        QTest::newRow("UTF-16 BE") << QStringLiteral("a\u00e9") << QByteArray("UTF-16BE")
                                   << QByteArray("\xFE\xFF\x00\x61\x00\xE9", 6);
        QTest::newRow("UTF-16 LE") << QStringLiteral("a\u00e9") << QByteArray("UTF-16LE")
                                   << QByteArray("\xFF\xFE\x61\x00\xE9\x00", 6);
        QTest::newRow("Windows-1252 has no mark")
            << QStringLiteral("\u00e9\u20ac") << QByteArray("WINDOWS-1252") << QByteArray("\xE9\x80");
        // A character that the encoding cannot express is saved as a question mark; it raises no
        // error and is not left out.
        QTest::newRow("a character the code page lacks")
            << QStringLiteral("a\u4e2d") << QByteArray("ISO-8859-1") << QByteArray("a?");
    }
    void SavingWritesTheMarkThenTheText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("out.txt"));
        // These 12 bytes are longer than any expected result, so a save that overwrote without
        // truncating would leave a tail and fail the comparison.
        WriteFile(file, QByteArray("old contents"));
        if (encoding.isEmpty())
            SaveTextToFile(text, file);
        else
            SaveTextToFile(text, file, TEncoding::FromName(encoding));
        QCOMPARE(ReadFile(file), bytes);
        QCOMPARE(GetFileSizeByName(file), qint64(bytes.size()));
    }

    void ReadingWithoutAnEncodingUsesTheMarkElseTheAnsiCodePage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("FF FE: UTF-16 LE, mark dropped")
            << QByteArray("\xFF\xFE\x61\x00\xE9\x00", 6) << QStringLiteral("a\u00e9");
        QTest::newRow("FE FF: UTF-16 BE, mark dropped")
            << QByteArray("\xFE\xFF\x00\x61\x00\xE9", 6) << QStringLiteral("a\u00e9");
        QTest::newRow("no mark: Windows-1252") << QByteArray("caf\xE9") << QStringLiteral("caf\u00e9");
    }
    void ReadingWithoutAnEncodingUsesTheMarkElseTheAnsiCodePage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The buffer reads straight from the fetched array, which therefore has to outlive it.
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        QCOMPARE(ReadTextFromStream(stream), text);
    }

    void TheMarkWinsOverTheGivenEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QString>("text");
        // The last four bytes are the surrogate pair D83D DE00, low byte first: 10000 + (3D << 10)
        // + 200 = 1F600 in hex, the emoji expected at the end of the text.
        QTest::newRow("FF FE and UTF-16 LE text, UTF-8 given")
            << QByteArray("\xFF\xFE\x61\x00\xE9\x00\x3D\xD8\x00\xDE", 10) << QByteArray("UTF-8")
            << QStringLiteral("a\u00e9\U0001F600");
        QTest::newRow("EF BB BF and UTF-8 text, Windows-1252 given")
            << QByteArray("\xEF\xBB\xBF\x61\xC3\xA9") << QByteArray("WINDOWS-1252") << QStringLiteral("a\u00e9");
        QTest::newRow("FE FF and UTF-16 BE text, UTF-16 LE given")
            << QByteArray("\xFE\xFF\x00\x61", 4) << QByteArray("UTF-16LE") << QStringLiteral("a");
        QTest::newRow("no mark: the given encoding")
            << QByteArray("\x61\xC3\xA9") << QByteArray("UTF-8") << QStringLiteral("a\u00e9");
        // B1 is U+0105 in ISO-8859-2 but the plus-minus sign in Windows-1252, so the row fails if
        // the given encoding is ignored in favour of the ANSI default.
        QTest::newRow("no mark: a code page of iconv")
            << QByteArray("\xB1") << QByteArray("ISO-8859-2") << QStringLiteral("\u0105");
    }
    void TheMarkWinsOverTheGivenEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, given);
        QFETCH(QString, text);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("in.txt"));
        WriteFile(file, bytes);
        QCOMPARE(LoadTextFromFileWithEncoding(file, TEncoding::FromName(given)), text);

        // The same bytes go through the character reader as well, so both ways of reading must
        // agree on mark and encoding. GetChar hands out UTF-16 units: the emoji of the first row
        // takes two calls, and appending both halves rebuilds it.
        QFile stream(file);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        TBuffer reader(stream, TEncoding::FromName(given));
        QString read;
        QChar c;
        while (reader.GetChar(c))
            read.append(c);
        QCOMPARE(read, text);
    }

    // With the ANSI default, the same bytes would give two characters for C3 A9. Passing
    // std::nullopt as the encoding must behave like LoadTextFromFile.
    void LoadTextFromFileDecodesByTheDetectorWhenThereIsNoMark()
    {
        // The base detector answers UTF-8.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("script.sql"));
        WriteFile(file, QByteArray("select '\xC3\xA9';"));
        QCOMPARE(LoadTextFromFile(file), QStringLiteral("select '\u00e9';"));
        QCOMPARE(LoadTextFromFileWithEncoding(file, std::nullopt), QStringLiteral("select '\u00e9';"));
    }

    void SavedTextReadsBackTheSame_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("UTF-8") << QByteArray("UTF-8");
        QTest::newRow("UTF-16 LE") << QByteArray("UTF-16LE");
        QTest::newRow("UTF-16 BE") << QByteArray("UTF-16BE");
    }
    void SavedTextReadsBackTheSame()
    {
        QFETCH(QByteArray, encoding);
        // The sample mixes CR LF breaks, which must survive unchanged, with characters of two,
        // three and four bytes in UTF-8; the last one needs a surrogate pair in UTF-16.
        const QString text = QStringLiteral("line 1\r\nZeile \u00fc \u20ac \U0001F600\r\n");
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("round.txt"));
        SaveTextToFile(text, file, TEncoding::FromName(encoding));
        QCOMPARE(LoadTextFromFile(file), text);
    }

    // CR LF counts as one break, not two, and the break at the end of the file does not add an
    // empty fifth line.
    void LoadStringsFromFileSplitsAtEveryKindOfLineBreak()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("lines.txt"));
        WriteFile(file, QByteArray("one\r\ntwo\nthree\rfour\r\n"));
        // The old entry must be gone afterwards: loading replaces the list instead of appending to
        // it.
        QStringList lines{QStringLiteral("old")};
        LoadStringsFromFile(lines, file);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(lines, (QStringList{"one", "two", "three", "four"}));
        // An empty file gives no lines at all, not one empty line.
        WriteFile(file, QByteArray());
        LoadStringsFromFile(lines, file);
        QVERIFY(lines.isEmpty());
    }

    void FileErrorsAreRaised()
    {
        QTemporaryDir folder;
        // The size of a missing file is reported as 0 without raising, so a caller cannot tell it
        // from an empty file by size alone.
        QCOMPARE(GetFileSizeByName(folder.filePath(QStringLiteral("missing"))), qint64(0));
        QVERIFY_THROWS_EXCEPTION(ECustomException, LoadTextFromFile(folder.filePath(QStringLiteral("missing"))));
        // The parent folders do not exist, and saving must raise an error instead of creating
        // them.
        QVERIFY_THROWS_EXCEPTION(ECustomException,
                                 SaveTextToFile(QStringLiteral("a"), folder.filePath(QStringLiteral("no/such/x"))));
    }
};

QTEST_GUILESS_MAIN(TextFilesTest)
#include "TextFilesTest.moc"
