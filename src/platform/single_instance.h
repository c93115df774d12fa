#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace twinbane {

// Only one instance runs per user. Its presence is a marker file in the runtime
// folder; a second start hands its first argument to the running instance through a
// local socket beside the marker and ends.
QString InstanceMarkerPath();  // <RuntimeDir>/TwinbaneApplication
QString InstanceSocketPath();  // <RuntimeDir>/TwinbaneApplication.socket

// The start-up decision, made before the application object exists. arguments is the
// command line without the program name. True: this process runs as the instance
// (the marker is added, or removed once by "-r"; a stale marker, whose process no
// longer runs, is replaced by this process's own). False: the argument has been
// handed over and the process ends with code 0.
bool DecideStartUp(const QStringList& arguments);

// What a second start sends: its first argument, or "#" without one. A relative path
// that names an existing file is made absolute, since the running instance has its
// own current folder.
QByteArray HandOverText(const QStringList& arguments);

// Sends the bytes and one zero byte to the running instance and waits until it has
// read them. False when no instance answered.
bool HandOver(const QByteArray& argument);

// After the message loop: removes the marker if there is one.
void ReleaseInstanceMarker();

// The entry's single-instance frame: decides, and for the instance calls run (which
// creates the application and runs its loop) and removes the marker afterwards.
// Returns the process's exit code.
int RunAsSingleInstance(const QStringList& arguments, const std::function<int()>& run);

// The running instance's end of the hand-over: receives the arguments of later
// starts. Connections from other users are refused.
class TInstanceServer : public QObject {
  Q_OBJECT
 public:
  explicit TInstanceServer(QObject* parent = nullptr);
  ~TInstanceServer() override;

  // Starts listening. An instance that already answers at the socket (one started
  // before a "-r") keeps it; then this one listens nowhere and returns false.
  bool Listen();
  bool IsListening() const;

 Q_SIGNALS:
  // The text before the zero byte, as a second start sent it.
  void ParameterReceived(const QString& parameter);

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  QLocalServer* server_;
};

}  // namespace twinbane
