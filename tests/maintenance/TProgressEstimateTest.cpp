/*
 * Drives the progress estimate with a fake clock and fake settings, so every time and every stored
 * number is exact. A test plans its steps, begins them by name, sends ticks and reads the fraction
 * and the remaining time. Expected ticks are units times the ratio of the operation, and work is
 * ticks times its cost. Finish turns what was measured into new ratios and costs in the settings,
 * which a later run plans with; from a worker thread that writing waits for Save.
 */
#include "maintenance/TProgressEstimate.h"

#include "maintenance/EstimateTestSupport.h"

#include <QLocale>
#include <QTest>

#include <thread>
#include <vector>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

using TLines = QList<QPair<QString, QString>>;

// The stored lines go in before the estimate is made, so it finds them from the start. Estimate is
// declared last and therefore destroyed first, before the clock and the settings it was given. The
// settings stay readable through the shared pointer, which is how tests see what was written.
struct TEstimateFixture
{
    explicit TEstimateFixture(qint64 units, QList<QPair<QString, QString>> stored = {})
    {
        Settings->Lines = std::move(stored);
        Estimate = std::make_unique<TProgressEstimate>(units, Settings, Clock.Function());
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Estimate->Tick();
    }

    std::shared_ptr<TFakeKeyValueSettings> Settings = std::make_shared<TFakeKeyValueSettings>();
    TFakeClock Clock;
    std::unique_ptr<TProgressEstimate> Estimate;
};

} // namespace

class TProgressEstimateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Parts of a second are cut off, not rounded: 65,400 ms is 1:05, and 3,599,999 ms is still
    // 59:59. Hours appear from 3,600,000 ms on, without a leading zero, and do not turn into days.
    void WritesDurations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0:00";
        QTest::newRow("65,400") << qint64(65400) << "1:05";
        QTest::newRow("3,599,999") << qint64(3599999) << "59:59";
        QTest::newRow("3,600,000") << qint64(3600000) << "1:00:00";
        QTest::newRow("3,725,000") << qint64(3725000) << "1:02:05";
        QTest::newRow("35,999,000") << qint64(35999000) << "9:59:59";
        QTest::newRow("360,000,000") << qint64(360000000) << "100:00:00";
    }
    void WritesDurations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(TProgressEstimate::DurationText(ms), text);
    }

    // The time is the last one with a single digit for the hours; the other texts are the two
    // forms that EstimatesTheRemainingTime expects besides the empty one.
    void OffersTheWidestTexts()
    {
        QCOMPARE(TProgressEstimate::WidestTimeText(), QStringLiteral("9:59:59"));
        QCOMPARE(TProgressEstimate::RemainingTextCandidates(),
                 (QStringList{"about 9:59:59 remaining", "longer than expected"}));
    }

    // A fraction of -1 means unknown. It needs a planned total above 0, which fails without units,
    // with operations that expect no ticks, and with an operation that has neither a built-in nor
    // a stored ratio.
    void LeavesTheFractionUnknown_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QStringList>("plan");
        QTest::newRow("no units") << qint64(0) << QStringList{"IntegrityCheck"};
        QTest::newRow("negative units") << qint64(-5) << QStringList{"IntegrityCheck"};
        QTest::newRow("only operations of ratio 0") << qint64(100) << QStringList{"SchemaCheck", "CompareDamage"};
        QTest::newRow("an operation outside the table") << qint64(100) << QStringList{"Mystery"};
    }
    void LeavesTheFractionUnknown()
    {
        QFETCH(qint64, units);
        QFETCH(QStringList, plan);
        TEstimateFixture f(units);
        QVERIFY(f.Estimate->Units() >= 0);
        for (const QString &operation : plan)
            f.Estimate->AddStep(operation);
        QCOMPARE(f.Estimate->Total(), qint64(0));
        QCOMPARE(f.Estimate->Fraction(), -1.0);
        for (const QString &operation : plan) {
            f.Estimate->BeginStep(operation);
            f.Ticks(50);
            // Goes past the first two seconds, so the empty text is due to the unknown total and
            // not to the early start.
            f.Clock.Advance(3000);
            QCOMPARE(f.Estimate->Fraction(), -1.0);
            QCOMPARE(f.Estimate->RemainingText(), QString());
        }
        f.Estimate->Finish();
        QCOMPARE(f.Estimate->Fraction(), 1.0);
        // A ratio is ticks per unit, so without units there is nothing to learn and nothing is
        // written.
        if (units <= 0) {
            QVERIFY(f.Estimate->Measurements().empty());
            QCOMPARE(f.Settings->Writes, 0);
        }
    }

    // With 1,000 units the expected total is the ratio times 1,000. Text that is not a positive
    // number with a decimal point falls back to the built-in 3.2 of Vacuum, hence 3200; "2,5" is
    // refused rather than read as 2 or 25.
    void ReadsTheStoredRatio_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("not a number") << "Vacuum"
                                      << "abc" << qint64(3200);
        QTest::newRow("zero") << "Vacuum"
                              << "0" << qint64(3200);
        QTest::newRow("negative") << "Vacuum"
                                  << "-2" << qint64(3200);
        QTest::newRow("a comma") << "Vacuum"
                                 << "2,5" << qint64(3200);
        QTest::newRow("a point") << "Vacuum"
                                 << "2.5" << qint64(2500);
        QTest::newRow("an exponent") << "Vacuum"
                                     << "5E-3" << qint64(5);
        QTest::newRow("nothing stored, built-in matched ignoring case") << "vACUUM"
                                                                        << "" << qint64(3200);
        QTest::newRow("stored for an operation outside the table") << "Mystery"
                                                                   << "1.5" << qint64(1500);
        QTest::newRow("a small built-in ratio") << "Repair"
                                                << "" << qint64(1);
    }
    void ReadsTheStoredRatio()
    {
        QFETCH(QString, operation);
        QFETCH(QString, stored);
        QFETCH(qint64, expected);
        TEstimateFixture f(1000, {{"ProgressEstimate." + operation, stored}});
        f.Estimate->AddStep(operation);
        QCOMPARE(f.Estimate->Total(), expected);
        QCOMPARE(f.Estimate->Steps().front().Estimate, expected);
    }

    // With a ratio of 0.5, the units 5, 7 and 9 give 2.5, 3.5 and 4.5, which go to the even
    // neighbours 2, 4 and 4. The last row gives 11.5 and goes to 12.
    void RoundsExpectedTicksHalfToEven_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("2.5") << qint64(5) << qint64(2);
        QTest::newRow("3.5") << qint64(7) << qint64(4);
        QTest::newRow("4.5") << qint64(9) << qint64(4);
        QTest::newRow("4.6 is not a half") << qint64(23) << qint64(12);
    }
    void RoundsExpectedTicksHalfToEven()
    {
        QFETCH(qint64, units);
        QFETCH(qint64, expected);
        TEstimateFixture f(units, {{"ProgressEstimate.Mystery", "0.5"}});
        f.Estimate->AddStep(QStringLiteral("Mystery"));
        QCOMPARE(f.Estimate->Total(), expected);
    }

    // The same operation is planned twice, and each BeginStep takes the first step of that name
    // not yet begun, whatever the case of the letters. An unplanned name, or one whose steps have
    // all begun, changes nothing. Each step expects 10 * 3.2 = 32 ticks, so 15 ticks are 15 of 64,
    // even though the first step ended after only 10.
    void BeginsStepsInTurn()
    {
        TEstimateFixture f(10);
        f.Estimate->AddStep(QStringLiteral("Vacuum"));
        f.Estimate->AddStep(QStringLiteral("Vacuum"));
        f.Estimate->BeginStep(QStringLiteral("Reindex")); // not planned
        QCOMPARE(f.Estimate->Steps().at(0).StartedAt, qint64(-1));
        QCOMPARE(f.Estimate->WorkDone(), 0.0);

        f.Clock.Set(100);
        f.Estimate->BeginStep(QStringLiteral("vacuum"));
        f.Ticks(10);
        f.Clock.Set(300);
        f.Estimate->BeginStep(QStringLiteral("VACUUM"));
        f.Ticks(5);
        f.Estimate->BeginStep(QStringLiteral("Vacuum")); // all begun: no change
        const std::vector<TProgressEstimate::TStep> steps = f.Estimate->Steps();
        QCOMPARE(steps.at(0).StartedAt, qint64(0));
        QCOMPARE(steps.at(0).StartedAtMs, qint64(100));
        QCOMPARE(steps.at(1).StartedAt, qint64(10));
        QCOMPARE(steps.at(1).StartedAtMs, qint64(300));
        QCOMPARE(f.Estimate->WorkDone(), 15.0);
        QCOMPARE(f.Estimate->Fraction(), 15.0 / 64.0);
    }

    // Expects 32 ticks: 16 give one half, and 116 would give more than 1. The cap of 0.99 holds
    // until Finish, so a run that takes longer than planned never looks complete.
    void CapsTheFractionBeforeTheEnd()
    {
        TEstimateFixture f(10);
        f.Estimate->AddStep(QStringLiteral("Vacuum"));
        f.Estimate->BeginStep(QStringLiteral("Vacuum"));
        f.Ticks(16);
        QCOMPARE(f.Estimate->Fraction(), 0.5);
        f.Ticks(100);
        QCOMPARE(f.Estimate->Fraction(), 0.99);
        f.Estimate->Finish();
        QCOMPARE(f.Estimate->Fraction(), 1.0);
    }

    // A known total and position take the place of the planned ticks, so the fraction is 50 / 200
    // with or without units. A position beyond the total is capped like any other, and a known
    // total of 0 gives unknown rather than falling back to the plan.
    void TakesKnownProgress_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::newRow("with a plan") << qint64(100);
        QTest::newRow("without units") << qint64(0);
    }
    void TakesKnownProgress()
    {
        QFETCH(qint64, units);
        TEstimateFixture f(units);
        f.Estimate->AddStep(QStringLiteral("Vacuum"));
        f.Estimate->SetKnownProgress(200, 50);
        QCOMPARE(f.Estimate->WorkDone(), 50.0);
        QCOMPARE(f.Estimate->Fraction(), 0.25);
        f.Estimate->SetKnownProgress(200, 400);
        QCOMPARE(f.Estimate->Fraction(), 0.99);
        f.Estimate->SetKnownProgress(0, 0);
        QCOMPARE(f.Estimate->Fraction(), -1.0);
    }

    // The plan is 32 * 2 + 34 * 1 = 98. After 32 ticks of Vacuum and 17 of Reindex the work is 64
    // + 17 = 81, so a tick counts by the cost of the step it falls in. With no cost stored at all,
    // planning uses 1.
    void WeightsTheWorkByStoredCosts()
    {
        TEstimateFixture f(10, {{"ProgressEstimate.Cost.Vacuum", "2"}, {"ProgressEstimate.Cost.Reindex", "1"}});
        f.Estimate->AddStep(QStringLiteral("Vacuum"));  // 32 ticks of cost 2
        f.Estimate->AddStep(QStringLiteral("Reindex")); // 34 ticks of cost 1
        QCOMPARE(f.Estimate->TotalWork(), 98.0);
        f.Estimate->BeginStep(QStringLiteral("Vacuum"));
        f.Ticks(16);
        QCOMPARE(f.Estimate->WorkDone(), 32.0);
        f.Ticks(16);
        f.Estimate->BeginStep(QStringLiteral("Reindex"));
        f.Ticks(17);
        QCOMPARE(f.Estimate->WorkDone(), 81.0);
        QCOMPARE(f.Estimate->Fraction(), 81.0 / 98.0);
        // An operation without a cost of its own plans with the average of the stored ones.
        QCOMPARE(f.Estimate->PlanningCost(QStringLiteral("Mystery")), 1.5);
        TEstimateFixture empty(10);
        QCOMPARE(empty.Estimate->PlanningCost(QStringLiteral("Vacuum")), 1.0);
    }

    void EstimatesTheRemainingTime_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<QStringList>("texts");
        // 1000 units of Vacuum: 3200 ticks of cost 1.
        QTest::newRow("nothing in the first two seconds")
            << QList<qint64>{1000, 1999} << QList<int>{300, 300} << QStringList{"", ""};
        // 63 of 3200 ticks are 1.97 %; the 64th would reach 2 %.
        QTest::newRow("nothing below 2 %") << QList<qint64>{5000} << QList<int>{63} << QStringList{""};
        // At 2000 ms, 100 ticks are done and 3100 are left, so 2000 * 3100 / 100 = 62 s; at 2500
        // ms it is 2500 * 3000 / 200 = 37.5 s. At 3000 ms the rate since the first mark counts
        // instead: 200 ticks in 1000 ms, so the 2900 left take 14.5 s.
        QTest::newRow("from the fraction until the marks are 750 ms apart, then from the rate")
            << QList<qint64>{2000, 2500, 3000} << QList<int>{100, 100, 100}
            << QStringList{"about 1:02 remaining", "about 0:37 remaining", "about 0:14 remaining"};
        // At 4000 ms the rate still starts at 2000 ms: 300 ticks in 2000 ms, so 2800 left take
        // 18.7 s. At 6000 ms it starts at 4000 ms: 600 ticks in 2000 ms, so 2200 left take 7.3 s.
        // At 6500 ms that start is kept, and 2100 left take 7.5 s.
        QTest::newRow("the marks slide after 2000 ms")
            << QList<qint64>{2000, 3000, 4000, 6000, 6500} << QList<int>{100, 200, 100, 600, 100}
            << QStringList{"about 1:02 remaining", "about 0:14 remaining", "about 0:18 remaining",
                           "about 0:07 remaining", "about 0:07 remaining"};
        // The sum gives about 65 ms, which would read 0:00, so one second is the least shown.
        QTest::newRow("never below a second")
            << QList<qint64>{2000} << QList<int>{3100} << QStringList{"about 0:01 remaining"};
        QTest::newRow("longer than expected past the total")
            << QList<qint64>{2000, 3000} << QList<int>{3000, 300}
            << QStringList{"about 0:01 remaining", "longer than expected"};
    }
    // The times are absolute clock readings, while the ticks are added to those already sent.
    void EstimatesTheRemainingTime()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(QList<int>, ticks);
        QFETCH(QStringList, texts);
        TEstimateFixture f(1000);
        f.Estimate->AddStep(QStringLiteral("Vacuum"));
        f.Estimate->BeginStep(QStringLiteral("Vacuum"));
        for (qsizetype i = 0; i < times.size(); ++i) {
            f.Clock.Set(times.at(i));
            f.Ticks(ticks.at(i));
            QCOMPARE(f.Estimate->RemainingText(), texts.at(i));
        }
        QCOMPARE(f.Estimate->ElapsedText(), TProgressEstimate::DurationText(times.back()));
        f.Estimate->Finish();
        QCOMPARE(f.Estimate->RemainingText(), QString());
    }

    void LearnsFromAFinishedRun_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<TLines>("stored");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<TLines>("expected");
        using L = TLines;
        // With nothing to blend with, the measured values are stored as they are: 250 ticks / 100
        // units = 2.5, and 500 ms / 250 ticks = 2.
        QTest::newRow("the first run of an operation without a built-in ratio")
            << "Mystery" << L{} << 250 << qint64(500)
            << L{{"ProgressEstimate.Mystery", "2.5"}, {"ProgressEstimate.Cost.Mystery", "2"}};
        // The old value weighs 0.6 and the new one 0.4. The built-in 3.4 and the measured 5 give
        // 2.04 + 2 = 4.04; the cost has no earlier value and is stored unblended.
        QTest::newRow("a built-in ratio blends")
            << "Reindex" << L{} << 500 << qint64(1000)
            << L{{"ProgressEstimate.Reindex", "4.04"}, {"ProgressEstimate.Cost.Reindex", "2"}};
        // The run measures 3.5 ticks per unit and 4 ms per tick, so 2.5 becomes 1.5 + 1.4 = 2.9
        // and 2 becomes 1.2 + 1.6 = 2.8.
        QTest::newRow("a second run blends with the stored values")
            << "Mystery" << L{{"ProgressEstimate.Mystery", "2.5"}, {"ProgressEstimate.Cost.Mystery", "2"}} << 350
            << qint64(1400) << L{{"ProgressEstimate.Mystery", "2.9"}, {"ProgressEstimate.Cost.Mystery", "2.8"}};
        QTest::newRow("the key is spelled as the caller spelled the operation")
            << "vacuum" << L{} << 420 << qint64(210)
            << L{{"ProgressEstimate.vacuum", "3.6"}, {"ProgressEstimate.Cost.vacuum", "0.5"}};
        // A cost of 0 would make the work of this operation count for nothing, so without elapsed
        // time none is stored.
        QTest::newRow("no time elapsed: the ratio only")
            << "Mystery" << L{} << 100 << qint64(0) << L{{"ProgressEstimate.Mystery", "1"}};
        QTest::newRow("a tiny cost in the exponent form")
            << "Mystery" << L{} << 100000 << qint64(1)
            << L{{"ProgressEstimate.Mystery", "1000"}, {"ProgressEstimate.Cost.Mystery", "1E-5"}};
        QTest::newRow("no ticks: nothing") << "Mystery" << L{} << 0 << qint64(100) << L{};
    }
    void LearnsFromAFinishedRun()
    {
        QFETCH(QString, operation);
        QFETCH(TLines, stored);
        QFETCH(int, ticks);
        QFETCH(qint64, ms);
        QFETCH(TLines, expected);
        TEstimateFixture f(100, stored);
        f.Estimate->AddStep(operation);
        f.Estimate->BeginStep(operation);
        f.Ticks(ticks);
        f.Clock.Set(ms);
        f.Estimate->Finish();
        QCOMPARE(f.Settings->Lines, expected);
        QVERIFY(f.Estimate->Measurements().empty());
    }

    // Under this locale a number is written with a comma, which ReadsTheStoredRatio shows is
    // refused on reading. So both the reading of 2.5 and the writing of 2.9 must not depend on the
    // default locale.
    void WritesPointsUnderAGermanLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        TEstimateFixture f(100, {{"ProgressEstimate.Mystery", "2.5"}});
        f.Estimate->AddStep(QStringLiteral("Mystery"));
        QCOMPARE(f.Estimate->Total(), qint64(250));
        f.Estimate->BeginStep(QStringLiteral("Mystery"));
        f.Ticks(350);
        f.Clock.Set(875);
        f.Estimate->Finish();
        QCOMPARE(f.Settings->GetValues(QStringLiteral("ProgressEstimate.Mystery")), QStringLiteral("2.9"));
        QCOMPARE(f.Settings->GetValues(QStringLiteral("ProgressEstimate.Cost.Mystery")), QStringLiteral("2.5"));
    }

    // A step runs until the next one begins, and the last until Finish. Vacuum gets 320 ticks in
    // 640 ms; Reindex gets 100 ticks in the 200 ms after it, so its ratio of 1 blends with 3.4 to
    // 2.04 + 0.4 = 2.44.
    void MeasuresEachBegunStep()
    {
        TEstimateFixture f(100);
        for (const char *operation : {"Vacuum", "Reindex", "IndexCheck"})
            f.Estimate->AddStep(QLatin1String(operation));
        f.Estimate->BeginStep(QStringLiteral("Vacuum"));
        f.Ticks(320);
        f.Clock.Set(640);
        f.Estimate->BeginStep(QStringLiteral("Reindex"));
        f.Ticks(100);
        f.Clock.Set(840);
        f.Estimate->Finish();
        // The step never begun is not measured; the last begun one runs to the end.
        QCOMPARE(f.Settings->Keys(), (QStringList{"ProgressEstimate.Vacuum", "ProgressEstimate.Cost.Vacuum",
                                                  "ProgressEstimate.Reindex", "ProgressEstimate.Cost.Reindex"}));
        QCOMPARE(f.Settings->GetValues(QStringLiteral("ProgressEstimate.Vacuum")), QStringLiteral("3.2"));
        QCOMPARE(f.Settings->GetValues(QStringLiteral("ProgressEstimate.Cost.Vacuum")), QStringLiteral("2"));
        QCOMPARE(f.Settings->GetValues(QStringLiteral("ProgressEstimate.Reindex")), QStringLiteral("2.44"));
        QCOMPARE(f.Settings->GetValues(QStringLiteral("ProgressEstimate.Cost.Reindex")), QStringLiteral("2"));
    }

    // Finish on another thread ends the run, so the fraction is 1 at once, but it leaves the
    // settings alone and keeps the measurement. Save, called here on the test's own thread, writes
    // it and empties the list, so it is not blended in twice.
    void FinishOnAWorkerWaitsForSave()
    {
        TEstimateFixture f(100);
        f.Estimate->AddStep(QStringLiteral("Mystery"));
        f.Estimate->BeginStep(QStringLiteral("Mystery"));
        f.Ticks(200);
        f.Clock.Set(100);
        std::thread worker([&] { f.Estimate->Finish(); });
        worker.join();
        QCOMPARE(f.Settings->Writes, 0);
        QCOMPARE(f.Estimate->Measurements().size(), std::size_t(1));
        QCOMPARE(f.Estimate->Fraction(), 1.0);
        f.Estimate->Save();
        QCOMPARE(f.Settings->Lines, (QList<QPair<QString, QString>>{{"ProgressEstimate.Mystery", "2"},
                                                                    {"ProgressEstimate.Cost.Mystery", "0.5"}}));
        QVERIFY(f.Estimate->Measurements().empty());
    }

    // Ticks, a step change and the reading calls all run at the same time, and none of the 4 *
    // 250,000 ticks may be lost. The plan expects 320,000 + 340,000 ticks, so the run goes far
    // past its total; as Finish is not called, the fraction must stay at 0.99 or below all the
    // while.
    void CountsEveryTickOfFourWorkers()
    {
        TEstimateFixture f(100000);
        f.Estimate->AddStep(QStringLiteral("Vacuum"));
        f.Estimate->AddStep(QStringLiteral("Reindex"));
        f.Estimate->BeginStep(QStringLiteral("Vacuum"));
        std::atomic<int> running{4};
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w) {
            // w is copied, because the loop changes it while the workers run; the rest is shared
            // by reference.
            workers.emplace_back([&, w] {
                for (int i = 0; i < 250000; ++i) {
                    f.Estimate->Tick();
                    if (w == 0 && i == 125000)
                        f.Estimate->BeginStep(QStringLiteral("Reindex"));
                    if (w == 1 && i % 1000 == 0)
                        f.Estimate->WorkDone();
                }
                // Comes last in the worker, so the reading loop below goes on until all four have
                // sent their ticks.
                --running;
            });
        }
        double lastFraction = -2;
        while (running.load() > 0) {
            lastFraction = f.Estimate->Fraction();
            QVERIFY(lastFraction <= 0.99);
            f.Estimate->WorkDone();
            f.Clock.Advance(1);
            f.Estimate->RemainingText();
        }
        for (std::thread &worker : workers)
            worker.join();
        QCOMPARE(f.Estimate->Ticks(), qint64(1000000));
        // Worker 0 has sent 125,001 ticks of its own before it begins Reindex, so the step cannot
        // start at 0.
        QVERIFY(f.Estimate->Steps().at(1).StartedAt > 0);
    }
};

QTEST_GUILESS_MAIN(TProgressEstimateTest)
#include "TProgressEstimateTest.moc"
