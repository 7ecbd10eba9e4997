// The run time: programs and their exact output, unhandled errors with their five values, Stop.
#include "platform/pascalscript/TPSExec.h"

#include "PSTestLibrary.h"
#include "platform/pascalscript/TPSCompiler.h"

#include <QTest>
#include <QThread>

#include <stdexcept>

using namespace Tallowin;

namespace PSTestErrors {
/// Stands for the system's conversion error: the run time names the script's exception after the C++ class.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
} // namespace PSTestErrors

namespace {

struct TRunResult
{
    bool Compiled = false;
    bool Ok = false;
    QString Output;
    TPSRunError Error;
    int LiveObjects = 0;
};

void RegisterTestLibrary(TPSCompiler &c, QString *output)
{
    TPSExec::RegisterRuntimeClasses(c);
    c.AddClass(QStringLiteral("EConvertError"), QStringLiteral("Exception"));
    c.AddFunction(QStringLiteral("procedure writeln(const s: string)"),
                  [output](TPSCallContext &ctx) { *output += ctx.Str(0) + QLatin1Char('\n'); });
    c.AddFunction(QStringLiteral("function IntToStr(Value: Int64): string;"),
                  [](TPSCallContext &ctx) { ctx.Result->S = QString::number(ctx.Int(0)); });
    c.AddFunction(QStringLiteral("function StrToInt(const S: string): Integer;"), [](TPSCallContext &ctx) {
        bool ok = false;
        ctx.Result->I = ctx.Str(0).toInt(&ok);
        if (!ok)
            throw PSTestErrors::EConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(ctx.Str(0)).toStdString());
    });
    c.AddFunction(QStringLiteral("procedure ShowArgs(const Args: array of const)"), [output](TPSCallContext &ctx) {
        for (const TPSValue &v : *ctx.Args[0]->A) {
            const auto base = static_cast<TPSBaseType>(v.ConstTag);
            QString text;
            QString tag;
            switch (base) {
            case TPSBaseType::String:
                tag = QStringLiteral("string"), text = v.S;
                break;
            case TPSBaseType::Extended:
                tag = QStringLiteral("Extended"), text = QString::number(v.R);
                break;
            case TPSBaseType::Boolean:
                tag = QStringLiteral("Boolean"), text = QString::number(v.I);
                break;
            case TPSBaseType::Char:
                tag = QStringLiteral("Char"), text = QChar(static_cast<char16_t>(v.I));
                break;
            case TPSBaseType::Nil:
                tag = QStringLiteral("nil"), text = QString::number(v.I);
                break;
            default:
                tag = QStringLiteral("Integer"), text = QString::number(v.I);
                break;
            }
            *output += tag + QLatin1Char(':') + text + QLatin1Char('\n');
        }
    });
}

TRunResult RunScript(const QString &text, const QHash<QString, QByteArray> &files = {},
                     const std::function<void(TPSExec &)> &prepare = {})
{
    TRunResult r;
    TPSCompiler c;
    QString *output = &r.Output;
    c.OnCompile = [output](TPSCompiler &self) { RegisterTestLibrary(self, output); };
    c.OnNeedFile = [files](const QString &name) -> std::optional<QByteArray> {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<QByteArray>(it.value());
    };
    r.Compiled = c.Compile(text);
    if (!r.Compiled) {
        r.Output = c.MessageTexts().join(QLatin1Char('\n'));
        return r;
    }
    TPSExec exec(c.Program());
    if (prepare)
        prepare(exec);
    r.Ok = exec.Run();
    r.Error = exec.LastError();
    r.LiveObjects = exec.LiveObjectCount();
    return r;
}

} // namespace

class TPSExecTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void PrintsWhatTheProgramComputes_data();
    void PrintsWhatTheProgramComputes();
    void EndsWithThePlaceOfAnUnhandledError_data();
    void EndsWithThePlaceOfAnUnhandledError();
    void StopsFromAnotherThread();
    void StopsFromTheLineHook();
    void FreesExceptionObjectsAfterTheirHandlers();
};

void TPSExecTest::PrintsWhatTheProgramComputes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");
    for (const auto &p : PSTest::ReadCorpus(QStringLiteral("run/programs.pas"))) {
        const QStringList parts = p.second.split(QStringLiteral("{--- output ---}\n"));
        QTest::newRow(qPrintable(p.first)) << parts.value(0) << parts.value(1).trimmed() + QLatin1Char('\n');
    }
}

void TPSExecTest::PrintsWhatTheProgramComputes()
{
    QFETCH(QString, text);
    QFETCH(QString, output);
    const TRunResult r = RunScript(text);
    QVERIFY2(r.Compiled, qPrintable(r.Output));
    QVERIFY2(r.Ok, qPrintable(QStringLiteral("(%1:%2) %3").arg(r.Error.Row).arg(r.Error.Col).arg(r.Error.Text)));
    QCOMPARE(r.Output, output);
}

void TPSExecTest::EndsWithThePlaceOfAnUnhandledError_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // file(row:col) proc:position text
    QTest::newRow("division by zero in the main block") << "var\n  A, B: Integer;\nbegin\n  A := 1;\n"
                                                           "  B := A div (A - 1);\nend."
                                                        << "(5:3) 0:1 Division by zero.";
    QTest::newRow("index past the end in a procedure")
        << "procedure Fill;\nvar\n  A: array of Integer;\nbegin\n  SetLength(A, 2);\n  A[2] := 1;\nend;\n\n"
           "begin\n  Fill;\nend."
        << "(6:3) 1:1 Out of range.";
    QTest::newRow("string index") << "var\n  S: string;\nbegin\n  S := 'ab';\n  S[3] := 'c';\nend."
                                  << "(5:3) 0:1 Out of range.";
    QTest::newRow("call through nil") << "var\n  O: TObject;\nbegin\n  writeln(O.ClassName);\nend."
                                      << "(4:3) 0:0 Nil object access.";
    QTest::newRow("call through a freed object")
        << "var\n  O: TObject;\nbegin\n  O := TObject.Create;\n  O.Free;\n  O.Free;\nend."
        << "(6:3) 0:2 The object has been freed.";
    QTest::newRow("endless recursion")
        << "procedure Down(N: Integer);\nbegin\n  Down(N + 1);\nend;\n\nbegin\n  Down(0);\nend."
        << "(3:3) 1:0 Stack overflow.";
    QTest::newRow("error in an included file") << "{$I lib.inc}\nbegin\n  Half(0);\nend."
                                               << "lib.inc(3:3) 1:0 Division by zero.";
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
    QVERIFY(!r.Ok);
    const TPSRunError &e = r.Error;
    QCOMPARE(QStringLiteral("%1(%2:%3) %4:%5 %6")
                 .arg(e.FileName)
                 .arg(e.Row)
                 .arg(e.Col)
                 .arg(e.Proc)
                 .arg(e.Position)
                 .arg(e.Text),
             error);
}

void TPSExecTest::StopsFromAnotherThread()
{
    std::unique_ptr<QThread> stopper;
    const TRunResult r = RunScript(QStringLiteral("begin\n  while True do ;\nend."), {}, [&](TPSExec &exec) {
        stopper.reset(QThread::create([&exec] {
            QThread::msleep(50);
            exec.Stop();
        }));
        stopper->start();
    });
    stopper->wait();
    QVERIFY(!r.Ok);
    QCOMPARE(r.Error.Text, QStringLiteral("Stopped."));
    QCOMPARE(r.Error.Row, 2);
}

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

QTEST_GUILESS_MAIN(TPSExecTest)
#include "TPSExecTest.moc"
