/*
 * Runs the statements that the recover extension emits for a damaged source on a freshly created
 * destination. SQLiteRecover chooses the target and gives the verdict, and Recover sets up both
 * connections and hands over to RunExtension. Its step loop is what drives everything: the
 * extension calls back from inside a step, and StatementCallback, HandleStatement and
 * ExecuteStatement run that one statement through FDest, which is set only while Recover runs.
 * FAborted travels with every log line and is polled between statements, while FErrorMessage holds
 * only a failure of the extension itself, not of single statements.
 */
#include "maintenance/TSQLiteRecover.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "maintenance/RebuildSupport.h"
#include "maintenance/TSalvageConnection.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <sqlite3.h>

namespace Tallowin {

namespace {

constexpr qint64 ProgressStep = 1000;
// Applies separately to failed statements and to objects already present, so a run lists up to 20
// of each.
constexpr qint64 ListedProblems = 20;
// What the extension's statement callback answers.
constexpr int GoOn = 0;
constexpr int Abort = 4;
// The extension's options.
constexpr int LostAndFoundOption = 1;
constexpr int FreelistCorruptOption = 2;
constexpr int RowIDsOption = 3;

// Keeps a multi-line CREATE statement to a single log line; a "\r\n" pair becomes two spaces.
QString OneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

TSQLiteRecover::~TSQLiteRecover() = default;

void TSQLiteRecover::Send(const QString &text)
{
    SendLogLine(Callback, text, FAborted);
}

void TSQLiteRecover::Log(const QString &text)
{
    // Ends the progress line, so that the next progress text starts a new line instead of
    // replacing this message.
    FProgressPending = false;
    Send(text);
}

void TSQLiteRecover::LogProgress(const QString &text)
{
    // The placeholder gives "\b" something to replace; without it the first progress text would
    // overwrite the last real message. Statements 1000 and 2000 with no message between them send
    // " ", then two "\b" texts that share one line.
    if (!FProgressPending)
        Log(QStringLiteral(" "));
    Send(u'\b' + text);
    FProgressPending = true;
}

void TSQLiteRecover::SQLiteRecover(TSQLite3Driver &driver, const QString &sourceFileName, const QString &destFileName,
                                   const QByteArray &encryptionKey, bool inPlace)
{
    // Only the stop flag is reset here; Recover clears the counters and the error text.
    FAborted = false;
    FSQLite3Driver = &driver;
    // The capability decides, never a version: a library of any version may be built without it.
    if (!driver.sqlite3drv_supports_recover())
        throw ECustomException(QStringLiteral("This SQLite library was built without the recover extension."));

    if (!inPlace) {
        Recover(sourceFileName, destFileName, encryptionKey);
        // A stop is tested first and takes precedence over an error. Failed statements do not
        // enter the verdict; they appear in the counts that Recover logs.
        if (FAborted) {
            Log(QStringLiteral("Recovery aborted!"));
        } else if (!FErrorMessage.isEmpty()) {
            // A recovery the extension broke off never reports success.
            Log(QStringLiteral("Recovery failed."));
            Log(QStringLiteral("What could be recovered has been saved to ") + destFileName);
        } else {
            Log(QStringLiteral("Recovery successful!"));
        }
        return;
    }

    const TRebuiltFiles files = TRebuiltFiles::Beside(sourceFileName, QStringLiteral(".recovered"));
    // Both connections are local to Recover, so they are gone before the files are swapped below.
    Recover(sourceFileName, files.Temporary, encryptionKey);
    if (FAborted || !FErrorMessage.isEmpty()) {
        Log(FAborted ? QStringLiteral("Recovery was stopped, so the database has been left as it was.")
                     : QStringLiteral("Recovery failed, so the database has been left as it was."));
        Log(QStringLiteral("What could be recovered has been saved to ") + files.Temporary);
        return;
    }
    // Statements that failed may have taken rows with them; the original stays beside the result.
    if (CloseAndSwap(
            files, QStringLiteral("recovered"), FFailed > 0, [this](const QString &text) { Log(text); },
            [this] {
                if (BeforeRecover)
                    BeforeRecover(this);
            },
            [this] {
                if (AfterRecover)
                    AfterRecover(this);
            }))
        Log(FAborted ? QStringLiteral("Recovery aborted!") : QStringLiteral("Recovery successful!"));
}

void TSQLiteRecover::Recover(const QString &sourceFileName, const QString &destFileName,
                             const QByteArray &encryptionKey)
{
    FStatements = 0;
    FFailed = 0;
    FAlreadyThere = 0;
    FProgressPending = false;
    FErrorMessage.clear();

    TSalvageConnection source(*FSQLite3Driver, sourceFileName, encryptionKey);
    int autoVacuum = 0;
    int pageSize = 4096;
    QString encoding = QStringLiteral("UTF-8");
    try {
        // All three values are read before any is taken over, so the destination never gets a
        // mixture. If page_size gives 8192 but encoding throws, the database is still created with
        // 4096 and UTF-8.
        const int readAutoVacuum = static_cast<int>(source.IntegerValue(QStringLiteral("pragma auto_vacuum")));
        const int readPageSize = static_cast<int>(source.IntegerValue(QStringLiteral("pragma page_size")));
        const QString readEncoding = source.StringValue(QStringLiteral("pragma encoding"));
        autoVacuum = readAutoVacuum;
        pageSize = readPageSize;
        encoding = readEncoding;
    } catch (const ECustomException &) {
        // A header the engine cannot read: the defaults of a new database.
    }

    Log(QStringLiteral("Creating database ") + destFileName);
    TDLSQLiteDatabase dest(nullptr, FSQLite3Driver);
    dest.SetFileName(destFileName);
    dest.CreateDatabase(autoVacuum, pageSize, encoding, encryptionKey);
    FDest = &dest;
    // Declared after dest, so it runs while dest still exists, on exceptions too. Errors are
    // swallowed because a throw during unwinding would end the program.
    TClosingScope close([this, &dest] {
        FDest = nullptr;
        try {
            dest.SetConnected(false);
        } catch (...) {
        }
    });
    // The extension's statements switch writable_schema on and write the schema table, which
    // defensive mode would refuse without a word.
    int defensive = 0;
    FSQLite3Driver->sqlite3_db_config(dest.Handle(), SQLITE_DBCONFIG_DEFENSIVE, 0, &defensive);
    // Rows may arrive before the parent rows they refer to, and enforcement would refuse them.
    dest.Execute(QStringLiteral("PRAGMA foreign_keys = off"));

    if (OnTotal)
        CountRows(source);

    {
        FSQLite3Driver->sqlite3drv_suspend_auto_extensions();
        // Resumes the automatic extensions even when RunExtension throws.
        TClosingScope resume([this] { FSQLite3Driver->sqlite3drv_resume_auto_extensions(); });
        RunExtension(source);
    }
    // The extension's own COMMIT may not have come; what ran so far stays either way.
    FSQLite3Driver->sqlite3_exec(dest.Handle(), "COMMIT", nullptr, nullptr, nullptr);

    if (FAlreadyThere > 0)
        Log(QStringLiteral("Statements executed: %1, failed: %2, already in the new database: %3")
                .arg(FStatements)
                .arg(FFailed)
                .arg(FAlreadyThere));
    else
        Log(QStringLiteral("Statements executed: %1, failed: %2").arg(FStatements).arg(FFailed));
    if (!FErrorMessage.isEmpty())
        Log(QStringLiteral("Error: ") + FErrorMessage);
}

// The total is in rows while OnProgress reports statements, so the two need not meet exactly.
// OnTotal is not raised when the tables cannot be listed or no count results.
void TSQLiteRecover::CountRows(TSalvageConnection &source)
{
    const std::optional<QStringList> tables = UserTableNames(source, [](const QString &) { return true; });
    if (!tables)
        return;
    const std::optional<qint64> total = CountTableRows(
        source, *tables, QStringLiteral("Counting rows"), [this](const QString &text) { Log(text); },
        [this] { return FAborted; });
    if (total)
        OnTotal(*total);
}

void TSQLiteRecover::RunExtension(TSalvageConnection &source)
{
    const TSQLite3Driver &d = *FSQLite3Driver;
    sqlite3_recover *recover = d.sqlite3_recover_init_sql(source.Handle(), "main", &StatementCallback, this);
    if (recover == nullptr)
        throw ECustomException(QStringLiteral("Could not start recovery."));
    // Set up once the handle is known to be non-null, and releases it on every way out, including
    // an exception from a log callback.
    TClosingScope finish([&d, recover] { d.sqlite3_recover_finish(recover); });

    if (!FLostAndFound.isEmpty()) {
        const QByteArray name = FLostAndFound.toUtf8();
        d.sqlite3_recover_config(recover, LostAndFoundOption, const_cast<char *>(name.constData()));
        Log(QStringLiteral("Orphaned pages will be written to ") + FLostAndFound);
        // Set only together with a lost-and-found table, since rows from freelist pages have no
        // table of their own to go to.
        int freelist = FFreelistCorrupt ? 1 : 0;
        d.sqlite3_recover_config(recover, FreelistCorruptOption, &freelist);
    }
    int rowIDs = FRecoverRowIDs ? 1 : 0;
    d.sqlite3_recover_config(recover, RowIDsOption, &rowIDs);

    Log(QStringLiteral("Recovering ") + source.FileName());
    // The body is empty because the work happens inside the step. SQLITE_OK means there is more to
    // do; SQLITE_DONE and errors both end the loop and are told apart below.
    while (!FAborted && d.sqlite3_recover_step(recover) == SQLITE_OK) {
    }
    // Answering Abort also leaves the extension with an error, so a requested stop is kept out of
    // FErrorMessage. The text is copied into a QString before the guard frees the handle.
    if (!FAborted && d.sqlite3_recover_errcode(recover) != SQLITE_OK) {
        const char *message = d.sqlite3_recover_errmsg(recover);
        FErrorMessage = message != nullptr ? QString::fromUtf8(message)
                                           : d.sqlite3drv_get_error_msg(nullptr, d.sqlite3_recover_errcode(recover));
    }
}

int TSQLiteRecover::StatementCallback(void *context, const char *sql)
{
    // No exception may unwind through the extension's frames.
    try {
        return static_cast<TSQLiteRecover *>(context)->HandleStatement(sql);
    } catch (...) {
        // Reached by exceptions that HandleStatement does not catch, such as one from an event
        // handler. FAborted stays false, so the run ends as a failure rather than as a stop.
        return Abort;
    }
}

// A statement that fails is counted and passed over, so one bad row does not cost the rest of the
// database; only a stop answers Abort.
int TSQLiteRecover::HandleStatement(const char *sql)
{
    if (FAborted)
        return Abort;
    // Counted before it runs, so the total includes failed and already present ones: 1000
    // statements of which 3 fail are logged as executed 1000, failed 3.
    ++FStatements;
    if (FStatements % ProgressStep == 0 && OnProgress)
        OnProgress(FStatements);

    const QString text = QString::fromUtf8(sql);
    const bool isCreate = StartsWithText(WithoutLeadingBlanks(text), QLatin1String("CREATE "));
    try {
        ExecuteStatement(sql, text);
        if (isCreate)
            Log(OneLine(text));
    } catch (const ECustomException &error) {
        const QString message = PlainErrorMessage(error);
        // The engine's message text is the only sign used here to tell an existing object from a
        // real failure, and only for CREATE statements.
        if (isCreate && message.contains(QLatin1String(" already exists"))) {
            ++FAlreadyThere;
            if (FAlreadyThere <= ListedProblems)
                Log(OneLine(text) + QStringLiteral("  -- already in the new database, left as it is"));
            // Follows the 20th listed entry; from the 21st on only the counter moves.
            if (FAlreadyThere == ListedProblems)
                Log(QStringLiteral("Further objects already present are counted but not listed."));
        } else {
            ++FFailed;
            if (FFailed <= ListedProblems)
                Log(message);
            if (FFailed == ListedProblems)
                Log(QStringLiteral("Further errors are counted but not listed."));
        }
    }
    if (FStatements % ProgressStep == 0)
        LogProgress(QStringLiteral("Statements executed: %1").arg(FStatements));
    // The log calls above may have set the flag, so a stop takes effect with this statement rather
    // than the next.
    return FAborted ? Abort : GoOn;
}

void TSQLiteRecover::ExecuteStatement(const char *sql, const QString &text)
{
    if (!StartsWithText(WithoutLeadingBlanks(text), QLatin1String("PRAGMA "))) {
        FDest->Execute(text);
        return;
    }
    // The extension's pragmas go to the engine as they are: the connection's own handling of
    // pragmas (keys, defensive mode) must not change them.
    char *message = nullptr;
    const int rc = FSQLite3Driver->sqlite3_exec(FDest->Handle(), sql, nullptr, nullptr, &message);
    FSQLite3Driver->sqlite3drv_check_error_msg(FDest->Handle(), rc, message);
}

} // namespace Tallowin
