/*
 * Couples a compiler with the run time that executes its program. Handlers installed once on the
 * compiler pass its requests on to the public events, a successful Compile puts a new run time in
 * FExec, and Execute connects the events to that run time before starting it. Until FExec exists,
 * status and variable queries give fixed default answers and breakpoints collect in FBreakpoints;
 * afterwards FExec alone holds the breakpoints.
 */
#include "platform/pascalscript/TPSScriptDebugger.h"

#include "platform/pascalscript/TPSBuiltins.h"
#include "platform/pascalscript/TPSMessages.h"
#include "platform/pascalscript/TPSRuntimeText.h"

namespace Tallowin {

TPSScriptDebugger::TPSScriptDebugger()
{
    // The lambdas read Plugins and the events when a compilation calls them, not here, so both can
    // be assigned after construction. They capture this, which is one reason the object must not
    // be copied.
    FCompiler.OnCompileImport = [this](TPSCompiler &c) {
        TPSExec::RegisterRuntimeClasses(c);
        PSBuiltins::Register(c);
        for (TPSPlugin *plugin : Plugins)
            plugin->CompileImport(c);
        if (OnCompileImport)
            OnCompileImport(*this, c);
    };
    FCompiler.OnCompile = [this](TPSCompiler &c) {
        if (OnCompile)
            OnCompile(*this, c);
    };
    FCompiler.OnNeedFile = [this](const QString &name) -> std::optional<QByteArray> {
        // With no handler, each request counts as a file that cannot be found.
        if (!OnNeedFile)
            return std::nullopt;
        return OnNeedFile(name);
    };
}

TPSScriptDebugger::~TPSScriptDebugger() = default;

bool TPSScriptDebugger::IsRunning() const
{
    // Before the first successful compilation Status answers NotLoaded, so this is false and
    // Compile is let through.
    return Status() == TPSDebugStatus::Running || Status() == TPSDebugStatus::Paused;
}

bool TPSScriptDebugger::Compile()
{
    // A handler of the running script must not replace the program under it.
    if (IsRunning()) {
        FMessages = QStringList{QString::fromLatin1(PSRunText::AlreadyRunning)};
        return false;
    }
    const bool ok = FCompiler.Compile(Script.join(QLatin1Char('\n')));
    // Taken before the result is checked, so a failed compilation still delivers its errors while
    // FExec stays as it was.
    FMessages = FCompiler.MessageTexts();
    if (!ok)
        return false;
    // Built beside the old run time, whose breakpoints must be read before the assignment below
    // destroys it.
    auto exec = std::make_unique<TPSExec>(FCompiler.Program());
    if (FExec) {
        for (int i = 0; i < FExec->BreakpointCount(); ++i)
            exec->SetBreakpoint(FExec->BreakpointFileName(i), FExec->BreakpointLine(i));
    } else {
        // First success: the breakpoints collected so far move into the run time, and the list is
        // emptied so that they have one holder.
        for (const TBreakpoint &b : FBreakpoints)
            exec->SetBreakpoint(b.FileName, b.Line);
        FBreakpoints.clear();
    }
    FExec = std::move(exec);
    return true;
}

// Called by Execute before each run, so events assigned or cleared since the previous run take
// effect.
void TPSScriptDebugger::Wire(TPSExec &exec)
{
    // Without a line handler the statement hook stays one flag test, so none is set then.
    exec.OnLineInfo = nullptr;
    if (OnLineInfo)
        exec.OnLineInfo = [this](const QString &fileName, int position, int row, int col) {
            // Tested again because a handler may clear the event during the run, and calling an
            // empty std::function throws.
            if (OnLineInfo)
                OnLineInfo(fileName, position, row, col);
        };
    exec.OnBreakpoint = [this](const QString &fileName, int position, int row, int col) {
        if (OnBreakpoint)
            OnBreakpoint(fileName, position, row, col);
    };
    // Without an idle handler nobody could resume a paused run: the run time then goes on at once.
    exec.OnIdle = nullptr;
    if (OnIdle)
        exec.OnIdle = [this] {
            if (OnIdle)
                OnIdle();
        };
    exec.OnAfterExecute = [this] {
        if (OnAfterExecute)
            OnAfterExecute();
    };
    // Without a host callback the answer is false: the host claims no object.
    exec.FreedByHost = [this](qint64 handle) { return FreedByHost && FreedByHost(handle); };
    // The hook is stored in exec itself, so the captured reference does not outlive its target.
    exec.OnBeforeRun = [this, &exec] {
        for (TPSPlugin *plugin : Plugins)
            plugin->ExecuteImport(exec);
        if (OnExecuteImport)
            OnExecuteImport(*this, exec);
        if (OnExecute)
            OnExecute(*this, exec);
    };
}

bool TPSScriptDebugger::Execute()
{
    if (IsRunning()) {
        // The run in progress keeps its own error; this call only reports the refusal.
        return false;
    }
    // Clears the previous run's error, so that LastError never mixes two runs.
    FError = TPSRunError();
    if (!FExec) {
        FError.Text = QString::fromLatin1(PSRunText::NotCompiled);
        return false;
    }
    // The line handler may have been assigned since the compilation.
    Wire(*FExec);
    const bool ok = FExec->Run();
    // Copied out of the run time, so the error is still readable after a later Compile replaces
    // FExec.
    FError = FExec->LastError();
    return ok;
}

TPSDebugStatus TPSScriptDebugger::Status() const
{
    return FExec ? FExec->Status() : TPSDebugStatus::NotLoaded;
}

TPSDebugMode TPSScriptDebugger::Mode() const
{
    return FExec ? FExec->Mode() : TPSDebugMode::Run;
}

void TPSScriptDebugger::Pause()
{
    if (FExec)
        FExec->Pause();
}

void TPSScriptDebugger::Resume()
{
    if (FExec)
        FExec->Resume();
}

void TPSScriptDebugger::StepInto()
{
    if (FExec)
        FExec->StepInto();
}

void TPSScriptDebugger::StepOver()
{
    if (FExec)
        FExec->StepOver();
}

void TPSScriptDebugger::Stop()
{
    if (FExec)
        FExec->Stop();
}

void TPSScriptDebugger::SetBreakpoint(const QString &fileName, int line)
{
    if (FExec)
        FExec->SetBreakpoint(fileName, line);
    else if (!HasBreakpoint(fileName, line))
        FBreakpoints.push_back(TBreakpoint{fileName, line});
}

void TPSScriptDebugger::ClearBreakpoint(const QString &fileName, int line)
{
    if (FExec) {
        FExec->ClearBreakpoint(fileName, line);
        return;
    }
    std::erase_if(FBreakpoints, [&](const TBreakpoint &b) {
        return b.Line == line && b.FileName.compare(fileName, Qt::CaseInsensitive) == 0;
    });
}

bool TPSScriptDebugger::HasBreakpoint(const QString &fileName, int line) const
{
    if (FExec)
        return FExec->HasBreakpoint(fileName, line);
    return std::any_of(FBreakpoints.begin(), FBreakpoints.end(), [&](const TBreakpoint &b) {
        return b.Line == line && b.FileName.compare(fileName, Qt::CaseInsensitive) == 0;
    });
}

void TPSScriptDebugger::ClearBreakpoints()
{
    if (FExec)
        FExec->ClearBreakpoints();
    // Matters only before the first successful compilation; once FExec exists this list is already
    // empty.
    FBreakpoints.clear();
}

int TPSScriptDebugger::BreakpointCount() const
{
    return FExec ? FExec->BreakpointCount() : static_cast<int>(FBreakpoints.size());
}

QString TPSScriptDebugger::BreakpointFileName(int index) const
{
    if (FExec)
        return FExec->BreakpointFileName(index);
    // Valid indexes run from 0 to BreakpointCount() - 1, which is the list's size here because
    // FExec is null; others give an empty name.
    return index >= 0 && index < BreakpointCount() ? FBreakpoints[index].FileName : QString();
}

int TPSScriptDebugger::BreakpointLine(int index) const
{
    if (FExec)
        return FExec->BreakpointLine(index);
    return index >= 0 && index < BreakpointCount() ? FBreakpoints[index].Line : 0;
}

void TPSScriptDebugger::SetBreakpointLine(int index, int line)
{
    if (FExec)
        FExec->SetBreakpointLine(index, line);
    else if (index >= 0 && index < BreakpointCount())
        FBreakpoints[index].Line = line;
}

std::vector<TPSStackEntry> TPSScriptDebugger::Stack() const
{
    return FExec ? FExec->Stack() : std::vector<TPSStackEntry>();
}

QStringList TPSScriptDebugger::LocalVarNames() const
{
    return FExec ? FExec->LocalVarNames() : QStringList();
}

QStringList TPSScriptDebugger::LocalParamNames() const
{
    return FExec ? FExec->LocalParamNames() : QStringList();
}

QStringList TPSScriptDebugger::GlobalVarNames() const
{
    return FExec ? FExec->GlobalVarNames() : QStringList();
}

QString TPSScriptDebugger::VarContents(const QString &name) const
{
    // Without a run time the answer is the unknown-identifier message with the name filled in, not
    // an empty text.
    return FExec ? FExec->VarContents(name) : QString::fromLatin1(PSText::UnknownIdentifier).arg(name);
}

QString TPSScriptDebugger::Disassembly() const
{
    return FExec ? FExec->Disassembly() : QString();
}

QString TPSScriptDebugger::ProcedureAtLine(const QString &fileName, int line) const
{
    // A negative line gives an empty name without a search, as does a missing program.
    if (!FExec || line < 0)
        return {};
    const TPSProcedure *proc = FExec->Program().ProcedureAtLine(fileName, line);
    return proc ? proc->ExportName : QString();
}

} // namespace Tallowin
