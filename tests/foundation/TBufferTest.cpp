/*
 * Checks that a reader decoding a byte stream block by block gives the same text as decoding it in
 * one piece. The tests build bytes together with the expected text, often so that a character is
 * cut at a block end, wrap them in a seekable or a sequential device, and read back through
 * GetChar, Pending with Skip, or ReadBuffer. The device has to be open before the reader is built
 * on it, and has to outlive it. The byte order mark is covered as well, both at the start of the
 * stream and past it.
 */
#include "foundation/TBuffer.h"

#include "TTestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Bytes handed out like a pipe: no seeking, and at most 1000 bytes per read.
class TPipeDevice : public QIODevice
{
public:
    explicit TPipeDevice(QByteArray bytes) : FBytes(std::move(bytes)) {}
    bool isSequential() const override { return true; }
    // The base class adds what it has already taken into its own buffer, which matters when the
    // device is opened without Unbuffered.
    qint64 bytesAvailable() const override { return FBytes.size() - FOffset + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The smallest of the caller's room, the 1000-byte limit and the remaining bytes: 2500
        // bytes come out as 1000, 1000 and 500, and after that 0. The count therefore cannot go
        // negative or run past the array.
        const qint64 count = std::min({maxSize, qint64(1000), qint64(FBytes.size() - FOffset)});
        memcpy(data, FBytes.constData() + FOffset, size_t(count));
        FOffset += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FBytes;
    qint64 FOffset = 0;
};

/// The bytes as a pipe (sequential) or as a buffer that can seek; not opened yet.
std::unique_ptr<QIODevice> MakeStream(const QByteArray &bytes, bool sequential)
{
    if (sequential)
        return std::make_unique<TPipeDevice>(bytes);
    auto buffer = std::make_unique<QBuffer>();
    // Has to happen before the caller opens the buffer, since QBuffer does not accept new data
    // while it is open.
    buffer->setData(bytes);
    return buffer;
}

QString ReadAll(TBuffer &reader)
{
    QString text;
    QChar c;
    // GetChar reports the end by returning false, and c is not used then.
    while (reader.GetChar(c))
        text.append(c);
    return text;
}

} // namespace

class TBufferTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ACharacterCutAtTheBlockEndComesWholeFromTheNextBlock_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("sequential");
        // 1,048,577 bytes: the two-byte e acute starts at the last byte of the first block.
        const QByteArray utf8 = QByteArray(TBuffer::BlockSize - 1, 'a') + "\xC3\xA9";
        const QString utf8Text = QString(TBuffer::BlockSize - 1, u'a') + u'\u00e9';
        QTest::newRow("UTF-8, file") << QByteArray("UTF-8") << utf8 << utf8Text << false;
        QTest::newRow("UTF-8, sequential stream") << QByteArray("UTF-8") << utf8 << utf8Text << true;
        // After the mark, a surrogate pair whose four bytes straddle the block end.
        QByteArray utf16("\xFF\xFE", 2);
        // The mark and 524,286 two-byte letters fill 1,048,574 bytes. The first half of the pair
        // takes the last two bytes of the block, and the second half opens the next one. Lengths
        // are given explicitly because the data contains zero bytes, which would end a plain C
        // string early.
        for (qsizetype i = 0; i < (TBuffer::BlockSize - 4) / 2; ++i)
            utf16.append("b\0", 2);
        utf16.append("\x3D\xD8\x00\xDE", 4);
        const QString utf16Text = QString((TBuffer::BlockSize - 4) / 2, u'b') + QStringLiteral("\U0001F600");
        QTest::newRow("UTF-16 LE surrogate pair") << QByteArray("UTF-16LE") << utf16 << utf16Text << false;
        // A two-byte character whose lead byte ends the block, in an encoding of iconv.
        const QByteArray eucjp = QByteArray(TBuffer::BlockSize - 1, 'c') + "\xA4\xA2";
        QTest::newRow("EUC-JP through iconv")
            << QByteArray("EUC-JP") << eucjp << QString(TBuffer::BlockSize - 1, u'c') + u'\u3042' << false;
    }
    void ACharacterCutAtTheBlockEndComesWholeFromTheNextBlock()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(bool, sequential);
        std::unique_ptr<QIODevice> stream = MakeStream(bytes, sequential);
        // Unbuffered keeps QIODevice's own buffer out of the way, so the reader's requests go
        // straight to the device.
        QVERIFY(stream->open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        TBuffer reader(*stream, TEncoding::FromName(encoding));
        const QString text = ReadAll(reader);
        // Size and tail come first, so that a failure prints a few characters. The full comparison
        // uses QVERIFY to avoid dumping about a million of them.
        QCOMPARE(text.size(), expected.size());
        QCOMPARE(text.right(4), expected.right(4));
        QVERIFY(text == expected);
    }

    void HandsOutPendingRunsInOrderWithTheSingleCharacters_data()
    {
        // Each step takes up to `run` pending characters at once, then one by GetChar.
        QTest::addColumn<int>("run");
        QTest::addColumn<bool>("sequential");
        QTest::newRow("runs of one") << 1 << false;
        QTest::newRow("runs of 7") << 7 << false;
        // More than one block can hold, so each step takes everything pending and the following
        // GetChar has to fetch from the next block.
        QTest::newRow("whole blocks") << int(TBuffer::BlockSize * 2) << false;
        QTest::newRow("whole blocks, sequential stream") << int(TBuffer::BlockSize * 2) << true;
        // With a run of 0 the loop skips nothing and moves on by GetChar alone, which shows that
        // looking at Pending consumes nothing.
        QTest::newRow("nothing but single characters") << 0 << false;
    }
    void HandsOutPendingRunsInOrderWithTheSingleCharacters()
    {
        QFETCH(int, run);
        QFETCH(bool, sequential);
        // Two and a half blocks whose e acute is cut at each block end.
        QByteArray bytes;
        QString expected;
        for (qsizetype i = 0; bytes.size() < TBuffer::BlockSize * 5 / 2; ++i) {
            // Plain bytes that still fit before the last byte of the current block. After 759
            // rounds 1,048,179 bytes are in place, so 396 are left; the run of 1759 is cut to 396,
            // and the lead byte of the e acute lands on the block's last byte.
            const qsizetype untilCut = TBuffer::BlockSize - 1 - bytes.size() % TBuffer::BlockSize;
            const qsizetype plain = std::min<qsizetype>(untilCut, 1000 + i);
            bytes += QByteArray(plain, char('a' + i % 26));
            expected += QString(plain, QChar(char16_t(u'a' + i % 26)));
            bytes += "\xC3\xA9";
            expected += u'\u00e9';
        }
        std::unique_ptr<QIODevice> stream = MakeStream(bytes, sequential);
        QVERIFY(stream->open(QIODevice::ReadOnly));
        TBuffer reader(*stream, TEncoding::UTF8());
        QString text;
        for (;;) {
            const QStringView pending = reader.Pending();
            // An empty view is taken as the end of the stream, so Pending may be empty only when
            // no text is left, and this includes the very first call.
            if (pending.isEmpty())
                break;
            const qsizetype taken = std::min<qsizetype>(pending.size(), run);
            // Copied before Skip, because the view does not own its characters.
            text.append(pending.first(taken));
            reader.Skip(taken);
            QChar c;
            if (!reader.GetChar(c))
                break;
            text.append(c);
        }
        QChar c;
        // Once the end is reached, both ways of reading have to keep reporting it.
        QVERIFY(!reader.GetChar(c));
        QVERIFY(reader.Pending().isEmpty());
        QCOMPARE(text.size(), expected.size());
        QVERIFY(text == expected);
    }

    void TheMarkAtTheStartChoosesTheEncodingAndIsSkipped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("used");
        QTest::newRow("UTF-8 mark, UTF-8 given")
            << QByteArray("\xEF\xBB\xBF\x61") << QByteArray("UTF-8") << QStringLiteral("a") << QByteArray("UTF-8");
        // The mark wins over the encoding passed in. The explicit length of 6 keeps the zero bytes
        // in the array.
        QTest::newRow("UTF-16 BE mark, UTF-8 given") << QByteArray("\xFE\xFF\x00\x61\x00\xE9", 6) << QByteArray("UTF-8")
                                                     << QStringLiteral("a\u00e9") << QByteArray("UTF-16BE");
        // Only a mark at the very start is removed; the same three bytes later on decode to an
        // ordinary U+FEFF.
        QTest::newRow("no mark, a U+FEFF later stays")
            << QByteArray("a\xEF\xBB\xBF") << QByteArray("UTF-8") << QStringLiteral("a\uFEFF") << QByteArray("UTF-8");
        QTest::newRow("nothing but a mark")
            << QByteArray("\xEF\xBB\xBF") << QByteArray("UTF-8") << QString() << QByteArray("UTF-8");
        QTest::newRow("empty stream") << QByteArray() << QByteArray("UTF-8") << QString() << QByteArray("UTF-8");
    }
    void TheMarkAtTheStartChoosesTheEncodingAndIsSkipped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, given);
        QFETCH(QString, expected);
        QFETCH(QByteArray, used);
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        TBuffer reader(stream, TEncoding::FromName(given));
        QCOMPARE(ReadAll(reader), expected);
        QCOMPARE(reader.Encoding().Name(), used);
    }

    void AMarkPastTheFirstByteIsText()
    {
        QByteArray bytes("xy\xEF\xBB\xBFz");
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        // The reader starts right on the mark's bytes, but at position 2 of the stream. They count
        // as text there, so U+FEFF is kept.
        QVERIFY(stream.seek(2));
        TBuffer reader(stream, TEncoding::UTF8());
        QCOMPARE(ReadAll(reader), QStringLiteral("\uFEFFz"));
    }

    void ReadBufferFillsTheStringUpToItsLength()
    {
        QByteArray bytes("abcdefg");
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        TStringBuffer reader(stream, TEncoding::UTF8());
        // The string's length is the request: three characters wanted for each call.
        QString chunk(3, u' ');
        QCOMPARE(reader.ReadBuffer(chunk), qsizetype(3));
        QCOMPARE(chunk, QStringLiteral("abc"));
        QCOMPARE(reader.ReadBuffer(chunk), qsizetype(3));
        QCOMPARE(chunk, QStringLiteral("def"));
        QCOMPARE(reader.ReadBuffer(chunk), qsizetype(1));
        // Only g was left, so it overwrites the first character while e and f remain from the call
        // before. The string is not shortened, and just the returned count tells how much of it is
        // new.
        QCOMPARE(chunk, QStringLiteral("gef"));
        QCOMPARE(reader.ReadBuffer(chunk), qsizetype(0));
    }

    void AFileReadsInBlocksWithoutSkippingAByte()
    {
        // Three blocks and a bit of mixed text, each cut falling inside a multi-byte character.
        QString text;
        // Each piece adds 7 UTF-16 units but 12 bytes of UTF-8, so the text grows to about 2.9
        // million bytes and spans several blocks. Its characters take one to four bytes each.
        while (text.size() < 1700000)
            text += QStringLiteral("ab\u00e9\u20ac\U0001F600 ");
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("big.txt"));
        WriteFile(file, text.toUtf8());
        QFile stream(file);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        TBuffer reader(stream, TEncoding::UTF8());
        QVERIFY(ReadAll(reader) == text);
    }
};

QTEST_GUILESS_MAIN(TBufferTest)
#include "TBufferTest.moc"
