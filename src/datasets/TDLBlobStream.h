// The memory stream through which blob and memo fields read and write the active record's
// bytes; what is written reaches the record when the stream goes.
#pragma once

#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TMemoryStream.h"

namespace Tallowin {

class TDLDataSet;
class TDLRecData;
class TField;

/// Lives for one read or write of one blob value; created by TDLDataSet::CreateBlobStream and
/// owned by the caller. On destruction a written stream stores its whole content as the
/// record's bytes of the field, sets the has-value and modified bits and sends the field-change
/// event. Used on the dataset's thread.
class TDLBlobStream : public TMemoryStream
{
public:
    /// Write modes raise "Field is ReadOnly <name>" for a read-only field and "Not editing "
    /// outside edit and insert state.
    TDLBlobStream(TField *field, TBlobStreamMode mode);
    ~TDLBlobStream() override;

    qint64 Write(const void *buffer, qint64 count) override;
    /// Marks the stream as changed; the size stays.
    void Truncate() { FModified = true; }
    bool IsModified() const { return FModified; }

protected:
    qint64 Realloc(qint64 newCapacity) override;

private:
    TField *FField;
    TDLDataSet *FDataSet;
    TDLRecData *FBuffer = nullptr;
    TBlobStreamMode FMode;
    bool FModified = false;
    bool FSystemAlloc = true;
};

} // namespace Tallowin
