/*
 * Feeds a table and its edited copy to a table editor and runs the change script that comes of it.
 * Selecting an object sets ReadOnly and Source; applying takes the script from the target, checks
 * foreign keys, runs it in update mode with the database settings remembered, and records the text
 * with its outcome. Restoring the quoting style is a second, separate run whose failure does not
 * undo the design change. The steps in EditorApply depend on their order: settings are read before
 * the script can change them, and scopes are opened only once nothing can be refused.
 */
#include "schema/views/TTallowinTableDesignViewModel.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "foundation/TallowinAssert.h"
#include "schema/DesignApply.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteTableEditor.h"
#include "schema/TSQLiteTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

TTallowinTableDesignViewModel::TTallowinTableDesignViewModel(QObject *parent)
    : TTallowinDesignPageViewModel(parent), FTableEditor(std::make_unique<TSQLiteTableEditor>())
{
    FollowEditor(*FTableEditor);
}

// Defined here because the header only declares TSQLiteTableEditor, and the unique_ptr needs the
// complete type to delete it.
TTallowinTableDesignViewModel::~TTallowinTableDesignViewModel() = default;

void TTallowinTableDesignViewModel::SetSource(TSQLiteTableInfo *value)
{
    ChangeObject(
        FSource, value, [this](TSQLiteTableInfo *table) { FTableEditor->SetSourceTableInfo(table); },
        QStringLiteral("Source"));
}

void TTallowinTableDesignViewModel::SetTarget(TSQLiteTableInfo *value)
{
    ChangeObject(
        FTarget, value, [this](TSQLiteTableInfo *table) { FTableEditor->SetDestTableInfo(table); },
        QStringLiteral("Target"));
}

void TTallowinTableDesignViewModel::SetReadOnly(bool value)
{
    if (FReadOnly == value)
        return;
    FReadOnly = value;
    NotifyPropertyChanged(QStringLiteral("ReadOnly"));
}

const QMetaObject *TTallowinTableDesignViewModel::SourceClass() const
{
    return &TSQLiteTableInfo::staticMetaObject;
}

void TTallowinTableDesignViewModel::RefreshChangeScript()
{
    FTableEditor->Refresh();
}

void TTallowinTableDesignViewModel::CurrentObjectChanged()
{
    TSQLiteTableInfo *table = TakeCurrentObject<TSQLiteTableInfo>();
    // Set before Source, so whoever reacts to the new Source already reads the right flag. With no
    // table it falls back to false.
    SetReadOnly(table && (table->IsShadow() || table->IsSystemTable()));
    SetSource(table);
}

void TTallowinTableDesignViewModel::EditorApply(QObject *sender, QObject *source, QObject *target)
{
    Q_UNUSED(sender);
    auto *info = qobject_cast<TSQLiteTableInfo *>(target);
    TALLOWIN_ASSERT(info, return );
    const QString script = info->ChangeScript();
    TDLSQLiteMetadata *model = ApplyModel(*info, script);
    if (!model)
        return;
    TDLSQLiteDatabase &database = *model->Database();
    const QString tableName = info->TableName();
    const TDesignPragmas pragmas = ReadDesignPragmas(database, SplitObjectName(tableName).Schema);

    // The table being rebuilt is the one in the database, under its present name: by the end of a
    // rename-and-rebuild no table references the new name any more.
    const auto *sourceTable = qobject_cast<const TSQLiteTableInfo *>(source);
    // Thrown before update mode and before any SQL runs, so a refusal leaves nothing to undo.
    // Without a source table there is no check.
    if (sourceTable && FTableEditor->ScriptRebuildsTable() &&
        RebuildBreaksForeignKeys(*model, sourceTable->TableName(), pragmas.ForeignKeys))
        throw ECustomException(ForeignKeyGuardMessage());

    // Failures are reported under the name the table had before the edit; a new table has only its
    // new one.
    const QString failureName = FSource ? QString(FSource->TableName()) : tableName;
    // Orders changed to Clients counts as a rename, Orders changed to orders does not.
    const bool renamed = failureName.compare(tableName, Qt::CaseInsensitive) != 0;
    // Only the recorded text loses the quoting comment; the script is executed with it.
    const QString shown = QString(script).remove(QuotingComment());
    // Destroyed in reverse: the settings go back before the model leaves update mode and reloads.
    const TUpdateScope<TDLSQLiteMetadata> update(*model);
    const TDesignPragmaScope restore(database, pragmas);
    try {
        database.Execute(script);
    } catch (const ECustomException &error) {
        // This call has to leave by an exception: if it returned, the script would be recorded
        // below as applied.
        ApplyFailed(*model, FSource, failureName, shown, error, renamed);
    }
    // PostApplyPart does not just build text: it runs the restore SQL here, after the design
    // script and while both scopes are still open.
    RecordScript(*model, FSource, tableName, shown + ApplyResultComment(QString()) + PostApplyPart(database));
}

QString TTallowinTableDesignViewModel::PostApplyPart(TDLSQLiteDatabase &database)
{
    QStringList sql;
    FTableEditor->GetPostApplySQL(sql);
    // Joined with nothing in between, so each entry must bring its own statement ending. Blank
    // text means there is nothing to run or log.
    const QString restore = sql.join(QString());
    if (restore.trimmed().isEmpty())
        return QString();
    QString part = QStringLiteral("\r\n-- The change script above has been applied. Now the quoting style has to be\r\n"
                                  "-- restored in the CREATE statements SQLite rewrote while applying it:\r\n\r\n") +
                   restore;
    try {
        database.Execute(restore);
        part += ApplyResultComment(QString());
    } catch (const ECustomException &error) {
        // The design change itself stays applied; only the logged text tells of the failed restore.
        RollBackAndReleaseSavepoint(database, QuotingSavepointName());
        part += ApplyResultComment(error.Message());
    }
    return part;
}

} // namespace Tallowin
