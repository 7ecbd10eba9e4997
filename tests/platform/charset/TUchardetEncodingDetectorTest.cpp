/*
 * Checks a character-set detector by encoding known text, letting it guess from the bytes alone
 * and decoding with the guess. Statistical guesses are judged mainly by the text that comes back,
 * since several encodings can give the same text for the same bytes; byte order marks, empty input
 * and plain ASCII must give an exact name. The last test sends one set of bytes through a file, a
 * stream and then the process-wide functions, which need the detector to be registered first.
 */
#include "platform/charset/TUchardetEncodingDetector.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

namespace {

// A few lines of the kind of text a user imports, long enough for a statistical guess.
QString Lines(const QString &line)
{
    // Each row differs only in its trailing counter: "a" becomes "a;0", "a;1" and so on up to
    // "a;11", each ended by CR LF, so a decoder must keep the line ends too.
    QString text;
    for (int i = 0; i < 12; ++i)
        text += line + QStringLiteral(";%1\r\n").arg(i);
    return text;
}

} // namespace

class TUchardetEncodingDetectorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What matters is that the guessed encoding gives the text back.
    void GuessesAnEncodingThatReadsTheTextBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("guessed");
        const QString latin =
            Lines(QStringLiteral("M\u00FCller;K\u00F6ln;\u201Egro\u00DFe Stra\u00DFe\u201C;caf\u00E9 \u20AC 12,50"));
        const QString japanese =
            Lines(QStringLiteral("\u6771\u4EAC\u90FD;\u3053\u3093\u306B\u3061\u306F\u4E16\u754C;\u5927\u962A"));
        QTest::newRow("UTF-8") << latin << QByteArray("UTF-8") << QByteArray("UTF-8");
        // An empty last column means that the name is left open: a related encoding is accepted as
        // long as it decodes these bytes to the same text.
        QTest::newRow("Windows-1252 with euro and quotes") << latin << QByteArray("WINDOWS-1252") << QByteArray();
        QTest::newRow("Shift_JIS") << japanese << QByteArray("SHIFT_JIS") << QByteArray();
        QTest::newRow("plain ASCII is UTF-8")
            << Lines(QStringLiteral("id;name;amount")) << QByteArray("UTF-8") << QByteArray("UTF-8");
    }
    void GuessesAnEncodingThatReadsTheTextBack()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, guessed);
        // The detector sees only these bytes, never the name used to write them.
        const QByteArray bytes = TEncoding::FromName(written).Encode(text);
        const TEncoding encoding = TUchardetEncodingDetector().GetBytesEncoding(bytes);
        if (!guessed.isEmpty())
            QCOMPARE(encoding.Name(), guessed);
        QCOMPARE(encoding.Decode(bytes), text);
    }

    void AByteOrderMarkDecidesAndNothingIsUTF8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("guessed");
        // The length is given because the zero bytes would otherwise end the data early. The
        // literal is split because a hex escape takes in all the hex digits after it, so "\xFE"
        // directly followed by "a" would be read as one larger number.
        QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE"
                                                     "a\0b\0",
                                                     6)
                                       << QByteArray("UTF-16LE");
        QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF"
                                                     "\0a\0b",
                                                     6)
                                       << QByteArray("UTF-16BE");
        // The single byte E9 is not valid UTF-8 here, so this row shows that the mark outweighs
        // the content after it.
        QTest::newRow("UTF-8 mark before Latin-1 bytes") << QByteArray("\xEF\xBB\xBF"
                                                                       "caf\xE9")
                                                         << QByteArray("UTF-8");
        QTest::newRow("nothing") << QByteArray() << QByteArray("UTF-8");
    }
    void AByteOrderMarkDecidesAndNothingIsUTF8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, guessed);
        QCOMPARE(TUchardetEncodingDetector().GetBytesEncoding(bytes).Name(), guessed);
    }

    void FilesAndStreamsAreGuessedFromTheirFirstBytes()
    {
        const QString text = Lines(QStringLiteral("\u201EZ\u00FCrich\u201C;\u00C4rger;\u20AC 3"));
        const QByteArray bytes = TEncoding::Ansi().Encode(text);
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("ansi.csv"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what QFile still buffers; the detector opens the file by name and
        // must find all of it.
        file.close();
        const TUchardetEncodingDetector detector;
        QCOMPARE(detector.GetFileEncoding(fileName).Decode(bytes), text);
        QBuffer stream;
        stream.setData(bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        QCOMPARE(detector.GetStreamEncoding(stream).Decode(bytes), text);
        // A file that cannot be opened gives the same answer as empty input, not an exception.
        QCOMPARE(detector.GetFileEncoding(folder.filePath(QStringLiteral("missing.csv"))).Name(), QByteArray("UTF-8"));
        // Installed as the process's detector, the shared entry points answer with it.
        RegisterUchardetEncodingDetector();
        QCOMPARE(DetectFileEncoding(fileName).Decode(bytes), text);
        QCOMPARE(DetectBytesEncoding(bytes).Decode(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TUchardetEncodingDetectorTest)
#include "TUchardetEncodingDetectorTest.moc"
