// The version values of a file, cached per file name for the life of the process.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace Tallowin {

/// The string values of a file's version information. Only the running program has any: its
/// values come from the version and description compiled in (through the replaceable program
/// version source); every other file, and every missing value, gives empty fields.
struct TVersionValues
{
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTradeMarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString Language;
};

/// Reads the version values of one file. Owned by the process-wide TFileList; main thread.
class TVersion
{
public:
    explicit TVersion(const QString &fileName);

    const QString &FileName() const { return FFileName; }
    /// Reads the values again for the new name.
    void SetFileName(const QString &value);

    const QString &CompanyName() const { return FValues.CompanyName; }
    const QString &FileDescription() const { return FValues.FileDescription; }
    const QString &FileVersion() const { return FValues.FileVersion; }
    const QString &InternalName() const { return FValues.InternalName; }
    const QString &LegalCopyright() const { return FValues.LegalCopyright; }
    const QString &LegalTradeMarks() const { return FValues.LegalTradeMarks; }
    const QString &OriginalFilename() const { return FValues.OriginalFilename; }
    const QString &ProductName() const { return FValues.ProductName; }
    const QString &ProductVersion() const { return FValues.ProductVersion; }
    const QString &Comments() const { return FValues.Comments; }
    const QString &Language() const { return FValues.Language; }

private:
    void ReadVersionInfo();

    QString FFileName;
    TVersionValues FValues;
};

/// The cache: one TVersion per file name, names compared ignoring case. A cached entry is never
/// read again. Main thread.
class TFileList
{
public:
    /// The TVersion of the file, created (and read) at the first request for its name.
    TVersion &GetFileItem(const QString &fileName);

private:
    struct TNameLess
    {
        bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    // The entries by name (owned).
    std::map<QString, std::unique_ptr<TVersion>, TNameLess> FFiles;
};

/// The process-wide cache's entry for the file.
TVersion &GetFileVersion(const QString &fileName);
/// The running program's executable (the key of its own entry).
QString ProgramFileName();

/// The source of the running program's values: the compiled-in version and description unless
/// a test installs another (null restores it). Read when an entry of the program is created.
using TProgramVersionSource = std::function<TVersionValues()>;
void SetProgramVersionSource(TProgramVersionSource source);
/// The compiled-in values: FileVersion and ProductVersion the project version, FileDescription
/// the project description, ProductName "Tallowin Professional".
TVersionValues CompiledProgramVersion();

} // namespace Tallowin
