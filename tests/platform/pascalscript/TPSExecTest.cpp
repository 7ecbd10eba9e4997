// The run time: programs and their exact output, unhandled errors with their five values, Stop.
#include "platform/pascalscript/TPSExec.h"

#include "PSTestLibrary.h"
#include "foundation/AddressSanitizer.h"
#include "platform/pascalscript/TPSCompiler.h"

#include <QTest>
#include <QThread>

using namespace Tallowin;

using PSTest::RunScript;
using PSTest::TRunResult;

// Each test compiles a small Pascal program and checks what the run leaves behind: its exact
// output, the place and text of an unhandled error, the pauses of the debugger or the number of
// live objects. Most go through RunScript, which takes the source, optional include files and a
// callback that receives the TPSExec, so hooks and breakpoints are in place for the run. Tests
// that bind their own functions, or only disassemble, build a TPSCompiler and hand its program to
// a TPSExec themselves. The two tests that use DebugProgram depend on its row numbers.
class TPSExecTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its table by the "_data" suffix and runs the slot once for each
    // row. Rename both together, or QFETCH finds no columns.
    void PrintsWhatTheProgramComputes_data();
    void PrintsWhatTheProgramComputes();
    void EndsWithThePlaceOfAnUnhandledError_data();
    void EndsWithThePlaceOfAnUnhandledError();
    void NestsAThousandCallsOnTheMainThread();
    void EndsDeepRecursionOnASmallStack();
    void StopsFromAnotherThread();
    void StopsFromTheLineHook();
    void FreesExceptionObjectsAfterTheirHandlers();
    void FreesWhatTheScriptLeavesBehind_data();
    void FreesWhatTheScriptLeavesBehind();
    void StartsEachRunWithAnEmptyObjectTable();
    void PausesAtBreakpointsWithStackAndVariables();
    void ShowsVariablesInOneFixedForm_data();
    void ShowsVariablesInOneFixedForm();
    void StepsOverAndInto_data();
    void StepsOverAndInto();
    void DisassemblesEveryProcedure();
};

namespace {

// The trailing numbers are the rows that the breakpoint and stepping tests name (13, 19, 27), so a
// line inserted here shifts their expectations. Twice(5) calls Add from two different rows: Total
// goes from 0 to 5 to 10, and the same breakpoint in Add is reached with two different stacks.
const char *const DebugProgram = "type\n"                                  // 1
                                 "  TPoint = record X, Y: Integer; end;\n" // 2
                                 "var\n"                                   // 3
                                 "  Total: Integer;\n"                     // 4
                                 "  Caption: string;\n"                    // 5
                                 "  P: TPoint;\n"                          // 6
                                 "  Items: array of Integer;\n"            // 7
                                 "\n"                                      // 8
                                 "procedure Add(const Amount: Integer);\n" // 9
                                 "var\n"                                   // 10
                                 "  Before: Integer;\n"                    // 11
                                 "begin\n"                                 // 12
                                 "  Before := Total;\n"                    // 13
                                 "  Total := Before + Amount;\n"           // 14
                                 "end;\n"                                  // 15
                                 "\n"                                      // 16
                                 "procedure Twice(N: Integer);\n"          // 17
                                 "begin\n"                                 // 18
                                 "  Add(N);\n"                             // 19
                                 "  Add(N);\n"                             // 20
                                 "end;\n"                                  // 21
                                 "\n"                                      // 22
                                 "begin\n"                                 // 23
                                 "  Caption := 'it''s';\n"                 // 24
                                 "  P.X := 1; P.Y := 2;\n"                 // 25
                                 "  SetLength(Items, 3); Items[1] := 7;\n" // 26
                                 "  Twice(5);\n"                           // 27
                                 "  writeln(IntToStr(Total));\n"           // 28
                                 "end.\n";                                 // 29

// Renders the call stack as "Proc@Row" entries, outermost call first, such as "(main)@27 Twice@19
// Add@13". For a caller the row is that of the call still in progress; for the last entry it is
// the statement about to run.
QString StackText(const TPSExec &exec)
{
    QStringList out;
    for (const TPSStackEntry &e : exec.Stack())
        out << QStringLiteral("%1@%2").arg(e.Proc).arg(e.Pos.Row);
    return out.join(QLatin1Char(' '));
}

} // namespace

void TPSExecTest::PrintsWhatTheProgramComputes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");
    for (const auto &p : PSTest::ReadCorpus(QStringLiteral("run/programs.pas"))) {
        // A corpus entry holds the source and, after this marker, the expected output. Without a
        // marker value(1) is empty, so such a program would be expected to print a single line
        // break.
        const QStringList parts = p.second.split(QStringLiteral("{--- output ---}\n"));
        // Trimming and adding one line feed makes the blank lines around an entry in the corpus
        // irrelevant. It also removes leading blanks, so an expected output cannot begin with
        // spaces or an empty line.
        QTest::newRow(qPrintable(p.first)) << parts.value(0) << parts.value(1).trimmed() + QLatin1Char('\n');
    }
}

void TPSExecTest::PrintsWhatTheProgramComputes()
{
    QFETCH(QString, text);
    QFETCH(QString, output);
    const TRunResult r = RunScript(text);
    // Checked before the run result, so that a program that does not compile is reported with the
    // text in Output rather than with an empty run error.
    QVERIFY2(r.Compiled, qPrintable(r.Output));
    QVERIFY2(r.Ok, qPrintable(QStringLiteral("(%1:%2) %3").arg(r.Error.Row).arg(r.Error.Col).arg(r.Error.Text)));
    QCOMPARE(r.Output, output);
}

// Procedure 0 is the main block and declared procedures follow from 1; positions count a
// procedure's statements from 0. Row and column are those of the statement's start, not of the
// failing subexpression: A[2] := 1 in Fill is the second statement of procedure 1, hence "(6:3)
// 1:1".
void TPSExecTest::EndsWithThePlaceOfAnUnhandledError_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // file(row:col) proc:position text
    // A is 1, so the divisor A - 1 is 0. The assignment to A is position 0 and the division
    // position 1.
    QTest::newRow("division by zero in the main block") << "var\n  A, B: Integer;\nbegin\n  A := 1;\n"
                                                           "  B := A div (A - 1);\nend."
                                                        << "(5:3) 0:1 Division by zero.";
    // A dynamic array of length 2 has the indexes 0 and 1, so 2 is the first one past the end.
    QTest::newRow("index past the end in a procedure")
        << "procedure Fill;\nvar\n  A: array of Integer;\nbegin\n  SetLength(A, 2);\n  A[2] := 1;\nend;\n\n"
           "begin\n  Fill;\nend."
        << "(6:3) 1:1 Out of range.";
    // Strings count from 1: 'ab' has the indexes 1 and 2, so 3 is the first one past the end.
    QTest::newRow("string index") << "var\n  S: string;\nbegin\n  S := 'ab';\n  S[3] := 'c';\nend."
                                  << "(5:3) 0:1 Out of range.";
    QTest::newRow("call through nil") << "var\n  O: TObject;\nbegin\n  writeln(O.ClassName);\nend."
                                      << "(4:3) 0:0 Nil object access.";
    // The first Free, at position 1, succeeds and leaves O holding its old value. The second one
    // must be recognised as a call on a freed object, which has a different message from a call
    // through nil.
    QTest::newRow("call through a freed object")
        << "var\n  O: TObject;\nbegin\n  O := TObject.Create;\n  O.Free;\n  O.Free;\nend."
        << "(6:3) 0:2 The object has been freed.";
    // The place is that of the innermost call, inside Down, not that of the call in the main block
    // which started the recursion.
    QTest::newRow("endless recursion")
        << "procedure Down(N: Integer);\nbegin\n  Down(N + 1);\nend;\n\nbegin\n  Down(0);\nend."
        << "(3:3) 1:0 Stack overflow.";
    // The file name comes first, and the row counts from the start of the included file. In the
    // other rows the error lies in the main program and the name is empty.
    QTest::newRow("error in an included file") << "{$I lib.inc}\nbegin\n  Half(0);\nend."
                                               << "lib.inc(3:3) 1:0 Division by zero.";
    // An exception that leaves a bound function is placed at the script statement that called it,
    // and its message is passed on unchanged.
    QTest::newRow("exception of a bound function") << "var\n  N: Integer;\nbegin\n  N := StrToInt('12a');\nend."
                                                   << "(4:3) 0:0 '12a' is not a valid integer value";
    QTest::newRow("script exception") << "begin\n  writeln('x');\n  raise EConvertError.Create('boom');\nend."
                                      << "(3:3) 0:1 boom";
    QTest::newRow("Chr above the character range")
        << "var\n  N: Integer;\nbegin\n  N := 70000;\n  writeln(Chr(N));\nend."
        << "(5:3) 0:1 Out of range.";
    QTest::newRow("negative SetLength") << "var\n  S: string;\nbegin\n  SetLength(S, -1);\nend."
                                        << "(4:3) 0:0 Out of range.";
}

void TPSExecTest::EndsWithThePlaceOfAnUnhandledError()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    const TRunResult r =
        RunScript(text, {{QStringLiteral("lib.inc"),
                          QByteArray("procedure Half(N: Integer);\nbegin\n  writeln(IntToStr(10 div N));\nend;\n")}});
    QVERIFY2(r.Compiled, qPrintable(r.Output));
    // Each program must compile and then fail while running; a compile error would not show where
    // the run time places its errors.
    QVERIFY(!r.Ok);
    QCOMPARE(PSTest::ErrorLine(r.Error), error);
}

// Depth calls itself for N down to 0, so Depth(999) nests 1,000 calls and returns 999, while
// Depth(1000) needs 1,001. The first result is printed before the second call fails, which pins
// the bound from both sides.
void TPSExecTest::NestsAThousandCallsOnTheMainThread()
{
#ifdef TALLOWIN_ADDRESS_SANITIZER
    QSKIP("the sanitizer's frames are several times larger; the stack bound ends such a run instead");
#endif
    const TRunResult r = RunScript(
        QStringLiteral("function Depth(N: Integer): Integer;\nbegin\n  if N = 0 then\n    Result := 0\n  else\n"
                       "    Result := Depth(N - 1) + 1;\nend;\n\nbegin\n  writeln(IntToStr(Depth(999)));\n"
                       "  writeln(IntToStr(Depth(1000)));\nend."));
    QVERIFY(!r.Ok);
    QCOMPARE(r.Output, QStringLiteral("999\n")); // 1,000 nested calls run; one more is too deep
    QCOMPARE(r.Error.Text, QStringLiteral("Stack overflow."));
}

void TPSExecTest::EndsDeepRecursionOnASmallStack()
{
    // Fewer calls than the call bound fit a 512 KiB stack: the stack bound ends the run instead of a crash.
    TRunResult r;
    // The worker writes r and the test reads it only after wait(), so the two threads never use it
    // at the same time.
    std::unique_ptr<QThread> worker(QThread::create([&r] {
        r = RunScript(
            QStringLiteral("procedure Down(N: Integer);\nbegin\n  Down(N + 1);\nend;\n\nbegin\n  Down(0);\nend."));
    }));
    // Has to come before start(): QThread applies the stack size when it creates the thread.
    worker->setStackSize(512 * 1024);
    worker->start();
    worker->wait();
    QVERIFY(r.Compiled);
    QVERIFY(!r.Ok);
    QCOMPARE(r.Error.Text, QStringLiteral("Stack overflow."));
}

void TPSExecTest::StopsFromAnotherThread()
{
    // Declared outside the callback because the thread must live on while the script loops. It is
    // joined before the pointer goes out of scope, since destroying a QThread that is still
    // running ends the process.
    std::unique_ptr<QThread> stopper;
    const TRunResult r = RunScript(QStringLiteral("begin\n  while True do ;\nend."), {}, [&](TPSExec &exec) {
        stopper.reset(QThread::create([&exec] {
            // Gives the endless loop time to get going, so that Stop arrives in the middle of a
            // run.
            QThread::msleep(50);
            exec.Stop();
        }));
        stopper->start();
    });
    stopper->wait();
    QVERIFY(!r.Ok);
    QCOMPARE(r.Error.Text, QStringLiteral("Stopped."));
    // The stop is reported like an unhandled error, at the statement that was running: the while
    // loop in row 2.
    QCOMPARE(r.Error.Row, 2);
}

// The hook is called before a statement runs. Row 4, the for statement, is reported once and its
// body in row 5 once per pass, so the fourth report belongs to the third pass. Stop called there
// takes effect before that writeln, which leaves two lines of output.
void TPSExecTest::StopsFromTheLineHook()
{
    QStringList lines;
    const TRunResult r =
        RunScript(QStringLiteral("var\n  I: Integer;\nbegin\n  for I := 1 to 10 do\n    writeln('x');\nend."), {},
                  [&](TPSExec &exec) {
                      exec.OnLineInfo = [&](const QString &, int, int row, int) {
                          lines << QString::number(row);
                          if (lines.size() == 4)
                              exec.Stop();
                      };
                  });
    QVERIFY(!r.Ok);
    QCOMPARE(r.Error.Text, QStringLiteral("Stopped."));
    QCOMPARE(lines, (QStringList{"4", "5", "5", "5"}));
    QCOMPARE(r.Output, QStringLiteral("x\nx\n"));
}

// Covers exception objects from both sources: five raised by the script and handled by an empty
// statement, and one raised by the bound StrToInt, whose message the handler still reads. No live
// object may remain after any of them.
void TPSExecTest::FreesExceptionObjectsAfterTheirHandlers()
{
    const TRunResult r = RunScript(
        QStringLiteral("var\n  I: Integer;\nbegin\n  for I := 1 to 5 do\n    try\n      raise Exception.Create('x');\n"
                       "    except\n      on E: Exception do ;\n    end;\n  try\n    StrToInt('x');\n  except\n"
                       "    on E: EConvertError do writeln(E.Message);\n  end;\nend."));
    QVERIFY2(r.Ok, qPrintable(r.Error.Text));
    QCOMPARE(r.Output, QStringLiteral("'x' is not a valid integer value\n"));
    QCOMPARE(r.LiveObjects, 0);
}

namespace {

/// Counts its destructions, so a test sees each object freed exactly once.
class TCountedObject : public TPSObject
{
public:
    explicit TCountedObject(int &freed) : FFreed(freed) {}
    ~TCountedObject() override { ++FFreed; }

private:
    // A reference to the test's own counter, which must outlive the object. Both tests declare the
    // counter before the TPSExec, so it is still valid when the TPSExec and whatever it holds are
    // destroyed.
    int &FFreed;
};

} // namespace

void TPSExecTest::FreesWhatTheScriptLeavesBehind_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("output");
    // Objects freed in the run, then after it by the host; the host's object stays live until the host drops it.
    QTest::addColumn<QString>("freed");
    // The script never calls Free, so the end of the run has to free the object; the host's later
    // step adds nothing.
    QTest::newRow("constructed and left") << "O := Counted;\n  writeln('x');" << true << "x\n"
                                          << "1 1";
    // Leaving by an unhandled exception must clean up just as a normal end does.
    QTest::newRow("left after an unhandled error") << "O := Counted;\n  raise Exception.Create('e');" << false << ""
                                                   << "1 1";
    // The second Free fails the run, hence false, but the count stays at 1: the object is not
    // destroyed twice.
    QTest::newRow("freed by the script") << "O := Counted;\n  O.Free;\n  O.Free;" << false << ""
                                         << "1 1";
    // An object added with the Host owner refuses Free with an exception that the script can
    // catch. It stays usable, as the ClassName call afterwards shows, and neither the run nor the
    // host's loop destroys it.
    QTest::newRow("the host's object is refused")
        << "O := Hosted;\n  try\n    O.Free;\n  except\n    on E: Exception do writeln(E.Message);\n  end;\n"
           "  writeln(O.ClassName);"
        << true << "This object belongs to the program and cannot be freed.\nTObject\n"
        << "0 0";
    // The owner is Script, but FreedByHost claims the handle, so the end of the run leaves the
    // object alone and only ReleaseObject destroys it.
    QTest::newRow("the host frees what it registered") << "O := Registered;" << true << ""
                                                       << "0 1";
    // A claim by FreedByHost does not keep the script from freeing the object itself. The host's
    // ReleaseObject then meets a handle that is already freed and must leave the count at 1.
    QTest::newRow("the script frees what the host registered") << "O := Registered;\n  O.Free;" << true << ""
                                                               << "1 1";
}

// Binds three functions that differ only in the owner and in whether the host notes the handle,
// runs the row's body, and takes the number of destructions twice: after the run and after the
// host has released what it noted.
void TPSExecTest::FreesWhatTheScriptLeavesBehind()
{
    QFETCH(QString, body);
    QFETCH(bool, ok);
    QFETCH(QString, output);
    QFETCH(QString, freed);
    int destroyed = 0;
    std::vector<qint64> registered;
    QString printed;
    TPSCompiler c;
    c.OnCompile = [&](TPSCompiler &self) {
        PSTest::RegisterRunLibrary(self, &printed);
        const auto add = [&](const char *name, TPSExec::TOwner owner, bool host) {
            // owner and host are captured by value because they are parameters of add, which has
            // returned long before the script calls the function. The counter and the handle list
            // are captured by reference, as they belong to the test and outlive the run.
            self.AddFunction(QStringLiteral("function %1: TObject").arg(QLatin1String(name)),
                             [&destroyed, &registered, owner, host](TPSCallContext &ctx) {
                                 // The script holds an object as an integer handle: AddObject
                                 // takes over the object and returns the handle, which is the
                                 // function's result.
                                 ctx.Result->I =
                                     ctx.Exec.AddObject(std::make_unique<TCountedObject>(destroyed),
                                                        ctx.Exec.Program().FindClass(QStringLiteral("TObject")), owner);
                                 if (host)
                                     registered.push_back(ctx.Result->I);
                             });
        };
        add("Counted", TPSExec::TOwner::Script, false);
        add("Hosted", TPSExec::TOwner::Host, false);
        add("Registered", TPSExec::TOwner::Script, true);
    };
    QVERIFY2(c.Compile(QStringLiteral("var\n  O: TObject;\nbegin\n  %1\nend.").arg(body)),
             qPrintable(c.MessageTexts().join(QLatin1Char('\n'))));
    TPSExec exec(c.Program());
    // Tells the run which leftover objects the host will free itself. The list fills while the
    // script runs, so it is searched at the time of the question.
    exec.FreedByHost = [&](qint64 handle) {
        return std::find(registered.begin(), registered.end(), handle) != registered.end();
    };
    QCOMPARE(exec.Run(), ok);
    QCOMPARE(printed, output);
    QString counts = QString::number(destroyed);
    for (qint64 handle : registered)
        exec.ReleaseObject(handle);
    counts += QLatin1Char(' ') + QString::number(destroyed);
    QCOMPARE(counts, freed);
    // Only the row with the host-owned object expects "0 0", and there that one object is still in
    // the table. In every other row the table must be empty, exception objects included.
    QCOMPARE(exec.LiveObjectCount(), freed == QStringLiteral("0 0") ? 1 : 0);
}

void TPSExecTest::StartsEachRunWithAnEmptyObjectTable()
{
    // What a run leaves in the table (the host's object, one the host meant to free and did not) goes when the
    // next run starts, once; the table does not grow from run to run.
    int destroyed = 0;
    QString printed;
    TPSCompiler c;
    c.OnCompile = [&](TPSCompiler &self) {
        PSTest::RegisterRunLibrary(self, &printed);
        self.AddFunction(QStringLiteral("function Hosted: TObject"), [&destroyed](TPSCallContext &ctx) {
            ctx.Result->I =
                ctx.Exec.AddObject(std::make_unique<TCountedObject>(destroyed),
                                   ctx.Exec.Program().FindClass(QStringLiteral("TObject")), TPSExec::TOwner::Host);
        });
    };
    // Hosted gives the first handle, 1, and TObject.Create the second, 2. Only the first is a
    // TCountedObject, so destroyed says nothing about the other.
    QVERIFY(c.Compile(QStringLiteral("var\n  O: TObject;\nbegin\n  O := Hosted;\n  O := TObject.Create;\nend.")));
    TPSExec exec(c.Program());
    // Claims the object of TObject.Create, which the end of the run would otherwise free. Handle 1
    // stays without a claim because its owner is Host.
    exec.FreedByHost = [](qint64 handle) { return handle == 2; };
    QVERIFY(exec.Run());
    QCOMPARE(destroyed, 0);
    QCOMPARE(exec.LiveObjectCount(), 2);
    QVERIFY(exec.Run());
    // The counted object of the first run went when the second run began; the one that the second
    // run made is still live.
    QCOMPARE(destroyed, 1);
    QCOMPARE(exec.LiveObjectCount(), 2); // the same two handles again
    // Handles start again from 1 with each run, so a handle kept from an earlier run may name a
    // new object.
    QVERIFY(exec.IsLive(1) && exec.IsLive(2) && !exec.IsLive(3));
}

void TPSExecTest::PausesAtBreakpointsWithStackAndVariables()
{
    QStringList seen;
    const TRunResult r = RunScript(QString::fromLatin1(DebugProgram), {}, [&](TPSExec &exec) {
        // An empty file name means the main program. The null string and the empty string count as
        // the same name, so the repeated breakpoint in row 13 is recognised and the count stays at
        // 2.
        exec.SetBreakpoint(QString(), 27);
        exec.SetBreakpoint(QStringLiteral(""), 13);
        exec.SetBreakpoint(QString(), 13); // set twice, kept once
        QCOMPARE(exec.BreakpointCount(), 2);
        QCOMPARE(exec.BreakpointLine(1), 13);
        exec.OnBreakpoint = [&](const QString &, int, int row, int) { seen << QStringLiteral("break %1").arg(row); };
        // Called while the run is paused, after OnBreakpoint. The run goes on only when Resume or
        // a step is asked for, so each path through this hook has to end with one.
        exec.OnIdle = [&] {
            QCOMPARE(exec.Status(), TPSDebugStatus::Paused);
            QCOMPARE(exec.Mode(), TPSDebugMode::Paused);
            seen << StackText(exec);
            // A stack of one entry is the pause in the main block; the other pauses are inside
            // Add, where locals and parameters can be listed as well.
            if (exec.Stack().size() == 1) {
                // The program declares Caption, so this also checks that names are found
                // regardless of case. An unknown name gives a text instead of failing the run.
                seen << exec.VarContents(QStringLiteral("caption")) << exec.VarContents(QStringLiteral("P"))
                     << exec.VarContents(QStringLiteral("Items")) << exec.VarContents(QStringLiteral("Total"))
                     << exec.VarContents(QStringLiteral("Nothing"));
            } else {
                seen << exec.LocalVarNames().join(QLatin1Char(',')) << exec.LocalParamNames().join(QLatin1Char(','))
                     << exec.GlobalVarNames().join(QLatin1Char(',')) << exec.VarContents(QStringLiteral("Amount"))
                     << exec.VarContents(QStringLiteral("Total"));
            }
            exec.Resume();
        };
    });
    QVERIFY2(r.Ok, qPrintable(r.Error.Text));
    QCOMPARE(r.Output, QStringLiteral("10\n"));
    // A pause comes before its row is executed. Total is therefore 0 at the first pause in Add and
    // 5 at the second, although the program ends by printing 10. From inside Add, the global Total
    // is found as well as the parameter Amount.
    QCOMPARE(seen, (QStringList{"break 27",
                                "(main)@27",
                                "'it''s'",
                                "(X: 1; Y: 2)",
                                "[0, 7, 0]",
                                "0",
                                "Unknown identifier 'Nothing'",
                                "break 13",
                                "(main)@27 Twice@19 Add@13",
                                "Before",
                                "Amount",
                                "Total,Caption,P,Items",
                                "5",
                                "0",
                                "break 13",
                                "(main)@27 Twice@20 Add@13",
                                "Before",
                                "Amount",
                                "Total,Caption,P,Items",
                                "5",
                                "5"}));
}

void TPSExecTest::ShowsVariablesInOneFixedForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << "N"
                             << "-42";
    QTest::newRow("real in invariant notation") << "D"
                                                << "2.5";
    QTest::newRow("string with a quote") << "S"
                                         << "'don''t'";
    QTest::newRow("Boolean") << "B"
                             << "True";
    // A Char is shown by its code, not as a quoted text, so 'A' cannot be mistaken for a string of
    // one character.
    QTest::newRow("Char") << "C"
                          << "#65";
    QTest::newRow("enumeration") << "K"
                                 << "kBlue";
    // Members appear in the order of the enumeration, and kGreen, which is not in the set, is left
    // out.
    QTest::newRow("set") << "KS"
                         << "[kRed, kBlue]";
    QTest::newRow("record") << "R"
                            << "(Name: 'x'; Size: 3)";
    QTest::newRow("nil object") << "O"
                                << "nil";
    // A live object is shown by the name of its class, not by its contents.
    QTest::newRow("object") << "E"
                            << "Exception";
    // The array has 150 elements; the first 100 are written out and an ellipsis stands for the
    // rest.
    QTest::newRow("long array") << "A"
                                << "[" + QStringList(100, QStringLiteral("1")).join(QStringLiteral(", ")) +
                                       QStringLiteral(", \u2026]");
    QTest::newRow("currency") << "M"
                              << "1.25";
    QTest::newRow("unknown") << "Nope"
                             << "Unknown identifier 'Nope'";
}

// All rows run the same program and differ only in the variable they ask for. If the breakpoint
// were never reached, shown would stay empty and the comparison would fail.
void TPSExecTest::ShowsVariablesInOneFixedForm()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QString shown;
    const TRunResult r = RunScript(
        QStringLiteral("type\n  TKind = (kRed, kGreen, kBlue);\n  TItem = record Name: string; Size: Integer; end;\n"
                       "var\n  N: Integer; D: Double; S: string; B: Boolean; C: Char; K: TKind; KS: set of TKind;\n"
                       "  R: TItem; O: TObject; E: Exception; A: array of Integer; M: Currency; I: Integer;\n"
                       "begin\n  N := -42; D := 2.5; S := 'don''t'; B := True; C := 'A'; K := kBlue;\n"
                       "  KS := [kRed, kBlue]; R.Name := 'x'; R.Size := 3; E := Exception.Create('e'); M := 1.25;\n"
                       "  SetLength(A, 150);\n  for I := 0 to 149 do A[I] := 1;\n  E.Free;\nend."),
        {}, [&](TPSExec &exec) {
            // By row 12 every variable except O has its value and E is still alive. One row later
            // the object would be gone, so keep this number in step with the program text.
            exec.SetBreakpoint(QString(), 12); // E.Free
            exec.OnIdle = [&] {
                shown = exec.VarContents(name);
                exec.Resume();
            };
        });
    QVERIFY2(r.Ok, qPrintable(r.Error.Text + r.Output));
    QCOMPARE(shown, text);
}

void TPSExecTest::StepsOverAndInto_data()
{
    QTest::addColumn<bool>("into");
    QTest::addColumn<QString>("pauses");
    // Stepping over Add in row 20 finishes Twice, so the next pause is in the caller, at row 28.
    QTest::newRow("step over a call") << false << "(main)@27 Twice@19 Twice@20 (main)@28";
    // Stepping into the call in row 19 pauses at the first statement of Add, and the next step
    // goes on to its second.
    QTest::newRow("step into a call") << true << "(main)@27 Twice@19 Add@13 Add@14";
}

void TPSExecTest::StepsOverAndInto()
{
    QFETCH(bool, into);
    QFETCH(QString, pauses);
    QStringList seen;
    const TRunResult r = RunScript(QString::fromLatin1(DebugProgram), {}, [&](TPSExec &exec) {
        exec.SetBreakpoint(QString(), 19);
        exec.OnIdle = [&] {
            seen << exec.Stack().back().Proc + QLatin1Char('@') + QString::number(exec.Stack().back().Pos.Row);
            // The breakpoint is in row 19, so the first real pause is in Twice. The entry for the
            // call in the main block is put in front by the test, which is why four entries stand
            // for three pauses.
            if (seen.size() == 1)
                seen.prepend(QStringLiteral("(main)@27"));
            if (seen.size() >= 4) {
                // With no breakpoints left, Resume lets the program run to its end, so r.Ok can be
                // checked.
                exec.ClearBreakpoints();
                exec.Resume();
            } else if (into) {
                exec.StepInto();
            } else {
                exec.StepOver();
            }
        };
    });
    QVERIFY2(r.Ok, qPrintable(r.Error.Text));
    QCOMPARE(seen.join(QLatin1Char(' ')), pauses);
}

// The listing needs no run: the status is still Loaded. The main block comes first as procedure 0,
// although Show is declared before it. Nested statements are numbered in source order along with
// the others, so the body of the for loop is position 1 and the try statement position 2, matching
// the "proc:position" pairs of error texts.
void TPSExecTest::DisassemblesEveryProcedure()
{
    TPSCompiler c;
    QString output;
    c.OnCompile = [&](TPSCompiler &self) { PSTest::RegisterRunLibrary(self, &output); };
    QVERIFY(c.Compile(QStringLiteral("procedure Show(N: Integer);\nbegin\n  if N > 0 then\n    writeln('+');\nend;\n\n"
                                     "var\n  I: Integer;\nbegin\n  for I := 1 to 2 do Show(I);\n"
                                     "  try I := 0; finally Exit; end;\nend.")));
    TPSExec exec(c.Program());
    QCOMPARE(exec.Status(), TPSDebugStatus::Loaded);
    QCOMPARE(exec.Disassembly(), QStringLiteral("[0] (main)\n"
                                                "  0 (10:3) for\n"
                                                "  1 (10:22) call\n"
                                                "  2 (11:3) try finally\n"
                                                "  3 (11:7) assign\n"
                                                "  4 (11:23) exit\n"
                                                "[1] Show\n"
                                                "  0 (3:3) if\n"
                                                "  1 (4:5) call\n"));
}

// Runs the slots under a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TPSExecTest)
#include "TPSExecTest.moc"
