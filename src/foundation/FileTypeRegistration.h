// Registration of a file type for the current user, the XDG way: a shared-mime-info package
// that maps the extension to a MIME type, a desktop entry that opens it, and the default
// application in mimeapps.list.
#pragma once

#include <QString>
#include <QStringList>

namespace Tallowin {

/// The MIME type registered for a ProgId: "application/x-" followed by the ProgId in lower case.
QString FileTypeMimeType(const QString &progId);

/// Registers files ending in extension (every "." removed; letters, digits, "_", "-" and "+"
/// only) to open with command (a program path; the file name is passed as its one argument).
/// An empty progId becomes the extension followed by "_auto_file"; a ProgId may hold letters,
/// digits, ".", "_", "-" and "+". Writes under $XDG_DATA_HOME (mime/packages, applications)
/// and $XDG_CONFIG_HOME/mimeapps.list, each file only when its content differs, then refreshes
/// the user's MIME database. Returns false, writing nothing, when the extension or the command
/// is empty or a name holds other characters. Main thread; blocks briefly.
bool RegisterFileType(const QString &extension, const QString &progId, const QString &description,
                      const QString &command, const QString &iconPath = QString());

/// Removes the extension's MIME package and default-application entry when they exist; the
/// desktop entry of the ProgId stays. Returns whether there was something to remove.
bool UnregisterFileType(const QString &extension);

/// The extensions (with their leading ".", in the case registered) whose MIME package written
/// by RegisterFileType maps them to the ProgId's type, whose default application in
/// mimeapps.list is the ProgId's desktop entry, and whose desktop entry runs command with the
/// file: the files of those extensions open with command now.
QStringList RegisteredFileTypeExtensions(const QString &progId, const QString &command);

/// Removes the ProgId's desktop entry, every MIME package of its type and its entries in
/// mimeapps.list. Returns whether there was something to remove.
bool UnregisterProgId(const QString &progId);

} // namespace Tallowin
