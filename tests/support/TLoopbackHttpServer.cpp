/*
 * Serves canned HTTP answers on the loopback address from inside the test process. Both
 * constructors connect the server's signal first and listen afterwards; pending connections then
 * go to Accept, which collects bytes until the header block is complete and hands it to Answer.
 * Answer records the request, looks its path up in the map that Serve fills, and writes the reply.
 * All of this is driven by Qt signals, so no request is answered until an event loop runs.
 */
#include "support/TLoopbackHttpServer.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace Tallowin::Test {

namespace {

QByteArray ReasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

TLoopbackHttpServer::TLoopbackHttpServer() : FServer(std::make_unique<QTcpServer>())
{
    QObject::connect(FServer.get(), &QTcpServer::newConnection, [this] {
        // One signal may stand for several waiting connections, so the queue is drained until it
        // returns null.
        while (QTcpSocket *socket = FServer->nextPendingConnection())
            Accept(socket);
    });
    Listen();
}

TLoopbackHttpServer::TLoopbackHttpServer(const QSslConfiguration &tls) : FTls(true)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    // Handshake failures of the client (an unknown authority) only end that connection.
    QObject::connect(server.get(), &QSslServer::pendingConnectionAvailable, [this] {
        while (QTcpSocket *socket = FServer->nextPendingConnection())
            Accept(socket);
    });
    // The lambda above reads FServer, which is null up to here; the move has to come before Listen
    // lets connections in.
    FServer = std::move(server);
    Listen();
}

// Defined here, where QTcpServer is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TLoopbackHttpServer::~TLoopbackHttpServer() = default;

void TLoopbackHttpServer::Listen()
{
    // Port 0 lets the system pick a free port, so test processes running side by side do not
    // collide.
    FServer->listen(QHostAddress::LocalHost, 0);
}

bool TLoopbackHttpServer::IsListening() const
{
    return FServer->isListening();
}

quint16 TLoopbackHttpServer::Port() const
{
    return FServer->serverPort();
}

QString TLoopbackHttpServer::Url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(Port())
        .arg(path);
}

void TLoopbackHttpServer::Serve(const QString &path, TLoopbackResponse response)
{
    FResponses.insert(path, std::move(response));
}

void TLoopbackHttpServer::Accept(QTcpSocket *socket)
{
    // The socket belongs to the server; it goes when the connection ends.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A request can arrive in several pieces, so the buffer is shared with the lambda and lasts as
    // long as the connection to it.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray request = buffer->left(end);
        buffer->clear();
        Answer(socket, request);
    });
}

void TLoopbackHttpServer::Answer(QTcpSocket *socket, const QByteArray &request)
{
    FLastHeaders = request;
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    // "GET /a HTTP/1.1" splits into three parts and the second is the path, with any query string
    // still attached; Serve must be given the same text for a match.
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)) : QString();
    FRequested.append(path);
    const TLoopbackResponse response = FResponses.value(path, TLoopbackResponse{404, "not found", {}});
    // The request is already recorded here, so a test still sees it although the client gets no
    // reply.
    if (response.Silent)
        return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + ReasonOf(response.Status) + "\r\n";
    for (const auto &[name, value] : response.Headers)
        reply += name + ": " + value + "\r\n";
    if (!response.NoContentLength)
        reply += "Content-Length: " + QByteArray::number(response.Body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    // The length sent above is that of the whole body: with 10 bytes and CutAfter 4 the client is
    // promised 10, receives 4 and then sees the connection close.
    reply += response.CutAfter >= 0 ? response.Body.left(response.CutAfter) : response.Body;
    socket->write(reply);
    // Pending bytes are still written before the socket closes. Without a Content-Length, this
    // close is what marks the end of the body.
    socket->disconnectFromHost();
}

} // namespace Tallowin::Test
