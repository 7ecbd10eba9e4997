// What the importer tests compare: the columns an importer found and the rows a dataset holds.
#pragma once

#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/TQeltDataImporter.h"

#include <QStringList>

namespace Tallowin::Test {

/// The importer's columns as "name:type name" texts.
inline QStringList ColumnList(const TQeltDataImporter &importer)
{
    QStringList list;
    for (const TQeltImportColumn &column : importer.Columns())
        list << QStringLiteral("%1:%2").arg(column.Name, column.TypeName);
    return list;
}

/// The rows of a dataset as "a|b|c" lines, NULL as "-".
inline QStringList Rows(TDataSet &dataSet)
{
    QStringList rows;
    dataSet.First();
    while (!dataSet.Eof()) {
        QStringList values;
        for (const auto &field : dataSet.Fields())
            values << (field->IsNull() ? QStringLiteral("-") : field->AsString());
        rows << values.join(u'|');
        dataSet.Next();
    }
    return rows;
}

} // namespace Tallowin::Test
