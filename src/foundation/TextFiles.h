// Reading and writing whole text files in their encoding: a byte-order mark decides first, then
// the given or detected encoding; without either, the ANSI code page.
#pragma once

#include "foundation/TEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace Tallowin {

/// Text of bytes in Windows-1252 (the ANSI code page of the files earlier versions wrote).
QString DecodeAnsiText(const QByteArray &bytes);

/// The size of the file in bytes; 0 when there is no such file.
qint64 GetFileSizeByName(const QString &fileName);

/// The text in the encoding (UTF-8 when none is given), after the encoding's byte-order mark;
/// an empty text writes nothing at all. Throws ECustomException when the stream fails.
void WriteTextToStream(const QString &text, QIODevice &stream, const std::optional<TEncoding> &encoding = {});
/// Creates or overwrites the file, then WriteTextToStream. Throws ECustomException "Cannot
/// create file \"%1\". %2" when the file cannot be created.
void SaveTextToFile(const QString &text, const QString &fileName, const std::optional<TEncoding> &encoding = {});

/// Everything from the stream's position to its end as text; empty when nothing is left. A
/// UTF-8, UTF-16 LE or UTF-16 BE byte-order mark selects that encoding and is dropped, whatever
/// encoding is given; without a mark the given encoding decodes, or the ANSI code page when none
/// is given. Errors of the stream propagate as ECustomException.
QString ReadTextFromStream(QIODevice &stream, const std::optional<TEncoding> &encoding = {});

/// The whole file through ReadTextFromStream; without an encoding it is detected
/// (DetectFileEncoding). The file is opened for reading only: other programs may still write to
/// it meanwhile, as Linux has no share mode that keeps them out. Throws ECustomException
/// "Cannot open file \"%1\". %2" when the file cannot be opened.
QString LoadTextFromFileWithEncoding(const QString &fileName, const std::optional<TEncoding> &encoding);
/// LoadTextFromFileWithEncoding with the detected encoding.
QString LoadTextFromFile(const QString &fileName);
/// The file's lines (LoadTextFromFile split at CR LF, LF or CR; a final line break adds no line).
void LoadStringsFromFile(QStringList &strings, const QString &fileName);

/// The whole file as UTF-8 bytes for readers that parse bytes: a byte-order mark decides, else
/// the detected encoding (DetectFileEncoding); UTF-8 comes back as it is after its mark, any other
/// encoding is decoded and encoded as UTF-8 once. Throws as LoadTextFromFileWithEncoding.
QByteArray LoadUtf8FromFile(const QString &fileName);

/// ReadTextFromStream of the whole file without an encoding (a mark, else the ANSI code page),
/// for files that earlier versions wrote. Throws as LoadTextFromFileWithEncoding.
QString LoadTextFromFileWithAnsiDefault(const QString &fileName);

} // namespace Tallowin
