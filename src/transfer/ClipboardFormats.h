// The system's clipboard formats for copied rows and the byte-level clipboard access everything
// else uses. A format is its MIME name; the row formats keep the names other versions register.
#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

namespace Tallowin {

/// Comma-separated rows, UTF-16 LE with byte-order mark, binary values replaced.
inline QString CsvClipboardFormat()
{
    return QStringLiteral("CSV");
}
/// As CSV, binary values as blob literals.
inline QString CsvBinaryClipboardFormat()
{
    return QStringLiteral("CSV BINARY");
}
/// As CSV BINARY, every text value quoted.
inline QString CsvBinaryQuotedClipboardFormat()
{
    return QStringLiteral("CSV BINARY QUOTED");
}
/// The compact JSON dataset document.
inline QString JsonDataSetClipboardFormat()
{
    return QStringLiteral("JSON DATASET");
}
/// Tab-separated rows as UTF-8, what other programs paste.
inline QString PlainTextClipboardFormat()
{
    return QStringLiteral("text/plain");
}
/// The same rows as UTF-16 little-endian.
inline QString Utf16TextClipboardFormat()
{
    return QStringLiteral("text/plain;charset=utf-16le");
}

/// One change of the clipboard: while a session is open, SetClipboardBytes collects its formats,
/// and Commit puts all of them on the clipboard at once (one setMimeData call), so other programs
/// see either the old content or all new formats. A session left without Commit (an error on
/// the way) leaves the clipboard as it was. Sessions nest: the outermost one commits. Main
/// thread only; needs a QGuiApplication.
class TClipboardSession
{
public:
    TClipboardSession();
    ~TClipboardSession();
    TClipboardSession(const TClipboardSession &) = delete;
    TClipboardSession &operator=(const TClipboardSession &) = delete;

    void Commit();

private:
    bool FOutermost = false;
    bool FCommitted = false;
};

/// Puts the bytes on the clipboard under the format. Inside a session they join its formats;
/// otherwise the clipboard is replaced by this one format.
void SetClipboardBytes(const QString &format, const QByteArray &bytes);

/// True with the bytes when the clipboard holds the format; false with no bytes otherwise.
bool GetClipboardBytes(const QString &format, QByteArray &bytes);

/// Whether the clipboard holds the format.
bool ClipboardHasFormat(const QString &format);

} // namespace Tallowin
