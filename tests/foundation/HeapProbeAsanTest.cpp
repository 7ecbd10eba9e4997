// Built with AddressSanitizer, together with the probe's own source: every case runs in a
// child process that arms the probe over a log of its own and then misuses memory.

#include "foundation/CrashGuard.h"
#include "foundation/DiagnosticsWriter.h"
#include "foundation/HeapProbe.h"
#include "foundation/TChildRun.h"
#include "foundation/TStackOverflow.h"
#include "foundation/TTestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

using namespace Tallowin;
using Tallowin::Test::ReadFile;
using Tallowin::Test::Recurse;
using Tallowin::Test::TChildRun;

namespace {

// Releases a block of `size` bytes whose first word is `firstWord` and reads it again.
__attribute__((noinline)) void UseReleasedBlock(std::size_t size, std::uint64_t firstWord)
{
    // The pointer itself is volatile, so the compiler has to load it anew at each use and cannot
    // drop the block, the release and the later read as dead code.
    auto *volatile block = static_cast<unsigned char *>(std::malloc(size));
    std::memset(block, 0x11, size);
    // The copy is limited to the block: with a size of 4 only four of the word's eight bytes go
    // in, so that the release stays the only misuse here.
    std::memcpy(block, &firstWord, std::min<std::size_t>(size, sizeof(firstWord)));
    std::free(block);
    // This read is the misuse under test. It goes through volatile so that it really takes place
    // although the value is thrown away.
    volatile unsigned char value = block[0];
    (void)value;
}

// Runs one misuse in the child and tells the parent by exit code how far it got: 0 when the mode
// ran to its end, 2 for an unknown mode, 3 when the recursion came back, 4 when the probe did not
// arm. Cases that expect 0 therefore also prove that the probe was armed.
int RunChild(const QString &mode)
{
    // The log has to be set before the probe starts, because the line about arming already goes
    // into it.
    SetDiagnosticsLogPath(qEnvironmentVariable("TALLOWIN_TEST_LOG"));
    if (mode == QLatin1String("crash")) {
        // The crash is intended, so the limit of zero keeps it from leaving a core dump behind.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // The crash guard is armed first and the probe second, so this mode shows that the guard's
        // report survives the probe's arming.
        ArmCrashGuard();
    }
    InitializeHeapProbe();
    if (!IsHeapProbeArmed()) {
        return 4;
    }
    if (mode == QLatin1String("selftest")) {
        RunHeapProbeSelfTest();
    } else if (mode == QLatin1String("sizes")) {
        // One size below the recorded range, one above it and one inside. The order matters,
        // because the parent checks the findings by position.
        UseReleasedBlock(4, 0x4444);
        UseReleasedBlock(2000, 0x2000);
        UseReleasedBlock(16, 0x0123456789ABCDEFull);
    } else if (mode == QLatin1String("many")) {
        // The one use beyond the limit is what brings out the closing line.
        for (int i = 0; i < MaxHeapProbeFindings + 1; ++i) {
            UseReleasedBlock(32, 0x32);
        }
    } else if (mode == QLatin1String("disarmed")) {
        // Disarming comes after the check above, so the silence that follows is due to this call
        // and not to a probe that never armed.
        DisarmHeapProbe();
        UseReleasedBlock(32, 0x32);
    } else if (mode == QLatin1String("crash")) {
        Recurse(0);
        return 3;
    } else {
        return 2;
    }
    return 0;
}

// The findings of a log, each from its "===" line to the next finding.
QStringList Findings(const QString &log)
{
    QStringList findings;
    const QString marker = QStringLiteral("=== a released object was used again ===");
    qsizetype at = log.indexOf(marker);
    while (at >= 0) {
        // The search goes on behind the marker just found; starting at the marker itself would
        // find it again and never end.
        const qsizetype next = log.indexOf(marker, at + marker.size());
        // Without a next marker the length is -1, which takes the rest of the log. Any text after
        // the last finding, such as the closing line, thus belongs to that finding.
        findings.append(log.mid(at, next < 0 ? -1 : next - at));
        at = next;
    }
    return findings;
}

} // namespace

class HeapProbeAsanTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Each case gets a new directory, so that no findings of an earlier child can be counted.
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FLog = FDir->filePath(QStringLiteral("run.log"));
    }
    void cleanup() { FDir.reset(); }

    void SelfTestWritesTwoMarkedFindings()
    {
        // The blanks around the number must not matter, and 1 asks for the default ring of 16384
        // entries.
        const TChildRun run = Run(QStringLiteral("selftest"), QStringLiteral(" 1 "));
        QCOMPARE(run.ExitCode, 0);
        const QString log = QString::fromUtf8(ReadFile(FLog));
        // The pattern is tied to the start of the whole log, so the armed line has to be the first
        // thing written.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  heap probe armed: "
                                              "quarantine 16384 entries\r\n"))
                .match(log)
                .hasMatch(),
            qPrintable(log.left(200)));
        const QStringList findings = Findings(log);
        QCOMPARE(findings.size(), 2);
        for (const QString &finding : findings) {
            QVERIFY2(finding.contains(QStringLiteral("\r\n  marked    : yes, as released memory\r\n")),
                     qPrintable(finding));
            QVERIFY(finding.contains(QStringLiteral(" size %1 released on thread ").arg(sizeof(TProbeSample))));
            QVERIFY(finding.contains(QStringLiteral(" -- the accessed address points into it\r\n")));
            QVERIFY2(finding.contains(QStringLiteral("\r\n  it was: Tallowin::TProbeSample\r\n")), qPrintable(finding));
            QVERIFY(QRegularExpression(QStringLiteral("\r\n  fault at  : [0-9a-f]{16}  reading [0-9a-f]{16}\r\n"))
                        .match(finding)
                        .hasMatch());
            QVERIFY(QRegularExpression(QStringLiteral("\r\n  pc [0-9a-f]{16}  bp [0-9a-f]{16}  sp [0-9a-f]{16}\r\n"))
                        .match(finding)
                        .hasMatch());
            QVERIFY(QRegularExpression(QStringLiteral("\r\n  used at:\r\n    [0-9a-f]{16}  \\S"))
                        .match(finding)
                        .hasMatch());
            QVERIFY(
                QRegularExpression(QStringLiteral("\r\n  released at:\r\n    [0-9a-f]{16}")).match(finding).hasMatch());
            // Exactly two words may follow, at +0 and +8, before an empty line or the end.
            QVERIFY(
                QRegularExpression(
                    QStringLiteral("\r\n  block now:\r\n    \\+0 [0-9a-f]{16}\r\n    \\+8 [0-9a-f]{16}\r\n(\r\n|$)"))
                    .match(finding)
                    .hasMatch());
        }
        // The first is the read of the class reference, the second the write into Link.
        const QRegularExpression fault(QStringLiteral("reading ([0-9a-f]{16})"));
        const QRegularExpression block(QStringLiteral("released block ([0-9a-f]{16})"));
        QCOMPARE(fault.match(findings.at(0)).captured(1), block.match(findings.at(0)).captured(1));
        // The addresses are read as hexadecimal numbers here because the second fault lies eight
        // bytes into the block: a block at 1000 has to give a fault at 1008.
        QCOMPARE(fault.match(findings.at(1)).captured(1).toULongLong(nullptr, 16),
                 block.match(findings.at(1)).captured(1).toULongLong(nullptr, 16) + 8);
    }

    void RecordsOnlyBlocksOfEightToKilobyte()
    {
        // Not a number: the default ring.
        const TChildRun run = Run(QStringLiteral("sizes"), QStringLiteral("abc"));
        QCOMPARE(run.ExitCode, 0);
        const QString log = QString::fromUtf8(ReadFile(FLog));
        QVERIFY(log.contains(QStringLiteral("  heap probe armed: quarantine 16384 entries\r\n")));
        const QStringList findings = Findings(log);
        // All three uses are reported, whatever the size. The size only decides whether the probe
        // can say what the block was.
        QCOMPARE(findings.size(), 3);
        QVERIFY(findings.at(0).contains(QStringLiteral(" size 4 released on thread T")));
        QVERIFY(!findings.at(0).contains(QStringLiteral("  it was: ")));
        QVERIFY(findings.at(1).contains(QStringLiteral(" size 2000 released on thread T")));
        QVERIFY(!findings.at(1).contains(QStringLiteral("  it was: ")));
        QVERIFY(findings.at(2).contains(QStringLiteral(" size 16 released on thread ")));
        // The word is the one written before the release, so it must have been recorded by then;
        // reading the block afterwards would not be a reliable source.
        QVERIFY2(findings.at(2).contains(
                     QStringLiteral("\r\n  it was: not an object; first word was $0123456789ABCDEF\r\n")),
                 qPrintable(findings.at(2)));
        // Only whole words inside the block are shown.
        QVERIFY(findings.at(0).contains(QStringLiteral("  block now:\r\n\r\n")));
    }

    void StopsWritingAfterFiftyFindings()
    {
        // The ring is rounded up to a power of two: 100000 lies between 65536 and 131072 and
        // becomes 131072.
        const TChildRun run = Run(QStringLiteral("many"), QStringLiteral("100000"));
        QCOMPARE(run.ExitCode, 0);
        const QString log = QString::fromUtf8(ReadFile(FLog));
        QVERIFY(log.contains(QStringLiteral("  heap probe armed: quarantine 131072 entries\r\n")));
        QCOMPARE(Findings(log).size(), 50);
        QVERIFY(
            QRegularExpression(QStringLiteral("\r\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  === that is 50 "
                                              "findings; the rest of this run is not being written down ===\r\n$"))
                .match(log)
                .hasMatch());
    }

    void ADisarmedProbeWritesNothing()
    {
        const TChildRun run = Run(QStringLiteral("disarmed"), QStringLiteral("1"));
        QCOMPARE(run.ExitCode, 0);
        // The exit code of 0 above also shows that the child goes on after the sanitizer's report.
        QCOMPARE(Findings(QString::fromUtf8(ReadFile(FLog))).size(), 0);
        // The sanitizer itself still tells.
        QVERIFY(run.Errors.contains(QStringLiteral("heap-use-after-free")));
    }

    void ARealCrashStillGetsTheCrashGuardsReport()
    {
        const TChildRun run = Run(QStringLiteral("crash"), QStringLiteral("1"));
        // Either sign of a bad end is accepted, a nonzero exit code or a crash seen by QProcess,
        // as the log is what counts.
        QVERIFY(run.ExitCode != 0 || run.Status == QProcess::CrashExit);
        const QString log = QString::fromUtf8(ReadFile(FLog));
        QVERIFY2(log.contains(QStringLiteral("  STACK OVERFLOW (C00000FD) at ")), qPrintable(log.left(600)));
    }

private:
    TChildRun Run(const QString &mode, const QString &probe)
    {
        // The child is a process of its own, so the log path and the ring size reach it through
        // the environment. Leak detection is off because a leak report could change the exit code.
        return TChildRun::Start(
            mode, {{QStringLiteral("TALLOWIN_TEST_LOG"), FLog},
                   {QStringLiteral("QELT_HEAP_PROBE"), probe},
                   // 51 uses from one place must give 51 reports.
                   {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:suppress_equal_pcs=0")}});
    }

    std::unique_ptr<QTemporaryDir> FDir;
    QString FLog;
};

// The same executable serves as the test and as its child, where RunChild gets the mode and
// supplies the exit code.
TALLOWIN_TEST_MAIN_WITH_CHILD(HeapProbeAsanTest, RunChild)
#include "HeapProbeAsanTest.moc"
