// What statement analysis learns of a query's result columns and tables, kept as plain value
// records that the data layer completes (declared types, row ids, keys) before a dataset uses them.
#pragma once

#include "values/TFieldType.h"

#include <QList>
#include <QString>

namespace Tallowin {

/// One result column of a query: the column behind it, its alias and the table it comes from
/// (an index into the table records, or -1). A plain value.
struct TFieldInfoRec
{
    int TableIndex = -1;
    QString FieldName;
    QString OriginalFieldName;
    QString FieldAlias;
    QString FinalName;
    QString DeclaredType;
    FieldTypes::TFieldType DataType = FieldTypes::TFieldType::ftUnknown;
    bool Hidden = false;
    bool Generated = false;
};

/// One table a query reads: schema, name and alias as the query wrote them (quoted where needed),
/// and the row-id and key facts the data layer fills in. A plain value.
struct TTableInfoRec
{
    QString DatabaseName;
    QString TableName;
    QString TableAlias;
    int RowIDIndex = 0;
    QString RowIDField;
    QString KeyFieldNames;
    QString OriginKeyFieldNames;
};

using TFieldInfoRecs = QList<TFieldInfoRec>;
using TTableInfoRecs = QList<TTableInfoRec>;

} // namespace Tallowin
