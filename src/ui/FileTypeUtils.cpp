/*
 * Sorts file names by the text from their last dot on, compared without regard to case. The
 * single-type tests all go through HasExtension and FileExtension and never touch the file; only
 * the database test goes on to the associated extensions and then to the file itself. The
 * associated extensions come from a replaceable function kept for the whole process.
 */
#include "ui/FileTypeUtils.h"

#include "sqlite/TDLSQLiteDatabase.h"

namespace Tallowin {

namespace {

// A function-local static is built on first use, so a source can be installed even during static
// initialisation.
std::function<QStringList()> &AssociatedExtensionsSource()
{
    static std::function<QStringList()> source;
    return source;
}

bool HasExtension(const QString &fileName, QLatin1String extension)
{
    return FileExtension(fileName).compare(extension, Qt::CaseInsensitive) == 0;
}

} // namespace

QString FileExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    // A dot before the last separator belongs to a folder: in "C:\data.v2\notes" the dot is at 7
    // and the separator at 10, so the result is empty.
    if (dot < 0 || dot < separator)
        return {};
    return fileName.mid(dot);
}

bool IsSQLFile(const QString &fileName)
{
    return HasExtension(fileName, QLatin1String(".sql"));
}

bool IsPascalScriptFile(const QString &fileName)
{
    return HasExtension(fileName, QLatin1String(".pas"));
}

bool IsLuaFile(const QString &fileName)
{
    return HasExtension(fileName, QLatin1String(".lua"));
}

bool IsCSVFile(const QString &fileName)
{
    return HasExtension(fileName, QLatin1String(".csv"));
}

bool IsTSVFile(const QString &fileName)
{
    return HasExtension(fileName, QLatin1String(".tsv"));
}

bool IsDatabaseFile(const QString &fileName)
{
    for (const char *extension : {".db3", ".db", ".sqlite"})
        if (HasExtension(fileName, QLatin1String(extension)))
            return true;
    const QString extension = FileExtension(fileName);
    if (!extension.isEmpty() && GetAssociatedExtensions().contains(extension, Qt::CaseInsensitive))
        return true;
    // Reached only when no extension matched, so the file is not examined for the common names.
    return TDLSQLiteDatabase::SQLiteFileVersion(fileName) == 3;
}

QStringList GetAssociatedExtensions()
{
    const auto &source = AssociatedExtensionsSource();
    // Calling an empty std::function would throw, hence the test.
    return source ? source() : QStringList();
}

void SetAssociatedExtensionsSource(std::function<QStringList()> source)
{
    AssociatedExtensionsSource() = std::move(source);
}

} // namespace Tallowin
