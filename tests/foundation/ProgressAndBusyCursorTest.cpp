// The process-wide progress sink and the nesting of the busy cursor.
#include "foundation/BusyCursor.h"
#include "foundation/IProgress.h"

#include <QTest>

using namespace Tallowin;

namespace {

// Keeps each report as one line of text, "message value/total", so that a case can compare order
// and content at once.
class TRecordingProgress : public IProgress
{
public:
    void DoProgress(const QString &message, int value, int total) override
    {
        Reports << QStringLiteral("%1 %2/%3").arg(message).arg(value).arg(total);
    }
    QStringList Reports;
};

} // namespace

class ProgressAndBusyCursorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        SetProgress(nullptr);
        // The hook goes first. It may hold a reference to a local of the case that just ended, and
        // the loop below would otherwise call it.
        SetBusyCursorHook({});
        // A case that failed halfway can leave the depth above zero, which would spoil the counts
        // of the next one.
        while (BusyCursorDepth() > 0)
            EndBusyCursor();
    }

    void progressWithoutSinkDoesNothing()
    {
        IProgress &first = Progress();
        first.DoProgress(QStringLiteral("Reading"), 1, 2);
        // With nothing installed there is still an object to call, so callers need no null check.
        QVERIFY(dynamic_cast<TProgress *>(&first) != nullptr);
        QCOMPARE(&Progress(), &first);
    }

    void installedSinkReceivesReports()
    {
        auto sink = std::make_shared<TRecordingProgress>();
        // The case keeps its own share, so the reports can still be read after the sink is
        // removed.
        SetProgress(sink);
        Progress().DoProgress(QStringLiteral("Reading metadata objects"), 3, 0);
        QCOMPARE(sink->Reports, QStringList{QStringLiteral("Reading metadata objects 3/0")});
        SetProgress(nullptr);
        Progress().DoProgress(QStringLiteral("Ready!"), 0, 0);
        // The second report went to the default sink, so the count stays at 1.
        QCOMPARE(sink->Reports.size(), 1);
    }

    void nestedBeginsKeepHourglass()
    {
        QStringList calls;
        SetBusyCursorHook(
            [&calls](bool busy) { calls << (busy ? QStringLiteral("busy") : QStringLiteral("restore")); });
        BeginBusyCursor();
        BeginBusyCursor();
        EndBusyCursor();
        // Only the step from depth 0 to 1 calls the hook with busy, and only the step from 1 to 0
        // calls it with restore.
        QCOMPARE(calls, QStringList{QStringLiteral("busy")});
        QCOMPARE(BusyCursorDepth(), 1);
        EndBusyCursor();
        QCOMPARE(calls, (QStringList{QStringLiteral("busy"), QStringLiteral("restore")}));
        QCOMPARE(BusyCursorDepth(), 0);
    }

    void endWithoutBeginChangesNothing()
    {
        int calls = 0;
        SetBusyCursorHook([&calls](bool) { ++calls; });
        EndBusyCursor();
        QCOMPARE(calls, 0);
        // A surplus end must not take the depth to -1, or the next begin would only reach 0 and
        // show no cursor.
        QCOMPARE(BusyCursorDepth(), 0);
    }

    void withoutHookOnlyCounts()
    {
        BeginBusyCursor();
        QCOMPARE(BusyCursorDepth(), 1);
        {
            // The scope ends the cursor in its destructor, so the depth goes from 2 back to 1 at
            // the closing brace.
            TBusyCursorScope scope;
            QCOMPARE(BusyCursorDepth(), 2);
        }
        EndBusyCursor();
        QCOMPARE(BusyCursorDepth(), 0);
    }
};

QTEST_GUILESS_MAIN(ProgressAndBusyCursorTest)
#include "ProgressAndBusyCursorTest.moc"
