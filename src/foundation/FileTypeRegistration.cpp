/*
 * Ties an extension to a program through three kinds of per-user record: a MIME package for each
 * extension, a desktop entry for each ProgId, and lines in mimeapps.list. The MIME type derived
 * from the ProgId links them, and RegisterFileType writes them in that order before refreshing the
 * MIME database. No separate register is kept: lookup and removal scan the packages and compare
 * their MIME types. Names are checked before they become part of a path or a key.
 */
#include "FileTypeRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Tallowin {

namespace {

const QString DefaultSection = QStringLiteral("[Default Applications]");
const QString AddedSection = QStringLiteral("[Added Associations]");

QString DataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ConfigHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// With the dots gone, ".txt" and "txt" lead to the same package file; "tar.gz" turns into "targz".
QString NormalizeExtension(const QString &extension)
{
    return QString(extension).remove(QLatin1Char('.'));
}

// The extension goes into a file name and a glob pattern, so slashes and wildcards are refused.
bool IsValidExtension(const QString &ext)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_+-]+$"));
    return valid.match(ext).hasMatch();
}

// The ProgId becomes a file name, a MIME type and a list key. Dots may separate its parts, as in
// "App.Doc", but a leading one would make the desktop file hidden.
bool IsValidProgId(const QString &progId)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9._+-]+$"));
    return valid.match(progId).hasMatch() && !progId.startsWith(QLatin1Char('.'));
}

// The file name is in lower case, so "TXT" and "txt" share one package and the later registration
// replaces the earlier. The glob inside keeps the case it was given.
QString PackagePath(const QString &ext)
{
    return DataHome() + QStringLiteral("/mime/packages/tallowin-filetype-%1.xml").arg(ext.toLower());
}

QString DesktopFileName(const QString &progId)
{
    return progId + QStringLiteral(".desktop");
}

// Writes content unless the file already holds exactly that; returns whether it wrote.
bool WriteIfDifferent(const QString &path, const QByteArray &content)
{
    // A missing or unreadable file counts as different. False therefore means either that the
    // content was already there or that it could not be written.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return false;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the old content in place. It creates no directories, hence the mkpath before it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

QByteArray MimePackage(const QString &mimeType, const QString &description, const QString &ext, const QString &iconPath)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("mime-info"));
    writer.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    writer.writeStartElement(QStringLiteral("mime-type"));
    writer.writeAttribute(QStringLiteral("type"), mimeType);
    if (!description.isEmpty())
        writer.writeTextElement(QStringLiteral("comment"), description);
    if (!iconPath.isEmpty()) {
        // An attribute belongs to the element begun last, so each writeAttribute has to follow its
        // element directly.
        writer.writeEmptyElement(QStringLiteral("icon"));
        writer.writeAttribute(QStringLiteral("name"), iconPath);
    }
    writer.writeEmptyElement(QStringLiteral("glob"));
    writer.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + ext);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

// A value of a desktop entry: backslash, line breaks and tabs escaped.
QString DesktopString(const QString &value)
{
    QString result;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            result += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            result += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            result += QStringLiteral("\\t");
        else
            result += c;
    }
    return result;
}

// The program as one quoted argument of an Exec key: nothing in the path can add arguments
// or field codes.
QString ExecProgram(const QString &program)
{
    // Two layers of escaping, undone in reverse by whoever reads the entry: quoting for the Exec
    // key first, then the escapes of any desktop string. A path a$b becomes "a\$b" and then
    // "a\\$b"; a backslash in the path ends up as four. A percent sign is doubled so that it does
    // not start a field code.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return DesktopString(quoted);
}

QByteArray DesktopEntry(const QString &progId, const QString &mimeType, const QString &description,
                        const QString &command, const QString &iconPath)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=%1\n").arg(DesktopString(description.isEmpty() ? progId : description));
    // arg() fills in %1 only; %f stays in the text as the field code that the launcher replaces
    // with the file.
    text += QStringLiteral("Exec=%1 %f\n").arg(ExecProgram(command));
    text += QStringLiteral("MimeType=%1;\n").arg(mimeType);
    if (!iconPath.isEmpty())
        text += QStringLiteral("Icon=%1\n").arg(DesktopString(iconPath));
    // Keeps the entry out of application menus while it can still open files.
    text += QStringLiteral("NoDisplay=true\n");
    return text.toUtf8();
}

// Sets (or, with an empty value, removes) key in section of an ini-style list, keeping
// every other line as it was.
QStringList SetListEntry(QStringList lines, const QString &section, const QString &key, const QString &value)
{
    qsizetype sectionAt = -1;
    // The section runs up to the next header, or to the end of the list when none follows. Only
    // the first section of that name is edited.
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (sectionAt >= 0) {
                end = i;
                break;
            }
            if (line == section)
                sectionAt = i;
        }
    }
    if (sectionAt < 0) {
        if (value.isEmpty())
            return lines;
        // A blank line sets the new section off from whatever comes before it.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(section);
        lines.append(key + QLatin1Char('=') + value);
        return lines;
    }
    for (qsizetype i = sectionAt + 1; i < end; ++i) {
        // The whole text before the first "=" is compared, so a key that merely begins with this
        // one does not match.
        if (lines[i].section(QLatin1Char('='), 0, 0).trimmed() == key) {
            if (value.isEmpty())
                lines.removeAt(i);
            else
                lines[i] = key + QLatin1Char('=') + value;
            return lines;
        }
    }
    if (value.isEmpty())
        return lines;
    // After the section's last entry, before any blank lines that separate it from the next.
    qsizetype insertAt = end;
    // With the header at 0, entries at 1 and 2, a blank line at 3 and the next header at 4,
    // insertAt moves from 4 to 3 and the blank line stays between the sections. The lower bound
    // keeps the entry behind the header when the section holds nothing but blanks.
    while (insertAt > sectionAt + 1 && lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines.insert(insertAt, key + QLatin1Char('=') + value);
    return lines;
}

bool UpdateMimeApps(const QString &mimeType, const QString &desktopFile)
{
    const QString path = ConfigHome() + QStringLiteral("/mimeapps.list");
    QStringList lines;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // Splitting text that ends in a line break leaves an empty last element. It is dropped here
    // and the break is put back after the join, so an untouched list compares equal and is not
    // rewritten.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines = SetListEntry(lines, DefaultSection, mimeType, desktopFile);
    // Added associations are a list of desktop files, hence the closing semicolon. An empty
    // desktopFile removes the key from both sections.
    lines = SetListEntry(lines, AddedSection, mimeType, desktopFile.isEmpty() ? QString() : desktopFile + ';');
    QString text = lines.join(QLatin1Char('\n'));
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    // Removing an entry from a list that does not exist leaves it so.
    if (text.isEmpty() && !QFileInfo::exists(path))
        return false;
    return WriteIfDifferent(path, text.toUtf8());
}

// Without the tool the files stay written and the refresh is skipped. The wait is limited to 30
// seconds; a process still running then is killed when the QProcess goes out of scope.
void RefreshMimeDatabase()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(tool, {DataHome() + QStringLiteral("/mime")});
    process.waitForFinished(30000);
}

// The attribute of the package's first element of that name; empty when none.
QString PackageAttribute(const QString &path, QLatin1String element, QLatin1String attribute)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader reader(&file);
    // Malformed XML also ends this loop, because atEnd() turns true on a parse error; the result
    // is then empty.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == element)
            return reader.attributes().value(attribute).toString();
    }
    return QString();
}

QString PackageMimeType(const QString &path)
{
    return PackageAttribute(path, QLatin1String("mime-type"), QLatin1String("type"));
}

// The value of key in section of an ini-style file; empty when absent.
QString ListEntry(const QString &path, const QString &section, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Switched at each header, so the same key in another section is passed over. The value is
    // everything after the first "=", further equals signs included, and comes back with its
    // escapes still in it.
    bool inSection = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSection = line == section;
        else if (inSection && line.section(QLatin1Char('='), 0, 0).trimmed() == key)
            return line.section(QLatin1Char('='), 1).trimmed();
    }
    return QString();
}

// The pattern of the package's one glob; empty when none.
QString PackageGlob(const QString &path)
{
    return PackageAttribute(path, QLatin1String("glob"), QLatin1String("pattern"));
}

QStringList PackagePaths()
{
    // The name prefix limits the scan to packages named the way PackagePath names them.
    const QDir packages(DataHome() + QStringLiteral("/mime/packages"));
    QStringList paths;
    for (const QString &name : packages.entryList({QStringLiteral("tallowin-filetype-*.xml")}, QDir::Files))
        paths.append(packages.filePath(name));
    return paths;
}

// True when another extension registered here maps to mimeType.
bool MimeTypeStillUsed(const QString &mimeType, const QString &exceptPath)
{
    for (const QString &path : PackagePaths()) {
        if (path != exceptPath && PackageMimeType(path) == mimeType)
            return true;
    }
    return false;
}

} // namespace

QString FileTypeMimeType(const QString &progId)
{
    // ProgIds that differ only in case share a MIME type, although their desktop files have
    // different names.
    return QStringLiteral("application/x-") + progId.toLower();
}

bool RegisterFileType(const QString &extension, const QString &progId, const QString &description,
                      const QString &command, const QString &iconPath)
{
    const QString ext = NormalizeExtension(extension);
    if (ext.isEmpty() || command.isEmpty() || !IsValidExtension(ext))
        return false;
    const QString id = progId.isEmpty() ? ext + QStringLiteral("_auto_file") : progId;
    if (!IsValidProgId(id))
        return false;
    const QString mimeType = FileTypeMimeType(id);
    // Only the package feeds the MIME database, so its result alone decides on the refresh;
    // changes to the desktop entry or the defaults do not need one.
    const bool packageChanged = WriteIfDifferent(PackagePath(ext), MimePackage(mimeType, description, ext, iconPath));
    WriteIfDifferent(DataHome() + QStringLiteral("/applications/") + DesktopFileName(id),
                     DesktopEntry(id, mimeType, description, command, iconPath));
    UpdateMimeApps(mimeType, DesktopFileName(id));
    if (packageChanged)
        RefreshMimeDatabase();
    return true;
}

bool UnregisterFileType(const QString &extension)
{
    const QString ext = NormalizeExtension(extension);
    if (ext.isEmpty() || !IsValidExtension(ext))
        return false;
    const QString path = PackagePath(ext);
    if (!QFileInfo::exists(path))
        return false;
    // Has to be read before the removal, because the package is where the extension's MIME type is
    // recorded.
    const QString mimeType = PackageMimeType(path);
    QFile::remove(path);
    // Extensions may share a ProgId. If "txt" and "log" do, removing "txt" keeps the default
    // application because the "log" package still names the type; removing "log" afterwards clears
    // it.
    if (!mimeType.isEmpty() && !MimeTypeStillUsed(mimeType, path))
        UpdateMimeApps(mimeType, QString());
    RefreshMimeDatabase();
    return true;
}

// The tests on the desktop entry and the default application concern the whole ProgId, so failing
// either gives an empty list before any package is read. The Exec value is compared in its escaped
// form, which is why command goes through ExecProgram first.
QStringList RegisteredFileTypeExtensions(const QString &progId, const QString &command)
{
    QStringList extensions;
    if (!IsValidProgId(progId) || command.isEmpty())
        return extensions;
    const QString mimeType = FileTypeMimeType(progId);
    const QString desktopPath = DataHome() + QStringLiteral("/applications/") + DesktopFileName(progId);
    // The desktop entry must run this very command with the file.
    if (ListEntry(desktopPath, QStringLiteral("[Desktop Entry]"), QStringLiteral("Exec")) !=
        ExecProgram(command) + QStringLiteral(" %f"))
        return extensions;
    const QString defaultApp = ListEntry(ConfigHome() + QStringLiteral("/mimeapps.list"), DefaultSection, mimeType);
    if (defaultApp != DesktopFileName(progId))
        return extensions;
    for (const QString &path : PackagePaths()) {
        const QString glob = PackageGlob(path);
        // mid(1) drops the asterisk and keeps the dot: "*.Txt" gives ".Txt".
        if (PackageMimeType(path) == mimeType && glob.startsWith(QStringLiteral("*.")))
            extensions.append(glob.mid(1));
    }
    return extensions;
}

bool UnregisterProgId(const QString &progId)
{
    if (!IsValidProgId(progId))
        return false;
    const QString mimeType = FileTypeMimeType(progId);
    bool packagesRemoved = false;
    for (const QString &path : PackagePaths()) {
        // The removal stands on the left of the "or" so that it runs for every match; the other
        // way round, the first success would skip the rest. The two steps after the loop follow
        // the same order for the same reason.
        if (PackageMimeType(path) == mimeType)
            packagesRemoved = QFile::remove(path) || packagesRemoved;
    }
    bool removed = packagesRemoved;
    removed = QFile::remove(DataHome() + QStringLiteral("/applications/") + DesktopFileName(progId)) || removed;
    removed = UpdateMimeApps(mimeType, QString()) || removed;
    // A desktop entry or a default application removed on its own leaves the MIME database as it
    // was.
    if (packagesRemoved)
        RefreshMimeDatabase();
    return removed;
}

} // namespace Tallowin
