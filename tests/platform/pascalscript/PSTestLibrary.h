// Registrations the compiler tests share: stand-ins for the imported classes the kit's later parts provide,
// the engine's own library exactly as the engine declares it, and the few routines test programs print with.
#pragma once

#include "platform/pascalscript/TPSCompiler.h"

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

/// The text of a file under tests/platform/pascalscript/data.
QString ReadDataFile(const QString &relativePath);
/// Splits a corpus file into its programs: each starts at a line "{=== name ===}".
QList<QPair<QString, QString>> ReadCorpus(const QString &relativePath);

} // namespace Tallowin::PSTest
