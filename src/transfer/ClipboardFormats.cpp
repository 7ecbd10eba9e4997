/*
 * Gathers clipboard formats in one pending QMimeData while a session is open and hands it over in
 * a single call; reads go straight to the clipboard. The pending data and the nesting depth are
 * function-level statics shared by all sessions, without a lock. Set every format before Commit,
 * which empties the pending pointer.
 */
#include "transfer/ClipboardFormats.h"

#include "foundation/ECustomException.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace Tallowin {

namespace {

// The formats of the open session; owned here until handed to the clipboard.
std::unique_ptr<QMimeData> &PendingData()
{
    static std::unique_ptr<QMimeData> data;
    return data;
}

int &SessionDepth()
{
    static int depth = 0;
    return depth;
}

QClipboard &Clipboard()
{
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (clipboard == nullptr)
        throw ECustomException(QStringLiteral("The clipboard is not available"));
    return *clipboard;
}

} // namespace

TClipboardSession::TClipboardSession()
{
    // The old depth decides: the first session sees 0 and is outermost, one nested in it sees 1.
    FOutermost = SessionDepth()++ == 0;
    if (FOutermost)
        PendingData() = std::make_unique<QMimeData>();
}

TClipboardSession::~TClipboardSession()
{
    // After a Commit the pointer is already null; otherwise the reset discards the collected
    // formats.
    --SessionDepth();
    if (FOutermost)
        PendingData().reset();
}

void TClipboardSession::Commit()
{
    if (!FOutermost || FCommitted)
        return;
    FCommitted = true;
    // Fetched before the release, so if this throws, the data still has its owner and the
    // destructor frees it.
    QClipboard &clipboard = Clipboard();
    // The clipboard owns the data from here on.
    clipboard.setMimeData(PendingData().release());
}

void SetClipboardBytes(const QString &format, const QByteArray &bytes)
{
    if (PendingData()) {
        PendingData()->setData(format, bytes);
        return;
    }
    QClipboard &clipboard = Clipboard();
    auto data = std::make_unique<QMimeData>();
    data->setData(format, bytes);
    clipboard.setMimeData(data.release());
}

bool ClipboardHasFormat(const QString &format)
{
    const QMimeData *data = Clipboard().mimeData();
    return data != nullptr && data->hasFormat(format);
}

bool GetClipboardBytes(const QString &format, QByteArray &bytes)
{
    // Cleared first, so a false result leaves no old bytes behind.
    bytes.clear();
    const QMimeData *data = Clipboard().mimeData();
    if (data == nullptr || !data->hasFormat(format))
        return false;
    bytes = data->data(format);
    return true;
}

} // namespace Tallowin
