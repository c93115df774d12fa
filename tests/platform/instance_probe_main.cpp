// A stand-in for the program's entry in the single-instance tests: it runs the real
// start-up decision and, as the instance, prints every argument handed over to it.
// It ends when its standard input says "quit" or closes.
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <cstdio>

#include "platform/single_instance.h"

namespace {

void Say(const QByteArray& line) {
  std::fwrite(line.constData(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  const int code = twinbane::RunAsSingleInstance(arguments, [&] {
    // A slow start-up: the marker is held before the instance listens.
    const int delay_ms = qEnvironmentVariableIntValue("PROBE_LISTEN_DELAY_MS");
    if (delay_ms > 0) ::usleep(static_cast<useconds_t>(delay_ms) * 1000);
    QCoreApplication app(argc, argv);
    twinbane::TInstanceServer server;
    QObject::connect(&server, &twinbane::TInstanceServer::ParameterReceived,
                     [](const QString& parameter) { Say("received:" + parameter.toUtf8()); });
    Say(server.Listen() ? "running listening" : "running");
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
      if (n <= 0 || QByteArray(buffer, static_cast<int>(n)).contains("quit")) app.quit();
    });
    return app.exec();
  });
  Say(code == 0 ? "ended" : "failed");
  return code;
}
