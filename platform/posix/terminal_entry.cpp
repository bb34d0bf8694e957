#include "platform/posix/terminal_entry.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Last: its capability macros have short names.
#include <term.h>

namespace posix {
namespace {

bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

bool HasFlag(const char* name) { return tigetflag(name) > 0; }

// The writer places the cursor with ANSI's sequence; a terminal that places it otherwise (a
// VT52) would show the whole screen as stray text.
bool PlacesTheCursorAsAnsi() {
  const char* placed = tiparm(tigetstr("cup"), 4, 9);
  return placed && strncmp(placed, "\x1b[5;10H", 7) == 0;
}

// "UTF-8", "utf8", "UTF_8": all the same set.
bool IsUtf8(std::string codeset) {
  std::string plain;
  for (char ch : codeset)
    if (ch != '-' && ch != '_') plain += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  return plain == "utf8";
}

// The character set a locale name stands for; empty where that cannot be told.
std::string CodesetOf(const char* locale_name) {
  if (const char* dot = strchr(locale_name, '.')) {
    const char* at = strchr(dot, '@');
    return at ? std::string(dot + 1, at) : std::string(dot + 1);
  }
  // Without a codeset the locale's own default decides (de_DE is ISO-8859-1).
  locale_t locale = newlocale(LC_CTYPE_MASK, locale_name, nullptr);
  if (!locale) return "";
  std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return codeset;
}

// The screen goes out in UTF-8; a locale that says otherwise would show it garbled. Unset, C
// and POSIX are taken as UTF-8, as every terminal in use today is.
bool LocaleIsUtf8(std::string& problem) {
  for (const char* setting : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(setting);
    if (!value || !*value) continue;
    if (!strcmp(value, "C") || !strcmp(value, "POSIX")) return true;
    const std::string codeset = CodesetOf(value);
    if (codeset.empty() || IsUtf8(codeset)) return true;
    problem = std::string(setting) + "=" + value + " names the character set " + codeset +
              ", but the screen is sent in UTF-8; set " + setting + " to a UTF-8 locale such as C.UTF-8, or unset it";
    return false;
  }
  return true;
}

}  // namespace

bool ReadTerminalEntry(int fd, TerminalWriter::Abilities& abilities, std::string& problem) {
  abilities = TerminalWriter::Abilities{};
  if (!isatty(fd)) {
    problem = "standard output is not a terminal; the screen needs one";
    return false;
  }
  const char* type = getenv("TERM");
  if (!type || !*type) {
    problem = "TERM is not set; set it to the terminal's type, such as xterm";
    return false;
  }
  int error = 0;
  if (setupterm(type, fd, &error) != 0) {
    // terminfo knows a printing terminal, but will not set it up.
    problem = error == 1 ? std::string("the terminal TERM=") + type +
                               " is a printing terminal; run the program in a terminal such as xterm"
                         : std::string("the terminal type TERM=") + type + " is unknown to terminfo";
    return false;
  }
  const bool usable = HasString("cup") && !HasFlag("hc") && !HasFlag("gn");
  const bool ansi = usable && PlacesTheCursorAsAnsi();
  abilities.erase_in_background = HasFlag("bce") && HasString("ech") && HasString("el") && HasString("ed");
  abilities.scroll_region = HasString("csr") && HasString("ind") && HasString("ri");
  abilities.wraps_at_last_column = HasFlag("am") && !HasFlag("xenl");
  abilities.inserts_characters = HasString("ich1") || HasString("ich");
  del_curterm(cur_term);
  if (!usable) {
    problem = std::string("the terminal TERM=") + type +
              " cannot place the cursor; run the program in a terminal such as xterm";
    return false;
  }
  if (!ansi) {
    problem = std::string("the terminal TERM=") + type +
              " does not take the ANSI sequences that the screen is drawn with; run the program in a"
              " terminal such as xterm";
    return false;
  }
  return LocaleIsUtf8(problem);
}

}  // namespace posix
