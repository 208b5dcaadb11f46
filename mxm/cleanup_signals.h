#pragma once
// The signals that end mxm while it writes or plays, and what it does at them.

namespace brackleton::mxm {

// Notes which signals were ignored when mxm started (nohup, a shell's background job), so
// that they stay ignored. Call first thing in main; the handlers below call it too.
void NoteInheritedSignals();

// At a hang-up, an interrupt, a quit, a termination, a user signal, an alarm, a processor
// limit or a broken pipe: removes the named temporary an output file has (if any) and dies of
// the signal. Only for the signals not ignored at start; the fault signals (SEGV, ABRT...)
// keep their defaults, so a crash or a sanitizer's report is left as it is.
void RemoveTemporaryAtSignals();

// Beyond a file-size limit a write then fails (and says so) instead of killing mxm: for every
// output, the direct writes included.
void FailWritesBeyondTheFileSizeLimit();

// SIGINT and SIGTERM (where not ignored at start) call handler in place of ending mxm, until
// RestoreSignals.
void CatchInterrupts(void (*handler)(int));
void RestoreSignals();

}  // namespace brackleton::mxm
