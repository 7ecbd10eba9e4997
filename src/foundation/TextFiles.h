// Reading text files whose encoding is told by their byte-order mark, else the ANSI code page.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace Tallowin {

/// Text of bytes in Windows-1252 (the ANSI code page of the files earlier versions wrote).
QString DecodeAnsiText(const QByteArray &bytes);

/// Everything from the stream's position to its end as text: a UTF-8, UTF-16 LE or UTF-16 BE
/// byte-order mark selects that encoding and is dropped; without one the ANSI code page is used.
/// Empty when nothing is left. Errors of the stream propagate as ECustomException.
QString ReadTextFromStream(QIODevice &stream);

/// ReadTextFromStream of the whole file. Throws ECustomException "Cannot open file \"%1\". %2"
/// when the file cannot be opened.
QString LoadTextFromFileWithAnsiDefault(const QString &fileName);

} // namespace Tallowin
