/*
 * Answers version queries through a cache that creates one TVersion per file name and reads its
 * values on creation. A name that resolves to the running executable gets them from the installed
 * source or, without one, from the compiled-in constants; other names keep empty fields. A source
 * must therefore be installed before the program's entry is first requested.
 */
#include "shell/TVersion.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Tallowin {

namespace {

TProgramVersionSource &SourceStore()
{
    static TProgramVersionSource source;
    return source;
}

bool IsProgramFile(const QString &fileName)
{
    if (fileName.isEmpty() || !QCoreApplication::instance())
        return false;
    const QString program = ProgramFileName();
    if (fileName.compare(program, Qt::CaseInsensitive) == 0)
        return true;
    // A differently spelled path or a symbolic link still matches here. canonicalFilePath is empty
    // for a file that does not exist, so the emptiness test keeps two unresolvable names from
    // counting as equal.
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(program).canonicalFilePath();
}

} // namespace

TVersion::TVersion(const QString &fileName) : FFileName(fileName)
{
    ReadVersionInfo();
}

void TVersion::SetFileName(const QString &value)
{
    FFileName = value;
    ReadVersionInfo();
}

void TVersion::ReadVersionInfo()
{
    // Cleared first, so that switching from the program to another file leaves no old values
    // behind.
    FValues = TVersionValues();
    if (!IsProgramFile(FFileName))
        return;
    const TProgramVersionSource &source = SourceStore();
    // An empty std::function tests false, which is how installing null brings the compiled-in
    // values back.
    FValues = source ? source() : CompiledProgramVersion();
}

TVersion &TFileList::GetFileItem(const QString &fileName)
{
    auto it = FFiles.find(fileName);
    if (it == FFiles.end())
        it = FFiles.emplace(fileName, std::make_unique<TVersion>(fileName)).first;
    return *it->second;
}

TVersion &GetFileVersion(const QString &fileName)
{
    static TFileList files;
    return files.GetFileItem(fileName);
}

QString ProgramFileName()
{
    return QCoreApplication::applicationFilePath();
}

void SetProgramVersionSource(TProgramVersionSource source)
{
    SourceStore() = std::move(source);
}

TVersionValues CompiledProgramVersion()
{
    TVersionValues values;
    values.FileVersion = QStringLiteral(TALLOWIN_VERSION_STRING);
    values.ProductVersion = QStringLiteral(TALLOWIN_VERSION_STRING);
    values.FileDescription = QStringLiteral(TALLOWIN_DESCRIPTION);
    values.ProductName = QStringLiteral("Tallowin Professional");
    values.InternalName = QStringLiteral("tallowin");
    values.OriginalFilename = QStringLiteral("tallowin");
    values.Language = QStringLiteral("English (United States)");
    return values;
}

} // namespace Tallowin
