/*
 * Computes an edit script of equal, delete and insert steps that turns one integer sequence into
 * another, by divide and conquer from both ends. Execute works through an explicit stack of tasks
 * instead of recursing. SplitDiffRange trims what matches at the ends of a range, and
 * FindMiddleSnake finds a point where the rest can be cut in two. Parts are pushed last to first,
 * so they are popped, and their steps appended, in sequence order. The two diagonal arrays are
 * shared by all ranges of a run.
 */
#include "compare/TSequenceDiff.h"

#include "values/EIntOverflow.h"

#include <algorithm>
#include <limits>

namespace Tallowin {

namespace {

// Values that mark a diagonal whose furthest point would leave the range: no real x is ever
// this small (forward) or this large (backward), so they never win a comparison.
constexpr qint32 ForwardSentinel = -(1 << 29);
constexpr qint32 BackwardSentinel = (1 << 29) - 1;

} // namespace

// Execute allocates 3 * (n + m) + 16 entries per array and indexes them with 32 bits. The sum is
// formed in 64 bits, so the check itself does not overflow.
void TSequenceDiff::CheckInputSizes(qint64 n, qint64 m)
{
    if (3 * (n + m) + 16 > std::numeric_limits<qint32>::max())
        throw EIntOverflow();
}

std::vector<TEditOp> TSequenceDiff::Execute(std::span<const qint32> a, std::span<const qint32> b)
{
    const qint64 n = qint64(a.size());
    const qint64 m = qint64(b.size());
    CheckInputSizes(n, m);

    FA = a;
    FB = b;
    // A Cancel made before this point has no effect on the run. One made later ends the loop
    // below, and the result then holds only the steps appended so far.
    FCancelled.store(false, std::memory_order_relaxed);
    FSteps = 0;
    FTaskCount = 0;

    // Only diagonals the search reaches are ever read, each after it was written, so the arrays
    // are left uninitialised: a run touches the memory of the diagonals it uses and no more.
    const qint32 total = qint32(n + m);
    FOps.clear();
    // An upper bound: each step uses up at least one element of a or b.
    FOps.reserve(size_t(total));
    FVF = std::make_unique_for_overwrite<qint32[]>(size_t(3 * total + 16));
    FVB = std::make_unique_for_overwrite<qint32[]>(size_t(3 * total + 16));
    FBase = (3 * total) / 2 + 8;

    Push(TTaskKind::tkSplit, 0, qint32(n), 0, qint32(m));
    while (FTaskCount > 0 && !Cancelled()) {
        // Copied, because SplitDiffRange may push tasks and so reallocate FTasks.
        const TTask task = FTasks[size_t(--FTaskCount)];
        switch (task.Kind) {
        case TTaskKind::tkSplit:
            SplitDiffRange(task.A0, task.N, task.B0, task.M);
            break;
        case TTaskKind::tkEqual:
            for (qint32 i = 0; i < task.N; ++i)
                Append(TEditKind::ekEqual, task.A0 + i, task.B0 + i);
            break;
        case TTaskKind::tkDelete:
            for (qint32 i = 0; i < task.N; ++i)
                Append(TEditKind::ekDelete, task.A0 + i, -1);
            break;
        case TTaskKind::tkInsert:
            for (qint32 i = 0; i < task.M; ++i)
                Append(TEditKind::ekInsert, -1, task.B0 + i);
            break;
        }
    }

    FOps.shrink_to_fit();
    std::vector<TEditOp> result = std::move(FOps);
    FOps = {};
    FA = {};
    FB = {};
    FVF.reset();
    FVB.reset();
    FTasks = {};
    FTaskCount = 0;
    return result;
}

void TSequenceDiff::Append(TEditKind kind, qint32 index1, qint32 index2)
{
    if (FOps.size() == FOps.capacity())
        FOps.reserve(std::max<size_t>(FOps.capacity() * 2, 16));
    FOps.push_back(TEditOp{kind, index1, index2});
}

void TSequenceDiff::Push(TTaskKind kind, qint32 a0, qint32 n, qint32 b0, qint32 m)
{
    if (FTaskCount == qsizetype(FTasks.size()))
        FTasks.resize(std::max<size_t>(FTasks.size() * 2, 32));
    FTasks[size_t(FTaskCount++)] = TTask{kind, a0, n, b0, m};
}

void TSequenceDiff::SplitDiffRange(qint32 a0, qint32 n, qint32 b0, qint32 m)
{
    // The task being split is the next one in sequence order (invariant 2), so the common prefix
    // goes straight into the script.
    while (n > 0 && m > 0 && FA[size_t(a0)] == FB[size_t(b0)]) {
        Append(TEditKind::ekEqual, a0, b0);
        ++a0;
        ++b0;
        --n;
        --m;
    }

    qint32 suffix = 0;
    while (n > 0 && m > 0 && FA[size_t(a0 + n - 1)] == FB[size_t(b0 + m - 1)]) {
        --n;
        --m;
        ++suffix;
    }
    // Pushed first, so it is handled after everything else of this range.
    if (suffix > 0)
        Push(TTaskKind::tkEqual, a0 + n, suffix, b0 + m, suffix);

    if (n == 0) {
        if (m > 0)
            Push(TTaskKind::tkInsert, a0, 0, b0, m);
        return;
    }
    if (m == 0) {
        Push(TTaskKind::tkDelete, a0, n, b0, 0);
        return;
    }

    TSnake snake;
    if (FindMiddleSnake(a0, n, b0, m, snake)) {
        // The part after the snake goes in first and the part before it last. For a = {1}, b = {2}
        // the snake is empty at x = 0, y = 1, so the insertion is handled before the deletion.
        Push(TTaskKind::tkSplit, snake.XEnd, a0 + n - snake.XEnd, snake.YEnd, b0 + m - snake.YEnd);
        if (snake.XStart < snake.XEnd)
            Push(TTaskKind::tkEqual, snake.XStart, snake.XEnd - snake.XStart, snake.YStart, snake.YEnd - snake.YStart);
        Push(TTaskKind::tkSplit, a0, snake.XStart - a0, b0, snake.YStart - b0);
        return;
    }
    // Cost bound reached or run cancelled: the deletions are popped first.
    Push(TTaskKind::tkInsert, a0, 0, b0, m);
    Push(TTaskKind::tkDelete, a0, n, b0, 0);
}

bool TSequenceDiff::FindMiddleSnake(qint32 a0, qint32 n, qint32 b0, qint32 m, TSnake &snake)
{
    // The corner where the range ends lies on diagonal delta, with k = x - y. Its parity decides
    // which search can notice the meeting: the forward one when delta is odd, the backward one
    // when it is even.
    const qint32 delta = n - m;
    const bool odd = (delta & 1) != 0;
    qint32 bound = (n + m + 1) / 2 + 1;
    if (FMaxCost > 0 && FMaxCost < bound)
        bound = FMaxCost;

    // Diagonals can be negative, so the pointers start at the middle of the arrays. x and y count
    // from a0 and b0, which are added back in the snake.
    qint32 *vf = FVF.get() + FBase;
    qint32 *vb = FVB.get() + FBase;
    const qint32 *a = FA.data() + a0;
    const qint32 *b = FB.data() + b0;
    // Seeds for d = 0: the forward search starts at x = 0 and the backward one at x = n. Values
    // left by earlier ranges are overwritten before they are read.
    vf[1] = 0;
    vb[delta + 1] = n + 1;

    for (qint32 d = 0; d <= bound; ++d) {
        if (!CountPass())
            return false;

        for (qint32 k = -d; k <= d; k += 2) {
            qint32 x;
            // Taking x from k + 1 is an insertion, taking it from k - 1 plus one a deletion. The
            // larger x wins, and a tie goes to the deletion.
            if (k == -d)
                x = vf[k + 1];
            else if (k == d)
                x = vf[k - 1] + 1;
            else if (vf[k - 1] < vf[k + 1])
                x = vf[k + 1];
            else
                x = vf[k - 1] + 1;
            qint32 y = x - k;
            if (x < 0 || x > n || y < 0 || y > m) {
                vf[k] = ForwardSentinel;
                continue;
            }
            const qint32 startX = x;
            const qint32 startY = y;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            vf[k] = x;
            // The backward search has finished only d - 1 passes here, so only the diagonals it
            // has written may be read.
            if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && x >= vb[k]) {
                snake = TSnake{a0 + startX, b0 + startY, a0 + x, b0 + y};
                return true;
            }
        }

        for (qint32 k = delta - d; k <= delta + d; k += 2) {
            qint32 x;
            if (k == delta - d)
                x = vb[k + 1] - 1;
            else if (k == delta + d)
                x = vb[k - 1];
            else
                x = std::min(vb[k - 1], vb[k + 1] - 1);
            qint32 y = x - k;
            if (x < 0 || x > n || y < 0 || y > m) {
                vb[k] = BackwardSentinel;
                continue;
            }
            const qint32 endX = x;
            const qint32 endY = y;
            while (x >= 1 && y >= 1 && a[x - 1] == b[y - 1]) {
                --x;
                --y;
            }
            vb[k] = x;
            // The forward half of this same pass is complete, so vf holds values for -d to d.
            if (!odd && k >= -d && k <= d && vf[k] >= x) {
                snake = TSnake{a0 + x, b0 + y, a0 + endX, b0 + endY};
                return true;
            }
        }
    }
    return false;
}

// Called once per value of d, with FSteps running on across all ranges of a run. False makes
// FindMiddleSnake give up, and Execute then stops before the next task.
bool TSequenceDiff::CountPass()
{
    ++FSteps;
    if (FSteps % ProgressInterval == 0 && FOnProgress) {
        bool cancel = false;
        FOnProgress(this, cancel);
        if (cancel)
            Cancel();
    }
    // Also catches a Cancel call made from any other handler.
    return !Cancelled();
}

} // namespace Tallowin
