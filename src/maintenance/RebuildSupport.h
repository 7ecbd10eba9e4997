// What the repair and recover engines share: the temporary and backup names of an in-place run,
// the swap that puts the rebuilt file in the source's place with its log lines, and the plain
// engine message of an error for one log line.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace Tallowin {

class ECustomException;
class TSalvageConnection;

/// One log line of a run; the run's own handler decides whether to go on.
using TRebuildLog = std::function<void(const QString &text)>;

/// The error's message without the context a connection adds after it (error position, statement).
QString PlainErrorMessage(const ECustomException &error);
/// The same for any exception: ECustomException's plain message, else what() as UTF-8.
QString PlainErrorMessage(const std::exception &error);

/// The source's table names without the engine's own ("sqlite_..."), each kept when keep says so;
/// nothing when the schema cannot be read.
std::optional<QStringList> UserTableNames(const TSalvageConnection &source,
                                          const std::function<bool(const QString &name)> &keep);

/// Logs label and a placeholder, then counts the rows of each table, logging "\b" + label + ": " +
/// the running sum after each; a table that cannot be counted adds nothing. Nothing when stopped()
/// says so after a line.
std::optional<qint64> CountTableRows(const TSalvageConnection &source, const QStringList &tables, const QString &label,
                                     const TRebuildLog &log, const std::function<bool()> &stopped);

/// Whether text begins with prefix, letter case ignored.
bool StartsWithText(const QString &text, QLatin1String prefix);
/// text without the blanks and line breaks it begins with.
QString WithoutLeadingBlanks(const QString &text);

/// Hands one log line to a run's callback (Continue preset true) and marks the run stopped when
/// the callback answers false; stopped never goes back to false. Without a callback nothing stops.
void SendLogLine(const std::function<void(const QString &text, bool &continueRunning)> &callback, const QString &text,
                 bool &stopped);

/// name when no file has it, else name + "_1", "_2", ... (after the extension), the first free one.
QString UniqueFileName(const QString &name);

/// The file's name without its folder between double quotes, as the log lines show it.
QString QuotedFileName(const QString &fileName);

/// The names of one in-place run. A plain value.
struct TRebuiltFiles
{
    QString Source;
    QString Temporary;
    QString Backup;

    /// Source + temporarySuffix and source + ".bak", each made unique.
    static TRebuiltFiles Beside(const QString &source, const QString &temporarySuffix);
};

/// Moves the source to the backup name and the rebuilt file to the source name, then deletes the
/// backup, or keeps it when keepBackup is set (something could not be saved). rebuilt is the word
/// of the texts ("repaired", "recovered"). A "-wal" or "-journal" file beside the source refuses
/// the swap: the source is still in use, or a journal left behind by a crash would be applied to
/// the file put in its place. True when every step succeeded; on a failure the failure lines
/// are logged and the rebuilt file stays under its temporary name.
bool SwapRebuiltFile(const TRebuiltFiles &files, const QString &rebuilt, bool keepBackup, const TRebuildLog &log);

/// The in-place end of a run: logs "Closing source database", calls before (every connection to
/// the source closes), swaps as SwapRebuiltFile does and calls after once when the swap has ended,
/// however it ended. True when the swap succeeded.
bool CloseAndSwap(const TRebuiltFiles &files, const QString &rebuilt, bool keepBackup, const TRebuildLog &log,
                  const std::function<void()> &before, const std::function<void()> &after);

} // namespace Tallowin
