// Keeps the diagnostics folder from growing without bound: old logs go, big ones are cut
// to their tail; and the summary of the folder that the Options page shows.
#pragma once

#include <QString>

#include <functional>

namespace Tallowin {

/// The newest logs the start-up purge keeps.
inline constexpr int KeptDiagnosticsLogs = 10;
/// A log above this size is cut at start-up...
inline constexpr qint64 LogTrimThreshold = 1048576;
/// ...to its last this many bytes.
inline constexpr qint64 LogTrimTail = 262144;

/// True for a per-run log name: at least 22 characters, extension ".log" in any case, "_p"
/// inside, first character a digit from 1 to 9. Only the file name part of the path counts.
bool IsDiagnosticsLogName(const QString &fileName);

/// Deletes all but the newest `keep` logs of the folder (oldest first by name, compared
/// ignoring case), each with its ".bugreport.txt". A missing folder is left alone; failed
/// deletions are ignored. Never raises.
void PurgeOldLogs(int keep, const QString &folder);
/// The same for the diagnostics folder.
void PurgeOldLogs(int keep);

/// Moves a file; true on success. The trim's last step goes through it.
using TRenameFile = std::function<bool(const QString &from, const QString &to)>;

/// Cuts a log above LogTrimThreshold bytes to a header line, an empty line and the whole
/// lines of its last LogTrimTail bytes. The cut text is written to "<path>.trim" and moved
/// over the log in one rename (through `rename` when given); on any failure the ".trim"
/// file is deleted and the log stays as it was. Never raises.
void TrimLogFile(const QString &path, const TRenameFile &rename = TRenameFile());

/// The start-up purge of the folder: PurgeOldLogs(10), then TrimLogFile of every remaining
/// log except `currentLog` (paths compared as the file system resolves them). Never raises.
void TidyDiagnosticsFolder(const QString &folder, const QString &currentLog);
/// The same for the diagnostics folder and this run's log.
void TidyDiagnosticsFolder();

/// Deletes every file directly in the folder except `currentLog` (an empty one spares
/// nothing); subfolders stay. Never raises.
void ClearDiagnosticsFiles(const QString &folder, const QString &currentLog);
/// The same for the diagnostics folder; this run's log stays unless the level is dlOff.
void ClearDiagnosticsFiles();

/// "Nothing yet", or the size of all files directly in the folder and their count, such as
/// "1.1 KB in 3 files" (the decimal separator of the default locale). Display text only.
QString DescribeDiagnosticsFolder(const QString &folder);
/// The same for the diagnostics folder.
QString DescribeDiagnosticsFolder();

/// The size of a file in bytes; 0 when it is not found.
qint64 GetFileSize64(const QString &path);

} // namespace Tallowin
