#include "foundation/DiagnosticsPurge.h"

#include "foundation/DebugSwitches.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace Tallowin {

QString DescribeDiagnosticsFolder(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    if (files.isEmpty())
        return QStringLiteral("Nothing yet");
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    QString size;
    if (total >= 1048576)
        size = QLocale().toString(double(total) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    else if (total < 1024)
        size = QString::number(total) + QStringLiteral(" bytes");
    else
        size = QLocale().toString(double(total) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (files.size() == 1)
        return size + QStringLiteral(" in 1 file");
    return size + QStringLiteral(" in %1 files").arg(files.size());
}

QString DescribeDiagnosticsFolder()
{
    return DescribeDiagnosticsFolder(GetDiagnosticsFolder());
}

} // namespace Tallowin
