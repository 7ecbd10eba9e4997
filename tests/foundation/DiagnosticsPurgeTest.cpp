/*
 * Checks the upkeep of a folder of run logs: which names count as logs, how old ones are purged,
 * how oversized ones are cut to their tail, and how the folder is cleared and described. Each test
 * builds real files in a temporary folder, makes one call and then compares the names or bytes
 * left on disk. QtTest runs init and cleanup around each test function and data row, so no test
 * sees another's files. The helpers give names that sort by age and contents whose lines are
 * numbered, which makes a wrong deletion or a shifted cut show up.
 */
#include "foundation/DiagnosticsPurge.h"

#include "foundation/TTestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Tallowin;
using Tallowin::Test::ReadFile;
using Tallowin::Test::WriteFile;

namespace {

// Log names of consecutive seconds of one day: LogName(0) is the oldest.
QString LogName(int index)
{
    // The fields have fixed width, so sorting the names as text also sorts them by time.
    // LogName(0) is 2024-01-31_100000_p42.log and LogName(11) is 2024-01-31_100011_p42.log.
    const QDateTime start(QDate(2024, 1, 31), QTime(10, 0, 0));
    return start.addSecs(index).toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral("_p42.log");
}

// Lines "line <n>" with CR LF until the text holds at least `size` bytes, cut to exactly that.
QByteArray NumberedLines(qint64 size)
{
    // The spare 32 bytes take the overshoot of the last line, which is at most 17 bytes with a
    // ten-digit number, so the loop never reallocates.
    QByteArray text;
    text.reserve(size + 32);
    for (int i = 0; text.size() < size; ++i) {
        text += "line " + QByteArray::number(i) + "\r\n";
    }
    text.truncate(size);
    return text;
}

// Includes hidden entries and folders, so a leftover of whatever kind shows up in the comparisons.
// The final sort is by code unit and case-sensitive, independent of the locale.
QStringList NamesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

// Capture 1 is the size before trimming. The match is anchored at the start and includes the blank
// line, so its length is the offset where the kept tail begins. This holds for bytes too, because
// the tests decode as Latin-1, one character per byte.
const QRegularExpression TrimHeader(
    QStringLiteral("^=== earlier entries removed on \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: the log had reached "
                   "(\\d+) bytes ===\r\n\r\n"));

} // namespace

class DiagnosticsPurgeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        // The closing slash matters: the tests append file names directly to FFolder.
        FFolder = FDir->path() + QStringLiteral("/");
    }
    // Runs after failed tests as well. Destroying the folder object deletes its files, and the
    // default locale is put back because it is process-wide and DescribesTheFolder changes it.
    void cleanup()
    {
        FDir.reset();
        QLocale::setDefault(QLocale::c());
    }

    void RecognisesLogNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isLog");
        QTest::newRow("run log") << "2024-01-31_235959_p42.log" << true;
        QTest::newRow("upper-case extension") << "2024-01-31_235959_p42.LOG" << true;
        // Sixteen digits and the six characters of "_p.log" make 22, the shortest length accepted.
        // The row with 21 characters has one digit less and is refused.
        QTest::newRow("22 characters") << "1234567890123456_p.log" << true;
        // Only the last part of the path is judged; the string as a whole starts with a slash, not
        // with a digit.
        QTest::newRow("with folder") << "/tmp/x/2024-01-31_235959_p42.log" << true;
        QTest::newRow("leading zero") << "0024-01-31_235959_p42.log" << false;
        QTest::newRow("leading letter") << "x024-01-31_235959_p42.log" << false;
        // As long as the valid name in the first row, so only the missing "_p" can be the reason
        // for refusing it.
        QTest::newRow("no _p") << "2024-01-31_235959_42x.log" << false;
        QTest::newRow("21 characters") << "123456789012345_p.log" << false;
        QTest::newRow("txt") << "2024-01-31_235959_p42.txt" << false;
        QTest::newRow("bug report") << "2024-01-31_235959_p42.bugreport.txt" << false;
    }
    void RecognisesLogNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, isLog);
        QCOMPARE(IsDiagnosticsLogName(name), isLog);
    }

    void PurgeDeletesTheOldestLogsWithTheirReports()
    {
        // Twelve logs against a limit of 10 leave two to delete: numbers 0 and 1.
        for (int i = 0; i < 12; ++i) {
            WriteFile(FFolder + LogName(i), "x");
        }
        // A report belongs to a log by its name, with ".log" replaced by ".bugreport.txt". Reports
        // 0 and 1 must go with their logs, while report 5 stays because log 5 does.
        const QString report0 = QString(LogName(0)).replace(QStringLiteral(".log"), QStringLiteral(".bugreport.txt"));
        const QString report1 = QString(LogName(1)).replace(QStringLiteral(".log"), QStringLiteral(".bugreport.txt"));
        const QString report5 = QString(LogName(5)).replace(QStringLiteral(".log"), QStringLiteral(".bugreport.txt"));
        WriteFile(FFolder + report0, "r");
        WriteFile(FFolder + report1, "r");
        WriteFile(FFolder + report5, "r");
        // Not logs by name, or not files: never counted and never deleted.
        const QString shortName = QStringLiteral("123456789012345_p.log");
        // Long enough at 24 characters, so it is the leading zero alone that keeps it from being a
        // log.
        const QString zeroName = QStringLiteral("0000-01-01_000000_p1.log");
        WriteFile(FFolder + shortName, "s");
        WriteFile(FFolder + zeroName, "z");
        // A folder with a valid log name. The year 1000 sorts before the 2024 logs, so it would be
        // first in line for deletion if folders counted.
        QVERIFY(QDir().mkpath(FFolder + QStringLiteral("1000-01-01_000000_p1.log")));

        PurgeOldLogs(10, FFolder);

        const QStringList left = NamesIn(FFolder);
        QVERIFY(!left.contains(LogName(0)));
        QVERIFY(!left.contains(LogName(1)));
        QVERIFY(!left.contains(report0));
        QVERIFY(!left.contains(report1));
        for (int i = 2; i < 12; ++i) {
            QVERIFY2(left.contains(LogName(i)), qPrintable(LogName(i)));
        }
        QVERIFY(left.contains(report5));
        QVERIFY(left.contains(shortName));
        QVERIFY(left.contains(zeroName));
        QVERIFY(left.contains(QStringLiteral("1000-01-01_000000_p1.log")));
        // Ten logs, plus report 5, the short name, the zero name and the folder. The total also
        // catches entries that should not be there.
        QCOMPARE(left.size(), 10 + 4);
    }

    void PurgeOrdersNamesIgnoringCase()
    {
        // By code points "pB" sorts before "pa"; ignoring case "pa" is the older one.
        WriteFile(FFolder + QStringLiteral("2024-01-31_100000_pB.log"), "x");
        WriteFile(FFolder + QStringLiteral("2024-01-31_100000_pa.log"), "x");
        // Both names carry the same second, so with a limit of 1 the letter after "p" alone
        // decides which one survives.
        PurgeOldLogs(1, FFolder);
        QCOMPARE(NamesIn(FFolder), QStringList({QStringLiteral("2024-01-31_100000_pB.log")}));
    }

    // The boundary case: a count equal to the limit deletes nothing.
    void PurgeKeepsTenOrFewer()
    {
        for (int i = 0; i < 10; ++i) {
            WriteFile(FFolder + LogName(i), "x");
        }
        PurgeOldLogs(10, FFolder);
        QCOMPARE(NamesIn(FFolder).size(), 10);
    }

    void PurgeOfAMissingFolderDoesNothing()
    {
        const QString missing = FFolder + QStringLiteral("missing/");
        PurgeOldLogs(10, missing);
        // The purge must not create the folder it was asked to look at.
        QVERIFY(!QFileInfo::exists(missing));
    }

    // The limit itself is still allowed: 1,048,576 bytes stay as they are, and one byte more leads
    // to a cut.
    void TrimCutsOnlyLogsAboveOneMebibyte_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("trimmed");
        QTest::newRow("1,048,577 bytes") << qint64(1048577) << true;
        QTest::newRow("1,048,576 bytes") << qint64(1048576) << false;
        QTest::newRow("small") << qint64(10) << false;
    }
    void TrimCutsOnlyLogsAboveOneMebibyte()
    {
        QFETCH(qint64, size);
        QFETCH(bool, trimmed);
        const QString path = FFolder + LogName(0);
        const QByteArray contents = NumberedLines(size);
        WriteFile(path, contents);
        TrimLogFile(path);
        const QByteArray after = ReadFile(path);
        QCOMPARE(after != contents, trimmed);
        // Holds for trimmed and untouched logs alike: the temporary file beside the log must not
        // remain.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".trim")));
    }

    void TrimKeepsTheHeaderAndTheWholeLinesOfTheTail()
    {
        const QString path = FFolder + LogName(0);
        const QByteArray contents = NumberedLines(2000000);
        WriteFile(path, contents);

        TrimLogFile(path);

        const QByteArray after = ReadFile(path);
        const QRegularExpressionMatch header = TrimHeader.match(QString::fromLatin1(after));
        QVERIFY2(header.hasMatch(), after.left(120).constData());
        QCOMPARE(header.captured(1), QStringLiteral("2000000"));
        const QByteArray block = contents.right(LogTrimTail);
        const QByteArray expectedTail = block.mid(block.indexOf('\n') + 1);
        // Guards the expectation itself, so that the comparison below cannot pass on a tail that
        // starts in the middle of a line.
        QVERIFY(expectedTail.startsWith("line "));
        QCOMPARE(after.mid(header.capturedLength()), expectedTail);
    }

    void TrimKeepsATailWithoutLineFeedWhole()
    {
        const QString path = FFolder + LogName(0);
        QByteArray contents = NumberedLines(LogTrimThreshold);
        // The last LogTrimTail bytes are now a single run without a line feed. There is no line
        // start to skip to, so the whole block has to be kept instead of nothing.
        contents += QByteArray(LogTrimTail, 'y');
        WriteFile(path, contents);

        TrimLogFile(path);

        const QByteArray after = ReadFile(path);
        const QRegularExpressionMatch header = TrimHeader.match(QString::fromLatin1(after));
        QVERIFY(header.hasMatch());
        QCOMPARE(after.mid(header.capturedLength()), QByteArray(LogTrimTail, 'y'));
    }

    void TrimThatCannotRenameLeavesTheLogAsItWas()
    {
        const QString path = FFolder + LogName(0);
        const QByteArray contents = NumberedLines(1100000);
        WriteFile(path, contents);
        QString renamedFrom;
        // The second argument replaces the rename step. Returning false plays a failed rename, and
        // the recorded source name proves that trimming got that far.
        TrimLogFile(path, [&renamedFrom](const QString &from, const QString &) {
            renamedFrom = from;
            return false;
        });
        QCOMPARE(renamedFrom, path + QStringLiteral(".trim"));
        // The log may be replaced only by a successful rename, so after a failure its bytes are
        // unchanged and the temporary file is gone.
        QCOMPARE(ReadFile(path), contents);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".trim")));
    }

    void TrimOfAMissingFileDoesNothing()
    {
        const QString path = FFolder + LogName(0);
        TrimLogFile(path);
        // An empty folder shows that neither the log nor a temporary file was created.
        QVERIFY(NamesIn(FFolder).isEmpty());
    }

    void TidySparesTheCurrentLogAndTrimsTheOthers()
    {
        // Both logs get the same oversized contents, so only being the current log can explain why
        // one of them is left alone.
        const QByteArray big = NumberedLines(1100000);
        const QString current = FFolder + LogName(1);
        WriteFile(FFolder + LogName(0), big);
        WriteFile(current, big);
        // The current log named through a second spelling of the folder still counts as itself.
        TidyDiagnosticsFolder(FFolder, FFolder + QStringLiteral("./") + LogName(1));
        QCOMPARE(ReadFile(current), big);
        QVERIFY(ReadFile(FFolder + LogName(0)).startsWith("=== earlier entries removed on "));
    }

    void TidyComparesTheCurrentLogWithCase()
    {
        const QByteArray big = NumberedLines(1100000);
        WriteFile(FFolder + LogName(0), big);
        // Another file by this file system's rules: upper case names a different log.
        TidyDiagnosticsFolder(FFolder, FFolder + LogName(0).toUpper());
        QVERIFY(ReadFile(FFolder + LogName(0)).startsWith("=== earlier entries removed on "));
    }

    // With twelve oversized logs the two oldest are deleted, numbers 2 to 10 are trimmed, and
    // number 11 stays whole as the current log.
    void TidyPurgesThenTrims()
    {
        const QByteArray big = NumberedLines(1100000);
        for (int i = 0; i < 12; ++i) {
            WriteFile(FFolder + LogName(i), big);
        }
        TidyDiagnosticsFolder(FFolder, FFolder + LogName(11));
        const QStringList left = NamesIn(FFolder);
        QCOMPARE(left.size(), 10);
        QVERIFY(!left.contains(LogName(0)));
        QVERIFY(!left.contains(LogName(1)));
        for (int i = 2; i < 11; ++i) {
            // The 200 bytes leave room for the header, which takes 93 bytes for a log of 1100000
            // bytes.
            QVERIFY(GetFileSize64(FFolder + LogName(i)) < LogTrimTail + 200);
        }
        QCOMPARE(GetFileSize64(FFolder + LogName(11)), qint64(big.size()));
    }

    void ClearSparesTheCurrentLogAndSubfolders_data()
    {
        QTest::addColumn<bool>("withCurrentLog");
        QTest::newRow("logging") << true;
        QTest::newRow("dlOff: no current log") << false;
    }
    void ClearSparesTheCurrentLogAndSubfolders()
    {
        QFETCH(bool, withCurrentLog);
        WriteFile(FFolder + LogName(0), "a");
        WriteFile(FFolder + LogName(1), "b");
        WriteFile(FFolder + LogName(2), "older");
        WriteFile(FFolder + LogName(0) + QStringLiteral(".bugreport.txt"), "report");
        // The current log's name in other letter case is another file.
        WriteFile(FFolder + LogName(1).toUpper(), "other case");
        WriteFile(FFolder + QStringLiteral("notes.txt"), "c");
        // A plain directory listing leaves out dot files, so this one shows that hidden files are
        // cleared too.
        WriteFile(FFolder + QStringLiteral(".hidden"), "d");
        WriteFile(FFolder + QStringLiteral("sub/inner.log"), "e");
        // Without a current log the path is a null string, and log 1 is then deleted like the
        // other files.
        ClearDiagnosticsFiles(FFolder, withCurrentLog ? FFolder + LogName(1) : QString());
        QStringList expected = {QStringLiteral("sub")};
        if (withCurrentLog) {
            // Goes in front because NamesIn returns sorted names and digits sort before letters.
            expected.prepend(LogName(1));
        }
        QCOMPARE(NamesIn(FFolder), expected);
        QVERIFY(QFileInfo::exists(FFolder + QStringLiteral("sub/inner.log")));
    }

    void DescribesTheFolder_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QList<int>() << "en_US"
                               << "Nothing yet";
        // 300 + 700 + 100 = 1100 bytes, and 1100 / 1024 = 1.07, shown as 1.1.
        QTest::newRow("kilobytes") << QList<int>({300, 700, 100}) << "en_US"
                                   << "1.1 KB in 3 files";
        QTest::newRow("bytes") << QList<int>({1000}) << "en_US"
                               << "1000 bytes in 1 file";
        QTest::newRow("one byte below a kilobyte") << QList<int>({1023}) << "en_US"
                                                   << "1023 bytes in 1 file";
        QTest::newRow("exactly a kilobyte") << QList<int>({1024}) << "en_US"
                                            << "1.0 KB in 1 file";
        QTest::newRow("megabyte") << QList<int>({1048576}) << "en_US"
                                  << "1.0 MB in 1 file";
        // The unit follows from the byte count before rounding: one byte short of a megabyte stays
        // in KB, although 1023.999 rounds to 1024.0. No comma appears after the 1, even in en_US.
        QTest::newRow("no group separator") << QList<int>({1048575}) << "en_US"
                                            << "1024.0 KB in 1 file";
        QTest::newRow("German") << QList<int>({300, 700, 100}) << "de_DE"
                                << "1,1 KB in 3 files";
    }
    void DescribesTheFolder()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // Must come before the call under test, which takes its decimal sign from the default
        // locale.
        QLocale::setDefault(QLocale(locale));
        for (int i = 0; i < sizes.size(); ++i) {
            WriteFile(FFolder + QStringLiteral("file%1").arg(i), QByteArray(sizes.at(i), 'x'));
        }
        // The 5000 bytes in the subfolder must not count. In the row without files the answer
        // therefore stays "Nothing yet".
        QVERIFY(QDir().mkpath(FFolder + QStringLiteral("sub")));
        WriteFile(FFolder + QStringLiteral("sub/ignored"), QByteArray(5000, 'x'));
        QCOMPARE(DescribeDiagnosticsFolder(FFolder), expected);
    }

    void FileSizeIsZeroForMissingFiles()
    {
        WriteFile(FFolder + QStringLiteral("a"), QByteArray(1234, 'x'));
        QCOMPARE(GetFileSize64(FFolder + QStringLiteral("a")), qint64(1234));
        QCOMPARE(GetFileSize64(FFolder + QStringLiteral("missing")), qint64(0));
        // A folder gives 0 as well, whatever size the file system reports for it.
        QCOMPARE(GetFileSize64(FFolder), qint64(0));
    }

private:
    // Owns the folder on disk from init to cleanup; FFolder is its path and is valid for the same
    // span.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FFolder;
};

QTEST_GUILESS_MAIN(DiagnosticsPurgeTest)
#include "DiagnosticsPurgeTest.moc"
