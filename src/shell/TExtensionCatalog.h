// The extension catalogue: the known SQLite extensions (what each does, its licence, where to get
// it, which builds exist and the SHA-256 of each build's library), read from the shipped copy or
// the user's refreshed copy, and refreshed from the product's web site.
#pragma once

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

/// One catalogue entry, a value read from the catalogue's JSON. Owned by its catalogue; main thread.
class TCatalogEntry
{
public:
    /// The build name this program loads ("linux-x86_64" on x86-64, empty elsewhere).
    static QString ThisPlatform();

    /// The entry names this program's build.
    bool RunsHere() const;
    /// "32-bit", "64-bit", "32-bit, 64-bit" for the Windows builds, then "Linux x86-64" after
    /// ", " when the entry names that build; "none" when it names no build.
    QString PlatformText() const;
    /// The SHA-256 (lower-case hexadecimal) of this build's library, empty when the catalogue has none.
    QString ChecksumHere() const;
    /// The lines the catalogue window shows for the entry, joined by "\n"; updated is the
    /// catalogue's update text.
    QString DetailsText(const QString &updated) const;

    QString FId;
    QString FName;
    QString FSummary;
    QString FPublisher;
    QString FLicense;
    QString FLicenseNote;
    QString FHomepage;
    QString FDownloadPage;
    QString FFileName;
    QString FEntryPoint;
    QString FNotes;
    bool FWin32 = false;
    bool FWin64 = false;
    bool FLinux64 = false;
    /// Platform name (lower case) to the SHA-256 of that build's library (lower-case hexadecimal).
    QMap<QString, QString> FChecksums;
};

/// The list of entries with its update text. A failed load leaves the entries as they were.
/// Owned by its creator (the catalogue window); main thread.
class TExtensionCatalog
{
public:
    TExtensionCatalog();
    ~TExtensionCatalog();
    TExtensionCatalog(const TExtensionCatalog &) = delete;
    TExtensionCatalog &operator=(const TExtensionCatalog &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    /// Raises "Argument out of range" for an index outside the list.
    const TCatalogEntry &Items(int index) const;
    const QString &Updated() const { return FUpdated; }

    /// The common data folder's "Data/extensions.json" when that file exists, else the program folder's.
    static QString ShippedFileName();
    /// "extensions.json" in the per-user data folder.
    static QString UserFileName();

    /// Reads the catalogue's JSON. False with error set when it is no JSON object or keeps no
    /// entry; an "extensions" that is no array raises "Invalid class typecast".
    bool LoadFromText(const QString &text, QString &error);
    /// LoadFromText of the file (UTF-8 unless a byte-order mark says otherwise).
    bool LoadFromFile(const QString &fileName, QString &error);
    /// The user copy when it exists and loads, else the shipped copy.
    bool Load();
    /// Downloads the catalogue from url; when it is valid stores it as the user copy (UTF-8 with
    /// a byte-order mark, CR LF line ends) and takes its entries. Runs a local event loop.
    bool Refresh(const QString &url, QString &error);

private:
    std::vector<std::unique_ptr<TCatalogEntry>> FItems; // owned
    QString FUpdated;
};

/// The SHA-256 of the file's bytes (lower-case hexadecimal, read in pieces); empty when the file
/// cannot be read.
QString FileSha256(const QString &fileName);
/// The file can be read and its SHA-256 equals checksum (compared ignoring case); an empty checksum never matches.
bool FileMatchesChecksum(const QString &fileName, const QString &checksum);
/// "The file %s does not match the extension catalogue's checksum, so it has not been loaded."
QString ChecksumMismatchText(const QString &fileName);
/// "The extension catalogue has no checksum for this build of %s, so the file cannot be checked
/// and has not been loaded." with the entry's name.
QString NoChecksumText(const QString &entryName);

/// What the user located in the catalogue window: the library, the entry's entry point and
/// the catalogue's checksum of this build.
struct TCatalogChoice
{
    QString FileName;
    QString EntryPoint;
    QString Checksum;
};

/// Shows the catalogue window modally with the refresh address (empty: none); true when the
/// user located a library whose checksum matched, choice then holding it. The window layer
/// installs it (RegisterMainWindowViews); tests replace it.
using TExtensionCatalogDialog = std::function<bool(const QString &refreshURL, TCatalogChoice &choice)>;
void SetExtensionCatalogDialog(TExtensionCatalogDialog dialog);
const TExtensionCatalogDialog &ExtensionCatalogDialog();

} // namespace Tallowin
