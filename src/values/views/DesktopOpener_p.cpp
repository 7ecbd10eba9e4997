/*
 * Hands a local file either to the desktop's default program or, over D-Bus, to the portal's
 * program chooser. The chooser path passes an open descriptor instead of a name, so it first
 * checks that the bus can carry one, then opens the file read-only and sends the call without
 * waiting for the reply. A failure at any of these steps ends in the caller's fallback.
 */
#include "values/views/DesktopOpener_p.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QVariantMap>

#include <fcntl.h>

#include <unistd.h>

namespace Tallowin {

void OpenFileOnDesktop(const QString &fileName)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void OpenFileWithChooser(const QString &fileName, const QDBusConnection &bus, std::function<void()> fallback)
{
    // Here and after a failed open the fallback runs before this function returns; after a failed
    // reply it runs later, from the event loop.
    if (!bus.isConnected() || !(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        fallback();
        return;
    }
    // O_CLOEXEC keeps the descriptor from being inherited by programs started meanwhile.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fallback();
        return;
    }
    // The descriptor object holds a duplicate of its own.
    const QDBusUnixFileDescriptor descriptor(fd);
    ::close(fd);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    call << QString() << QVariant::fromValue(descriptor) << QVariantMap{{QStringLiteral("ask"), true}};
    // Parented to the application, the watcher does not depend on the window that asked; it
    // deletes itself once the reply is in.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, fallback = std::move(fallback)] {
        // The portal answers with a request; what the user then chooses is its business.
        if (watcher->isError())
            fallback();
        watcher->deleteLater();
    });
}

} // namespace Tallowin
