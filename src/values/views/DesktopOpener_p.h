// Handing a local file to the user's own programs: the desktop's program for its type, or a
// program the user chooses through the desktop portal.
#pragma once

#include <QString>

#include <functional>

class QDBusConnection;

namespace Tallowin {

/// Opens a local file in the desktop's program for its type (QDesktopServices::openUrl).
void OpenFileOnDesktop(const QString &fileName);

/// Asks the desktop portal on bus (org.freedesktop.portal.OpenURI.OpenFile with "ask" set) to
/// let the user choose the program for a local file; returns at once. fallback runs, on the
/// main thread, when the file cannot be opened, the bus cannot pass it, or no portal answers.
void OpenFileWithChooser(const QString &fileName, const QDBusConnection &bus, std::function<void()> fallback);

} // namespace Tallowin
