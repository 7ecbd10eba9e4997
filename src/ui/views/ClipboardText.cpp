/*
 * Builds one data object holding the text in two encodings and hands it to the clipboard.
 */
#include "ui/views/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringEncoder>

namespace Tallowin {

QMimeData *TextMimeData(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    // By default the encoder writes no byte order mark; the format name states the order.
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    data->setData(QStringLiteral("text/plain;charset=utf-16le"), utf16.encode(text));
    return data;
}

void SetClipboardText(const QString &text)
{
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(TextMimeData(text));
}

} // namespace Tallowin
