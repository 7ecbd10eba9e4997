/*
 * Checks the crash guard from outside, by letting a child process crash and then reading the log
 * it left. Each test row starts a child through TChildRun with a mode string; RunChild arms the
 * guard there and either injects a real fault or writes reports directly. The log path travels in
 * the environment variable TALLOWIN_TEST_LOG, and the parent opens that file once the child has
 * ended. The real faults test detection and the signal that ends the process, while the direct
 * reports test how many are written in one run. The log's wording, line count and CR LF endings
 * are therefore part of what is tested.
 */
#include "foundation/CrashGuard.h"

#include "foundation/AddressSanitizer.h"
#include "foundation/DiagnosticsWriter.h"
#include "foundation/TChildRun.h"
#include "foundation/TStackOverflow.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

using namespace Tallowin;
using Tallowin::Test::Recurse;
using Tallowin::Test::TChildRun;

namespace {

// Built with the stack protector (see CMakeLists.txt): writes past a local buffer.
__attribute__((noinline)) void OverrunLocalBuffer(std::size_t length)
{
    char buffer[16];
    std::memset(buffer, 'A', length);
    // The empty assembler statement takes the buffer's address and claims to touch memory, so the
    // compiler can't drop the memset as a write nobody reads.
    asm volatile("" : : "r"(buffer) : "memory");
}

void InjectFault(const QString &fault)
{
    if (fault == QLatin1String("overflow-main")) {
        Recurse(0);
    } else if (fault == QLatin1String("overflow-worker")) {
        std::thread worker([] {
            // Called on the worker itself before it recurses, since ArmCrashGuard ran on the main
            // thread and the stack to be guarded is this one.
            GuardThreadStack();
            Recurse(0);
        });
        worker.join();
    } else if (fault == QLatin1String("stack-smash")) {
        // Being volatile, the length is read at run time, so the compiler can't reason about the
        // 256 bytes going into a 16-byte buffer.
        volatile std::size_t length = 256;
        OverrunLocalBuffer(length);
    } else if (fault == QLatin1String("double-free")) {
        // The volatile pointer is read anew for each call, which keeps the compiler from pairing
        // malloc with free and removing both.
        void *volatile block = std::malloc(48);
        std::free(block);
        std::free(block);
    } else if (fault == QLatin1String("null-write")) {
        volatile int *volatile address = nullptr;
        *address = 1;
    } else if (fault == QLatin1String("abort")) {
        std::abort();
    }
}

// Letters without a case of their own give code 0; the row "U" relies on this to get a report
// named "unknown".
std::uint32_t CodeOf(QChar letter)
{
    switch (letter.unicode()) {
    case 'S':
        return FaultStackOverflow;
    case 'F':
        return FaultFailFast;
    case 'H':
        return FaultHeapCorruption;
    default:
        return 0;
    }
}

// Child side: arms the guard over the log named by TALLOWIN_TEST_LOG, then does as told:
// "fault:<kind>" injects a real fault, "reports:<letters>" writes one report per letter.
int RunChild(const QString &mode)
{
    // The children crash on purpose, so a core size limit of zero keeps them from leaving core
    // files behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The path has to be set before arming, because the armed message is expected as the first
    // line of this log.
    SetDiagnosticsLogPath(qEnvironmentVariable("TALLOWIN_TEST_LOG"));
    ArmCrashGuard();
    // The second call must change nothing: the parent counts the lines, and a repeated armed
    // message would break that count.
    ArmCrashGuard();
    if (mode.startsWith(QLatin1String("fault:"))) {
        std::printf("pid=%d\n", static_cast<int>(::getpid()));
        // A process ended by a signal doesn't flush its stdio buffers, so without this the parent
        // would lose the process id.
        std::fflush(stdout);
        InjectFault(mode.mid(6));
        return 3; // the fault did not end the process
    }
    if (mode.startsWith(QLatin1String("reports:"))) {
        // Made-up addresses that are only printed. The parent looks for them as 16 hexadecimal
        // digits, so 0x1234 becomes 0000000000001234.
        void *frames[] = {reinterpret_cast<void *>(0x1234), reinterpret_cast<void *>(0xABCDEF)};
        for (const QChar letter : mode.mid(8)) {
            WriteFaultReport(CodeOf(letter), reinterpret_cast<void *>(0x5678), frames, 2);
        }
        return 0;
    }
    return 2;
}

// Matches a whole header line and captures the code, the fault address, the thread id and the
// image base as groups 1 to 4. The name is escaped because one of them contains parentheses, which
// would otherwise form a group and shift these numbers.
QRegularExpression ReportHeader(const QString &name)
{
    return QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  ") +
                              QRegularExpression::escape(name) +
                              QStringLiteral(" \\(([0-9A-F]{8})\\) at ([0-9A-F]{16}) on thread (\\d+), image base "
                                             "([0-9A-F]{16})$"));
}

} // namespace

class CrashGuardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row, so a log holds the lines of a single child.
    void init()
    {
        FFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(FFolder->isValid());
        FLogPath = FFolder->filePath(QStringLiteral("run.log"));
    }

    void cleanup() { FFolder.reset(); }

    void ReportsFaultsInTheLogAndPassesThemOn_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("onWorker");

        QTest::newRow("stack overflow on main thread") << "overflow-main"
                                                       << "STACK OVERFLOW"
                                                       << "C00000FD" << SIGSEGV << false;
        QTest::newRow("stack overflow on worker thread") << "overflow-worker"
                                                         << "STACK OVERFLOW"
                                                         << "C00000FD" << SIGSEGV << true;
        QTest::newRow("stack protector") << "stack-smash"
                                         << "FAIL FAST (stack buffer overrun)"
                                         << "C0000409" << SIGABRT << false;
        QTest::newRow("allocator check") << "double-free"
                                         << "HEAP CORRUPTION"
                                         << "C0000374" << SIGABRT << false;
        // An empty name means that no report is expected, though the signal must still end the
        // child.
        QTest::newRow("other access violation not reported") << "null-write"
                                                             << ""
                                                             << "" << SIGSEGV << false;
        QTest::newRow("plain abort not reported") << "abort"
                                                  << ""
                                                  << "" << SIGABRT << false;
    }

    void ReportsFaultsInTheLogAndPassesThemOn()
    {
        QFETCH(QString, fault);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(int, signal);
        QFETCH(bool, onWorker);
#if defined(TALLOWIN_ADDRESS_SANITIZER)
        QSKIP("AddressSanitizer takes these faults over itself");
#endif
        const TChildRun run =
            TChildRun::Start(QStringLiteral("fault:") + fault, {{QStringLiteral("TALLOWIN_TEST_LOG"), FLogPath}});
        // The guard hands the signal on to the default action, which ends the child.
        QCOMPARE(run.Status, QProcess::CrashExit);
        // For a crashed child the exit code holds the signal number, for example SIGSEGV for a
        // stack overflow.
        QCOMPARE(run.ExitCode, signal);

        QFile file(FLogPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        QVERIFY2(lines.first().endsWith(QStringLiteral("  crash guard armed: stack guarantee 65536 bytes")),
                 qPrintable(lines.first()));
        if (name.isEmpty()) {
            QCOMPARE(lines.size(), 2); // the armed line (once, although armed twice) and the final CR LF
            return;
        }
        // The armed line, the header, the frames and the closing note are four lines; the final CR
        // LF adds an empty fifth part to the split.
        QCOMPARE(lines.size(), 5);
        const QRegularExpressionMatch header = ReportHeader(name).match(lines.at(1));
        QVERIFY2(header.hasMatch(), qPrintable(lines.at(1)));
        QCOMPARE(header.captured(1), code);
        QVERIFY(header.captured(4) != QStringLiteral("0000000000000000"));
        const QRegularExpression frames(QStringLiteral("^  frames:( [0-9A-F]{16}){3,48}$"));
        QVERIFY2(frames.match(lines.at(2)).hasMatch(), qPrintable(lines.at(2)));
        QCOMPARE(lines.at(3), QStringLiteral("  (the addresses above are return addresses inside the program)"));
        // The main thread's id is the process id; a worker's differs from it.
        const QString processId = run.Output.section(QStringLiteral("pid="), 1).trimmed();
        QVERIFY(!processId.isEmpty());
        // Compares two truth values: a fault on the main thread must show the process id, one on
        // the worker must show another id.
        QCOMPARE(header.captured(3) != processId, onWorker);
    }

    void LimitsReportsPerRun_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("closingLines");

        QTest::newRow("ten overflows") << "SSSSSSSSSS" << 10 << 0;
        // The eleventh overflow writes the closing line instead of a report. Fourteen overflows
        // give the same result, so the closing line appears once.
        QTest::newRow("eleventh overflow closes") << "SSSSSSSSSSS" << 10 << 1;
        QTest::newRow("later faults write nothing") << "SSSSSSSSSSSSSS" << 10 << 1;
        QTest::newRow("heap corruption ends reporting") << "HS" << 1 << 0;
        // The overflow and the fail fast are both written, which makes 2; the two overflows after
        // them are not.
        QTest::newRow("fail fast ends reporting") << "SFSS" << 2 << 0;
        QTest::newRow("unknown code named unknown") << "U" << 1 << 0;
    }

    void LimitsReportsPerRun()
    {
        QFETCH(QString, faults);
        QFETCH(int, reports);
        QFETCH(int, closingLines);
        const TChildRun run =
            TChildRun::Start(QStringLiteral("reports:") + faults, {{QStringLiteral("TALLOWIN_TEST_LOG"), FLogPath}});
        // WriteFaultReport is called directly here, with no signal involved, so the child must run
        // to its normal end.
        QCOMPARE(run.ExitCode, 0);
        QFile file(FLogPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Empty parts are dropped, so index 0 is the armed line and index 1 the first report's
        // header.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const QRegularExpression anyHeader(
            QStringLiteral("  (STACK OVERFLOW|FAIL FAST \\(stack buffer overrun\\)|HEAP CORRUPTION|unknown) \\("));
        QCOMPARE(lines.filter(anyHeader).size(), reports);
        QCOMPARE(lines.filter(QStringLiteral("  frames: 0000000000001234 0000000000ABCDEF")).size(), reports);
        QCOMPARE(lines
                     .filter(QStringLiteral("  === that is 10 faults; the rest of this run is not being written "
                                            "down ==="))
                     .size(),
                 closingLines);
        if (faults == QLatin1String("U")) {
            QVERIFY(ReportHeader(QStringLiteral("unknown")).match(lines.at(1)).hasMatch());
            // Code 0 must appear as eight zeros, and the address 0x5678 passed by the child padded
            // to 16 digits.
            QVERIFY(lines.at(1).contains(QStringLiteral(" (00000000) at 0000000000005678 ")));
        }
    }

private:
    std::unique_ptr<QTemporaryDir> FFolder;
    QString FLogPath;
};

TALLOWIN_TEST_MAIN_WITH_CHILD(CrashGuardTest, RunChild)
#include "CrashGuardTest.moc"
