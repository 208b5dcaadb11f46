#include "mxm/terminal_mode.h"

#ifdef _WIN32
#include <chrono>
#include <thread>

namespace brackleton::mxm {

// No raw console here yet: play runs without keys, at 80 columns.
RawTerminal::RawTerminal(bool) {}
RawTerminal::~RawTerminal() {}
int TerminalWidth() {
  return 80;
}
bool TerminalResumed() {
  return false;
}
int ReadKeys(unsigned char*, int, int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return 0;
}

}  // namespace brackleton::mxm
#else

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace brackleton::mxm {
namespace {

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

termios gSaved;
termios gRaw;
volatile std::sig_atomic_t gRawOn = 0;
volatile std::sig_atomic_t gCursorHidden = 0;
std::atomic<bool> gResumed{false};
struct sigaction gPreviousStop;

void Write(const char* text) {
  // async-signal-safe; a short write only loses the cursor's look
  [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, text, std::strlen(text));
}

// Ctrl+Z: the terminal as it was while stopped, raw again on resume (the line that
// follows raise runs once the shell continues mxm).
extern "C" void OnStop(int) {
  const int saved = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  if (gCursorHidden) {
    Write(kShowCursor);
    Write("\n");
  }
  std::signal(SIGTSTP, SIG_DFL);
  // Blocked while its handler runs: unblocked, the stop takes effect here and now.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  struct sigaction again {};
  again.sa_handler = OnStop;
  sigaction(SIGTSTP, &again, nullptr);
  if (gRawOn) tcsetattr(STDIN_FILENO, TCSANOW, &gRaw);
  if (gCursorHidden) Write(kHideCursor);
  gResumed.store(true);
  errno = saved;
}

}  // namespace

RawTerminal::RawTerminal(bool hideCursor) {
  if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &gSaved) != 0) return;
  gRaw = gSaved;
  gRaw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl+C interrupts
  gRaw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
  gRaw.c_cc[VMIN] = 0;
  gRaw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &gRaw) != 0) return;
  active_ = true;
  gRawOn = 1;
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigaction(SIGTSTP, &stop, &gPreviousStop);
  gCursorHidden = cursor_ = hideCursor && isatty(STDOUT_FILENO) != 0;
  if (cursor_) Write(kHideCursor);
}

RawTerminal::~RawTerminal() {
  if (!active_) return;
  sigaction(SIGTSTP, &gPreviousStop, nullptr);
  gRawOn = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
  gCursorHidden = 0;
  if (cursor_) Write(kShowCursor);
}

int TerminalWidth() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

bool TerminalResumed() {
  return gResumed.exchange(false);
}

int ReadKeys(unsigned char* bytes, int room, int milliseconds) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&in, 1, milliseconds);
  if (ready <= 0) return 0;  // a signal or nothing: no keys this time
  const ssize_t n = read(STDIN_FILENO, bytes, static_cast<std::size_t>(room));
  if (n < 0) return errno == EINTR || errno == EAGAIN ? 0 : -1;
  return n == 0 ? -1 : static_cast<int>(n);
}

}  // namespace brackleton::mxm
#endif
