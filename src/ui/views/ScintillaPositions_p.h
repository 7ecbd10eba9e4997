// Scintilla counts positions in UTF-8 bytes, our text searches in UTF-16 units.
#pragma once

#include <QByteArray>
#include <QString>

namespace Tallowin {

/// The UTF-16 position of the byte position in the editor's UTF-8 text.
inline qsizetype ScintillaToUnits(const QByteArray &bytes, long position)
{
    return QString::fromUtf8(bytes.constData(), qsizetype(position)).size();
}

/// The byte position in the editor's UTF-8 text of the UTF-16 position in text.
inline long UnitsToScintilla(const QString &text, qsizetype position)
{
    return long(QStringView(text).left(position).toUtf8().size());
}

} // namespace Tallowin
