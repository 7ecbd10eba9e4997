// Fetching what lies behind an address: a local file is copied, anything else is an HTTP(S) GET.
// The extension catalogue's refresh uses it; the update check builds on the same GET.
#pragma once

#include <QByteArray>
#include <QString>

namespace Tallowin {

/// The address names a local file: it contains "\" or starts with "/".
bool IsLocalPath(const QString &address);

/// Milliseconds a transfer may stay silent before it fails.
constexpr int DefaultTransferTimeout = 30000;

/// One GET of an http or https URL through the network access manager: user agent
/// "Mozilla/5.0", never from the cache, the system's proxy, redirects followed but never from
/// https to http, certificates checked against the system's authorities, the transfer failing after
/// transferTimeout milliseconds without data. True only for a status from 200 to 299 with the whole body (no shorter
/// than its Content-Length; with requireLength a Content-Length must be given); body is then replaced. Other schemes
/// give false. Runs a local event loop on the caller's (main) thread, so the caller disables what could enter it again.
bool HttpGetToBytes(const QString &url, bool requireLength, QByteArray &body,
                    int transferTimeout = DefaultTransferTimeout);

/// The text behind the address, decoded as UTF-8 with a leading byte-order mark dropped. A
/// local file is copied (false when it does not exist; a read error raises); anything else goes
/// through HttpGetToBytes. On false, text is left unchanged.
bool DownloadToString(const QString &address, bool requireLength, QString &text);

} // namespace Tallowin
