/*
 * Turns an address into text, from a local file or by a blocking HTTP GET. DownloadToString picks
 * the route with IsLocalPath and decodes the bytes the same way for both. Failed transfers come
 * back as false, whereas a local file that exists but cannot be read raises an exception.
 */
#include "shell/WebUpdateTools.h"

#include "foundation/ECustomException.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace Tallowin {

namespace {

// The proxy the desktop is configured with, for this download's manager only (the process-wide
// setting stays as it is).
class TSystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override { return systemProxyForQuery(query); }
};

QString DecodeText(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

bool IsLocalPath(const QString &address)
{
    return address.contains(QLatin1Char('\\')) || address.startsWith(QLatin1Char('/'));
}

bool HttpGetToBytes(const QString &url, bool requireLength, QByteArray &body, int transferTimeout)
{
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;

    QNetworkAccessManager manager;
    // The manager takes ownership of the factory and deletes it.
    manager.setProxyFactory(new TSystemProxyFactory);
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/5.0"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(transferTimeout);

    QNetworkReply *reply = manager.get(request);
    // The manager owns the reply; both go at the end of this call.
    QEventLoop loop;
    // Connected before the finished test: a reply that is already done will not emit the signal
    // again, and entering the loop then would wait forever. User input is held back while the loop
    // runs, but timers and other events are still delivered.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (reply->error() != QNetworkReply::NoError)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299)
        return false;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Without a Content-Length a shortened body cannot be detected below, so a caller that needs
    // that check passes requireLength. With one, 800 bytes received of 1000 announced give false.
    if (!length.isValid() && requireLength)
        return false;
    const QByteArray data = reply->readAll();
    // A body cut short of its announced length is a failed transfer, never a whole one.
    if (length.isValid() && data.size() < length.toLongLong())
        return false;
    // Assigned after the last check, so the caller's body keeps its old content on each false
    // return.
    body = data;
    return true;
}

bool DownloadToString(const QString &address, bool requireLength, QString &text)
{
    if (IsLocalPath(address)) {
        QFile file(address);
        // A missing file is an ordinary false; failing to open or read an existing one raises with
        // the system's error text.
        if (!file.exists())
            return false;
        if (!file.open(QIODevice::ReadOnly))
            throw ECustomException(file.errorString());
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw ECustomException(file.errorString());
        text = DecodeText(bytes);
        return true;
    }
    QByteArray body;
    if (!HttpGetToBytes(address, requireLength, body))
        return false;
    text = DecodeText(body);
    return true;
}

} // namespace Tallowin
