// Text on the clipboard as every other program reads it: UTF-8 plain text and UTF-16 text.
#pragma once

#include <QString>

class QMimeData;

namespace Tallowin {

/// The clipboard data of a text: "text/plain" (UTF-8) and "text/plain;charset=utf-16le", both
/// without a terminating zero. The caller owns the result.
QMimeData *TextMimeData(const QString &text);
/// Replaces the clipboard's contents with the text in those two forms. Main thread.
void SetClipboardText(const QString &text);

} // namespace Tallowin
