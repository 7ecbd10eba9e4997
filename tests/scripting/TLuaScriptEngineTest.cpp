/*
 * Runs short Lua scripts through TLuaScriptEngine and checks what reaches the print handler, what
 * Run returns and what text it leaves in the messages. A script goes in by SetScript, its output
 * comes back piece by piece through the SetOnPrint handler during Run, and a failed run leaves
 * either a "Lua error: " text or, after a cancel, "Stopped." The table-driven tests take their
 * rows from the slot of the same name ending in _data. The cancel tests stop a run from another
 * thread or from inside the print handler, and some of them then run a new script on the same
 * engine.
 */
#include "scripting/TLuaScriptEngine.h"

#include "foundation/ECustomException.h"
#include "scripting/LuaUtils.h"

#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Tallowin;

namespace {

// One run of script: the output pieces in order, the result and the messages.
struct TRun
{
    QStringList Pieces;
    bool Result = false;
    QString Messages;
};

TRun RunScript(TLuaScriptEngine &engine, const QString &script)
{
    TRun run;
    engine.SetOnPrint([&run](IScriptEngine *, const QString &value) { run.Pieces.append(value); });
    engine.SetScript(script);
    run.Result = engine.Run(run.Messages);
    // The handler holds a reference to the local run, so it has to go before this function
    // returns; a later Run on the same engine would otherwise append to an object that no longer
    // exists.
    engine.SetOnPrint({});
    return run;
}

} // namespace

// Qt Test calls the private slots in turn and feeds a test from the slot with its name plus _data.
// The tests share no state: each builds its own engine, so they can be reordered or run singly.
class TLuaScriptEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ScriptsPrintAndFailAsLuaDoes_data();
    void ScriptsPrintAndFailAsLuaDoes();
    void OtherValuesPrintWithEightHexadecimalDigits();
    void ErrorPositionsFollowTheBracketRule_data();
    void ErrorPositionsFollowTheBracketRule();
    void ASyntaxErrorNamesItsLine();
    void NothingOfARunSurvivesIntoTheNext();
    void CancelFromAnotherThreadStopsATightLoop();
    void CancelFromThePrintHandlerStopsTheRun();
    void APcallCatchesStoppedOnlyOnce();
    void ACancelStopsAtTheNextCallOrReturn_data();
    void ACancelStopsAtTheNextCallOrReturn();
    void TheLanguageAnswers();
};

void TLuaScriptEngineTest::ScriptsPrintAndFailAsLuaDoes_data()
{
    // The values streamed into a row must follow the order and types of these columns, since
    // QFETCH looks them up by name and type at run time.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("messages");
    // A named empty list gives the row a QStringList to stream. It means that the handler was not
    // called at all, which differs from a call with an empty string.
    const QStringList none;
    // A print call arrives as one piece: the values joined by tabs, with CR LF at the end. Even
    // print() sends that line end, whereas io.write adds nothing to its text.
    QTest::newRow("print values") << "print(1, nil, true)" << QStringList{"1\tnil\ttrue\r\n"} << true << QString();
    QTest::newRow("print nothing") << "print()" << QStringList{"\r\n"} << true << QString();
    QTest::newRow("print strings and false")
        << "print('a', false, 'b c')" << QStringList{"a\tfalse\tb c\r\n"} << true << QString();
    QTest::newRow("one piece per call") << "print(1) print(2)" << QStringList{"1\r\n", "2\r\n"} << true << QString();
    QTest::newRow("io.write nothing") << "io.write()" << none << true << QString();
    QTest::newRow("io.write empty text") << "io.write('')" << none << true << QString();
    QTest::newRow("io.write joins") << "io.write(1, \"a\")" << QStringList{"1a"} << true << QString();
    QTest::newRow("UTF-8 text") << "print('Gr\u00fc\u00dfe')" << QStringList{"Gr\u00fc\u00dfe\r\n"} << true
                                << QString();
    QTest::newRow("0.1") << "print(0.1)" << QStringList{"0.1\r\n"} << true << QString();
    QTest::newRow("1e15") << "print(1e15)" << QStringList{"1e+15\r\n"} << true << QString();
    // Numbers print with up to 14 significant digits. 2^53 is 9007199254740992, which rounds to
    // 9.0071992547410e+15 and loses its trailing zero. 1e15 above needs 16 digits, so it also
    // switches to the exponent form.
    QTest::newRow("2^53") << "print(2^53)" << QStringList{"9.007199254741e+15\r\n"} << true << QString();
    QTest::newRow("integral number") << "print(10 / 2)" << QStringList{"5\r\n"} << true << QString();
    // error adds the position of its caller, here the third line of the chunk, which Lua names
    // [string "program"]. Level 0 in the next row suppresses the position, so just the prefix and
    // the text remain.
    QTest::newRow("error on line 3") << "local x = 1\nx = x + 1\nerror(\"x\")" << none << false
                                     << "Lua error: [string \"program\"]:3: x";
    QTest::newRow("error without position") << "error('plain', 0)" << none << false << "Lua error: plain";
    // What scripts of Lua 5.0 rely on and 5.1 keeps.
    QTest::newRow("table.getn") << "print(table.getn({1, 2, 3}))" << QStringList{"3\r\n"} << true << QString();
    QTest::newRow("string.gfind") << "for w in string.gfind('ab cd', '%a+') do io.write(w) end"
                                  << QStringList{"ab", "cd"} << true << QString();
    QTest::newRow("unpack") << "print(unpack({1, 2}))" << QStringList{"1\t2\r\n"} << true << QString();
    QTest::newRow("loadstring") << "print(loadstring('return 5')())" << QStringList{"5\r\n"} << true << QString();
    QTest::newRow("math.mod") << "print(math.mod(7, 3))" << QStringList{"1\r\n"} << true << QString();
    // Lua 5.1 fills the old arg table only for a vararg function whose body does not itself use
    // the three dots, so f must read arg.n and nothing else.
    QTest::newRow("arg") << "local function f(...) return arg.n end print(f(1, 2))" << QStringList{"2\r\n"} << true
                         << QString();
    // What 5.1 no longer has: Lua's own errors.
    QTest::newRow("5.0 table loop") << "for k, v in {1} do end" << none << false
                                    << "Lua error: [string \"program\"]:1: attempt to call a table value";
    QTest::newRow("table.setn") << "table.setn({}, 1)" << none << false
                                << "Lua error: [string \"program\"]:1: 'setn' is obsolete";
    // io.write puts no separator between its arguments, so two type names and the upper-case
    // letter run together.
    QTest::newRow("libraries are open") << "io.write(type(debug.traceback), type(math.floor), string.upper('x'))"
                                        << QStringList{"functionfunctionX"} << true << QString();
}

void TLuaScriptEngineTest::ScriptsPrintAndFailAsLuaDoes()
{
    QFETCH(QString, script);
    QFETCH(QStringList, pieces);
    QFETCH(bool, result);
    QFETCH(QString, messages);
    TLuaScriptEngine engine;
    const TRun run = RunScript(engine, script);
    // The messages are compared first because QCOMPARE leaves the test at the first difference; a
    // script that fails unexpectedly then shows its Lua error instead of a bare true or false.
    QCOMPARE(run.Messages, messages);
    QCOMPARE(run.Result, result);
    QCOMPARE(run.Pieces, pieces);
}

// The digits come from an address and change from run to run, so patterns check the form: the type
// name, then exactly eight upper-case digits. print and io.write must agree on it.
void TLuaScriptEngineTest::OtherValuesPrintWithEightHexadecimalDigits()
{
    TLuaScriptEngine engine;
    const TRun run = RunScript(engine, QStringLiteral("print({}) io.write(print)"));
    QVERIFY(run.Result);
    // This check has to precede the indexing below; when it fails the test returns before touching
    // pieces that do not exist.
    QCOMPARE(run.Pieces.size(), 2);
    QVERIFY2(QRegularExpression(QStringLiteral("^table: [0-9A-F]{8}\r\n$")).match(run.Pieces[0]).hasMatch(),
             qPrintable(run.Pieces[0]));
    QVERIFY2(QRegularExpression(QStringLiteral("^function: [0-9A-F]{8}$")).match(run.Pieces[1]).hasMatch(),
             qPrintable(run.Pieces[1]));
}

void TLuaScriptEngineTest::ErrorPositionsFollowTheBracketRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line");
    QTest::newRow("positioned") << "Lua error: [string \"program\"]:3: x" << 3;
    QTest::newRow("blanks around the line") << "[string \"program\"]: 17 : x" << 17;
    QTest::newRow("no bracket") << "Stopped." << 1;
    QTest::newRow("no colon after it") << "[string \"program\"]:12" << 1;
    QTest::newRow("not a number") << "[string \"program\"]:abc: x" << 1;
    QTest::newRow("zero") << "[string \"program\"]:0: x" << 1;
    QTest::newRow("negative") << "[string \"program\"]:-4: x" << 1;
}

void TLuaScriptEngineTest::ErrorPositionsFollowTheBracketRule()
{
    QFETCH(QString, message);
    QFETCH(int, line);
    TLuaScriptEngine engine;
    // The first member is 1 in every row. The engine has run nothing here, so the position has to
    // come from the message text alone.
    QCOMPARE(engine.GetErrorRowCol(message), (TScriptTextPosition{1, line}));
}

void TLuaScriptEngineTest::ASyntaxErrorNamesItsLine()
{
    TLuaScriptEngine engine;
    QString script;
    for (int i = 1; i < 12; ++i)
        script += QStringLiteral("print(%1)\n").arg(i);
    script += QStringLiteral("x = = 1\n");
    const TRun run = RunScript(engine, script);
    QVERIFY(!run.Result);
    // Just the start is compared, because the rest is the wording of Lua's parser.
    QVERIFY2(run.Messages.startsWith(QStringLiteral("Lua error: [string \"program\"]:12:")), qPrintable(run.Messages));
    QVERIFY(run.Pieces.isEmpty()); // nothing runs of a chunk that does not load
    QCOMPARE(engine.GetErrorRowCol(run.Messages), (TScriptTextPosition{1, 12}));
}

void TLuaScriptEngineTest::NothingOfARunSurvivesIntoTheNext()
{
    TLuaScriptEngine engine;
    // One name is a new global and the other a field added to a library table. The second shows
    // that the libraries are rebuilt too, not merely the globals.
    QVERIFY(RunScript(engine, QStringLiteral("kept = 42 string.extra = 1")).Result);
    const TRun next = RunScript(engine, QStringLiteral("print(kept, string.extra)"));
    QVERIFY(next.Result);
    QCOMPARE(next.Pieces, QStringList{QStringLiteral("nil\tnil\r\n")});
}

void TLuaScriptEngineTest::CancelFromAnotherThreadStopsATightLoop()
{
    TLuaScriptEngine engine;
    std::atomic<bool> done = false;
    std::thread canceller([&engine, &done] {
        // A cancel sent before the run has begun could be lost, so the thread waits until this
        // engine is the running one. The done flag lets it leave the wait if the run ended before
        // it was ever seen.
        while (TScriptEngine::GetRunningInstance() != &engine && !done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.Cancel();
    });
    // The loop makes no calls and prints nothing, so the stop has to interrupt plain instructions.
    const TRun run = RunScript(engine, QStringLiteral("while true do end"));
    done = true;
    // The join comes before any check: a failing QVERIFY returns from the test, and destroying a
    // thread that is still joinable ends the process. It also keeps the engine alive until Cancel
    // has been called.
    canceller.join();
    QVERIFY(!run.Result);
    QCOMPARE(run.Messages, QStringLiteral("Stopped."));
    // The next run starts afresh.
    const TRun next = RunScript(engine, QStringLiteral("for i = 1, 100000 do end print('ok')"));
    QVERIFY(next.Result);
    QCOMPARE(next.Pieces, QStringList{QStringLiteral("ok\r\n")});
}

void TLuaScriptEngineTest::CancelFromThePrintHandlerStopsTheRun()
{
    TLuaScriptEngine engine;
    int printed = 0;
    engine.SetOnPrint([&printed](IScriptEngine *sender, const QString &) {
        // Cancel is called here on the thread that is inside Run. The count stays at 3 because the
        // stop arrives before a fourth print can reach the handler.
        if (++printed == 3)
            sender->Cancel();
    });
    engine.SetScript(QStringLiteral("while true do print(1) end"));
    QString messages;
    QVERIFY(!engine.Run(messages));
    QCOMPARE(messages, QStringLiteral("Stopped."));
    QCOMPARE(printed, 3);
}

void TLuaScriptEngineTest::APcallCatchesStoppedOnlyOnce()
{
    TLuaScriptEngine engine;
    // The pcall catches the first "Stopped."; the next hook event raises it again, before the
    // script's second print.
    engine.SetScript(QStringLiteral("local ok, e = pcall(function() while true do print('go') end end)\n"
                                    "io.write('caught ', e)\n"
                                    "print('after')"));
    QStringList pieces;
    engine.SetOnPrint([&pieces](IScriptEngine *sender, const QString &value) {
        pieces.append(value);
        if (value == QStringLiteral("go\r\n"))
            sender->Cancel();
    });
    QString messages;
    QVERIFY(!engine.Run(messages));
    QCOMPARE(messages, QStringLiteral("Stopped."));
    // Whether "caught " still gets out is left open; the test fixes just the first piece and the
    // absence of "after".
    QCOMPARE(pieces.first(), QStringLiteral("go\r\n"));
    QVERIFY(!pieces.contains(QStringLiteral("after\r\n")));
    // The request stays set after the run has ended and is dropped when the next Run starts, as
    // the script below shows.
    QVERIFY(engine.CancelRequested());
    // The next run is not cancelled.
    engine.SetOnPrint({});
    engine.SetScript(QStringLiteral("local s = 0 for i = 1, 10000 do s = s + i end"));
    QVERIFY(engine.Run(messages));
    // messages still held "Stopped." from the first run, so this also checks that Run empties it
    // on success.
    QCOMPARE(messages, QString());
}

void TLuaScriptEngineTest::ACancelStopsAtTheNextCallOrReturn_data()
{
    // The print handler cancels when it is handed "stop" and fails when it is handed "fail" (after
    // cancelling): the stop comes at the return from that print, or at the very next call or
    // return once a pcall has caught it.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("messages");
    const QString stopped = QStringLiteral("Stopped.");
    QTest::newRow("at the return from print")
        << "print('stop') print('after')" << QStringList{"stop\r\n"} << false << stopped;
    // The stop raised at the return from print becomes pcall's false result. It is raised again
    // before io.write can output that result, so "false" never appears among the pieces.
    QTest::newRow("a pcall of print catches it, its own return stops")
        << "local ok = pcall(print, 'stop') io.write(tostring(ok))" << QStringList{"stop\r\n"} << false << stopped;
    QTest::newRow("after a pcall of a function, at the next call")
        << "local ok = pcall(function() print('stop') end) local n = 1 + 1 io.write('after')" << QStringList{"stop\r\n"}
        << false << stopped;
    // Nothing in the loop calls or returns. If the stop waited for such an event after the pcall,
    // this row would never end.
    QTest::newRow("after a loop of instructions only")
        << "local ok = pcall(function() print('stop') end)\nlocal n = 0\nwhile true do n = n + 1 end"
        << QStringList{"stop\r\n"} << false << stopped;
    // The handler's exception reaches the script as an error that pcall can catch, but the cancel
    // made before it still decides the outcome: the message is "Stopped." and not the exception's
    // text.
    QTest::newRow("a failing print that cancelled, caught by a pcall")
        << "local ok, e = pcall(print, 'fail') print('after')" << QStringList{"fail\r\n"} << false << stopped;
    // In Lua 5.1 a hook belongs to one thread, and resume turns an error inside the coroutine into
    // a false result. The main thread therefore has to be stopped in its own right.
    QTest::newRow("a coroutine's print, at the return from resume")
        << "local co = coroutine.create(function() print('stop') end)\nlocal ok = coroutine.resume(co)\n"
           "print('after')"
        << QStringList{"stop\r\n"} << false << stopped;
    // The script overwrites the registry entry under LuaMainThreadKey with a file handle. Stopping
    // must not depend on that entry still holding what the engine put there.
    QTest::newRow("the main thread's entry replaced by the script")
        << QStringLiteral("debug.getregistry()['%1'] = io.stdout\nprint('stop')\nprint('after')")
               .arg(QLatin1String(LuaMainThreadKey))
        << QStringList{"stop\r\n"} << false << stopped;
    // A hook the script set itself replaces the one that stops it: the run goes on to its end.
    QTest::newRow("the script's own hook") << "debug.sethook(function() end, 'l')\nprint('stop')\nprint('after')"
                                           << QStringList{"stop\r\n", "after\r\n"} << true << QString();
}

void TLuaScriptEngineTest::ACancelStopsAtTheNextCallOrReturn()
{
    QFETCH(QString, script);
    QFETCH(QStringList, pieces);
    QFETCH(bool, result);
    QFETCH(QString, messages);
    TLuaScriptEngine engine;
    QStringList printed;
    engine.SetOnPrint([&printed](IScriptEngine *sender, const QString &value) {
        printed.append(value);
        if (value == QStringLiteral("stop\r\n") || value == QStringLiteral("fail\r\n"))
            sender->Cancel();
        // Cancel has already run by now, so a "fail" value does both: it requests the stop and
        // then makes the print call itself fail.
        if (value == QStringLiteral("fail\r\n"))
            throw ECustomException(QStringLiteral("The output page is gone"));
    });
    engine.SetScript(script);
    QString actual;
    QCOMPARE(engine.Run(actual), result);
    QCOMPARE(actual, messages);
    QCOMPARE(printed, pieces);
}

void TLuaScriptEngineTest::TheLanguageAnswers()
{
    TLuaScriptEngine engine;
    QCOMPARE(engine.GetLanguage(), QStringLiteral("Lua"));
    QCOMPARE(engine.GetDefaultExt(), QStringLiteral(".lua"));
    QCOMPARE(engine.GetFileFilter(), QStringLiteral("Lua Files (*.lua)|*.lua|All Files (*.*)|*.*"));
    QCOMPARE(engine.GetImageResourceName(), QStringLiteral("LUA_BMP"));
    QCOMPARE(engine.GetHighlighterClass(), QStringLiteral("TSynLuaSyn"));
    // The text put in beforehand shows that Compile empties the messages even though it returns
    // false.
    QString messages = QStringLiteral("x");
    QVERIFY(!engine.Compile(messages));
    QCOMPARE(messages, QString());
}

// Starts the tests with a QCoreApplication, so they need no display. The moc output is included
// below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TLuaScriptEngineTest)
#include "TLuaScriptEngineTest.moc"
