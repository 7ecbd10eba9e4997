#include "datasets/TRecordCountThread.h"

#include "datasets/TRecordCountMailbox.h"
#include "foundation/QueueGuard.h"
#include "foundation/TMainThreadQueue.h"
#include "foundation/TQeltTaskPool.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDynamicLibrary.h"
#include "sqlite/TLockWatch.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TStatementGuards.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <limits>

#include <sqlite3.h>

namespace Tallowin {

namespace {

/// The count's own connection, closed when it goes.
struct TCountConnection
{
    explicit TCountConnection(TSQLite3Driver &driver) : Driver(&driver) {}
    ~TCountConnection()
    {
        if (DB)
            Driver->sqlite3_close(DB);
    }
    TCountConnection(const TCountConnection &) = delete;
    TCountConnection &operator=(const TCountConnection &) = delete;

    TSQLite3Driver *Driver = nullptr;
    sqlite3 *DB = nullptr;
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
    const int rc = conn.Driver->sqlite3_prepare_v2(conn.DB, text.constData(), -1, &stmt, nullptr);
    const TStatementGuard guard(*conn.Driver, stmt);
    if (rc != SQLITE_OK || !stmt)
        return false;
    bool ok = true;
    if (!boundText.isNull()) {
        const QByteArray value = boundText.toUtf8();
        ok = conn.Driver->sqlite3_bind_text(stmt, 1, value.constData(), value.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    if (ok) {
        const int stepped = conn.Driver->sqlite3_step(stmt);
        ok = stepped == SQLITE_ROW || stepped == SQLITE_DONE;
    }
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
    if (!request.Driver || !request.Driver->sqlite3_open_v2)
        return -1;
    TCountConnection conn(*request.Driver);
    if (!OpenAndAttach(conn, request))
        return -1;
    // The mailbox lets go of the handle before the connection closes, so an interrupt never
    // reaches a closed connection.
    mailbox.SetConnection(conn.Driver, conn.DB);
    const auto forget = qScopeGuard([&mailbox] { mailbox.SetConnection(nullptr, nullptr); });
    // The handler goes with the connection, which closes before the mailbox can go.
    if (conn.Driver->sqlite3_progress_handler)
        conn.Driver->sqlite3_progress_handler(conn.DB, 100, &AbandonedProgress, &mailbox);
    const QByteArray text = QStringLiteral("select count(*) from (%1)").arg(request.SQL).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = conn.Driver->sqlite3_prepare_v2(conn.DB, text.constData(), -1, &stmt, nullptr);
    const TStatementGuard statement(*conn.Driver, stmt);
    if (rc != SQLITE_OK || !stmt || conn.Driver->sqlite3_step(stmt) != SQLITE_ROW)
        return -1;
    const qint64 count = conn.Driver->sqlite3_column_int64(stmt, 0);
    return count >= 0 && count <= std::numeric_limits<qint32>::max() ? static_cast<int>(count) : -1;
}

void TRecordCountThread::Start(std::shared_ptr<TRecordCountMailbox> mailbox, TRecordCountRequest request)
{
    // An extra load of the library file keeps it loaded while the task runs, also when the
    // application switches to another library meanwhile.
    auto module = std::make_shared<TDynamicLibrary>();
    if (request.Driver && !request.Driver->DLLFileName().isEmpty())
        module->Open(request.Driver->DLLFileName());
    TQeltTaskPool::Run([mailbox = std::move(mailbox), request = std::move(request), module]() mutable {
        // The mailbox hears of the end on every way out, a failure included.
        const auto finished = qScopeGuard([&mailbox] { mailbox->Finished(); });
        int count = -1;
        try {
            count = Count(*mailbox, request);
        } catch (...) {
            // The boundary of the task: any failure is a count of -1, which the dataset answers
            // by counting at once.
            count = -1;
        }
        if (!mailbox->Abandoned()) {
            const QString sql = request.SQL;
            TMainThreadQueue::Queue(GuardQueuedProc([mailbox, sql, count] { mailbox->Deliver(sql, count); }));
        }
        request.Driver = nullptr;
        module.reset();
    });
}

} // namespace Tallowin
