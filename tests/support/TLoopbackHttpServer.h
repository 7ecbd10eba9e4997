// A small HTTP server on 127.0.0.1 for tests of downloads: it serves given paths with a given
// status, headers and body, and can cut a body short of its Content-Length.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

namespace Tallowin::Test {

/// What one path answers.
struct TLoopbackResponse
{
    int Status = 200;
    QByteArray Body;
    /// Extra header lines (name, value); "Content-Length" is sent unless NoContentLength.
    QList<QPair<QByteArray, QByteArray>> Headers;
    bool NoContentLength = false;
    /// Sends only this many bytes of the body (a negative number sends it whole), then closes.
    int CutAfter = -1;
    /// Never answers (the connection stays open and silent).
    bool Silent = false;
};

/// Listens on 127.0.0.1 on a free port (never any other address); with a TLS configuration it
/// speaks https. Serves on the thread that runs the event loop (the downloads under test run a
/// local one). A path without a response answers 404. Owned by the test; main thread.
class TLoopbackHttpServer
{
public:
    TLoopbackHttpServer();
    /// An https server presenting the configuration's certificate and key.
    explicit TLoopbackHttpServer(const QSslConfiguration &tls);
    ~TLoopbackHttpServer();

    bool IsListening() const;
    quint16 Port() const;
    /// "http://127.0.0.1:<port>" + path (https for a TLS server).
    QString Url(const QString &path) const;

    void Serve(const QString &path, TLoopbackResponse response);
    void Serve(const QString &path, const QByteArray &body) { Serve(path, TLoopbackResponse{200, body, {}}); }

    /// The paths requested so far, in order, and the last request's header block.
    QStringList RequestedPaths() const { return FRequested; }
    QByteArray LastRequestHeaders() const { return FLastHeaders; }

private:
    void Listen();
    void Accept(QTcpSocket *socket);
    void Answer(QTcpSocket *socket, const QByteArray &request);

    std::unique_ptr<QTcpServer> FServer;
    bool FTls = false;
    QMap<QString, TLoopbackResponse> FResponses;
    QStringList FRequested;
    QByteArray FLastHeaders;
};

} // namespace Tallowin::Test
