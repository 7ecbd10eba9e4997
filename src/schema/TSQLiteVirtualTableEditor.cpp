#include "schema/TSQLiteVirtualTableEditor.h"

#include "foundation/IAsync.h"
#include "foundation/TDestroyObservers.h"
#include "foundation/TRtti.h"
#include "foundation/TValidObject.h"
#include "schema/SQLGeneration.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QScopeGuard>

namespace Tallowin {

namespace {

const QString DesignSavepoint = QStringLiteral("tallowin_apply_design_transaction");
const QString TempTableStem = QStringLiteral("_tallowin_temp_table_");

void AddStatement(QStringList &sql, const QString &statement)
{
    sql.append(statement + u';' + QStringLiteral("\r\n"));
}

} // namespace

TSQLiteVirtualTableEditor::TSQLiteVirtualTableEditor(QObject *parent)
    : TSQLiteBaseEditor(parent), FAsync(CreateAsync(this))
{
    AddDestroyObserver(this, &TSQLiteVirtualTableEditor::ObjectDestroyed);
}

TSQLiteVirtualTableEditor::~TSQLiteVirtualTableEditor()
{
    RemoveDestroyObserver(this, &TSQLiteVirtualTableEditor::ObjectDestroyed);
    FAsync->SetActive(false);
    DetachDestination();
}

void TSQLiteVirtualTableEditor::DetachDestination()
{
    if (!FDestTableInfo)
        return;
    if (!IsValidObject(FDestTableInfo, QStringLiteral("TSQLiteVirtualTableInfo"),
                       QStringLiteral("TSQLiteVirtualTableEditor.SetDestTableInfo")) ||
        !qobject_cast<TSQLiteVirtualTableInfo *>(static_cast<QObject *>(FDestTableInfo)))
        return;
    try {
        FDestTableInfo->RemoveObserver(this, &TSQLiteVirtualTableEditor::DestinationChanged);
    } catch (...) {
        // A destination on its way out may refuse; it no longer matters.
    }
}

void TSQLiteVirtualTableEditor::SetDestTableInfo(TSQLiteVirtualTableInfo *value)
{
    if (value != FDestTableInfo) {
        DetachDestination();
        FDestTableInfo = value;
        if (value) {
            value->AddObserver(this, &TSQLiteVirtualTableEditor::DestinationChanged);
            WatchObject(value);
        }
        NotifyPropertyChanged(QStringLiteral("DestTableInfo"));
    }
    ScheduleRegeneration();
}

void TSQLiteVirtualTableEditor::SetSourceTableInfo(TSQLiteVirtualTableInfo *value)
{
    if (value == FSourceTableInfo)
        return;
    FSourceTableInfo = value;
    WatchObject(value);
    NotifyPropertyChanged(QStringLiteral("SourceTableInfo"));
}

void TSQLiteVirtualTableEditor::ObjectDestroyed(QObject *object)
{
    if (!object)
        return;
    if (object == FSourceTableInfo)
        FSourceTableInfo = nullptr;
    if (object == FDestTableInfo) {
        TNotifyPropertyChanged::RemoveObserverFrom(
            FDestTableInfo, TPropertyChangedEvent::FromMethod(this, &TSQLiteVirtualTableEditor::DestinationChanged));
        FDestTableInfo = nullptr;
    }
}

void TSQLiteVirtualTableEditor::DestinationChanged(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(sender);
    if (!FRegenerating && propertyName.compare(QLatin1String("GeneratedSQL"), Qt::CaseInsensitive) != 0)
        ScheduleRegeneration();
}

void TSQLiteVirtualTableEditor::Refresh()
{
    ScheduleRegeneration();
}

void TSQLiteVirtualTableEditor::ScheduleRegeneration()
{
    FAsync->DoLater(TThreadMethod(this, &TSQLiteVirtualTableEditor::Regenerate), TTaskOption::toIfNotQueued);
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
    sourceTableName.clear();
    const QList<TVirtualTableChange> changes = GetChanges();
    if (!FDestTableInfo || changes.isEmpty())
        return;
    const TObjectName destName = SplitObjectName(FDestTableInfo->TableName());
    const QString schema = SchemaNameOrMain(destName.Schema);
    if (FSourceTableInfo && changes == QList<TVirtualTableChange>{TVirtualTableChange::vtcRename}) {
        AddStatement(sql1, GetSavepointSQL(DesignSavepoint));
        AddStatement(sql1, GetRenameVirtualTableSQL(*FSourceTableInfo, destName.Name));
        AddStatement(sql2, GetReleaseSavepointSQL(DesignSavepoint));
        return;
    }
    AddStatement(sql1, GetSavepointSQL(DesignSavepoint));
    QString temporary;
    if (FSourceTableInfo) {
        const auto *model = qobject_cast<const TDLSQLiteMetadata *>(FSourceTableInfo->Owner());
        TDLSQLiteDatabase *database = model ? model->Database() : nullptr;
        temporary =
            database ? database->SchemaQueries().GetUniqueTableName(schema, TempTableStem) : TempTableStem + u'1';
        AddStatement(sql1, GetRenameVirtualTableSQL(*FSourceTableInfo, temporary));
        sourceTableName = QuoteObjectName(schema, temporary);
    }
    AddStatement(sql1, GetCreateVirtualTableSQL(*FDestTableInfo));
    if (FSourceTableInfo) {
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
    {
        FRegenerating = true;
        const auto done = qScopeGuard([this] { FRegenerating = false; });
        FDestTableInfo->SetChangeScript(sql.join(QString()));
        FDestTableInfo->SetChangeScript1(first.join(QString()));
        FDestTableInfo->SetChangeScript2(second.join(QString()));
        FDestTableInfo->SetOldTableName(sourceTableName);
    }
    SetModified(!FSourceTableInfo || !ObjectsEqual(FSourceTableInfo, FDestTableInfo));
}

} // namespace Tallowin
