#include "platform/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dirs.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"

namespace twinbane {

namespace {

constexpr char kInstanceName[] = "TwinbaneApplication";
constexpr int kConnectMs = 2000;
// How long a second start waits for a live instance that does not listen yet.
constexpr int kStartingInstanceMs = 5000;
// A running instance reads the text in its event loop, which long operations keep
// pumping; a hung instance must not keep the second start forever.
constexpr int kReadMs = 30000;
// An argument is a path: anything far longer is not a hand-over.
constexpr int kMaxArgumentBytes = 1 << 20;
constexpr char kAcknowledge = '\x01';
// Another start holds the decision lock only for a few file operations.
constexpr int kDecisionLockMs = 5000;

// The runtime folder may be a shared /tmp fallback: use it only when it is ours and
// nobody else can write into it, or another user could answer for our instance.
bool RuntimeDirIsPrivate() {
  struct stat st {};
  if (::stat(NativePath(RuntimeDir()).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

enum class TAddMarker { kAdded, kExists, kFailed };

// Adds the marker holding this process's id, atomically: it appears complete or not
// at all, and only one of two processes starting together can add it.
TAddMarker AddMarker(const QByteArray& marker) {
  const QByteArray temporary = marker + ".new." + QByteArray::number(::getpid());
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return TAddMarker::kFailed;
  const QByteArray pid = QByteArray::number(::getpid()) + '\n';
  const bool written = ::write(fd, pid.constData(), pid.size()) == pid.size();
  ::close(fd);
  TAddMarker result = TAddMarker::kFailed;
  if (written) {
    if (::link(temporary.constData(), marker.constData()) == 0) {
      result = TAddMarker::kAdded;
    } else if (errno == EEXIST) {
      result = TAddMarker::kExists;
    }
  }
  ::unlink(temporary.constData());
  return result;
}

// Whether the process named in the marker still runs.
bool MarkerOwnerLives() {
  const std::optional<QByteArray> text = ReadFileBytes(InstanceMarkerPath(), 32);
  if (!text) return false;
  bool ok = false;
  const qint64 pid = text->trimmed().toLongLong(&ok);
  if (!ok || pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Serialises the start-up decisions of processes starting together, so that one
// that removes a stale marker never removes the marker another has just added in
// its place. Released when the object goes (or the process dies). When the lock
// cannot be had in time the decision goes on without it, as it would without a
// lock at all.
class TDecisionLock {
 public:
  TDecisionLock() {
    const QByteArray path = NativePath(InstanceMarkerPath() + QStringLiteral(".lock"));
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= kDecisionLockMs) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      QThread::msleep(5);
    }
  }
  ~TDecisionLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  TDecisionLock(const TDecisionLock&) = delete;
  TDecisionLock& operator=(const TDecisionLock&) = delete;

 private:
  int fd_ = -1;
};

bool PeerIsSameUser(qintptr fd) {
  struct ucred cred {};
  socklen_t len = sizeof(cred);
  if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

}  // namespace

QString InstanceMarkerPath() {
  return RuntimeDir() + QLatin1Char('/') + QLatin1String(kInstanceName);
}

QString InstanceSocketPath() { return InstanceMarkerPath() + QStringLiteral(".socket"); }

QByteArray HandOverText(const QStringList& arguments) {
  if (arguments.isEmpty()) return QByteArrayLiteral("#");
  QString argument = arguments.first();
  if (!argument.startsWith(QLatin1Char('-')) && QDir::isRelativePath(argument) &&
      ExistsFollowingLinks(argument)) {
    argument = AbsolutePath(argument);
  }
  return PathToBytes(argument);
}

bool HandOver(const QByteArray& argument) {
  QLocalSocket socket;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    socket.connectToServer(InstanceSocketPath());
    if (socket.waitForConnected(kConnectMs)) break;
    socket.abort();
    // The instance that holds the marker may still be starting (two files opened at
    // once from a file manager start two processes together): wait for it while it
    // lives. A marker without a live process is stale.
    if (!MarkerOwnerLives() || waited.elapsed() >= kStartingInstanceMs) return false;
    QThread::msleep(20);
  }
  if (!PeerIsSameUser(socket.socketDescriptor())) return false;
  QByteArray data = argument;
  data.append('\0');
  socket.write(data);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(kReadMs)) return false;
  }
  // The instance answers once it has read the whole text (or hangs up).
  while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState) {
    if (!socket.waitForReadyRead(kReadMs)) break;
  }
  return socket.bytesAvailable() > 0;
}

bool DecideStartUp(const QStringList& arguments) {
  if (!RuntimeDirIsPrivate()) return true;
  const QByteArray marker = NativePath(InstanceMarkerPath());
  {
    const TDecisionLock lock;
    TAddMarker added = AddMarker(marker);
    if (added == TAddMarker::kExists && !arguments.isEmpty() &&
        arguments.first() == QLatin1String("-r")) {
      ::unlink(marker.constData());
      return true;
    }
    if (added == TAddMarker::kExists && !MarkerOwnerLives()) {
      // Left by an instance that died without its exit steps: nobody would ever
      // answer a hand-over, and every start would end without a word until the
      // runtime folder is cleared at the next boot. This start takes its place.
      ::unlink(marker.constData());
      added = AddMarker(marker);
    }
    switch (added) {
      case TAddMarker::kAdded:
        return true;
      case TAddMarker::kFailed:
        // Without a marker to hold there is no instance to find either: run.
        return true;
      case TAddMarker::kExists:
        break;
    }
  }
  HandOver(HandOverText(arguments));
  return false;
}

void ReleaseInstanceMarker() { ::unlink(NativePath(InstanceMarkerPath()).constData()); }

int RunAsSingleInstance(const QStringList& arguments, const std::function<int()>& run) {
  if (!DecideStartUp(arguments)) return 0;
  const int code = run();
  ReleaseInstanceMarker();
  return code;
}

TInstanceServer::TInstanceServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
  connect(server_, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

TInstanceServer::~TInstanceServer() = default;

bool TInstanceServer::Listen() {
  if (server_->isListening()) return true;
  if (!RuntimeDirIsPrivate()) return false;
  const QString path = InstanceSocketPath();
  {
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kConnectMs)) {
      probe.abort();
      return false;
    }
  }
  QLocalServer::removeServer(path);  // a socket file left by an instance that died
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  return server_->listen(path);
}

bool TInstanceServer::IsListening() const { return server_->isListening(); }

void TInstanceServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsSameUser(socket->socketDescriptor())) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    if (socket->bytesAvailable() > 0) Read(socket);
  }
}

void TInstanceServer::Read(QLocalSocket* socket) {
  QByteArray buffer = socket->property("buffer").toByteArray();
  buffer += socket->readAll();
  const int end = buffer.indexOf('\0');
  if (end < 0) {
    if (buffer.size() > kMaxArgumentBytes) {
      socket->abort();
    } else {
      socket->setProperty("buffer", buffer);
    }
    return;
  }
  socket->setProperty("buffer", QByteArray());
  disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
  Q_EMIT ParameterReceived(PathFromBytes(buffer.left(end)));
  socket->write(QByteArray(1, kAcknowledge));
  socket->flush();
  socket->disconnectFromServer();
}

}  // namespace twinbane
