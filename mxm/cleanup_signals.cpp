/*
 * Sets one handler at a time for a table of ending signals, passing over those already ignored
 * when first looked at. Each installer goes through Install, which takes that look before its
 * first change. A later installer replaces an earlier one's handler, so restoring the defaults
 * drops the temporary's removal as well.
 */
#include "mxm/cleanup_signals.h"

#include <csignal>
#include <cstdio>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/file_replacement.h"

namespace brackleton::mxm {
namespace {

#ifdef _WIN32
constexpr int kEnding[] = {SIGINT, SIGTERM};
#else
constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,
                           SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE};
#endif
constexpr int kCount = sizeof kEnding / sizeof kEnding[0];

bool gNoted = false;
bool gIgnored[kCount];

extern "C" void RemoveTemporaryAndDie(int signal) {
  const char* name = pendingTemporaryName();
#ifdef _WIN32
  if (name[0] != '\0') std::remove(name);
#else
  if (name[0] != '\0') unlink(name);  // async-signal-safe
#endif
  // With the default action back, the raise ends the process by the signal itself, so a parent
  // sees which signal ended it.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void Install(void (*handler)(int), bool interruptsOnly) {
  NoteInheritedSignals();
  for (int i = 0; i < kCount; ++i) {
    if (gIgnored[i]) continue;
    if (interruptsOnly && kEnding[i] != SIGINT && kEnding[i] != SIGTERM) continue;
    std::signal(kEnding[i], handler);
  }
}

}  // namespace

void NoteInheritedSignals() {
  if (gNoted) return;
  gNoted = true;
  for (int i = 0; i < kCount; ++i) {
#ifdef _WIN32
    // std::signal tells the old handler only by setting another, so the signal is ignored for a
    // moment, then put back.
    void (*previous)(int) = std::signal(kEnding[i], SIG_IGN);
    gIgnored[i] = previous == SIG_IGN;
    std::signal(kEnding[i], previous);
#else
    struct sigaction current {};
    gIgnored[i] = sigaction(kEnding[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
#endif
  }
}

void RemoveTemporaryAtSignals() {
  Install(RemoveTemporaryAndDie, false);
}

void FailWritesBeyondTheFileSizeLimit() {
#ifndef _WIN32
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void CatchInterrupts(void (*handler)(int)) {
  Install(handler, true);
}

void RestoreSignals() {
  Install(SIG_DFL, false);
}

}  // namespace brackleton::mxm
