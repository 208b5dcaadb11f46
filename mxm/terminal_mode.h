#pragma once
// The terminal mxm play reads keys from: raw while it plays (no echo, keys as typed, Ctrl+C
// still an interrupt), as it was again whenever mxm leaves it (a return, an exception, a stop
// with Ctrl+Z, whose resume makes it raw again). POSIX terminals only.

namespace brackleton::mxm {

class RawTerminal {
 public:
  // Makes standard input raw when it is a terminal (`active` says whether it was), hides the
  // cursor on standard output if asked and sets Ctrl+Z to be handled. Main thread; one at
  // a time.
  explicit RawTerminal(bool hideCursor);
  // Puts the terminal back as it was, cursor shown.
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
  bool cursor_ = false;  // hidden, to be shown again
};

// Standard output's width in columns; 80 when it cannot say.
int TerminalWidth();

// Whether mxm was stopped (Ctrl+Z) and resumed since the last call. Main thread.
bool TerminalResumed();

// Reads what keys standard input holds, waiting at most `milliseconds`: the bytes read into
// `bytes` (at most `room`), 0 when none came, -1 at its end. Main thread.
int ReadKeys(unsigned char* bytes, int room, int milliseconds);

}  // namespace brackleton::mxm
