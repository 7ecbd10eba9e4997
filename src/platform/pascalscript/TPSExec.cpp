/*
 * Runs a compiled script by walking its statement and expression trees, with no code generation in
 * between. Run resets the state of the last run, builds the globals and the main frame, then hands
 * the main body to Exec, which dispatches statements and pulls values through Read and Eval and
 * places through Ref. Calls split into script routines, which get a frame of their own, and host
 * bindings, which get a context of argument pointers. Run-time errors become exception objects in
 * the object table and unwind as C++ exceptions until a script handler or Run takes them. The
 * debugging half shares the Attention word with the statement loop, so a run that nobody watches
 * pays one relaxed load per statement.
 */
#include "platform/pascalscript/TPSExec.h"

#include "platform/pascalscript/TPSCompiler.h"
#include "platform/pascalscript/TPSRuntimeText.h"

#include <QScopeGuard>

#include <cmath>
#include <cxxabi.h>
#include <typeinfo>

#include <pthread.h>

// The run time walks the checked tree. Every operator meets operands of one type (the compiler made each
// conversion a node), so each node's work follows from its static type alone.
//
// Invariants:
// 1. Frames[0] is the main block; a frame's Refs[i] points at its own Slots[i], or, for a var or out
//    parameter, at the caller's variable; Pins keep the arrays such a pointer leads into alive.
// 2. An object handle is an index into Objects plus one; a freed object's entry stays, empty, so a stale handle
//    is recognised and never reused within the run. Each run starts with an empty table: what the last run left
//    (the host's views, objects the host meant to free and did not) goes then.
// 3. A script exception travels as EPSRaise holding the exception object's handle; control flow (break,
//    continue, exit) travels as the TFlow a statement returns.

namespace Tallowin {

namespace {

// The texts are plain Latin-1 constants; some carry place markers that the caller fills with arg()
// afterwards.
QString RunText(const char *text)
{
    return QString::fromLatin1(text);
}

/// A script exception on its way to a handler.
struct EPSRaise
{
    // Index into Objects plus one. The raise statement passes its operand through Object() first,
    // so nil turns into a run-time error and handle 0 is not thrown from there.
    qint64 Handle = 0;
};

/// Stop: ends the run; no handler sees it.
struct EPSStop
{};

// ExecList stops at the first result other than Normal and passes it up. Loops consume Break,
// treat Continue like Normal and hand Exit on; CallScript and Run drop the final result, which is
// where an Exit ends.
enum class TFlow { Normal, Break, Continue, Exit };

// A set is 16 characters of 16 bits, one bit for each possible member 0 to 255. The string has its
// full length even when no member is in it, so the bit code can index it directly.
QString EmptySet()
{
    return QString(16, QChar(0));
}

// Member 37 lives in character 37 / 16 = 2 at bit 37 % 16 = 5. A member outside 0 to 255 is simply
// not in the set, and a string that is too short counts as the empty set, so a blank value can be
// tested too.
bool SetHas(const QString &set, qint64 member)
{
    if (member < 0 || member > 255 || set.size() < 16)
        return false;
    return (set.at(member / 16).unicode() >> (member % 16)) & 1;
}

// Being a free function it has no run to raise in, so it reports a bad member as
// std::out_of_range; the set constructor and Include and Exclude catch that and raise the script
// error instead.
void SetPut(QString &set, qint64 member, bool on)
{
    // A blank value becomes a full empty set before a bit is touched, otherwise the index below
    // would lie outside the string.
    if (set.size() < 16)
        set = EmptySet();
    if (member < 0 || member > 255)
        throw std::out_of_range("set member");
    QChar &c = set[member / 16];
    const char16_t bit = static_cast<char16_t>(1u << (member % 16));
    // The operands are widened to int by the bit operators, hence the cast back to 16 bits.
    c = QChar(static_cast<char16_t>(on ? (c.unicode() | bit) : (c.unicode() & ~bit)));
}

// Names for the messages of failed variant conversions; the script sees them as the source type.
QString VarTypeName(TPSVarType t)
{
    switch (t) {
    case TPSVarType::Empty:
        return QStringLiteral("Empty");
    case TPSVarType::Null:
        return QStringLiteral("Null");
    case TPSVarType::Integer:
        return QStringLiteral("Int64");
    case TPSVarType::Real:
        return QStringLiteral("Double");
    case TPSVarType::String:
        return QStringLiteral("UnicodeString");
    case TPSVarType::Boolean:
        return QStringLiteral("Boolean");
    case TPSVarType::Currency:
        return QStringLiteral("Currency");
    case TPSVarType::Date:
        return QStringLiteral("Date");
    }
    return QString();
}

// Gives the bare class name of a C++ exception, so that one thrown in a binding can be matched
// with a script class of the same name. A class A::B::EName comes out as EName; when demangling
// fails the result is empty.
QString DemangledClassName(const std::exception &e)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    QString result = status == 0 && name ? QString::fromLatin1(name) : QString();
    // The demangler allocates the buffer with malloc, so it goes back through free, which also
    // accepts the null of a failed call.
    std::free(name);
    const int colon = result.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? result.mid(colon + 2) : result;
}

} // namespace

// Builds the zero value of a type, with its own storage for records and static arrays down through
// all nesting levels. A null type, as for a routine without a result, gives a blank value. Dynamic
// arrays fall to the default case and keep a null A, which the rest of the run time reads as
// length 0.
TPSValue TPSExec::DefaultValue(const TPSType *t)
{
    TPSValue v;
    if (!t)
        return v;
    switch (t->Base) {
    case TPSBaseType::Record: {
        v.A = std::make_shared<TPSValues>();
        v.A->reserve(t->Fields.size());
        for (const auto &f : t->Fields)
            v.A->push_back(DefaultValue(f.Type));
        break;
    }
    case TPSBaseType::StaticArray: {
        // Both bounds are inclusive: array[5..9] has 9 - 5 + 1 = 5 elements.
        const qint64 n = t->High - t->Low + 1;
        // The fill constructor copies one default value n times, and copying a value copies its
        // shared pointer. For records and nested static arrays the elements would then be one and
        // the same storage, which the loop below undoes.
        v.A = std::make_shared<TPSValues>(static_cast<size_t>(n), DefaultValue(t->Element));
        if (t->Element->Base == TPSBaseType::Record || t->Element->Base == TPSBaseType::StaticArray)
            for (auto &e : *v.A)
                e = DefaultValue(t->Element); // each element its own storage
        break;
    }
    case TPSBaseType::Set:
        v.S = EmptySet();
        break;
    default:
        break;
    }
    return v;
}

// The state of a run and the tree walker itself. It holds references to its owner and to the
// program, so both must outlive it. One instance serves successive runs; Run resets what must not
// carry over, while the breakpoints stay.
class TPSExec::TImpl
{
public:
    // One active call. Refs holds addresses of elements of Slots, so Slots must not grow once Refs
    // is filled. Frames are held by pointer, so that adding a deeper frame does not move the ones
    // already referred to.
    struct TFrame
    {
        const TPSProcedure *Proc = nullptr;
        std::vector<TPSValue> Slots;
        // Expressions reach locals through these pointers, so a var parameter reads and writes
        // like an ordinary local without a case of its own.
        std::vector<TPSValue *> Refs;
        std::vector<std::shared_ptr<TPSValues>> Pins;
        // Index into the procedure's Positions of the statement under way, -1 before the first
        // one. Error places, the stack listing and new exception objects are taken from here.
        int Position = -1;
    };
    // A null Object marks a freed entry; Class and Owner stay readable in it. Class may also be
    // null when an exception was raised while no exception class was registered.
    struct TObjectEntry
    {
        std::unique_ptr<TPSObject> Object;
        const TPSClass *Class = nullptr;
        // Script objects can be freed by the script and are swept at the end of the run. Host
        // objects refuse the script's Free and stay in the table past the run.
        TOwner Owner = TOwner::Script;
    };

    TImpl(TPSExec &owner, const TPSProgram &program) : FOwner(owner), FProgram(program) {}

    TPSExec &FOwner;
    const TPSProgram &FProgram;
    // Parallel to the program's Globals, so a Global expression's slot indexes both. It is filled
    // in Run and must not grow during the run, because Ref hands out addresses of its elements.
    std::vector<TPSValue> Globals;
    /// Frames[0 .. Depth-1] are the active frames; the rest are kept for reuse by later calls.
    std::vector<std::unique_ptr<TFrame>> Frames;
    // PrepareFrame fills Frames[Depth], one above the top, and the caller raises Depth afterwards.
    size_t Depth = 0;
    // Creating an object may reallocate this vector, so a reference to an entry must not be held
    // across a call into a binding or an object's cleanup. The objects themselves do not move.
    std::vector<TObjectEntry> Objects;
    // Handles of the exceptions whose handlers are running, innermost last; a bare raise throws
    // the last one again.
    std::vector<qint64> CurrentExceptions;
    /// The C++ stack the run may use below the address where Run started (set per run from the thread's stack).
    const char *StackBase = nullptr;
    // Bytes of C++ stack that script calls may use below StackBase. CallScript compares against it
    // on entry.
    size_t StackBudget = 0;
    // Set by Stop and cleared at the start of Run. Raising it does not interrupt anything by
    // itself: statements, loop passes and the debugger's wait look at it and throw EPSStop.
    std::atomic<bool> StopRequested{false};
    /// Non-zero while anything must look at each statement: a stop, the line hook, debugging.
    std::atomic<int> Attention{0};
    struct TBreakpoint
    {
        QString FileName;
        int Line = 0;
    };
    std::vector<TBreakpoint> Breakpoints;
    // What the host is told about the run; Mode beside it is what the run has been asked to do
    // next.
    TPSDebugStatus Status = TPSDebugStatus::Loaded;
    TPSDebugMode Mode = TPSDebugMode::Run;
    // Kept apart from Mode and cleared when the run comes to a halt, so a request is used up by
    // one pause.
    bool PauseRequested = false;
    // Frame depth at which a step over began; statements in deeper frames do not end the step.
    size_t StepDepth = 0;
    // The last statement seen while debugging: a breakpoint fires when its line is entered, not per statement.
    int LastRow = -1;
    size_t LastDepth = 0;
    // Points into a statement of the program, which outlives the run, so remembering the file
    // costs no string copy. The names are compared by content, as two statements may hold separate
    // strings.
    const QString *LastFile = nullptr;

    /// Frees what the script constructed and left behind (except what the host frees itself).
    void FreeLeftObjects();
    // Recomputes the word that statements test, and must follow changes to the breakpoints, Mode
    // or PauseRequested. The host assigns OnLineInfo directly, so one set during an otherwise
    // unwatched run is noticed at the next call of this.
    void UpdateAttention()
    {
        const bool debugging = !Breakpoints.empty() || Mode != TPSDebugMode::Run || PauseRequested;
        // Bit 1 is a stop, bit 2 the line hook, bit 4 debugging. Exec tests the whole word;
        // BeforeStatement tests bit 4 alone before it enters the debugger.
        Attention.store((StopRequested.load() ? 1 : 0) | (FOwner.OnLineInfo ? 2 : 0) | (debugging ? 4 : 0));
    }
    void Debug(const TPSStmt &s);

    // Needs at least one active frame.
    TFrame &Top() { return *Frames[Depth - 1]; }
    /// A frame for proc at Depth, with its slots zeroed; becomes the top once Depth is raised.
    TFrame &PrepareFrame(const TPSProcedure &proc);

    // --- errors ---
    [[noreturn]] void Error(const char *text) { FOwner.Raise(RunText(text)); }
    qint64 NewException(const QString &message, const QString &className);

    // --- statements ---
    TFlow Exec(const TPSStmt *s);
    TFlow ExecList(const std::vector<TPSStmtPtr> &list);
    void BeforeStatement(const TPSStmt &s);
    void Assign(const TPSExpr &target, const TPSExpr &value);
    TFlow ExecCase(const TPSStmt &s);
    TFlow ExecFor(const TPSStmt &s);
    TFlow ExecTryExcept(const TPSStmt &s);
    TFlow ExecTryFinally(const TPSStmt &s);

    // --- expressions ---
    TPSValue Eval(const TPSExpr &e);
    // Evaluates without copying where it can. The result refers either to temp, to a constant in
    // the tree or to a variable's own storage, so it holds until that storage is changed or
    // resized and no longer than temp lives.
    const TPSValue &Read(const TPSExpr &e, TPSValue &temp);
    /// Read of e that stays valid while next is evaluated: a copy when next calls something (which could
    /// resize the array e reads from).
    const TPSValue &ReadStable(const TPSExpr &e, const TPSExpr &next, TPSValue &temp)
    {
        const TPSValue &v = Read(e, temp);
        // A result already in temp belongs to the caller, and without a call in next nothing can
        // resize the array, so both cases skip the copy.
        if (next.HasCall && &v != &temp) {
            temp = v;
            return temp;
        }
        return v;
    }
    using TPins = std::vector<std::shared_ptr<TPSValues>>;
    /// The storage of a variable, field or element. With pins, the arrays the place lies in are kept alive
    /// there, so that resizing them while a call runs leaves a var argument's storage valid.
    TPSValue *Ref(const TPSExpr &e, TPins *pins = nullptr);
    // Takes the integer part of a value whatever its type: ordinals give their ordinal, Booleans 0
    // or 1, classes their handle. The static type must be one that uses I; this is not checked
    // here.
    qint64 EvalInt(const TPSExpr &e)
    {
        TPSValue t;
        return Read(e, t).I;
    }
    TPSValue Binary(const TPSExpr &e);
    TPSValue Unary(const TPSExpr &e);
    TPSValue Compare(const TPSExpr &e);
    TPSValue Convert(const TPSValue &v, const TPSType *from, const TPSType *to);
    TPSValue Cast(const TPSExpr &e);
    TPSValue Intrinsic(const TPSExpr &e);
    TPSValue VariantBinary(TPSOp op, const TPSValue &a, const TPSValue &b);
    TPSValue Call(const TPSExpr &e);
    TPSValue CallScript(const TPSRoutine &r, const std::vector<TPSExprPtr> &args, size_t first);
    /// Calls a binding with the arguments from args[first] on; extra, when given, is appended as a last value
    /// argument (a property's new value).
    TPSValue CallNative(const TPSRoutine &r, const TPSNativeFunction &binding, const std::vector<TPSExprPtr> &args,
                        size_t first, qint64 self, const TPSClass *cls, const std::vector<TPSParam> &params,
                        const TPSValue *extra = nullptr);
    void Store(TPSValue &dst, const TPSValue &src, const TPSType *type);
    double ToReal(const TPSValue &v, const TPSType *t) const;
    bool IsTrue(const TPSExpr &e);
    qint64 IntegerBinary(TPSOp op, qint64 a, qint64 b, TPSBaseType base);
};

// ---------------------------------------------------------------------------------------------------------
// Objects and errors

TPSObject *TPSCallContext::SelfObject() const
{
    // Object raises for nil and for a freed handle, so a binding that gets past this line has a
    // live object.
    return Exec.Object(Self);
}

void TPSCallContext::RaiseInvalidCast() const
{
    Exec.Raise(RunText(PSRunText::InvalidTypeCast));
}

// Takes ownership of the object for either kind of owner. The new size is the handle, so the first
// object gets 1 and 0 remains free to mean nil.
qint64 TPSExec::AddObject(std::unique_ptr<TPSObject> object, const TPSClass *cls, TOwner owner)
{
    FImpl->Objects.push_back(TImpl::TObjectEntry{std::move(object), cls, owner});
    return static_cast<qint64>(FImpl->Objects.size());
}

// Object() is called for its check: nil, freed and out-of-range handles raise before the table is
// indexed.
TPSExec::TOwner TPSExec::OwnerOf(qint64 handle) const
{
    Object(handle);
    return FImpl->Objects[handle - 1].Owner;
}

// Resolves a handle or raises, so it does not return null. Nil has a message of its own; a handle
// outside the table is reported like a freed one. The const_cast is needed because raising adds an
// exception object to the table.
TPSObject *TPSExec::Object(qint64 handle) const
{
    if (handle == 0)
        const_cast<TPSExec *>(this)->Raise(RunText(PSRunText::NilObjectAccess));
    if (handle < 0 || handle > static_cast<qint64>(FImpl->Objects.size()) || !FImpl->Objects[handle - 1].Object)
        const_cast<TPSExec *>(this)->Raise(RunText(PSRunText::ObjectFreed));
    return FImpl->Objects[handle - 1].Object.get();
}

// Raises like Object for a nil or freed handle. The class itself can be null, so callers test the
// result before they use it.
const TPSClass *TPSExec::ClassOf(qint64 handle) const
{
    Object(handle);
    return FImpl->Objects[handle - 1].Class;
}

// The script's Free. Nil is ignored, a second Free of one handle raises through Object, and
// host-owned objects are refused; only then is the object released.
void TPSExec::FreeObject(qint64 handle)
{
    if (handle == 0)
        return;
    Object(handle);
    if (FImpl->Objects[handle - 1].Owner == TOwner::Host)
        Raise(RunText(PSRunText::HostOwnedObject));
    ReleaseObject(handle);
}

// The test that does not raise, for code that must ask about a handle it may no longer own.
bool TPSExec::IsLive(qint64 handle) const
{
    return handle > 0 && handle <= static_cast<qint64>(FImpl->Objects.size()) && FImpl->Objects[handle - 1].Object;
}

// Frees without asking who owns the object, so it also serves for host objects; FreeObject is the
// entry that applies the script's rule. A dead handle is ignored.
void TPSExec::ReleaseObject(qint64 handle)
{
    if (!IsLive(handle))
        return;
    // Freeing runs while the handle still resolves, so the object's cleanup can use it. It may add
    // objects and move the table, which is why the entry is indexed anew afterwards instead of
    // being kept as a reference.
    FImpl->Objects[handle - 1].Object->Freeing(*this, handle);
    // The entry stays, empty, so that the handle reads as freed from now on.
    std::unique_ptr<TPSObject> object = std::move(FImpl->Objects[handle - 1].Object);
}

// Walks by index and reads the size again on each pass, because a cleanup may add objects to the
// table; those are then visited as well. Objects go in the order of their creation.
void TPSExec::TImpl::FreeLeftObjects()
{
    for (size_t i = 0; i < Objects.size(); ++i) {
        const auto handle = static_cast<qint64>(i + 1);
        if (!Objects[i].Object || Objects[i].Owner != TOwner::Script ||
            (FOwner.FreedByHost && FOwner.FreedByHost(handle)))
            continue;
        try {
            FOwner.ReleaseObject(handle);
        } catch (const EPSRaise &) {
            // An object's own cleanup failed; the rest are still freed.
        }
    }
}

// Counts objects of both owners, exception objects included.
int TPSExec::LiveObjectCount() const
{
    int n = 0;
    for (const auto &o : FImpl->Objects)
        n += o.Object ? 1 : 0;
    return n;
}

// Creates the exception object and adds it to the table, without throwing. A name that is unknown,
// or that names a class which is not an exception, falls back to Exception: a binding's
// std::runtime_error arrives as runtime_error and is normally raised as Exception.
qint64 TPSExec::TImpl::NewException(const QString &message, const QString &className)
{
    const TPSClass *cls = FProgram.FindClass(className);
    if (!cls || !cls->IsException())
        cls = FProgram.FindClass(QStringLiteral("Exception"));
    auto object = std::make_unique<TPSExceptionObject>();
    object->Message = message;
    // Records the place at once, since the frames are gone by the time Run reports the error.
    // Outside an active frame, as while the leftovers are freed, there is no place to record.
    if (Depth > 0) {
        object->Proc = Top().Proc->Number;
        object->Position = Top().Position;
    }
    return FOwner.AddObject(std::move(object), cls);
}

// Does not return. The object is in the table before the throw, and the handler that finishes with
// it frees it.
void TPSExec::Raise(const QString &message, const QString &className)
{
    throw EPSRaise{FImpl->NewException(message, className)};
}

// Asks the run to end and returns at once; the run ends at its next check.
void TPSExec::Stop()
{
    FImpl->StopRequested.store(true);
    // Sets the stop bit alone, leaving the bits for the line hook and debugging as they are.
    FImpl->Attention.fetch_or(1);
}

// Finds a global by name without regard to case. The result is null for an unknown name and before
// the first run has filled the values. The values outlast a run, so results can be read
// afterwards, but the pointer ends when the next Run rebuilds them.
TPSValue *TPSExec::Global(const QString &name)
{
    for (size_t i = 0; i < FProgram->Globals.size(); ++i)
        if (FProgram->Globals[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i < FImpl->Globals.size() ? &FImpl->Globals[i] : nullptr;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Running

TPSExec::TPSExec(std::shared_ptr<const TPSProgram> program)
    : FProgram(std::move(program)), FImpl(std::make_unique<TImpl>(*this, *FProgram))
{}

// Defaulted here, where TImpl is a complete type and can be deleted.
TPSExec::~TPSExec() = default;

// Runs the main block once and returns false after an unhandled exception or a stop, with the
// details in FError. It rebuilds the objects, globals and frames, so it must not be entered again
// from a binding or an event of the same run.
bool TPSExec::Run()
{
    TImpl &x = *FImpl;
    FError = TPSRunError();
    x.StopRequested.store(false);
    x.Mode = TPSDebugMode::Run;
    x.PauseRequested = false;
    x.LastRow = -1;
    x.LastFile = nullptr;
    x.Status = TPSDebugStatus::Running;
    x.UpdateAttention();
    // Handles of the previous run mean nothing from here on. The globals that may still hold some
    // are rebuilt just below.
    x.Objects.clear();
    x.Globals.clear();
    for (const TPSVariable &v : FProgram->Globals)
        x.Globals.push_back(DefaultValue(v.Type));
    // The address of this local marks where the run starts on the C++ stack. The stack grows
    // downwards, so CallScript subtracts the address of its own local from it to get the bytes
    // used.
    const char base = 0;
    x.StackBase = &base;
    // 4 MiB, kept when the thread's stack limits cannot be read.
    x.StackBudget = 4u << 20;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void *lowest = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &lowest, &size) == 0 && lowest) {
            // Up to 256 KiB short of the stack's end: room for bindings and the frames below Run.
            const size_t left = static_cast<size_t>(&base - static_cast<const char *>(lowest));
            // With 8 MiB left the budget is 7.75 MiB; with 400 KiB left it is 200 KiB. At 512 KiB
            // both formulas give 256 KiB, so the budget has no jump there, and the subtraction
            // cannot go below zero.
            x.StackBudget = left > (512u << 10) ? left - (256u << 10) : left / 2;
        }
        // pthread_getattr_np fills the attributes with memory of its own, which has to be given
        // back.
        pthread_attr_destroy(&attr);
    }
    x.Depth = 0;
    // The first procedure is the main block. PrepareFrame writes to Frames[Depth], so Depth must
    // be 0 here and becomes 1 afterwards.
    x.PrepareFrame(*FProgram->Procedures.front());
    x.Depth = 1;

    auto fillError = [&](int proc, int position, const QString &text) {
        FError.Proc = proc;
        FError.Position = position;
        FError.Text = text;
        // Before the first statement the position is -1; the error then keeps its text but no
        // file, row or column.
        if (proc >= 0 && proc < static_cast<int>(FProgram->Procedures.size()) && position >= 0 &&
            position < static_cast<int>(FProgram->Procedures[proc]->Positions.size())) {
            const TPSSourcePos &pos = FProgram->Procedures[proc]->Positions[position];
            FError.FileName = pos.FileName;
            FError.Row = pos.Row;
            FError.Col = pos.Col;
        }
    };
    bool ok = true;
    try {
        // The globals and the main frame already exist, so the host can preset variables here. It
        // stands inside the try, so an error raised by the handler is reported like one of the
        // script.
        if (OnBeforeRun)
            OnBeforeRun();
        x.Exec(FProgram->Procedures.front()->Body.get());
    } catch (const EPSRaise &r) {
        ok = false;
        const auto *e = dynamic_cast<const TPSExceptionObject *>(x.Objects[r.Handle - 1].Object.get());
        // The place stored in the exception comes first, because unwinding has already popped the
        // frames of the routines it passed through. The main frame's position is the fallback for
        // an object that is not a TPSExceptionObject.
        fillError(e ? e->Proc : x.Top().Proc->Number, e ? e->Position : x.Top().Position, e ? e->Message : QString());
    } catch (const EPSStop &) {
        ok = false;
        // The routines' frames are popped by now, so a stop inside a routine is reported at the
        // main block's statement that was under way.
        fillError(x.Top().Proc->Number, x.Top().Position, RunText(PSRunText::Stopped));
    }
    x.Depth = 0;
    x.Frames.clear();
    x.CurrentExceptions.clear();
    // Comes after the frames are dropped, so cleanup code runs with no active frame, and before
    // OnAfterExecute, which therefore sees the objects already freed and the globals still filled.
    x.FreeLeftObjects();
    x.Status = TPSDebugStatus::Loaded;
    x.Mode = TPSDebugMode::Run;
    if (OnAfterExecute)
        OnAfterExecute();
    return ok;
}

// Called by Exec when Attention is not zero. The order matters: a pending stop wins over the hook,
// and the debugger comes last.
void TPSExec::TImpl::BeforeStatement(const TPSStmt &s)
{
    if (StopRequested.load(std::memory_order_relaxed))
        throw EPSStop{};
    if (FOwner.OnLineInfo) {
        const TPSSourcePos &p = s.Pos;
        FOwner.OnLineInfo(p.FileName, s.Position, p.Row, p.Col);
        // The hook may itself have called Stop; the statement it was told about must then not run.
        if (StopRequested.load(std::memory_order_relaxed))
            throw EPSStop{};
    }
    // Read again here, since the hook may have set a breakpoint or asked for a pause.
    if (Attention.load(std::memory_order_relaxed) & 4)
        Debug(s);
}

// Decides whether the run halts before this statement and, if so, stays here until the host
// resumes, steps or stops it. The script's state lives on the C++ stack below, so waiting inside
// this call is what keeps the run paused.
void TPSExec::TImpl::Debug(const TPSStmt &s)
{
    const TPSSourcePos &p = s.Pos;
    // A line counts as new when the row, the frame depth or the file differs from the last
    // statement seen. Two statements on one row thus trigger a breakpoint once, while a recursive
    // call to the same row triggers it again.
    const bool newLine = p.Row != LastRow || Depth != LastDepth || !LastFile || *LastFile != p.FileName;
    LastRow = p.Row;
    LastDepth = Depth;
    LastFile = &p.FileName;
    // Step into halts at the very next statement. Step over also needs a new line in a frame no
    // deeper than where it began: with StepDepth 2, statements at depth 3 run through, and a
    // return to depth 1 halts.
    bool pause = PauseRequested || Mode == TPSDebugMode::StepInto ||
                 (Mode == TPSDebugMode::StepOver && Depth <= StepDepth && newLine);
    const bool atBreakpoint = !pause && newLine && FOwner.HasBreakpoint(p.FileName, p.Row);
    if (!pause && !atBreakpoint)
        return;
    PauseRequested = false;
    // Resume, StepInto and StepOver work by changing Mode, and that change is what ends the loop
    // below.
    Mode = TPSDebugMode::Paused;
    Status = TPSDebugStatus::Paused;
    // The breakpoint handler sees the run paused at its place: it may read the stack and the
    // variables, and resume, step or stop it before the first idle call.
    if (atBreakpoint && FOwner.OnBreakpoint)
        FOwner.OnBreakpoint(p.FileName, s.Position, p.Row, p.Col);
    // The host has to keep its own events going in OnIdle; this loop does not sleep by itself.
    while (Mode == TPSDebugMode::Paused && !StopRequested.load()) {
        if (!FOwner.OnIdle) {
            Mode = TPSDebugMode::Run; // nobody could resume: go on
            break;
        }
        FOwner.OnIdle();
    }
    Status = TPSDebugStatus::Running;
    if (Mode == TPSDebugMode::StepOver)
        StepDepth = Depth;
    // Mode was changed above without updating Attention. This brings the word back in line, so
    // that a resumed run without breakpoints returns to the fast path.
    UpdateAttention();
    if (StopRequested.load())
        throw EPSStop{};
}

// ---------------------------------------------------------------------------------------------------------
// Statements

TFlow TPSExec::TImpl::ExecList(const std::vector<TPSStmtPtr> &list)
{
    for (const auto &s : list) {
        const TFlow f = Exec(s.get());
        // Break, Continue and Exit skip the rest of the list and travel up to the loop or routine
        // that handles them.
        if (f != TFlow::Normal)
            return f;
    }
    return TFlow::Normal;
}

// Executes one statement and returns how it ended. A null statement, such as a missing else
// branch, does nothing and is Normal, so callers pass optional branches without testing them.
TFlow TPSExec::TImpl::Exec(const TPSStmt *s)
{
    if (!s)
        return TFlow::Normal;
    // The position goes into the frame before anything is evaluated, so an error or a stack
    // listing during this statement finds its place. Statements with a negative position are not
    // shown to the hook or the debugger.
    if (s->Position >= 0) {
        Top().Position = s->Position;
        if (Attention.load(std::memory_order_relaxed))
            BeforeStatement(*s);
    }
    switch (s->Kind) {
    case TPSStmtKind::Empty:
        return TFlow::Normal;
    case TPSStmtKind::Assign:
        Assign(*s->Exprs[0], *s->Exprs[1]);
        return TFlow::Normal;
    case TPSStmtKind::Call: {
        TPSValue ignored = Eval(*s->Exprs[0]);
        return TFlow::Normal;
    }
    case TPSStmtKind::Compound:
        return ExecList(s->Body);
    case TPSStmtKind::If:
        return Exec(IsTrue(*s->Exprs[0]) ? s->Body[0].get() : s->Body[1].get());
    case TPSStmtKind::Case:
        return ExecCase(*s);
    case TPSStmtKind::For:
        return ExecFor(*s);
    case TPSStmtKind::While:
        while (IsTrue(*s->Exprs[0])) {
            // The loops check for a stop themselves: a null body reaches no statement check, and
            // such a loop could otherwise not be ended.
            if (Attention.load(std::memory_order_relaxed) && StopRequested.load())
                throw EPSStop{};
            // Continue needs no case of its own; like Normal it leads back to the condition.
            const TFlow f = Exec(s->Body[0].get());
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
        }
        return TFlow::Normal;
    case TPSStmtKind::Repeat:
        for (;;) {
            if (Attention.load(std::memory_order_relaxed) && StopRequested.load())
                throw EPSStop{};
            const TFlow f = ExecList(s->Body);
            if (f == TFlow::Break)
                break;
            if (f == TFlow::Exit)
                return f;
            // Reached after Continue as well, so continue inside repeat still tests the until
            // condition.
            if (IsTrue(*s->Exprs[0]))
                break;
        }
        return TFlow::Normal;
    case TPSStmtKind::Break:
        return TFlow::Break;
    case TPSStmtKind::Continue:
        return TFlow::Continue;
    case TPSStmtKind::Exit:
        if (!s->Exprs.empty()) {
            const TPSProcedure &p = *Top().Proc;
            // An exit with a value assigns the result first. It goes through Refs and Store like
            // any assignment, so a record result is copied into the function's own storage.
            // ResultSlot is not tested here, so the statement is valid in functions alone.
            Store(*Top().Refs[p.ResultSlot], Eval(*s->Exprs[0]), p.Locals[p.ResultSlot].Type);
        }
        return TFlow::Exit;
    case TPSStmtKind::TryExcept:
        return ExecTryExcept(*s);
    case TPSStmtKind::TryFinally:
        return ExecTryFinally(*s);
    case TPSStmtKind::Raise: {
        // A bare raise throws the same handle again, by which ExecTryExcept recognises it and
        // keeps the object alive. It needs a running handler, or the list would be empty.
        if (s->Exprs.empty())
            throw EPSRaise{CurrentExceptions.back()};
        const qint64 h = EvalInt(*s->Exprs[0]);
        // Object raises for nil or a freed handle before anything is thrown. The place is filled
        // in if the object has none yet, so an exception raised a second time keeps the place of
        // its first raise.
        if (auto *e = dynamic_cast<TPSExceptionObject *>(FOwner.Object(h)); e && e->Proc < 0) {
            e->Proc = Top().Proc->Number;
            e->Position = Top().Position;
        }
        throw EPSRaise{h};
    }
    }
    return TFlow::Normal;
}

// Takes the first label that matches, in source order. The selector is read once, and as labels
// are constants nothing can change it between the tests. Without a match the else part runs, which
// may be null.
TFlow TPSExec::TImpl::ExecCase(const TPSStmt &s)
{
    TPSValue temp;
    const TPSValue &sel = Read(*s.Exprs[0], temp);
    const bool isString = s.Exprs[0]->Type->Base == TPSBaseType::String;
    for (const TPSCaseBranch &b : s.Branches)
        for (const TPSCaseLabel &l : b.Labels) {
            // Strings match by equality alone. For ordinals a label may be a range with both ends
            // included: 3..5 matches 3, 4 and 5.
            const bool hit =
                isString ? sel.S == l.Low->Const.S
                         : (l.High ? sel.I >= l.Low->Const.I && sel.I <= l.High->Const.I : sel.I == l.Low->Const.I);
            if (hit)
                return Exec(b.Body.get());
        }
    return Exec(s.Body[0].get());
}

// Evaluates both bounds once, before the first pass. An empty range leaves the variable untouched,
// as it is first written inside the loop.
TFlow TPSExec::TImpl::ExecFor(const TPSStmt &s)
{
    TPSValue *var = Ref(*s.Exprs[0]);
    const qint64 from = EvalInt(*s.Exprs[1]);
    const qint64 to = EvalInt(*s.Exprs[2]);
    if (s.Downto ? from < to : from > to)
        return TFlow::Normal;
    // The loop has no condition here; it ends at the bottom when i equals the last value, before
    // stepping. A loop up to the largest 64-bit integer therefore does not overflow. As i is
    // separate from the variable, assignments in the body do not change the number of passes.
    for (qint64 i = from;; s.Downto ? --i : ++i) {
        // From 1 to 3 this writes 1, 2 and 3, and the variable still holds 3 afterwards unless the
        // body changed it.
        var->I = i;
        if (Attention.load(std::memory_order_relaxed) && StopRequested.load())
            throw EPSStop{};
        const TFlow f = Exec(s.Body[0].get());
        if (f == TFlow::Break)
            break;
        if (f == TFlow::Exit)
            return f;
        if (i == to)
            break;
    }
    return TFlow::Normal;
}

// Runs the finally block after a normal end, after break, continue or exit, and after a script
// exception. EPSStop is not caught, so stopping the run skips finally blocks. An exception raised
// in the block replaces the one on its way.
TFlow TPSExec::TImpl::ExecTryFinally(const TPSStmt &s)
{
    TFlow f;
    try {
        f = Exec(s.Body[0].get());
    } catch (const EPSRaise &) {
        // The language's finally: the block runs, then the exception goes on (unless the block leaves).
        const TFlow inFinally = Exec(s.Body[1].get());
        // Leaving the block by break, continue or exit drops the exception; its object then stays
        // in the table until the leftovers are freed.
        if (inFinally != TFlow::Normal)
            return inFinally;
        throw;
    }
    const TFlow inFinally = Exec(s.Body[1].get());
    // A jump made in the finally block overrides the one from the body; otherwise the body's
    // result stands.
    return inFinally != TFlow::Normal ? inFinally : f;
}

// Runs the body and, on a script exception, the first handler whose class is the exception's or an
// ancestor of it. With no match the plain except or else part in Body[1] runs, and if that is
// missing too the exception goes on. EPSStop passes through untouched.
TFlow TPSExec::TImpl::ExecTryExcept(const TPSStmt &s)
{
    const int position = Top().Position;
    try {
        return Exec(s.Body[0].get());
    } catch (const EPSRaise &r) {
        // Deeper frames are popped by now, so Top is this routine again, with its position still
        // at the failing statement. It is set back to the try statement until the handler's first
        // statement moves it.
        Top().Position = position;
        const TPSClass *cls = FOwner.ClassOf(r.Handle);
        const TPSHandler *handler = nullptr;
        // Order counts: a handler for a base class placed first hides later ones for its
        // descendants.
        for (const TPSHandler &h : s.Handlers)
            if (cls && cls->InheritsFrom(h.Class)) {
                handler = &h;
                break;
            }
        const TPSStmt *body = handler ? handler->Body.get() : s.Body[1].get();
        if (!handler && !s.Body[1])
            throw;
        // A negative slot means the handler names no variable.
        if (handler && handler->Slot >= 0)
            Top().Refs[handler->Slot]->I = r.Handle;
        CurrentExceptions.push_back(r.Handle);
        // Pops on each way out, including a throw from the handler, so a bare raise in an outer
        // handler sees its own exception again.
        auto pop = qScopeGuard([this] { CurrentExceptions.pop_back(); });
        TFlow f;
        try {
            f = Exec(body);
        } catch (const EPSRaise &inner) {
            // A re-raised exception is still travelling and must keep its object for the next
            // handler. If another one was raised instead, the handled object has no further use.
            if (inner.Handle != r.Handle)
                FOwner.FreeObject(r.Handle);
            throw;
        }
        // The handler is done, even if it left by break or exit, so the exception object goes now
        // and variables that still hold its handle become stale.
        FOwner.FreeObject(r.Handle);
        return f;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Variables

void TPSExec::TImpl::Store(TPSValue &dst, const TPSValue &src, const TPSType *type)
{
    // Records and static arrays are values: their elements are copied one by one into the storage
    // dst already has, so addresses of its fields held by a running var argument stay valid.
    // Assigning the shared pointer instead would make both variables one.
    if (type && (type->Base == TPSBaseType::Record || type->Base == TPSBaseType::StaticArray)) {
        if (&dst == &src || !src.A)
            return;
        // Missing or differently sized storage is replaced by a fresh default before the copy.
        if (!dst.A || dst.A->size() != src.A->size()) {
            dst = DefaultValue(type);
        } else if (dst.A.use_count() > 1 && dst.A == src.A) {
            return;
        }
        const bool isRecord = type->Base == TPSBaseType::Record;
        // The recursion gives nested records and static arrays the same treatment.
        for (size_t i = 0; i < src.A->size(); ++i)
            Store((*dst.A)[i], (*src.A)[i], isRecord ? type->Fields[i].Type : type->Element);
        return;
    }
    // Everything else is plain assignment; a dynamic array thereby shares its elements with the
    // source until SetLength gives one of them a new array.
    dst = src;
}

// Resolves an expression to the address it names. The address holds as long as the containing
// array is not resized, which is what the pins are for when a call runs in between. An expression
// that is not a place gives null.
TPSValue *TPSExec::TImpl::Ref(const TPSExpr &e, TPins *pins)
{
    switch (e.Kind) {
    case TPSExprKind::Local:
        return Top().Refs[e.Slot];
    case TPSExprKind::Global:
        return &Globals[e.Slot];
    case TPSExprKind::Field: {
        TPSValue *base = Ref(*e.Args[0], pins);
        if (pins)
            pins->push_back(base->A);
        return &(*base->A)[e.Slot];
    }
    case TPSExprKind::Index: {
        // The index first: evaluating it may resize arrays the base lies in.
        const TPSType *t = e.Args[0]->Type;
        // Static arrays count from their lower bound: in array[5..9] index 7 is element 2. Other
        // arrays count from 0.
        const qint64 index = EvalInt(*e.Args[1]) - (t->Base == TPSBaseType::StaticArray ? t->Low : 0);
        TPSValue *base = Ref(*e.Args[0], pins);
        // A null array has no elements, so each index into it is out of range.
        if (!base->A || index < 0 || index >= static_cast<qint64>(base->A->size()))
            Error(PSRunText::OutOfRange);
        if (pins)
            pins->push_back(base->A);
        return &(*base->A)[index];
    }
    default:
        return nullptr;
    }
}

// Locals, globals and constants are returned where they lie. Fields and elements recurse into
// their base and stay references while the base is one; what has to be computed goes through Eval
// into temp.
const TPSValue &TPSExec::TImpl::Read(const TPSExpr &e, TPSValue &temp)
{
    switch (e.Kind) {
    case TPSExprKind::Constant:
        return e.Const;
    case TPSExprKind::Local:
        return *Top().Refs[e.Slot];
    case TPSExprKind::Global:
        return Globals[e.Slot];
    case TPSExprKind::Field: {
        TPSValue t;
        const TPSValue &base = Read(*e.Args[0], t);
        // The base exists just in the local t, which dies on return, so the field is copied out to
        // temp.
        if (&base == &t) {
            temp = (*t.A)[e.Slot];
            return temp;
        }
        return (*base.A)[e.Slot];
    }
    case TPSExprKind::Index: {
        const TPSType *t = e.Args[0]->Type;
        const qint64 i = EvalInt(*e.Args[1]); // first: it may resize arrays the base lies in
        TPSValue bt;
        const TPSValue &base = Read(*e.Args[0], bt);
        if (t->Base == TPSBaseType::String) {
            // Strings count from 1: index 1 is the first character and index size() the last.
            if (i < 1 || i > base.S.size())
                Error(PSRunText::OutOfRange);
            // temp may hold an earlier value; blanking it keeps old text or elements from
            // travelling along with the character code.
            temp = TPSValue();
            temp.I = base.S.at(i - 1).unicode();
            return temp;
        }
        const qint64 index = i - (t->Base == TPSBaseType::StaticArray ? t->Low : 0);
        if (!base.A || index < 0 || index >= static_cast<qint64>(base.A->size()))
            Error(PSRunText::OutOfRange);
        // As with fields, an element of a temporary array must be copied out before bt goes.
        if (&base == &bt) {
            temp = (*bt.A)[index];
            return temp;
        }
        return (*base.A)[index];
    }
    default:
        temp = Eval(e);
        return temp;
    }
}

// Picks the cheapest way that keeps the language's meaning: property setters, single characters of
// a string, in-place appending, scalars, and last the general copy through Store.
void TPSExec::TImpl::Assign(const TPSExpr &target, const TPSExpr &value)
{
    if (target.Kind == TPSExprKind::PropertyGet) {
        // The value comes first, then the object, then the index arguments inside CallNative.
        // Those start at Args[1], and the value follows as one last argument.
        TPSValue v = Eval(value);
        const qint64 self = EvalInt(*target.Args[0]);
        // Named, so that a property without a setter says which one it is.
        TPSRoutine setter;
        setter.Name = target.Property->Name;
        CallNative(setter, target.Property->Write, target.Args, 1, self, nullptr, target.Property->IndexParams, &v);
        return;
    }
    if (target.Kind == TPSExprKind::Index && target.Args[0]->Type->Base == TPSBaseType::String) {
        const qint64 ch = EvalInt(value);
        TPSValue *s = Ref(*target.Args[0]);
        const qint64 i = EvalInt(*target.Args[1]);
        if (i < 1 || i > s->S.size())
            Error(PSRunText::OutOfRange);
        // Indexing a non-const QString detaches it, so other variables that share the text keep
        // theirs.
        s->S[i - 1] = QChar(static_cast<char16_t>(ch));
        return;
    }
    // s := s + a + b ... appends in place while s is the only holder of its text.
    if (target.Type->Base == TPSBaseType::String && value.Kind == TPSExprKind::Binary && value.Op == TPSOp::Add &&
        (target.Kind == TPSExprKind::Local || target.Kind == TPSExprKind::Global)) {
        std::vector<const TPSExpr *> pieces;
        const TPSExpr *left = &value;
        // s + a + b is the tree ((s + a) + b). The walk down the left side collects b, then a, and
        // stops at s; the reversed loop below restores the order a, b.
        while (left->Kind == TPSExprKind::Binary && left->Op == TPSOp::Add) {
            pieces.push_back(left->Args[1].get());
            left = left->Args[0].get();
        }
        // The shortcut holds only if the leftmost operand is the target itself, which for locals
        // and globals is a matter of kind and slot. Otherwise nothing has been evaluated yet and
        // the general path takes over.
        if (left->Kind == target.Kind && left->Slot == target.Slot) {
            QStringList texts; // every piece before the first append: a piece may read the target
            for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
                TPSValue t;
                texts << Read(**it, t).S;
            }
            // Taken after the pieces, as they may contain calls.
            TPSValue *dst = Ref(target);
            for (const QString &text : texts)
                dst->S += text;
            return;
        }
    }
    const TPSType *t = target.Type;
    if (t->IsOrdinal() || t->IsReal() || t->Base == TPSBaseType::Currency || t->Base == TPSBaseType::Class) {
        TPSValue temp;
        const TPSValue &v = Read(value, temp);
        // Both numbers are taken out before Ref, because evaluating an index in the target may
        // call a routine that changes what v refers to.
        const qint64 i = v.I;
        const double r = v.R;
        TPSValue *dst = Ref(target);
        dst->I = i;
        dst->R = r;
        return;
    }
    // A by-value copy holds its own share of the source, so evaluating the target cannot pull it
    // away; Store then copies the elements where the type demands it.
    TPSValue v = Eval(value);
    Store(*Ref(target), v, t);
}

// ---------------------------------------------------------------------------------------------------------
// Expressions

double TPSExec::TImpl::ToReal(const TPSValue &v, const TPSType *t) const
{
    if (t->IsReal())
        return v.R;
    // Currency is an integer count of ten-thousandths: 12.5 is held as 125000.
    if (t->Base == TPSBaseType::Currency)
        return static_cast<double>(v.I) / 10000.0;
    return static_cast<double>(v.I);
}

// Evaluates to a value of its own. For arrays and records that value still shares its elements
// with the variable it came from, so whoever keeps it as a variable must pass it through Store.
TPSValue TPSExec::TImpl::Eval(const TPSExpr &e)
{
    switch (e.Kind) {
    case TPSExprKind::Constant:
        return e.Const;
    case TPSExprKind::Nil:
        return TPSValue();
    case TPSExprKind::Local:
    case TPSExprKind::Global:
    case TPSExprKind::Field:
    case TPSExprKind::Index: {
        TPSValue t;
        const TPSValue &v = Read(e, t);
        return &v == &t ? t : v;
    }
    case TPSExprKind::Call:
    case TPSExprKind::MethodCall:
    case TPSExprKind::PropertyGet:
        return Call(e);
    // A class name has no run-time value; Call takes the class from the expression's static type
    // instead.
    case TPSExprKind::ClassRef:
        return TPSValue();
    case TPSExprKind::Unary:
        return Unary(e);
    case TPSExprKind::Binary:
        // Relies on the comparison operators lying together in TPSOp, from Eq to Ge.
        return e.Op >= TPSOp::Eq && e.Op <= TPSOp::Ge ? Compare(e) : Binary(e);
    // A range means something inside a set constructor alone, where SetBuild reads its two ends
    // itself.
    case TPSExprKind::Range:
        return TPSValue();
    case TPSExprKind::SetBuild: {
        TPSValue v;
        v.S = EmptySet();
        try {
            for (const auto &a : e.Args) {
                if (a->Kind == TPSExprKind::Range) {
                    const qint64 lo = EvalInt(*a->Args[0]), hi = EvalInt(*a->Args[1]);
                    // [3..5] puts in 3, 4 and 5; a range whose start lies above its end adds
                    // nothing.
                    for (qint64 m = lo; m <= hi; ++m)
                        SetPut(v.S, m, true);
                } else {
                    SetPut(v.S, EvalInt(*a), true);
                }
            }
        } catch (const std::out_of_range &) {
            Error(PSRunText::OutOfRange);
        }
        return v;
    }
    case TPSExprKind::ArrayBuild: {
        TPSValue v;
        v.A = std::make_shared<TPSValues>();
        for (const auto &a : e.Args) {
            TPSValue item = Eval(*a);
            if (e.Type->Base == TPSBaseType::ArrayOfConst)
                item.ConstTag = static_cast<quint8>(a->Type->Base);
            v.A->push_back(std::move(item));
        }
        return v;
    }
    case TPSExprKind::Convert: {
        TPSValue t;
        return Convert(Read(*e.Args[0], t), e.Args[0]->Type, e.Type);
    }
    case TPSExprKind::Cast:
        return Cast(e);
    case TPSExprKind::Is: {
        TPSValue v;
        const qint64 h = EvalInt(*e.Args[0]);
        // Nil is not an instance of anything and gives False, while a freed handle raises in
        // ClassOf.
        v.I = h != 0 && FOwner.ClassOf(h) && FOwner.ClassOf(h)->InheritsFrom(e.Args[1]->Type->Class);
        return v;
    }
    case TPSExprKind::As: {
        TPSValue v = Eval(*e.Args[0]);
        // Nil passes any as-cast; a live object must be of the class or a descendant.
        if (v.I != 0 && !(FOwner.ClassOf(v.I) && FOwner.ClassOf(v.I)->InheritsFrom(e.Type->Class)))
            Error(PSRunText::InvalidTypeCast);
        return v;
    }
    case TPSExprKind::Intrinsic:
        return Intrinsic(e);
    }
    return TPSValue();
}

// Variants reuse the binary code: -x is a blank value minus x, and not x is x xor -1, so that not
// 5 gives -6.
TPSValue TPSExec::TImpl::Unary(const TPSExpr &e)
{
    TPSValue t;
    const TPSValue &a = Read(*e.Args[0], t);
    TPSValue v;
    const TPSType *type = e.Type;
    if (type->Base == TPSBaseType::Variant)
        return VariantBinary(
            e.Op == TPSOp::Neg ? TPSOp::Sub : TPSOp::Xor, e.Op == TPSOp::Neg ? TPSValue() : a,
            e.Op == TPSOp::Neg ? a : [] {
                TPSValue m;
                m.VarType = TPSVarType::Integer;
                m.I = -1;
                return m;
            }());
    if (type->IsReal()) {
        v.R = -a.R;
    } else if (type->Base == TPSBaseType::Boolean) {
        // Tested before the integer cases: not on a Boolean flips 0 and 1, where inverting the
        // bits would turn 1 into -2.
        v.I = a.I == 0;
    } else if (e.Op == TPSOp::Neg) {
        // Subtracting as unsigned makes negation of the lowest 64-bit value wrap instead of
        // overflowing; PSWrapToType then brings the result to the operand type.
        v.I = PSWrapToType(static_cast<qint64>(0 - static_cast<quint64>(a.I)), type->Base);
    } else {
        v.I = PSWrapToType(~a.I, type->Base);
    }
    return v;
}

// Dispatches on the result type. The order of the tests matters: and, or and in have a Boolean
// result, so they must be handled before the general ordinal branch.
TPSValue TPSExec::TImpl::Binary(const TPSExpr &e)
{
    const TPSType *type = e.Type;
    const TPSOp op = e.Op;
    // Booleans short-circuit.
    if (type->Base == TPSBaseType::Boolean && (op == TPSOp::And || op == TPSOp::Or)) {
        TPSValue v;
        const bool l = IsTrue(*e.Args[0]);
        // The right operand is not evaluated, and its calls do not run, when the left one settles
        // the result.
        v.I = op == TPSOp::And ? (l && IsTrue(*e.Args[1])) : (l || IsTrue(*e.Args[1]));
        return v;
    }
    if (op == TPSOp::In) {
        TPSValue ts;
        const qint64 m = EvalInt(*e.Args[0]);
        TPSValue v;
        v.I = SetHas(Read(*e.Args[1], ts).S, m);
        return v;
    }
    if (type->IsOrdinal()) { // integers, and Boolean xor
        TPSValue v;
        // Evaluated in a statement of its own, because C++ leaves the order of function arguments
        // open and the operands may have side effects.
        const qint64 a = EvalInt(*e.Args[0]);
        v.I = IntegerBinary(op, a, EvalInt(*e.Args[1]), type->Base);
        return v;
    }
    TPSValue ta, tb;
    // The left operand may be a reference into an array that a call in the right one resizes.
    const TPSValue &a = ReadStable(*e.Args[0], *e.Args[1], ta);
    const TPSValue &b = Read(*e.Args[1], tb);
    TPSValue v;
    if (type->Base == TPSBaseType::Variant)
        return VariantBinary(op, a, b);
    if (type->Base == TPSBaseType::String) {
        v.S = a.S + b.S;
        return v;
    }
    if (type->Base == TPSBaseType::Set) {
        v.S = EmptySet();
        const QString sa = a.S.size() == 16 ? a.S : EmptySet(), sb = b.S.size() == 16 ? b.S : EmptySet();
        for (int i = 0; i < 16; ++i) {
            const char16_t x = sa.at(i).unicode(), y = sb.at(i).unicode();
            // Works on 16 members at a time. For [1, 2] * [2, 3] the first words are 6 and 12, and
            // 6 & 12 = 4 leaves the set [2].
            v.S[i] = QChar(static_cast<char16_t>(op == TPSOp::Add ? (x | y) : op == TPSOp::Sub ? (x & ~y) : (x & y)));
        }
        return v;
    }
    if (type->IsReal()) {
        switch (op) {
        case TPSOp::Add:
            v.R = a.R + b.R;
            break;
        case TPSOp::Sub:
            v.R = a.R - b.R;
            break;
        case TPSOp::Mul:
            v.R = a.R * b.R;
            break;
        default:
            // Checked here because floating-point division by zero would quietly give an infinity
            // or NaN instead of a script error.
            if (b.R == 0)
                Error(PSRunText::DivisionByZero);
            v.R = a.R / b.R;
            break;
        }
        return v;
    }
    if (type->Base == TPSBaseType::Currency) {
        switch (op) {
        case TPSOp::Add:
            v.I = a.I + b.I;
            break;
        case TPSOp::Sub:
            v.I = a.I - b.I;
            break;
        case TPSOp::Mul:
            // Both factors carry the scale of 10000, so one has to be divided out: 2.5 * 1.5 is
            // 25000 * 15000 / 10000 = 37500, which is 3.75.
            v.I = static_cast<qint64>(std::nearbyint(static_cast<long double>(a.I) * b.I / 10000.0L));
            break;
        default:
            if (b.I == 0)
                Error(PSRunText::DivisionByZero);
            // Dividing cancels the scale, so it is multiplied in again: 1 / 3 is 10000 * 10000 /
            // 30000, rounded to 3333, which is 0.3333.
            v.I = static_cast<qint64>(std::nearbyint(static_cast<long double>(a.I) * 10000.0L / b.I));
            break;
        }
        return v;
    }
    return v;
}

// Conditions are mostly comparisons of two ordinals of one type; those are decided on the plain
// integers without building a value. Other expressions are evaluated and tested for non-zero.
bool TPSExec::TImpl::IsTrue(const TPSExpr &e)
{
    if (e.Kind == TPSExprKind::Binary && e.Op >= TPSOp::Eq && e.Op <= TPSOp::Ge && e.Args[0]->Type->IsOrdinal() &&
        e.Args[0]->Type->Base == e.Args[1]->Type->Base) {
        const qint64 a = EvalInt(*e.Args[0]);
        return PSCompare(e.Op, a, EvalInt(*e.Args[1]));
    }
    return EvalInt(e) != 0;
}

qint64 TPSExec::TImpl::IntegerBinary(TPSOp op, qint64 a, qint64 b, TPSBaseType base)
{
    // PSIntegerOp hands back no value when the operation has no result, which is reported as a
    // division by zero.
    const std::optional<qint64> r = PSIntegerOp(op, a, b, base);
    if (!r)
        Error(PSRunText::DivisionByZero);
    return *r;
}

TPSValue TPSExec::TImpl::Compare(const TPSExpr &e)
{
    TPSValue ta, tb;
    const TPSValue &a = ReadStable(*e.Args[0], *e.Args[1], ta);
    const TPSValue &b = Read(*e.Args[1], tb);
    const TPSType *t = e.Args[0]->Type;
    const TPSType *u = e.Args[1]->Type;
    int c = 0;
    bool unordered = false;
    if (t->Base == TPSBaseType::Variant) {
        const TPSValue d = VariantBinary(TPSOp::Sub, a, b);
        if (a.VarType == TPSVarType::String && b.VarType == TPSVarType::String)
            c = a.S.compare(b.S);
        else
            c = d.VarType == TPSVarType::Real ? (d.R < 0 ? -1 : d.R > 0) : (d.I < 0 ? -1 : d.I > 0);
    } else if (t->Base == TPSBaseType::String) {
        c = a.S.compare(b.S);
    } else if (t->IsReal() || u->IsReal()) {
        const double x = ToReal(a, t), y = ToReal(b, u);
        c = x < y ? -1 : (x > y ? 1 : 0);
        unordered = std::isnan(x) || std::isnan(y);
    } else if (t->Base == TPSBaseType::Set) {
        // The comparison operators on sets mean inclusion, so they cannot be reduced to the single
        // sign used for the other types; [1] <= [1, 2] is True, and two sets can be neither <= nor
        // >=.
        const QString sa = a.S.size() == 16 ? a.S : EmptySet(), sb = b.S.size() == 16 ? b.S : EmptySet();
        bool sub = true, super = true;
        for (int i = 0; i < 16; ++i) {
            const char16_t x = sa.at(i).unicode(), y = sb.at(i).unicode();
            // sub stays true while x has no bit that y lacks, super the other way round; equal
            // sets satisfy both.
            sub = sub && (x & ~y) == 0;
            super = super && (y & ~x) == 0;
        }
        TPSValue v;
        switch (e.Op) {
        case TPSOp::Eq:
            v.I = sub && super;
            break;
        case TPSOp::Ne:
            v.I = !(sub && super);
            break;
        case TPSOp::Le:
            v.I = sub;
            break;
        default:
            v.I = super;
            break;
        }
        return v;
    } else if (t->Base == TPSBaseType::DynArray || u->Base == TPSBaseType::DynArray) {
        // Dynamic arrays are equal when they share one storage, not when their elements match. A
        // null array and one of length 0 count as equal.
        c = a.A == b.A || ((!a.A || a.A->empty()) && (!b.A || b.A->empty())) ? 0 : 1;
    } else {
        // Covers ordinals, Currency and objects, whose handles are compared, with nil as 0.
        c = a.I < b.I ? -1 : (a.I > b.I ? 1 : 0);
    }
    TPSValue v;
    // A NaN compares unequal to everything, and neither below nor above.
    v.I = unordered ? e.Op == TPSOp::Ne : PSCompare(e.Op, c, 0);
    return v;
}

// ---------------------------------------------------------------------------------------------------------
// Conversions

TPSValue TPSExec::TImpl::Convert(const TPSValue &v, const TPSType *from, const TPSType *to)
{
    // Conversions into a variant come first, then those out of one, then the target types in turn.
    // The early returns make the order count: a later branch may assume that neither side is a
    // variant.
    TPSValue r;
    if (to->Base == TPSBaseType::Variant) {
        if (from->Base == TPSBaseType::Variant)
            return v;
        // Boolean and Char are tested before the general ordinal case so that they keep their
        // nature: Char becomes a string of one character, while an enumeration is stored as a
        // plain integer.
        if (from->Base == TPSBaseType::Boolean) {
            r.VarType = TPSVarType::Boolean;
            r.I = v.I;
        } else if (from->Base == TPSBaseType::Char) {
            r.VarType = TPSVarType::String;
            r.S = QChar(static_cast<char16_t>(v.I));
        } else if (from->IsOrdinal()) {
            r.VarType = TPSVarType::Integer;
            r.I = v.I;
        } else if (from->IsReal()) {
            // A date is held as a real number; the tag alone tells the two apart later.
            r.VarType = from->Base == TPSBaseType::DateTime ? TPSVarType::Date : TPSVarType::Real;
            r.R = v.R;
        } else if (from->Base == TPSBaseType::Currency) {
            r.VarType = TPSVarType::Currency;
            r.I = v.I;
        } else {
            r.VarType = TPSVarType::String;
            r.S = v.S;
        }
        return r;
    }
    if (from->Base == TPSBaseType::Variant) {
        auto fail = [&]() -> TPSValue {
            FOwner.Raise(RunText(PSRunText::VariantConvert).arg(VarTypeName(v.VarType), to->DisplayName()),
                         QStringLiteral("EVariantTypeCastError"));
        };
        const TPSVarType k = v.VarType;
        // Null converts to no type, unlike Empty, which gives the empty string, zero or False
        // below.
        if (k == TPSVarType::Null)
            return fail();
        if (to->Base == TPSBaseType::String) {
            switch (k) {
            case TPSVarType::Empty:
                break;
            case TPSVarType::Integer:
                r.S = QString::number(v.I);
                break;
            case TPSVarType::Boolean:
                r.S = v.I ? QStringLiteral("True") : QStringLiteral("False");
                break;
            case TPSVarType::Currency:
                // The stored integer is scaled back first, so 125000 reads 12.5.
                r.S = QString::number(static_cast<double>(v.I) / 10000.0, 'g', 19);
                break;
            case TPSVarType::String:
                r.S = v.S;
                break;
            default:
                r.S = QString::number(v.R, 'g', 15);
                break;
            }
            return r;
        }
        // A number, Boolean or Char from the variant.
        double real = 0;
        // The integer and the real result are kept apart, because a large 64-bit integer would
        // lose digits on a detour through double.
        qint64 integer = 0;
        bool isReal = false;
        switch (k) {
        case TPSVarType::Empty:
            break;
        case TPSVarType::Integer:
        case TPSVarType::Boolean:
            integer = v.I;
            break;
        case TPSVarType::Currency:
            real = static_cast<double>(v.I) / 10000.0;
            isReal = true;
            break;
        case TPSVarType::String: {
            if (to->Base == TPSBaseType::Char) {
                if (v.S.size() != 1)
                    return fail();
                r.I = v.S.at(0).unicode();
                return r;
            }
            // The words true and false are taken in any case; other text must be a number, so '2'
            // converts to True.
            if (to->Base == TPSBaseType::Boolean) {
                if (v.S.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                    r.I = 1;
                    return r;
                }
                if (v.S.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                    return r;
            }
            bool ok = false;
            // Integer first, real second: ' 42 ' stays exact as 42, and '3.5' fails the first test
            // and is read as a real. Surrounding blanks are allowed.
            integer = v.S.trimmed().toLongLong(&ok);
            if (!ok) {
                real = v.S.trimmed().toDouble(&ok);
                isReal = true;
                if (!ok)
                    return fail();
            }
            break;
        }
        default:
            real = v.R;
            isReal = true;
            break;
        }
        if (to->IsReal()) {
            r.R = isReal ? real : static_cast<double>(integer);
        } else if (to->Base == TPSBaseType::Currency) {
            // An integer is scaled exactly. A real is rounded after scaling, so 1.25 becomes
            // 12500.
            r.I = isReal ? PSRoundHalfEven(real * 10000.0) : integer * 10000;
        } else if (to->Base == TPSBaseType::Boolean) {
            r.I = isReal ? real != 0 : integer != 0;
        } else if (to->IsOrdinal()) {
            // A real is rounded to a whole number first and then fitted to the width of the target
            // type.
            r.I = PSWrapToType(isReal ? PSRoundHalfEven(real) : integer, to->Base);
        } else {
            return fail();
        }
        return r;
    }
    if (to->Base == TPSBaseType::String) {
        // A Char is held as its code in I, so it needs a string built for it; other sources
        // already carry their text in S.
        r.S = from->Base == TPSBaseType::Char ? QString(QChar(static_cast<char16_t>(v.I))) : v.S;
        return r;
    }
    if (to->IsReal()) {
        r.R = ToReal(v, from);
        // The way through float cuts the value to single precision, as a Single variable would
        // hold it, though it is stored as a double.
        if (to->Base == TPSBaseType::Single)
            r.R = static_cast<float>(r.R);
        return r;
    }
    if (to->Base == TPSBaseType::Currency) {
        r.I = from->IsInteger()                     ? v.I * 10000
              : from->Base == TPSBaseType::Currency ? v.I
                                                    : PSRoundHalfEven(v.R * 10000.0);
        return r;
    }
    if (to->IsOrdinal()) {
        r.I = PSWrapToType(v.I, to->Base);
        return r;
    }
    return v;
}

// An explicit cast. To a class it is checked like as, with nil allowed; between ordinals it
// reinterprets the number in the target's width; identical types pass through, and the rest
// follows the implicit conversions.
TPSValue TPSExec::TImpl::Cast(const TPSExpr &e)
{
    const TPSType *to = e.Type, *from = e.Args[0]->Type;
    TPSValue v = Eval(*e.Args[0]);
    if (to->Base == TPSBaseType::Class) {
        if (v.I != 0 && !(FOwner.ClassOf(v.I) && FOwner.ClassOf(v.I)->InheritsFrom(to->Class)))
            Error(PSRunText::InvalidTypeCast);
        return v;
    }
    if (to->IsOrdinal() && from->IsOrdinal()) {
        v.I = PSWrapToType(v.I, to->Base);
        return v;
    }
    if (to == from)
        return v;
    return Convert(v, from, to);
}

// Applies an operator to two variants by their run-time tags. Null is settled first, then joining
// of strings; whatever is left is treated as numbers, as integers if both sides are whole and as
// reals otherwise.
TPSValue TPSExec::TImpl::VariantBinary(TPSOp op, const TPSValue &a, const TPSValue &b)
{
    auto fail = [&](const TPSValue &x) -> TPSValue {
        FOwner.Raise(RunText(PSRunText::VariantConvert).arg(VarTypeName(x.VarType), QStringLiteral("Double")),
                     QStringLiteral("EVariantTypeCastError"));
    };
    TPSValue r;
    if (a.VarType == TPSVarType::Null || b.VarType == TPSVarType::Null) {
        if (op == TPSOp::Sub || op >= TPSOp::Eq) // comparisons see Null as below everything
            return fail(a.VarType == TPSVarType::Null ? a : b);
        // The operators that get this far pass Null on, whatever the other operand holds.
        r.VarType = TPSVarType::Null;
        return r;
    }
    // Joins when at least one side is a string and the other is a string or Empty. So '12' + '3'
    // is '123', whereas '12' + 3 falls through to the numbers and gives 15.
    if (op == TPSOp::Add && (a.VarType == TPSVarType::String || a.VarType == TPSVarType::Empty) &&
        (b.VarType == TPSVarType::String || b.VarType == TPSVarType::Empty) &&
        (a.VarType == TPSVarType::String || b.VarType == TPSVarType::String)) {
        r.VarType = TPSVarType::String;
        r.S = a.S + b.S;
        return r;
    }
    // Returns true when it has set real and false when it has set integer, leaving the other one
    // alone. The string '7' counts as an integer and '7.5' as a real; other text raises.
    auto number = [&](const TPSValue &x, double &real, qint64 &integer) -> bool {
        switch (x.VarType) {
        case TPSVarType::Empty:
            integer = 0;
            return false;
        case TPSVarType::Integer:
        case TPSVarType::Boolean:
            integer = x.I;
            return false;
        case TPSVarType::Currency:
            real = static_cast<double>(x.I) / 10000.0;
            return true;
        case TPSVarType::String: {
            bool ok = false;
            integer = x.S.trimmed().toLongLong(&ok);
            if (ok)
                return false;
            real = x.S.trimmed().toDouble(&ok);
            if (!ok)
                fail(x);
            return true;
        }
        default:
            real = x.R;
            return true;
        }
    };
    double ra = 0, rb = 0;
    qint64 ia = 0, ib = 0;
    const bool realA = number(a, ra, ia), realB = number(b, rb, ib);
    // The / operator gives a real even for two integers: 7 / 2 is 3.5.
    if (op == TPSOp::Divide || realA || realB) {
        const double x = realA ? ra : static_cast<double>(ia), y = realB ? rb : static_cast<double>(ib);
        r.VarType = TPSVarType::Real;
        switch (op) {
        case TPSOp::Add:
            r.R = x + y;
            break;
        case TPSOp::Sub:
            r.R = x - y;
            break;
        case TPSOp::Mul:
            r.R = x * y;
            break;
        case TPSOp::Divide:
            if (y == 0)
                Error(PSRunText::DivisionByZero);
            r.R = x / y;
            break;
        // Integer and bit operators on reals round both sides and start over. The second pass sees
        // two integers and an operator other than Divide, so it cannot come back here.
        default:
            return VariantBinary(
                op,
                [&] {
                    TPSValue t;
                    t.VarType = TPSVarType::Integer;
                    t.I = PSRoundHalfEven(x);
                    return t;
                }(),
                [&] {
                    TPSValue t;
                    t.VarType = TPSVarType::Integer;
                    t.I = PSRoundHalfEven(y);
                    return t;
                }());
        }
        return r;
    }
    r.VarType = TPSVarType::Integer;
    switch (op) {
    case TPSOp::Add:
        r.I = ia + ib;
        break;
    case TPSOp::Sub:
        r.I = ia - ib;
        break;
    case TPSOp::Mul:
        r.I = ia * ib;
        break;
    case TPSOp::IntDiv:
    case TPSOp::Mod:
        if (ib == 0)
            Error(PSRunText::DivisionByZero);
        // Both follow C++ and cut towards zero: -7 div 2 is -3 and -7 mod 2 is -1.
        r.I = op == TPSOp::IntDiv ? ia / ib : ia % ib;
        break;
    case TPSOp::And:
        r.I = ia & ib;
        break;
    case TPSOp::Or:
        r.I = ia | ib;
        break;
    case TPSOp::Xor:
        r.I = ia ^ ib;
        break;
    case TPSOp::Shl:
        // The count is taken modulo 64, as C++ leaves larger shifts undefined; a shift by 64 thus
        // changes nothing.
        r.I = ia << (ib & 63);
        break;
    case TPSOp::Shr:
        // Shifts as unsigned, so zeros come in from the left even for negative numbers.
        r.I = static_cast<qint64>(static_cast<quint64>(ia) >> (ib & 63));
        break;
    default:
        break;
    }
    if (a.VarType == TPSVarType::Boolean && b.VarType == TPSVarType::Boolean)
        r.VarType = TPSVarType::Boolean;
    return r;
}

// ---------------------------------------------------------------------------------------------------------
// Intrinsics

TPSValue TPSExec::TImpl::Intrinsic(const TPSExpr &e)
{
    // The blank value doubles as the result of the intrinsics that are procedures, such as
    // SetLength or Delete.
    TPSValue v;
    TPSValue t0;
    const auto &args = e.Args;
    switch (e.Intrinsic) {
    case TPSIntrinsic::Length: {
        const TPSValue &a = Read(*args[0], t0);
        v.I = args[0]->Type->Base == TPSBaseType::String ? a.S.size() : (a.A ? static_cast<qint64>(a.A->size()) : 0);
        return v;
    }
    case TPSIntrinsic::High: {
        const TPSValue &a = Read(*args[0], t0);
        // For a string this is its length, since strings count from 1; for an array it is one
        // less, so an empty array gives -1.
        v.I =
            args[0]->Type->Base == TPSBaseType::String ? a.S.size() : (a.A ? static_cast<qint64>(a.A->size()) : 0) - 1;
        return v;
    }
    case TPSIntrinsic::Low:
        return v;
    case TPSIntrinsic::SetLength: {
        TPSValue *target = Ref(*args[0]);
        const TPSType *type = args[0]->Type;
        // Calls itself once per dimension, with dim as the index of the length argument.
        // SetLength(a, 2, 3) makes two rows and then gives each row three elements.
        std::function<void(TPSValue &, const TPSType *, size_t)> resize = [&](TPSValue &x, const TPSType *t,
                                                                              size_t dim) {
            const qint64 n = EvalInt(*args[dim]);
            if (n < 0)
                Error(PSRunText::OutOfRange);
            if (t->Base == TPSBaseType::String) {
                // Characters gained by growing are zero characters, not blanks.
                x.S.resize(n, QChar(0));
                return;
            }
            // The variable's array becomes its own: a fresh array, old elements copied, new ones zeroed.
            auto fresh = std::make_shared<TPSValues>();
            fresh->reserve(n);
            for (qint64 i = 0; i < n; ++i) {
                if (x.A && i < static_cast<qint64>(x.A->size())) {
                    TPSValue copy = DefaultValue(t->Element);
                    // Store into a fresh default gives record elements storage of their own, so
                    // the old array, if someone still holds it, is not tied to the new one.
                    Store(copy, (*x.A)[i], t->Element);
                    fresh->push_back(std::move(copy));
                } else {
                    fresh->push_back(DefaultValue(t->Element));
                }
                if (dim + 1 < args.size())
                    resize(fresh->back(), t->Element, dim + 1);
            }
            // Length 0 is held as a null array, which the other code treats like an empty one.
            x.A = n > 0 ? std::move(fresh) : nullptr;
        };
        resize(*target, type, 1);
        return v;
    }
    case TPSIntrinsic::Inc:
    case TPSIntrinsic::Dec: {
        TPSValue *target = Ref(*args[0]);
        const qint64 step = args.size() > 1 ? EvalInt(*args[1]) : 1;
        // Adds as unsigned so that a step past the 64-bit range wraps, then fits the sum to the
        // variable's type.
        target->I =
            PSWrapToType(static_cast<qint64>(static_cast<quint64>(target->I) + (e.Intrinsic == TPSIntrinsic::Inc
                                                                                    ? static_cast<quint64>(step)
                                                                                    : 0 - static_cast<quint64>(step))),
                         args[0]->Type->Base);
        return v;
    }
    case TPSIntrinsic::Ord:
        v.I = EvalInt(*args[0]);
        return v;
    case TPSIntrinsic::Chr:
        v.I = EvalInt(*args[0]);
        // A Char is one UTF-16 unit, hence the limit.
        if (v.I < 0 || v.I > 65535)
            Error(PSRunText::OutOfRange);
        return v;
    case TPSIntrinsic::Succ:
    case TPSIntrinsic::Pred: {
        const TPSType *t = e.Type;
        v.I = EvalInt(*args[0]) + (e.Intrinsic == TPSIntrinsic::Succ ? 1 : -1);
        // An enumeration has no value beyond its ends, so Succ of the last one raises; other
        // ordinals wrap in their type.
        if (t->Base == TPSBaseType::Enum && (v.I < t->Low || v.I > t->High))
            Error(PSRunText::OutOfRange);
        v.I = PSWrapToType(v.I, t->Base);
        return v;
    }
    case TPSIntrinsic::Copy: {
        const TPSValue &a = Read(*args[0], t0);
        const bool isString = e.Type->Base == TPSBaseType::String;
        const qint64 length = isString ? a.S.size() : (a.A ? static_cast<qint64>(a.A->size()) : 0);
        // Strings count from 1 and arrays from 0. Copy('abcdef', 3, 2) starts at offset 2 and
        // gives 'cd'.
        qint64 start = EvalInt(*args[1]) - (isString ? 1 : 0);
        qint64 count = args.size() > 2 ? EvalInt(*args[2]) : length;
        // A start before the first element moves to the beginning without shortening count.
        start = std::max<qint64>(start, 0);
        if (start >= length || count <= 0)
            return v;
        // Without a third argument count is the whole length and is cut to the rest here.
        // Comparing with length - start avoids adding start to a possibly huge count.
        count = std::min(count, length - start);
        if (isString) {
            v.S = a.S.mid(start, count);
        } else {
            v.A = std::make_shared<TPSValues>();
            for (qint64 i = start; i < start + count; ++i) {
                TPSValue copy = DefaultValue(e.Type->Element);
                Store(copy, (*a.A)[i], e.Type->Element);
                v.A->push_back(std::move(copy));
            }
        }
        return v;
    }
    case TPSIntrinsic::Pos: {
        TPSValue t1;
        const TPSValue &sub = Read(*args[0], t0);
        const TPSValue &s = Read(*args[1], t1);
        // indexOf gives -1 for no match, so adding 1 yields both the 1-based position and 0 for
        // not found. An empty search text is answered with 0 separately, as indexOf would find it
        // at the start.
        v.I = sub.S.isEmpty() ? 0 : s.S.indexOf(sub.S) + 1;
        return v;
    }
    case TPSIntrinsic::Delete: {
        TPSValue *s = Ref(*args[0]);
        const qint64 index = EvalInt(*args[1]), count = EvalInt(*args[2]);
        // A start outside the string does nothing, and count is cut at the end: deleting 10
        // characters from position 5 of a 6-character string removes 2.
        if (index >= 1 && index <= s->S.size() && count > 0)
            s->S.remove(index - 1, std::min<qint64>(count, s->S.size() - index + 1));
        return v;
    }
    case TPSIntrinsic::Insert: {
        // Taken as a copy before the target is touched, so a string can be inserted into itself.
        const QString source = Eval(*args[0]).S;
        TPSValue *s = Ref(*args[1]);
        // Positions are forced into the string: below 1 means the front, beyond the end means
        // appending.
        const qint64 index = std::clamp<qint64>(EvalInt(*args[2]), 1, s->S.size() + 1);
        s->S.insert(index - 1, source);
        return v;
    }
    case TPSIntrinsic::Include:
    case TPSIntrinsic::Exclude: {
        TPSValue *s = Ref(*args[0]);
        try {
            SetPut(s->S, EvalInt(*args[1]), e.Intrinsic == TPSIntrinsic::Include);
        } catch (const std::out_of_range &) {
            Error(PSRunText::OutOfRange);
        }
        return v;
    }
    case TPSIntrinsic::Abs:
    case TPSIntrinsic::Sqr: {
        const TPSValue &a = Read(*args[0], t0);
        const bool sq = e.Intrinsic == TPSIntrinsic::Sqr;
        const TPSType *t = e.Type;
        if (t->Base == TPSBaseType::Variant) {
            v = sq ? VariantBinary(TPSOp::Mul, a, a) : a;
            if (!sq && ((v.VarType == TPSVarType::Real && v.R < 0) || (v.VarType == TPSVarType::Integer && v.I < 0)))
                v = VariantBinary(TPSOp::Sub, TPSValue(), v);
        } else if (t->IsReal()) {
            v.R = sq ? a.R * a.R : std::fabs(a.R);
        } else if (t->Base == TPSBaseType::Currency) {
            // Squaring doubles the scale, so 10000 is divided out: 1.5 is 15000, and 15000 * 15000
            // / 10000 = 22500 is 2.25.
            v.I = sq ? static_cast<qint64>(std::nearbyint(static_cast<long double>(a.I) * a.I / 10000.0L))
                     : (a.I < 0 ? -a.I : a.I);
        } else {
            // The unsigned form lets a square that is too large, and the negation of the lowest
            // value, wrap instead of overflowing.
            const quint64 x = static_cast<quint64>(a.I);
            v.I = PSWrapToType(sq ? static_cast<qint64>(x * x) : (a.I < 0 ? static_cast<qint64>(0 - x) : a.I), t->Base);
        }
        return v;
    }
    case TPSIntrinsic::Round:
    case TPSIntrinsic::Trunc: {
        const TPSValue &a = Read(*args[0], t0);
        const TPSType *t = args[0]->Type;
        double x = 0;
        if (t->Base == TPSBaseType::Variant) {
            const TPSValue d = VariantBinary(TPSOp::Sub, a, TPSValue()); // the variant as a number
            x = d.VarType == TPSVarType::Real ? d.R : static_cast<double>(d.I);
        }
        if (t->Base == TPSBaseType::Currency) {
            if (e.Intrinsic == TPSIntrinsic::Trunc) {
                v.I = a.I / 10000;
            } else {
                const qint64 q = a.I / 10000, r = a.I % 10000;
                // Rounds half to even on the scaled integer. For 2.5, q is 2 and even, so it stays
                // 2; for 3.5, q is 3 and odd, so it becomes 4; for -2.6 the remainder -6000 takes
                // -2 to -3.
                v.I = q + (std::abs(r) > 5000 || (std::abs(r) == 5000 && (q & 1)) ? (a.I < 0 ? -1 : 1) : 0);
            }
            return v;
        }
        if (t->IsReal())
            x = a.R;
        // The limit lies just under the largest 64-bit integer; casting a larger real, an infinity
        // or a NaN would be undefined.
        if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
            Error(PSRunText::OutOfRange);
        v.I = e.Intrinsic == TPSIntrinsic::Round ? PSRoundHalfEven(x) : static_cast<qint64>(std::trunc(x));
        return v;
    }
    case TPSIntrinsic::Odd:
        v.I = (EvalInt(*args[0]) & 1) != 0;
        return v;
    case TPSIntrinsic::Assigned: {
        const TPSValue &a = Read(*args[0], t0);
        // An empty dynamic array counts as not assigned. For objects it is the handle that is
        // tested, so a freed object still reads as assigned.
        v.I = args[0]->Type->Base == TPSBaseType::DynArray ? (a.A && !a.A->empty()) : a.I != 0;
        return v;
    }
    case TPSIntrinsic::SizeOf:
        return v; // always folded by the compiler
    }
    return v;
}

// ---------------------------------------------------------------------------------------------------------
// Calls

TPSValue TPSExec::TImpl::Call(const TPSExpr &e)
{
    // Sorts calls by what stands before the name: a plain routine, a property, a class name or an
    // object. For the last three Args[0] is that object or class, so the real arguments start at
    // index 1.
    if (e.Kind == TPSExprKind::Call) {
        const TPSRoutine &r = *e.Routine;
        if (!r.IsRegistered())
            return CallScript(r, e.Args, 0);
        return CallNative(r, r.Binding, e.Args, 0, 0, nullptr, r.Params);
    }
    const TPSExpr &object = *e.Args[0];
    if (e.Kind == TPSExprKind::PropertyGet) {
        const qint64 self = EvalInt(object);
        // Nil and freed objects are refused here, before the index arguments are evaluated.
        FOwner.Object(self);
        // A getter has no heading of its own; this one lends CallNative the name for its error
        // text and the result type.
        TPSRoutine getter;
        getter.Name = e.Property->Name;
        getter.Result = e.Property->Type;
        return CallNative(getter, e.Property->Read, e.Args, 1, self, nullptr, e.Property->IndexParams);
    }
    const TPSMethod &m = *e.Method;
    // A call on a class name has no object yet. The class written in the script is passed on, so a
    // constructor registered for an ancestor can create the descendant that was asked for.
    if (object.Kind == TPSExprKind::ClassRef)
        return CallNative(m.Signature, m.Signature.Binding, e.Args, 1, 0, object.Type->Class, m.Signature.Params);
    const qint64 self = EvalInt(object);
    // Free of nil does nothing; every other call through nil or a freed object is an error.
    if (self != 0 || m.Signature.Name.compare(QLatin1String("Free"), Qt::CaseInsensitive) != 0)
        FOwner.Object(self);
    return CallNative(m.Signature, m.Signature.Binding, e.Args, 1, self,
                      m.IsConstructor ? FOwner.ClassOf(self) : nullptr, m.Signature.Params);
}

TPSValue TPSExec::TImpl::CallNative(const TPSRoutine &r, const TPSNativeFunction &binding,
                                    const std::vector<TPSExprPtr> &args, size_t first, qint64 self, const TPSClass *cls,
                                    const std::vector<TPSParam> &params, const TPSValue *extra)
{
    // A routine may be declared without a binding and still compile; the error comes when the call
    // is reached.
    if (!binding)
        FOwner.Raise(RunText(PSRunText::NotImplemented).arg(r.Name));
    TPSCallContext ctx(FOwner);
    ctx.Self = self;
    ctx.Class = cls;
    std::vector<TPSValue> temps;
    temps.reserve(args.size() + 1); // pointers into it stay valid
    std::vector<std::shared_ptr<TPSValues>> pins;
    for (size_t i = first; i < args.size(); ++i) {
        const TPSParam &p = params[i - first];
        if (p.Mode == TPSParamMode::Var || p.Mode == TPSParamMode::Out) {
            TPSValue *ref = Ref(*args[i], &pins);
            // An out argument starts from its default, whatever the caller's variable held.
            if (p.Mode == TPSParamMode::Out)
                *ref = DefaultValue(p.Type);
            ctx.Args.push_back(ref);
        } else {
            temps.push_back(Eval(*args[i]));
            ctx.Args.push_back(&temps.back());
        }
    }
    if (extra) {
        temps.push_back(*extra);
        ctx.Args.push_back(&temps.back());
    }
    // Starts as the type's default, so a binding that sets nothing returns zero, and a record
    // result has its fields in place. ctx.Result is set just for routines that have a result.
    TPSValue result = DefaultValue(r.Result);
    if (r.Result)
        ctx.Result = &result;
    // Script exceptions and stops raised by the binding go on unchanged; standard C++ exceptions
    // are turned into script exceptions, so a script handler can catch them.
    try {
        binding(ctx);
    } catch (const EPSRaise &) {
        throw;
    } catch (const EPSStop &) {
        throw;
    } catch (const std::exception &ex) {
        // An error of the system inside a bound function reaches the script as an exception of the same name.
        FOwner.Raise(QString::fromUtf8(ex.what()), DemangledClassName(ex));
    }
    return result;
}

// Reuses a frame left from an earlier call, keeping the memory of its vectors. Parameters take the
// first slots in order, followed by the other locals.
TPSExec::TImpl::TFrame &TPSExec::TImpl::PrepareFrame(const TPSProcedure &proc)
{
    if (Frames.size() <= Depth)
        Frames.push_back(std::make_unique<TFrame>());
    TFrame &frame = *Frames[Depth];
    frame.Proc = &proc;
    frame.Position = -1;
    frame.Pins.clear();
    frame.Slots.clear();
    for (const TPSVariable &v : proc.Locals)
        frame.Slots.push_back(DefaultValue(v.Type));
    frame.Refs.resize(proc.Locals.size());
    // Done after the last push_back, since growing Slots would move the elements these addresses
    // point at.
    for (size_t i = 0; i < proc.Locals.size(); ++i)
        frame.Refs[i] = &frame.Slots[i];
    return frame;
}

// Calls a script routine: checks the limits, evaluates the arguments, sets up the frame, runs the
// body and copies the result out. The frame is popped by a guard, so an exception leaves Depth as
// it was.
TPSValue TPSExec::TImpl::CallScript(const TPSRoutine &r, const std::vector<TPSExprPtr> &args, size_t first)
{
    // Both the call count and the C++ stack are bounded, so that deep recursion ends the run with an error on
    // any thread and in any build, whatever a call costs there.
    const char here = 0;
    if (static_cast<int>(Depth) > MaxCallDepth || (StackBase && static_cast<size_t>(StackBase - &here) > StackBudget))
        Error(PSRunText::StackOverflow);
    const TPSProcedure &proc = *FProgram.Procedures[r.Procedure];
    // Arguments are evaluated in the caller's frame, before the callee's frame is prepared: an argument may
    // itself call a routine, which uses the frame above the caller too.
    constexpr size_t Inline = 6;
    const size_t n = args.size() - first;
    // Up to six arguments stay on the C++ stack, which spares an allocation in the common call;
    // longer lists use the vectors.
    TPSValue inlineValues[Inline];
    // A null entry marks a value parameter; the loop after PrepareFrame tells the two kinds apart
    // by it.
    TPSValue *inlineRefs[Inline] = {};
    std::vector<TPSValue> heapValues;
    std::vector<TPSValue *> heapRefs;
    if (n > Inline) {
        heapValues.resize(n);
        heapRefs.resize(n);
    }
    TPSValue *values = n > Inline ? heapValues.data() : inlineValues;
    TPSValue **refs = n > Inline ? heapRefs.data() : inlineRefs;
    std::vector<std::shared_ptr<TPSValues>> pins;
    for (size_t slot = 0; slot < n; ++slot) {
        const TPSExpr &arg = *args[first + slot];
        const TPSParam &p = r.Params[slot];
        if (p.Mode == TPSParamMode::Var || p.Mode == TPSParamMode::Out) {
            refs[slot] = Ref(arg, &pins);
            if (p.Mode == TPSParamMode::Out)
                *refs[slot] = DefaultValue(p.Type);
        } else {
            values[slot] = Eval(arg);
            // Store copies records and static arrays but shares other arrays, so a value open
            // array needs this copy lest the callee's changes reach the caller. A const one is
            // left shared.
            if (p.Type->Base == TPSBaseType::OpenArray && p.Mode == TPSParamMode::Value && values[slot].A)
                values[slot].A = std::make_shared<TPSValues>(*values[slot].A); // the callee's own copy
        }
    }
    TFrame &frame = PrepareFrame(proc);
    frame.Pins = std::move(pins);
    for (size_t slot = 0; slot < n; ++slot) {
        // A var or out parameter redirects the slot to the caller's variable; the slot's own
        // default value then goes unused.
        if (refs[slot])
            frame.Refs[slot] = refs[slot];
        else
            Store(frame.Slots[slot], values[slot], r.Params[slot].Type);
    }
    ++Depth;
    auto pop = qScopeGuard([this] {
        --Depth;
        // Lets go of the caller's arrays now instead of when the frame is next used.
        Frames[Depth]->Pins.clear();
    });
    Exec(proc.Body.get());
    // Copied while the callee's frame is still the top one: the guard runs after the return value
    // is made.
    return proc.ResultSlot >= 0 ? *Top().Refs[proc.ResultSlot] : TPSValue();
}

// ---------------------------------------------------------------------------------------------------------
// The run time's own classes

void TPSExec::RegisterRuntimeClasses(TPSCompiler &c)
{
    // Meant for the compile events, when registration is open. A TObject the host has already
    // registered is kept, with its own constructor and methods.
    if (!c.FindType(QStringLiteral("TObject"))) {
        TPSClass *object = c.AddClass(QStringLiteral("TObject"), {});
        c.AddConstructor(object, QStringLiteral("constructor Create"), [](TPSCallContext &ctx) {
            // ctx.Class is the class named in the script, so descendants without a constructor of
            // their own still get their own class in the table.
            ctx.Result->I = ctx.Exec.AddObject(std::make_unique<TPSObject>(), ctx.Class);
        });
        c.AddMethod(object, QStringLiteral("procedure Free"),
                    [](TPSCallContext &ctx) { ctx.Exec.FreeObject(ctx.Self); });
        c.AddMethod(object, QStringLiteral("function ClassName: string"), [](TPSCallContext &ctx) {
            const TPSClass *cls = ctx.Exec.ClassOf(ctx.Self);
            ctx.Result->S = cls ? cls->Name : QString();
        });
    }
    // NewException falls back to this class, so the run's own errors can be caught with it or with
    // a bare except.
    TPSClass *exception = c.AddClass(QStringLiteral("Exception"), QStringLiteral("TObject"));
    c.AddConstructor(exception, QStringLiteral("constructor Create(const Msg: string)"), [](TPSCallContext &ctx) {
        auto e = std::make_unique<TPSExceptionObject>();
        e->Message = ctx.Str(0);
        ctx.Result->I = ctx.Exec.AddObject(std::move(e), ctx.Class);
    });
    if (TPSProperty *message =
            c.AddProperty(exception, QStringLiteral("Message"), QStringLiteral("string"), true, true)) {
        message->Read = [](TPSCallContext &ctx) {
            // The cast relies on objects of Exception and its descendants being
            // TPSExceptionObject; a host class below Exception has to create such objects in its
            // constructor.
            ctx.Result->S = static_cast<TPSExceptionObject *>(ctx.SelfObject())->Message;
        };
        message->Write = [](TPSCallContext &ctx) {
            static_cast<TPSExceptionObject *>(ctx.SelfObject())->Message = ctx.Str(0);
        };
    }
}

} // namespace Tallowin

namespace Tallowin {

// ---------------------------------------------------------------------------------------------------------
// Debugging

TPSDebugStatus TPSExec::Status() const
{
    return FImpl->Status;
}

TPSDebugMode TPSExec::Mode() const
{
    return FImpl->Mode;
}

// Takes effect at the next statement with a position. Run clears the request when it starts, so
// calling this before Run has no effect.
void TPSExec::Pause()
{
    FImpl->PauseRequested = true;
    FImpl->UpdateAttention();
}

// Ends the wait inside Debug by changing Mode, and also drops a pause that has not taken effect
// yet.
void TPSExec::Resume()
{
    FImpl->Mode = TPSDebugMode::Run;
    FImpl->PauseRequested = false;
    FImpl->UpdateAttention();
}

// The next statement halts, even in a routine entered meanwhile or on the same line.
void TPSExec::StepInto()
{
    FImpl->Mode = TPSDebugMode::StepInto;
    FImpl->UpdateAttention();
}

void TPSExec::StepOver()
{
    FImpl->Mode = TPSDebugMode::StepOver;
    // Measured from the frame that is on top now, so routines called from here run through without
    // halting.
    FImpl->StepDepth = FImpl->Depth;
    FImpl->UpdateAttention();
}

void TPSExec::SetBreakpoint(const QString &fileName, int line)
{
    // One entry per place; setting a breakpoint twice leaves the count as it is.
    if (!HasBreakpoint(fileName, line))
        FImpl->Breakpoints.push_back(TImpl::TBreakpoint{fileName, line});
    FImpl->UpdateAttention();
}

// Removes each entry for the place, including duplicates that SetBreakpointLine may have produced
// by moving one onto another.
void TPSExec::ClearBreakpoint(const QString &fileName, int line)
{
    auto &list = FImpl->Breakpoints;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const TImpl::TBreakpoint &b) {
                                  return b.Line == line && b.FileName.compare(fileName, Qt::CaseInsensitive) == 0;
                              }),
               list.end());
    FImpl->UpdateAttention();
}

// File names are compared without regard to case. It is a linear search, which Debug makes when a
// new line is entered.
bool TPSExec::HasBreakpoint(const QString &fileName, int line) const
{
    for (const auto &b : FImpl->Breakpoints)
        if (b.Line == line && b.FileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TPSExec::ClearBreakpoints()
{
    FImpl->Breakpoints.clear();
    FImpl->UpdateAttention();
}

int TPSExec::BreakpointCount() const
{
    return static_cast<int>(FImpl->Breakpoints.size());
}

// An index out of range gives an empty name, and -1 from BreakpointLine, so a host can list
// breakpoints that change meanwhile.
QString TPSExec::BreakpointFileName(int index) const
{
    return index >= 0 && index < BreakpointCount() ? FImpl->Breakpoints[index].FileName : QString();
}

int TPSExec::BreakpointLine(int index) const
{
    return index >= 0 && index < BreakpointCount() ? FImpl->Breakpoints[index].Line : -1;
}

// Attention needs no update, as the number of breakpoints stays the same.
void TPSExec::SetBreakpointLine(int index, int line)
{
    if (index >= 0 && index < BreakpointCount())
        FImpl->Breakpoints[index].Line = line;
}

// Lists the main block first and the innermost call last. A frame that has not reached a statement
// keeps an empty source place. Between runs the list is empty.
std::vector<TPSStackEntry> TPSExec::Stack() const
{
    std::vector<TPSStackEntry> stack;
    for (size_t i = 0; i < FImpl->Depth; ++i) {
        const TImpl::TFrame &f = *FImpl->Frames[i];
        TPSStackEntry e;
        e.Proc = f.Proc->ExportName;
        e.Position = f.Position;
        if (f.Position >= 0 && f.Position < static_cast<int>(f.Proc->Positions.size()))
            e.Pos = f.Proc->Positions[f.Position];
        stack.push_back(e);
    }
    return stack;
}

QStringList TPSExec::LocalVarNames() const
{
    // Without an active frame there are no locals, and the list is empty.
    return FImpl->Depth ? FImpl->Frames[FImpl->Depth - 1]->Proc->VarNames() : QStringList();
}

QStringList TPSExec::LocalParamNames() const
{
    return FImpl->Depth ? FImpl->Frames[FImpl->Depth - 1]->Proc->ParamNames() : QStringList();
}

QStringList TPSExec::GlobalVarNames() const
{
    return FProgram->GlobalNames();
}

// Renders a value for display by its static type, calling itself for set members, fields and
// elements. It must not raise, since a host may ask while the script is paused, so it looks into
// the tables directly and tests what it finds.
QString TPSExec::ValueText(const TPSValue &v, const TPSType *t) const
{
    if (!t)
        return QString();
    switch (t->Base) {
    case TPSBaseType::Boolean:
        return v.I ? QStringLiteral("True") : QStringLiteral("False");
    case TPSBaseType::Char:
        return QStringLiteral("#%1").arg(v.I);
    case TPSBaseType::Enum:
        // A number outside the declared names is shown as the number.
        return v.I >= 0 && v.I < t->EnumNames.size() ? t->EnumNames.at(v.I) : QString::number(v.I);
    case TPSBaseType::String:
        // Quoted as in Pascal source, with inner quotes doubled: it's appears as 'it''s'.
        return QLatin1Char('\'') + QString(v.S).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    case TPSBaseType::Currency:
        return QString::number(static_cast<double>(v.I) / 10000.0, 'g', 19);
    case TPSBaseType::Class:
    case TPSBaseType::Nil:
        if (v.I == 0)
            return QStringLiteral("nil");
        // A live object shows its actual class. For a freed one the declared class is shown;
        // ClassOf would raise here.
        if (v.I > 0 && v.I <= static_cast<qint64>(FImpl->Objects.size()) && FImpl->Objects[v.I - 1].Object &&
            FImpl->Objects[v.I - 1].Class)
            return FImpl->Objects[v.I - 1].Class->Name;
        return t->Class ? t->Class->Name : QString();
    case TPSBaseType::Variant:
        switch (v.VarType) {
        case TPSVarType::Empty:
            return QStringLiteral("Unassigned");
        case TPSVarType::Null:
            return QStringLiteral("Null");
        case TPSVarType::Integer:
            return QString::number(v.I);
        case TPSVarType::Boolean:
            return v.I ? QStringLiteral("True") : QStringLiteral("False");
        case TPSVarType::Currency:
            return QString::number(static_cast<double>(v.I) / 10000.0, 'g', 19);
        case TPSVarType::String:
            return QLatin1Char('\'') + QString(v.S).replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
        default:
            return QString::number(v.R, 'g', 15);
        }
    case TPSBaseType::Set: {
        QStringList members;
        for (int m = 0; m < 256; ++m)
            if (SetHas(v.S, m)) {
                // Members are bits without a value of their own, so one is made up for the element
                // type to format, which gives enumeration names instead of numbers.
                TPSValue e;
                e.I = m;
                members << ValueText(e, t->Element);
            }
        return QLatin1Char('[') + members.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case TPSBaseType::Record: {
        QStringList fields;
        for (size_t i = 0; i < t->Fields.size() && v.A && i < v.A->size(); ++i)
            fields << t->Fields[i].Name + QStringLiteral(": ") + ValueText((*v.A)[i], t->Fields[i].Type);
        return QLatin1Char('(') + fields.join(QStringLiteral("; ")) + QLatin1Char(')');
    }
    case TPSBaseType::StaticArray:
    case TPSBaseType::DynArray:
    case TPSBaseType::OpenArray: {
        QStringList items;
        const size_t n = v.A ? v.A->size() : 0;
        // Long arrays are cut after 100 elements, with an ellipsis in place of the rest.
        for (size_t i = 0; i < n && i < 100; ++i)
            items << ValueText((*v.A)[i], t->Element);
        if (n > 100)
            items << QString(QChar(0x2026));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case TPSBaseType::ArrayOfConst:
        return QStringLiteral("[...]");
    default:
        if (t->IsReal())
            return QString::number(v.R, 'g', 15);
        return QString::number(v.I);
    }
}

QString TPSExec::VarContents(const QString &name) const
{
    // Locals of the top frame hide globals of the same name, as in the script. Reading through
    // Refs shows a var parameter with the caller's current value.
    if (FImpl->Depth > 0) {
        const TImpl::TFrame &f = *FImpl->Frames[FImpl->Depth - 1];
        for (size_t i = 0; i < f.Proc->Locals.size(); ++i)
            if (f.Proc->Locals[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return ValueText(*f.Refs[i], f.Proc->Locals[i].Type);
    }
    // The second bound covers the time before the first run, when the program has globals but no
    // values exist.
    for (size_t i = 0; i < FProgram->Globals.size() && i < FImpl->Globals.size(); ++i)
        if (FProgram->Globals[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return ValueText(FImpl->Globals[i], FProgram->Globals[i].Type);
    return QStringLiteral("Unknown identifier '%1'").arg(name);
}

namespace {

// The names are string literals, so the pointers collected from here stay valid. Empty and
// compound statements have no name.
const char *StatementKindName(TPSStmtKind kind)
{
    switch (kind) {
    case TPSStmtKind::Assign:
        return "assign";
    case TPSStmtKind::Call:
        return "call";
    case TPSStmtKind::If:
        return "if";
    case TPSStmtKind::Case:
        return "case";
    case TPSStmtKind::For:
        return "for";
    case TPSStmtKind::While:
        return "while";
    case TPSStmtKind::Repeat:
        return "repeat";
    case TPSStmtKind::Break:
        return "break";
    case TPSStmtKind::Continue:
        return "continue";
    case TPSStmtKind::Exit:
        return "exit";
    case TPSStmtKind::TryExcept:
        return "try except";
    case TPSStmtKind::TryFinally:
        return "try finally";
    case TPSStmtKind::Raise:
        return "raise";
    default:
        return "";
    }
}

// Walks the whole statement tree and files each statement's kind under its position. A parent is
// entered before its children, so where both have the same position the child's kind remains.
void CollectKinds(const TPSStmt *s, std::vector<const char *> &kinds)
{
    if (!s)
        return;
    if (s->Position >= 0 && s->Position < static_cast<int>(kinds.size()))
        kinds[s->Position] = StatementKindName(s->Kind);
    for (const auto &b : s->Body)
        CollectKinds(b.get(), kinds);
    for (const auto &b : s->Branches)
        CollectKinds(b.Body.get(), kinds);
    for (const auto &h : s->Handlers)
        CollectKinds(h.Body.get(), kinds);
}

} // namespace

// Lists, for each procedure, its numbered positions with place and statement kind. An assignment
// at row 3, column 5 of a script with an empty file name reads "0 (3:5) assign", indented by two
// blanks. It works from the program alone and needs no run.
QString TPSExec::Disassembly() const
{
    QString text;
    for (const auto &p : FProgram->Procedures) {
        text += QStringLiteral("[%1] %2\n").arg(p->Number).arg(p->ExportName);
        // Positions that no statement claims keep this empty text.
        std::vector<const char *> kinds(p->Positions.size(), "");
        CollectKinds(p->Body.get(), kinds);
        for (size_t i = 0; i < p->Positions.size(); ++i) {
            const TPSSourcePos &pos = p->Positions[i];
            text += QStringLiteral("  %1 %2(%3:%4) %5\n")
                        .arg(i)
                        .arg(pos.FileName)
                        .arg(pos.Row)
                        .arg(pos.Col)
                        .arg(QLatin1String(kinds[i]));
        }
    }
    return text;
}

} // namespace Tallowin
