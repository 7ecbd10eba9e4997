/*
 * Checks reading and writing of INI files against the exact bytes on disk. Before each row a fresh
 * temporary folder is made, and Write puts the starting contents there. Reading tests then ask for
 * one key and fall back to a default, while writing tests set one key, call UpdateFile and compare
 * the whole file.
 */
#include "foundation/TIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

class TIniFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Assigning the new folder destroys the previous one and its contents, so no row sees
        // files from another. The INI file itself does not exist yet.
        FFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(FFolder->isValid());
        FFileName = FFolder->filePath(QStringLiteral("test.ini"));
    }

    void ReadsValues_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << QByteArray("[A]\r\nK=v\r\n") << "A"
                               << "K"
                               << "v";
        // The three mark bytes have to be skipped, or the first line would not be recognised as
        // the header [A].
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[A]\nK=v\n") << "A"
                                         << "K"
                                         << "v";
        // The line is split at the first equals sign, so the rest belongs to the value.
        QTest::newRow("value keeps inner equals") << QByteArray("[A]\nK=a=b\n") << "A"
                                                  << "K"
                                                  << "a=b";
        QTest::newRow("first of two sections") << QByteArray("[A]\nK=1\n[B]\nK=2\n") << "A"
                                               << "K"
                                               << "1";
        QTest::newRow("second section") << QByteArray("[A]\nK=1\n[B]\nK=2\n") << "B"
                                        << "K"
                                        << "2";
        // K stands before the first header and therefore belongs to no section; asking for it in A
        // gives the default.
        QTest::newRow("key outside any section") << QByteArray("K=1\n[A]\n") << "A"
                                                 << "K"
                                                 << "default";
        QTest::newRow("hash comment") << QByteArray("[A]\n#K=1\n") << "A"
                                      << "K"
                                      << "default";
        QTest::newRow("UTF-8 value") << QByteArray("[A]\nK=Größe\n") << "A"
                                     << "K"
                                     << "Größe";
    }

    void ReadsValues()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Write(contents);
        QCOMPARE(TIniFile(FFileName).ReadString(section, key, QStringLiteral("default")), expected);
    }

    void WritesIntoTheRightPlace_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("new file") << QByteArray() << QByteArray("[Debug]\r\nLevel=2\r\n");
        QTest::newRow("replaces value") << QByteArray("[Debug]\r\nLevel=0\r\n") << QByteArray("[Debug]\r\nLevel=2\r\n");
        // Names match without regard to case. The section header keeps its spelling, the key line
        // takes the spelling of the writer, and LF line ends come out as CRLF.
        QTest::newRow("replaces value whatever its case")
            << QByteArray("[debug]\nlevel=0\n") << QByteArray("[debug]\r\nLevel=2\r\n");
        // The new key goes after the last entry of its section and before the blank line, so the
        // gap before [Next] is kept.
        QTest::newRow("adds key before next section")
            << QByteArray("[Debug]\r\nOther=1\r\n\r\n[Next]\r\nX=1\r\n")
            << QByteArray("[Debug]\r\nOther=1\r\nLevel=2\r\n\r\n[Next]\r\nX=1\r\n");
        QTest::newRow("adds section at end")
            << QByteArray("[Next]\r\nX=1\r\n") << QByteArray("[Next]\r\nX=1\r\n[Debug]\r\nLevel=2\r\n");
    }

    void WritesIntoTheRightPlace()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // Empty contents mean that no file is written at all, so the "new file" row makes
        // UpdateFile create it.
        if (!before.isEmpty()) {
            Write(before);
        }
        TIniFile ini(FFileName);
        ini.WriteString(QStringLiteral("Debug"), QStringLiteral("Level"), QStringLiteral("2"));
        QVERIFY(ini.UpdateFile());
        QFile file(FFileName);
        // Opened without text mode, so the CR LF pairs are compared as they are stored.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), after);
    }

    // UpdateFile does not create missing folders and reports the failure through its return value.
    void UpdateFailsWhenFolderIsMissing()
    {
        TIniFile ini(FFolder->filePath(QStringLiteral("missing/test.ini")));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("v"));
        QVERIFY(!ini.UpdateFile());
    }

private:
    void Write(const QByteArray &contents)
    {
        // The file closes at the end of this method, so the bytes are flushed before a test opens
        // it. WriteOnly also drops earlier contents.
        QFile file(FFileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    std::unique_ptr<QTemporaryDir> FFolder;
    QString FFileName;
};

QTEST_GUILESS_MAIN(TIniFileTest)
#include "TIniFileTest.moc"
