// Scopes that close what they opened: the call runs on every way out, a dismissed undo runs
// nothing, and a closing call that fails while another failure unwinds does not replace it.
#include "foundation/TUpdateScope.h"

#include <QTest>

#include <functional>
#include <stdexcept>

using namespace Tallowin;

namespace {

// Counts what the scopes do to it: Depth is back at 0 once each BeginUpdate has had its EndUpdate,
// and Ends tells how often closing was attempted.
struct TBracketed
{
    int Depth = 0;
    int Ends = 0;
    bool FailOnEnd = false;
    void BeginUpdate() { ++Depth; }
    void EndUpdate()
    {
        --Depth;
        ++Ends;
        // Thrown after the counting, so a failing end still shows in Depth and Ends.
        if (FailOnEnd)
            throw std::runtime_error("end failed");
    }
};

// Returns the text of the std::exception that left the action, or a null string when none did.
// Exceptions of other types pass through.
QString FailureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class TUpdateScopeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ClosesTheUpdateOnEveryWayOut_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("normal end") << false;
        QTest::newRow("exception") << true;
    }
    void ClosesTheUpdateOnEveryWayOut()
    {
        QFETCH(bool, throws);
        TBracketed target;
        const QString failure = FailureOf([&] {
            // Two scopes on one target must nest: Depth goes to 2, and each scope takes back one
            // level on leaving.
            const TUpdateScope outer(target);
            const TUpdateScope inner(target);
            QCOMPARE(target.Depth, 2);
            if (throws)
                throw std::runtime_error("body failed");
        });
        QCOMPARE(target.Depth, 0);
        QCOMPARE(failure, throws ? QStringLiteral("body failed") : QString());
    }

    void PassesOnAFailingEndAfterANormalBody()
    {
        TBracketed target;
        target.FailOnEnd = true;
        // The scope closes at the lambda's brace with no other exception under way, so its
        // destructor may let this one out.
        QCOMPARE(FailureOf([&] { const TUpdateScope update(target); }), QStringLiteral("end failed"));
        QCOMPARE(target.Ends, 1);
    }

    void KeepsTheFirstFailureWhenTheEndFailsToo()
    {
        TBracketed target;
        target.FailOnEnd = true;
        // A second exception leaving a destructor during unwinding would call std::terminate, so
        // the scope has to hold back the one from the end. Ends of 1 shows that the call was still
        // made.
        QCOMPARE(FailureOf([&] {
                     const TUpdateScope update(target);
                     throw std::runtime_error("body failed");
                 }),
                 QStringLiteral("body failed"));
        QCOMPARE(target.Ends, 1);
    }

    void RunsADismissedUndoOnlyOnFailure_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<int>("undone");
        QTest::newRow("success dismisses it") << false << 0;
        QTest::newRow("failure runs it") << true << 1;
    }
    void RunsADismissedUndoOnlyOnFailure()
    {
        QFETCH(bool, throws);
        QFETCH(int, undone);
        int runs = 0;
        FailureOf([&] {
            TClosingScope undo([&] { ++runs; });
            if (throws)
                throw std::runtime_error("body failed");
            // Reached only on success; a throw above skips it, and the undo runs as the scope is
            // destroyed.
            undo.Dismiss();
        });
        QCOMPARE(runs, undone);
    }
};

QTEST_GUILESS_MAIN(TUpdateScopeTest)
#include "TUpdateScopeTest.moc"
