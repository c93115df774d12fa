#pragma once

// Runs the built twinbane-scan as a user would. The caller's environment goes with
// it: a test holding a TempHome runs the program in that private home.

#include <QByteArray>
#include <QProcess>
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

inline ScannerRun RunScannerProgram(const QStringList& args) {
  QProcess p;
  p.start(ScannerProgram(), args);
  ScannerRun r;
  if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    r.crashed = true;
    return r;
  }
  r.exit_code = p.exitCode();
  r.crashed = p.exitStatus() != QProcess::NormalExit;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

}  // namespace twinbane::testing
