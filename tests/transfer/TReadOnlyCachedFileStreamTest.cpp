/*
 * Checks reading through the cached file stream against a 20000-byte file whose contents can be
 * computed for any offset. initTestCase writes it once into a temporary folder; most later slots
 * open a stream of their own on it and compare what they read with the matching slice of Pattern.
 * The last test writes its own CSV file and puts a parser on top of the stream. The shared file
 * must keep its size, since offsets such as 19990 are written into the tests.
 */
#include "transfer/TReadOnlyCachedFileStream.h"

#include "platform/dataaccess/TDataAccessTypes.h"
#include "transfer/TTextParser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

namespace {

QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    // 251 is prime, so the sequence does not repeat at block sizes that are powers of two: data
    // taken 4096 bytes too far is off by 4096 % 251 = 80 and cannot match.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

} // namespace

class TReadOnlyCachedFileStreamTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FFolder.isValid());
        FFileName = FFolder.filePath(QStringLiteral("data.bin"));
        QFile file(FFileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Pattern(20000));
    }

    void ServesAReadAcrossTheCacheWithOneRefill()
    {
        TReadOnlyCachedFileStream stream(FFileName);
        QCOMPARE(stream.CacheSize(), TBaseCachedFileStream::DefaultCacheSize);
        QVERIFY(stream.seek(16380));
        QCOMPARE(stream.read(100), Pattern(20000).mid(16380, 100));
        QCOMPARE(stream.Position(), 16480);
        QCOMPARE(stream.LastError(), 0);
    }

    void ReadsTheWholeFileInSmallPieces_data()
    {
        QTest::addColumn<int>("cacheSize");
        QTest::addColumn<bool>("aligned");
        QTest::newRow("default cache") << 0 << false;
        QTest::newRow("odd cache, aligned") << 777 << true;
    }
    void ReadsTheWholeFileInSmallPieces()
    {
        QFETCH(int, cacheSize);
        QFETCH(bool, aligned);
        TReadOnlyCachedFileStream stream(FFileName, cacheSize);
        stream.SetUseAlignedCache(aligned);
        QByteArray all;
        QByteArray piece;
        // The first empty read ends the loop. 333 does not divide 20000, so after 60 full pieces
        // (19980 bytes) a short one of 20 remains.
        while (!(piece = stream.read(333)).isEmpty())
            all += piece;
        QCOMPARE(all, Pattern(20000));
    }

    void EndsAtTheEndOfTheFileWithError38()
    {
        TReadOnlyCachedFileStream stream(FFileName);
        QCOMPARE(stream.Seek(0, TBaseCachedFileStream::TSeekOrigin::End), 20000);
        char byte = 0;
        // Reading at the end gives 0, not -1; the error code tells the reason. The position stays
        // at 20000, as the relative seek below shows.
        QCOMPARE(stream.read(&byte, 1), 0);
        QCOMPARE(stream.LastError(), TBaseCachedFileStream::EndOfFileError);
        QCOMPARE(stream.Seek(-10, TBaseCachedFileStream::TSeekOrigin::Current), 19990);
        QCOMPARE(stream.read(50).size(), 10);
    }

    void RefusesWritingAndResizing()
    {
        TReadOnlyCachedFileStream stream(FFileName);
        QCOMPARE(stream.write("x", 1), -1);
        try {
            stream.Write("x", 1);
            QFAIL("no error");
        } catch (const EAssertionFailed &e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot write to this stream"));
        }
        try {
            stream.SetSize(10);
            QFAIL("no error");
        } catch (const EStreamError &e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("SetEndOfFile for %1.  ").arg(FFileName)),
                     qPrintable(e.Message()));
        }
    }

    void ChecksTheViewWindow()
    {
        TReadOnlyCachedFileStream stream(FFileName);
        stream.SetViewWindow(100, 50);
        QCOMPARE(stream.size(), 50);
        QCOMPARE(stream.read(10), Pattern(20000).mid(100, 10));
        // The window may not pass the end of the file: 19990 + 11 = 20001, one byte too many.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, stream.SetViewWindow(19990, 11));
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, stream.SetViewWindow(-1, 1));
    }

    void SaysWhichFileCannotBeOpened()
    {
        const QString missing = FFolder.filePath(QStringLiteral("missing.csv"));
        try {
            TReadOnlyCachedFileStream stream(missing);
            QFAIL("no error");
        } catch (const EStreamError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot open %1.  No such file or directory").arg(missing));
        }
    }

    void FeedsTheParsers()
    {
        const QString fileName = FFolder.filePath(QStringLiteral("text.csv"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text;
        // Records grow from 9 to 12 bytes with the digits of the number. Offset 11011, 11 times
        // the cache size of 1001, falls between the two bytes of the first character of record
        // 1010, so a cache boundary can cut a character.
        for (int i = 0; i < 3000; ++i)
            text += "\xC3\xA4" + QByteArray::number(i) + ",\"x\"\r\n";
        file.write(text);
        file.close();
        TReadOnlyCachedFileStream stream(fileName, 1001);
        TCSVParser parser(stream, TEncoding::UTF8());
        int records = 0;
        for (QVariantList values = parser.ReadValues(); !values.isEmpty(); values = parser.ReadValues()) {
            QCOMPARE(values.front().toString(), QStringLiteral("\u00E4%1").arg(records));
            ++records;
        }
        QCOMPARE(records, 3000);
    }

private:
    QTemporaryDir FFolder;
    QString FFileName;
};

QTEST_GUILESS_MAIN(TReadOnlyCachedFileStreamTest)
#include "TReadOnlyCachedFileStreamTest.moc"
