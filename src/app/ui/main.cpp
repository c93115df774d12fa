// The program's entry: one instance per user (a later start hands its argument over
// and ends), the application object, the main window, and the ends that come from
// outside the window (SIGTERM, the desktop's log-out) running the window's own
// shutdown, so settings, log and autosaved list are never lost.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

#include "app/ui/main_window.h"
#include "platform/dirs.h"
#include "platform/file_names.h"
#include "platform/registry_store.h"
#include "platform/single_instance.h"

namespace {

constexpr int kExitNoDisplay = 1;

// The window's default size before the settings place it.
constexpr int kDefaultWidth = 1120;
constexpr int kDefaultHeight = 780;

void SayNoDisplay() {
  std::fputs(
      "twinbane: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset or "
      "unreachable); scan without a desktop with twinbane-scan, or run the window under "
      "xvfb-run\n",
      stderr);
}

// Qt ends the process with a fatal message when its platform cannot be opened; that
// becomes the one line above and a plain exit code. Other messages of the start are
// passed on once the application object stands.
QtMessageHandler g_previous_handler = nullptr;
struct TStartMessage {
  QtMsgType type;
  QString text;
};
QList<TStartMessage>* g_start_messages = nullptr;

void StartMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  (void)context;
  if (type == QtFatalMsg) {
    SayNoDisplay();
    std::_Exit(kExitNoDisplay);
  }
  if (g_start_messages != nullptr) g_start_messages->append({type, text});
}

bool DisplayNamed() {
  // A platform chosen by hand (offscreen, vnc, ...) needs no display variable.
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Signals that ask the program to end reach the window through a socket pair: the
// handler only writes one byte, the event loop does the rest.
int g_signal_fds[2] = {-1, -1};

void OnEndSignal(int) {
  const char byte = 1;
  const ssize_t written = ::write(g_signal_fds[0], &byte, 1);
  (void)written;
}

bool CatchEndSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_fds) != 0)
    return false;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
  return true;
}

int RunWindow(int argc, char** argv, const QStringList& arguments) {
  if (!DisplayNamed()) {
    SayNoDisplay();
    return kExitNoDisplay;
  }
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

  QList<TStartMessage> start_messages;
  g_start_messages = &start_messages;
  g_previous_handler = qInstallMessageHandler(StartMessageHandler);
  QApplication app(argc, argv);
  qInstallMessageHandler(g_previous_handler);
  g_start_messages = nullptr;
  for (const TStartMessage& message : start_messages) {
    if (message.type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(message.text));
  }

  QApplication::setApplicationName(QStringLiteral("twinbane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("twinbane"));
  QApplication::setWindowIcon(QIcon::fromTheme(
      QStringLiteral("twinbane"), QIcon(twinbane::ProgramDir() + QStringLiteral("/twinbane.svg"))));

  twinbane::TfrmTwinbaneMain window(twinbane::Registry(), arguments);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    const QSize size(qMin(kDefaultWidth, area.width() * 9 / 10),
                     qMin(kDefaultHeight, area.height() * 9 / 10));
    window.setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
  }

  if (CatchEndSignals()) {
    auto* notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
      char bytes[16];
      while (::read(g_signal_fds[1], bytes, sizeof(bytes)) > 0) {
      }
      window.EndSession();
    });
  }

  // The window only says that the session is over; ending the program is ours.
  QObject::connect(&window, &twinbane::TfrmTwinbaneMain::SessionEnded, &app,
                   &QCoreApplication::quit);
  window.FormCreate();
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments are file names: bytes, kept as they are through the one lossless mapping.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << twinbane::PathFromBytes(argv[i]);
  return twinbane::RunAsSingleInstance(arguments, [&] { return RunWindow(argc, argv, arguments); });
}
