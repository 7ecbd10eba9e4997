#include "schema/views/TTallowinVirtualTableDesignViewModel.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "foundation/TallowinAssert.h"
#include "schema/DesignApply.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteTableEditor.h"
#include "schema/TSQLiteVirtualTableEditor.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/TPropertyBinding.h"

namespace Tallowin {

TTallowinVirtualTableDesignViewModel::TTallowinVirtualTableDesignViewModel(QObject *parent)
    : TTallowinDesignPageViewModel(parent), FVirtualTableEditor(std::make_unique<TSQLiteVirtualTableEditor>())
{
    PropertyBinder().Add(FVirtualTableEditor.get(), QStringLiteral("Modified"), this, QStringLiteral("Modified"));
}

TTallowinVirtualTableDesignViewModel::~TTallowinVirtualTableDesignViewModel() = default;

void TTallowinVirtualTableDesignViewModel::SetSource(TSQLiteVirtualTableInfo *value)
{
    if (FSource == value)
        return;
    FSource = value;
    FVirtualTableEditor->SetSourceTableInfo(value);
    NotifyPropertyChanged(QStringLiteral("Source"));
}

void TTallowinVirtualTableDesignViewModel::SetTarget(TSQLiteVirtualTableInfo *value)
{
    if (FTarget == value)
        return;
    FTarget = value;
    FVirtualTableEditor->SetDestTableInfo(value);
    NotifyPropertyChanged(QStringLiteral("Target"));
}

const QMetaObject *TTallowinVirtualTableDesignViewModel::SourceClass() const
{
    return &TSQLiteVirtualTableInfo::staticMetaObject;
}

void TTallowinVirtualTableDesignViewModel::RefreshChangeScript()
{
    FVirtualTableEditor->Refresh();
}

void TTallowinVirtualTableDesignViewModel::CurrentObjectChanged()
{
    auto *table = qobject_cast<TSQLiteVirtualTableInfo *>(CurrentObject());
    if (table)
        RestoreLastScript(*table);
    SetSource(table);
}

QString TTallowinVirtualTableDesignViewModel::CarryOverSQL(TDLSQLiteDatabase *database, TSQLiteVirtualTableInfo *info)
{
    if (!database || !info)
        return QString();
    const QString tableName = info->TableName();
    const QString target = QuoteQualifiedName(tableName);
    if (info->ModuleArguments().toLower().contains(QLatin1String("content="))) {
        // An external-content full-text table reads its rows from the content table: the
        // rebuild command fills its index again, and no column is copied.
        return QStringLiteral("INSERT INTO %1(%2) VALUES('rebuild');")
            .arg(target, QuoteIdentifier(SplitObjectName(tableName).Name));
    }
    QStringList oldColumns;
    QStringList newColumns;
    database->SchemaQueries().GetDataFieldNamesFromTable(info->OldTableName(), oldColumns);
    database->SchemaQueries().GetDataFieldNamesFromTable(tableName, newColumns);
    QStringList copied;
    for (const QString &column : oldColumns)
        if (newColumns.contains(column, Qt::CaseInsensitive) &&
            column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
            copied.append(QuoteIdentifier(column));
    if (copied.isEmpty())
        return QString();
    const QString columns = copied.join(QStringLiteral(", "));
    return QStringLiteral("INSERT INTO %1(%2)\r\nSELECT %2 FROM %3;").arg(target, columns, info->OldTableName());
}

void TTallowinVirtualTableDesignViewModel::EditorApply(QObject *sender, QObject *source, QObject *target)
{
    Q_UNUSED(sender);
    Q_UNUSED(source);
    auto *info = qobject_cast<TSQLiteVirtualTableInfo *>(target);
    TALLOWIN_ASSERT(info, return );
    const QString script = info->ChangeScript();
    if (script.isEmpty())
        return;
    TDLSQLiteMetadata *model = ModelOf(*info);
    if (!model || !model->Database())
        return;
    TDLSQLiteDatabase &database = *model->Database();
    const QString tableName = info->TableName();
    const QString failureName = FSource ? QString(FSource->TableName()) : tableName;
    const bool renamed = failureName.compare(tableName, Qt::CaseInsensitive) != 0;
    const TUpdateScope<TDLSQLiteMetadata> update(*model);
    QString logged;
    try {
        if (!info->OldTableName().isEmpty()) {
            logged = info->ChangeScript1();
            database.Execute(info->ChangeScript1());
            const QString carryOver = CarryOverSQL(&database, info);
            logged += carryOver + QStringLiteral("\r\n") + info->ChangeScript2();
            if (!carryOver.isEmpty())
                database.Execute(carryOver);
            database.Execute(info->ChangeScript2());
        } else {
            logged = script;
            database.Execute(script);
        }
    } catch (const ECustomException &error) {
        RecordScript(*model, FSource, failureName, logged + ApplyResultComment(error.Message()));
        RollBackAndReleaseSavepoint(database, DesignSavepointName());
        const QString explanation = GetRenameFailureMessage(error.Message(), renamed);
        if (!explanation.isEmpty())
            throw ECustomException(explanation);
        throw;
    }
    RecordScript(*model, FSource, tableName, logged + ApplyResultComment(QString()));
}

} // namespace Tallowin
