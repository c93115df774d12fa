#pragma once

// Runs the built twinbane-scan as a user would. The caller's environment goes with
// it: a test holding a TempHome runs the program in that private home.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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
