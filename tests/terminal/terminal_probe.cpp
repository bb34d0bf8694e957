// A tiny program on the POSIX layer for the terminal tests. "keys": draws a screen, hides the
// cursor and reports every key code on standard error until q; c hands the terminal to a
// pretend child that reads one line; r runs a real one that sleeps two seconds; f runs a child
// that takes the terminal before the probe gives it, and ends; b writes at the
// bottom and puts the cursor back after "ready"; x exits with 7. "usage": writes a line and
// exits with 1.
// "sound": a bell character and two tones. "work": a screen replaced at once, then a long
// stretch of file work without a wait (WORKED on standard error after it), then a key.
// "notice": a notice without a line end (NOTICE on standard error), a pause, then the screen
// cleared.
// "scrolling": frames that each scroll a region, one after another without a wait, until a
// signal ends the probe.
// "partial": as "keys", after making on drive C: a file put in place (FERTIG.TXT), one still
// open and one closed but not yet in place, both by DosCreateNew.
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/file_activity.h"
#include "platform/platform.h"
#include "platform/posix/terminal_session.h"
#include "tests/terminal/scrolling_screen.h"

namespace {

const char* mode = "keys";

void Write(const char* text) {
  for (const char* p = text; *p; ++p) platform::ConsoleWrite(static_cast<uint8_t>(*p));
}

void Report(const char* text) {
  ssize_t ignored = write(2, text, strlen(text));
  (void)ignored;
}

// Time passing without a wait of the layer's: unlike platform::Delay, it sends no frame.
void Pause(long milliseconds) {
  timespec pause{milliseconds / 1000, milliseconds % 1000 * 1000000};
  nanosleep(&pause, nullptr);
}

void PretendChild() {
  platform::HandBackInterruptVectors();
  Report("CHILD\n");
  char line[64];
  ssize_t ignored = read(0, line, sizeof line);  // a cooked line, echoed by the terminal
  (void)ignored;
  platform::TakeOverInterruptVectors();
  platform::ConsoleGoto(1, 3);
  Write("back");
  Report("BACK\n");
}

void RealChild() {
  platform::HandBackInterruptVectors();
  Report("CHILD\n");
  platform::DosExecute(Cp437("/bin/sleep"), Cp437(" 2"));
  platform::TakeOverInterruptVectors();
  Report("BACK\n");
}

// The child is first to take the terminal: the probe gives it from the background.
void ChildFirst() {
  platform::HandBackInterruptVectors();
  const int terminal = posix::ForegroundTerminal();
  int taken[2], go[2];
  if (pipe(taken) != 0 || pipe(go) != 0) platform::Exit(4);
  const pid_t child = fork();
  if (child == 0) {
    posix::EnterChildGroup(terminal);
    char ready;
    if (write(taken[1], "", 1) != 1 || read(go[0], &ready, 1) != 1) _exit(1);
    _exit(0);
  }
  char ready;
  if (read(taken[0], &ready, 1) != 1) platform::Exit(5);
  posix::ChildGroupStarted(child, terminal);
  if (write(go[1], "", 1) != 1) platform::Exit(6);
  waitpid(child, nullptr, 0);
  posix::ChildGroupEnded();
  platform::TakeOverInterruptVectors();
  Report(tcgetpgrp(0) == getpgrp() ? "BACK\n" : "LOST\n");
}

void DrawScrollingRow(unsigned frame, int row0) {
  const std::string text = terminal_test::ScrollingRow(frame, row0);
  for (int column = 0; column < 80; ++column) {
    const uint16_t offset = static_cast<uint16_t>((row0 * 80 + column) * 2);
    platform::VideoWrite(platform::VideoBuffer::kColour, offset, static_cast<uint8_t>(text[column]));
    platform::VideoWrite(platform::VideoBuffer::kColour, offset + 1, row0 == 0 ? 0x70 : 0x1E);
  }
}

[[noreturn]] void Scroll() {
  platform::ConsoleClear();
  for (int row0 = 0; row0 < 25; ++row0) DrawScrollingRow(0, row0);
  for (unsigned frame = 1;; ++frame) {
    posix::FlushScreen();
    platform::BiosScrollUp(0x1E, 1, 0, 24, 79);
    DrawScrollingRow(frame, 24);
    DrawScrollingRow(frame, 0);
  }
}

void MakeFile(const char* name, bool keep_open) {
  platform::FileHandle handle = 0;
  TextView view{reinterpret_cast<const uint8_t*>(name), static_cast<uint8_t>(strlen(name))};
  if (platform::DosCreateNew(view, handle) != 0) platform::Exit(2);
  uint16_t written = 0;
  platform::DosWrite(handle, reinterpret_cast<const uint8_t*>("halb"), 4, written);
  if (!keep_open) platform::DosClose(handle);
}

void MakePartialFiles() {
  MakeFile("C:\\FERTIG.$$$", false);
  if (platform::DosReplaceFile(Cp437("C:\\FERTIG.$$$"), Cp437("C:\\FERTIG.TXT")) != 0) platform::Exit(3);
  MakeFile("C:\\OFFEN.$$$", true);
  MakeFile("C:\\ZU.$$$", false);
}

void Probe() {
  if (strcmp(mode, "partial") == 0) MakePartialFiles();
  if (strcmp(mode, "scrolling") == 0) Scroll();
  if (strcmp(mode, "sound") == 0) {
    platform::ConsoleClear();
    platform::ConsoleWrite(7);
    platform::SpeakerOn(440);
    platform::SpeakerOn(880);  // the same tone going on: no second bell
    platform::Delay(1);
    platform::SpeakerOff();
    platform::SpeakerOn(440);
    platform::Delay(1);
    platform::SpeakerOff();
    platform::Exit(0);
  }
  if (strcmp(mode, "work") == 0) {
    host::SetFileActivityHook(posix::FlushScreenIfDue);
    platform::ConsoleSetAttribute(0x70);
    platform::ConsoleClear();
    Write("grau");
    host::NoteFileActivity();
    platform::ConsoleSetAttribute(0x1F);
    platform::ConsoleClear();
    Write("kopiere");
    for (int block = 0; block < 200; ++block) {
      Pause(1);
      host::NoteFileActivity();
    }
    Report("WORKED\n");
    Pause(500);
    platform::KeyRead();
    platform::Exit(0);
  }
  if (strcmp(mode, "notice") == 0) {
    Write("Einen Moment...");
    Report("NOTICE\n");
    Pause(300);
    platform::ConsoleClear();
    platform::Exit(0);
  }
  if (strcmp(mode, "usage") == 0) {
    Write("Aufruf: probe Datei\r\n");
    platform::Exit(1);
  }
  platform::ConsoleSetAttribute(0x1E);
  platform::ConsoleClear();
  Write("ready");
  platform::BiosSetCursorShape(0x20, 0);
  Report("READY\n");
  for (;;) {
    const uint8_t code = platform::KeyRead();
    char hex[8];
    snprintf(hex, sizeof hex, "%02X ", code);
    Report(hex);
    if (code == 'q') break;
    if (code == 'x') platform::Exit(7);
    if (code == 'c') PretendChild();
    if (code == 'r') RealChild();
    if (code == 'f') ChildFirst();
    if (code == 'b') {
      platform::ConsoleGoto(70, 25);
      Write("unten");
      platform::ConsoleGoto(6, 1);
    }
  }
  platform::BiosSetCursorShape(6, 7);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) mode = argv[1];
  posix::RunOnTerminal(Probe);
}
