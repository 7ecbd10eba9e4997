/*
 * Checks what script engines have in common: how a script's end becomes a result and a message,
 * the lock that lets one thread run scripts at a time, the freeing of created objects, events and
 * the loading of the main file. Tests that need a script set the Body of a TTestScriptEngine to a
 * lambda, which Run calls with the lock held; what it returns or throws decides the outcome. The
 * lambdas write to locals of the test, which are checked after Run has returned. EndAs supplies
 * the endings, and RunsOnAnotherThread probes whether the lock is free.
 */
#include "foundation/ECustomException.h"
#include "foundation/TextFiles.h"
#include "scripting/TTestScriptEngine.h"
#include "support/RaisedMessage.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// How a test script ends.
enum class TEnding { Success, SystemError, DescendantError, StandardError, ForeignException };

// Success is the one ending that writes messages here. For the exceptions the argument stays as it
// was, so an error text seen after Run was put there by Run itself.
bool EndAs(TEnding ending, QString &messages)
{
    switch (ending) {
    case TEnding::Success:
        messages = QStringLiteral("Done.");
        return true;
    case TEnding::SystemError:
        throw ECustomException(QStringLiteral("Script failed"));
    case TEnding::DescendantError:
        throw EConvertError(QStringLiteral("'abc' is not a valid integer value"));
    case TEnding::StandardError:
        throw std::runtime_error("out of range");
    case TEnding::ForeignException:
        // An int has no base class and no message, so Run can't turn it into a text and it has to
        // reach the caller.
        throw 42;
    }
    // Each enumerator returns or throws above; this line only gives the function a value on the
    // path after the switch.
    return false;
}

// A Run on another thread that must get the lock within a few seconds.
bool RunsOnAnotherThread(TTestScriptEngine &engine)
{
    // launch::async forces a new thread. A deferred task would run inside get() on the calling
    // thread, and since a thread that holds the lock may enter again, it would prove nothing.
    auto done = std::async(std::launch::async, [&engine] {
        QString messages;
        return engine.Run(messages);
    });
    // get() is reached only when the result is ready; on a timeout the && stops before it and the
    // answer is false.
    return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready && done.get();
}

} // namespace

// Lets QTest keep a TEnding in a table column and fetch it again. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TEnding)

class TScriptEngineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RunTurnsTheScriptsOutcomeIntoResultAndMessage_data();
    void RunTurnsTheScriptsOutcomeIntoResultAndMessage();
    void AForeignExceptionPassesOnAndLeavesTheLockFree();
    void FreesTheCreatedObjectsAfterEveryRun_data();
    void FreesTheCreatedObjectsAfterEveryRun();
    void CancelRequestedIsClearedAtTheStartOfTheNextRun();
    void ARunOnAnotherThreadWaitsUntilTheRunningOneEnds();
    void TheRunningThreadMayEnterAgain();
    void WithoutHandlersOutputIsDiscardedAndInputKeepsItsValue();
    void EventsReachTheirHandlersWithTheEngineAsSender_data();
    void EventsReachTheirHandlersWithTheEngineAsSender();
    void SetMainFileNameLoadsTheFileInItsEncoding_data();
    void SetMainFileNameLoadsTheFileInItsEncoding();
    void SetMainFileNameOfAMissingFileRaisesAndChangesNothing();
    void FileFilterOffersTheLanguageThenAllFiles_data();
    void FileFilterOffersTheLanguageThenAllFiles();
    void TheBaseAnswersNothingOfALanguage();
};

void TScriptEngineTest::RunTurnsTheScriptsOutcomeIntoResultAndMessage_data()
{
    // ForeignException has no row, because Run then neither returns a result nor fills the
    // messages; the next test covers it.
    QTest::addColumn<TEnding>("ending");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("messages");
    QTest::newRow("success with a message") << TEnding::Success << true << QStringLiteral("Done.");
    QTest::newRow("a system error") << TEnding::SystemError << false << QStringLiteral("Script failed");
    QTest::newRow("a descendant of the system error")
        << TEnding::DescendantError << false << QStringLiteral("'abc' is not a valid integer value");
    QTest::newRow("a standard exception") << TEnding::StandardError << false << QStringLiteral("out of range");
}

void TScriptEngineTest::RunTurnsTheScriptsOutcomeIntoResultAndMessage()
{
    QFETCH(TEnding, ending);
    QFETCH(bool, result);
    QFETCH(QString, messages);
    TTestScriptEngine engine;
    TScriptEngine *runningInside = nullptr;
    bool cameInEmpty = false;
    // What holds only during the run is noted here: that Run emptied the old text before calling
    // the body, and that this engine is the running instance.
    engine.Body = [&](TTestScriptEngine &, QString &out) {
        cameInEmpty = out.isEmpty();
        runningInside = TScriptEngine::GetRunningInstance();
        return EndAs(ending, out);
    };
    QString out = QStringLiteral("left over from before");
    QCOMPARE(TScriptEngine::GetRunningInstance(), nullptr);
    QCOMPARE(engine.Run(out), result);
    QCOMPARE(out, messages);
    QVERIFY(cameInEmpty);
    QCOMPARE(runningInside, &engine);
    // The running instance must be null again after the error rows too, so Run has to reset it on
    // the way out of an exception as well.
    QCOMPARE(TScriptEngine::GetRunningInstance(), nullptr);
}

void TScriptEngineTest::AForeignExceptionPassesOnAndLeavesTheLockFree()
{
    TTestScriptEngine engine;
    engine.Body = [](TTestScriptEngine &, QString &out) { return EndAs(TEnding::ForeignException, out); };
    QString out;
    bool passedOn = false;
    try {
        engine.Run(out);
    } catch (int value) {
        passedOn = value == 42;
    }
    QVERIFY(passedOn);
    QCOMPARE(TScriptEngine::GetRunningInstance(), nullptr);
    TTestScriptEngine other;
    other.Body = [](TTestScriptEngine &, QString &) { return true; };
    // Two things make this a real probe: the lock is shared by all engines, so a different one
    // would be blocked as well, and it is tried from another thread, because this one could enter
    // again even if the lock were still held.
    QVERIFY2(RunsOnAnotherThread(other), "the lock is still held");
}

void TScriptEngineTest::FreesTheCreatedObjectsAfterEveryRun_data()
{
    // The three rows leave Run by different ways: a normal return, an exception turned into a
    // message, and one that passes through. The objects must be gone after each.
    QTest::addColumn<TEnding>("ending");
    QTest::newRow("success") << TEnding::Success;
    QTest::newRow("a script error") << TEnding::SystemError;
    QTest::newRow("a foreign exception") << TEnding::ForeignException;
}

void TScriptEngineTest::FreesTheCreatedObjectsAfterEveryRun()
{
    QFETCH(TEnding, ending);
    TTestScriptEngine engine;
    // After the run two of these pointers refer to deleted objects, so only their number may be
    // checked, never what they point to.
    QList<QObject *> announced;
    engine.SetOnObjectCreated([&](IScriptEngine *sender, QObject *object) {
        QCOMPARE(sender, &engine);
        announced.append(object);
    });
    // A QPointer turns null when its object is destroyed, which lets the test look at first and
    // last after the run without touching freed memory.
    QPointer<QObject> first, kept, last;
    std::unique_ptr<QObject> released;
    bool releasedOnce = false;
    engine.Body = [&](TTestScriptEngine &self, QString &out) {
        first = self.AddCreatedObject(std::make_unique<QObject>());
        kept = self.AddCreatedObject(std::make_unique<QObject>());
        last = self.AddCreatedObject(std::make_unique<QObject>());
        // Releasing hands ownership back to the caller, so the engine no longer deletes this
        // object at the end of the run. A second release of the same object finds nothing and
        // gives null.
        released = self.ReleaseCreatedObject(kept);
        releasedOnce = released && !self.ReleaseCreatedObject(kept);
        return EndAs(ending, out);
    };
    QString out;
    try {
        // The row with the foreign exception comes out of Run as an int; it is swallowed so that
        // the checks below run for that row too.
        engine.Run(out);
    } catch (int) {
    }
    QCOMPARE(announced.size(), 3);
    QVERIFY(first.isNull());
    QVERIFY(last.isNull());
    QVERIFY(!kept.isNull());
    QCOMPARE(released.get(), kept.data());
    QVERIFY(releasedOnce);
}

void TScriptEngineTest::CancelRequestedIsClearedAtTheStartOfTheNextRun()
{
    TTestScriptEngine engine;
    QList<bool> seenAtStart;
    engine.Body = [&](TTestScriptEngine &self, QString &) {
        seenAtStart.append(self.CancelRequested());
        self.Cancel();
        return false;
    };
    // Cancelling before any run has no effect on the first one: its body still sees false. The
    // body then cancels, the flag is true after the run, and the second run starts with false
    // again.
    engine.Cancel();
    QString out;
    engine.Run(out);
    QVERIFY2(engine.CancelRequested(), "stays set after a cancelled run");
    engine.Run(out);
    QCOMPARE(seenAtStart, (QList<bool>{false, false}));
}

void TScriptEngineTest::ARunOnAnotherThreadWaitsUntilTheRunningOneEnds()
{
    // A latch in the engines: a run counts itself in on entry and out on exit, so any overlap
    // of the two runs shows as a count above one.
    std::atomic<int> inside = 0;
    std::atomic<bool> overlapped = false;
    auto enter = [&] {
        // fetch_add returns the count before the addition: 0 for a run that is alone, 1 if the
        // other one is still inside.
        if (inside.fetch_add(1) != 0)
            overlapped = true;
    };
    TTestScriptEngine second(QStringLiteral("Second"));
    second.Body = [&](TTestScriptEngine &, QString &) {
        enter();
        --inside;
        return true;
    };
    std::promise<void> secondStarting;
    // Declared after second, so it is destroyed first. The future of a std::async task waits for
    // that task in its destructor, so second outlives its run even if a check ends the test early.
    std::future<bool> secondRun;
    TTestScriptEngine first(QStringLiteral("First"));
    first.Body = [&](TTestScriptEngine &, QString &) {
        enter();
        // The future is kept outside the lambda on purpose. A local one would wait in its
        // destructor for the second run, which in turn waits for the lock held by this run, and
        // neither would end.
        secondRun = std::async(std::launch::async, [&] {
            secondStarting.set_value();
            QString messages;
            return second.Run(messages);
        });
        // Makes sure the other thread has started before the pause below begins; otherwise a slow
        // start could use up the whole pause.
        secondStarting.get_future().wait();
        // Time for the second run to reach the lock; were it let in, the latch would tell.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // A wait of zero seconds only asks for the state. The answer becomes the result of the
        // first run, which is how it gets out to the check below.
        const bool secondStillWaiting = secondRun.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
        // Counted out while the lock is still held. After the return the second run could enter at
        // once and would find a count of 1 without any real overlap.
        --inside;
        return secondStillWaiting;
    };
    QString out;
    QVERIFY2(first.Run(out), "the second run finished while the first was running");
    QVERIFY(secondRun.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    QVERIFY(secondRun.get());
    QVERIFY(!overlapped);
}

// A script may start another engine on its own thread. The lock has to admit the thread that
// already holds it, or the inner Run would wait for itself.
void TScriptEngineTest::TheRunningThreadMayEnterAgain()
{
    TTestScriptEngine inner(QStringLiteral("Inner"));
    TScriptEngine *runningInInner = nullptr;
    inner.Body = [&](TTestScriptEngine &, QString &out) {
        runningInInner = TScriptEngine::GetRunningInstance();
        out = QStringLiteral("inner done");
        return true;
    };
    TTestScriptEngine outer(QStringLiteral("Outer"));
    QString innerMessages;
    TScriptEngine *runningAfterInner = nullptr;
    outer.Body = [&](TTestScriptEngine &, QString &) {
        const bool innerResult = inner.Run(innerMessages);
        // The inner Run must put back the instance it found, not clear it: the order is outer,
        // inner, outer, then null when the outer run ends.
        runningAfterInner = TScriptEngine::GetRunningInstance();
        return innerResult;
    };
    QString out;
    QVERIFY(outer.Run(out));
    QCOMPARE(innerMessages, QStringLiteral("inner done"));
    QCOMPARE(runningInInner, &inner);
    QCOMPARE(runningAfterInner, &outer);
    QCOMPARE(TScriptEngine::GetRunningInstance(), nullptr);
}

void TScriptEngineTest::WithoutHandlersOutputIsDiscardedAndInputKeepsItsValue()
{
    TTestScriptEngine engine;
    QString input = QStringLiteral("default");
    engine.Body = [&](TTestScriptEngine &self, QString &) {
        self.Print(QStringLiteral("text"));
        self.Print(QByteArray("bytes"));
        // Readln takes its argument by reference; with no handler to answer, the value passed in
        // is also the value that comes out.
        self.Readln(input);
        self.DoCallback(std::make_shared<IScriptHostRequest>());
        return true;
    };
    QString out;
    QVERIFY(engine.Run(out));
    QCOMPARE(input, QStringLiteral("default"));
}

void TScriptEngineTest::EventsReachTheirHandlersWithTheEngineAsSender_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain ASCII") << QByteArray("print") << QStringLiteral("print");
    QTest::newRow("two-byte letters") << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                    "e")
                                      << QStringLiteral("Gr\u00fc\u00dfe");
    // Four bytes become one character, which a QString stores as two UTF-16 units.
    QTest::newRow("a character outside the basic plane")
        << QByteArray("\xF0\x9F\x98\x80!") << QStringLiteral("\U0001F600!");
    // Printing nothing still reaches the handler: printed must then hold an empty string before
    // "as text".
    QTest::newRow("nothing") << QByteArray() << QString();
}

void TScriptEngineTest::EventsReachTheirHandlersWithTheEngineAsSender()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TTestScriptEngine engine;
    QStringList printed;
    engine.SetOnPrint([&](IScriptEngine *sender, const QString &value) {
        QCOMPARE(sender, &engine);
        printed.append(value);
    });
    // The handler finds the caller's text in value and changes it in place: "asked" becomes "asked
    // answered".
    engine.SetOnReadln([&](IScriptEngine *sender, QString &value) {
        QCOMPARE(sender, &engine);
        value = value + QStringLiteral(" answered");
    });
    std::shared_ptr<IScriptHostRequest> received;
    engine.SetOnCallback([&](IScriptEngine *sender, const std::shared_ptr<IScriptHostRequest> &data) {
        QCOMPARE(sender, &engine);
        received = data;
    });
    // The events are raised directly, without Run, so they reach their handlers outside a running
    // script too.
    engine.Print(bytes);
    engine.Print(QStringLiteral("as text"));
    QString input = QStringLiteral("asked");
    engine.Readln(input);
    const auto request = std::make_shared<IScriptHostRequest>();
    engine.DoCallback(request);
    QCOMPARE(printed, (QStringList{text, QStringLiteral("as text")}));
    QCOMPARE(input, QStringLiteral("asked answered"));
    // Compares the pointers, so the handler must have received the very same request object and
    // not a copy.
    QCOMPARE(received, request);
}

void TScriptEngineTest::SetMainFileNameLoadsTheFileInItsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("script");
    QTest::newRow("UTF-8 without a mark") << QByteArray("print('Gr\xC3\xBC\xC3\x9F"
                                                        "e \xE2\x82\xAC')\n")
                                          << QStringLiteral("print('Gr\u00fc\u00dfe \u20ac')\n");
    // The length is given because the text contains zero bytes, at the first of which the
    // constructor would otherwise stop: two bytes of mark and three characters of two bytes make
    // 8. The split after \xFE keeps the "a" from joining the escape.
    QTest::newRow("UTF-16 LE with a mark") << QByteArray("\xFF\xFE"
                                                         "a\x00\xE9\x00\n\x00",
                                                         8)
                                           << QStringLiteral("a\u00e9\n");
    QTest::newRow("an empty file") << QByteArray() << QString();
}

void TScriptEngineTest::SetMainFileNameLoadsTheFileInItsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, script);
    QTemporaryDir folder;
    // The path has a folder in it, so the check below shows that GetMainFileName returns the bare
    // name "report.lua".
    const QString fileName = folder.filePath(QStringLiteral("scripts/report.lua"));
    // Opening a file for writing does not create missing folders, so this one has to exist first.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("scripts")));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    TTestScriptEngine engine;
    // An old text is set so that the empty file is a real test: the script must become empty and
    // not stay "old".
    engine.SetScript(QStringLiteral("old"));
    engine.SetMainFileName(fileName);
    QCOMPARE(engine.GetMainFileName(), QStringLiteral("report.lua"));
    QCOMPARE(engine.GetScript(), script);
}

void TScriptEngineTest::SetMainFileNameOfAMissingFileRaisesAndChangesNothing()
{
    QTemporaryDir folder;
    TTestScriptEngine engine;
    engine.SetScript(QStringLiteral("kept"));
    const QString missing = folder.filePath(QStringLiteral("missing.lua"));
    // The message has to name the full path. Script and name are unchanged afterwards, so
    // SetMainFileName must have read the file before it assigns either.
    QVERIFY(RaisedMessage([&] { engine.SetMainFileName(missing); }).contains(missing));
    QCOMPARE(engine.GetScript(), QStringLiteral("kept"));
    QCOMPARE(engine.GetMainFileName(), QString());
}

void TScriptEngineTest::FileFilterOffersTheLanguageThenAllFiles_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("filter");
    QTest::newRow("Pascal Script") << QStringLiteral("Pascal Script Files") << QStringLiteral(".pas")
                                   << QStringLiteral("Pascal Script Files (*.pas)|*.pas|All Files (*.*)|*.*");
    QTest::newRow("Lua") << QStringLiteral("Lua Files") << QStringLiteral(".lua")
                         << QStringLiteral("Lua Files (*.lua)|*.lua|All Files (*.*)|*.*");
    // The extension is put after each asterisk, so ".lua" gives "(*.lua)|*.lua". With both parts
    // empty only the fixed characters remain: " (*)|*|", followed by the entry for all files.
    QTest::newRow("the base's empty answers") << QString() << QString() << QStringLiteral(" (*)|*|All Files (*.*)|*.*");
}

void TScriptEngineTest::FileFilterOffersTheLanguageThenAllFiles()
{
    QFETCH(QString, description);
    QFETCH(QString, ext);
    QFETCH(QString, filter);
    const TTestScriptEngine engine(QStringLiteral("Test"), description, ext);
    QCOMPARE(engine.GetFileFilter(), filter);
}

void TScriptEngineTest::TheBaseAnswersNothingOfALanguage()
{
    TScriptEngine engine;
    QCOMPARE(engine.GetLanguage(), QString());
    QCOMPARE(engine.GetHighlighterClass(), QString());
    QCOMPARE(engine.GetImageResourceName(), QString());
    // The text does contain a line number, 12, but the base knows no message format and answers
    // with the start of the script.
    QCOMPARE(engine.GetErrorRowCol(QStringLiteral("[string \"program\"]:12: error")), (TScriptTextPosition{1, 1}));
    // Each of the three calls gets a fresh "x", so each has to empty the text itself; without
    // that, the later checks would pass on what the first call had left.
    QString out = QStringLiteral("x");
    QVERIFY(!engine.Compile(out));
    QCOMPARE(out, QString());
    out = QStringLiteral("x");
    QVERIFY(!engine.Execute(out));
    QCOMPARE(out, QString());
    out = QStringLiteral("x");
    QVERIFY(!engine.Run(out));
    QCOMPARE(out, QString());
}

// No test here opens a window, so the main function without a GUI is enough and the tests need no
// display.
QTEST_GUILESS_MAIN(TScriptEngineTest)
#include "TScriptEngineTest.moc"
