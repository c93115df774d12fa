#pragma once

#include <QStringList>

namespace twinbane {

// Other programs started with arguments that may be file names. Each argument goes
// to the program as its own bytes (file_names.h); QProcess would convert it, and a
// name that is not UTF-8 would reach the program as another name. The first word is
// the program, looked up on PATH when it holds no "/".

// Starts the program in a session of its own and does not wait for it. False when
// it could not be started.
bool StartDetachedProgram(const QStringList& command);

// Runs the program with its output thrown away (its errors go where ours go) and
// waits for it, at most timeout_ms; a program still running then is killed. False
// when it could not be started.
bool RunProgram(const QStringList& command, int timeout_ms);

}  // namespace twinbane
