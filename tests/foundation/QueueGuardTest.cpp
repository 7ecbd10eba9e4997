/*
 * Arms the guard with rings of different sizes, passes closures through it and checks both that
 * they run and what the log says about them. An armed guard keeps an entry for each queued closure
 * in a ring; when the entry is gone by the time the closure runs, its count of references is lower
 * than expected and a report is written. Setting the environment variable has to come before
 * arming, and the log path before both. The guard and the log path belong to the whole process, so
 * every case ends with the guard disarmed and the path cleared.
 */
#include "foundation/QueueGuard.h"

#include "foundation/DiagnosticsWriter.h"
#include "foundation/TScopedVariable.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using Tallowin::Test::TScopedVariable;

namespace {

int GPlainRuns = 0;

// A plain function is used because its type can be named when asking a std::function for its
// target, which a lambda's cannot.
void PlainProcedure()
{
    ++GPlainRuns;
}

QString ReadLog(const QString &path)
{
    QFile file(path);
    // A log that was never created reads as empty, so cases that expect silence need no file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Guards a closure and then two more, so that a ring of two drops its entry for the first.
TThreadProcedure GuardAndPushOutOfRing(TThreadProcedure inner)
{
    // With a ring of two the first two closures fill both places and the third takes that of the
    // first. The caller's copy is then the last holder of the first closure. The results of the
    // other two are dropped at once, as only their entries matter.
    TThreadProcedure guarded = GuardQueuedProc(std::move(inner));
    GuardQueuedProc([] {});
    GuardQueuedProc([] {});
    return guarded;
}

} // namespace

class QueueGuardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        FFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(FFolder->isValid());
        FLogPath = FFolder->filePath(QStringLiteral("run.log"));
        // Set before any case arms the guard, since arming already writes a line.
        SetDiagnosticsLogPath(FLogPath);
    }

    void cleanup()
    {
        // Comes before the log path and the folder go away, and lets the next case arm a ring of
        // its own size.
        DisarmQueueGuard();
        SetDiagnosticsLogPath(QString());
        FFolder.reset();
    }

    void RingSizeFollowsVariable_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");

        // Unset or blank gives 0, which means not armed. The values 1, 0, negative numbers and
        // plain words give the default of 4096; the rest is rounded up to a power of two.
        QTest::newRow("unset") << QString() << 0;
        QTest::newRow("blank") << "  " << 0;
        QTest::newRow("one") << "1" << 4096;
        QTest::newRow("zero") << "0" << 4096;
        QTest::newRow("negative") << "-5" << 4096;
        QTest::newRow("not a number") << "yes" << 4096;
        QTest::newRow("two") << "2" << 2;
        QTest::newRow("three rounds up") << "3" << 4;
        QTest::newRow("power of two stays") << "4096" << 4096;
        // 5000 lies between 4096 and 8192 and so becomes 8192.
        QTest::newRow("5000 rounds up") << "5000" << 8192;
        QTest::newRow("trimmed") << " 16 " << 16;
        QTest::newRow("largest") << "1048576" << 1048576;
        // The cap is 1048576, which is itself a power of two, so capping and rounding agree.
        QTest::newRow("capped") << "2000000" << 1048576;
        // This number does not fit into 32 bits. It still counts as a number and is capped,
        // instead of falling back to the default like a word.
        QTest::newRow("huge capped") << "99999999999" << 1048576;
    }

    void RingSizeFollowsVariable()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        QCOMPARE(QueueGuardRingSize(value), expected);
    }

    void ArmingWritesRingSizeLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expectedLine");

        QTest::newRow("default") << "1"
                                 << "queue guard armed: ring 4096 entries";
        QTest::newRow("rounded") << "5000"
                                 << "queue guard armed: ring 8192 entries";
        QTest::newRow("unset arms nothing") << QString() << "";
    }

    void ArmingWritesRingSizeLine()
    {
        QFETCH(QString, value);
        QFETCH(QString, expectedLine);
        // The variable has to be in place before the next line, because arming takes the size from
        // it.
        TScopedVariable variable("QELT_QUEUE_GUARD", value);
        ArmQueueGuard();
        QCOMPARE(IsQueueGuardArmed(), !expectedLine.isEmpty());
        const QString log = ReadLog(FLogPath);
        if (expectedLine.isEmpty()) {
            QVERIFY(log.isEmpty());
        } else {
            // The expected text is escaped to be taken literally, and the anchors at both ends
            // allow no other line in the log.
            const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  ") +
                                           QRegularExpression::escape(expectedLine) + QStringLiteral("\r\n$"));
            QVERIFY2(shape.match(log).hasMatch(), qPrintable(log));
        }
    }

    void UnarmedGuardReturnsTheClosureItself()
    {
        QVERIFY(!IsQueueGuardArmed());
        const TThreadProcedure result = GuardQueuedProc(TThreadProcedure(&PlainProcedure));
        // The target is found only when the std::function holds exactly this type. A closure
        // wrapped by the guard would hold another type and give null here.
        QVERIFY(result.target<void (*)()>() != nullptr);
        QVERIFY(*result.target<void (*)()>() == &PlainProcedure);
    }

    void ClosureQueuedToMainThreadRunsOnceUnreported()
    {
        TScopedVariable variable("QELT_QUEUE_GUARD", QStringLiteral("1"));
        ArmQueueGuard();
        int runs = 0;
        QMetaObject::invokeMethod(qApp, GuardQueuedProc([&runs] { ++runs; }), Qt::QueuedConnection);
        // A queued call waits for the event loop, so nothing has run yet.
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        // One more round of events would bring out a second run, which the wait above could not
        // notice.
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
        QVERIFY(!ReadLog(FLogPath).contains(QStringLiteral("lost a reference")));
    }

    void ClosureThatLostAReferenceIsReportedAndStillRuns_data()
    {
        QTest::addColumn<int>("extraCopies");
        QTest::addColumn<int>("releasesSeen");
        QTest::addColumn<int>("releaseStacks");

        // The ring's release is always one; every copy dropped before the run adds one.
        QTest::newRow("ring entry reused") << 0 << 1 << 1;
        // Two copies are dropped and the ring lets go once, which makes three releases, each with
        // its stack.
        QTest::newRow("copies dropped too") << 2 << 3 << 3;
        // Five copies and the ring make six releases. All are counted, but only the first four
        // keep their stacks.
        QTest::newRow("only four stacks kept") << 5 << 6 << 4;
    }

    void ClosureThatLostAReferenceIsReportedAndStillRuns()
    {
        QFETCH(int, extraCopies);
        QFETCH(int, releasesSeen);
        QFETCH(int, releaseStacks);
        TScopedVariable variable("QELT_QUEUE_GUARD", QStringLiteral("2"));
        ArmQueueGuard();
        int runs = 0;
        const TThreadProcedure guarded = GuardAndPushOutOfRing([&runs] { ++runs; });
        for (int i = 0; i < extraCopies; ++i) {
            // The copy dies at the end of each round and adds one release before the closure is
            // run.
            TThreadProcedure copy = guarded;
        }
        // The report does not replace the call: the closure has to run once in spite of it.
        guarded();
        QCOMPARE(runs, 1);

        const QString log = ReadLog(FLogPath);
        QCOMPARE(log.count(QStringLiteral("=== queued closure lost a reference ===")), 1);
        // Takes everything behind the marker, so the patterns below can be tied to the start of
        // the report.
        const QString report = log.section(QStringLiteral("=== queued closure lost a reference ===\r\n"), 1);
        // The local guarded is the only holder left, hence a count of 1; with the ring's entry
        // still in place it would be 2. The stack of the queueing may have one to eight frames, as
        // its depth depends on the build.
        const QRegularExpression head(QStringLiteral("^  thread        : [0-9A-F]{8}\r\n"
                                                     "  refcount now  : 1  \\(expected 2\\)\r\n"
                                                     "  releases seen : %1\r\n"
                                                     "  queued at:\r\n"
                                                     "(    [0-9A-F]{16}\r\n){1,8}"
                                                     "  releases below, in order. One of them is legitimate -- the "
                                                     "by-value\r\n")
                                          .arg(releasesSeen));
        QVERIFY2(head.match(report).hasMatch(), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("  the bug.\r\n")));
        QCOMPARE(report.count(QRegularExpression(QStringLiteral("  release \\d:\r\n(    [0-9A-F]{16}\r\n)+"))),
                 releaseStacks);
        QVERIFY(report.endsWith(QStringLiteral("\r\n")));
    }

    void CapturesAreReleasedOnceTheClosureRan()
    {
        TScopedVariable variable("QELT_QUEUE_GUARD", QStringLiteral("1"));
        ArmQueueGuard();
        auto capture = std::make_shared<int>(7);
        // Watches the captured value without keeping it alive.
        const std::weak_ptr<int> watch = capture;
        int seen = 0;
        QMetaObject::invokeMethod(qApp, GuardQueuedProc([capture, &seen] { seen = *capture; }), Qt::QueuedConnection);
        // From here on only the closure holds the value, so its end shows when the closure's
        // captures are released.
        capture.reset();
        QTRY_COMPARE(seen, 7);
        // The ring still holds its entry, but no longer the closure's captures.
        QTRY_VERIFY(watch.expired());
    }

    void ClosureStillInRingIsNotReportedWhenRunDirectly()
    {
        TScopedVariable variable("QELT_QUEUE_GUARD", QStringLiteral("2"));
        ArmQueueGuard();
        int runs = 0;
        // One closure does not fill a ring of two, so its entry is still there when it runs and
        // the count is the expected 2.
        const TThreadProcedure guarded = GuardQueuedProc([&runs] { ++runs; });
        guarded();
        QCOMPARE(runs, 1);
        QVERIFY(!ReadLog(FLogPath).contains(QStringLiteral("lost a reference")));
    }

    void StopsReportingAfterFiftyAnomalies()
    {
        TScopedVariable variable("QELT_QUEUE_GUARD", QStringLiteral("2"));
        ArmQueueGuard();
        int runs = 0;
        // Three more than the limit of 50. Each round pushes its own closure out of the ring, so
        // each would be reported.
        for (int i = 0; i < 53; ++i) {
            GuardAndPushOutOfRing([&runs] { ++runs; })();
        }
        // The limit is for the reports only; the closures beyond it still run.
        QCOMPARE(runs, 53);
        const QString log = ReadLog(FLogPath);
        QCOMPARE(log.count(QStringLiteral("=== queued closure lost a reference ===")), 50);
        // The closing line has to end the log, which shows that the last three rounds wrote
        // nothing after it.
        const QRegularExpression closing(QStringLiteral("\r\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  "
                                                        "=== that is 50 anomalies; the rest of this run is not being "
                                                        "written down ===\r\n$"));
        QVERIFY2(closing.match(log).hasMatch(), qPrintable(log.right(200)));
    }

private:
    std::unique_ptr<QTemporaryDir> FFolder;
    QString FLogPath;
};

QTEST_GUILESS_MAIN(QueueGuardTest)
#include "QueueGuardTest.moc"
