#pragma once

namespace twinbane {

// Turns SIGINT and SIGTERM into a byte on a pipe that the main thread waits on, so the
// scan is stopped from ordinary code and the signal handler does nothing but write.
// A second signal of the same kind ends the program the default way. One instance
// at a time; the handlers are restored when it is destroyed.
class TInterruptPipe {
 public:
  TInterruptPipe();
  ~TInterruptPipe();
  TInterruptPipe(const TInterruptPipe&) = delete;
  TInterruptPipe& operator=(const TInterruptPipe&) = delete;

  bool ok() const { return ok_; }
  // Waits up to timeout_ms (-1: without limit) for a signal or a Wake(); true when a
  // signal arrived (now or before).
  bool Wait(int timeout_ms);
  // Ends a Wait in another thread without counting as a signal.
  void Wake();
  bool Interrupted() const { return interrupted_; }
  // The number of the signal that arrived, 0 before one did.
  int Signal() const;

 private:
  bool ok_ = false;
  bool interrupted_ = false;
};

}  // namespace twinbane
