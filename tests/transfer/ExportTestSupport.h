// Datasets and fakes for the exporter tests: small in-memory datasets of chosen field types, SQL
// datasets over an in-memory database, and a JSONB helper that declares chosen bytes JSONB.
#pragma once

#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLSQLDataSet.h"
#include "datasets/TDLTable.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TFieldClasses.h"
#include "support/TTestDatabase.h"
#include "transfer/IJsonbTexts.h"

#include <QHash>
#include <QVariantList>

#include <cstring>
#include <memory>
#include <vector>

namespace Tallowin::Test {

/// One field of a test dataset.
struct TFieldSpec
{
    QString Name;
    TFieldType Type = TFieldType::ftWideString;
    int Size = 0;
};

/// An open in-memory dataset (of TDLMemDataSet or a descendant) with these fields and rows (a
/// null QVariant is NULL), on the first record.
template <class TMemDataSet = TDLMemDataSet>
std::unique_ptr<TMemDataSet> MakeDataSet(const std::vector<TFieldSpec> &fields, const QList<QVariantList> &rows)
{
    auto dataSet = std::make_unique<TMemDataSet>();
    for (const TFieldSpec &spec : fields)
        dataSet->AddField(spec.Name, spec.Type, spec.Size);
    dataSet->Open();
    for (const QVariantList &row : rows)
        dataSet->AppendRecord(row);
    dataSet->First();
    return dataSet;
}

/// ID (ftLargeint) and NAME (ftWideString, 20) with rows (i, "name<i>") for i = 1 .. count.
inline std::unique_ptr<TDLMemDataSet> MakeNumberedDataSet(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({qint64(i), QStringLiteral("name%1").arg(i)});
    return MakeDataSet(
        {{QStringLiteral("ID"), TFieldType::ftLargeint}, {QStringLiteral("NAME"), TFieldType::ftWideString, 20}}, rows);
}

/// A SQL dataset reading sql on the connection, opened.
inline std::unique_ptr<TDLSQLDataSet> OpenSQLDataSet(TDLSQLiteDatabase &database, const QString &sql)
{
    auto dataSet = std::make_unique<TDLSQLDataSet>();
    dataSet->SetDatabase(&database);
    dataSet->SetSQLStr(sql);
    dataSet->Open();
    return dataSet;
}

/// The rows of a table, opened: a keyset-paged TDLTable over it, or else a SQL dataset reading it
/// in row-id order.
inline std::unique_ptr<TDLSQLDataSet> OpenTableRows(TDLSQLiteDatabase &database, const QString &table, bool keyset)
{
    if (!keyset)
        return OpenSQLDataSet(database, QStringLiteral("select * from %1 order by rowid").arg(table));
    auto dataSet = std::make_unique<TDLTable>();
    dataSet->SetDatabase(&database);
    dataSet->SetKeysetPaging(true);
    dataSet->SetTableName(table);
    dataSet->Open();
    return dataSet;
}

/// An in-memory dataset for the exporter tests: fields of every type with a field class (and a
/// Variant field as a binary field), chosen values reported as stored against their column's
/// type (as an SQL dataset does for a blob in a TEXT column), and a chosen record that fails.
class TTestMemDataSet : public TDLMemDataSet
{
public:
    /// The value of field name on record recNo (1-based) reads as these bytes.
    void DeclareBytes(int recNo, const QString &name, const QByteArray &bytes) { FBytes.insert({recNo, name}, bytes); }
    /// ... or as this text.
    void DeclareText(int recNo, const QString &name, const QString &text) { FTexts.insert({recNo, name}, text); }
    /// Reading any value of record recNo raises "Record <recNo> cannot be read".
    void FailOnRecord(int recNo) { FFailingRecNo = recNo; }

    bool SuspiciousValueAsBytes(TField *field, QByteArray &bytes) override
    {
        const auto it = FBytes.constFind(Key(field));
        bytes = it == FBytes.constEnd() ? QByteArray() : *it;
        return it != FBytes.constEnd();
    }
    bool SuspiciousValueAsText(TField *field, QString &text) override
    {
        const auto it = FTexts.constFind(Key(field));
        text = it == FTexts.constEnd() ? QString() : *it;
        return it != FTexts.constEnd();
    }

protected:
    TFieldFactory GetFieldClass(TFieldType dataType) const override
    {
        if (dataType == TFieldType::ftVariant)
            return [] { return std::make_unique<TBlobField>(TFieldType::ftVariant); };
        return FieldClass(dataType);
    }

private:
    std::pair<int, QString> Key(TField *field) const
    {
        if (RecNo() == FFailingRecNo)
            throw ECustomException(QStringLiteral("Record %1 cannot be read").arg(FFailingRecNo));
        return {RecNo(), field->FieldName()};
    }

    QHash<std::pair<int, QString>, QByteArray> FBytes;
    QHash<std::pair<int, QString>, QString> FTexts;
    int FFailingRecNo = 0;
};

/// The bits of a double, to compare values exactly.
inline quint64 Bits(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// Declares the bytes it was given JSONB, with their JSON text. Counts the questions.
class TFakeJsonbTexts : public IJsonbTexts
{
public:
    void Declare(const QByteArray &bytes, const QString &json) { FTexts.insert(bytes, json); }

    bool TryJsonbAsText(const TField *field, const QByteArray &bytes, QString &text) override
    {
        Q_UNUSED(field);
        ++Questions;
        const auto it = FTexts.constFind(bytes);
        text = it == FTexts.constEnd() ? QString() : *it;
        return it != FTexts.constEnd();
    }

    int Questions = 0;

private:
    QHash<QByteArray, QString> FTexts;
};

} // namespace Tallowin::Test
