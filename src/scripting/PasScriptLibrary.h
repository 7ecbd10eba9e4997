// What the system adds to the Pascal Script language: the file, folder, text, number and date
// library with its constants and types, output and input, and the search record of FindFirst.
#pragma once

namespace Tallowin {

class TPSCompiler;
class TPSExec;
class TScriptEngine;

namespace PasScriptLibrary {

/// Declares, in this order, the constants and types, the five groups of routines (files and folders,
/// text, numbers and conversions, dates and times, bytes), write, writeln and readln (through the
/// engine's Print and Readln) and the variable Application (which stays nil).
void Register(TPSCompiler &compiler, TScriptEngine &engine);
/// The class TSearchRec (below TObject) with its read-only properties Time, Size, Attr and Name.
void RegisterSearchRec(TPSCompiler &compiler);
/// Prepares a run: what the last run left open (its files and searches) is closed.
void PrepareRun(TPSExec &exec);
/// Closes the files and searches a run left open.
void CloseLeftHandles();

} // namespace PasScriptLibrary
} // namespace Tallowin
