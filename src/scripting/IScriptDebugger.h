// The debugger side of a script engine: breakpoints, pausing and stepping, the call stack, the
// variables of the place a run is paused at, and the events a run raises line by line.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace Tallowin {

class IScriptEngine;

/// Where a debugged run stands.
enum class TDebuggerStatus { dsNotLoaded, dsLoaded, dsRunning, dsPaused };
/// How a debugged run goes on.
enum class TDebugMode { dmRun, dmStepOver, dmStepInto, dmPaused };

/// A place in a script: its file (empty for the main script), line and procedure.
class ILineInfo
{
public:
    virtual ~ILineInfo() = default;
    virtual QString GetFileName() const = 0;
    virtual int GetLine() const = 0;
    virtual QString GetProc() const = 0;
    virtual void SetFileName(const QString &value) = 0;
    virtual void SetLine(int value) = 0;
    virtual void SetProc(const QString &value) = 0;
};

/// A place given by its values.
class TLineInfo final : public ILineInfo
{
public:
    TLineInfo() = default;
    TLineInfo(QString fileName, int line, QString proc)
        : FFileName(std::move(fileName)), FLine(line), FProc(std::move(proc))
    {}
    QString GetFileName() const override { return FFileName; }
    int GetLine() const override { return FLine; }
    QString GetProc() const override { return FProc; }
    void SetFileName(const QString &value) override { FFileName = value; }
    void SetLine(int value) override { FLine = value; }
    void SetProc(const QString &value) override { FProc = value; }

private:
    QString FFileName;
    int FLine = 0;
    QString FProc;
};

/// A line event of a run: the engine, the file (empty for the main script), the position number
/// within the procedure, and the row and column, both from 1.
using TScriptLineInfoEvent =
    std::function<void(IScriptEngine *sender, const QString &fileName, int position, int row, int col)>;
/// An event with nothing but its sender (idle while paused, after a run).
using TScriptNotifyEvent = std::function<void(IScriptEngine *sender)>;

/// The debugger of an engine. The operations work on the engine's compiled script and, while a
/// run is paused in one of the events, on the place it is paused at. Main thread (the thread of
/// the run); Stop, Pause and Resume may come from the run's own event handlers.
class IScriptDebugger
{
public:
    virtual ~IScriptDebugger() = default;

    /// The breakpoint at index as a view of the live breakpoint; null when there is none.
    virtual std::shared_ptr<ILineInfo> GetBreakPoint(int index) const = 0;
    virtual int GetBreakPointCount() const = 0;
    virtual TScriptLineInfoEvent GetOnBreakPoint() const = 0;
    virtual TScriptNotifyEvent GetOnIdle() const = 0;
    virtual TScriptNotifyEvent GetAfterExecute() const = 0;
    virtual TScriptLineInfoEvent GetOnLineInfo() const = 0;
    virtual void SetOnBreakPoint(const TScriptLineInfoEvent &value) = 0;
    virtual void SetOnIdle(const TScriptNotifyEvent &value) = 0;
    virtual void SetAfterExecute(const TScriptNotifyEvent &value) = 0;
    virtual void SetOnLineInfo(const TScriptLineInfoEvent &value) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void TraceInto() = 0;
    virtual void StepOver() = 0;
    virtual void Stop() = 0;
    virtual void SetBreakPoint(const QString &fileName, int line) = 0;
    virtual void ClearBreakPoint(const QString &fileName, int line) = 0;
    /// Index 0 is the main block; the last index (GetStackInfoCount() - 1) the current place.
    virtual std::shared_ptr<ILineInfo> GetStackInfo(int index) const = 0;
    /// One more than the number of calls in progress.
    virtual int GetStackInfoCount() const = 0;
    virtual bool HasBreakPoint(const QString &fileName, int line) const = 0;
    virtual void ClearBreakPoints() = 0;
    /// The text of a variable's value (locals and parameters of the current procedure first).
    virtual QString GetVarContents(const QString &name) const = 0;
    virtual TDebuggerStatus GetStatus() const = 0;
    virtual TDebugMode GetDebugMode() const = 0;
    /// A text rendering of the compiled script.
    virtual QString GetDisassembly() const = 0;
    virtual int GetLocalVarCount() const = 0;
    virtual QString GetLocalVars(int index) const = 0;
    virtual int GetLocalParamCount() const = 0;
    virtual QString GetLocalParams(int index) const = 0;
    virtual int GetGlobalVarCount() const = 0;
    virtual QString GetGlobalVars(int index) const = 0;
    /// Some procedure has a statement on that line of that file.
    virtual bool IsExecutableLine(const QString &fileName, int line) const = 0;
};

} // namespace Tallowin
