/*
 * Builds the change script of a virtual table in two halves, with room between them for copying
 * rows from the old table to the new one. GetChanges sorts the differences into kinds, and
 * GetSplitSQL picks a plain rename or a full rebuild from them. GetSQL joins the halves into one
 * script. Regenerate stores the whole script, both halves and the old table's temporary name in
 * the destination. The halves share one savepoint, opened in the first and released in the second,
 * so they must run in that order.
 */
#include "schema/TSQLiteVirtualTableEditor.h"

#include "foundation/TDestroyObservers.h"
#include "foundation/TRtti.h"
#include "schema/DesignApply.h"
#include "schema/SQLGeneration.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

namespace {

const QString DesignSavepoint = DesignSavepointName();
const QString TempTableStem = QStringLiteral("_tallowin_temp_table_");

void AddStatement(QStringList &sql, const QString &statement)
{
    sql.append(statement + u';' + QStringLiteral("\r\n"));
}

} // namespace

TSQLiteVirtualTableEditor::TSQLiteVirtualTableEditor(QObject *parent) : TSQLiteBaseEditor(parent) {}

TSQLiteVirtualTableEditor::~TSQLiteVirtualTableEditor()
{
    // Must happen while this class's ForgetObject override is still in place, which ends with this
    // destructor.
    StopWatching();
}

void TSQLiteVirtualTableEditor::SetDestTableInfo(TSQLiteVirtualTableInfo *value)
{
    if (WatchDestination(value, TSQLiteVirtualTableInfo::staticMetaObject,
                         QStringLiteral("TSQLiteVirtualTableEditor.SetDestTableInfo"))) {
        FDestTableInfo = value;
        NotifyPropertyChanged(QStringLiteral("DestTableInfo"));
    }
    ScheduleRegeneration();
}

void TSQLiteVirtualTableEditor::SetSourceTableInfo(TSQLiteVirtualTableInfo *value)
{
    if (value == FSourceTableInfo)
        return;
    // Schedules nothing by itself; a later SetDestTableInfo call does, even with an unchanged
    // destination.
    FSourceTableInfo = value;
    WatchObject(value);
    NotifyPropertyChanged(QStringLiteral("SourceTableInfo"));
}

void TSQLiteVirtualTableEditor::ForgetObject(QObject *object)
{
    if (object == FSourceTableInfo)
        FSourceTableInfo = nullptr;
    if (object == FDestTableInfo)
        FDestTableInfo = nullptr;
}

QList<TVirtualTableChange> TSQLiteVirtualTableEditor::GetChanges() const
{
    if (!FDestTableInfo)
        return {};
    if (!FSourceTableInfo)
        return {TVirtualTableChange::vtcCreate};
    QStringList names;
    ListDifferentProperties(FSourceTableInfo, FDestTableInfo, names);
    QList<TVirtualTableChange> changes;
    // A new module name together with new arguments still yields one vtcModule, which keeps the
    // whole-list comparison in GetSplitSQL valid.
    const auto include = [&changes](TVirtualTableChange change) {
        if (!changes.contains(change))
            changes.append(change);
    };
    for (const QString &name : names) {
        if (name == QLatin1String("TableName"))
            include(TVirtualTableChange::vtcRename);
        else if (name == QLatin1String("ModuleName") || name == QLatin1String("ModuleArguments"))
            include(TVirtualTableChange::vtcModule);
    }
    return changes;
}

void TSQLiteVirtualTableEditor::GetSplitSQL(QStringList &sql1, QStringList &sql2, QString &sourceTableName)
{
    // Cleared before any return, so an empty name tells the caller that there is no old table to
    // copy from.
    sourceTableName.clear();
    const QList<TVirtualTableChange> changes = GetChanges();
    if (!FDestTableInfo || changes.isEmpty())
        return;
    const TObjectName destName = SplitObjectName(FDestTableInfo->TableName());
    const QString schema = SchemaNameOrMain(destName.Schema);
    // Matches only when the rename is the sole change. A rename combined with a module change
    // gives two entries and takes the rebuild below.
    if (FSourceTableInfo && changes == QList<TVirtualTableChange>{TVirtualTableChange::vtcRename}) {
        AddStatement(sql1, GetSavepointSQL(DesignSavepoint));
        AddStatement(sql1, GetRenameVirtualTableSQL(*FSourceTableInfo, destName.Name));
        AddStatement(sql2, GetReleaseSavepointSQL(DesignSavepoint));
        return;
    }
    AddStatement(sql1, GetSavepointSQL(DesignSavepoint));
    QString temporary;
    if (FSourceTableInfo) {
        // The source's owner may be absent or of another class; the cast then gives null and no
        // database is asked. The name falls back to "_tallowin_temp_table_1", without a check that
        // it is free.
        const auto *model = qobject_cast<const TDLSQLiteMetadata *>(FSourceTableInfo->Owner());
        TDLSQLiteDatabase *database = model ? model->Database() : nullptr;
        temporary =
            database ? database->SchemaQueries().GetUniqueTableName(schema, TempTableStem) : TempTableStem + u'1';
        // The old table moves aside first, because the new one may need the same name; its rows
        // stay available under the temporary name until the second half drops it.
        AddStatement(sql1, GetRenameVirtualTableSQL(*FSourceTableInfo, temporary));
        sourceTableName = QuoteObjectName(schema, temporary);
    }
    AddStatement(sql1, GetCreateVirtualTableSQL(*FDestTableInfo));
    if (FSourceTableInfo) {
        // An SQL comment, so it gets no semicolon. In the joined script it marks the place between
        // the create and the drop where the copy belongs.
        sql1.append(QStringLiteral("-- Prompt for column mapping and then copy data from old table\r\n"));
        AddStatement(sql2, GetDropTableSQL(schema, temporary));
    }
    AddStatement(sql2, GetReleaseSavepointSQL(DesignSavepoint));
}

void TSQLiteVirtualTableEditor::GetSQL(QStringList &sql)
{
    if (!FDestTableInfo)
        return;
    QStringList second;
    QString sourceTableName;
    // The first half is appended straight to the caller's list, whose earlier content stays.
    GetSplitSQL(sql, second, sourceTableName);
    sql.append(second);
}

void TSQLiteVirtualTableEditor::Regenerate()
{
    if (!FDestTableInfo)
        return;
    QStringList sql;
    GetSQL(sql);
    QStringList first;
    QStringList second;
    QString sourceTableName;
    GetSplitSQL(first, second, sourceTableName);
    // For a module change the first half holds savepoint, rename, create and the copy note, the
    // second drop and release. For a new table they hold savepoint and create, then release, and
    // the old table name is empty.
    StoreResults([&] {
        FDestTableInfo->SetChangeScript(sql.join(QString()));
        FDestTableInfo->SetChangeScript1(first.join(QString()));
        FDestTableInfo->SetChangeScript2(second.join(QString()));
        FDestTableInfo->SetOldTableName(sourceTableName);
    });
    SetModified(!FSourceTableInfo || !ObjectsEqual(FSourceTableInfo, FDestTableInfo));
}

} // namespace Tallowin
