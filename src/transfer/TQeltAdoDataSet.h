// The data-access interfaces over a recordset: its fields and its rows as IQeltField and
// IQeltDataSet.
#pragma once

#include "platform/dataaccess/IQeltDataSet.h"

#include <memory>

namespace Tallowin {

class TAdoRecordset;

/// One field of a recordset by its index. Every call reads the recordset's field anew, so the
/// object follows the recordset's current row. Shares the recordset; main thread only.
class TQeltAdoField : public IQeltField
{
public:
    TQeltAdoField(std::shared_ptr<TAdoRecordset> recordset, int index);

    TFieldType GetDataType() const override;
    QString GetFieldName() const override;
    /// DefinedSize.
    int GetSize() const override;
    int GetPrecision() const override;
    /// NumericScale.
    int GetScale() const override;
    /// Always false.
    bool GetRequired() const override { return false; }
    QVariant GetAsVariant() const override;

private:
    std::shared_ptr<TAdoRecordset> FRecordset;
    int FIndex;
};

/// A recordset as a data-access dataset. Shares the recordset; main thread only.
class TQeltAdoDataSet : public IQeltDataSet
{
public:
    explicit TQeltAdoDataSet(std::shared_ptr<TAdoRecordset> recordset);

    std::shared_ptr<IQeltField> FieldByName(const QString &name) override;
    std::shared_ptr<IQeltField> GetFields(int index) override;
    int GetFieldCount() const override;
    /// MoveFirst and MoveNext.
    void First() override;
    void Next() override;
    bool Bof() const override;
    bool Eof() const override;

private:
    std::shared_ptr<TAdoRecordset> FRecordset;
};

} // namespace Tallowin
