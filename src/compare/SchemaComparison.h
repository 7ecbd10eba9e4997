// The structure comparison of two schema models, or of one named object of each. Tables are
// compared item by item through definition texts rebuilt from the model, so that two tables
// written differently but meaning the same count as the same; views, virtual tables and
// triggers are compared by their stored SQL with whitespace collapsed. Plain functions without
// state: they only read the models and change nothing but the comparison they are given, so
// they may run on a worker thread while the models are left alone.
#pragma once

#include "compare/TComparison.h"

#include <QString>

#include <optional>
#include <vector>

namespace Tallowin {

class TDLSQLiteMetadata;
class TSQLiteTableInfo;
class TSQLiteFieldInfo;
class TSQLiteIndexInfo;
class TBaseViewInfo;
class TBaseTriggerInfo;
class TSQLiteVirtualTableInfo;

/// One entry of a table's definition list: the item's name and its normalised text.
struct TDefinitionEntry
{
    QString Name;
    QString Text;
};
using TDefinitionList = std::vector<TDefinitionEntry>;

/// Every run of blanks, tabs, CR and LF as one blank, none at either end.
QString CollapseWhitespace(const QString &text);

QString ColumnDefinitionText(const TSQLiteFieldInfo &column);
QString IndexDefinitionText(const TSQLiteIndexInfo &index);
/// The four definition lists of a table, in the order of TDifferenceCategory.
TDefinitionList ColumnDefinitions(const TSQLiteTableInfo &table);
TDefinitionList IndexDefinitions(const TSQLiteTableInfo &table);
TDefinitionList ConstraintDefinitions(const TSQLiteTableInfo &table);
TDefinitionList TableOptionDefinitions(const TSQLiteTableInfo &table);

void CompareDatabases(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right, TComparison &comparison);
void CompareSchemaObjects(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right, TCompareObjectKind kind,
                          TComparison &comparison);
/// An empty name on one side takes the other side's name.
void CompareNamedObjects(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right, const QString &leftName,
                         TComparison &comparison, const QString &rightName = QString());
void CompareTableStructure(const TSQLiteTableInfo &left, const TSQLiteTableInfo &right, TComparedObject &object);
void CompareObjectSQL(const TBaseViewInfo &left, const TBaseViewInfo &right, TComparedObject &object);
void CompareObjectSQL(const TSQLiteVirtualTableInfo &left, const TSQLiteVirtualTableInfo &right,
                      TComparedObject &object);
void CompareObjectSQL(const TBaseTriggerInfo &left, const TBaseTriggerInfo &right, TComparedObject &object);

/// The stored CREATE text of the object; empty when there is no such object.
QString ObjectSQLText(const TDLSQLiteMetadata *model, TCompareObjectKind kind, const QString &name);
/// The text shown side by side: a table with its explicit indexes, or the object's SQL, each
/// statement ended by ";".
QString ObjectDDLText(const TDLSQLiteMetadata *model, TCompareObjectKind kind, const QString &name);
/// The kind of the first object of that name: tables, views, virtual tables, then triggers.
std::optional<TCompareObjectKind> FindObjectKind(const TDLSQLiteMetadata &model, const QString &name);

/// Look-ups by name ignoring case. Tables include system and shadow tables; a trigger is
/// looked for among every table's triggers, then every view's.
TSQLiteTableInfo *FindCompareTable(const TDLSQLiteMetadata &model, const QString &name);
TBaseViewInfo *FindCompareView(const TDLSQLiteMetadata &model, const QString &name);
TSQLiteVirtualTableInfo *FindCompareVirtualTable(const TDLSQLiteMetadata &model, const QString &name);
TBaseTriggerInfo *FindCompareTrigger(const TDLSQLiteMetadata &model, const QString &name);

/// "on the table" and "on the column", the English texts of the localizable words.
QString OnTheTableText();
QString OnTheColumnText();

} // namespace Tallowin
