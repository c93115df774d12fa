/*
 * Serves canned HTTP replies on a loopback port through Qt signals, so the event loop of its
 * thread must run while a client waits. Incoming bytes are buffered per socket until a blank line
 * ends the request head; then the request line is recorded and the mode picks the reply.
 */
#pragma once

#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <vector>

namespace twinbane {

// An HTTP server that answers every request the way a test asks: a status line, headers
// and a body; or a redirect back to itself; or never a word.
class TTestHttpServer : public QTcpServer {
 public:
  enum class TMode { kAnswer, kRedirectLoop, kSilent, kEndless };

  TTestHttpServer(TMode mode, QByteArray status = "200 OK", QByteArray body = {})
      : mode_(mode), status_(std::move(status)), body_(std::move(body)) {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        sockets_.emplace_back(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
      }
    });
    listen(QHostAddress::LocalHost);
  }

  QString Site() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
  const QList<QByteArray>& Requests() const { return requests_; }

 private:
  void Read(QTcpSocket* socket) {
    QByteArray& got = pending_[socket];
    got += socket->readAll();
    const int end = got.indexOf("\r\n\r\n");
    // A head can arrive in pieces; the bytes stay buffered for the next readyRead.
    if (end < 0) return;
    const QByteArray request_line = got.left(got.indexOf("\r\n"));
    got.remove(0, end + 4);
    requests_ << request_line;
    switch (mode_) {
      case TMode::kSilent:
        // Skips the disconnect below, so the client waits on an open connection.
        return;
      case TMode::kAnswer:
        socket->write("HTTP/1.1 " + status_ + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
        break;
      case TMode::kRedirectLoop:
        // The request is already counted, so the first redirect says hop=1, the next hop=2, and no
        // Location repeats.
        socket->write("HTTP/1.1 302 Found\r\nLocation: /redir.php?raction=version&hop=" +
                      QByteArray::number(requests_.size()) +
                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        break;
      case TMode::kEndless: {
        // Several megabytes without a length: only the reader's cap ends it.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
        // 7 + 1017 + 2 = 1026 bytes, sent 4096 times: 4,202,496 bytes.
        const QByteArray line = "9.9.9\r\n" + QByteArray(1017, 'x') + "\r\n";
        for (int i = 0; i < 4 * 1024; ++i) socket->write(line);
        break;
      }
    }
    // Closes only after the queued reply is written.
    socket->disconnectFromHost();
  }

  TMode mode_;
  QByteArray status_;
  QByteArray body_;
  // Destroyed before the QTcpServer base, so each socket leaves its parent first and is not
  // deleted twice.
  std::vector<std::unique_ptr<QTcpSocket>> sockets_;
  std::map<QTcpSocket*, QByteArray> pending_;
  QList<QByteArray> requests_;
};

}  // namespace twinbane
