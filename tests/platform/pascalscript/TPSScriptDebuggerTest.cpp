// The script component: the order of its imports and events, runs kept between compilations, its errors, and
// who frees the objects of a run.
#include "platform/pascalscript/TPSScriptDebugger.h"

#include "PSComponentFixture.h"
#include "PSTestLibrary.h"
#include "platform/pascalscript/TPSImport_Classes.h"
#include "platform/pascalscript/TPSImport_DB.h"

#include <QTest>

using namespace Tallowin;

namespace {

/// Records its imports into a shared log; the first declares a class that later declarations name.
class TRecordingPlugin : public TPSPlugin
{
public:
    // The log is held by reference, so it must outlive the plug-in. Sharing one list is what makes
    // the order between plug-ins and events visible.
    TRecordingPlugin(QString name, QStringList &log) : FName(std::move(name)), FLog(log) {}
    void CompileImport(TPSCompiler &c) override
    {
        FLog << QStringLiteral("compile ") + FName;
        // Only the plug-in named A declares the class. The test's OnCompile handler uses TThing as
        // a parameter type, which compiles only if this import ran before it.
        if (FName == QLatin1String("A"))
            c.AddClass(QStringLiteral("TThing"), QStringLiteral("TObject"));
    }
    void ExecuteImport(TPSExec &) override { FLog << QStringLiteral("execute ") + FName; }

private:
    QString FName;
    QStringList &FLog;
};

} // namespace

// Each test builds its own component, so no program, breakpoint or live object carries over to the
// next one.
class TPSScriptDebuggerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void RunsImportsAndEventsInOrder();
    void ServesIncludesThroughTheNeedFileEvent();
    void KeepsProgramAndBreakpointsBetweenRuns();
    void ReportsAFailedRunAndAFailedCompilation();
    void RefusesToCompileOrRunAgainFromAHandler();
    void FreesTheObjectsOfARun_data();
    void FreesTheObjectsOfARun();
    void FreesWhatTheHostRegisteredOnce();
    void TakesTheEngineLibraryAfterItsImports();
    void StandsInForTheWindowsImports_data();
    void StandsInForTheWindowsImports();
};

void TPSScriptDebuggerTest::RunsImportsAndEventsInOrder()
{
    QStringList log;
    TRecordingPlugin a(QStringLiteral("A"), log);
    TRecordingPlugin b(QStringLiteral("B"), log);
    // Declared after the log and the plug-ins it points to, the component is destroyed before
    // them.
    TPSScriptDebugger d;
    d.Plugins = {&a, &b};
    QString output;
    d.OnCompileImport = [&](TPSScriptDebugger &, TPSCompiler &) { log << QStringLiteral("compile-import event"); };
    d.OnCompile = [&](TPSScriptDebugger &, TPSCompiler &c) {
        log << QStringLiteral("compile event");
        // Declared last, it can name the class of the first plug-in.
        c.AddFunction(QStringLiteral("function Describe(T: TThing): string"),
                      [](TPSCallContext &ctx) { ctx.Result->S = ctx.Int(0) ? QStringLiteral("thing") : "none"; });
        c.AddFunction(QStringLiteral("procedure writeln(const s: string)"),
                      [&output](TPSCallContext &ctx) { output += ctx.Str(0) + QLatin1Char('\n'); });
    };
    d.OnExecuteImport = [&](TPSScriptDebugger &, TPSExec &) { log << QStringLiteral("execute-import event"); };
    d.OnExecute = [&](TPSScriptDebugger &, TPSExec &) { log << QStringLiteral("execute event"); };
    d.OnAfterExecute = [&] { log << QStringLiteral("after execute"); };
    QCOMPARE(d.Status(), TPSDebugStatus::NotLoaded);
    // Neither the plug-ins nor the handlers declare IntToStr and Length, so the script also shows
    // that the built-ins are there without an import.
    d.Script =
        QStringList{"var T: TThing;", "begin", "  writeln(Describe(T) + ' ' + IntToStr(Length('abc')));", "end."};
    QVERIFY2(d.Compile(), qPrintable(d.CompilerMessages().join(QLatin1Char('\n'))));
    QCOMPARE(d.Status(), TPSDebugStatus::Loaded);
    QVERIFY(d.Execute());
    QCOMPARE(output, QStringLiteral("none 3\n"));
    // In both phases the plug-ins come first, in list order, then the import event, then the
    // general event. A compile step showing up again during Execute would break this comparison.
    QCOMPARE(log, (QStringList{"compile A", "compile B", "compile-import event", "compile event", "execute A",
                               "execute B", "execute-import event", "execute event", "after execute"}));
}

void TPSScriptDebuggerTest::ServesIncludesThroughTheNeedFileEvent()
{
    PSTest::TComponentFixture f;
    QStringList asked;
    // The handler answers with the file's bytes, or with nothing to say that the file does not
    // exist.
    f.Debugger.OnNeedFile = [&](const QString &name) -> std::optional<QByteArray> {
        asked << name;
        if (name == QLatin1String("util.inc"))
            return QByteArray("procedure Hello;\nbegin\n  writeln('hello');\nend;\n");
        return std::nullopt;
    };
    QCOMPARE(f.Run(QStringLiteral("{$I util.inc}\nbegin\n  Hello;\nend.")), QStringLiteral("hello\n"));
    // One compilation asks for the file once. This has to be checked before the next compilation,
    // which adds missing.inc to the list.
    QCOMPARE(asked, QStringList{"util.inc"});
    QVERIFY(!f.Compile(QStringLiteral("{$I missing.inc}\nbegin\nend.")));
    QCOMPARE(f.Debugger.CompilerMessages(), QStringList{"[Error] (1:1): File not found: 'missing.inc'"});
}

void TPSScriptDebuggerTest::KeepsProgramAndBreakpointsBetweenRuns()
{
    PSTest::TComponentFixture f;
    QStringList hits;
    // Each stop leaves two entries in the list: the row from here and the stack depth from the
    // idle handler.
    f.Debugger.OnBreakpoint = [&](const QString &, int, int row, int) { hits << QString::number(row); };
    // The idle handler runs while the script is paused. It has to call Resume, as nothing else in
    // this test would let the run go on.
    f.Debugger.OnIdle = [&] {
        hits << QString::number(f.Debugger.Stack().size());
        f.Debugger.Resume();
    };
    // The empty file name stands for the main script, and row 3 is the line that writes b.
    f.Debugger.SetBreakpoint(QString(), 3); // before any compilation
    QCOMPARE(f.Debugger.BreakpointCount(), 1);
    const QString text = QStringLiteral("begin\n  writeln('a');\n  writeln('b');\nend.");
    QVERIFY(f.Compile(text));
    QVERIFY(f.Debugger.Execute());
    QVERIFY(f.Debugger.Execute()); // the same code again, the breakpoint kept
    QCOMPARE(f.Output, QStringLiteral("a\nb\na\nb\n"));
    // Two runs with one stop each give the pair 3 and 1 twice. The depth is 1 because only the
    // main block is active.
    QCOMPARE(hits, (QStringList{"3", "1", "3", "1"}));
    QVERIFY(f.Compile(text)); // a new program keeps the breakpoints too
    QCOMPARE(f.Debugger.BreakpointCount(), 1);
    QCOMPARE(f.Debugger.BreakpointLine(0), 3);
    // Row 3 lies in the main block, which goes by the name (main). Row 1 holds only the word begin
    // and belongs to no procedure, so the name is empty.
    QCOMPARE(f.Debugger.ProcedureAtLine(QString(), 3), QStringLiteral("(main)"));
    QCOMPARE(f.Debugger.ProcedureAtLine(QString(), 1), QString());
}

void TPSScriptDebuggerTest::ReportsAFailedRunAndAFailedCompilation()
{
    PSTest::TComponentFixture f;
    // The list is empty when Delete(0) runs, so the failure arises inside Fail, at row 6 and
    // column 3, and not at the call in the main block.
    QVERIFY(f.Compile(QStringLiteral("procedure Fail;\nvar\n  L: TStringList;\nbegin\n  L := TStringList.Create;\n"
                                     "  L.Delete(0);\nend;\n\nbegin\n  Fail;\nend.")));
    QVERIFY(!f.Debugger.Execute());
    QCOMPARE(PSTest::ErrorLine(f.Debugger.LastError()), QStringLiteral("(6:3) 1:1 List index out of bounds (0)"));
    QVERIFY(!f.Compile(QStringLiteral("function F: Integer;\nvar\n  Unused: Integer;\nbegin\nend;\n\nbegin\n"
                                      "  X := 1;\nend.")));
    // One compilation reports all three kinds of message, in the order of their rows, so the hint
    // and the warning are not lost when an error follows.
    QCOMPARE(f.Debugger.CompilerMessages(),
             (QStringList{"[Hint] (3:3): Variable 'Unused' never used",
                          "[Warning] (5:1): Return value of function 'F' might be undefined",
                          "[Error] (8:3): Unknown identifier 'X'"}));
    // The failed compilation left the last good program in place.
    QCOMPARE(f.Debugger.Status(), TPSDebugStatus::Loaded);
}

void TPSScriptDebuggerTest::RefusesToCompileOrRunAgainFromAHandler()
{
    // Paused at a breakpoint, a handler that compiles or executes would pull the program from under the run.
    PSTest::TComponentFixture f;
    QStringList seen;
    // Both calls are made from inside the paused run and have to return false. Compile explains
    // itself through its messages, and Resume then lets the first run finish.
    f.Debugger.OnIdle = [&] {
        seen << (f.Debugger.Compile() ? "compiled" : f.Debugger.CompilerMessages().join(QString()));
        seen << (f.Debugger.Execute() ? "executed" : "refused");
        f.Debugger.Resume();
    };
    f.Debugger.SetBreakpoint(QString(), 2);
    QCOMPARE(f.Run(QStringLiteral("begin\n  writeln('a');\nend.")), QStringLiteral("a\n"));
    // Exactly two entries also mean that the idle handler was called once, and the output above
    // shows that the refused calls did not disturb the run.
    QCOMPARE(seen, (QStringList{"A script is already running.", "refused"}));
    QVERIFY(!f.Debugger.IsRunning());
    // The refusal ends with the run: the same script compiles again.
    QVERIFY(f.Debugger.Compile());
}

void TPSScriptDebuggerTest::FreesTheObjectsOfARun_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    // The script never frees L, so the end of the run has to.
    QTest::newRow("a string list left behind") << "L := TStringList.Create;\n  L.Add('x');\n  writeln('ok');"
                                               << "ok\n";
    // FindComponent ignores case, so CHILD finds child. Freeing O frees C with it, and the later
    // C.Name finds a dead handle. The line written before the error stays in the output.
    QTest::newRow("an owner frees its components")
        << "O := TComponent.Create(nil);\n  C := TComponent.Create(O);\n  C.Name := 'child';\n"
           "  writeln(IntToStr(O.ComponentCount) + ' ' + O.FindComponent('CHILD').Name + ' ' + "
           "O.Components[0].Owner.ClassName);\n  O.Free;\n  writeln(C.Name);"
        << "1 child TComponent\nerror: The object has been freed.";
    // C has to take itself off its owner's list, which brings the count to 0 and keeps O.Free from
    // reaching it a second time.
    QTest::newRow("a freed component leaves its owner")
        << "O := TComponent.Create(nil);\n  C := TComponent.Create(O);\n  C.Free;\n"
           "  writeln(IntToStr(O.ComponentCount));\n  O.Free;"
        << "0\n";
    // Free does not reset the variable, so L still holds the old handle and the second call is an
    // error. Free on nil, in the next row, does nothing.
    QTest::newRow("Free twice") << "L := TStringList.Create;\n  L.Free;\n  L.Free;"
                                << "error: The object has been freed.";
    QTest::newRow("Free of nil") << "L := nil;\n  L.Free;\n  writeln('ok');"
                                 << "ok\n";
}

void TPSScriptDebuggerTest::FreesTheObjectsOfARun()
{
    QFETCH(QString, body);
    QFETCH(QString, output);
    PSTest::TComponentFixture f;
    // The body goes into a frame that declares L, O and C, so a row may use these names freely.
    // Run returns the written text, followed by the error if the script fails.
    QCOMPARE(f.Run(QStringLiteral("var\n  L: TStringList;\n  O, C: TComponent;\nbegin\n  %1\nend.").arg(body)), output);
    // No object may remain, and this holds as well for the rows that end in an error.
    QCOMPARE(f.Debugger.Exec()->LiveObjectCount(), 0);
}

void TPSScriptDebuggerTest::FreesWhatTheHostRegisteredOnce()
{
    // A host list handed over is refused to Free and still works; an object the host registered to free itself
    // outlives the run and is freed by the host once.
    PSTest::TComponentFixture f;
    std::vector<qint64> hostFrees;
    qint64 handed = 0;
    // Answers whether a handle is one the host will release itself; the component leaves such
    // objects alive when the run ends.
    f.Debugger.FreedByHost = [&](qint64 h) {
        return std::find(hostFrees.begin(), hostFrees.end(), h) != hostFrees.end();
    };
    f.Debugger.OnCompileImport = [&](TPSScriptDebugger &, TPSCompiler &c) {
        c.AddFunction(QStringLiteral("function HostList: TStringList"), [&](TPSCallContext &ctx) {
            // The list is made on the first call, when handed is still 0, and reused while it
            // lives. That is why HostList.Strings[0] later reads the line added through L.
            if (!ctx.Exec.IsLive(handed))
                handed = ctx.Exec.AddObject(std::make_unique<TPSStringsObject>(),
                                            ctx.Exec.Program().FindClass(QStringLiteral("TStringList")),
                                            TPSExec::TOwner::Host);
            ctx.Result->I = handed;
        });
        c.AddFunction(QStringLiteral("function CreatedList: TStringList"), [&](TPSCallContext &ctx) {
            // No owner is named here, so the object would normally go with the run. Its handle in
            // hostFrees is what keeps it.
            ctx.Result->I = ctx.Exec.AddObject(std::make_unique<TPSStringsObject>(),
                                               ctx.Exec.Program().FindClass(QStringLiteral("TStringList")));
            hostFrees.push_back(ctx.Result->I);
        });
    };
    QCOMPARE(f.Run(QStringLiteral("var\n  L: TStringList;\nbegin\n  L := HostList;\n  try\n    L.Free;\n  except\n"
                                  "    on E: Exception do writeln(E.Message);\n  end;\n  L.Add('still');\n"
                                  "  writeln(HostList.Strings[0]);\n  L := CreatedList;\n  L.Add('x');\nend.")),
             QStringLiteral("This object belongs to the program and cannot be freed.\nstill\n"));
    // The executor is still there after the run, so the host can look up and release what was left
    // to it.
    TPSExec &exec = *f.Debugger.Exec();
    QCOMPARE(exec.LiveObjectCount(), 2); // the host's list and the registered one
    QVERIFY(exec.IsLive(hostFrees.at(0)));
    exec.ReleaseObject(hostFrees.at(0));
    exec.ReleaseObject(hostFrees.at(0)); // a second release finds it gone
    // The count falls from 2 to 1 and not to 0: the repeated release took nothing else, and the
    // host's own list remains.
    QCOMPARE(exec.LiveObjectCount(), 1);
}

void TPSScriptDebuggerTest::TakesTheEngineLibraryAfterItsImports()
{
    // The engine's declarations name the imports' classes (TComponent, TDataSet, TApplication) and repeat none of
    // the built-ins.
    TPSDllPlugin dll;
    TPSImport_Classes classes;
    TPSImport_DateUtils dates;
    TPSImport_Forms forms;
    TPSImport_DB db;
    TPSScriptDebugger d;
    d.Plugins = {&dll, &classes, &dates, &forms, &db};
    // This event comes after the plug-ins' imports, so the classes named by the engine's
    // declarations already exist.
    d.OnCompile = [](TPSScriptDebugger &, TPSCompiler &c) { PSTest::RegisterEngineLibrary(c); };
    // The script is compiled but never executed, so the test covers the declarations and not what
    // the routines do.
    d.Script = QStringList{"var Q: TSQLiteQuery;", "begin", "  Q := TSQLiteQuery.Create(nil);",
                           "  writeln(IntToStr(Q.RecordCount) + FloatToStr(Now));", "end."};
    QVERIFY2(d.Compile(), qPrintable(d.CompilerMessages().join(QLatin1Char('\n'))));
}

void TPSScriptDebuggerTest::StandsInForTheWindowsImports_data()
{
    QTest::addColumn<QString>("text");
    // Holds either the script's output or the compiler's message, since Run returns whichever
    // applies.
    QTest::addColumn<QString>("result");
    QTest::newRow("Application is nil") << "begin\n  if Application = nil then writeln('nil');\nend."
                                        << "nil\n";
    // Declaring the routine is enough to fail, without a call to it. Column 70 is where the word
    // external starts.
    QTest::newRow("an external routine")
        << "function MessageBoxA(h: Integer; t, c: string; f: Integer): Integer; external 'user32.dll';\n"
           "begin\nend."
        << "[Error] (1:70): DLL calls are not supported on this platform";
}

void TPSScriptDebuggerTest::StandsInForTheWindowsImports()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    PSTest::TComponentFixture f;
    QCOMPARE(f.Run(text), result);
}

QTEST_GUILESS_MAIN(TPSScriptDebuggerTest)
#include "TPSScriptDebuggerTest.moc"
