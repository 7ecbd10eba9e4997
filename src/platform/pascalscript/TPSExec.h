// The Pascal Script run time: executes a compiled program, with its object table, exceptions, Stop and the
// hooks the debugger builds on.
#pragma once

#include "platform/pascalscript/TPSProgram.h"
#include "platform/pascalscript/TPSValue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TPSCompiler;
class TPSExec;

/// Base of every native object a script reaches through a handle.
class TPSObject
{
public:
    virtual ~TPSObject() = default;
    /// Called by the run time just before it destroys the object (its handle still live), so that the object can
    /// free what it owns through the same table (a component its components).
    virtual void Freeing(TPSExec & /*exec*/, qint64 /*self*/) {}
};

/// An object of the class Exception or a descendant.
class TPSExceptionObject : public TPSObject
{
public:
    QString Message;
    /// Where it was raised: procedure number and position number (-1 until raised).
    int Proc = -1;
    int Position = -1;
};

/// What a native function sees of one call: its arguments (var and out arguments point at the caller's
/// variables), its result (null for a procedure), the object (methods) and the class (constructors).
class TPSCallContext
{
public:
    TPSExec &Exec;
    std::vector<TPSValue *> Args;
    TPSValue *Result = nullptr;
    /// The object's handle for methods and property accessors; 0 for nil and for constructors on a class.
    qint64 Self = 0;
    /// Constructors: the class named in the call (TStringList in TStringList.Create).
    const TPSClass *Class = nullptr;

    explicit TPSCallContext(TPSExec &exec) : Exec(exec) {}
    qint64 Int(int i) const { return Args[i]->I; }
    double Real(int i) const { return Args[i]->R; }
    const QString &Str(int i) const { return Args[i]->S; }
    bool Bool(int i) const { return Args[i]->I != 0; }
    /// The object behind Self; a run-time error for nil or a freed object.
    TPSObject *SelfObject() const;
    /// The object behind Self as the native class T; "Invalid type cast." when it is of another class.
    template <class T> T &SelfAs() const
    {
        auto *object = dynamic_cast<T *>(SelfObject());
        if (!object)
            RaiseInvalidCast();
        return *object;
    }

private:
    [[noreturn]] void RaiseInvalidCast() const;
};

/// The five values of an unhandled run-time error.
struct TPSRunError
{
    QString FileName;
    int Row = 0;
    int Col = 0;
    int Proc = -1;
    int Position = -1;
    QString Text;
};

enum class TPSDebugStatus { NotLoaded, Loaded, Running, Paused };
/// In the kit's order: run, step over, step into, paused.
enum class TPSDebugMode { Run, StepOver, StepInto, Paused };

/// One entry of the call stack: the procedure's export name and the place it is at.
struct TPSStackEntry
{
    QString Proc;
    TPSSourcePos Pos;
    int Position = -1;
};

/// Runs one compiled program, on the thread that calls Run (Stop may come from any thread). Objects the script
/// reaches are handles into a table of live objects, so a freed or nil object is an error, never a read of freed
/// memory; the call depth is bounded. Not reentrant: one Run at a time.
class TPSExec
{
public:
    explicit TPSExec(std::shared_ptr<const TPSProgram> program);
    ~TPSExec();
    TPSExec(const TPSExec &) = delete;
    TPSExec &operator=(const TPSExec &) = delete;

    /// Calls deeper than this end the run with "Stack overflow.".
    static constexpr int MaxCallDepth = 1000;

    /// Registers the run time's own classes: TObject (Create, Free, ClassName) unless present, and Exception
    /// (Create, Message).
    static void RegisterRuntimeClasses(TPSCompiler &compiler);

    /// Runs the main block with fresh globals and an empty object table (what the last run left is freed now);
    /// true when it ended without an unhandled error.
    bool Run();
    const TPSRunError &LastError() const { return FError; }
    /// Ends a running script before its next statement with "Stopped."; safe from any thread.
    void Stop();
    const TPSProgram &Program() const { return *FProgram; }

    using TLineEvent = std::function<void(const QString &fileName, int position, int row, int col)>;
    /// Called before every statement while assigned: file name, position number, row, column.
    TLineEvent OnLineInfo;
    /// Called when a statement on a breakpoint's line is reached, the run paused there (before the first OnIdle).
    TLineEvent OnBreakpoint;
    /// Called again and again while the run is paused, until Resume, StepInto, StepOver or Stop.
    std::function<void()> OnIdle;
    /// Called after every run.
    std::function<void()> OnAfterExecute;
    /// Called at the start of every run, once the globals are zeroed and before the main block: the place to
    /// give host variables their values. An error raised here ends the run like one of the script.
    std::function<void()> OnBeforeRun;

    // --- debugging (each costs nothing while unused: the statement hook is one flag test) ---
    TPSDebugStatus Status() const;
    TPSDebugMode Mode() const;
    /// Pauses before the next statement.
    void Pause();
    void Resume();
    /// Pauses at the next statement anywhere.
    void StepInto();
    /// Pauses at the next statement of the current or an outer procedure.
    void StepOver();
    /// Breakpoints by file name (empty for the main script, compared ignoring case) and line.
    void SetBreakpoint(const QString &fileName, int line);
    void ClearBreakpoint(const QString &fileName, int line);
    bool HasBreakpoint(const QString &fileName, int line) const;
    void ClearBreakpoints();
    int BreakpointCount() const;
    QString BreakpointFileName(int index) const;
    int BreakpointLine(int index) const;
    void SetBreakpointLine(int index, int line);
    /// The call stack from its bottom (the main block) to the current statement.
    std::vector<TPSStackEntry> Stack() const;
    /// Names of the current procedure's variables (Result included) and parameters, and of the globals.
    QStringList LocalVarNames() const;
    QStringList LocalParamNames() const;
    QStringList GlobalVarNames() const;
    /// A variable's value as text (locals and parameters first, then globals), or "Unknown identifier 'x'".
    QString VarContents(const QString &name) const;
    /// Text of the compiled program: each procedure and, line by line, its positions with their statements.
    QString Disassembly() const;
    /// The text form of a value of a type.
    QString ValueText(const TPSValue &value, const TPSType *type) const;

    // --- objects ---
    /// Who frees an object: the script (it constructed it) or the host (it handed it over).
    enum class TOwner { Script, Host };
    qint64 AddObject(std::unique_ptr<TPSObject> object, const TPSClass *cls, TOwner owner = TOwner::Script);
    TOwner OwnerOf(qint64 handle) const;
    /// The live object of a handle; a run-time error for nil (0) or a freed handle.
    TPSObject *Object(qint64 handle) const;
    const TPSClass *ClassOf(qint64 handle) const;
    /// The script's Free: nil does nothing; a freed handle is an error, and so is an object the host owns ("This
    /// object belongs to the program and cannot be freed.").
    void FreeObject(qint64 handle);
    /// Frees the object when its handle is still live, whoever owns it; no error. The host's way to free what it
    /// registered, and an owner's way to free what it owns.
    void ReleaseObject(qint64 handle);
    bool IsLive(qint64 handle) const;
    int LiveObjectCount() const;
    /// Asked at the end of a run for each object the script constructed and did not free: true when the host
    /// frees that object itself (it keeps it in a list of its own), so that the run leaves it and it is freed
    /// once. Every other such object is freed when the run ends.
    std::function<bool(qint64 handle)> FreedByHost;

    /// Raises an exception of the named class (Exception when unknown) with the message.
    [[noreturn]] void Raise(const QString &message, const QString &className = QStringLiteral("Exception"));
    /// A global variable by name (ignoring case), or null.
    TPSValue *Global(const QString &name);
    /// The zero value of a type.
    static TPSValue DefaultValue(const TPSType *type);

    class TImpl;

private:
    std::shared_ptr<const TPSProgram> FProgram;
    std::unique_ptr<TImpl> FImpl;
    TPSRunError FError;
};

} // namespace Tallowin
