// The Pascal Script engine: compiles a script with the kit's import units, runs it, reports the
// kit's messages in fixed forms, serves included files, and debugs runs over the kit's hooks.
#pragma once

#include "scripting/IScriptDebugger.h"
#include "scripting/TScriptEngine.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QByteArray;

namespace Tallowin {

class TPSCompiler;
class TPSExec;
class TPSImport_DB;
class TPSImport_SQLite;
class TPSPlugin;
class TPSScriptDebugger;

/// A breakpoint of the engine's script component, seen live: its file name and line are the
/// component's (the line can be moved), the procedure the one with a statement on that line.
/// Follows the breakpoint it was made for by its file and line; once that breakpoint is gone it
/// answers the values it last saw. Valid while the engine lives.
class TBreakPointInfo final : public ILineInfo
{
public:
    TBreakPointInfo(TPSScriptDebugger &component, QString fileName, int line);
    QString GetFileName() const override { return FFileName; }
    int GetLine() const override { return FLine; }
    /// The export name of the first procedure with a statement on the line; empty when none.
    QString GetProc() const override;
    /// The file of a breakpoint stays: ignored.
    void SetFileName(const QString &value) override;
    /// Moves the breakpoint to that line.
    void SetLine(int value) override;
    /// Computed: ignored.
    void SetProc(const QString &value) override;

private:
    TPSScriptDebugger &FComponent;
    QString FFileName;
    int FLine = 0;
};

/// Runs Pascal Script programs. One engine for the whole process (the registry holds its
/// descendant TPasScriptEngineExt); it owns the kit's debugging script component and the import
/// units, in the order Plugins() lists them. Main thread; Cancel and Stop from any thread.
///
/// A run (Run, from the base) compiles first and executes only when the compiler is content;
/// Messages then read "Succesfully compiled" and "Succesfully executed", each line ended by CR LF.
/// Compiler messages read "[Error] file(row:col): text" (file empty for the main script), a run-time
/// error "[Runtime error] file(row:col), bytecode(proc:position): text"; GetErrorRowCol finds the
/// row and column in both.
class TPasScriptEngine : public TScriptEngine, public IScriptDebugger
{
public:
    TPasScriptEngine();
    ~TPasScriptEngine() override;

    // --- answers of the base ---
    /// "Pascal Script".
    QString GetLanguage() const override;
    /// "TSynPasSyn", the editor's Pascal highlighter.
    QString GetHighlighterClass() const override;
    /// "PNG_PASCAL_SCRIPT".
    QString GetImageResourceName() const override;
    /// ".pas".
    QString GetDefaultExt() const override;
    /// "Pascal Script Files".
    QString GetFileDescription() const override;
    /// Loads the file as the base does, then clears MainFileName: this engine reports none.
    void SetMainFileName(const QString &value) override;
    /// Compiles Script: each compiler message in order, "Succesfully compiled" on success.
    bool Compile(QString &messages) override;
    /// Runs the compiled script: "Succesfully executed", or the one run-time error line.
    bool Execute(QString &messages) override;
    /// Sets CancelRequested and stops the running script before its next statement.
    void Cancel() override;
    /// The row and column in parentheses: the first "(", ":" and ")" of the message, in this order,
    /// hold two numbers above 0; else (1, 1).
    TScriptTextPosition GetErrorRowCol(const QString &errorMessage) const override;

    // --- IScriptDebugger ---
    std::shared_ptr<ILineInfo> GetBreakPoint(int index) const override;
    int GetBreakPointCount() const override;
    TScriptLineInfoEvent GetOnBreakPoint() const override { return FOnBreakPoint; }
    TScriptNotifyEvent GetOnIdle() const override { return FOnIdle; }
    TScriptNotifyEvent GetAfterExecute() const override { return FAfterExecute; }
    TScriptLineInfoEvent GetOnLineInfo() const override { return FOnLineInfo; }
    void SetOnBreakPoint(const TScriptLineInfoEvent &value) override { FOnBreakPoint = value; }
    void SetOnIdle(const TScriptNotifyEvent &value) override;
    void SetAfterExecute(const TScriptNotifyEvent &value) override { FAfterExecute = value; }
    void SetOnLineInfo(const TScriptLineInfoEvent &value) override;
    void Pause() override;
    void Resume() override;
    void TraceInto() override;
    void StepOver() override;
    void Stop() override;
    void SetBreakPoint(const QString &fileName, int line) override;
    void ClearBreakPoint(const QString &fileName, int line) override;
    std::shared_ptr<ILineInfo> GetStackInfo(int index) const override;
    int GetStackInfoCount() const override;
    bool HasBreakPoint(const QString &fileName, int line) const override;
    void ClearBreakPoints() override;
    QString GetVarContents(const QString &name) const override;
    TDebuggerStatus GetStatus() const override;
    TDebugMode GetDebugMode() const override;
    QString GetDisassembly() const override;
    int GetLocalVarCount() const override;
    QString GetLocalVars(int index) const override;
    int GetLocalParamCount() const override;
    QString GetLocalParams(int index) const override;
    int GetGlobalVarCount() const override;
    QString GetGlobalVars(int index) const override;
    bool IsExecutableLine(const QString &fileName, int line) const override;

    /// The kit's script component (its import units, breakpoints and compiled program).
    const TPSScriptDebugger &ScriptComponent() const { return *FPSScriptDebugger; }

protected:
    /// Compiles and, only when that succeeded, executes, into one message list.
    bool InternalRun(QString &messages) override;
    /// The compile event of every compilation: declares the script-visible functions.
    virtual void RegisterFunctions(TPSScriptDebugger &sender, TPSCompiler &compiler);
    /// The execute event, raised when the kit starts executing: nothing to do here.
    virtual void DoExecute(TPSScriptDebugger &sender, TPSExec &exec);
    TPSScriptDebugger &Component() { return *FPSScriptDebugger; }
    /// The datasets and the SQLite import units among the plug-ins.
    TPSImport_DB &DBImport() { return *FDBImport; }
    TPSImport_SQLite &SQLiteImport() { return *FSQLiteImport; }

private:
    bool CompileInto(QStringList &lines);
    bool ExecuteInto(QStringList &lines);
    /// The need-file event: the bytes of an included file, looked up in the program's folder.
    std::optional<QByteArray> ReadIncludeFile(const QString &fileName) const;
    void CompileImport(TPSCompiler &compiler);
    void ExecuteImport(TPSExec &exec);

    TScriptLineInfoEvent FOnBreakPoint;
    TScriptLineInfoEvent FOnLineInfo;
    TScriptNotifyEvent FOnIdle;
    TScriptNotifyEvent FAfterExecute;
    /// The import units, in the component's order; freed before the component.
    std::vector<std::unique_ptr<TPSPlugin>> FPlugins;
    /// The kit's script component; owned.
    std::unique_ptr<TPSScriptDebugger> FPSScriptDebugger;
    /// Two of FPlugins (not owned here).
    TPSImport_DB *FDBImport = nullptr;
    TPSImport_SQLite *FSQLiteImport = nullptr;
};

} // namespace Tallowin
