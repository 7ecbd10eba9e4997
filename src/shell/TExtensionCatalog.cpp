/*
 * Reads a JSON list of SQLite extensions into entries, describes them as text and checks library
 * files against their SHA-256 digests. Every load ends in LoadFromText, which builds a complete
 * new list before it replaces the current one. Load tries the user's copy and then the shipped
 * one; Refresh downloads, validates, saves the user copy and only then takes the new entries. The
 * checksum functions need no catalogue, just a file and a digest. The dialog function is kept in
 * one static slot shared by its setter and getter.
 */
#include "shell/TExtensionCatalog.h"

#include "foundation/ECustomException.h"
#include "foundation/TallowinFolders.h"
#include "shell/ToolRoutines.h"
#include "shell/WebUpdateTools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

namespace Tallowin {

namespace {

const QString Win32Platform = QStringLiteral("win32");
const QString Win64Platform = QStringLiteral("win64");
const QString Linux64Platform = QStringLiteral("linux-x86_64");

QString NoEntriesText()
{
    return QStringLiteral("The extension catalogue has no entries.");
}

// A missing key reads as empty, a string as its text, any other value as its JSON text.
QString TextOf(const nlohmann::json &object, const char *key)
{
    // The iterator lookup leaves the object unchanged and does not throw on an absent key. With
    // {"id": 7}, "id" reads as "7" through dump() and "name" reads as empty; a JSON null reads as
    // the text "null".
    const auto found = object.find(key);
    if (found == object.end())
        return QString();
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    return QString::fromStdString(found->dump());
}

// A SHA-256 digest is 32 bytes, hence exactly 64 hexadecimal digits. Either letter case passes
// here; ReadEntry lower-cases the digest afterwards.
bool IsSha256(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

// Tolerant by design of its lookups: an absent or wrongly typed field leaves its default in the
// entry, and nothing is reported. Whether the entry is kept is decided by LoadFromText.
TCatalogEntry ReadEntry(const nlohmann::json &object)
{
    TCatalogEntry entry;
    entry.FId = TextOf(object, "id");
    entry.FName = TextOf(object, "name");
    entry.FSummary = TextOf(object, "summary");
    entry.FPublisher = TextOf(object, "publisher");
    entry.FLicense = TextOf(object, "license");
    entry.FLicenseNote = TextOf(object, "licenseNote");
    entry.FHomepage = TextOf(object, "homepage");
    entry.FDownloadPage = TextOf(object, "downloadPage");
    entry.FFileName = TextOf(object, "fileName");
    entry.FEntryPoint = TextOf(object, "entryPoint");
    entry.FNotes = TextOf(object, "notes");
    if (const auto platforms = object.find("platforms"); platforms != object.end() && platforms->is_array()) {
        for (const nlohmann::json &platform : *platforms) {
            if (!platform.is_string())
                continue;
            const QString name = QString::fromStdString(platform.get<std::string>()).toLower();
            // Each flag is combined with its earlier value, so a later platform in the array
            // cannot clear one already found. Repeated names do no harm and unknown names set
            // nothing. The names were lower-cased above because the constants are lower case.
            entry.FWin32 = entry.FWin32 || name == Win32Platform;
            entry.FWin64 = entry.FWin64 || name == Win64Platform;
            entry.FLinux64 = entry.FLinux64 || name == Linux64Platform;
        }
    }
    if (const auto sums = object.find("sha256"); sums != object.end() && sums->is_object()) {
        for (auto it = sums->begin(); it != sums->end(); ++it) {
            if (!it.value().is_string())
                continue;
            const QString digest = QString::fromStdString(it.value().get<std::string>());
            // A malformed digest is left out, so that build looks the same as one for which the
            // catalogue gives no checksum. The key is lower-cased to match what ThisPlatform
            // returns, since QMap lookups are case-sensitive.
            if (IsSha256(digest))
                entry.FChecksums.insert(QString::fromStdString(it.key()).toLower(), digest.toLower());
        }
    }
    return entry;
}

// The text as lines, each ended by CR LF (a final line break adds no empty line).
QByteArray WithCrLfLines(const QString &text)
{
    // CR LF is reduced to LF first, so that mixed line ends do not come out with a doubled CR. For
    // example, "a\r\nb\n" splits into "a", "b" and an empty last part; the empty part is dropped
    // and the result is "a\r\nb\r\n" after the byte-order mark. Only one empty part goes, so blank
    // lines before it survive.
    QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The UTF-8 byte-order mark, from which LoadFromFile recognises the encoding when it reads the
    // copy back.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// Creates the folder when needed and raises ECustomException on failure, which Refresh turns into
// its error text.
void SaveUserCopy(const QString &fileName, const QString &text)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw ECustomException(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save keeps the previous user copy. A write error is remembered and makes commit() return
    // false, which is why the result is tested there.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ECustomException(file.errorString());
    file.write(WithCrLfLines(text));
    if (!file.commit())
        throw ECustomException(file.errorString());
}

} // namespace

// --- TCatalogEntry -------------------------------------------------------------------------------

QString TCatalogEntry::ThisPlatform()
{
#if defined(__x86_64__) && defined(__linux__)
    return Linux64Platform;
#else
    return QString();
#endif
}

bool TCatalogEntry::RunsHere() const
{
    // The flag alone is not enough: on other platforms ThisPlatform is empty, so the result is
    // false even for an entry that lists the Linux build.
    return ThisPlatform() == Linux64Platform && FLinux64;
}

QString TCatalogEntry::PlatformText() const
{
    QStringList builds;
    if (FWin32)
        builds << QStringLiteral("32-bit");
    if (FWin64)
        builds << QStringLiteral("64-bit");
    if (FLinux64)
        builds << QStringLiteral("Linux x86-64");
    return builds.isEmpty() ? QStringLiteral("none") : builds.join(QStringLiteral(", "));
}

QString TCatalogEntry::ChecksumHere() const
{
    // QMap::value returns an empty string for an absent key, and FileMatchesChecksum refuses an
    // empty checksum.
    return FChecksums.value(ThisPlatform());
}

QString TCatalogEntry::DetailsText(const QString &updated) const
{
    // The summary and a blank line are always present, even when the summary is empty. The other
    // parts appear only when they have something to say, and the last three bring their own blank
    // line before them.
    QStringList lines{FSummary, QString()};
    if (!FPublisher.isEmpty())
        lines << QStringLiteral("Published by %1").arg(FPublisher);
    if (!FLicense.isEmpty())
        lines << QStringLiteral("Licence: %1").arg(FLicense);
    if (!FLicenseNote.isEmpty())
        lines << FLicenseNote;
    if (!FFileName.isEmpty())
        lines << QStringLiteral("Look for: %1").arg(FFileName);
    if (!RunsHere())
        lines << QString()
              << QStringLiteral("There is no %1 build of this extension. Tallowin can only load extensions of its own "
                                "architecture.")
                     .arg(QStringLiteral("Linux x86-64"));
    if (!FNotes.isEmpty())
        lines << QString() << FNotes;
    if (!updated.isEmpty())
        lines << QString() << QStringLiteral("List updated %1").arg(updated);
    return lines.join(QLatin1Char('\n'));
}

// --- TExtensionCatalog ---------------------------------------------------------------------------

TExtensionCatalog::TExtensionCatalog() = default;
TExtensionCatalog::~TExtensionCatalog() = default;

const TCatalogEntry &TExtensionCatalog::Items(int index) const
{
    // Checked while the index is still signed; a negative one would become a huge size_t in the
    // cast below. The returned reference lasts only until the next successful load, which destroys
    // the old entries.
    if (index < 0 || index >= Count())
        throw ECustomException(QStringLiteral("Argument out of range"));
    return *FItems[static_cast<size_t>(index)];
}

QString TExtensionCatalog::ShippedFileName()
{
    return ShippedDataFileName(QStringLiteral("Data/extensions.json"));
}

QString TExtensionCatalog::UserFileName()
{
    return QDir(GetUserDataFolder()).filePath(QStringLiteral("extensions.json"));
}

bool TExtensionCatalog::LoadFromText(const QString &text, QString &error)
{
    // The last argument turns parser exceptions off, so malformed text comes back as a discarded
    // value and is reported through error.
    const nlohmann::json document = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        error = QStringLiteral("The extension catalogue is not valid JSON.");
        return false;
    }
    const auto extensions = document.find("extensions");
    if (extensions == document.end()) {
        error = NoEntriesText();
        return false;
    }
    // Something other than an array is a fault of the file, reported as the platform's cast error.
    if (!extensions->is_array())
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    // Entries are collected in a local list, so the returns and the exception in this method leave
    // FItems and FUpdated untouched.
    std::vector<std::unique_ptr<TCatalogEntry>> items;
    for (const nlohmann::json &element : *extensions) {
        if (!element.is_object())
            continue;
        auto entry = std::make_unique<TCatalogEntry>(ReadEntry(element));
        // An entry without a name is dropped silently. Three objects of which one has no name give
        // a catalogue of two entries.
        if (!entry->FName.isEmpty())
            items.push_back(std::move(entry));
    }
    // A list that keeps no entry fails like an empty one, and leaves the current entries.
    if (items.empty()) {
        error = NoEntriesText();
        return false;
    }
    // From here nothing is refused any more. The entries and the update text change together, so
    // Updated() belongs to the list now held.
    FItems = std::move(items);
    FUpdated = TextOf(document, "updated");
    return true;
}

bool TExtensionCatalog::LoadFromFile(const QString &fileName, QString &error)
{
    // Tested separately so that a missing file gets a message with its name; other failures to
    // open use the text from QFile.
    if (!QFileInfo::exists(fileName)) {
        error = QStringLiteral("The extension catalogue file was not found: %1").arg(fileName);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own and may return only part of the file, so the error
    // state has to be asked for before the bytes are used.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    // encodingForData recognises a byte-order mark and gives no value when it finds none, in which
    // case UTF-8 is assumed.
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    // Drops a byte-order mark that is still in the decoded text, so that the text starts with the
    // JSON itself.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return LoadFromText(text, error);
}

bool TExtensionCatalog::Load()
{
    QString error;
    const QString user = UserFileName();
    // A user copy that exists but returns false from loading does not end the attempt; the shipped
    // copy is read next. The error text stays local, so the caller learns only whether one of the
    // two loaded.
    if (QFileInfo::exists(user) && LoadFromFile(user, error))
        return true;
    return LoadFromFile(ShippedFileName(), error);
}

// Returns false with error set when the download, the validation or the save fails, and the
// entries held so far stay in place in those cases.
bool TExtensionCatalog::Refresh(const QString &url, QString &error)
{
    QString text;
    const QString downloadError = QStringLiteral("The extension catalogue could not be downloaded from %1").arg(url);
    try {
        // A reply of nothing but white space counts as a failed download and gets the message with
        // the address, not a JSON error.
        if (!DownloadToString(url, false, text) || text.trimmed().isEmpty()) {
            error = downloadError;
            return false;
        }
    } catch (const ECustomException &e) {
        error = e.Message();
        return false;
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
    // The text is tried on a throwaway catalogue first. Without this step an unusable reply would
    // overwrite a working user copy before its fault was noticed.
    TExtensionCatalog scratch;
    if (!scratch.LoadFromText(text, error))
        return false;
    try {
        SaveUserCopy(UserFileName(), text);
    } catch (const ECustomException &e) {
        error = QStringLiteral("The extension catalogue was downloaded but could not be saved: %1").arg(e.Message());
        return false;
    }
    // The same text is parsed a second time, now into this catalogue, once the user copy is
    // stored. A failed save therefore keeps the old entries in memory as well as the old file.
    return LoadFromText(text, error);
}

// --- checksums and the window hook -------------------------------------------------------------

QString FileSha256(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    constexpr qint64 PieceSize = 64 * 1024;
    // Reading in pieces of 65536 bytes keeps memory use small for large libraries. A file of
    // 150000 bytes is hashed as 65536, 65536 and 18928 bytes. An empty piece with an error set
    // ends in an empty result, so a digest of part of a file is never returned.
    while (!file.atEnd()) {
        const QByteArray piece = file.read(PieceSize);
        if (piece.isEmpty() && file.error() != QFileDevice::NoError)
            return QString();
        hash.addData(piece);
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool FileMatchesChecksum(const QString &fileName, const QString &checksum)
{
    if (checksum.isEmpty())
        return false;
    const QString digest = FileSha256(fileName);
    // An unreadable file gives an empty digest, which is refused before the comparison. Letter
    // case is ignored because callers may pass a checksum in upper case.
    return !digest.isEmpty() && digest.compare(checksum, Qt::CaseInsensitive) == 0;
}

QString ChecksumMismatchText(const QString &fileName)
{
    return QStringLiteral("The file %1 does not match the extension catalogue's checksum, so it has not been loaded.")
        .arg(fileName);
}

QString NoChecksumText(const QString &entryName)
{
    return QStringLiteral("The extension catalogue has no checksum for this build of %1, so the file cannot be "
                          "checked and has not been loaded.")
        .arg(entryName);
}

namespace {

TExtensionCatalogDialog &CatalogDialog()
{
    // Created on first use, so it is ready even when it is asked for during static initialisation.
    // It holds an empty function until SetExtensionCatalogDialog stores one.
    static TExtensionCatalogDialog dialog;
    return dialog;
}

} // namespace

void SetExtensionCatalogDialog(TExtensionCatalogDialog dialog)
{
    CatalogDialog() = std::move(dialog);
}

// Returns the slot itself, not a copy, so a reference kept by a caller sees a later replacement.
// Calling it while it is empty throws std::bad_function_call.
const TExtensionCatalogDialog &ExtensionCatalogDialog()
{
    return CatalogDialog();
}

} // namespace Tallowin
