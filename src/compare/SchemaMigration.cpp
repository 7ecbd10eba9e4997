/*
 * Builds an ordered list of SQL statements that gives the right schema the shape of the left. The
 * full migration compares both models, then walks the compared objects once per phase, so the
 * order of the loops and not that of the comparison decides what runs first. The single-object
 * entry point shares the same helpers but handles just the one pair it is given. Changed tables go
 * through a cloned definition that is adapted to the left while the table editor watches it, and
 * the editor's script is then filtered and appended. Statements reach the list through
 * AddMigrationStatement, which drops empty text.
 */
#include "compare/SchemaMigration.h"

#include "compare/SchemaCompare_p.h"
#include "compare/SchemaComparison.h"
#include "foundation/TRtti.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteTableEditor.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "sql/SQLQuoting.h"

namespace Tallowin {

namespace {

using SchemaCompareDetail::SameName;

// The statement has no IF EXISTS, so SQLite reports an error when the object is already gone.
// Callers therefore have to leave out a drop that an earlier statement has made needless, such as
// that of a trigger whose view was dropped.
void AddDrop(QStringList &statements, const QString &keyword, const QString &name)
{
    AddMigrationStatement(statements, keyword + QLatin1Char(' ') + QuoteQualifiedName(name));
}

QString DropKeyword(TCompareObjectKind kind)
{
    switch (kind) {
    case TCompareObjectKind::cokView:
        return QStringLiteral("DROP VIEW");
    case TCompareObjectKind::cokTrigger:
        return QStringLiteral("DROP TRIGGER");
    // SQLite has no separate drop statement for virtual tables, so both table kinds leave the
    // switch and share the last return.
    case TCompareObjectKind::cokTable:
    case TCompareObjectKind::cokVirtualTable:
        break;
    }
    return QStringLiteral("DROP TABLE");
}

/// The script steps that switch foreign keys or edit the master table; the whole migration
/// switches foreign keys once around everything.
bool IsFilteredEditorStatement(const QString &sql)
{
    // The tests below look for lower-case words at the start of the text, so case and surrounding
    // blanks are removed first. This is only a working copy; the caller appends the statement as
    // the editor wrote it.
    const QString text = sql.trimmed().toLower();
    if (text.startsWith(QLatin1StringView("pragma")) && text.contains(QLatin1StringView("writable_schema")))
        return true;
    if (text.startsWith(QLatin1StringView("update")) && text.contains(QLatin1StringView("sqlite_master")))
        return true;
    return text.startsWith(QLatin1StringView("pragma")) && text.contains(QLatin1StringView("foreign_keys")) &&
           !text.contains(QLatin1StringView("defer_foreign_keys"));
}

/// A left-only table: its SQL, its explicit indexes, then its triggers.
void AddCreateTable(const TSQLiteTableInfo &table, QStringList &statements)
{
    // The table has to come first because its indexes and triggers refer to it. An index without
    // SQL text adds no statement. BuildMigrationScript relies on the triggers being written here
    // and skips them in its last phase.
    AddMigrationStatement(statements, table.SQL());
    for (const TBaseIndexInfo *index : *table.Indexes())
        AddMigrationStatement(statements, index->SQL());
    for (const TBaseTriggerInfo *trigger : *table.Triggers())
        AddMigrationStatement(statements, trigger->SQL());
}

/// The compared object of the owner of the left trigger named name, when that owner is of the
/// given kind and matches the predicate.
template <typename Predicate>
bool TriggerOwnerMatches(const TDLSQLiteMetadata &left, const TComparison &comparison, const QString &name,
                         TCompareObjectKind ownerKind, Predicate predicate)
{
    // Matches on kind as well as left name, so the owner's entry is not confused with a compared
    // object of another kind. A null result means the comparison holds no such owner, and the
    // trigger then counts as not matching.
    auto objectOf = [&](const QString &ownerName) -> const TComparedObject * {
        for (const auto &object : comparison.Objects())
            if (object->Kind() == ownerKind && SameName(object->LeftName(), ownerName))
                return object.get();
        return nullptr;
    };
    if (ownerKind == TCompareObjectKind::cokView) {
        // View triggers are reachable only through TSQLiteViewInfo, so a view of another class is
        // passed over. The search goes on after an owner that fails the predicate.
        for (const TBaseViewInfo *view : *left.Views())
            if (const auto *sqliteView = qobject_cast<const TSQLiteViewInfo *>(view))
                for (const TSQLiteTriggerInfo *trigger : *sqliteView->Triggers())
                    if (SameName(trigger->TriggerName(), name))
                        if (const TComparedObject *owner = objectOf(view->ViewName()); owner && predicate(*owner))
                            return true;
        return false;
    }
    for (const TBaseTableInfo *table : *left.Tables())
        for (const TBaseTriggerInfo *trigger : *table->Triggers())
            if (SameName(trigger->TriggerName(), name))
                if (const TComparedObject *owner = objectOf(table->TableName()); owner && predicate(*owner))
                    return true;
    return false;
}

bool BelongsToRecreatedView(const TDLSQLiteMetadata &left, const TComparison &comparison, const QString &name)
{
    // Such a view is dropped and created again, and SQLite removes a view's triggers along with
    // it. Its triggers therefore need a new CREATE even when they are unchanged, and must not get
    // a DROP of their own.
    return TriggerOwnerMatches(left, comparison, name, TCompareObjectKind::cokView, [](const TComparedObject &view) {
        return view.Presence() == TComparePresence::cpBoth && view.Structure() == TCompareVerdict::cvDiffers;
    });
}

bool BelongsToLeftOnlyTable(const TDLSQLiteMetadata &left, const TComparison &comparison, const QString &name)
{
    // The triggers of such a table were already created by AddCreateTable, so creating them again
    // would fail on the existing name.
    return TriggerOwnerMatches(left, comparison, name, TCompareObjectKind::cokTable, [](const TComparedObject &table) {
        return table.Presence() == TComparePresence::cpLeftOnly;
    });
}

/// The name of the table of the model that holds a trigger of that name; empty when none does.
QString TriggerTableName(const TDLSQLiteMetadata &model, const QString &triggerName)
{
    // Only tables are searched. A trigger on a view gives an empty name, so BuildMigrationScript
    // treats it as not belonging to a changed table and drops it in the first phase if it is
    // right-only.
    for (const TBaseTableInfo *table : *model.Tables())
        for (const TBaseTriggerInfo *trigger : *table->Triggers())
            if (SameName(trigger->TriggerName(), triggerName))
                return table->TableName();
    return QString();
}

/// The editor's statements for one changed table; true when they rebuild the table through a
/// copy, which writes the table's triggers again in the editor's own form.
bool AddTableChange(const TSQLiteTableInfo *leftTable, TSQLiteTableInfo *rightTable, QStringList &statements)
{
    if (!leftTable || !rightTable)
        return false;
    TSQLiteTableEditor editor;
    editor.SetSourceTableInfo(rightTable);
    // The editor must watch the copy while it is adapted, so that it sees removals and renames.
    std::unique_ptr<TSQLiteTableInfo> destination = CloneObject(*rightTable);
    editor.SetDestTableInfo(destination.get());
    AdaptTableDefinition(*destination, *leftTable);
    QStringList script;
    editor.GetSQL(script);
    // The flag describes the editor's whole script, before the filter below leaves statements out.
    // The caller uses it to decide whether unchanged triggers must be restored to the left's text.
    const bool rebuilds = editor.ScriptRebuildsTable();
    // The copy is declared after the editor and so is destroyed before it. Detaching both tables
    // here keeps the editor from holding a pointer to a destroyed copy.
    editor.SetDestTableInfo(nullptr);
    editor.SetSourceTableInfo(nullptr);
    for (const QString &sql : script)
        if (!IsFilteredEditorStatement(sql))
            AddMigrationStatement(statements, sql);
    return rebuilds;
}

bool IsViewOrVirtualTable(TCompareObjectKind kind)
{
    return kind == TCompareObjectKind::cokView || kind == TCompareObjectKind::cokVirtualTable;
}

bool DiffersOnBoth(const TComparedObject &object)
{
    // A pair that was not compared is excluded along with equal ones: only an explicit cvDiffers
    // leads to a change.
    return object.Presence() == TComparePresence::cpBoth && object.Structure() == TCompareVerdict::cvDiffers;
}

} // namespace

void AddMigrationStatement(QStringList &statements, const QString &sql)
{
    // Callers may pass the result of a look-up that found nothing, because the empty text is
    // discarded here and does not become a lone ";" in the script.
    const QString text = SchemaCompareDetail::EndedStatement(sql);
    if (!text.isEmpty())
        statements << text;
}

void BuildMigrationScript(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right, QStringList &statements)
{
    TComparison comparison;
    CompareDatabases(left, right, comparison);
    const auto &objects = comparison.Objects();
    using K = TCompareObjectKind;
    using P = TComparePresence;

    // The changed tables, by their right name. The editor drops and writes again the triggers
    // its source table has, so the right-only triggers of these tables go after their change.
    QStringList changedTables;
    // Collected before the first drop is written, since the first phase already has to know which
    // triggers to hold back.
    for (const auto &object : objects)
        if (object->Kind() == K::cokTable && DiffersOnBoth(*object))
            changedTables << object->RightName();
    auto onChangedTable = [&](const TComparedObject &trigger) {
        return changedTables.contains(TriggerTableName(right, trigger.RightName()), Qt::CaseInsensitive);
    };

    // Drops: triggers, then views, then tables.
    for (const auto &object : objects)
        if (object->Kind() == K::cokTrigger && object->Presence() == P::cpRightOnly && !onChangedTable(*object))
            AddDrop(statements, QStringLiteral("DROP TRIGGER"), object->RightName());
    // Right-only triggers were dropped just before this, while their views and tables still
    // existed; the other way round, SQLite would have removed them with their owner and the
    // explicit drop would fail. Tables and views share one set of names in SQLite, so these drops
    // also free names for the creations further down.
    for (const auto &object : objects)
        if (object->Kind() == K::cokView && object->Presence() == P::cpRightOnly)
            AddDrop(statements, QStringLiteral("DROP VIEW"), object->RightName());
    for (const auto &object : objects)
        if ((object->Kind() == K::cokTable || object->Kind() == K::cokVirtualTable) &&
            object->Presence() == P::cpRightOnly)
            AddDrop(statements, QStringLiteral("DROP TABLE"), object->RightName());
    // Changed views and virtual tables are made again.
    for (const auto &object : objects)
        if (IsViewOrVirtualTable(object->Kind()) && DiffersOnBoth(*object)) {
            // The drop uses the right's name and the creation the left's stored text, so a
            // difference in spelling between the two names ends up as the left has it. The object
            // is replaced as a whole; no step here copies the content of a virtual table.
            AddDrop(statements, DropKeyword(object->Kind()), object->RightName());
            AddMigrationStatement(statements, ObjectSQLText(&left, object->Kind(), object->LeftName()));
        }
    // Changed tables keep their rows.
    QStringList rebuiltTables;
    for (const auto &object : objects) {
        if (object->Kind() != K::cokTable || !DiffersOnBoth(*object))
            continue;
        // The left name is stored because the last phase finds a trigger's table in the left
        // model. changedTables holds right names for the same reason, as it is checked against the
        // right model.
        if (AddTableChange(FindCompareTable(left, object->LeftName()), FindCompareTable(right, object->RightName()),
                           statements))
            rebuiltTables << object->LeftName();
        // Takes the triggers held back in the first phase. If the right's table t has triggers a
        // and b and the left's has only a, the editor may write both again, so b is dropped here;
        // dropped earlier, it would come back with the rebuild.
        for (const auto &trigger : objects)
            if (trigger->Kind() == K::cokTrigger && trigger->Presence() == P::cpRightOnly &&
                SameName(TriggerTableName(right, trigger->RightName()), object->RightName()))
                AddDrop(statements, QStringLiteral("DROP TRIGGER"), trigger->RightName());
    }
    for (const auto &object : objects)
        if (object->Kind() == K::cokTable && object->Presence() == P::cpLeftOnly)
            if (const TSQLiteTableInfo *table = FindCompareTable(left, object->LeftName()))
                AddCreateTable(*table, statements);
    // Views and virtual tables follow the new and changed tables, so those tables are in place
    // before the statements that may refer to them.
    for (const auto &object : objects)
        if (IsViewOrVirtualTable(object->Kind()) && object->Presence() == P::cpLeftOnly)
            AddMigrationStatement(statements, ObjectSQLText(&left, object->Kind(), object->LeftName()));
    // Triggers last, once their tables and views are in place.
    for (const auto &object : objects) {
        // Right-only triggers match none of the branches below, as their drops were written
        // earlier.
        if (object->Kind() != K::cokTrigger)
            continue;
        const QString leftSQL = ObjectSQLText(&left, K::cokTrigger, object->LeftName());
        if (DiffersOnBoth(*object)) {
            // For a trigger of a recreated view the DROP VIEW has already removed the old one, so
            // only the creation is written. Any other differing trigger still exists at this
            // point, and its name must be freed first.
            if (!BelongsToRecreatedView(left, comparison, object->LeftName()))
                AddDrop(statements, QStringLiteral("DROP TRIGGER"), object->RightName());
            AddMigrationStatement(statements, leftSQL);
        } else if (object->Presence() == P::cpBoth && object->Structure() == TCompareVerdict::cvSame) {
            // An unchanged trigger still needs work if its owner was replaced. With a changed view
            // v and an equal trigger tr on it, the script reads DROP VIEW v, CREATE VIEW v, CREATE
            // TRIGGER tr. An equal trigger whose owner was neither recreated nor rebuilt gets no
            // statement.
            if (BelongsToRecreatedView(left, comparison, object->LeftName())) {
                AddMigrationStatement(statements, leftSQL);
            } else if (rebuiltTables.contains(TriggerTableName(left, object->LeftName()), Qt::CaseInsensitive)) {
                // The rebuild wrote the trigger in the editor's form; the left's own text replaces it.
                AddDrop(statements, QStringLiteral("DROP TRIGGER"), object->RightName());
                AddMigrationStatement(statements, leftSQL);
            }
        } else if (object->Presence() == P::cpLeftOnly) {
            // A new trigger on an existing table, or on any view, is created here; views have no
            // counterpart to AddCreateTable that would have written it.
            if (!BelongsToLeftOnlyTable(left, comparison, object->LeftName()))
                AddMigrationStatement(statements, leftSQL);
        }
    }
}

void BuildObjectMigrationScript(const TDLSQLiteMetadata &left, const TDLSQLiteMetadata &right,
                                const TComparedObject &object, QStringList &statements)
{
    switch (object.Presence()) {
    case TComparePresence::cpLeftOnly:
        // A new table brings its indexes and triggers with it, while the other kinds consist of a
        // single stored statement.
        if (object.Kind() == TCompareObjectKind::cokTable) {
            if (const TSQLiteTableInfo *table = FindCompareTable(left, object.LeftName()))
                AddCreateTable(*table, statements);
        } else {
            AddMigrationStatement(statements, ObjectSQLText(&left, object.Kind(), object.LeftName()));
        }
        return;
    case TComparePresence::cpRightOnly:
        AddDrop(statements, DropKeyword(object.Kind()), object.RightName());
        return;
    case TComparePresence::cpBoth:
        if (object.Structure() != TCompareVerdict::cvDiffers)
            return;
        if (object.Kind() == TCompareObjectKind::cokTable) {
            RebuildTableScript(FindCompareTable(left, object.LeftName()), FindCompareTable(right, object.RightName()),
                               statements);
            return;
        }
        // SQLite cannot alter a view, trigger or virtual table definition in place, so the old
        // object has to go before the left's text can reuse the name.
        AddDrop(statements, DropKeyword(object.Kind()), object.RightName());
        AddMigrationStatement(statements, ObjectSQLText(&left, object.Kind(), object.LeftName()));
        return;
    }
}

void RebuildTableScript(const TSQLiteTableInfo *leftTable, TSQLiteTableInfo *rightTable, QStringList &statements)
{
    // The rebuild flag is not passed on, so triggers written again during a rebuild keep the
    // editor's form here, unlike in BuildMigrationScript.
    AddTableChange(leftTable, rightTable, statements);
}

void AdaptTableDefinition(TSQLiteTableInfo &destination, const TSQLiteTableInfo &leftTable)
{
    TBaseFieldInfoList &columns = *destination.Fields();
    // Runs backwards because deleting an entry shifts those behind it. With right columns a, b, c
    // and left columns c, d, a, this loop removes b, the next updates a and c where they stand,
    // and the last appends d, giving a, c, d.
    for (int i = columns.Count() - 1; i >= 0; --i)
        if (!leftTable.FieldByName(columns.Items(i)->FieldName()))
            columns.Delete(i);
    for (int i = 0; i < columns.Count(); ++i) {
        TBaseFieldInfo *column = columns.Items(i);
        const TBaseFieldInfo *leftColumn = leftTable.FieldByName(column->FieldName());
        if (!leftColumn)
            continue;
        // The copy walks every published property; the column keeps its own table's hook.
        const TRenameEvent hook = column->OnRename();
        CopyPublishedProperties(*leftColumn, *column);
        column->SetOnRename(hook);
    }
    // New columns are cloned so that the destination gets objects of its own and the left model
    // keeps its columns. They follow the shared columns in the left's order.
    for (const TBaseFieldInfo *leftColumn : *leftTable.Fields())
        if (!destination.FieldByName(leftColumn->FieldName()))
            columns.Add(CloneObject(*leftColumn));

    destination.SetPrimaryKeyColumns(leftTable.PrimaryKeyColumns());
    destination.SetPrimaryKeyConstraintName(leftTable.PrimaryKeyConstraintName());
    destination.SetPrimaryKeyConflictClause(leftTable.PrimaryKeyConflictClause());
    destination.SetUniqueConstraints(leftTable.UniqueConstraints());
    destination.SetCheckConstraints(leftTable.CheckConstraints());
    destination.SetForeignKeys(leftTable.ForeignKeys());
    destination.SetIndexes(leftTable.Indexes());
    destination.SetWithoutRowID(leftTable.WithoutRowID());
    destination.SetStrict(leftTable.Strict());
    destination.SetPrimaryKeyOnTable(leftTable.PrimaryKeyOnTable());
    // The OnTable setting is carried over separately, by position, so this must run after
    // SetForeignKeys has given both lists the same order. The double bound keeps the index valid
    // should the counts differ.
    const TSQLiteForeignKeyInfoList &leftKeys = *leftTable.ForeignKeys();
    TSQLiteForeignKeyInfoList &keys = *destination.ForeignKeys();
    for (int i = 0; i < keys.Count() && i < leftKeys.Count(); ++i)
        keys.Items(i)->SetOnTable(leftKeys.Items(i)->OnTable());
}

} // namespace Tallowin
