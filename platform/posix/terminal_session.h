// The terminal as the running program holds it: raw mode, the signal handling, the frame
// writer and the key decoder, taken over at start-up, handed to children and back, and
// restored on every way out.
#pragma once
#include <string>
#include <stdint.h>
#include <sys/types.h>

#include "platform/posix/terminal_writer.h"

namespace posix {

TerminalWriter& Writer();
// Sends what changed on the screen.
void FlushScreen();
// Sends it when the program has worked for a while without a wait or a frame.
void FlushScreenIfDue();
// A wait that did not go through ReadKeyCode (a delay) has ended: the work starts again.
void EndWait();
// One DOS key code, blocking. When the input ends, the program ends as after a hang-up.
uint8_t ReadKeyCode();
// Once, unless DOSSPEAKER=off.
void RingBell();

void HandBackTerminal();
// Takes the terminal back from a child, with every mode it may have switched on reset.
void TakeBackTerminal();

// A child runs in a process group of its own. ForegroundTerminal is the terminal to give it,
// or -1 when the program has none in the foreground. While the group runs, it has the
// terminal's foreground, and a signal that ends the program ends the group first.
int ForegroundTerminal();
// In the child, after fork (async-signal-safe): a process group of its own, in the terminal's
// foreground when it is given one, so that it and whatever it starts can be ended together.
void EnterChildGroup(int terminal);
void ChildGroupStarted(pid_t group, int terminal);
// The child was stopped (Ctrl-Z): the program stops with it and, continued, continues it.
void ChildGroupStopped(pid_t group);
void ChildGroupEnded();

// The last frame, the terminal as the program found it, then the end note, then the exit code.
[[noreturn]] void EndProgram(int code);
// A line that EndProgram writes on standard error once the terminal is restored, for what the
// DOS screen cannot say; note gives it for the exit code, or an empty text for none.
void SetEndNote(std::string (*note)(int code));

// Start-up without drives and arguments: resets the screen model, takes the terminal, runs the
// entry and ends with 0 when it returns.
[[noreturn]] void RunOnTerminal(void (*entry)());

}  // namespace posix
