// The Pascal Script engine: its answers, the messages of a run in their fixed forms, the positions
// they name, included files, cancelling, the order of its import units, and the debugger interface
// driven through the run's events.
#include "scripting/TPasScriptEngine.h"

#include "platform/pascalscript/TPSCompiler.h"
#include "platform/pascalscript/TPSExec.h"
#include "platform/pascalscript/TPSImportStandIns.h"
#include "platform/pascalscript/TPSImport_Classes.h"
#include "platform/pascalscript/TPSImport_DB.h"
#include "platform/pascalscript/TPSImport_DateUtils.h"
#include "platform/pascalscript/TPSScriptDebugger.h"
#include "scripting/TPSImport_SQLite.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <typeindex>

using namespace Tallowin;

namespace {

/// The engine with a writeln and a Mark that records what the script did.
class TTestPasEngine : public TPasScriptEngine
{
public:
    // Each Mark call of a script appends here and nothing empties the list between runs, so a test
    // that runs one engine twice sees both runs in a row, such as "x", "x" after two Execute
    // calls.
    QStringList Marks;

protected:
    // Mark becomes a procedure that scripts can call. The lambda captures this and writes to
    // Marks, so the registration must not be used after the engine is gone.
    void RegisterFunctions(TPSScriptDebugger &, TPSCompiler &compiler) override
    {
        compiler.AddFunction(QStringLiteral("procedure Mark(const s: string)"),
                             [this](TPSCallContext &ctx) { Marks << ctx.Str(0); });
    }
};

/// The included file the tests put beside the test executable.
const QString IncludeName = QStringLiteral("TPasScriptEngineTest.inc");

// A function and not a constant like IncludeName, because applicationDirPath() needs the
// QCoreApplication, which does not exist yet while constants are initialised.
QString IncludePath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + IncludeName;
}

} // namespace

// QTest calls initTestCase once before the tests and cleanupTestCase once after them; a slot
// ending in _data fills the rows for the slot of the same name. Each test makes its own engine, so
// the include file on disk is the one thing they share.
class TPasScriptEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void AnswersForItsLanguage();
    void ListsItsImportUnitsInOrder();
    void LoadsAFileWithoutNamingIt();
    void ReportsARun_data();
    void ReportsARun();
    void CompilesAndExecutesApart();
    void FindsTheRowAndColumnOfAMessage_data();
    void FindsTheRowAndColumnOfAMessage();
    void CancelFromALineHandlerStopsTheRun();
    void StopsAtBreakpointsAndSteps_data();
    void StopsAtBreakpointsAndSteps();
    void ShowsBreakpointsAndThePausedPlace();
    void ReportsItsStatusAndCode();
};

void TPasScriptEngineTest::initTestCase()
{
    QFile include(IncludePath());
    // A failure here keeps QTest from running the tests at all, which is right because some rows
    // of ReportsARun need the file.
    QVERIFY(include.open(QIODevice::WriteOnly | QIODevice::Truncate));
    include.write("procedure Fail;\nvar\n  B: Integer;\nbegin\n  B := 1 div B;\nend;\n\n"
                  "procedure Hello;\nbegin\n  Mark('hello');\nend;\n");
}

void TPasScriptEngineTest::cleanupTestCase()
{
    QFile::remove(IncludePath());
}

void TPasScriptEngineTest::AnswersForItsLanguage()
{
    TPasScriptEngine engine;
    QCOMPARE(engine.GetLanguage(), QStringLiteral("Pascal Script"));
    QCOMPARE(engine.GetDefaultExt(), QStringLiteral(".pas"));
    QCOMPARE(engine.GetFileFilter(), QStringLiteral("Pascal Script Files (*.pas)|*.pas|All Files (*.*)|*.*"));
    QCOMPARE(engine.GetImageResourceName(), QStringLiteral("PNG_PASCAL_SCRIPT"));
    QCOMPARE(engine.GetHighlighterClass(), QStringLiteral("TSynPasSyn"));
}

void TPasScriptEngineTest::ListsItsImportUnitsInOrder()
{
    TPasScriptEngine engine;
    // std::type_index is used because std::type_info can't be copied into a vector. The comparison
    // below covers length and order, so an added, dropped or swapped unit fails it.
    const std::vector<std::type_index> expected{
        typeid(TPSDllPlugin),       typeid(TPSImport_Classes),  typeid(TPSImport_DateUtils),
        typeid(TPSImport_Controls), typeid(TPSImport_StdCtrls), typeid(TPSImport_Forms),
        typeid(TPSImport_ComObj),   typeid(TPSImport_DB),       typeid(TPSImport_SQLite)};
    std::vector<std::type_index> plugins;
    // typeid of the dereferenced pointer gives the class of the object itself, while
    // typeid(plugin) would give the same pointer type for each entry.
    for (TPSPlugin *plugin : engine.ScriptComponent().Plugins)
        plugins.emplace_back(typeid(*plugin));
    QVERIFY(plugins == expected);
}

void TPasScriptEngineTest::LoadsAFileWithoutNamingIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hello.pas"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("begin\n  Mark('from file');\nend.\n");
    // Closing writes the buffered text to disk before the engine reads the file.
    file.close();
    TTestPasEngine engine;
    engine.SetMainFileName(path);
    QCOMPARE(engine.GetScript(), QStringLiteral("begin\n  Mark('from file');\nend.\n"));
    // This engine takes over the text but keeps the main file name empty, unlike
    // TTestScriptEngine, which reports "report.lua" after loading a file of that name.
    QCOMPARE(engine.GetMainFileName(), QString());
    QString messages;
    QVERIFY(engine.Run(messages));
    QCOMPARE(engine.Marks, QStringList{"from file"});
}

void TPasScriptEngineTest::ReportsARun_data()
{
    // The line and col columns hold what GetErrorRowCol must find in one line of the messages: the
    // first after a success, the last after a failure. They are 1 and 1 where that line names no
    // position.
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("ok");
    // A regular expression of the whole messages text; "<N>" stands for a byte-code position.
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("col");

    QTest::newRow("an empty script") << "" << true << "Succesfully compiled\r\nSuccesfully executed\r\n"
                                     << QStringList() << 1 << 1;
    // Marks stays empty although Mark('a') stands before the faulty line, since the whole script
    // must compile before its first statement runs.
    QTest::newRow("a compile error on line 3 runs nothing")
        << "begin\n  Mark('a');\n  X := 1;\nend." << false << "\\[Error\\] \\(3:3\\): Unknown identifier 'X'\r\n"
        << QStringList() << 3 << 3;
    // The hint comes ahead of the success lines, so it is the first line of the messages, and its
    // 3:3 is the place where Unused is declared.
    QTest::newRow("hints and warnings before success")
        << "function F: Integer;\nvar\n  Unused: Integer;\nbegin\n  Result := 1;\nend;\n\nbegin\n  Mark('b');\nend."
        << true
        << "\\[Hint\\] \\(3:3\\): Variable 'Unused' never used\r\nSuccesfully compiled\r\nSuccesfully executed\r\n"
        << QStringList{"b"} << 3 << 3;
    QTest::newRow("a run-time error in the main block")
        << "var\n  A, B: Integer;\nbegin\n  A := 1 div B;\nend." << false
        << "Succesfully compiled\r\n\\[Runtime error\\] \\(4:3\\), bytecode\\(0:<N>\\): Division by zero\\.\r\n"
        << QStringList() << 4 << 3;
    // Lines are counted within the included file and its name stands before the parenthesis. Hello
    // runs first, so its mark is kept although Fail then ends the run. The name is escaped because
    // its dot would otherwise match any character.
    QTest::newRow("a run-time error in an included file")
        << "{$I " + IncludeName + "}\nbegin\n  Hello;\n  Fail;\nend." << false
        << "Succesfully compiled\r\n\\[Runtime error\\] " + QRegularExpression::escape(IncludeName) +
               "\\(5:3\\), bytecode\\(1:<N>\\): Division by zero\\.\r\n"
        << QStringList{"hello"} << 5 << 3;
    QTest::newRow("an include found beside the executable") << "{$I " + IncludeName + "}\nbegin\n  Hello;\nend." << true
                                                            << "Succesfully compiled\r\nSuccesfully executed\r\n"
                                                            << QStringList{"hello"} << 1 << 1;
    QTest::newRow("a missing include") << "{$I no_such_file.inc}\nbegin\n  Mark('c');\nend." << false
                                       << "\\[Error\\] \\(1:1\\): File not found: 'no_such_file\\.inc'\r\n"
                                       << QStringList() << 1 << 1;
    // The text passed to Create appears as it is, with no full stop added, and the position is
    // that of the raise statement.
    QTest::newRow("an exception of the script")
        << "begin\n  Mark('d');\n  raise Exception.Create('went wrong');\nend." << false
        << "Succesfully compiled\r\n\\[Runtime error\\] \\(3:3\\), bytecode\\(0:<N>\\): went wrong\r\n"
        << QStringList{"d"} << 3 << 3;
}

void TPasScriptEngineTest::ReportsARun()
{
    QFETCH(QString, script);
    QFETCH(bool, ok);
    QFETCH(QString, messages);
    QFETCH(QStringList, marks);
    QFETCH(int, line);
    QFETCH(int, col);
    TTestPasEngine engine;
    engine.SetScript(script);
    QString actual;
    QCOMPARE(engine.Run(actual), ok);
    // The pattern is anchored at both ends, so a surplus line before or after the expected ones
    // fails the test. QFETCH made messages a local copy, so replacing "<N>" in it leaves the row
    // untouched.
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(messages.replace(QStringLiteral("<N>"), QStringLiteral("\\d+"))));
    QVERIFY2(pattern.match(actual).hasMatch(), qPrintable(actual));
    QCOMPARE(engine.Marks, marks);
    // The messages end in a line break; without SkipEmptyParts the last entry would be an empty
    // string and the position of a failure would never be found.
    const QStringList lines = actual.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A run-time error follows "Succesfully compiled", so a failure is looked up in the last line.
    // A hint precedes that text, so a success is looked up in the first.
    const TScriptTextPosition position = engine.GetErrorRowCol(ok ? lines.first() : lines.last());
    QCOMPARE(position.Line, line);
    QCOMPARE(position.Char, col);
}

void TPasScriptEngineTest::CompilesAndExecutesApart()
{
    TTestPasEngine engine;
    QString messages;
    QVERIFY(!engine.Execute(messages)); // nothing compiled yet
    // Only the end is compared, which leaves open what the message puts before this sentence.
    QVERIFY2(messages.endsWith(QStringLiteral("The script has not been compiled.\r\n")), qPrintable(messages));
    engine.SetScript(QStringLiteral("begin\n  Mark('x');\nend."));
    QVERIFY(engine.Compile(messages));
    // The variable still held the error from above, so an exact match also shows that Compile
    // replaces the text and does not append to it.
    QCOMPARE(messages, QStringLiteral("Succesfully compiled\r\n"));
    QVERIFY(engine.Marks.isEmpty());
    QVERIFY(engine.Execute(messages));
    // One compilation serves several executions. The messages then hold a single line, because
    // Execute starts them anew as well.
    QVERIFY(engine.Execute(messages));
    QCOMPARE(messages, QStringLiteral("Succesfully executed\r\n"));
    QCOMPARE(engine.Marks, (QStringList{"x", "x"}));
}

void TPasScriptEngineTest::FindsTheRowAndColumnOfAMessage_data()
{
    // Anything that does not give two positive numbers in parentheses falls back to 1:1, so a
    // caller gets a usable position for each of these texts.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("col");
    QTest::newRow("no parentheses") << "Succesfully compiled" << 1 << 1;
    QTest::newRow("closing before opening") << ")(3:4" << 1 << 1;
    // Rows count from 1, so a 0 makes the whole position invalid; the valid column 5 is not kept.
    QTest::newRow("a row of 0") << "(0:5)" << 1 << 1;
    QTest::newRow("a negative column") << "(3:-2)" << 1 << 1;
    QTest::newRow("not numbers") << "(a:b)" << 1 << 1;
    QTest::newRow("no colon") << "[Error] (3): x" << 1 << 1;
    QTest::newRow("a compiler message") << "[Error] (3:5): Unknown identifier 'X'" << 3 << 5;
    QTest::newRow("blanks around the numbers") << "( 12 : 4 )" << 12 << 4;
    // With two pairs of parentheses the first one counts: 7:2 is the place in the source, while
    // 1:4 belongs to the byte code.
    QTest::newRow("a run-time error of an included file")
        << "[Runtime error] util.inc(7:2), bytecode(1:4): Division by zero." << 7 << 2;
}

void TPasScriptEngineTest::FindsTheRowAndColumnOfAMessage()
{
    QFETCH(QString, message);
    QFETCH(int, line);
    QFETCH(int, col);
    TPasScriptEngine engine;
    const TScriptTextPosition position = engine.GetErrorRowCol(message);
    QCOMPARE(position.Line, line);
    QCOMPARE(position.Char, col);
}

void TPasScriptEngineTest::CancelFromALineHandlerStopsTheRun()
{
    TTestPasEngine engine;
    QList<int> rows;
    // The handler is called before its line executes. Row 2 is noted and Mark('a') runs; row 3 is
    // noted and Cancel ends the run before Mark('b'). That gives rows 2 and 3 but the single mark
    // "a".
    engine.SetOnLineInfo([&](IScriptEngine *sender, const QString &, int, int row, int) {
        // QCOMPARE wants both sides of one type, hence the cast. Inside a lambda a failed check
        // leaves only the lambda; the test is still counted as failed, but its body goes on.
        QCOMPARE(sender, static_cast<IScriptEngine *>(&engine));
        rows << row;
        if (row == 3)
            engine.Cancel();
    });
    engine.SetScript(QStringLiteral("begin\n  Mark('a');\n  Mark('b');\n  Mark('c');\nend."));
    QString messages;
    QVERIFY(!engine.Run(messages));
    // The request stays readable after the run has ended, so a caller can tell a cancelled run
    // from one that failed by itself.
    QVERIFY(engine.CancelRequested());
    QVERIFY2(QRegularExpression(QStringLiteral("^Succesfully compiled\r\n\\[Runtime error\\] \\(3:3\\), "
                                               "bytecode\\(0:\\d+\\): Stopped\\.\r\n$"))
                 .match(messages)
                 .hasMatch(),
             qPrintable(messages));
    QCOMPARE(engine.Marks, QStringList{"a"});
    QCOMPARE(rows, (QList<int>{2, 3}));
    // The next run starts afresh.
    engine.SetOnLineInfo(nullptr);
    // With the handler removed, nothing cancels at row 3 again. That this run gets through shows
    // the old request no longer counts, and its three marks follow the "a" of the first run.
    QVERIFY(engine.Run(messages));
    QCOMPARE(engine.Marks, (QStringList{"a", "a", "b", "c"}));
}

namespace {

// Two calls deep: the main block calls Outer (line 14), Outer calls Inner (line 10).
const char *DebugScript = "var\n"                          // 1
                          "  G: Integer;\n"                // 2
                          "procedure Inner(A: Integer);\n" // 3
                          "var L: Integer;\n"              // 4
                          "begin\n"                        // 5
                          "  L := A + 1;\n"                // 6
                          "  G := L;\n"                    // 7
                          "end;\n"                         // 8
                          "procedure Outer;\n"             // 9
                          "begin\n"                        // 10
                          "  Inner(2);\n"                  // 11
                          "end;\n"                         // 12
                          "begin\n"                        // 13
                          "  { a comment }\n"              // 14
                          "  Outer;\n"                     // 15
                          "  G := G + 1;\n"                // 16
                          "end.\n";                        // 17

/// The place the run is paused at, as "Proc@line/stack count".
QString PausedPlace(const IScriptDebugger &debugger)
{
    // The innermost call is the last entry and index 0 is the main block. The result of
    // GetStackInfo is used without a null check, so call this only while a run is paused and the
    // stack has an entry.
    const int count = debugger.GetStackInfoCount();
    const std::shared_ptr<ILineInfo> place = debugger.GetStackInfo(count - 1);
    return QStringLiteral("%1@%2/%3").arg(place->GetProc()).arg(place->GetLine()).arg(count);
}

} // namespace

void TPasScriptEngineTest::StopsAtBreakpointsAndSteps_data()
{
    QTest::addColumn<int>("breakpoint");
    // One action at each pause, in turn: "over", "into" or "resume".
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("places");
    QTest::newRow("step over in the main block")
        << 15 << QStringList{"over", "resume"} << QStringList{"(main)@15/1", "(main)@16/1"};
    QTest::newRow("trace into two calls")
        << 15 << QStringList{"into", "into", "resume"} << QStringList{"(main)@15/1", "Outer@11/2", "Inner@6/3"};
    QTest::newRow("step over inside a procedure")
        << 6 << QStringList{"over", "over", "resume"} << QStringList{"Inner@6/3", "Inner@7/3", "(main)@16/1"};
}

void TPasScriptEngineTest::StopsAtBreakpointsAndSteps()
{
    QFETCH(int, breakpoint);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, places);
    TPasScriptEngine engine;
    IScriptDebugger &debugger = engine;
    QStringList seen;
    // The handler is called while the run is paused and has to pick one way to go on, or the pause
    // would last. When the actions run out it resumes, so an unexpected extra pause shows up as a
    // surplus place in seen and does not hang the test.
    debugger.SetOnIdle([&](IScriptEngine *) {
        seen << PausedPlace(debugger);
        const QString action = actions.isEmpty() ? QStringLiteral("resume") : actions.takeFirst();
        if (action == u"over")
            debugger.StepOver();
        else if (action == u"into")
            debugger.TraceInto();
        else
            debugger.Resume();
    });
    // An empty file name means the main script. The breakpoint is set before the script is, and
    // has to survive both SetScript and the compilation within Run.
    debugger.SetBreakPoint(QString(), breakpoint);
    engine.SetScript(QString::fromLatin1(DebugScript));
    QString messages;
    QVERIFY2(engine.Run(messages), qPrintable(messages));
    QCOMPARE(seen, places);
}

void TPasScriptEngineTest::ShowsBreakpointsAndThePausedPlace()
{
    TPasScriptEngine engine;
    IScriptDebugger &debugger = engine;
    QStringList seen;
    // No idle handler is set in this test, so the run goes on by itself once this handler returns;
    // the debugger has to be questioned inside it.
    debugger.SetOnBreakPoint([&](IScriptEngine *, const QString &fileName, int, int row, int) {
        seen << QStringLiteral("break %1%2").arg(fileName).arg(row);
        QCOMPARE(debugger.GetStatus(), TDebuggerStatus::dsPaused);
        QCOMPARE(debugger.GetDebugMode(), TDebugMode::dmPaused);
        if (row != 6)
            return;
        for (int i = 0; i < debugger.GetStackInfoCount(); ++i) {
            const std::shared_ptr<ILineInfo> place = debugger.GetStackInfo(i);
            seen << QStringLiteral("%1 %2@%3").arg(i).arg(place->GetProc()).arg(place->GetLine());
        }
        // An index equal to the count is one past the end and yields null, not an exception.
        QVERIFY(!debugger.GetStackInfo(debugger.GetStackInfoCount()));
        QStringList names;
        for (int i = 0; i < debugger.GetLocalVarCount(); ++i)
            names << debugger.GetLocalVars(i);
        // The bars keep the three groups apart in one string: "L | A | Application G" reads as
        // locals, parameters and globals. Application is listed although the script itself
        // declares only G.
        names << QStringLiteral("|");
        for (int i = 0; i < debugger.GetLocalParamCount(); ++i)
            names << debugger.GetLocalParams(i);
        names << QStringLiteral("|");
        for (int i = 0; i < debugger.GetGlobalVarCount(); ++i)
            names << debugger.GetGlobalVars(i);
        seen << names.join(QLatin1Char(' '));
        // A is 2 because Outer calls Inner(2). An unknown name gives an error text in place of a
        // value, so a caller needs no exception handling here.
        seen << debugger.GetVarContents(QStringLiteral("A")) + QLatin1Char(' ') +
                    debugger.GetVarContents(QStringLiteral("Nothing"));
    });
    debugger.SetBreakPoint(QString(), 7);
    QCOMPARE(debugger.GetBreakPointCount(), 1);
    QVERIFY(debugger.HasBreakPoint(QString(), 7));
    QVERIFY(!debugger.GetBreakPoint(1));
    engine.SetScript(QString::fromLatin1(DebugScript));
    QString messages;
    QVERIFY(engine.Compile(messages));
    const std::shared_ptr<ILineInfo> breakpoint = debugger.GetBreakPoint(0);
    QCOMPARE(breakpoint->GetFileName(), QString());
    QCOMPARE(breakpoint->GetLine(), 7);
    QCOMPARE(breakpoint->GetProc(), QStringLiteral("Inner"));
    QVERIFY(engine.Execute(messages));
    // Moved to line 6, it stops there on the next run.
    breakpoint->SetLine(6);
    // The object returned by GetBreakPoint is tied to the debugger's own entry, so SetLine on it
    // moves the breakpoint itself: 6 is now set and 7 is free.
    QCOMPARE(debugger.GetBreakPoint(0)->GetLine(), 6);
    QVERIFY(!debugger.HasBreakPoint(QString(), 7));
    QVERIFY(engine.Execute(messages));
    QCOMPARE(seen, (QStringList{"break 7", "break 6", "0 (main)@15", "1 Outer@11", "2 Inner@6", "L | A | Application G",
                                "2 Unknown identifier 'Nothing'"}));
    debugger.ClearBreakPoint(QString(), 6);
    QCOMPARE(debugger.GetBreakPointCount(), 0);
    // Two breakpoints are set so that ClearBreakPoints has to remove more than the first.
    debugger.SetBreakPoint(QString(), 15);
    debugger.SetBreakPoint(QString(), 16);
    debugger.ClearBreakPoints();
    QCOMPARE(debugger.GetBreakPointCount(), 0);
}

void TPasScriptEngineTest::ReportsItsStatusAndCode()
{
    TPasScriptEngine engine;
    IScriptDebugger &debugger = engine;
    // Until a script has compiled there is no code, so the status is dsNotLoaded and the
    // disassembly is empty.
    QCOMPARE(debugger.GetStatus(), TDebuggerStatus::dsNotLoaded);
    QCOMPARE(debugger.GetDisassembly(), QString());
    engine.SetScript(QString::fromLatin1(DebugScript));
    QString messages;
    QVERIFY(engine.Compile(messages));
    QCOMPARE(debugger.GetStatus(), TDebuggerStatus::dsLoaded);
    QCOMPARE(debugger.GetDebugMode(), TDebugMode::dmRun);
    QVERIFY(!debugger.GetDisassembly().isEmpty());
    QVERIFY(debugger.IsExecutableLine(QString(), 6));
    QVERIFY(debugger.IsExecutableLine(QString(), 15));
    QVERIFY(!debugger.IsExecutableLine(QString(), 14)); // a comment
    QVERIFY(!debugger.IsExecutableLine(QString(), -1));
    QVERIFY(!debugger.IsExecutableLine(QStringLiteral("other.inc"), 6));
    QList<TDebuggerStatus> running;
    int afterExecute = 0;
    // The status is sampled at each line, because dsRunning can be seen only from inside a run;
    // before and after it the status is dsLoaded.
    debugger.SetOnLineInfo([&](IScriptEngine *, const QString &, int, int, int) { running << debugger.GetStatus(); });
    debugger.SetAfterExecute([&](IScriptEngine *sender) {
        QCOMPARE(sender, static_cast<IScriptEngine *>(&engine));
        ++afterExecute;
    });
    QVERIFY(engine.Execute(messages));
    // all_of is true for an empty list, so without this check the next one would pass even if the
    // line handler were never called.
    QVERIFY(!running.isEmpty());
    QVERIFY(
        std::all_of(running.begin(), running.end(), [](TDebuggerStatus s) { return s == TDebuggerStatus::dsRunning; }));
    QCOMPARE(afterExecute, 1);
    QCOMPARE(debugger.GetStatus(), TDebuggerStatus::dsLoaded);
    // A breakpoint without an idle handler does not hold the run: nobody could resume it.
    debugger.SetOnLineInfo(nullptr);
    debugger.SetBreakPoint(QString(), 16);
    QVERIFY(engine.Execute(messages));
    QCOMPARE(afterExecute, 2);
}

// The guiless main creates a QCoreApplication, which IncludePath needs, and no display. The moc
// output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TPasScriptEngineTest)
#include "TPasScriptEngineTest.moc"
