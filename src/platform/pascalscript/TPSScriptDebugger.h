// The debugging script component: one place that compiles a script with the kit's built-ins and its plug-ins,
// runs it, and answers the debugger's questions between and during runs.
#pragma once

#include "platform/pascalscript/TPSCompiler.h"
#include "platform/pascalscript/TPSExec.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

/// An import unit: declares its types, classes and routines at each compilation and prepares each run.
class TPSPlugin
{
public:
    virtual ~TPSPlugin() = default;
    /// Declares what the plug-in brings, with its bindings.
    virtual void CompileImport(TPSCompiler & /*compiler*/) {}
    /// Prepares one run of the compiled program (host variables, objects handed over).
    virtual void ExecuteImport(TPSExec & /*exec*/) {}
};

/// Compiles and runs one script at a time on the calling thread (Stop from any thread). A compilation declares,
/// in this order, the kit's built-in routines, each plug-in's compile import in list order, the compile-import
/// event and the compile event, so that a declaration can name every class declared before it. An execution
/// runs each plug-in's execute import, the execute-import event and the execute event, then the script. The
/// compiled program, its run time and the breakpoints stay between runs until the next successful compilation
/// replaces the program (breakpoints carry over to it).
class TPSScriptDebugger
{
public:
    TPSScriptDebugger();
    ~TPSScriptDebugger();
    TPSScriptDebugger(const TPSScriptDebugger &) = delete;
    TPSScriptDebugger &operator=(const TPSScriptDebugger &) = delete;

    /// The script's lines.
    QStringList Script;
    /// The import units in the order they declare; not owned (the caller keeps them alive).
    std::vector<TPSPlugin *> Plugins;

    using TCompileEvent = std::function<void(TPSScriptDebugger &, TPSCompiler &)>;
    using TExecuteEvent = std::function<void(TPSScriptDebugger &, TPSExec &)>;
    TCompileEvent OnCompileImport;
    TCompileEvent OnCompile;
    TExecuteEvent OnExecuteImport;
    TExecuteEvent OnExecute;
    TPSScanner::TNeedFile OnNeedFile;
    TPSExec::TLineEvent OnLineInfo;
    TPSExec::TLineEvent OnBreakpoint;
    std::function<void()> OnIdle;
    std::function<void()> OnAfterExecute;
    /// Asked at the end of a run for each object the script left behind: true when the host frees it itself.
    std::function<bool(qint64 handle)> FreedByHost;

    /// Compiles Script; true when it has no error. Replaces the program only on success; refused (false, with the
    /// message "A script is already running.") while the program runs or is paused.
    bool Compile();
    /// The last compilation's messages as texts, in order.
    QStringList CompilerMessages() const { return FMessages; }
    /// Runs the compiled program; false when there is none, when it is already running (a handler's call), or when
    /// the run ended with an error.
    bool Execute();
    /// Running or paused.
    bool IsRunning() const;
    /// The last run's error (its file name, row, column, procedure, position and text).
    const TPSRunError &LastError() const { return FError; }
    /// The run time of the compiled program, or null before a successful compilation.
    TPSExec *Exec() const { return FExec.get(); }

    // --- debugging, forwarded to the run time ---
    TPSDebugStatus Status() const;
    TPSDebugMode Mode() const;
    void Pause();
    void Resume();
    void StepInto();
    void StepOver();
    void Stop();
    void SetBreakpoint(const QString &fileName, int line);
    void ClearBreakpoint(const QString &fileName, int line);
    bool HasBreakpoint(const QString &fileName, int line) const;
    void ClearBreakpoints();
    int BreakpointCount() const;
    QString BreakpointFileName(int index) const;
    int BreakpointLine(int index) const;
    void SetBreakpointLine(int index, int line);
    std::vector<TPSStackEntry> Stack() const;
    QStringList LocalVarNames() const;
    QStringList LocalParamNames() const;
    QStringList GlobalVarNames() const;
    QString VarContents(const QString &name) const;
    QString Disassembly() const;
    /// The export name of the first procedure with a statement on that line of that file; empty when none.
    QString ProcedureAtLine(const QString &fileName, int line) const;

private:
    struct TBreakpoint
    {
        QString FileName;
        int Line = 0;
    };
    void Wire(TPSExec &exec);

    TPSCompiler FCompiler;
    std::unique_ptr<TPSExec> FExec;
    QStringList FMessages;
    TPSRunError FError;
    /// Breakpoints set before the first successful compilation.
    std::vector<TBreakpoint> FBreakpoints;
};

} // namespace Tallowin
