// Registrations the compiler tests share: stand-ins for the imported classes the kit's later parts provide,
// the engine's own library exactly as the engine declares it, and the few routines test programs print with.
#pragma once

#include "platform/pascalscript/TPSCompiler.h"
#include "platform/pascalscript/TPSExec.h"

#include <QByteArray>
#include <QHash>

namespace Tallowin::PSTest {

/// TObject, TComponent, TDataSet, TField, TApplication, Exception and EConvertError with a few members each.
void RegisterStandIns(TPSCompiler &compiler);
/// writeln (one string) and IntToStr, which every oracle program prints with.
void RegisterPrinting(TPSCompiler &compiler);
/// The engine's whole library: constants, types, the five groups of routines, write/writeln/readln,
/// Application, the search-record class, the SQLite classes and the four host functions (dummy bindings).
void RegisterEngineLibrary(TPSCompiler &compiler);

/// What the native compiler made of a program: accepted or not, its first error, and (when built and run)
/// what the program printed.
struct TFpcResult
{
    bool Accepted = false;
    QString FirstError;
    int Row = 0;
    QString Output;
};
/// Compiles the text with fpc; with run, also links and runs the program and collects its output with line
/// endings as LF.
TFpcResult CompileWithFpc(const QString &fpc, const QString &text, bool run);

/// The run time's classes, EConvertError, and writeln (into output), IntToStr, StrToInt (raising the C++
/// EConvertError on bad text), Format (%d, %s, %g) and ShowArgs (prints each element's tag and value).
void RegisterRunLibrary(TPSCompiler &compiler, QString *output);

struct TRunResult
{
    bool Compiled = false;
    bool Ok = false;
    /// What the program printed, or the compiler's messages when it did not compile.
    QString Output;
    TPSRunError Error;
    int LiveObjects = 0;
};
/// Compiles the text with the run library and runs it; prepare may set hooks on the run time first.
TRunResult RunScript(const QString &text, const QHash<QString, QByteArray> &files = {},
                     const std::function<void(TPSExec &)> &prepare = {});

/// The five values of a run-time error in one line: "file(row:col) proc:position text".
QString ErrorLine(const TPSRunError &error);

/// The text of a file under tests/platform/pascalscript/data.
QString ReadDataFile(const QString &relativePath);
/// Splits a corpus file into its programs: each starts at a line "{=== name ===}".
QList<QPair<QString, QString>> ReadCorpus(const QString &relativePath);

} // namespace Tallowin::PSTest
