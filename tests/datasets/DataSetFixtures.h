// Small in-memory datasets for the dataset tests.
#pragma once

#include "datasets/TDLMemDataSet.h"

#include <QStringList>

#include <memory>

namespace Tallowin::Test {

/// ID (ftLargeint), NAME (ftWideString, size 10), AMOUNT (ftFloat), open, with rows
/// (i, "name<i>", i * 1.5) for i = 1 .. rows.
inline std::unique_ptr<TDLMemDataSet> MakeMemDataSet(int rows)
{
    auto dataSet = std::make_unique<TDLMemDataSet>();
    dataSet->AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
    dataSet->AddField(QStringLiteral("NAME"), TFieldType::ftWideString, 10);
    dataSet->AddField(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
    dataSet->Open();
    for (int i = 1; i <= rows; ++i)
        dataSet->AppendRecord({qint64(i), QStringLiteral("name%1").arg(i), i * 1.5});
    dataSet->First();
    return dataSet;
}

/// The IDs from the cursor to the end, in order.
inline QList<qint64> IdsFromCursor(TDataSet &dataSet)
{
    QList<qint64> ids;
    while (!dataSet.Eof()) {
        ids.push_back(dataSet.FieldByName(QStringLiteral("ID"))->AsLargeInt());
        dataSet.Next();
    }
    return ids;
}

/// Records the events of a dataset by name, in order.
struct TEventLog
{
    QStringList Events;

    void Attach(TDataSet &dataSet)
    {
        auto add = [this](const char *name) {
            return [this, name](TDataSet *) { Events.push_back(QString::fromLatin1(name)); };
        };
        dataSet.BeforeInsert = add("BeforeInsert");
        dataSet.AfterInsert = add("AfterInsert");
        dataSet.BeforeEdit = add("BeforeEdit");
        dataSet.AfterEdit = add("AfterEdit");
        dataSet.BeforePost = add("BeforePost");
        dataSet.AfterPost = add("AfterPost");
        dataSet.BeforeCancel = add("BeforeCancel");
        dataSet.AfterCancel = add("AfterCancel");
        dataSet.BeforeDelete = add("BeforeDelete");
        dataSet.AfterDelete = add("AfterDelete");
        dataSet.BeforeScroll = add("BeforeScroll");
        dataSet.AfterScroll = add("AfterScroll");
        dataSet.OnNewRecord = add("OnNewRecord");
        dataSet.BeforeOpen = add("BeforeOpen");
        dataSet.AfterOpen = add("AfterOpen");
        dataSet.BeforeClose = add("BeforeClose");
        dataSet.AfterClose = add("AfterClose");
    }
};

} // namespace Tallowin::Test
