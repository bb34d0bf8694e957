// A program running in a pseudo-terminal of 80 x 25, its output kept as a screen by libvterm,
// so that a test can wait for text to appear where a user would see it, or read back every
// cell with its colours.
#pragma once
#include <stdint.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kit_test {

// A colour as the terminal keeps it: a palette index (SGR 30-37 are 0-7, 90-97 are 8-15), an
// RGB value, or the terminal's default (no colour was ever set).
struct TerminalColour {
  enum Kind : uint8_t { kDefault, kIndexed, kRgb } kind = kDefault;
  uint32_t value = 0;  // the index, or 0xRRGGBB
};

struct TerminalCell {
  char32_t glyph = ' ';  // an erased cell reads as a space
  TerminalColour foreground;
  TerminalColour background;
  bool blink = false;
};

struct TerminalCursor {
  int column = 0;  // from 0
  int row = 0;
  bool visible = true;
};

class PtySession {
 public:
  // environment: variables to set (an empty value sets the variable empty); unset: to remove.
  PtySession(const std::vector<std::string>& argv, const std::string& directory,
             const std::map<std::string, std::string>& environment, const std::vector<std::string>& unset);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Type(const std::string& keys);
  // Reads output until the screen shows text, or the time is up. Returns whether it appeared.
  bool WaitFor(const std::string& utf8_text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads output until done() holds, or the time is up. Returns whether it held.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Reads output until none has come for quiet, or limit is up. Returns whether it went quiet.
  bool WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
  // Waits for the program's end; returns its exit code, or -1 when it did not end in time.
  int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));

  std::string Screen() const;  // 25 lines of UTF-8, trailing blanks removed
  std::vector<TerminalCell> Cells() const;  // row by row
  TerminalCursor Cursor() const;

 private:
  bool Pump(int timeout_ms);
  pid_t pid_ = -1;
  int master_ = -1;
  int exit_code_ = -1;
  bool ended_ = false;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
};

}  // namespace kit_test
