// Components as the text form of component streaming (what the "Tallowin Objects" clipboard
// format carries), written from and read into published string and string-list properties.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QObject;

namespace Tallowin {

/// The text form:
///   object TClass            ("object Name: TClass" when the object has a name)
///     Text = 'it''s'#13#10'two lines'
///     Items.Strings = (
///       'a'
///       'b')
///   end
/// Lines end with CR LF. Published QString and QStringList properties are written in
/// declaration order, empty ones left out (their default); other properties are not part of it.
/// Quoted texts use single quotes with inner quotes doubled and control characters as # with
/// their decimal code. The text is ASCII; when a value holds other characters it is UTF-8
/// preceded by the UTF-8 byte-order mark.
QByteArray ComponentToText(const QObject &component);

/// A new object of the class the text names, which must be registered by name
/// (RegisterPersistentClass), with the properties the text sets. Null for an empty text. Raises
/// ECustomException "Class %1 not found", "Error reading %1.%2: Property %2 does not exist",
/// "Invalid component text: %1" for text it cannot read. The caller owns the result.
std::unique_ptr<QObject> ComponentFromText(const QByteArray &text);

/// Puts the component's text form on the clipboard under the format.
void CopyComponentToClipboard(const QString &format, const QObject &component);

/// False (component null) when the clipboard lacks the format. Otherwise true, with the
/// component read from its bytes, or null for an empty block. Read errors propagate.
bool PasteComponentFromClipboard(const QString &format, std::unique_ptr<QObject> &component);

} // namespace Tallowin
