/*
 * Drives one Pascal Script component: it wires the import units and event handlers into it, feeds
 * it the script text and turns its results into message lines. A run enters through the base's
 * Run, which calls InternalRun; CompileInto and, on success, ExecuteInto then append to one list
 * that is joined into the caller's text. The debugging calls go straight to the component, and its
 * events come back to the handlers stored in the engine. Breakpoints and stack places are handed
 * out as objects made for each call, so callers get no pointers into the component's lists.
 */
#include "scripting/TPasScriptEngine.h"

#include "platform/pascalscript/TPSImportStandIns.h"
#include "platform/pascalscript/TPSImport_Classes.h"
#include "platform/pascalscript/TPSImport_DB.h"
#include "platform/pascalscript/TPSImport_DateUtils.h"
#include "platform/pascalscript/TPSScriptDebugger.h"
#include "scripting/PasScriptLibrary.h"
#include "scripting/TPSImport_SQLite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Tallowin {

namespace {

// The last line gets its break too, so "a" and "b" give "a\r\nb\r\n", and an empty list gives an
// empty text.
QString JoinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QStringList SplitLines(const QString &text)
{
    // CR LF stands first in the pattern so that it counts as one break; tried after the single
    // characters it would yield an extra empty line and shift the row numbers of the messages.
    // Empty lines are kept for the same reason: "a\r\n\r\nb" gives three entries.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

// An index outside the list answers an empty string, so the debugger getters below need no range
// check of their own.
QString ListItem(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

} // namespace

// --- TBreakPointInfo ---

TBreakPointInfo::TBreakPointInfo(TPSScriptDebugger &component, QString fileName, int line)
    : FComponent(component), FFileName(std::move(fileName)), FLine(line)
{}

QString TBreakPointInfo::GetProc() const
{
    // Looked up on each call, so the answer follows the line after SetLine has moved it.
    return FComponent.ProcedureAtLine(FFileName, FLine);
}

void TBreakPointInfo::SetFileName(const QString &value)
{
    Q_UNUSED(value);
}

void TBreakPointInfo::SetLine(int value)
{
    // The component's breakpoints are a list; find this one again, as others may have gone.
    for (int i = 0; i < FComponent.BreakpointCount(); ++i) {
        // Matched by the old line and by the file name without regard to case. Only the first
        // match is moved.
        if (FComponent.BreakpointLine(i) == FLine &&
            FComponent.BreakpointFileName(i).compare(FFileName, Qt::CaseInsensitive) == 0) {
            FComponent.SetBreakpointLine(i, value);
            break;
        }
    }
    // Must come after the loop, which still searches by the old line. It is set even when no
    // breakpoint matched.
    FLine = value;
}

void TBreakPointInfo::SetProc(const QString &value)
{
    Q_UNUSED(value);
}

// --- TPasScriptEngine ---

TPasScriptEngine::TPasScriptEngine() : FPSScriptDebugger(std::make_unique<TPSScriptDebugger>())
{
    TPSScriptDebugger &component = *FPSScriptDebugger;
    // RegisterFunctions is virtual and is called only when a compilation raises the event, long
    // after construction, so a descendant's override is reached.
    component.OnCompile = [this](TPSScriptDebugger &sender, TPSCompiler &compiler) {
        RegisterFunctions(sender, compiler);
    };
    component.OnExecute = [this](TPSScriptDebugger &sender, TPSExec &exec) { DoExecute(sender, exec); };
    component.OnBreakpoint = [this](const QString &fileName, int position, int row, int col) {
        // The member is tested when the event comes, so its setter only has to store the value and
        // may do so at any time.
        if (FOnBreakPoint)
            FOnBreakPoint(this, fileName, position, row, col);
    };
    component.OnAfterExecute = [this] {
        // A run's files stay neither open nor locked after it.
        PasScriptLibrary::CloseLeftHandles();
        // Called after the handles are closed, so the handler no longer finds files held open by
        // the script.
        if (FAfterExecute)
            FAfterExecute(this);
    };
    component.OnNeedFile = [this](const QString &fileName) { return ReadIncludeFile(fileName); };
    component.OnCompileImport = [this](TPSScriptDebugger &, TPSCompiler &compiler) { CompileImport(compiler); };
    component.OnExecuteImport = [this](TPSScriptDebugger &, TPSExec &exec) { ExecuteImport(exec); };
    // The line and idle handlers are handed to the component only while assigned (SetOnLineInfo,
    // SetOnIdle): without them a run pays nothing per statement and never waits in a pause.

    FPlugins.push_back(std::make_unique<TPSDllPlugin>());
    FPlugins.push_back(std::make_unique<TPSImport_Classes>());
    FPlugins.push_back(std::make_unique<TPSImport_DateUtils>());
    FPlugins.push_back(std::make_unique<TPSImport_Controls>());
    FPlugins.push_back(std::make_unique<TPSImport_StdCtrls>());
    FPlugins.push_back(std::make_unique<TPSImport_Forms>());
    FPlugins.push_back(std::make_unique<TPSImport_ComObj>());
    auto db = std::make_unique<TPSImport_DB>();
    // The plain pointer is taken before the move empties db; the object itself stays where it is,
    // so the pointer remains good while FPlugins holds the unit.
    FDBImport = db.get();
    FPlugins.push_back(std::move(db));
    // Comes after the datasets unit, which it keeps a reference to and whose TDataSet must be
    // declared before TSQLiteQuery.
    auto sqlite = std::make_unique<TPSImport_SQLite>(*FDBImport);
    FSQLiteImport = sqlite.get();
    FPlugins.push_back(std::move(sqlite));
    for (const std::unique_ptr<TPSPlugin> &plugin : FPlugins)
        component.Plugins.push_back(plugin.get());
}

TPasScriptEngine::~TPasScriptEngine()
{
    // The order matters. The component's list holds plain pointers to the units, so it is emptied
    // before they are freed. Left to the members' own destruction, the component would go first,
    // as it is declared after FPlugins.
    FPSScriptDebugger->Plugins.clear();
    FPlugins.clear();
    FPSScriptDebugger.reset();
}

QString TPasScriptEngine::GetLanguage() const
{
    return QStringLiteral("Pascal Script");
}

QString TPasScriptEngine::GetHighlighterClass() const
{
    return QStringLiteral("TSynPasSyn");
}

QString TPasScriptEngine::GetImageResourceName() const
{
    return QStringLiteral("PNG_PASCAL_SCRIPT");
}

QString TPasScriptEngine::GetDefaultExt() const
{
    return QStringLiteral(".pas");
}

QString TPasScriptEngine::GetFileDescription() const
{
    return QStringLiteral("Pascal Script Files");
}

void TPasScriptEngine::SetMainFileName(const QString &value)
{
    TScriptEngine::SetMainFileName(value);
    // Only the name is dropped; the script text the base has just loaded stays. If the load
    // throws, this line isn't reached.
    TScriptEngine::ClearMainFileName();
}

bool TPasScriptEngine::CompileInto(QStringList &lines)
{
    FPSScriptDebugger->Script = SplitLines(GetScript());
    const bool compiled = FPSScriptDebugger->Compile();
    // Added whether or not the compilation succeeded, so messages of a successful one stand before
    // the success line.
    lines << FPSScriptDebugger->CompilerMessages();
    if (compiled)
        lines << QStringLiteral("Succesfully compiled");
    return compiled;
}

bool TPasScriptEngine::ExecuteInto(QStringList &lines)
{
    if (FPSScriptDebugger->Execute()) {
        lines << QStringLiteral("Succesfully executed");
        return true;
    }
    const TPSRunError &error = FPSScriptDebugger->LastError();
    // The folder is cut from the file name. An error in lib/utils.pas at row 12, column 5,
    // procedure 1, position 34 reads "[Runtime error] utils.pas(12:5), bytecode(1:34): " followed
    // by the text.
    lines << QStringLiteral("[Runtime error] ") + QFileInfo(error.FileName).fileName() + QLatin1Char('(') +
                 QString::number(error.Row) + QLatin1Char(':') + QString::number(error.Col) +
                 QStringLiteral("), bytecode(") + QString::number(error.Proc) + QLatin1Char(':') +
                 QString::number(error.Position) + QStringLiteral("): ") + error.Text;
    return false;
}

bool TPasScriptEngine::Compile(QString &messages)
{
    QStringList lines;
    const bool compiled = CompileInto(lines);
    messages = JoinLines(lines);
    return compiled;
}

// Called directly, this and Compile bypass the base's run scope: taking the scripting lock,
// resetting the cancel flag and freeing the created objects happen only in Run.
bool TPasScriptEngine::Execute(QString &messages)
{
    QStringList lines;
    const bool executed = ExecuteInto(lines);
    messages = JoinLines(lines);
    return executed;
}

bool TPasScriptEngine::InternalRun(QString &messages)
{
    QStringList lines;
    const bool ok = CompileInto(lines) && ExecuteInto(lines);
    // Reached only when nothing was thrown; on an exception, Run puts the exception's own message
    // in place of the collected lines.
    messages = JoinLines(lines);
    return ok;
}

void TPasScriptEngine::Cancel()
{
    // Sets the flag that the base clears at the start of the next run. Stop halts the script
    // without touching it.
    TScriptEngine::Cancel();
    FPSScriptDebugger->Stop();
}

// In "[Error] utils.pas(12:5): text" the marks stand at 17, 20 and 22, so the two pieces are "12"
// and "5". In a run-time error the bytecode pair comes later, so the first pair still wins.
TScriptTextPosition TPasScriptEngine::GetErrorRowCol(const QString &errorMessage) const
{
    const qsizetype open = errorMessage.indexOf(QLatin1Char('('));
    const qsizetype colon = errorMessage.indexOf(QLatin1Char(':'));
    const qsizetype close = errorMessage.indexOf(QLatin1Char(')'));
    // A colon ahead of the parenthesis, as in "Error: x (1:2)", fails the order test and gives the
    // default position.
    if (open < 0 || colon < 0 || close < 0 || open > colon || colon > close)
        return TScriptTextPosition{};
    const int line = errorMessage.mid(open + 1, colon - open - 1).trimmed().toInt();
    const int col = errorMessage.mid(colon + 1, close - colon - 1).trimmed().toInt();
    // toInt answers 0 for text that is no number, so this also rejects pieces that are not
    // numeric.
    if (line <= 0 || col <= 0)
        return TScriptTextPosition{};
    // Column first, then row: the reverse of their order in the message.
    return TScriptTextPosition{col, line};
}

void TPasScriptEngine::RegisterFunctions(TPSScriptDebugger &sender, TPSCompiler &compiler)
{
    Q_UNUSED(sender);
    PasScriptLibrary::Register(compiler, *this);
}

void TPasScriptEngine::DoExecute(TPSScriptDebugger &sender, TPSExec &exec)
{
    Q_UNUSED(sender);
    Q_UNUSED(exec);
}

std::optional<QByteArray> TPasScriptEngine::ReadIncludeFile(const QString &fileName) const
{
    // SetMainFileName leaves the main name empty, and an empty name selects the application's
    // folder.
    const QString folder =
        GetMainFileName().isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(GetMainFileName()).path();
    // Linux has no share mode that keeps other writers out while the file is read: read only.
    QFile file(folder + QLatin1Char('/') + fileName);
    // An empty optional means the file could not be opened; an empty file still answers a value,
    // with no bytes in it.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void TPasScriptEngine::CompileImport(TPSCompiler &compiler)
{
    PasScriptLibrary::RegisterSearchRec(compiler);
}

void TPasScriptEngine::ExecuteImport(TPSExec &exec)
{
    PasScriptLibrary::PrepareRun(exec);
}

// --- IScriptDebugger ---

std::shared_ptr<ILineInfo> TPasScriptEngine::GetBreakPoint(int index) const
{
    if (index < 0 || index >= FPSScriptDebugger->BreakpointCount())
        return nullptr;
    return std::make_shared<TBreakPointInfo>(*FPSScriptDebugger, FPSScriptDebugger->BreakpointFileName(index),
                                             FPSScriptDebugger->BreakpointLine(index));
}

int TPasScriptEngine::GetBreakPointCount() const
{
    return FPSScriptDebugger->BreakpointCount();
}

void TPasScriptEngine::SetOnIdle(const TScriptNotifyEvent &value)
{
    FOnIdle = value;
    // Removed first, so assigning an empty handler leaves the component with none.
    FPSScriptDebugger->OnIdle = nullptr;
    if (FOnIdle)
        FPSScriptDebugger->OnIdle = [this] {
            if (FOnIdle)
                FOnIdle(this);
        };
}

void TPasScriptEngine::SetOnLineInfo(const TScriptLineInfoEvent &value)
{
    FOnLineInfo = value;
    // Same scheme as SetOnIdle: an empty value takes the handler off the component, and the lambda
    // reads the member rather than a copy.
    FPSScriptDebugger->OnLineInfo = nullptr;
    if (FOnLineInfo)
        FPSScriptDebugger->OnLineInfo = [this](const QString &fileName, int position, int row, int col) {
            if (FOnLineInfo)
                FOnLineInfo(this, fileName, position, row, col);
        };
}

void TPasScriptEngine::Pause()
{
    FPSScriptDebugger->Pause();
}

void TPasScriptEngine::Resume()
{
    FPSScriptDebugger->Resume();
}

void TPasScriptEngine::TraceInto()
{
    FPSScriptDebugger->StepInto();
}

void TPasScriptEngine::StepOver()
{
    FPSScriptDebugger->StepOver();
}

void TPasScriptEngine::Stop()
{
    FPSScriptDebugger->Stop();
}

void TPasScriptEngine::SetBreakPoint(const QString &fileName, int line)
{
    FPSScriptDebugger->SetBreakpoint(fileName, line);
}

void TPasScriptEngine::ClearBreakPoint(const QString &fileName, int line)
{
    FPSScriptDebugger->ClearBreakpoint(fileName, line);
}

std::shared_ptr<ILineInfo> TPasScriptEngine::GetStackInfo(int index) const
{
    // From the bottom: the main block first, each caller at its call, the current place last.
    const std::vector<TPSStackEntry> stack = FPSScriptDebugger->Stack();
    // Checked against the one stack fetched above. The script may have moved on since the caller
    // asked for the count, so an index once valid can be too large here.
    if (index < 0 || index >= static_cast<int>(stack.size()))
        return nullptr;
    const TPSStackEntry &entry = stack[static_cast<size_t>(index)];
    return std::make_shared<TLineInfo>(entry.Pos.FileName, entry.Pos.Row, entry.Proc);
}

int TPasScriptEngine::GetStackInfoCount() const
{
    return static_cast<int>(FPSScriptDebugger->Stack().size());
}

bool TPasScriptEngine::HasBreakPoint(const QString &fileName, int line) const
{
    return FPSScriptDebugger->HasBreakpoint(fileName, line);
}

void TPasScriptEngine::ClearBreakPoints()
{
    FPSScriptDebugger->ClearBreakpoints();
}

QString TPasScriptEngine::GetVarContents(const QString &name) const
{
    return FPSScriptDebugger->VarContents(name);
}

TDebuggerStatus TPasScriptEngine::GetStatus() const
{
    switch (FPSScriptDebugger->Status()) {
    case TPSDebugStatus::Loaded:
        return TDebuggerStatus::dsLoaded;
    case TPSDebugStatus::Running:
        return TDebuggerStatus::dsRunning;
    case TPSDebugStatus::Paused:
        return TDebuggerStatus::dsPaused;
    case TPSDebugStatus::NotLoaded:
        // Leaves the switch for the return below, which also covers a value not listed. With no
        // default label, compilers can warn when the enumeration grows.
        break;
    }
    return TDebuggerStatus::dsNotLoaded;
}

TDebugMode TPasScriptEngine::GetDebugMode() const
{
    switch (FPSScriptDebugger->Mode()) {
    case TPSDebugMode::Run:
        return TDebugMode::dmRun;
    case TPSDebugMode::StepOver:
        return TDebugMode::dmStepOver;
    case TPSDebugMode::StepInto:
        return TDebugMode::dmStepInto;
    case TPSDebugMode::Paused:
        break;
    }
    return TDebugMode::dmPaused;
}

QString TPasScriptEngine::GetDisassembly() const
{
    return FPSScriptDebugger->Disassembly();
}

int TPasScriptEngine::GetLocalVarCount() const
{
    return static_cast<int>(FPSScriptDebugger->LocalVarNames().size());
}

QString TPasScriptEngine::GetLocalVars(int index) const
{
    // The names are fetched anew for each item, so a list that has shrunk since the count was read
    // gives an empty string.
    return ListItem(FPSScriptDebugger->LocalVarNames(), index);
}

int TPasScriptEngine::GetLocalParamCount() const
{
    return static_cast<int>(FPSScriptDebugger->LocalParamNames().size());
}

QString TPasScriptEngine::GetLocalParams(int index) const
{
    return ListItem(FPSScriptDebugger->LocalParamNames(), index);
}

int TPasScriptEngine::GetGlobalVarCount() const
{
    return static_cast<int>(FPSScriptDebugger->GlobalVarNames().size());
}

QString TPasScriptEngine::GetGlobalVars(int index) const
{
    return ListItem(FPSScriptDebugger->GlobalVarNames(), index);
}

bool TPasScriptEngine::IsExecutableLine(const QString &fileName, int line) const
{
    // The same lookup as TBreakPointInfo::GetProc: a line counts as executable when a procedure is
    // found for it.
    return !FPSScriptDebugger->ProcedureAtLine(fileName, line).isEmpty();
}

} // namespace Tallowin
