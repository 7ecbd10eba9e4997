/*
 * Compares two SQLite schema models and records per object where it exists, whether its structure
 * agrees and what differs. CompareDatabases goes through the kinds of object and
 * CompareNamedObjects takes one chosen pair; both clear the comparison first, mark it compared
 * last, and hand pairs of one kind to ComparePair. Tables are broken into named definition texts
 * that are matched by name, so their layout in the SQL does not count. Views, virtual tables and
 * triggers are compared as whole SQL texts with white space collapsed. The functions at the end
 * find objects by name and build the SQL texts of single objects.
 */
#include "compare/SchemaComparison.h"

#include "compare/SchemaCompare_p.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteTriggerInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"

#include <QStringList>

#include <algorithm>
#include <type_traits>

namespace Tallowin {

namespace {

using SchemaCompareDetail::EndedStatement;
using SchemaCompareDetail::SameName;

// Keeps system tables and shadow tables out of the name lists. A table that is not a
// TSQLiteTableInfo cannot be asked about shadows and counts as none. FindCompareTable does not
// apply this filter.
bool IsComparedTable(const TBaseTableInfo &table)
{
    const auto *sqliteTable = qobject_cast<const TSQLiteTableInfo *>(&table);
    return !table.IsSystemTable() && !(sqliteTable && sqliteTable->IsShadow());
}

QString WrittenDifferentlyNote()
{
    return QStringLiteral("The two are written differently but mean the same.");
}

QString NoObjectNote()
{
    return QStringLiteral("There is no object of that name on the other side.");
}

QString OtherKindNote()
{
    return QStringLiteral("The two are not the same kind of object.");
}

/// The line break the text uses first; CR LF when it has none.
QString LineBreakOf(const QString &text)
{
    // The first break decides for the whole text. A CR counts as CR LF only when an LF follows
    // directly; a CR at the very end is a CR alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            return QStringLiteral("\n");
        if (text.at(i) == QLatin1Char('\r'))
            return i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n') ? QStringLiteral("\r\n")
                                                                              : QStringLiteral("\r");
    }
    return QStringLiteral("\r\n");
}

/// The names of one kind on one side, in the model's order.
QStringList ObjectNames(const TDLSQLiteMetadata &model, TCompareObjectKind kind)
{
    QStringList names;
    switch (kind) {
    case TCompareObjectKind::cokTable:
        for (const TBaseTableInfo *table : *model.Tables())
            if (IsComparedTable(*table))
                names << table->TableName().Value;
        break;
    case TCompareObjectKind::cokView:
        for (const TBaseViewInfo *view : *model.Views())
            names << view->ViewName().Value;
        break;
    case TCompareObjectKind::cokVirtualTable:
        for (const TSQLiteVirtualTableInfo *table : *model.VirtualTables())
            names << table->TableName().Value;
        break;
    case TCompareObjectKind::cokTrigger:
        // Triggers of tables left out of the comparison are left out too, so the same filter is
        // applied here.
        for (const TBaseTableInfo *table : *model.Tables())
            if (IsComparedTable(*table))
                for (const TBaseTriggerInfo *trigger : *table->Triggers())
                    names << trigger->TriggerName().Value;
        // Views carry triggers as well, and these are reached through the SQLite class, hence the
        // cast.
        for (const TBaseViewInfo *view : *model.Views())
            if (const auto *sqliteView = qobject_cast<const TSQLiteViewInfo *>(view))
                for (const TSQLiteTriggerInfo *trigger : *sqliteView->Triggers())
                    names << trigger->TriggerName().Value;
        break;
    }
    return names;
}

bool ContainsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// The verdict rests on the collapsed texts, and these are also what the difference stores, not the
// SQL as written. The comparison is exact, so a keyword in other case counts as a difference.
void CompareSQLTexts(const QString &leftSQL, const QString &rightSQL, TComparedObject &object)
{
    const QString left = CollapseWhitespace(leftSQL);
    const QString right = CollapseWhitespace(rightSQL);
    if (left == right) {
        object.SetStructure(TCompareVerdict::cvSame);
        return;
    }
    object.AddDifference(TDifferenceKind::dkChanged, TDifferenceCategory::dcDefinition, object.DisplayName(), left,
                         right);
    object.SetStructure(TCompareVerdict::cvDiffers);
}

/// Looks up both items by their names and compares them; a missing item leaves no verdict.
template <typename T>
void CompareFound(T *(*find)(const TDLSQLiteMetadata &, const QString &), const TDLSQLiteMetadata &left,
                  const TDLSQLiteMetadata &right, TComparedObject &object)
{
    // Each side is looked up by its own name, so both names must be set in the object before the
    // call.
    const T *a = find(left, object.LeftName());
    const T *b = find(right, object.RightName());
    if (!a || !b)
        return;
    // Decided at compile time because both branches would otherwise have to compile for each T,
    // and CompareTableStructure takes tables only.
    if constexpr (std::is_same_v<T, TSQLiteTableInfo>)
        CompareTableStructure(*a, *b, object);
    else
        CompareObjectSQL(*a, *b, object);
}

// The one kind in the object is used for both sides, so callers must have made sure that the two
// are of the same kind.
void ComparePair(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right, TComparedObject &object)
{
    switch (object.Kind()) {
    case TCompareObjectKind::cokTable:
        CompareFound(FindCompareTable, left, right, object);
        break;
    case TCompareObjectKind::cokView:
        CompareFound(FindCompareView, left, right, object);
        break;
    case TCompareObjectKind::cokVirtualTable:
        CompareFound(FindCompareVirtualTable, left, right, object);
        break;
    case TCompareObjectKind::cokTrigger:
        CompareFound(FindCompareTrigger, left, right, object);
        break;
    }
}

// Matches entries by name and compares their texts. With a and b on the left and b and c on the
// right, a is added, c is removed, and b is changed if its texts differ. Position plays no part,
// so the same entries in another order give no difference.
void CompareLists(const TDefinitionList &left, const TDefinitionList &right, TDifferenceCategory category,
                  TComparedObject &object)
{
    // Names match ignoring case while texts are compared exactly: "Id" and "id" with equal texts
    // are no difference. With repeated names the first entry is taken.
    auto find = [](const TDefinitionList &list, const QString &name) -> const TDefinitionEntry * {
        for (const TDefinitionEntry &entry : list)
            if (SameName(entry.Name, name))
                return &entry;
        return nullptr;
    };
    // "Added" means present on the left only. Differences come out in the left side's order,
    // followed by the entries found on the right only.
    for (const TDefinitionEntry &entry : left) {
        const TDefinitionEntry *other = find(right, entry.Name);
        if (!other)
            object.AddDifference(TDifferenceKind::dkAdded, category, entry.Name, entry.Text, QString());
        else if (entry.Text != other->Text)
            object.AddDifference(TDifferenceKind::dkChanged, category, entry.Name, entry.Text, other->Text);
    }
    for (const TDefinitionEntry &entry : right)
        if (!find(left, entry.Name))
            object.AddDifference(TDifferenceKind::dkRemoved, category, entry.Name, QString(), entry.Text);
}

/// Named constraints of one kind in the table's order, then the unnamed ones sorted by text
/// and numbered from 0.
template <typename List, typename TextOf>
void AddConstraints(TDefinitionList &entries, const QString &kindWord, const List &list, TextOf textOf)
{
    // Unnamed constraints have no name to match by. Sorting them first gives equal sets the same
    // numbers on both sides, whatever order the tables list them in.
    QStringList unnamed;
    for (const auto *constraint : list) {
        // The kind word in front keeps a UNIQUE and a CHECK of the same name apart. A constraint
        // named on one side and unnamed on the other does not match and shows as one added and one
        // removed.
        if (constraint->ConstraintName().IsEmpty())
            unnamed << textOf(*constraint);
        else
            entries.push_back({kindWord + QLatin1Char(' ') + constraint->ConstraintName().Value, textOf(*constraint)});
    }
    // The sort ignores case; being stable, it leaves texts that differ only in case in the table's
    // order.
    std::stable_sort(unnamed.begin(), unnamed.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Pairing is by position after the sort. If the left has "a > 0" and "b > 0" and the right
    // only "b > 0", then "CHECK #0" is changed and "CHECK #1" is added.
    for (qsizetype i = 0; i < unnamed.size(); ++i)
        entries.push_back({kindWord + QStringLiteral(" #%1").arg(i), unnamed.at(i)});
}

} // namespace

// This text and its column counterpart close the primary key and foreign key entries, so a key
// moved between column and table shows as a change.
QString OnTheTableText()
{
    return QStringLiteral("on the table");
}

QString OnTheColumnText()
{
    return QStringLiteral("on the column");
}

// Turns each run of blanks, tabs and line breaks into one blank and drops those at both ends, so
// that layout alone makes no difference. A text of two blanks, a, CR, LF, b and a blank becomes "a
// b".
QString CollapseWhitespace(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // While the result is empty nothing is owed, which drops leading white space.
            pendingBlank = !result.isEmpty();
            continue;
        }
        // The blank is written only once another character follows, so trailing white space never
        // reaches the result.
        if (pendingBlank)
            result += QLatin1Char(' ');
        pendingBlank = false;
        result += c;
    }
    return result;
}

// Writes the properties in one fixed order, so the order of the clauses in the SQL does not
// matter. An INTEGER column that is NOT NULL with the default 0 gives "INTEGER NOT NULL DEFAULT
// 0". The name is not part of the text; it is the key the entry is matched by.
QString ColumnDefinitionText(const TSQLiteFieldInfo &column)
{
    QString text = column.FullSQLType();
    if (column.NotNull())
        text += QStringLiteral(" NOT NULL");
    if (!column.DefaultValue().isEmpty())
        text += QStringLiteral(" DEFAULT ") + column.DefaultValue();
    if (!column.CollateValue().isEmpty())
        text += QStringLiteral(" COLLATE ") + column.CollateValue();
    if (column.Unique())
        text += QStringLiteral(" UNIQUE");
    // Expressions are collapsed before they go into the text, so a line break added inside one is
    // not reported.
    if (!column.GeneratedExpr().isEmpty()) {
        text += QStringLiteral(" AS (") + CollapseWhitespace(column.GeneratedExpr()) + QLatin1Char(')');
        if (!column.GeneratedStorage().isEmpty())
            text += QLatin1Char(' ') + column.GeneratedStorage();
    }
    for (const TSQLiteCheckConstraintInfo *check : *column.CheckConstraints())
        text += QStringLiteral(" CHECK (") + CollapseWhitespace(check->Expression()) + QLatin1Char(')');
    // For a column without a type the text would start with the blank of its first clause.
    return text.trimmed();
}

// The index's name is left out because ColumnDefinitions' sibling below uses it as the entry's
// key. Where the fields display as "a, b", a unique partial index reads "UNIQUE (a, b) WHERE a >
// 0".
QString IndexDefinitionText(const TSQLiteIndexInfo &index)
{
    QString text = index.Unique() ? QStringLiteral("UNIQUE ") : QString();
    text += QLatin1Char('(') + index.IndexFieldsDisplay() + QLatin1Char(')');
    if (!index.Where().isEmpty())
        text += QStringLiteral(" WHERE ") + CollapseWhitespace(index.Where());
    return text;
}

// Keeps the table's column order, which sets the order of the reported differences but is not
// itself compared.
TDefinitionList ColumnDefinitions(const TSQLiteTableInfo &table)
{
    TDefinitionList entries;
    for (const TBaseFieldInfo *column : *table.Fields())
        if (const auto *field = qobject_cast<const TSQLiteFieldInfo *>(column))
            entries.push_back({field->FieldName().Value, ColumnDefinitionText(*field)});
    return entries;
}

TDefinitionList IndexDefinitions(const TSQLiteTableInfo &table)
{
    TDefinitionList entries;
    for (const TBaseIndexInfo *index : *table.Indexes())
        if (const auto *sqliteIndex = qobject_cast<const TSQLiteIndexInfo *>(index))
            entries.push_back({sqliteIndex->IndexName().Value, IndexDefinitionText(*sqliteIndex)});
    return entries;
}

// Gathers the keys and constraints under names CompareLists can match. The primary key has one
// fixed entry name, since a table has at most one; the other kinds go through AddConstraints,
// which gives the unnamed ones numbers.
TDefinitionList ConstraintDefinitions(const TSQLiteTableInfo &table)
{
    TDefinitionList entries;
    // Without primary key columns no entry is made, so a key on one side only is reported as added
    // or removed, not as changed.
    if (table.PrimaryKeyColumns()->Count() > 0) {
        QStringList columns;
        // AUTOINCREMENT stands beside its column, so a key on id can read "(id AUTOINCREMENT) on
        // the column". Columns keep the key's order, and another order is a change.
        for (const TSQLitePrimaryKeyFieldInfo *column : *table.PrimaryKeyColumns())
            columns << column->FieldName() + (column->Autoincrement() ? QStringLiteral(" AUTOINCREMENT") : QString());
        QString text = QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (!table.PrimaryKeyConflictClause().isEmpty())
            text += QStringLiteral(" ON CONFLICT ") + table.PrimaryKeyConflictClause();
        text += QLatin1Char(' ') + (table.PrimaryKeyIsTableConstraint() ? OnTheTableText() : OnTheColumnText());
        entries.push_back({QStringLiteral("PRIMARY KEY"), text});
    }
    AddConstraints(entries, QStringLiteral("UNIQUE"), *table.UniqueConstraints(),
                   [](const TSQLiteUniqueConstraintInfo &unique) {
                       QString text = QLatin1Char('(') + unique.FieldsDisplay() + QLatin1Char(')');
                       if (!unique.ConflictClause().isEmpty())
                           text += QStringLiteral(" ON CONFLICT ") + unique.ConflictClause();
                       return text;
                   });
    AddConstraints(entries, QStringLiteral("CHECK"), *table.CheckConstraints(),
                   [](const TSQLiteCheckConstraintInfo &check) { return CollapseWhitespace(check.Expression()); });
    AddConstraints(entries, QStringLiteral("FOREIGN KEY"), *table.ForeignKeys(), [](const TSQLiteForeignKeyInfo &key) {
        QString text =
            QLatin1Char('(') + key.ChildKeyDisplay() + QStringLiteral(") REFERENCES ") + key.ParentTableName().Value;
        // REFERENCES may name the parent table without columns; the brackets are then left out
        // rather than written empty. Such a key therefore differs from one that spells the columns
        // out.
        if (!key.ParentKeyDisplay().isEmpty())
            text += QLatin1Char('(') + key.ParentKeyDisplay() + QLatin1Char(')');
        if (!key.OnDeleteAction().isEmpty())
            text += QStringLiteral(" ON DELETE ") + key.OnDeleteAction();
        if (!key.OnUpdateAction().isEmpty())
            text += QStringLiteral(" ON UPDATE ") + key.OnUpdateAction();
        text += QLatin1Char(' ') + (key.IsTableConstraint() ? OnTheTableText() : OnTheColumnText());
        return text;
    });
    return entries;
}

// The options share a single entry. "WITHOUT ROWID" against "WITHOUT ROWID, STRICT" is thus one
// change, while a table with no option has no entry and the other side's shows as added or
// removed.
TDefinitionList TableOptionDefinitions(const TSQLiteTableInfo &table)
{
    QStringList options;
    if (table.WithoutRowID())
        options << QStringLiteral("WITHOUT ROWID");
    if (table.Strict())
        options << QStringLiteral("STRICT");
    if (options.isEmpty())
        return {};
    return {{QStringLiteral("Table options"), options.join(QStringLiteral(", "))}};
}

void CompareDatabases(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right, TComparison &comparison)
{
    // Entries of an earlier run must go first, since CompareSchemaObjects only adds.
    comparison.Clear();
    // The order of the kinds here is the order of the objects in the result.
    for (TCompareObjectKind kind : {TCompareObjectKind::cokTable, TCompareObjectKind::cokView,
                                    TCompareObjectKind::cokVirtualTable, TCompareObjectKind::cokTrigger})
        CompareSchemaObjects(left, right, kind, comparison);
    // Set last, once the kinds have been gone through.
    comparison.SetCompared(true);
}

// Adds the objects of one kind: the left side's names in the model's order, matched or not, then
// the names found on the right only. It neither clears the comparison nor marks it compared; that
// is left to the caller.
void CompareSchemaObjects(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right, TCompareObjectKind kind,
                          TComparison &comparison)
{
    const QStringList leftNames = ObjectNames(left, kind);
    const QStringList rightNames = ObjectNames(right, kind);
    for (const QString &name : leftNames) {
        if (!ContainsName(rightNames, name)) {
            comparison.Add(kind, name, QString()).SetPresence(TComparePresence::cpLeftOnly);
            continue;
        }
        // The left spelling is stored for both sides. This still finds the right object, because
        // the lookups ignore case.
        ComparePair(left, right, comparison.Add(kind, name, name));
    }
    for (const QString &name : rightNames)
        if (!ContainsName(leftNames, name))
            comparison.Add(kind, QString(), name).SetPresence(TComparePresence::cpRightOnly);
}

// Compares one object with another, which may have a different name. If neither name is found, the
// comparison ends up empty but is still marked compared.
void CompareNamedObjects(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right, const QString &leftName,
                         TComparison &comparison, const QString &rightName)
{
    comparison.Clear();
    // An empty name is taken from the other side, so a single name compares the object with its
    // namesake: "orders" and an empty text look for "orders" in both models.
    const QString leftWanted = leftName.isEmpty() ? rightName : leftName;
    const QString rightWanted = rightName.isEmpty() ? leftName : rightName;
    const std::optional<TCompareObjectKind> leftKind = FindObjectKind(left, leftWanted);
    const std::optional<TCompareObjectKind> rightKind = FindObjectKind(right, rightWanted);
    if (leftKind && !rightKind) {
        TComparedObject &object = comparison.Add(*leftKind, leftWanted, QString());
        object.SetPresence(TComparePresence::cpLeftOnly);
        object.SetNote(NoObjectNote());
    } else if (!leftKind && rightKind) {
        TComparedObject &object = comparison.Add(*rightKind, QString(), rightWanted);
        object.SetPresence(TComparePresence::cpRightOnly);
        object.SetNote(NoObjectNote());
    } else if (leftKind && rightKind) {
        // The entry takes the left side's kind, also when the kinds differ. In that case the note
        // explains it and no structure verdict is set.
        TComparedObject &object = comparison.Add(*leftKind, leftWanted, rightWanted);
        if (*leftKind != *rightKind)
            object.SetNote(OtherKindNote());
        else
            ComparePair(left, right, object);
    }
    comparison.SetCompared(true);
}

void CompareTableStructure(const TSQLiteTableInfo &left, const TSQLiteTableInfo &right, TComparedObject &object)
{
    // The object may already hold differences. Comparing the count before and after makes the
    // verdict depend on those found here.
    const std::size_t before = object.Differences().size();
    // The order of these calls groups the differences: columns, indexes, constraints, then table
    // options.
    CompareLists(ColumnDefinitions(left), ColumnDefinitions(right), TDifferenceCategory::dcColumn, object);
    CompareLists(IndexDefinitions(left), IndexDefinitions(right), TDifferenceCategory::dcIndex, object);
    CompareLists(ConstraintDefinitions(left), ConstraintDefinitions(right), TDifferenceCategory::dcConstraint, object);
    CompareLists(TableOptionDefinitions(left), TableOptionDefinitions(right), TDifferenceCategory::dcTableOption,
                 object);
    if (object.Differences().size() != before) {
        object.SetStructure(TCompareVerdict::cvDiffers);
        return;
    }
    object.SetStructure(TCompareVerdict::cvSame);
    // Reached when the definitions agree, so what is left is in the wording, such as clauses in
    // another order. The verdict stays "same" and a note tells the reader why the texts differ.
    if (CollapseWhitespace(left.SQL()) != CollapseWhitespace(right.SQL()))
        object.SetNote(WrittenDifferentlyNote());
}

// The three overloads let CompareFound make the same call for views, virtual tables and triggers;
// the type it deduced picks the right one.
void CompareObjectSQL(const TBaseViewInfo &left, const TBaseViewInfo &right, TComparedObject &object)
{
    CompareSQLTexts(left.SQL(), right.SQL(), object);
}

void CompareObjectSQL(const TSQLiteVirtualTableInfo &left, const TSQLiteVirtualTableInfo &right,
                      TComparedObject &object)
{
    CompareSQLTexts(left.SQL(), right.SQL(), object);
}

void CompareObjectSQL(const TBaseTriggerInfo &left, const TBaseTriggerInfo &right, TComparedObject &object)
{
    CompareSQLTexts(left.SQL(), right.SQL(), object);
}

// The first table of that name decides. If it is no TSQLiteTableInfo the result is null and the
// search does not go on. The model keeps the object, and callers only borrow the pointer.
TSQLiteTableInfo *FindCompareTable(const TDLSQLiteMetadata &model, const QString &name)
{
    for (TBaseTableInfo *table : *model.Tables())
        if (SameName(table->TableName(), name))
            return qobject_cast<TSQLiteTableInfo *>(table);
    return nullptr;
}

TBaseViewInfo *FindCompareView(const TDLSQLiteMetadata &model, const QString &name)
{
    for (TBaseViewInfo *view : *model.Views())
        if (SameName(view->ViewName(), name))
            return view;
    return nullptr;
}

TSQLiteVirtualTableInfo *FindCompareVirtualTable(const TDLSQLiteMetadata &model, const QString &name)
{
    for (TSQLiteVirtualTableInfo *table : *model.VirtualTables())
        if (SameName(table->TableName(), name))
            return table;
    return nullptr;
}

// Looks through the triggers of tables before those of views, so a table's trigger wins if the
// names are equal. Unlike ObjectNames it does not skip system and shadow tables.
TBaseTriggerInfo *FindCompareTrigger(const TDLSQLiteMetadata &model, const QString &name)
{
    for (const TBaseTableInfo *table : *model.Tables())
        for (TBaseTriggerInfo *trigger : *table->Triggers())
            if (SameName(trigger->TriggerName(), name))
                return trigger;
    for (const TBaseViewInfo *view : *model.Views())
        if (const auto *sqliteView = qobject_cast<const TSQLiteViewInfo *>(view))
            for (TSQLiteTriggerInfo *trigger : *sqliteView->Triggers())
                if (SameName(trigger->TriggerName(), name))
                    return trigger;
    return nullptr;
}

// Gives the SQL as the model holds it, with no semicolon added. A null model, an empty name and an
// object that is not found all give an empty text.
QString ObjectSQLText(const TDLSQLiteMetadata *model, TCompareObjectKind kind, const QString &name)
{
    if (!model || name.isEmpty())
        return QString();
    switch (kind) {
    case TCompareObjectKind::cokTable:
        if (const TSQLiteTableInfo *table = FindCompareTable(*model, name))
            return table->SQL();
        break;
    case TCompareObjectKind::cokView:
        if (const TBaseViewInfo *view = FindCompareView(*model, name))
            return view->SQL();
        break;
    case TCompareObjectKind::cokVirtualTable:
        if (const TSQLiteVirtualTableInfo *table = FindCompareVirtualTable(*model, name))
            return table->SQL();
        break;
    case TCompareObjectKind::cokTrigger:
        if (const TBaseTriggerInfo *trigger = FindCompareTrigger(*model, name))
            return trigger->SQL();
        break;
    }
    return QString();
}

// Gives the object's SQL ended by a semicolon and, for a table, the statements of its indexes
// after it.
QString ObjectDDLText(const TDLSQLiteMetadata *model, TCompareObjectKind kind, const QString &name)
{
    // An empty result also covers a null model, so the model can be dereferenced below this check.
    const QString sql = ObjectSQLText(model, kind, name);
    if (sql.isEmpty())
        return QString();
    const TSQLiteTableInfo *table = kind == TCompareObjectKind::cokTable ? FindCompareTable(*model, name) : nullptr;
    if (!table)
        return EndedStatement(sql);
    std::vector<const TBaseIndexInfo *> indexes;
    // SQLite keeps no SQL for the indexes it makes itself for UNIQUE and PRIMARY KEY. They come
    // with the table's statement and have nothing to write here.
    for (const TBaseIndexInfo *index : *table->Indexes())
        if (!index->SQL().isEmpty())
            indexes.push_back(index);
    // Sorted by name ignoring case, so that two tables with the same indexes give texts that line
    // up even when the models list them in different orders.
    std::stable_sort(indexes.begin(), indexes.end(), [](const TBaseIndexInfo *a, const TBaseIndexInfo *b) {
        return a->IndexName().Value.compare(b->IndexName().Value, Qt::CaseInsensitive) < 0;
    });
    // The table's own line break is used between the statements, so the added breaks match the
    // style of its text. Two in a row leave an empty line before each index.
    const QString lineBreak = LineBreakOf(sql);
    QString text = EndedStatement(sql);
    for (const TBaseIndexInfo *index : indexes)
        text += lineBreak + lineBreak + EndedStatement(index->SQL());
    return text;
}

// The order of the tests settles a name that fits several kinds: one shared by a table and a
// trigger counts as the table.
std::optional<TCompareObjectKind> FindObjectKind(const TDLSQLiteMetadata &model, const QString &name)
{
    if (FindCompareTable(model, name))
        return TCompareObjectKind::cokTable;
    if (FindCompareView(model, name))
        return TCompareObjectKind::cokView;
    if (FindCompareVirtualTable(model, name))
        return TCompareObjectKind::cokVirtualTable;
    if (FindCompareTrigger(model, name))
        return TCompareObjectKind::cokTrigger;
    return std::nullopt;
}

} // namespace Tallowin
