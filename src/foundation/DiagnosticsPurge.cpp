#include "DiagnosticsPurge.h"

#include "foundation/DebugSwitches.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdio>

namespace Tallowin {

namespace {

const QString LogExtension = QStringLiteral(".log");
const QString BugReportExtension = QStringLiteral(".bugreport.txt");

QFileInfoList FilesIn(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
}

// The log names of the folder, oldest first: the names begin with the start time.
QStringList LogNamesIn(const QString &folder)
{
    QStringList names;
    for (const QFileInfo &info : FilesIn(folder)) {
        if (IsDiagnosticsLogName(info.fileName())) {
            names.append(info.fileName());
        }
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Two paths name one file when they resolve to the same canonical path; case counts, as it
// does on this file system. A path that does not resolve compares in its cleaned form.
QString ComparablePath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool RenameOver(const QString &from, const QString &to)
{
    // rename(2) replaces the target in one step: a reader sees the old log or the new one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Reads the last `tail` bytes and keeps what follows their first LF (all of them when
// there is none). Empty on a read failure.
bool ReadKeptTail(const QString &path, qint64 size, QByteArray &kept)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(size - LogTrimTail)) {
        return false;
    }
    const QByteArray block = file.read(LogTrimTail);
    if (block.size() != LogTrimTail) {
        return false;
    }
    const qsizetype lineFeed = block.indexOf('\n');
    kept = lineFeed < 0 ? block : block.mid(lineFeed + 1);
    return true;
}

QString DescribeSize(qint64 bytes)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (bytes >= 1048576) {
        return locale.toString(static_cast<double>(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    }
    if (bytes < 1024) {
        return QString::number(bytes) + QStringLiteral(" bytes");
    }
    return locale.toString(static_cast<double>(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

// This run's log, or none at dlOff (then nothing is spared).
QString CurrentLogOrNone()
{
    return IsLoggingEnabled() ? GetLogFileName() : QString();
}

} // namespace

bool IsDiagnosticsLogName(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    return name.size() >= 22 && name.endsWith(LogExtension, Qt::CaseInsensitive) &&
           name.contains(QStringLiteral("_p")) && name.at(0) >= QLatin1Char('1') && name.at(0) <= QLatin1Char('9');
}

void PurgeOldLogs(int keep, const QString &folder)
{
    try {
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            return;
        }
        const QDir dir(folder);
        const QStringList names = LogNamesIn(folder);
        const qsizetype excess = names.size() - std::max(keep, 0);
        for (qsizetype i = 0; i < excess; ++i) {
            const QString &name = names.at(i);
            QFile::remove(dir.filePath(name));
            QFile::remove(dir.filePath(name.left(name.size() - LogExtension.size()) + BugReportExtension));
        }
    } catch (...) {
        // The purge is housekeeping: it never stops a start.
    }
}

void PurgeOldLogs(int keep)
{
    PurgeOldLogs(keep, GetDiagnosticsFolder());
}

void TrimLogFile(const QString &path, const TRenameFile &rename)
{
    const QString trimPath = path + QStringLiteral(".trim");
    try {
        const qint64 size = GetFileSize64(path);
        if (size <= LogTrimThreshold) {
            return;
        }
        QByteArray kept;
        if (!ReadKeptTail(path, size, kept)) {
            return;
        }
        // Plain ASCII; the time has fixed ":" separators, whatever the locale says.
        const QByteArray header =
            QStringLiteral("=== earlier entries removed on %1: the log had reached %2 bytes ===\r\n\r\n")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .arg(size)
                .toLatin1();
        bool written = false;
        {
            QFile trim(trimPath);
            written = trim.open(QIODevice::WriteOnly | QIODevice::Truncate) && trim.write(header) == header.size() &&
                      trim.write(kept) == kept.size() && trim.flush();
        }
        const bool moved = written && (rename ? rename(trimPath, path) : RenameOver(trimPath, path));
        if (!moved) {
            QFile::remove(trimPath);
        }
    } catch (...) {
        QFile::remove(trimPath);
    }
}

void TidyDiagnosticsFolder(const QString &folder, const QString &currentLog)
{
    try {
        PurgeOldLogs(KeptDiagnosticsLogs, folder);
        const QString current = currentLog.isEmpty() ? QString() : ComparablePath(currentLog);
        const QDir dir(folder);
        for (const QString &name : LogNamesIn(folder)) {
            const QString path = dir.filePath(name);
            if (current.isEmpty() || ComparablePath(path) != current) {
                TrimLogFile(path);
            }
        }
    } catch (...) {
        // As the purge: never stops a start.
    }
}

void TidyDiagnosticsFolder()
{
    TidyDiagnosticsFolder(GetDiagnosticsFolder(), GetLogFileName());
}

void ClearDiagnosticsFiles(const QString &folder, const QString &currentLog)
{
    try {
        const QString current = currentLog.isEmpty() ? QString() : ComparablePath(currentLog);
        for (const QFileInfo &info : FilesIn(folder)) {
            const QString path = info.absoluteFilePath();
            if (current.isEmpty() || ComparablePath(path) != current) {
                QFile::remove(path);
            }
        }
    } catch (...) {
        // What could not be deleted stays.
    }
}

void ClearDiagnosticsFiles()
{
    ClearDiagnosticsFiles(GetDiagnosticsFolder(), CurrentLogOrNone());
}

QString DescribeDiagnosticsFolder(const QString &folder)
{
    try {
        const QFileInfoList files = FilesIn(folder);
        if (files.isEmpty()) {
            return QStringLiteral("Nothing yet");
        }
        qint64 total = 0;
        for (const QFileInfo &info : files) {
            total += info.size();
        }
        const QString count =
            files.size() == 1 ? QStringLiteral(" in 1 file") : QStringLiteral(" in %1 files").arg(files.size());
        return DescribeSize(total) + count;
    } catch (...) {
        return QStringLiteral("Nothing yet");
    }
}

QString DescribeDiagnosticsFolder()
{
    return DescribeDiagnosticsFolder(GetDiagnosticsFolder());
}

qint64 GetFileSize64(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

} // namespace Tallowin
