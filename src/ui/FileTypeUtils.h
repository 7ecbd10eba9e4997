// Which kind of file a path names, by its extension (and, for databases, the file associations
// and the file's header): used when files are dropped on the main window or opened.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Tallowin {

/// The extension the predicates look at: the name's last dot and what follows it (empty when the
/// name has no dot).
QString FileExtension(const QString &fileName);

bool IsSQLFile(const QString &fileName);
bool IsPascalScriptFile(const QString &fileName);
bool IsLuaFile(const QString &fileName);
bool IsCSVFile(const QString &fileName);
bool IsTSVFile(const QString &fileName);
/// ".db3", ".db" or ".sqlite"; else an extension associated with the program; else a file whose
/// header marks an SQLite 3 database.
bool IsDatabaseFile(const QString &fileName);

/// The database extensions associated with this program (with their dots), as the shell's file
/// associations report them. None until the shell installs its source.
QStringList GetAssociatedExtensions();
/// Installs the source of GetAssociatedExtensions (null: none associated). Main thread.
void SetAssociatedExtensionsSource(std::function<QStringList()> source);

} // namespace Tallowin
