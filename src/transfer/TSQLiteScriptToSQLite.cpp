#include "transfer/TSQLiteScriptToSQLite.h"

#include "foundation/BusyCursor.h"
#include "foundation/TBuffer.h"
#include "foundation/TallowinAssert.h"
#include "sql/SplitSQLScript.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "transfer/TSQLiteDestinationFrame.h"

#include <QIODevice>

namespace Tallowin {

QStringList SplitScriptUncached(const QString &text)
{
    return SplitSQLScriptUncached(text);
}

TSQLiteScriptToSQLite::TSQLiteScriptToSQLite(QObject *parent) : TDataMigrationService(parent)
{
    CreateOptions();
}

TSQLiteScriptToSQLite::~TSQLiteScriptToSQLite() = default;

const QMetaObject *TSQLiteScriptToSQLite::GetOptionsClass() const
{
    return &TSQLiteScriptToSQLiteOptions::staticMetaObject;
}

const QMetaObject *TSQLiteScriptToSQLite::SourceClass() const
{
    return &QIODevice::staticMetaObject;
}

const QMetaObject *TSQLiteScriptToSQLite::DestClass() const
{
    return &TDLSQLiteDatabase::staticMetaObject;
}

TSQLiteScriptToSQLiteOptions *TSQLiteScriptToSQLite::Options() const
{
    auto *options = qobject_cast<TSQLiteScriptToSQLiteOptions *>(TDataMigrationService::Options());
    TALLOWIN_ASSERT(options != nullptr, return nullptr);
    return options;
}

QIODevice *TSQLiteScriptToSQLite::SourceStream() const
{
    return qobject_cast<QIODevice *>(Source());
}

void TSQLiteScriptToSQLite::SetSourceStream(QIODevice *value)
{
    SetSource(value);
}

TDLSQLiteDatabase *TSQLiteScriptToSQLite::DestDatabase() const
{
    return qobject_cast<TDLSQLiteDatabase *>(Dest());
}

void TSQLiteScriptToSQLite::SetDestDatabase(TDLSQLiteDatabase *value)
{
    SetDest(value);
}

void TSQLiteScriptToSQLite::InitGlobalOptions()
{
    Options()->SetUseTransaction(true);
}

void TSQLiteScriptToSQLite::Execute()
{
    TDestinationFrameOptions frameOptions;
    frameOptions.UseTransaction = Options()->UseTransaction();
    frameOptions.HideExceptions = Options()->HideExceptions();
    frameOptions.LogSkippedSummary = false;
    TSQLiteDestinationFrame frame(*this, *DestDatabase(), frameOptions);
    frame.Run([this] { RunScript(); });
}

void TSQLiteScriptToSQLite::RunScript()
{
    SetAborted(false);
    const TBusyCursorScope busy;
    if (SourceStream()->size() < WholeScriptLimit)
        RunWholeScript();
    else
        RunScriptInChunks();
}

void TSQLiteScriptToSQLite::ExecuteStatement(const QString &sql)
{
    DestDatabase()->ExecuteScriptStatement(sql);
}

// The text is split exactly as it was decoded: line breaks inside literals stay as they are.
// Both paths decode through the same reader, so a byte-order mark is handled alike.
void TSQLiteScriptToSQLite::RunWholeScript()
{
    FLastReadingPath = TReadingPath::Whole;
    QStringList statements;
    {
        TStringBuffer reader(*SourceStream(), Options()->Encoding().value_or(TEncoding::UTF8()));
        QString text;
        QString chunk(ChunkCharacters, QChar());
        for (qsizetype read = reader.ReadBuffer(chunk); read > 0; read = reader.ReadBuffer(chunk))
            text.append(QStringView(chunk).left(read));
        statements = SplitScriptUncached(text);
    }
    const int count = static_cast<int>(statements.size());
    for (int index = 0; index < count; ++index) {
        ExecuteStatement(statements.at(index));
        DoProgress(index + 1, count);
        if (CheckAborted())
            break;
    }
}

// Invariant: pending holds the text read but not yet run, from the start of a statement on; it
// may be incomplete. Only the last statement of a split can be incomplete, so every other one
// runs at once and the last waits for the next chunk (or the end of the stream).
void TSQLiteScriptToSQLite::RunScriptInChunks()
{
    FLastReadingPath = TReadingPath::Chunked;
    QIODevice &stream = *SourceStream();
    const qint64 size = stream.size();
    TStringBuffer reader(stream, Options()->Encoding().value_or(TEncoding::UTF8()));
    QString chunk(ChunkCharacters, QChar());
    QString pending;
    qsizetype read = 0;
    do {
        read = reader.ReadBuffer(chunk);
        if (read > 0) {
            pending.append(QStringView(chunk).left(read));
            QStringList statements = SplitScriptUncached(pending);
            for (qsizetype index = 0; index + 1 < statements.size(); ++index)
                ExecuteStatement(statements.at(index));
            if (!statements.isEmpty())
                pending = statements.takeLast();
        } else if (!pending.trimmed().isEmpty()) {
            ExecuteStatement(pending);
            pending.clear();
        }
        if (size > 0)
            DoProgress(static_cast<int>((qint64(stream.pos() + 1) * 1000) / size), 1000);
    } while (!CheckAborted() && read > 0);
}

} // namespace Tallowin
