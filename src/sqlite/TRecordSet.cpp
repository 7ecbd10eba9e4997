/*
 * Holds a table of text in memory: a list of column names and rows of strings addressed by
 * zero-based row and column numbers. Columns are added first, then Append adds a row of null
 * strings, which the setters fill in. Access by name looks up the column index and continues
 * through access by number, so both share one range check.
 */
#include "sqlite/TRecordSet.h"

#include "platform/dataaccess/TDataAccessTypes.h"

namespace Tallowin {

namespace {

const QString AssertionFailure = QStringLiteral("Assertion failure");

} // namespace

std::shared_ptr<IRecordSet> CreateRecordSet()
{
    return std::make_shared<TRecordSet>();
}

void TRecordSet::Clear()
{
    FNames.clear();
    FRecs.clear();
    FCurrentRec = -1;
}

void TRecordSet::AddField(const QString &name)
{
    // A row gets its width from FNames when it is appended. A later column would leave existing
    // rows a cell short, while CheckPosition would accept the new index.
    if (!FRecs.empty())
        throw EAssertionFailed(QStringLiteral("TRecordSet: Adding column is not allowed if result set not empty."));
    FNames.append(name);
}

void TRecordSet::Append()
{
    QStringList row;
    row.reserve(FNames.size());
    for (qsizetype i = 0; i < FNames.size(); ++i)
        row.append(QString());
    FRecs.push_back(std::move(row));
}

int TRecordSet::FieldIndex(const QString &fieldName) const
{
    // The search ignores case and stops at the first match, so with columns id and ID the one
    // added first is found.
    for (qsizetype i = 0; i < FNames.size(); ++i) {
        if (FNames.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    throw EAssertionFailed(AssertionFailure);
}

void TRecordSet::CheckPosition(int recNo, int fieldNo) const
{
    if (recNo < 0 || recNo >= GetRecordCount() || fieldNo < 0 || fieldNo >= FNames.size())
        throw EAssertionFailed(AssertionFailure);
}

QString TRecordSet::GetValueByName(int recNo, const QString &fieldName) const
{
    return GetValue(recNo, FieldIndex(fieldName));
}

void TRecordSet::SetValueByName(int recNo, const QString &fieldName, const QString &value)
{
    SetValue(recNo, FieldIndex(fieldName), value);
}

QString TRecordSet::GetValue(int recNo, int fieldNo) const
{
    CheckPosition(recNo, fieldNo);
    return FRecs[static_cast<size_t>(recNo)].at(fieldNo);
}

void TRecordSet::SetValue(int recNo, int fieldNo, const QString &value)
{
    CheckPosition(recNo, fieldNo);
    FRecs[static_cast<size_t>(recNo)][fieldNo] = value;
}

} // namespace Tallowin
