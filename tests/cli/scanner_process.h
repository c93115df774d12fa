#pragma once

// Runs the built twinbane-scan as a user would. The caller's environment goes with
// it: a test holding a TempHome runs the program in that private home.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

extern char** environ;

namespace twinbane::testing {

struct ScannerRun {
  int exit_code = -1;
  bool crashed = false;
  QByteArray out;
  QByteArray err;
};

inline QString ScannerProgram() { return QStringLiteral(TWINBANE_BUILD_BIN_DIR "/twinbane-scan"); }

// Every wait is bounded; env is the program's whole environment.
inline ScannerRun RunScannerProgram(
    const QStringList& args,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(ScannerProgram(), args);
  ScannerRun r;
  if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished(10000);
    r.crashed = true;
    return r;
  }
  r.exit_code = p.exitCode();
  r.crashed = p.exitStatus() != QProcess::NormalExit;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// The same with arguments given as bytes, as a shell passes them: QProcess would
// convert each argument from text, and a byte that is not UTF-8 would reach the
// program as "?". The caller's environment goes with it.
inline ScannerRun RunScannerProgramWithBytes(const std::vector<QByteArray>& args) {
  ScannerRun r;
  QTemporaryDir outputs;
  const QByteArray out_file = QFile::encodeName(outputs.filePath(QStringLiteral("out")));
  const QByteArray err_file = QFile::encodeName(outputs.filePath(QStringLiteral("err")));
  const QByteArray program = QFile::encodeName(ScannerProgram());
  std::vector<QByteArray> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    r.crashed = true;
    return r;
  }
  // Every wait is bounded: a program that hangs is killed and counts as crashed.
  int status = 0;
  bool ended = false;
  for (int waited_ms = 0; waited_ms < 120000 && !ended; waited_ms += 10) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) QThread::msleep(10);
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    r.crashed = true;
    return r;
  }
  r.crashed = !WIFEXITED(status);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  QFile out(outputs.filePath(QStringLiteral("out")));
  if (out.open(QIODevice::ReadOnly)) r.out = out.readAll();
  QFile err(outputs.filePath(QStringLiteral("err")));
  if (err.open(QIODevice::ReadOnly)) r.err = err.readAll();
  return r;
}

// True once the process has a handler for the signal (its caught-signal mask).
inline bool CatchesSignal(qint64 pid, int signal_number) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("SigCgt:")) {
      const qulonglong mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
      return (mask >> (signal_number - 1)) & 1;
    }
  }
  return false;
}

}  // namespace twinbane::testing
