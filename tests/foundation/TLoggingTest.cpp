/*
 * Checks a process-wide logger that passes messages, scope lines and startup checks on to
 * registered sinks. Because that state is static, init registers a fresh recording sink and
 * switches logging on, and cleanup undoes both. Each test then logs something and compares the
 * lines the sink kept. The scope-number test has to stay first, since its expected numbers count
 * from the start of the process.
 */
#include "foundation/TLogging.h"

#include "foundation/ILogger.h"

#include <QObject>
#include <QTest>

#include <mutex>
#include <stdexcept>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace Tallowin;

namespace {

// A sink that keeps what it receives; optionally fails on every call.
class TRecordingLogger : public ILogger
{
public:
    explicit TRecordingLogger(bool failing = false) : FFailing(failing) {}

    void Log(const QString &msg, const QString &params) override
    {
        // The lock is needed because messages may arrive from a worker thread while the test
        // thread reads.
        std::lock_guard<std::mutex> guard(FLock);
        FLines.append(params.isEmpty() ? msg : msg + QStringLiteral(" | ") + params);
        // The line is stored before the throw, so even a failing sink can show that it was called.
        if (FFailing) {
            throw std::runtime_error("sink failed");
        }
    }

    void CheckStartupTime(std::chrono::milliseconds maxTime) override
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Kept as a plain number of milliseconds: a limit of 14 seconds is stored as 14000.
        FStartupChecks.append(maxTime.count());
        if (FFailing) {
            throw std::runtime_error("sink failed");
        }
    }

    QStringList Lines()
    {
        // The list is returned by value, so the caller's copy is complete before the lock is
        // released.
        std::lock_guard<std::mutex> guard(FLock);
        return FLines;
    }

    QList<qint64> StartupChecks()
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FStartupChecks;
    }

private:
    bool FFailing;
    std::mutex FLock;
    QStringList FLines;
    QList<qint64> FStartupChecks;
};

} // namespace

class TLoggingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        FSink = std::make_shared<TRecordingLogger>();
        TLogging::RegisterLogger(FSink);
        TLogging::SetEnabled(true);
    }

    void cleanup()
    {
        // Logging is a static switch, so leaving it on or the sink registered would carry over
        // into the next test.
        TLogging::SetEnabled(false);
        TLogging::UnregisterLogger(FSink);
        FSink.reset();
    }

    // Runs first: the scope counter is process-wide and starts at zero.
    void NumbersScopesFromZeroInEnterAndExitLines()
    {
        {
            const auto outer = TLogging::BeginProc(QStringLiteral("Open"), QStringLiteral("file=a.db"));
            QVERIFY(outer);
            const auto inner = TLogging::BeginProc(QStringLiteral("Read"));
            // Locals die in reverse order: copy, inner, outer. The exit line of Read must appear
            // once, after inner goes, and before that of Open.
            const auto copy = inner; // the scope ends with its last reference
        }
        // Enter and exit lines of a scope share its number and parameters. "exit" is followed by
        // two spaces, which lines the numbers up with "enter".
        const QStringList expected{
            QStringLiteral("Open enter 0000000000 | file=a.db"),
            QStringLiteral("Read enter 0000000001"),
            QStringLiteral("Read exit  0000000001"),
            QStringLiteral("Open exit  0000000000 | file=a.db"),
        };
        QCOMPARE(FSink->Lines(), expected);
    }

    void FormatsScopeNumbers_data()
    {
        QTest::addColumn<quint64>("number");
        QTest::addColumn<QString>("expected");

        // Ten is a minimum width filled with zeros, not a limit: eleven digits are written in
        // full.
        QTest::newRow("zero") << quint64(0) << "0000000000";
        QTest::newRow("one") << quint64(1) << "0000000001";
        QTest::newRow("ten digits") << quint64(9999999999) << "9999999999";
        QTest::newRow("longer stays whole") << quint64(12345678901) << "12345678901";
    }

    void FormatsScopeNumbers()
    {
        QFETCH(quint64, number);
        QFETCH(QString, expected);
        QCOMPARE(TLogging::FormatScopeNumber(number), expected);
    }

    void LogsNothingWhileDisabled()
    {
        TLogging::SetEnabled(false);
        TLogging::Log(QStringLiteral("x"));
        TLogging::CheckStartupTime(std::chrono::seconds(14));
        // While logging is off, BeginProc returns an empty scope, so there is no exit line to
        // write later either.
        QVERIFY(!TLogging::BeginProc(QStringLiteral("Scope")));
        QVERIFY(FSink->Lines().isEmpty());
        QVERIFY(FSink->StartupChecks().isEmpty());
    }

    void CallsEverySinkInRegistrationOrderEvenAfterOneFails()
    {
        auto failing = std::make_shared<TRecordingLogger>(true);
        auto second = std::make_shared<TRecordingLogger>();
        TLogging::RegisterLogger(failing);
        TLogging::RegisterLogger(second);
        // A sink registered twice is called twice per message. The failing sink stands before both
        // registrations, so they also show that its exception neither stops the round nor reaches
        // the caller.
        TLogging::RegisterLogger(second);

        TLogging::Log(QStringLiteral("message"), QStringLiteral("params"));
        TLogging::CheckStartupTime(std::chrono::seconds(14));

        TLogging::UnregisterLogger(failing);
        // This takes away one of the two registrations, so the next message still reaches second
        // once; the later call removes the other.
        TLogging::UnregisterLogger(second);
        TLogging::Log(QStringLiteral("after first removal"));
        TLogging::UnregisterLogger(second);
        TLogging::Log(QStringLiteral("after second removal"));

        QCOMPARE(failing->Lines(), QStringList{QStringLiteral("message | params")});
        QCOMPARE(second->Lines(), (QStringList{QStringLiteral("message | params"), QStringLiteral("message | params"),
                                               QStringLiteral("after first removal")}));
        QCOMPARE(second->StartupChecks(), (QList<qint64>{14000, 14000}));
        // The sink from init stays registered throughout and sees all three messages.
        QCOMPARE(FSink->Lines().size(), 3);
    }

    void MainThreadMessagesStayUnchanged()
    {
        TLogging::Log(QStringLiteral("on main"));
        QCOMPARE(FSink->Lines(), QStringList{QStringLiteral("on main")});
    }

    void WorkerThreadMessagesNameTheThread()
    {
        long workerId = 0;
        std::thread worker([&workerId] {
            // Read inside the worker, since gettid gives the kernel's number for the calling
            // thread.
            workerId = static_cast<long>(::syscall(SYS_gettid));
            TLogging::Log(QStringLiteral("from worker"), QStringLiteral("p"));
        });
        // Joining first makes workerId and the logged line complete before they are read.
        worker.join();
        // On Linux the main thread's id equals the process id, so a different number proves that
        // the message came from another thread.
        QVERIFY(workerId != static_cast<long>(::getpid()));
        QCOMPARE(FSink->Lines(), QStringList{QStringLiteral("[thread %1] from worker | p").arg(workerId)});
    }

    void ObjectFormNamesAddressAndClass()
    {
        QObject object;
        TLogging::Log(&object, QStringLiteral("created"));
        // The address is written as a decimal number, followed by the class name and the message.
        QCOMPARE(FSink->Lines(),
                 QStringList{QString::number(reinterpret_cast<qintptr>(&object)) + QStringLiteral(" QObject created")});
    }

private:
    std::shared_ptr<TRecordingLogger> FSink;
};

QTEST_GUILESS_MAIN(TLoggingTest)
#include "TLoggingTest.moc"
