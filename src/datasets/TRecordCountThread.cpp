#include "datasets/TRecordCountThread.h"

#include "datasets/TRecordCountMailbox.h"
#include "foundation/CrashGuard.h"
#include "foundation/TMainThreadQueue.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDynamicLibrary.h"
#include "sqlite/TLockWatch.h"
#include "sqlite/TSQLite3Driver.h"

#include <QFileInfo>

#include <limits>
#include <thread>

#include <sqlite3.h>

namespace Tallowin {

namespace {

struct TCountConnection
{
    TSQLite3Driver *Driver = nullptr;
    sqlite3 *DB = nullptr;
    sqlite3_stmt *Stmt = nullptr;
};

int AbandonedProgress(void *context)
{
    // Runs inside the engine: never let an exception through.
    try {
        return static_cast<TRecordCountMailbox *>(context)->Abandoned() ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

/// Runs one statement; the file name, when given, is bound as parameter 1.
bool RunStatement(TCountConnection &conn, const QString &sql, const QString &boundText)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (conn.Driver->sqlite3_prepare_v2(conn.DB, text.constData(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        if (stmt)
            conn.Driver->sqlite3_finalize(stmt);
        return false;
    }
    bool ok = true;
    if (!boundText.isNull()) {
        const QByteArray value = boundText.toUtf8();
        ok = conn.Driver->sqlite3_bind_text(stmt, 1, value.constData(), value.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    if (ok) {
        const int rc = conn.Driver->sqlite3_step(stmt);
        ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    }
    conn.Driver->sqlite3_finalize(stmt);
    return ok;
}

bool OpenAndAttach(TCountConnection &conn, const TRecordCountRequest &request)
{
    QString mainFile = request.FileName;
    for (const QString &entry : request.Databases) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0 && entry.left(eq).compare(QLatin1String("main"), Qt::CaseInsensitive) == 0)
            mainFile = entry.mid(eq + 1);
    }
    const QByteArray fileName = mainFile.toUtf8();
    if (conn.Driver->sqlite3_open_v2(fileName.constData(), &conn.DB, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    for (const QString &entry : request.Databases) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = entry.left(eq);
        const QString file = entry.mid(eq + 1);
        if (name.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0 || file.isEmpty())
            continue;
        // The file name is bound, not written into the statement.
        if (!RunStatement(conn, QStringLiteral("attach ? as %1").arg(QuoteIdentifier(name)), file))
            return false;
    }
    return true;
}

} // namespace

int TRecordCountThread::Count(TRecordCountMailbox &mailbox, const TRecordCountRequest &request)
{
    TLockHoldScope hold(QFileInfo(request.FileName).fileName(), QStringLiteral("counting rows"));
    TCountConnection conn;
    conn.Driver = request.Driver;
    if (!conn.Driver || !conn.Driver->sqlite3_open_v2)
        return -1;
    int result = -1;
    if (OpenAndAttach(conn, request)) {
        mailbox.SetConnection(conn.Driver, conn.DB);
        if (conn.Driver->sqlite3_progress_handler)
            conn.Driver->sqlite3_progress_handler(conn.DB, 100, &AbandonedProgress, &mailbox);
        const QByteArray text = QStringLiteral("select count(*) from (%1)").arg(request.SQL).toUtf8();
        if (conn.Driver->sqlite3_prepare_v2(conn.DB, text.constData(), -1, &conn.Stmt, nullptr) == SQLITE_OK &&
            conn.Stmt && conn.Driver->sqlite3_step(conn.Stmt) == SQLITE_ROW) {
            const qint64 count = conn.Driver->sqlite3_column_int64(conn.Stmt, 0);
            if (count >= 0 && count <= std::numeric_limits<qint32>::max())
                result = static_cast<int>(count);
        }
    }
    if (conn.Stmt)
        conn.Driver->sqlite3_finalize(conn.Stmt);
    mailbox.SetConnection(nullptr, nullptr);
    if (conn.DB) {
        if (conn.Driver->sqlite3_progress_handler)
            conn.Driver->sqlite3_progress_handler(conn.DB, 0, nullptr, nullptr);
        conn.Driver->sqlite3_close(conn.DB);
    }
    return result;
}

void TRecordCountThread::Start(std::shared_ptr<TRecordCountMailbox> mailbox, TRecordCountRequest request)
{
    // An extra load of the library file keeps it loaded while the thread lives, also when the
    // application switches to another library meanwhile.
    auto module = std::make_shared<TDynamicLibrary>();
    if (request.Driver && !request.Driver->DLLFileName().isEmpty())
        module->Open(request.Driver->DLLFileName());
    std::thread([mailbox = std::move(mailbox), request = std::move(request), module]() mutable {
        GuardThreadStack();
        int count = -1;
        try {
            count = Count(*mailbox, request);
        } catch (...) {
            count = -1;
        }
        if (!mailbox->Abandoned()) {
            const QString sql = request.SQL;
            TMainThreadQueue::Queue(GuardQueuedProc([mailbox, sql, count] { mailbox->Deliver(sql, count); }));
        }
        mailbox->Finished();
        request.Driver = nullptr;
        module.reset();
    }).detach();
}

} // namespace Tallowin
