// The shortest edit script between two sequences of integer keys: the linear-space O(ND)
// difference search, driven by an explicit task stack instead of recursion.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Tallowin {

/// Kind of one edit step.
enum class TEditKind : quint8 { ekEqual, ekDelete, ekInsert };

/// One step of an edit script. ekEqual: element Index1 of A matches element Index2 of B;
/// ekDelete: element Index1 of A is deleted (Index2 is -1); ekInsert: element Index2 of B is
/// inserted (Index1 is -1). Indexes are 0-based.
struct TEditOp
{
    TEditKind Kind = TEditKind::ekEqual;
    qint32 Index1 = -1;
    qint32 Index2 = -1;

    friend bool operator==(const TEditOp &, const TEditOp &) = default;
};

/// Progress call-back of a difference search: sender is the object that runs the search (a
/// TSequenceDiff or the TTextComparison around it); setting cancel stops the run.
using TDiffProgressEvent = std::function<void(void *sender, bool &cancel)>;

/// Computes edit scripts. A plain object owned by its creator and used by one thread at a time;
/// Cancel may be called from any thread (it only sets a flag). Between runs it holds only
/// MaxCost, OnProgress and the outcome flag Cancelled; every run allocates and then releases its
/// working arrays.
///
/// Invariants of a run:
///  1. Diagonal k of the search is stored at FBase + k of FVF and FVB; both arrays are sized once
///     for the whole input, and every sub-range lies inside it, so they serve every sub-range.
///  2. The task on top of the stack is always the next range in sequence order, so a task may
///     append its steps directly: the script grows strictly from the start of both inputs.
///  3. Hence a cancelled run hands back a script that covers a prefix of A and a prefix of B.
class TSequenceDiff
{
public:
    /// The number of passes between two progress calls.
    static constexpr qint32 ProgressInterval = 512;

    TSequenceDiff() = default;

    /// Whether the last or the current run was cancelled.
    bool Cancelled() const { return FCancelled.load(std::memory_order_relaxed); }

    /// The cost bound: a range whose middle snake is not found within MaxCost passes becomes all its
    /// deletions followed by all its insertions. 0 (the value after construction) means no bound.
    qint32 MaxCost() const { return FMaxCost; }
    void SetMaxCost(qint32 value) { FMaxCost = value; }

    const TDiffProgressEvent &OnProgress() const { return FOnProgress; }
    void SetOnProgress(TDiffProgressEvent handler) { FOnProgress = std::move(handler); }

    /// Search passes counted in the last or current run (all ranges of one run add up).
    qint32 PassCount() const { return FSteps; }

    /// The edit script that turns a into b, in sequence order: the Index1 values of its equal and
    /// delete steps run 0 .. N-1, the Index2 values of its equal and insert steps 0 .. M-1. Without a
    /// cost bound and when not cancelled, its equal steps form a longest common subsequence. A
    /// cancelled run returns the steps appended so far. Throws EIntOverflow (before anything is
    /// allocated) when the inputs are too long for the diagonal arrays.
    std::vector<TEditOp> Execute(std::span<const qint32> a, std::span<const qint32> b);

    /// Stops a running Execute at its next check. Execute clears the flag when it starts.
    void Cancel() { FCancelled.store(true, std::memory_order_relaxed); }

    /// Throws EIntOverflow when 3 (n + m) + 16, the length of a diagonal array, does not fit a
    /// 32-bit signed integer.
    static void CheckInputSizes(qint64 n, qint64 m);

private:
    enum class TTaskKind : quint8 { tkSplit, tkEqual, tkDelete, tkInsert };

    /// A range of A (A0, length N) and of B (B0, length M) still to be handled.
    struct TTask
    {
        TTaskKind Kind = TTaskKind::tkSplit;
        qint32 A0 = 0;
        qint32 N = 0;
        qint32 B0 = 0;
        qint32 M = 0;
    };

    /// Start and end of a middle snake, in absolute indexes.
    struct TSnake
    {
        qint32 XStart = 0;
        qint32 YStart = 0;
        qint32 XEnd = 0;
        qint32 YEnd = 0;
    };

    void Append(TEditKind kind, qint32 index1, qint32 index2);
    void Push(TTaskKind kind, qint32 a0, qint32 n, qint32 b0, qint32 m);
    void SplitDiffRange(qint32 a0, qint32 n, qint32 b0, qint32 m);
    bool FindMiddleSnake(qint32 a0, qint32 n, qint32 b0, qint32 m, TSnake &snake);
    /// Counts one pass and raises the progress event at every ProgressInterval-th; false when the run
    /// is cancelled.
    bool CountPass();

    std::span<const qint32> FA;
    std::span<const qint32> FB;
    std::unique_ptr<qint32[]> FVF; // 3 (N + M) + 16 entries during a run
    std::unique_ptr<qint32[]> FVB;
    qint32 FBase = 0;
    std::vector<TEditOp> FOps; // the script; its capacity starts at N + M
    std::vector<TTask> FTasks;
    qsizetype FTaskCount = 0;
    std::atomic<bool> FCancelled = false;
    qint32 FMaxCost = 0;
    qint32 FSteps = 0;
    TDiffProgressEvent FOnProgress;
};

} // namespace Tallowin
