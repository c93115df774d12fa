#pragma once

#include <QString>

namespace twinbane {

// The home folder ($HOME, else "/") and an environment variable that holds a path,
// each as the bytes it holds.
QString HomeDir();
QString PathFromEnvironment(const char* name);

// The read-only program data: <prefix>/share/twinbane next to the executable's bin/
// (in a build tree, the build's copy of data/). Overridable for tests.
QString ProgramDir();
void SetProgramDir(const QString& dir);

// Where the program writes its own files: $XDG_DATA_HOME/twinbane, made on demand.
QString UserDir();
// $XDG_CONFIG_HOME/twinbane, made on demand.
QString ConfigDir();
// $XDG_RUNTIME_DIR, else a private /tmp/twinbane-<uid> (mode 0700).
QString RuntimeDir();

}  // namespace twinbane
