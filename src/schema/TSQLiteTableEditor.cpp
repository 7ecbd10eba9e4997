/*
 * Turns the difference between a source and a destination table into a SQLite script. Regenerate
 * has GetSQL sort the differences into kinds and pick a form: a plain rename, index and trigger
 * statements, ALTER steps, or a rebuild that copies the rows. The column mapping says which source
 * column feeds which destination column and follows renames and deletes on the destination. GetSQL
 * also leaves rename names and earlier schema texts in fields that GetPostApplySQL reads once the
 * script has been applied. Scripts can be kept in a locked store shared by the whole process.
 */
#include "schema/TSQLiteTableEditor.h"

#include "foundation/TDestroyObservers.h"
#include "foundation/TRtti.h"
#include "schema/DesignApply.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteDependencyMap.h"
#include "schema/TSQLiteTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QMutex>
#include <QMutexLocker>

namespace Tallowin {

namespace {

const QString DesignSavepoint = DesignSavepointName();
const QString QuotingSavepoint = QuotingSavepointName();
const QString TempTableStem = QStringLiteral("_tallowin_temp_table_");
const QString CRLF = QStringLiteral("\r\n");
// The same character that char(1) yields in the query of ReadSchemaTexts, so keys put together
// there can be split and compared here.
const QChar KeySeparator(0x0001);

// With trmRebuild GetSQL skips BuildAlterForm; with another value it tries the ALTER form first
// for structure changes.
TRestructureMode GRestructureMode = TRestructureMode::trmAlterTable;
bool GRestoreQuotingStyle = false;

// The last-script store: keys and texts in parallel, under one lock.
QMutex GLastScriptLock;
QStringList GLastScriptKeys;
QStringList GLastScriptTexts;

// Lower-casing makes Main and main share one entry. The separator keeps the two parts apart:
// without it alias "ab" with object "c" and alias "a" with object "bc" would get the same key.
QString LastScriptKey(const QString &alias, const QString &objectName)
{
    return alias.toLower() + KeySeparator + objectName.toLower();
}

// Each entry ends with a semicolon and a line break, which is why Regenerate can join the list
// with an empty text.
void AddStatement(QStringList &sql, const QString &statement)
{
    sql.append(statement + u';' + CRLF);
}

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString BareName(const QString &name)
{
    return SplitObjectName(name).Name;
}

// The characters SQLite takes inside an unquoted identifier, where everything above 127 counts as
// a letter. Both halves of a surrogate pair are above 127 as well.
bool IsIdentifierChar(QChar c)
{
    return c == u'$' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c.unicode() > 127;
}

// The name occurs in the text, case ignored, with no identifier character right before or after.
bool OccursAsWord(const QString &text, const QString &word)
{
    // An empty word would be found at every position.
    if (word.isEmpty())
        return false;
    // After a rejected hit the search moves on by one character. For the word id in "width, id"
    // the hit inside width is refused because of the w before it, and the second one is accepted.
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + word.size();
        const bool before = at > 0 && IsIdentifierChar(text.at(at - 1));
        const bool after = end < text.size() && IsIdentifierChar(text.at(end));
        if (!before && !after)
            return true;
    }
    return false;
}

// Null means either that there is no such column or that it is not a TSQLiteFieldInfo.
TSQLiteFieldInfo *FieldOf(const TSQLiteTableInfo &table, const QString &name)
{
    return qobject_cast<TSQLiteFieldInfo *>(table.FieldByName(name));
}

// Null counts as not generated, so a failed FieldOf lookup can be passed straight in.
bool IsGenerated(const TSQLiteFieldInfo *field)
{
    return field && !field->GeneratedExpr().trimmed().isEmpty();
}

// Names match without regard to case but expressions must be identical, so a check that was only
// respaced counts as changed. Two unnamed checks match by expression alone.
bool ChecksHaveTwin(const TSQLiteCheckConstraintInfo &check, const TSQLiteCheckConstraintInfoList &list)
{
    for (const TSQLiteCheckConstraintInfo *other : list)
        if (SameText(other->ConstraintName(), check.ConstraintName()) && other->Expression() == check.Expression())
            return true;
    return false;
}

// An index or trigger as it stands, as the text that creates it and the one that drops it.
struct TCreateAndDrop
{
    QString Create;
    QString Drop;
};

// Drops every source item whose text the destination lacks, then creates every destination
// item the source lacks: a changed item, its name included, goes and comes back.
void AppendChangedItems(const QList<TCreateAndDrop> &source, const QStringList &dest, QStringList &sql)
{
    QStringList sourceTexts;
    // All drops are written before the first create, so a changed item that keeps its name does
    // not collide with its old form. Source A, B and destination A, C give drop B, then create C;
    // a mere change of order gives nothing.
    for (const TCreateAndDrop &item : source) {
        sourceTexts.append(item.Create);
        if (!dest.contains(item.Create))
            AddStatement(sql, item.Drop);
    }
    for (const QString &text : dest)
        if (!sourceTexts.contains(text))
            AddStatement(sql, text);
}

bool IsKeyColumn(const TSQLiteTableInfo &table, const QString &column)
{
    for (const TSQLiteIndexFieldInfo *key : *table.PrimaryKeyColumns())
        if (SameText(key->FieldName(), column))
            return true;
    return false;
}

} // namespace

TRestructureMode TableRestructureMode()
{
    return GRestructureMode;
}

void SetTableRestructureMode(TRestructureMode value)
{
    GRestructureMode = value;
}

bool RestoreQuotingStyle()
{
    return GRestoreQuotingStyle;
}

void SetRestoreQuotingStyle(bool value)
{
    GRestoreQuotingStyle = value;
}

// Any of the three names reaches the rowid unless a real column has taken it. A table with a
// column named rowid yields _rowid_; one that uses all three names, or a WITHOUT ROWID table,
// yields an empty text.
QString RowIDAlias(const TSQLiteTableInfo &table)
{
    if (table.WithoutRowID())
        return QString();
    for (const char *alias : {"rowid", "_rowid_", "oid"}) {
        const QString name = QString::fromLatin1(alias);
        bool taken = false;
        for (const TBaseFieldInfo *field : *table.Fields())
            taken = taken || SameText(field->FieldName(), name);
        if (!taken)
            return name;
    }
    return QString();
}

// --- the editor ---

TSQLiteTableEditor::TSQLiteTableEditor(QObject *parent) : TSQLiteBaseEditor(parent) {}

TSQLiteTableEditor::~TSQLiteTableEditor()
{
    // Done here because virtual calls no longer reach this class once its destructor has finished.
    StopWatching();
}

// Takes back the two callbacks that SetDestTableInfo installed. They capture this editor, so a
// table that outlives it would otherwise call into a destroyed object. FDestTableInfo must still
// be set.
void TSQLiteTableEditor::DestinationDetaching()
{
    FDestTableInfo->SetOnFieldRename(nullptr);
    FDestTableInfo->SetOnFieldDelete(nullptr);
}

void TSQLiteTableEditor::SetDestTableInfo(TSQLiteTableInfo *value)
{
    if (WatchDestination(value, TSQLiteTableInfo::staticMetaObject,
                         QStringLiteral("TSQLiteTableEditor.SetDestTableInfo"))) {
        FDestTableInfo = value;
        if (value) {
            value->SetOnFieldRename([this](QObject *, const QString &oldName, const QString &newName) {
                DestinationFieldRenamed(oldName, newName);
            });
            value->SetOnFieldDelete(
                [this](QObject *, const QString &fieldName) { DestinationFieldDeleted(fieldName); });
        }
        // The mapping belongs to one pair of tables, so renames and deletes followed for the
        // previous destination are given up here.
        ResetColumnMapping();
        NotifyPropertyChanged(QStringLiteral("DestTableInfo"));
    }
    ScheduleRegeneration();
}

// Neither rebuilds the column mapping nor schedules a regeneration. Set the source before the
// destination, so that SetDestTableInfo builds the mapping from both.
void TSQLiteTableEditor::SetSourceTableInfo(TSQLiteTableInfo *value)
{
    if (value == FSourceTableInfo)
        return;
    // The map was built for the old source; DependencyWarnings builds a new one when it needs it.
    FDependencyMap.reset();
    FSourceTableInfo = value;
    WatchObject(value);
    NotifyPropertyChanged(QStringLiteral("SourceTableInfo"));
}

// Only compares addresses and calls nothing on the object, so it can serve for one that is being
// destroyed. The dependency map goes with the source, because it was built from that table's
// database.
void TSQLiteTableEditor::ForgetObject(QObject *object)
{
    if (object == FSourceTableInfo) {
        FSourceTableInfo = nullptr;
        FDependencyMap.reset();
    }
    if (object == FDestTableInfo)
        FDestTableInfo = nullptr;
}

void TSQLiteTableEditor::Regenerate()
{
    if (!FDestTableInfo) {
        SetModified(false);
        return;
    }
    QStringList sql;
    GetSQL(sql);
    const QString script = sql.join(QString());
    // Must come after GetSQL: the warnings depend on FScriptRebuildsTable and on the column
    // mapping, and GetSQL may set or reset both.
    const QString warnings = DependencyWarnings();
    StoreResults([&] {
        FDestTableInfo->SetChangeScript(script);
        // Checked again because handlers reacting to the first setter may have made the editor
        // forget the destination.
        if (FDestTableInfo)
            FDestTableInfo->SetChangeWarnings(warnings);
    });
    // The script decides, not the change set, so warnings alone never mark the editor as modified.
    SetModified(!script.trimmed().isEmpty());
}

// --- the column mapping ---

void TSQLiteTableEditor::ResetColumnMapping()
{
    FColumnMapping.Clear();
    if (!FSourceTableInfo || !FDestTableInfo)
        return;
    const QString sourceAlias = RowIDAlias(*FSourceTableInfo);
    const QString destAlias = RowIDAlias(*FDestTableInfo);
    // The rowid pair goes in first, and BuildRebuildForm relies on finding it at position 0. It
    // needs a free alias on both sides.
    if (!sourceAlias.isEmpty() && !destAlias.isEmpty())
        FColumnMapping.Add(std::make_unique<TColumnMapping>(sourceAlias, destAlias, true));
    // Each source column maps to its own name, which fits a destination that starts out with the
    // source's columns. Later renames and deletes arrive through the two callbacks.
    for (const TBaseFieldInfo *field : *FSourceTableInfo->Fields())
        FColumnMapping.Add(std::make_unique<TColumnMapping>(field->FieldName(), field->FieldName()));
}

void TSQLiteTableEditor::DestinationFieldRenamed(const QString &oldName, const QString &newName)
{
    // A rename back and forth through a name another column still has must not steal that
    // column's entries.
    const bool follow = SameText(oldName, newName) || !FDestTableInfo || !FDestTableInfo->FieldByName(oldName);
    // A change of letter case is followed in any event, since looking up the old name may then
    // find the renamed column itself.
    if (!follow)
        return;
    for (TColumnMapping *mapping : FColumnMapping)
        if (SameText(mapping->DestField(), oldName))
            mapping->SetDestField(newName);
}

void TSQLiteTableEditor::DestinationFieldDeleted(const QString &fieldName)
{
    // Runs backwards so that a deletion does not shift the entries still to be visited. A source
    // column left without an entry counts as dropped from then on.
    for (int i = FColumnMapping.Count() - 1; i >= 0; --i)
        if (SameText(FColumnMapping.Items(i)->DestField(), fieldName))
            FColumnMapping.Delete(i);
}

// Tells whether the mapping still fits the present source. The rowid entry is passed over, as it
// names no real column. The source must be set.
bool TSQLiteTableEditor::MappingNamesSourceColumn() const
{
    for (const TColumnMapping *mapping : FColumnMapping)
        if (!mapping->IsRowID() && FSourceTableInfo->FieldByName(mapping->SourceField()))
            return true;
    return false;
}

// --- change kinds ---

TTableChanges TSQLiteTableEditor::GetChanges() const
{
    TTableChanges changes;
    if (!FDestTableInfo)
        return changes;
    // Without a source the table is new, and no other kind of change is reported beside tcCreate.
    if (!FSourceTableInfo)
        return {TTableChange::tcCreate};
    QStringList names;
    ListDifferentProperties(FSourceTableInfo, FDestTableInfo, names);
    // A property found neither here nor in the chain below adds no change, so a new table property
    // that should lead to a script has to be entered in one of them.
    static const QStringList StructureProperties{QStringLiteral("IsTemporary"),
                                                 QStringLiteral("WithoutRowID"),
                                                 QStringLiteral("Strict"),
                                                 QStringLiteral("Fields"),
                                                 QStringLiteral("PrimaryKeyColumns"),
                                                 QStringLiteral("PrimaryKeyConstraintName"),
                                                 QStringLiteral("PrimaryKeyConflictClause"),
                                                 QStringLiteral("ForeignKeys"),
                                                 QStringLiteral("UniqueConstraints"),
                                                 QStringLiteral("CheckConstraints")};
    for (const QString &name : names) {
        if (name == QLatin1StringView("TableName"))
            changes.Include(TTableChange::tcRename);
        else if (name == QLatin1StringView("Indexes"))
            changes.Include(TTableChange::tcIndexes);
        else if (name == QLatin1StringView("Triggers"))
            changes.Include(TTableChange::tcTriggers);
        else if (StructureProperties.contains(name))
            changes.Include(TTableChange::tcStructure);
    }

    auto namedAsSource = [this](const QString &column) {
        for (const TColumnMapping *mapping : FColumnMapping)
            if (!mapping->IsRowID() && SameText(mapping->SourceField(), column))
                return true;
        return false;
    };
    auto namedAsDest = [this](const QString &column) {
        for (const TColumnMapping *mapping : FColumnMapping)
            if (!mapping->IsRowID() && SameText(mapping->DestField(), column))
                return true;
        return false;
    };
    // Catches what comparing the properties cannot. A column deleted and added again under the
    // same name leaves both column lists equal, but its mapping entry is gone, so the old data is
    // not carried over and the structure counts as changed.
    for (const TBaseFieldInfo *field : *FSourceTableInfo->Fields())
        if (!namedAsSource(field->FieldName()))
            changes.Include(TTableChange::tcStructure);
    // A destination column that no entry feeds is a new one, even if the source has a column of
    // that name.
    for (const TBaseFieldInfo *field : *FDestTableInfo->Fields())
        if (!namedAsDest(field->FieldName()))
            changes.Include(TTableChange::tcStructure);

    // A key written on the column and one written as a table constraint give different CREATE
    // texts, so the placement is compared as well.
    if (FSourceTableInfo->PrimaryKeyIsTableConstraint() != FDestTableInfo->PrimaryKeyIsTableConstraint())
        changes.Include(TTableChange::tcStructure);
    const TSQLiteForeignKeyInfoList &sourceKeys = *FSourceTableInfo->ForeignKeys();
    const TSQLiteForeignKeyInfoList &destKeys = *FDestTableInfo->ForeignKeys();
    // Keys are compared by position, so the counts have to agree first; otherwise the loop could
    // run past the end of the shorter list.
    if (sourceKeys.Count() == destKeys.Count())
        for (int i = 0; i < sourceKeys.Count(); ++i)
            if (sourceKeys.Items(i)->IsTableConstraint() != destKeys.Items(i)->IsTableConstraint())
                changes.Include(TTableChange::tcStructure);
    return changes;
}

// --- the script ---

TDLSQLiteDatabase *TSQLiteTableEditor::SourceDatabase() const
{
    // Null when there is no source or when its owner is not a TDLSQLiteMetadata. The rename and
    // rebuild forms then go on without looking anything up, while the ALTER form gives up.
    if (!FSourceTableInfo)
        return nullptr;
    const auto *model = qobject_cast<const TDLSQLiteMetadata *>(FSourceTableInfo->Owner());
    return model ? model->Database() : nullptr;
}

QString TSQLiteTableEditor::DestSchema() const
{
    // Needs a destination. A table name without a schema part counts as belonging to main.
    return SchemaNameOrMain(SplitObjectName(FDestTableInfo->TableName()).Schema);
}

void TSQLiteTableEditor::GetSQL(QStringList &sql)
{
    // The results of the previous run go first, because GetPostApplySQL and DependencyWarnings
    // read these fields and the early returns below would otherwise leave old values in place.
    FPreImageKeys.clear();
    FPreImageTexts.clear();
    FPreImageDatabase = nullptr;
    FRenamedFrom.clear();
    FRenamedTo.clear();
    FRenamedIsTable = false;
    FScriptRebuildsTable = false;

    // Equal tables with a mapping that names no source column mean that the mapping is stale.
    // Without the reset each column would look unmapped, and GetChanges would report a structure
    // change between two equal tables.
    if (FSourceTableInfo && FDestTableInfo && ObjectsEqual(FSourceTableInfo, FDestTableInfo) &&
        !MappingNamesSourceColumn())
        ResetColumnMapping();
    const TTableChanges changes = GetChanges();
    if (!FDestTableInfo || changes.IsEmpty())
        return;
    // Dropping single indexes and triggers presumes a source that belongs to a schema model;
    // otherwise such changes end in the rebuild form.
    const bool inModel = FSourceTableInfo && qobject_cast<TDLSQLiteMetadata *>(FSourceTableInfo->Owner());
    // Holds for a rename and nothing else. A rename that comes with other changes is left to the
    // ALTER or rebuild form.
    if (changes == TTableChanges{TTableChange::tcRename}) {
        BuildRenameForm(sql);
        return;
    }
    if (changes.IsSubsetOf({TTableChange::tcIndexes, TTableChange::tcTriggers}) && inModel) {
        BuildIndexTriggerForm(changes, sql);
        return;
    }
    // BuildAlterForm adds to sql only after its last check has passed, so a false result leaves
    // the list untouched for the rebuild form.
    if (!changes.Contains(TTableChange::tcCreate) && changes.Contains(TTableChange::tcStructure) &&
        TableRestructureMode() != TRestructureMode::trmRebuild && FSourceTableInfo && BuildAlterForm(sql))
        return;
    BuildRebuildForm(sql);
}

void TSQLiteTableEditor::BuildRenameForm(QStringList &sql)
{
    const QString schema = DestSchema();
    const QString sourceName = FSourceTableInfo->TableName();
    const QString destName = FDestTableInfo->TableName();
    // With the legacy behaviour off, SQLite carries the new table name into the triggers and views
    // that mention it.
    AddStatement(sql, GetPragmaSQL(schema, QStringLiteral("legacy_alter_table"), QStringLiteral("off")));
    AddStatement(sql, GetSavepointSQL(DesignSavepoint));
    if (!SameText(BareName(sourceName), BareName(destName))) {
        AddStatement(sql, GetRenameTableSQL(sourceName, destName));
    } else {
        // SQLite refuses a rename to the same name in other letters: go through a free name.
        TDLSQLiteDatabase *database = SourceDatabase();
        // Without a connection no name can be looked up, so the stem with a 1 is used as it is.
        const QString temporary =
            database ? database->SchemaQueries().GetUniqueTableName(schema, TempTableStem) : TempTableStem + u'1';
        AddStatement(sql, GetRenameTableSQL(QuoteObjectName(schema, BareName(sourceName)), temporary));
        // Renaming Orders to ORDERS thus takes two statements: Orders to the temporary name, and
        // the temporary name to ORDERS.
        AddStatement(sql, GetRenameTableSQL(QuoteObjectName(schema, temporary), destName));
    }
    // Kept without the schema part, because the master table lists its objects by bare name and
    // GetPostApplySQL compares with those.
    FRenamedFrom = BareName(sourceName);
    FRenamedTo = BareName(destName);
    FRenamedIsTable = true;
    // The CREATE texts have to be read now, before the script runs; afterwards the schema holds
    // the texts SQLite has rewritten.
    if (RestoreQuotingStyle() && !FRenamedFrom.isEmpty() && !FRenamedTo.isEmpty())
        CapturePreImage();
    AddStatement(sql, GetReleaseSavepointSQL(DesignSavepoint));
    // No keys means that nothing was captured and GetPostApplySQL will produce nothing, so the
    // notice about a second step is left out.
    if (!FPreImageKeys.isEmpty())
        sql.append(QuotingComment());
}

void TSQLiteTableEditor::BuildIndexTriggerForm(const TTableChanges &changes, QStringList &sql)
{
    // One savepoint spans both groups, so that a create that fails can be rolled back together
    // with the drops before it.
    AddStatement(sql, GetSavepointSQL(DesignSavepoint));
    if (changes.Contains(TTableChange::tcIndexes)) {
        QList<TCreateAndDrop> sourceIndexes;
        QStringList destIndexes;
        // Items are matched by their CREATE text, generated on each side from its own table. An
        // index that is not a TSQLiteIndexInfo is passed over.
        for (const TBaseIndexInfo *index : *FSourceTableInfo->Indexes())
            if (const auto *sqliteIndex = qobject_cast<const TSQLiteIndexInfo *>(index))
                sourceIndexes.append(
                    {GetCreateIndexSQL(*FSourceTableInfo, *sqliteIndex), GetDropIndexSQL(*FSourceTableInfo, *index)});
        for (const TBaseIndexInfo *index : *FDestTableInfo->Indexes())
            if (const auto *sqliteIndex = qobject_cast<const TSQLiteIndexInfo *>(index))
                destIndexes.append(GetCreateIndexSQL(*FDestTableInfo, *sqliteIndex));
        AppendChangedItems(sourceIndexes, destIndexes, sql);
    }
    if (changes.Contains(TTableChange::tcTriggers)) {
        QList<TCreateAndDrop> sourceTriggers;
        QStringList destTriggers;
        for (const TBaseTriggerInfo *trigger : *FSourceTableInfo->Triggers())
            sourceTriggers.append({GetCreateTableTriggerSQL(*FSourceTableInfo, *trigger),
                                   GetDropTableTriggerSQL(*FSourceTableInfo, *trigger)});
        for (const TBaseTriggerInfo *trigger : *FDestTableInfo->Triggers())
            destTriggers.append(GetCreateTableTriggerSQL(*FDestTableInfo, *trigger));
        AppendChangedItems(sourceTriggers, destTriggers, sql);
    }
    AddStatement(sql, GetReleaseSavepointSQL(DesignSavepoint));
}

// Tries the change as ALTER steps, mirroring column, check and rename steps on a working copy of
// the source. The steps count only if the copy ends up with the same DDL as the destination and
// each step passes the engine's syntax probe. False means that sql is unchanged and the table has
// to be rebuilt.
bool TSQLiteTableEditor::BuildAlterForm(QStringList &sql)
{
    FAddedColumnDef.clear();
    FRenamedTo.clear();
    FRenamedFrom.clear();
    TDLSQLiteDatabase *database = SourceDatabase();
    if (!database)
        return false;
    std::unique_ptr<TSQLiteTableInfo> work = CloneObject(*FSourceTableInfo);
    // The working copy must not report its own renames and removals to anyone listening on the
    // real table.
    work->SetOnFieldRename(nullptr);
    work->SetOnFieldDelete(nullptr);

    const QString sourceName = FSourceTableInfo->TableName();
    const QString destName = FDestTableInfo->TableName();
    const bool renamed = !SameText(sourceName, destName);
    // A name that differs only in letter case needs the two-step rename, which this form does not
    // write.
    if (!renamed && sourceName != destName)
        return false;

    QStringList steps;
    if (!BuildColumnStage(*work, steps))
        return false;

    // Table checks: SQLite has no statement for them, so these steps fail the syntax probe
    // below; they are written anyway, so that a library that knows them is used.
    TSQLiteCheckConstraintInfoList &workChecks = *work->CheckConstraints();
    const TSQLiteCheckConstraintInfoList &sourceChecks = *FSourceTableInfo->CheckConstraints();
    const TSQLiteCheckConstraintInfoList &destChecks = *FDestTableInfo->CheckConstraints();
    // The working copy starts with the same checks in the same order, so position i is valid in
    // both lists. Going backwards keeps the lower positions right after a deletion.
    for (int i = sourceChecks.Count() - 1; i >= 0; --i) {
        const TSQLiteCheckConstraintInfo &check = *sourceChecks.Items(i);
        if (ChecksHaveTwin(check, destChecks))
            continue;
        // A check without a name cannot be addressed by a DROP CONSTRAINT statement.
        if (check.ConstraintName().IsEmpty())
            return false;
        steps.append(GetDropConstraintSQL(*FSourceTableInfo, check.ConstraintName()));
        if (i < workChecks.Count())
            workChecks.Delete(i);
    }
    for (const TSQLiteCheckConstraintInfo *check : destChecks)
        if (!ChecksHaveTwin(*check, sourceChecks)) {
            steps.append(GetAddCheckConstraintSQL(*FSourceTableInfo, *check));
            workChecks.Add(CloneObject(*check));
        }

    if (renamed) {
        // Has to be the last step, since the ones before it address the table by its source name.
        steps.append(GetRenameTableSQL(sourceName, destName));
        work->SetTableName(destName);
    }

    // The deciding test. A changed column type, for example, gets no step in BuildColumnStage, so
    // the copy still differs from the destination here and the rebuild takes over.
    if (steps.isEmpty() || GetTableDDLScript(*work) != GetTableDDLScript(*FDestTableInfo))
        return false;
    // All steps are probed before the first one is written, so a statement this engine does not
    // know never reaches the script.
    for (const QString &step : steps)
        if (!database->SyntaxErrorMessage(step).isEmpty())
            return false;

    const QString schema = DestSchema();
    if (renamed)
        AddStatement(sql, GetPragmaSQL(schema, QStringLiteral("legacy_alter_table"), QStringLiteral("off")));
    AddStatement(sql, GetSavepointSQL(DesignSavepoint));
    for (const QString &step : steps)
        AddStatement(sql, step);
    // Counted again, because checks or a table rename may have joined the single step for which
    // BuildColumnStage filled the fields used below.
    if (steps.size() == 1) {
        QString patched;
        if (!FAddedColumnDef.isEmpty() &&
            AddColumnToCreateTableSQL(FSourceTableInfo->SQL(), FAddedColumnDef, patched)) {
            AddStatement(sql, GetPragmaSQL(QString(), QStringLiteral("writable_schema"), QStringLiteral("on")));
            AddStatement(sql, GetUpdateMasterSQL(schema, QStringLiteral("table"), BareName(destName), patched));
            AddStatement(sql, GetPragmaSQL(QString(), QStringLiteral("writable_schema"), QStringLiteral("off")));
        }
        // The renamed object is a column here, so FRenamedIsTable stays false and GetPostApplySQL
        // finds schema entries by their unchanged keys alone.
        if (!FRenamedTo.isEmpty() && RestoreQuotingStyle())
            CapturePreImage();
    }
    AddStatement(sql, GetReleaseSavepointSQL(DesignSavepoint));
    if (!FPreImageKeys.isEmpty())
        sql.append(QuotingComment());
    return true;
}

// Writes the column steps in an order SQLite can follow: drop affected indexes, drop columns,
// rename, change NOT NULL, add columns, create the indexes again. On false both work and steps may
// be half changed, so the caller has to discard them.
bool TSQLiteTableEditor::BuildColumnStage(TSQLiteTableInfo &work, QStringList &steps)
{
    const TSQLiteTableInfo &source = *FSourceTableInfo;
    const TSQLiteTableInfo &dest = *FDestTableInfo;
    QStringList dropped;
    QList<QPair<QString, QString>> renames;
    for (const TBaseFieldInfo *column : *source.Fields()) {
        QString mapped;
        for (const TColumnMapping *mapping : FColumnMapping)
            if (!mapping->IsRowID() && SameText(mapping->SourceField(), column->FieldName())) {
                // The first entry that names the column decides; further ones are ignored in this
                // form.
                mapped = mapping->DestField();
                break;
            }
        if (mapped.isEmpty()) {
            dropped.append(column->FieldName());
            continue;
        }
        if (!dest.FieldByName(mapped))
            return false;
        // Compared with regard to case, so id becoming ID is a rename too.
        if (mapped != column->FieldName().Value)
            renames.append({column->FieldName(), mapped});
    }

    // All dropped columns are judged before the first step is written. One that is not a
    // TSQLiteFieldInfo cannot be judged and ends the attempt.
    for (const QString &column : dropped)
        if (const TSQLiteFieldInfo *field = FieldOf(source, column); !field || !IsDroppable(*field))
            return false;

    // SQLite will not drop a column that an index still uses, so such indexes go first. Their
    // names are kept for the last loop, which brings back those the destination still has.
    QStringList droppedIndexes;
    for (const TBaseIndexInfo *index : *source.Indexes()) {
        bool usesDropped = false;
        for (const TBaseIndexFieldInfo *column : *index->IndexFields())
            usesDropped = usesDropped || dropped.contains(column->FieldName(), Qt::CaseInsensitive);
        if (usesDropped) {
            steps.append(GetDropIndexSQL(source, *index));
            droppedIndexes.append(BareName(index->IndexName()));
        }
    }

    for (const QString &column : dropped) {
        TBaseFieldInfo *field = work.FieldByName(column);
        if (!field)
            return false;
        steps.append(GetDropColumnSQL(source, column));
        work.Fields()->Remove(field);
    }

    // Renames in passes: one whose new name another column still holds waits for that column
    // to move first; a pass without progress (two names swapped) gives up.
    QList<QPair<QString, QString>> pending = renames;
    // With a to b and b to c, the first pass skips a because b is still taken, then renames b to
    // c; the second pass renames a to b.
    while (!pending.isEmpty()) {
        bool progress = false;
        for (int i = 0; i < pending.size();) {
            TBaseFieldInfo *field = work.FieldByName(pending[i].first);
            if (!field)
                return false;
            TBaseFieldInfo *holder = work.FieldByName(pending[i].second);
            // The holder is the column itself when only the letter case changes, and that rename
            // need not wait.
            if (holder && holder != field) {
                ++i;
                continue;
            }
            steps.append(GetRenameColumnSQL(source, pending[i].first, pending[i].second));
            field->SetFieldName(pending[i].second);
            // The index stays where it is, as the next entry has just moved into this place.
            pending.removeAt(i);
            progress = true;
        }
        if (!progress)
            return false;
    }

    // After the renames the working copy carries the destination's names, so columns can be
    // matched directly. Those it lacks are new and are handled by the next loop.
    for (const TBaseFieldInfo *column : *dest.Fields()) {
        const auto *destField = qobject_cast<const TSQLiteFieldInfo *>(column);
        TSQLiteFieldInfo *workField = FieldOf(work, column->FieldName());
        if (!destField || !workField)
            continue;
        if (workField->NotNull() != destField->NotNull() ||
            workField->NotNullConflictClause() != destField->NotNullConflictClause()) {
            // An engine that does not know this statement fails the syntax probe in
            // BuildAlterForm, and the table is rebuilt instead.
            steps.append(GetAlterColumnNotNullSQL(source, column->FieldName(), destField->NotNull(),
                                                  destField->NotNullConflictClause()));
            workField->SetNotNull(destField->NotNull());
            workField->SetNotNullConflictClause(destField->NotNullConflictClause());
        }
    }

    for (const TBaseFieldInfo *column : *dest.Fields()) {
        bool mapped = false;
        for (const TColumnMapping *mapping : FColumnMapping)
            mapped = mapped || (!mapping->IsRowID() && SameText(mapping->DestField(), column->FieldName()));
        if (mapped)
            continue;
        const auto *field = qobject_cast<const TSQLiteFieldInfo *>(column);
        if (!field)
            return false;
        // What ADD COLUMN cannot do, or does differently from a rebuild.
        const QString defaultValue = field->DefaultValue().trimmed();
        if (field->Unique() || IsKeyColumn(dest, field->FieldName()) || IsGenerated(field))
            return false;
        // Rows already in the table would have no value for such a column.
        if (field->NotNull() && defaultValue.isEmpty())
            return false;
        // While foreign keys are enforced, SQLite accepts an added column with a REFERENCES clause
        // only if its default is NULL.
        for (const TSQLiteForeignKeyInfo *key : *dest.ForeignKeys())
            if (!key->IsTableConstraint() && !key->ChildKey().isEmpty() &&
                SameText(key->ChildKey().first(), field->FieldName()) && !defaultValue.isEmpty() &&
                !SameText(defaultValue, QStringLiteral("NULL")))
                return false;
        // ADD COLUMN takes neither the CURRENT_ defaults nor an expression in parentheses. The
        // search for a parenthesis is rough: a text default such as 'a(b' is turned away too, at
        // no greater cost than a rebuild.
        if (!defaultValue.isEmpty() &&
            (defaultValue.contains(u'(') || SameText(defaultValue, QStringLiteral("CURRENT_TIME")) ||
             SameText(defaultValue, QStringLiteral("CURRENT_DATE")) ||
             SameText(defaultValue, QStringLiteral("CURRENT_TIMESTAMP"))))
            return false;
        steps.append(GetAddColumnSQL(source, *field));
        // ADD COLUMN puts the column last. One that the destination has further up shows as a DDL
        // difference in BuildAlterForm and leads to a rebuild.
        work.Fields()->Add(CloneObject(*field));
    }

    // Only indexes dropped above come back, in the destination's definition. One that the
    // destination no longer has stays dropped.
    for (const TBaseIndexInfo *index : *dest.Indexes())
        if (const auto *sqliteIndex = qobject_cast<const TSQLiteIndexInfo *>(index);
            sqliteIndex && droppedIndexes.contains(BareName(index->IndexName())))
            steps.append(GetCreateIndexSQL(source, *sqliteIndex));

    if (steps.size() == 1) {
        // No drop, no rename and one column more than before: together these show that the single
        // step is the ADD COLUMN.
        if (dropped.isEmpty() && renames.isEmpty() && dest.Fields()->Count() == source.Fields()->Count() + 1) {
            const auto *last = qobject_cast<const TSQLiteFieldInfo *>(dest.Fields()->Items(dest.Fields()->Count() - 1));
            if (last)
                FAddedColumnDef = GetColumnDefSQL(dest, *last);
        }
        if (renames.size() == 1) {
            FRenamedFrom = renames.first().first;
            FRenamedTo = renames.first().second;
        }
    }
    return true;
}

// Judges from the model whether SQLite would accept a DROP COLUMN. Expressions are searched as
// plain text, so a name that merely occurs inside a string literal also says no, which costs a
// rebuild but loses nothing.
bool TSQLiteTableEditor::IsDroppable(const TSQLiteFieldInfo &column) const
{
    const TSQLiteTableInfo &source = *FSourceTableInfo;
    const QString name = column.FieldName();
    if (column.Unique() || IsKeyColumn(source, name))
        return false;
    for (const TSQLiteUniqueConstraintInfo *unique : *source.UniqueConstraints())
        for (const TSQLiteIndexFieldInfo *field : *unique->Fields())
            if (SameText(field->FieldName(), name))
                return false;
    for (const TSQLiteForeignKeyInfo *key : *source.ForeignKeys())
        if (key->ChildKey().contains(name, Qt::CaseInsensitive))
            return false;
    // An index that lists the column by name is dropped beforehand by BuildColumnStage, so here
    // its WHERE condition is searched.
    for (const TBaseIndexInfo *index : *source.Indexes())
        if (const auto *sqliteIndex = qobject_cast<const TSQLiteIndexInfo *>(index);
            sqliteIndex && OccursAsWord(sqliteIndex->Where(), name))
            return false;
    for (const TSQLiteCheckConstraintInfo *check : *source.CheckConstraints())
        if (OccursAsWord(check->Expression(), name))
            return false;
    for (const TBaseFieldInfo *other : *source.Fields()) {
        const auto *field = qobject_cast<const TSQLiteFieldInfo *>(other);
        // The column's own checks and expression disappear with it and need no look.
        if (!field || field == &column)
            continue;
        if (OccursAsWord(field->GeneratedExpr(), name))
            return false;
        for (const TSQLiteCheckConstraintInfo *check : *field->CheckConstraints())
            if (OccursAsWord(check->Expression(), name))
                return false;
    }
    for (const TBaseTriggerInfo *trigger : *source.Triggers()) {
        if (const auto *sqliteTrigger = qobject_cast<const TSQLiteTriggerInfo *>(trigger)) {
            if (sqliteTrigger->Columns().contains(name, Qt::CaseInsensitive) ||
                OccursAsWord(sqliteTrigger->TriggerBody(), name) || OccursAsWord(sqliteTrigger->WhenExpression(), name))
                return false;
        }
        // Searching the whole CREATE text also covers triggers of another class and anything the
        // separate parts do not hold.
        if (OccursAsWord(trigger->SQL(), name))
            return false;
    }
    return true;
}

// Moves the old table aside under a temporary name, creates the new one, copies the rows along the
// column mapping, drops the old table and creates indexes and triggers anew. Without a source only
// the creation remains.
void TSQLiteTableEditor::BuildRebuildForm(QStringList &sql)
{
    // DependencyWarnings reads this: RENAME COLUMN updates the views and triggers that use a
    // column, whereas a rebuild leaves their texts alone.
    FScriptRebuildsTable = true;
    const QString schema = DestSchema();
    const QString destName = FDestTableInfo->TableName();
    const TSQLiteTableInfo *source = FSourceTableInfo;

    // A rebuild that also renames rebuilds under the old name and renames last, with the
    // modern rename, so that SQLite carries the new name into the REFERENCES of other tables
    // and into views and triggers; the legacy rename of the copy would leave them naming a
    // table that no longer exists.
    const bool renamed = source && BareName(source->TableName()) != BareName(destName);
    std::unique_ptr<TSQLiteTableInfo> underOldName;
    if (renamed) {
        underOldName = CloneObject(*FDestTableInfo);
        underOldName->SetOnFieldRename(nullptr);
        underOldName->SetOnFieldDelete(nullptr);
        underOldName->SetTableName(source->TableName());
    }
    const TSQLiteTableInfo &target = renamed ? *underOldName : *FDestTableInfo;

    // In legacy mode, moving the old table aside does not redirect the references in other tables,
    // views and triggers to the temporary name. They keep naming the table that is created in its
    // place.
    AddStatement(sql, GetPragmaSQL(schema, QStringLiteral("legacy_alter_table"), QStringLiteral("on")));
    AddStatement(sql, GetPragmaSQL(schema, QStringLiteral("foreign_keys"), QStringLiteral("off")));
    AddStatement(sql, GetSavepointSQL(DesignSavepoint));
    QString temporary;
    if (source) {
        TDLSQLiteDatabase *database = SourceDatabase();
        if (database) {
            // Indexes and triggers would move along with the renamed table and keep their names
            // occupied, so that the new ones could not be created.
            for (const TBaseIndexInfo *index : *source->Indexes())
                AddStatement(sql, GetDropIndexSQL(*source, *index));
            for (const TBaseTriggerInfo *trigger : *source->Triggers())
                AddStatement(sql, GetDropTableTriggerSQL(*source, *trigger));
        }
        temporary =
            database ? database->SchemaQueries().GetUniqueTableName(schema, TempTableStem) : TempTableStem + u'1';
        AddStatement(sql, GetRenameTableInfoSQL(*source, temporary));
    }
    AddStatement(sql, GetCreateTableSQL(target, false));
    if (source) {
        // The entries are removed from a copy, since FColumnMapping must stay complete for the
        // next regeneration.
        TColumnMappingList copy;
        for (const TColumnMapping *mapping : FColumnMapping)
            copy.Add(CloneObject(*mapping));
        // Rowid values can be carried over only when both tables have a rowid.
        if (copy.Count() > 0 && copy.Items(0)->IsRowID() && (source->WithoutRowID() || target.WithoutRowID()))
            copy.Delete(0);
        // SQLite rejects an INSERT that names a generated column, so these take no part in the
        // copy and are computed by the new table.
        for (int i = copy.Count() - 1; i >= 0; --i)
            if (IsGenerated(FieldOf(target, copy.Items(i)->DestField())))
                copy.Delete(i);
        // If no column is left to carry over, no rows are copied and the new table starts empty.
        if (copy.Count() > 0)
            AddStatement(sql, GetInsertSelectSQL(QuoteObjectName(schema, temporary), target.TableName(), copy));
        AddStatement(sql, GetDropTableSQL(schema, temporary));
    }
    for (const TBaseIndexInfo *index : *target.Indexes())
        if (const auto *sqliteIndex = qobject_cast<const TSQLiteIndexInfo *>(index))
            AddStatement(sql, GetCreateIndexSQL(target, *sqliteIndex));
    // Created after the copy, so that they do not fire for the rows being moved.
    for (const TBaseTriggerInfo *trigger : *target.Triggers())
        AddStatement(sql, GetCreateTableTriggerSQL(target, *trigger));
    if (renamed) {
        AddStatement(sql, GetPragmaSQL(schema, QStringLiteral("legacy_alter_table"), QStringLiteral("off")));
        if (!SameText(BareName(source->TableName()), BareName(destName))) {
            AddStatement(sql, GetRenameTableSQL(source->TableName(), destName));
        } else {
            // The copy is gone by now, so its free name serves the two-step case rename.
            AddStatement(sql, GetRenameTableSQL(source->TableName(), temporary));
            AddStatement(sql, GetRenameTableSQL(QuoteObjectName(schema, temporary), destName));
        }
    }
    AddStatement(sql, GetReleaseSavepointSQL(DesignSavepoint));
    AddStatement(sql, GetPragmaSQL(schema, QStringLiteral("foreign_keys"), QStringLiteral("on")));
    AddStatement(sql, GetPragmaSQL(schema, QStringLiteral("legacy_alter_table"), QStringLiteral("off")));
}

// --- the quoting restore ---

void TSQLiteTableEditor::ReadSchemaTexts(TDLSQLiteDatabase *database, QStringList &keys, QStringList &texts) const
{
    // Fills keys of schema, type and name, and the CREATE texts that go with them, position by
    // position. Both lists stay empty without a database or a destination.
    keys.clear();
    texts.clear();
    if (!database || !FDestTableInfo)
        return;
    const QString schema = DestSchema();
    QStringList schemas{schema};
    // Temporary views and triggers can refer to tables of another schema, so temp is read as well,
    // but not twice.
    if (!SameText(schema, QStringLiteral("temp")))
        schemas.append(QStringLiteral("temp"));
    for (const QString &name : schemas) {
        const QString master = SameText(name, QStringLiteral("temp"))
                                   ? QStringLiteral("sqlite_temp_master")
                                   : QuoteObjectName(name, QStringLiteral("sqlite_master"));
        // Both queries share this filter and order, which is what makes the key in row i belong to
        // the text in row i.
        const QString tail =
            QStringLiteral(" FROM ") + master + QStringLiteral(" WHERE sql IS NOT NULL ORDER BY type, name");
        QStringList schemaKeys;
        database->GetValues(QStringLiteral("SELECT type || char(1) || name") + tail, schemaKeys);
        // The schema part is lower-cased because keys are later compared exactly; type and name
        // stay as the master table has them.
        for (const QString &key : schemaKeys)
            keys.append(name.toLower() + KeySeparator + key);
        database->GetValues(QStringLiteral("SELECT sql") + tail, texts);
    }
    // Unequal counts mean that the positions no longer match, and a text could be written back to
    // the wrong object. Empty lists stop the restore instead.
    if (keys.size() != texts.size()) {
        keys.clear();
        texts.clear();
    }
}

void TSQLiteTableEditor::CapturePreImage()
{
    // Applying the rename makes the schema model replace the source, so the connection is
    // remembered for GetPostApplySQL.
    FPreImageDatabase = SourceDatabase();
    // Without a connection the lists come back empty, which suppresses both the quoting comment
    // and the second step.
    ReadSchemaTexts(FPreImageDatabase, FPreImageKeys, FPreImageTexts);
}

void TSQLiteTableEditor::GetPostApplySQL(QStringList &sql)
{
    // Meant to be called after the script of the last GetSQL has been applied, as it compares the
    // schema of now with the texts captured then. Rename names left by an abandoned ALTER attempt
    // do no harm, because without captured keys nothing happens.
    if (FRenamedFrom.isEmpty() || FRenamedTo.isEmpty() || FPreImageKeys.isEmpty() || !RestoreQuotingStyle() ||
        !FPreImageDatabase || !FDestTableInfo)
        return;
    QStringList keys;
    QStringList texts;
    ReadSchemaTexts(FPreImageDatabase, keys, texts);
    if (keys.size() != texts.size())
        return;
    QStringList updates;
    for (int i = 0; i < keys.size(); ++i) {
        const QStringList parts = keys[i].split(KeySeparator);
        // A name that holds the separator itself splits into more parts and is left alone.
        if (parts.size() != 3)
            continue;
        const QString &schema = parts[0];
        const QString &type = parts[1];
        const QString &name = parts[2];
        qsizetype at = FPreImageKeys.indexOf(keys[i]);
        // A renamed table has a new key. After Orders became Clients, the key with Clients is not
        // among the captured ones, so the text is looked up under Orders. Other objects kept their
        // keys and were found above.
        if (at < 0 && FRenamedIsTable && SameText(type, QStringLiteral("table")) && SameText(name, FRenamedTo))
            at = FPreImageKeys.indexOf(schema + KeySeparator + type + KeySeparator + FRenamedFrom);
        if (at < 0)
            continue;
        QString restored;
        if (RestoreQuotingAfterRename(FPreImageTexts[at], texts[i], FRenamedFrom, FRenamedTo, restored))
            updates.append(GetUpdateMasterSQL(schema, type, name, restored));
    }
    // With nothing to restore, not even an empty savepoint is written.
    if (updates.isEmpty())
        return;
    AddStatement(sql, GetSavepointSQL(QuotingSavepoint));
    // Needed for the updates of the master table that follow, and switched off again before the
    // savepoint is released.
    AddStatement(sql, GetPragmaSQL(QString(), QStringLiteral("writable_schema"), QStringLiteral("on")));
    for (const QString &update : updates)
        AddStatement(sql, update);
    AddStatement(sql, GetPragmaSQL(QString(), QStringLiteral("writable_schema"), QStringLiteral("off")));
    AddStatement(sql, GetReleaseSavepointSQL(QuotingSavepoint));
}

// --- warnings ---

QString TSQLiteTableEditor::DependencyWarnings()
{
    if (!FSourceTableInfo || !FDestTableInfo)
        return QString();
    QStringList dropped;
    QStringList renamed;
    for (const TBaseFieldInfo *column : *FSourceTableInfo->Fields()) {
        const TColumnMapping *found = nullptr;
        for (const TColumnMapping *mapping : FColumnMapping)
            if (SameText(mapping->SourceField(), column->FieldName())) {
                found = mapping;
                break;
            }
        // Deleting a destination column removes its mapping entry, so a source column without one
        // is on its way out.
        if (!found)
            dropped.append(column->FieldName());
        else if (FScriptRebuildsTable && !found->IsRowID() && found->DestField() != column->FieldName().Value)
            renamed.append(column->FieldName());
    }
    // Leaves before the dependency map is built, so that changes that drop or rename nothing are
    // spared that work.
    if (dropped.isEmpty() && renamed.isEmpty())
        return QString();
    TDLSQLiteDatabase *database = SourceDatabase();
    if (!database)
        return QString();
    // Built on first need and kept until the source changes or is forgotten. A failed build is not
    // kept: this run gives no warnings and the next one tries again.
    if (!FDependencyMap) {
        FDependencyMap = std::make_unique<TSQLiteDependencyMap>(database);
        if (!FDependencyMap->Build(SchemaNameOrMain(SplitObjectName(FSourceTableInfo->TableName()).Schema))) {
            FDependencyMap.reset();
            return QString();
        }
    }
    const QString table = BareName(FSourceTableInfo->TableName());
    auto kindText = [](const TSQLiteUsage &usage) {
        // Whatever is not a view is reported as a trigger.
        return usage.Kind == TSQLiteUsageKind::ukView ? QStringLiteral("view") : QStringLiteral("trigger");
    };
    QString result;
    for (const QString &column : dropped)
        for (const TSQLiteUsage &usage : FDependencyMap->UsersOfColumn(table, column))
            result += QStringLiteral("Column %1 is used by %2 %3.").arg(column, kindText(usage), usage.Name) + CRLF;
    for (const QString &column : renamed)
        for (const TSQLiteUsage &usage : FDependencyMap->UsersOfColumn(table, column))
            result += QStringLiteral("Column %1 is used by %2 %3, which this change will not update.")
                          .arg(column, kindText(usage), usage.Name) +
                      CRLF;
    return result;
}

// --- free routines ---

QString QuotingComment()
{
    // Each line carries its own comment marker and line break, so callers append the text
    // directly; AddStatement would put a semicolon after it.
    return QStringLiteral("-- Renaming a table or a column makes SQLite rewrite every CREATE statement\r\n"
                          "-- that mentions it, always double-quoting the new name. Tallowin puts the\r\n"
                          "-- configured quoting style back in the names SQLite substituted -- and only\r\n"
                          "-- those: a name already present in the text, one inside a string literal\r\n"
                          "-- included, is left exactly as it stands. Nothing it does changes what any\r\n"
                          "-- object means.\r\n"
                          "-- It runs as a second transaction once the rename above has been applied,\r\n"
                          "-- because what it patches depends on the schema as it stands afterwards.\r\n"
                          "-- Turn it off under Tools > Options > Code generation > Quote identifiers.\r\n");
}

QString CommentLines(const QString &text)
{
    QString result;
    // Windows line breaks are reduced first, so that no line keeps a stray carriage return. Each
    // line needs its own marker, or the rest of a long error text would stand in the script as
    // SQL. An empty text still gives one marker line.
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString &line : lines)
        result += QStringLiteral("-- ") + line + CRLF;
    return result;
}

QString ApplyResultComment(const QString &errorText)
{
    // Blank error text stands for success.
    if (errorText.trimmed().isEmpty())
        return QStringLiteral("-- This executed with no errors.\r\n");
    return CommentLines(QStringLiteral("Error: ") + errorText);
}

void StoreLastScript(const QString &alias, const QString &objectName, const QString &script)
{
    // Without a name, unrelated objects under one alias would overwrite each other's entry.
    if (objectName.trimmed().isEmpty())
        return;
    const QString key = LastScriptKey(alias, objectName);
    const QMutexLocker locker(&GLastScriptLock);
    const qsizetype at = GLastScriptKeys.indexOf(key);
    // A blank script removes the entry, and FindLastScript then answers as if none had been
    // stored. Both lists must lose the same position to stay parallel.
    if (script.trimmed().isEmpty()) {
        if (at >= 0) {
            GLastScriptKeys.removeAt(at);
            GLastScriptTexts.removeAt(at);
        }
    } else if (at >= 0) {
        GLastScriptTexts[at] = script;
    } else {
        GLastScriptKeys.append(key);
        GLastScriptTexts.append(script);
    }
}

QString FindLastScript(const QString &alias, const QString &objectName)
{
    const QString key = LastScriptKey(alias, objectName);
    const QMutexLocker locker(&GLastScriptLock);
    const qsizetype at = GLastScriptKeys.indexOf(key);
    // Returned by value while the lock is still held, so later changes to the store do not touch
    // the caller's text. An unknown key gives an empty text.
    return at >= 0 ? GLastScriptTexts[at] : QString();
}

} // namespace Tallowin
