// The small vocabulary of the dataset kit: dataset states, fetch modes and results, bookmark
// flags, field kinds, stream modes, option sets, the errors the kit raises, and the base of a
// record buffer.
#pragma once

#include "foundation/ECustomException.h"

#include <QByteArray>
#include <QString>

#include <set>

namespace Tallowin {

/// What a dataset is doing. Browse is the idle open state; Edit and Insert hold a changed
/// record in the active buffer; the others are temporary states of field reads.
enum class TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

/// Which record a fetch asks for, relative to the cursor.
enum class TGetMode { gmCurrent, gmNext, gmPrior };

/// The outcome of a fetch.
enum class TGetResult { grOK, grBOF, grEOF, grError };

/// Where a record buffer stands: on a stored record, before the first, after the last, or a
/// record being inserted.
enum class TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

/// Where a field's value comes from.
enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

/// How a blob stream is opened.
enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

/// What a data event tells data links.
enum class TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};

/// Options of Locate.
enum class TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = std::set<TLocateOption>;

/// Options of the client filter.
enum class TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = std::set<TFilterOption>;

/// What an error handler of Post, Edit or Delete decides.
enum class TDataAction { daFail, daAbort, daRetry };

/// How Resync rebuilds the buffers: keep the active record where it is on screen (neither),
/// require the cursor record to exist (Exact), or centre it (Center).
enum class TResyncMode { rmExact, rmCenter };
using TResyncModes = std::set<TResyncMode>;

/// A bookmark: the bytes a dataset gives for a record and takes back to find it again. A value;
/// the meaning of the bytes belongs to the dataset that made them. Empty means no bookmark.
using TBookmark = QByteArray;

/// True for the states in which field values may be written.
bool IsWriteState(TDataSetState state);

/// The enumeration name of a state ("dsBrowse").
QString DataSetStateName(TDataSetState state);

/// The kit's database error ("Record not found", "Field 'x' not found", ...). A value type,
/// thrown by value on the thread that uses the dataset.
class EDatabaseError : public ECustomException
{
public:
    explicit EDatabaseError(const QString &msg) : ECustomException(msg) {}
};

/// A bookmark that names no record of the dataset.
class EBookmarkError : public EDatabaseError
{
public:
    explicit EBookmarkError(const QString &msg) : EDatabaseError(msg) {}
};

/// A silent abort: the operation stops and nothing is shown to the user.
class EAbort : public ECustomException
{
public:
    EAbort() : ECustomException(QStringLiteral("Operation aborted")) {}
};

/// A programming error of a caller (a contract the code relies on was broken); never raised on
/// user input.
class EAssertionFailed : public ECustomException
{
public:
    explicit EAssertionFailed(const QString &msg) : ECustomException(msg) {}
};

/// Raises EAssertionFailed with the text when the condition does not hold.
void DataAccessAssert(bool condition, const char *what);

/// Base of a record buffer. The dataset asks its descendant to allocate one per buffer slot
/// (AllocRecordBuffer) and owns them; what a buffer holds is the descendant's business.
class TRecordBuffer
{
public:
    virtual ~TRecordBuffer() = default;
};

} // namespace Tallowin
