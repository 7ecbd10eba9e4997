#include "foundation/TextFiles.h"

#include "TTestFiles.h"
#include "foundation/DiagnosticsPurge.h"
#include "foundation/ECustomException.h"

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
        QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE\xE9\x00", 4) << QStringLiteral("\u00e9");
        QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF\x00\xE9", 4) << QStringLiteral("\u00e9");
        QTest::newRow("no mark: Windows-1252") << QByteArray("\xE9\x80") << QStringLiteral("\u00e9\u20ac");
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
        QDir().mkpath(folder.filePath(QStringLiteral("sub")));
        WriteFile(folder.filePath(QStringLiteral("b.log")), QByteArray(100, 'b'));
        QCOMPARE(DescribeDiagnosticsFolder(folder.path()),
                 QLocale().toString(1.1, 'f', 1) + QStringLiteral(" KB in 2 files"));
    }
};

QTEST_GUILESS_MAIN(TextFilesTest)
#include "TextFilesTest.moc"
