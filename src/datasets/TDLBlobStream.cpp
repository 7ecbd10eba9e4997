/*
 * Buffers one blob value in memory between a field and the active record. The constructor checks
 * the mode and loads or empties the value, Write and Truncate only mark the stream as changed, and
 * the destructor stores the content, so a reader of the record sees written bytes only once the
 * stream is destroyed.
 */
#include "datasets/TDLBlobStream.h"

#include "datasets/TDLDataSet.h"

#include <new>

namespace Tallowin {

TDLBlobStream::TDLBlobStream(TField *field, TBlobStreamMode mode)
    : FField(field), FDataSet(qobject_cast<TDLDataSet *>(field->DataSet())), FMode(mode)
{
    DataAccessAssert(FDataSet != nullptr, "a blob stream needs a TDLDataSet");
    FSystemAlloc = field->DataType() != TFieldType::ftMemo && field->DataType() != TFieldType::ftWideMemo;
    FBuffer = FDataSet->GetActiveRecData();
    // Without an active record the stream stays empty, the mode checks are skipped and the
    // destructor stores nothing.
    if (!FBuffer)
        return;
    if (mode != TBlobStreamMode::bmRead) {
        if (field->ReadOnly())
            throw ECustomException(QStringLiteral("Field is ReadOnly ") + field->DisplayName());
        if (FDataSet->State() != TDataSetState::dsEdit && FDataSet->State() != TDataSetState::dsInsert)
            throw ECustomException(QStringLiteral("Not editing "));
    }
    if (mode != TBlobStreamMode::bmWrite)
        LoadFromBytes(FBuffer->GetBlobData(field));
    SetPosition(0);
    if (mode == TBlobStreamMode::bmWrite) {
        // Set before any Write, so a stream opened for writing and dropped unused still stores an
        // empty value that is not null.
        FModified = true;
        FBuffer->SetBlobData(field, QByteArray());
        FBuffer->SetHasData(field, true);
    }
}

TDLBlobStream::~TDLBlobStream()
{
    if (!FModified || !FBuffer)
        return;
    try {
        FField->SetModified(true);
        FBuffer->SetBlobData(FField, Bytes());
        FBuffer->SetHasData(FField, true);
        FBuffer->SetModified(FField, true);
        FDataSet->DataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(FField));
    } catch (...) {
        // A destructor cannot raise; the value stays as it was before the write.
    }
}

qint64 TDLBlobStream::Write(const void *buffer, qint64 count)
{
    const qint64 written = TMemoryStream::Write(buffer, count);
    FModified = true;
    return written;
}

qint64 TDLBlobStream::Realloc(qint64 newCapacity)
{
    if (FSystemAlloc)
        return TMemoryStream::Realloc(newCapacity);
    if (newCapacity <= Capacity())
        return Capacity();
    // Rounds up to a multiple of 64: 65 becomes 128, while 64 stays 64.
    const qint64 rounded = (newCapacity + 63) & ~qint64(63);
    try {
        SetCapacity(rounded);
    } catch (const std::bad_alloc &) {
        throw ECustomException(QStringLiteral("Out of memory while expanding internal memory stream"));
    }
    return rounded;
}

} // namespace Tallowin
