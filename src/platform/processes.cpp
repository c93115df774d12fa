/*
 * Starts other programs through posix_spawnp, handing over each argument as bytes, and sees to it
 * that the child's exit status is collected. Both public functions go through Spawn, whose
 * negative result means there is no child to wait for. They differ in who waits: a detached
 * thread, or the caller itself within a time limit.
 */
#include "platform/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>
#include <thread>
#include <vector>

#include "platform/file_names.h"

extern char** environ;

namespace twinbane {

namespace {

// posix_spawnp over the bytes of each word; -1 when nothing was started.
pid_t Spawn(const QStringList& command, bool detached) {
  if (command.isEmpty()) return -1;
  std::vector<QByteArray> words;
  for (const QString& word : command) {
    const QByteArray bytes = PathToBytes(word);
    if (bytes.contains('\0')) return -1;  // the program would get a shorter word
    words.push_back(bytes);
  }
  if (words.front().isEmpty()) return -1;
  std::vector<char*> argv;
  // argv borrows the buffers inside words, so words must stay alive and unchanged until
  // posix_spawnp has returned.
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (detached) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int failed = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawnp returns an error number instead of setting errno; pid counts only when that
  // number is 0.
  return failed == 0 ? pid : -1;
}

}  // namespace

bool StartDetachedProgram(const QStringList& command) {
  const pid_t pid = Spawn(command, true);
  if (pid < 0) return false;
  // Nobody waits for the program; this thread takes its exit status when it ends,
  // so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool RunProgram(const QStringList& command, int timeout_ms) {
  const pid_t pid = Spawn(command, false);
  if (pid < 0) return false;
  QElapsedTimer waited;
  waited.start();
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // True says only that the program was started; its exit status is not looked at. An error
    // other than EINTR leaves nothing to wait for.
    if (done == pid || (done < 0 && errno != EINTR)) return true;
    if (waited.elapsed() >= timeout_ms) break;
    QThread::msleep(10);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace twinbane
