/*
 * Passes a freshly written file to an installed opener, or to the desktop's own handling when none
 * is installed. The desktop path guesses a MIME type from the extension and searches the
 * mimeapps.list files for a default application. It opens the file when there is one; otherwise it
 * asks the file manager over D-Bus to show the file, and opens the folder if that fails. The
 * installed opener is the one piece of shared state and has no lock, so install and use it on the
 * same thread.
 */
#include "transfer/views/OpenExportedFile.h"

#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace Tallowin {

namespace {

// A function-local static exists from its first use, whatever order other globals are initialised
// in; the returned reference lets the setter assign to it.
TExportedFileOpener &InstalledOpener()
{
    static TExportedFileOpener opener;
    return opener;
}

bool OpeningIsOn()
{
    const std::shared_ptr<IKeyValueSettings> settings = GetService<IKeyValueSettings>();
    // The interface is cross-cast to QObject to read the setting by property name. A null service
    // casts to null, and a missing property gives an invalid QVariant whose toBool() is false, so
    // both count as off.
    const auto *object = dynamic_cast<const QObject *>(settings.get());
    return object && object->property("OpenExportedFile").toBool();
}

QString EnvironmentOr(const char *name, const QString &fallback)
{
    // A variable that is set but empty gets the fallback as well.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// The mimeapps.list files in the order the XDG specification searches them: the desktops' own
// lists before the general one in each folder, the configuration folders before the data ones.
QStringList MimeAppsLists()
{
    const QString home = QDir::homePath();
    QStringList configDirs{EnvironmentOr("XDG_CONFIG_HOME", home + QStringLiteral("/.config"))};
    configDirs +=
        EnvironmentOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList dataDirs{EnvironmentOr("XDG_DATA_HOME", home + QStringLiteral("/.local/share"))};
    dataDirs += EnvironmentOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                    .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (QString &dir : dataDirs)
        dir += QStringLiteral("/applications");
    // File names use the lower-case desktop name: "KDE:GNOME" makes each folder yield
    // kde-mimeapps.list, gnome-mimeapps.list, then mimeapps.list.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList files;
    for (const QString &dir : configDirs + dataDirs) {
        for (const QString &desktop : desktops)
            files.append(dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        files.append(dir + QStringLiteral("/mimeapps.list"));
    }
    return files;
}

} // namespace

void OpenExportedFile(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() || !OpeningIsOn())
        return;
    // An empty std::function tests as false, which is how clearing the opener brings the desktop's
    // handling back.
    if (const TExportedFileOpener &opener = InstalledOpener())
        opener(fileName);
    else
        DesktopOpenExportedFile(fileName);
}

void SetExportedFileOpener(TExportedFileOpener opener)
{
    InstalledOpener() = std::move(opener);
}

QString DefaultApplicationForMimeType(const QString &mimeType)
{
    // A list may register the type under an alias, so those match too; a type unknown to the
    // database is searched under the given name alone.
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    QStringList names{mimeType};
    if (type.isValid())
        names += type.aliases();
    for (const QString &file : MimeAppsLists()) {
        if (!QFile::exists(file))
            continue;
        // Desktop entry files are not INI files to the letter (";" separates, keys hold "/"), so
        // the lines of the one group are read as they stand.
        QFile list(file);
        if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inDefaults = false;
        while (!list.atEnd()) {
            const QString line = QString::fromUtf8(list.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                // Each group header switches the flag, so entries of other groups, such as added
                // associations, are passed over.
                inDefaults = line == QLatin1String("[Default Applications]");
                continue;
            }
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // Lines without "=" or with nothing before it are skipped. For text/csv,
            // "text/csv=a.desktop;b.desktop;" returns "a.desktop"; a line with an empty value lets
            // the search go on.
            if (!inDefaults || equals <= 0 || !names.contains(line.left(equals).trimmed()))
                continue;
            for (const QString &entry : line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (!entry.trimmed().isEmpty())
                    return entry.trimmed();
            }
        }
    }
    return QString();
}

bool ShowInFileManager(const QString &fileName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, left empty here. The path is made absolute
    // because the receiving process has its own working directory.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString()} << QString();
    // The calling thread waits up to 5 seconds; an error or a timeout is no reply message and
    // sends the caller to its fallback.
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

void DesktopOpenExportedFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // The name alone decides the type; the content is not read. Names without an extension or with
    // an unknown one go to the file manager.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (!info.suffix().isEmpty() && type.isValid() && !type.isDefault() &&
        !DefaultApplicationForMimeType(type.name()).isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
        return;
    }
    if (!ShowInFileManager(fileName))
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

} // namespace Tallowin
