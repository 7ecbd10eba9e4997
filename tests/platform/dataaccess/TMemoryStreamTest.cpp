// The in-memory stream blob fields read and write through.
#include "platform/dataaccess/TMemoryStream.h"

#include <QTest>

using namespace Tallowin;

class TMemoryStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void WritesReadsAndSeeks()
    {
        TMemoryStream stream;
        QCOMPARE(stream.Write("hello", 5), qint64(5));
        QCOMPARE(stream.Size(), qint64(5));
        QCOMPARE(stream.Position(), qint64(5));
        // Three back from the end of five bytes is position 2, so a read of 8 returns only the 3
        // bytes "llo" that are left.
        stream.Seek(-3, TSeekOrigin::soEnd);
        char buffer[8] = {};
        QCOMPARE(stream.Read(buffer, 8), qint64(3));
        QCOMPARE(QByteArray(buffer, 3), QByteArray("llo"));
        QCOMPARE(stream.Read(buffer, 1), qint64(0));
        stream.SetPosition(1);
        // Writing inside the data overwrites it and does not insert: the size stays 5 and the
        // position goes from 1 to 3.
        stream.Write("EL", 2);
        QCOMPARE(stream.Bytes(), QByteArray("hELlo"));
        // A seek to before the start stops at 0.
        stream.Seek(-100, TSeekOrigin::soCurrent);
        QCOMPARE(stream.Position(), qint64(0));
    }

    void SizeChangesKeepThePositionInside()
    {
        TMemoryStream stream;
        stream.LoadFromBytes(QByteArray("abcdef"));
        stream.Seek(0, TSeekOrigin::soEnd);
        // The position was 6 and is pulled back to the new end.
        stream.SetSize(2);
        QCOMPARE(stream.Position(), qint64(2));
        QCOMPARE(stream.Bytes(), QByteArray("ab"));
        stream.SetSize(4);
        // Growing fills the new bytes with zeros.
        QCOMPARE(stream.Bytes(), QByteArray("ab\0\0", 4));
        stream.SetPosition(1);
        QCOMPARE(stream.ReadAll(), QByteArray("b\0\0", 3));
    }

    void WritingPastTheEndFillsTheGap()
    {
        TMemoryStream stream;
        stream.SetPosition(3);
        stream.Write("x", 1);
        // Three bytes of gap and the one written.
        QCOMPARE(stream.Size(), qint64(4));
        QCOMPARE(stream.Bytes().right(1), QByteArray("x"));
    }
};

QTEST_GUILESS_MAIN(TMemoryStreamTest)
#include "TMemoryStreamTest.moc"
