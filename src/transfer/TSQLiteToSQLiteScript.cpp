#include "transfer/TSQLiteToSQLiteScript.h"

#include "datasets/TDLDataSet.h"
#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "foundation/TallowinAssert.h"
#include "platform/dataaccess/TField.h"
#include "schema/SQLGeneration.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/TSQLBuilder.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "transfer/TSQLiteDestinationFrame.h"

#include <QIODevice>

namespace Tallowin {

namespace {

QString ForeignKeysSQL(const QString &value)
{
    return GetPragmaSQL(QString(), QStringLiteral("foreign_keys"), value);
}

} // namespace

TSQLiteToSQLiteScript::TSQLiteToSQLiteScript(QObject *parent) : TSQLiteToSQLite(parent)
{
    // The base constructor has already made options, but of its own class, as virtual calls do not
    // reach this class from there. Without this second call the cast in Options() would fail.
    CreateOptions();
}

TSQLiteToSQLiteScript::~TSQLiteToSQLiteScript() = default;

const QMetaObject *TSQLiteToSQLiteScript::GetOptionsClass() const
{
    return &TSQLiteToSQLiteScriptOptions::staticMetaObject;
}

const QMetaObject *TSQLiteToSQLiteScript::DestClass() const
{
    return &QIODevice::staticMetaObject;
}

// Hides the base method and does not override it: base code still calls its own Options() and sees
// the same object through the base type.
TSQLiteToSQLiteScriptOptions *TSQLiteToSQLiteScript::Options() const
{
    auto *options = qobject_cast<TSQLiteToSQLiteScriptOptions *>(TDataMigrationService::Options());
    TALLOWIN_ASSERT(options != nullptr, return nullptr);
    return options;
}

// Null when Dest is unset or not a QIODevice. The writing methods use it directly, so an open,
// writable device must be set before a run.
QIODevice *TSQLiteToSQLiteScript::DestStream() const
{
    return qobject_cast<QIODevice *>(Dest());
}

void TSQLiteToSQLiteScript::SetDestStream(QIODevice *value)
{
    SetDest(value);
}

// --- writing ---

void TSQLiteToSQLiteScript::WriteText(const QString &text)
{
    if (text.isEmpty())
        return;
    // UTF-8 stands in only for callers outside Execute, which insists on a chosen encoding.
    const QByteArray bytes = Options()->Encoding().value_or(TEncoding::UTF8()).Encode(text);
    QIODevice *stream = DestStream();
    // A partial write counts as a failure too, as the script would be cut off in the middle of a
    // statement.
    if (stream->write(bytes) != bytes.size())
        throw ECustomException(QStringLiteral("Could not write the script: ") + stream->errorString());
}

void TSQLiteToSQLiteScript::WriteLine(const QString &text)
{
    // Line ends are CR LF on every platform.
    WriteText(text + QStringLiteral("\r\n"));
}

void TSQLiteToSQLiteScript::WriteComment(const QString &text)
{
    if (Options()->IncludeComments())
        WriteLine(QStringLiteral("/* ") + text + QStringLiteral(" */"));
}

void TSQLiteToSQLiteScript::WritePreamble()
{
    const QByteArray preamble = Options()->Encoding().value_or(TEncoding::UTF8()).Preamble();
    // An encoding without a preamble adds nothing to the stream.
    if (preamble.isEmpty())
        return;
    QIODevice *stream = DestStream();
    if (stream->write(preamble) != preamble.size())
        throw ECustomException(QStringLiteral("Could not write the script: ") + stream->errorString());
}

void TSQLiteToSQLiteScript::BeginBlock(const QString &comment)
{
    // The blank line is written even with IncludeComments off, so blocks stay apart.
    WriteLine();
    WriteComment(comment);
}

// --- the run ---

// The script, in order: the preamble; the disable comment and pragma; the begin block; the
// database properties; per object, pass by pass, the drop, structure, row and trigger blocks;
// the commit block; the enable block, which is written also after a failure or an abort.
void TSQLiteToSQLiteScript::Execute()
{
    TSQLiteToSQLiteScriptOptions *options = Options();
    // Checked before the first byte goes out, so a missing encoding leaves the stream untouched.
    TALLOWIN_ASSERT(options->Encoding().has_value(), return );
    const bool settled = SortObjectOptions();
    // Clears the flag of an earlier aborted run, which would make the passes leave at once.
    SetAborted(false);
    try {
        if (options->WriteEncodingPreamble())
            WritePreamble();
        WriteComment(QStringLiteral("Disable foreign keys"));
        ExecuteSQL(ForeignKeysSQL(QStringLiteral("off")));
        {
            // Writes the enable block when the inner braces close: after the commit on the normal
            // path, and during unwinding when a step throws.
            TClosingScope enable([this] {
                BeginBlock(QStringLiteral("Enable foreign keys"));
                ExecuteSQL(ForeignKeysSQL(QStringLiteral("on")));
            });
            if (options->UseTransaction()) {
                BeginBlock(QStringLiteral("Begin transaction"));
                ExecuteSQL(GetBeginSQL());
            }
            // An abort returns normally from here, so the commit is still written and the script
            // keeps what was done up to then.
            TransferObjects(settled);
            if (options->UseTransaction()) {
                BeginBlock(QStringLiteral("Commit transaction"));
                ExecuteSQL(GetCommitSQL());
            }
        }
        LogSkippedSummary();
        DoTransferComplete();
    } catch (const std::exception &error) {
        // The boundary of a run: every failure is reported through the error event.
        DoTransferError(MigrationErrorMessage(error));
        if (!options->HideExceptions())
            throw;
    }
}

void TSQLiteToSQLiteScript::ExecuteSQL(const QString &sql)
{
    WriteLine(EnsureTrailingSemicolon(sql));
}

// Builds the field list and the text up to "VALUES(" once, and returns early while nothing they
// depend on has changed.
void TSQLiteToSQLiteScript::PrepareInsert(TDLDataSet &dataSet, const QString &tableName)
{
    // Row ids force a column list, because SQLite takes a value for the row id only where the
    // insert names that column.
    const bool columnList = Options()->PreserveRowID() || Options()->IncludeColumnList();
    const QString quotePair = IdentifierQuotePair();
    // Everything the kept text is made from is compared, including the keyword case and quote
    // pair, which are set outside this class. A new setting that alters the text must be added
    // here. An empty field list means nothing is prepared.
    if (!FInsertFields.empty() && FInsertDataSet == &dataSet && FInsertTable == tableName &&
        FInsertColumnList == columnList && FInsertKeywordCase == int(TSQLBuilder::KeywordCase()) &&
        FInsertQuotePair == quotePair)
        return;
    FInsertFields.clear();
    for (const auto &field : dataSet.Fields()) {
        // The pointers belong to the dataset and are valid only while it lives.
        if (field->Visible())
            FInsertFields.push_back(field.get());
    }
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("INSERT INTO "));
    builder.AppendIdentifier(tableName);
    if (columnList) {
        builder.Append(QStringLiteral("("));
        for (size_t index = 0; index < FInsertFields.size(); ++index) {
            if (index > 0)
                builder.Append(QStringLiteral(", "));
            builder.AppendIdentifier(FInsertFields[index]->FieldName());
        }
        builder.Append(QStringLiteral(")"));
    }
    builder.AppendKeyword(QStringLiteral(" VALUES("));
    // For table t with the fields rowid and a, quoting aside: "INSERT INTO t(rowid, a) VALUES(".
    FInsertStart = builder.ToString();
    FInsertTable = tableName;
    FInsertDataSet = &dataSet;
    FInsertColumnList = columnList;
    FInsertKeywordCase = int(TSQLBuilder::KeywordCase());
    FInsertQuotePair = quotePair;
}

void TSQLiteToSQLiteScript::InsertRecord(TDLDataSet &dataSet, const QString &tableName)
{
    PrepareInsert(dataSet, tableName);
    FLine = FInsertStart;
    for (size_t index = 0; index < FInsertFields.size(); ++index) {
        TField *field = FInsertFields[index];
        if (index > 0)
            FLine += QLatin1StringView(", ");
        // Asked for before the literal is made, so that it is built from the whole value.
        dataSet.RequestFullData(field);
        // The line has not reached the stream yet, so a value that cannot be written leaves no
        // half statement behind.
        if (!FLiterals.Append(field, FLine))
            throw ECustomException(QStringLiteral("Cannot write the value of field ") + field->FieldName());
    }
    // The statement ends with its semicolon already: the line ExecuteSQL would write.
    FLine += QLatin1StringView(");\r\n");
    // With the field values 1 and 2 the line ends in "VALUES(1, 2);" and a line break.
    WriteText(FLine);
}

// --- the steps: a blank line and a comment, then the statements ---

void TSQLiteToSQLiteScript::WriteDatabaseProperties()
{
    BeginBlock(QStringLiteral("Database properties"));
    TSQLiteToSQLite::WriteDatabaseProperties();
}

void TSQLiteToSQLiteScript::EmptyTable(const TSQLiteTableInfo &table)
{
    // Tested before the heading, which would otherwise stand in the script with no statement under
    // it.
    if (!Options()->EmptyDestination())
        return;
    BeginBlock(QStringLiteral("Empty table ") + QuoteQualifiedName(table.Name()));
    TSQLiteToSQLite::EmptyTable(table);
}

void TSQLiteToSQLiteScript::DropTable(const TSQLiteTableInfo &table)
{
    BeginBlock(QStringLiteral("Drop table ") + QuoteQualifiedName(table.Name()));
    TSQLiteToSQLite::DropTable(table);
}

// When the order was not settled this runs twice for a table, so its structure heading appears
// twice, with a drop block before the second.
void TSQLiteToSQLiteScript::CreateTable(const TSQLiteTableInfo &table, bool columnsOnly)
{
    BeginBlock(QStringLiteral("Table structure ") + QuoteQualifiedName(table.Name()));
    TSQLiteToSQLite::CreateTable(table, columnsOnly);
}

void TSQLiteToSQLiteScript::CreateTableTriggers(const TSQLiteTableInfo &table)
{
    // The same condition as in the base step, so a table without triggers gets no heading.
    if (table.Triggers() != nullptr && table.Triggers()->Count() > 0)
        BeginBlock(QStringLiteral("Table triggers ") + QuoteQualifiedName(table.Name()));
    TSQLiteToSQLite::CreateTableTriggers(table);
}

void TSQLiteToSQLiteScript::DropView(const TSQLiteViewInfo &view)
{
    BeginBlock(QStringLiteral("Drop view ") + QuoteQualifiedName(view.Name()));
    TSQLiteToSQLite::DropView(view);
}

void TSQLiteToSQLiteScript::CreateView(const TSQLiteViewInfo &view)
{
    BeginBlock(QStringLiteral("View structure ") + QuoteQualifiedName(view.Name()));
    TSQLiteToSQLite::CreateView(view);
}

void TSQLiteToSQLiteScript::CreateViewTriggers(const TSQLiteViewInfo &view)
{
    // Mirrors the test in the base step, so the heading and the statements appear together or not
    // at all.
    if (view.Triggers() != nullptr && view.Triggers()->Count() > 0)
        BeginBlock(QStringLiteral("View triggers ") + QuoteQualifiedName(view.Name()));
    TSQLiteToSQLite::CreateViewTriggers(view);
}

void TSQLiteToSQLiteScript::EmptyVirtualTable(const TSQLiteVirtualTableInfo &table)
{
    // As with ordinary tables, no heading is written when nothing will be emptied.
    if (!Options()->EmptyDestination())
        return;
    BeginBlock(QStringLiteral("Empty virtual table ") + QuoteQualifiedName(table.Name()));
    TSQLiteToSQLite::EmptyVirtualTable(table);
}

void TSQLiteToSQLiteScript::DropVirtualTable(const TSQLiteVirtualTableInfo &table)
{
    BeginBlock(QStringLiteral("Drop virtual table ") + QuoteQualifiedName(table.Name()));
    TSQLiteToSQLite::DropVirtualTable(table);
}

void TSQLiteToSQLiteScript::CreateVirtualTable(const TSQLiteVirtualTableInfo &table)
{
    BeginBlock(QStringLiteral("Virtual table structure ") + QuoteQualifiedName(table.Name()));
    TSQLiteToSQLite::CreateVirtualTable(table);
}

// Emptying the field list is enough to make PrepareInsert start afresh, even if the new dataset
// has the same address and table name as the last.
void TSQLiteToSQLiteScript::CopyTableData(const QString &sourceTableName, const QString &destTableName)
{
    // A table's rows come from a dataset of its own, which may take the place of the last one.
    FInsertFields.clear();
    WriteLine();
    if (Options()->IncludeComments()) {
        // This count is made for the comment alone; the base step makes its own for progress.
        const int count = SourceDatabase()->GetRecordCount(
            QStringLiteral("select * from %1").arg(QuoteQualifiedName(sourceTableName)));
        WriteComment(
            QStringLiteral("Table data %1 Record count: %2").arg(QuoteQualifiedName(destTableName)).arg(count));
    }
    TSQLiteToSQLite::CopyTableData(sourceTableName, destTableName);
}

} // namespace Tallowin
