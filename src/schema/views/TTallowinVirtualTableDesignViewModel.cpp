/*
 * Feeds a virtual table and its edited copy to their editor and applies the change, moving the
 * rows when the table has to be recreated. EditorApply tells the two cases apart by OldTableName:
 * empty means one script, otherwise ChangeScript1, the statement from CarryOverSQL and
 * ChangeScript2 run in turn. CarryOverSQL queries the columns of both tables, so it can only be
 * called while the old and the new one exist side by side.
 */
#include "schema/views/TTallowinVirtualTableDesignViewModel.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "foundation/TallowinAssert.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteTableEditor.h"
#include "schema/TSQLiteVirtualTableEditor.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

TTallowinVirtualTableDesignViewModel::TTallowinVirtualTableDesignViewModel(QObject *parent)
    : TTallowinDesignPageViewModel(parent), FVirtualTableEditor(std::make_unique<TSQLiteVirtualTableEditor>())
{
    FollowEditor(*FVirtualTableEditor);
}

// The editor's full type is known only here, and deleting it through the unique_ptr needs that.
TTallowinVirtualTableDesignViewModel::~TTallowinVirtualTableDesignViewModel() = default;

void TTallowinVirtualTableDesignViewModel::SetSource(TSQLiteVirtualTableInfo *value)
{
    ChangeObject(
        FSource, value, [this](TSQLiteVirtualTableInfo *table) { FVirtualTableEditor->SetSourceTableInfo(table); },
        QStringLiteral("Source"));
}

void TTallowinVirtualTableDesignViewModel::SetTarget(TSQLiteVirtualTableInfo *value)
{
    ChangeObject(
        FTarget, value, [this](TSQLiteVirtualTableInfo *table) { FVirtualTableEditor->SetDestTableInfo(table); },
        QStringLiteral("Target"));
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
    SetSource(TakeCurrentObject<TSQLiteVirtualTableInfo>());
}

QString TTallowinVirtualTableDesignViewModel::CarryOverSQL(TDLSQLiteDatabase *database, TSQLiteVirtualTableInfo *info)
{
    if (!database || !info)
        return QString();
    const QString tableName = info->TableName();
    const QString target = QuoteQualifiedName(tableName);
    // The arguments are lowercased first, so Content= matches too. For main.Docs the statement
    // inserts into main.Docs but names Docs alone as the column, since full-text tables take
    // commands through a column named like the table.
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
    // Names are matched without regard to case, as SQLite does. Old columns Title, Body and new
    // columns body, Author give just Body, in the old spelling; Author is not filled from the old
    // table.
    for (const QString &column : oldColumns)
        if (newColumns.contains(column, Qt::CaseInsensitive) &&
            column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
            copied.append(QuoteIdentifier(column));
    if (copied.isEmpty())
        return QString();
    const QString columns = copied.join(QStringLiteral(", "));
    // The same list serves INSERT and SELECT, which keeps the columns paired. One arg call fills
    // all the places, so a name holding %1 is not taken for a placeholder.
    return QStringLiteral("INSERT INTO %1(%2)\r\nSELECT %2 FROM %3;").arg(target, columns, info->OldTableName());
}

void TTallowinVirtualTableDesignViewModel::EditorApply(QObject *sender, QObject *source, QObject *target)
{
    Q_UNUSED(sender);
    Q_UNUSED(source);
    auto *info = qobject_cast<TSQLiteVirtualTableInfo *>(target);
    TALLOWIN_ASSERT(info, return );
    const QString script = info->ChangeScript();
    TDLSQLiteMetadata *model = ApplyModel(*info, script);
    if (!model)
        return;
    TDLSQLiteDatabase &database = *model->Database();
    const QString tableName = info->TableName();
    const QString failureName = FSource ? QString(FSource->TableName()) : tableName;
    const bool renamed = failureName.compare(tableName, Qt::CaseInsensitive) != 0;
    const TUpdateScope<TDLSQLiteMetadata> update(*model);
    QString logged;
    try {
        // A table that is not recreated needs no rows moved, and its script runs in one piece.
        if (!info->OldTableName().isEmpty()) {
            // The log text is set before each run, so a failure can show what was being attempted.
            logged = info->ChangeScript1();
            database.Execute(info->ChangeScript1());
            // Must follow ChangeScript1: before it the old table does not yet bear OldTableName
            // and the new columns cannot be read.
            const QString carryOver = CarryOverSQL(&database, info);
            logged += carryOver + QStringLiteral("\r\n") + info->ChangeScript2();
            // With no shared columns there is nothing to execute, and the new table starts without
            // rows; ChangeScript2 runs all the same.
            if (!carryOver.isEmpty())
                database.Execute(carryOver);
            database.Execute(info->ChangeScript2());
        } else {
            logged = script;
            database.Execute(script);
        }
    } catch (const ECustomException &error) {
        // If the column queries fail, the text passed on holds only ChangeScript1; if the
        // carry-over fails, it already includes ChangeScript2, which has not run.
        ApplyFailed(*model, FSource, failureName, logged, error, renamed);
    }
    // Reached only when every part succeeded, provided ApplyFailed does not return. What is
    // recorded is the text as run, with the generated carry-over statement, not the script first
    // read from the target.
    RecordScript(*model, FSource, tableName, logged + ApplyResultComment(QString()));
}

} // namespace Tallowin
