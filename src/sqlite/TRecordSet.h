// The record set behind IRecordSet: column names and rows of text values.
#pragma once

#include "sqlite/IRecordSet.h"

namespace Tallowin {

/// The implementation of IRecordSet (see there); made by CreateRecordSet.
class TRecordSet final : public IRecordSet
{
public:
    const QStringList &GetFieldNames() const override { return FNames; }
    const std::vector<QStringList> &GetRecords() const override { return FRecs; }
    int GetRecordCount() const override { return static_cast<int>(FRecs.size()); }
    void Clear() override;
    void AddField(const QString &name) override;
    void Append() override;
    QString GetValueByName(int recNo, const QString &fieldName) const override;
    void SetValueByName(int recNo, const QString &fieldName, const QString &value) override;
    QString GetValue(int recNo, int fieldNo) const override;
    void SetValue(int recNo, int fieldNo, const QString &value) override;

private:
    int FieldIndex(const QString &fieldName) const;
    void CheckPosition(int recNo, int fieldNo) const;

    QStringList FNames;
    std::vector<QStringList> FRecs;
    // Reserved for a current-row cursor.
    int FCurrentRec = -1;
};

} // namespace Tallowin
