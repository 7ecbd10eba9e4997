/*
 * Reads table names and row counts from a source database, passes log lines on, and puts a rebuilt
 * file in the place of its source. For an in-place run TRebuiltFiles::Beside picks the names
 * first; once the temporary file is complete, CloseAndSwap closes the source through its callback
 * and SwapRebuiltFile does the renaming. Errors of the source's SQL become empty optionals or
 * skipped tables, and failures of the swap become log lines and a false result.
 */
#include "maintenance/RebuildSupport.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "maintenance/TSalvageConnection.h"
#include "sql/SQLQuoting.h"

#include <QFile>
#include <QFileInfo>

namespace Tallowin {

namespace {

bool HasJournal(const QString &fileName)
{
    return QFileInfo::exists(fileName + QStringLiteral("-wal")) ||
           QFileInfo::exists(fileName + QStringLiteral("-journal"));
}

} // namespace

QString PlainErrorMessage(const ECustomException &error)
{
    const QString &message = error.Message();
    // The context begins at the first blank line: "no such table: t", a blank line and a statement
    // give "no such table: t".
    const qsizetype context = message.indexOf(QStringLiteral("\r\n\r\n"));
    return context < 0 ? message : message.left(context);
}

QString PlainErrorMessage(const std::exception &error)
{
    // The dereferenced pointer selects the other overload, so this does not call itself.
    if (const auto *custom = dynamic_cast<const ECustomException *>(&error))
        return PlainErrorMessage(*custom);
    return QString::fromUtf8(error.what());
}

std::optional<QStringList> UserTableNames(const TSalvageConnection &source,
                                          const std::function<bool(const QString &name)> &keep)
{
    QStringList tables;
    try {
        for (const QString &name :
             source.StringValues(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
            if (!StartsWithText(name, QLatin1String("sqlite_")) && keep(name))
                tables.append(name);
        }
    } catch (const ECustomException &) {
        // Names gathered before the error are dropped, so a caller can tell an unreadable schema
        // from one without user tables, which gives an empty list.
        return std::nullopt;
    }
    return tables;
}

std::optional<qint64> CountTableRows(const TSalvageConnection &source, const QStringList &tables, const QString &label,
                                     const TRebuildLog &log, const std::function<bool()> &stopped)
{
    log(label);
    log(QStringLiteral(" "));
    qint64 total = 0;
    // Tables of 3 rows, an unreadable one and one of 4 log the sums 3, 3 and 7. Without tables the
    // result is 0 and stopped is not asked.
    for (const QString &table : tables) {
        try {
            total += source.IntegerValue(QStringLiteral("select count(*) from ") + QuoteIdentifier(table));
        } catch (const ECustomException &) {
            // A table SQL cannot count adds nothing; the rebuild shows what it holds.
        }
        log(u'\b' + label + QStringLiteral(": ") + QString::number(total));
        if (stopped())
            return std::nullopt;
    }
    return total;
}

bool StartsWithText(const QString &text, QLatin1String prefix)
{
    // A text shorter than the prefix is compared whole and so does not match.
    return text.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

QString WithoutLeadingBlanks(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

void SendLogLine(const std::function<void(const QString &text, bool &continueRunning)> &callback, const QString &text,
                 bool &stopped)
{
    if (!callback)
        return;
    // Preset for each line, so a callback that leaves it alone lets the run go on.
    bool continueRunning = true;
    callback(text, continueRunning);
    if (!continueRunning)
        stopped = true;
}

QString UniqueFileName(const QString &name)
{
    QString candidate = name;
    // exists() follows links and is false for a dangling one, hence the second test. With
    // "x.db.bak" and "x.db.bak_1" taken, the result is "x.db.bak_2".
    for (int suffix = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++suffix)
        candidate = name + u'_' + QString::number(suffix);
    return candidate;
}

QString QuotedFileName(const QString &fileName)
{
    return u'"' + QFileInfo(fileName).fileName() + u'"';
}

TRebuiltFiles TRebuiltFiles::Beside(const QString &source, const QString &temporarySuffix)
{
    return {source, UniqueFileName(source + temporarySuffix), UniqueFileName(source + QStringLiteral(".bak"))};
}

bool SwapRebuiltFile(const TRebuiltFiles &files, const QString &rebuilt, bool keepBackup, const TRebuildLog &log)
{
    // The file name is appended after arg(), so a "%1" within it stays as it is.
    const QString savedTo = QStringLiteral("The %1 database has been saved to ").arg(rebuilt) + files.Temporary;
    log(QStringLiteral("Renaming source database ") + QuotedFileName(files.Source) + QStringLiteral(" to ") +
        QuotedFileName(files.Backup));
    // On Linux a rename succeeds under other programs' open connections, so a journal beside the
    // source stands in for the lock that would stop it elsewhere.
    if (HasJournal(files.Source) || !QFile::rename(files.Source, files.Backup)) {
        log(QStringLiteral("Error renaming source database."));
        log(QStringLiteral("The source database might be locked."));
        log(savedTo);
        return false;
    }
    log(QStringLiteral("Renaming temporary database ") + QuotedFileName(files.Temporary) + QStringLiteral(" to ") +
        QuotedFileName(files.Source));
    // QFile::rename does not replace an existing file, so the source had to leave its name first.
    // If this step fails, the source is found under the backup name.
    if (!QFile::rename(files.Temporary, files.Source)) {
        log(QStringLiteral("Error renaming %1 database.").arg(rebuilt));
        log(savedTo);
        return false;
    }
    if (keepBackup) {
        log(QStringLiteral("The original database has been kept as ") + QuotedFileName(files.Backup));
        return true;
    }
    log(QStringLiteral("Deleting old database ") + QuotedFileName(files.Backup));
    // The rebuilt file is already in place here; false only tells that the backup is still there.
    if (!QFile::remove(files.Backup)) {
        log(QStringLiteral("Error deleting old database."));
        return false;
    }
    return true;
}

bool CloseAndSwap(const TRebuiltFiles &files, const QString &rebuilt, bool keepBackup, const TRebuildLog &log,
                  const std::function<void()> &before, const std::function<void()> &after)
{
    log(QStringLiteral("Closing source database"));
    if (before)
        before();
    // Created after before() has returned, so after is not called when before throws.
    TClosingScope afterSwap([&after] {
        if (after)
            after();
    });
    return SwapRebuiltFile(files, rebuilt, keepBackup, log);
}

} // namespace Tallowin
