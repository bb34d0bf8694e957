#include "tests/dos/dosbox_rig.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace dosrig {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHeaderBytes = 8;

}  // namespace

fs::path FindIgnoringCase(const fs::path& base, const fs::path& relative) {
  fs::path found = base;
  for (const fs::path& part : relative) {
    fs::path next = found / part;
    if (!fs::exists(next) && fs::is_directory(found)) {
      for (const auto& entry : fs::directory_iterator(found)) {
        std::string a = entry.path().filename().string(), b = part.string();
        if (a.size() == b.size() &&
            std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::toupper(x) == std::toupper(y); })) {
          next = entry.path();
          break;
        }
      }
    }
    found = next;
  }
  return found;
}

namespace {

std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The exit code of the last program, written to file: IF ERRORLEVEL n holds for n and above,
// so the tests go from the top down. (A redirected IF line would truncate the file whether it
// holds or not: DOSBox sets up the redirection before it tests.)
std::vector<std::string> ErrorLevelLines(int program, const std::string& file) {
  std::string label = "RC" + std::to_string(program) + "_";
  std::vector<std::string> lines;
  for (int level = 255; level >= 1; --level)
    lines.push_back("IF ERRORLEVEL " + std::to_string(level) + " GOTO " + label + std::to_string(level));
  lines.push_back("ECHO 0 >" + file);
  lines.push_back("GOTO " + label + "END");
  for (int level = 255; level >= 1; --level) {
    lines.push_back(":" + label + std::to_string(level));
    lines.push_back("ECHO " + std::to_string(level) + " >" + file);
    lines.push_back("GOTO " + label + "END");
  }
  lines.push_back(":" + label + "END");
  return lines;
}

// Splits a dump file into its screens.
std::vector<Screen> DecodeScreens(std::string_view dump) {
  std::vector<Screen> screens;
  size_t at = 0;
  while (dump.size() - at >= kHeaderBytes) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(dump[at + i]); };
    Screen screen;
    screen.mode = byte(0);
    screen.columns = byte(1);
    screen.rows = byte(2);
    screen.page = byte(3);
    screen.cursor_column = byte(4) + 1;
    screen.cursor_row = byte(5) + 1;
    screen.cursor_start = byte(6);
    screen.cursor_end = byte(7);
    size_t bytes = 2 * static_cast<size_t>(screen.columns) * static_cast<size_t>(screen.rows);
    at += kHeaderBytes;
    if (dump.size() - at < bytes) break;  // cut short: the run ended while it was written
    screen.cells.assign(dump.begin() + at, dump.begin() + at + bytes);
    at += bytes;
    screens.push_back(std::move(screen));
  }
  return screens;
}

}  // namespace

std::string Screen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns; ++column) text += static_cast<char>(Char(column, row));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string Screen::Text() const {
  std::string text;
  for (int row = 1; row <= rows; ++row) text += RowText(row) + "\n";
  return text;
}

Machine::Machine() {
  for (const char* folder : {"C", "D", "A", "R", "home"}) fs::create_directories(fs::path(root_.path()) / folder);
  for (const auto& entry : fs::directory_iterator(DOS_RIG_PROGRAMS))
    if (entry.path().extension() == ".COM" || entry.path().extension() == ".EXE")
      fs::copy_file(entry.path(), Drive('R') / entry.path().filename());
  if (const char* choice = std::getenv("DOS_RIG_TRASH")) trash_ = std::string(choice) == "ALL" ? "" : choice;
}

void Machine::Trash(const std::string& choice) { trash_ = choice; }

void Machine::Configure(const std::string& section, const std::string& line) { settings_.emplace_back(section, line); }

fs::path Machine::Drive(char letter) const {
  return fs::path(root_.path()) / std::string(1, static_cast<char>(std::toupper(letter)));
}

void Machine::WriteFile(char drive, const fs::path& relative, std::string_view bytes) const {
  fs::path path = Drive(drive) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Machine::ReadFile(char drive, const fs::path& relative) const {
  return kit_test::ReadFile(FindIgnoringCase(Drive(drive), relative).string());
}

bool Machine::Exists(char drive, const fs::path& relative) const {
  return fs::exists(FindIgnoringCase(Drive(drive), relative));
}

void Machine::Keys(const std::vector<uint16_t>& words) { keys_.insert(keys_.end(), words.begin(), words.end()); }

void Machine::Line(const std::string& line) { lines_.push_back(line); }

void Machine::Program(const std::string& command_line) {
  ++programs_;
  lines_.push_back(command_line);
  for (std::string& line : ErrorLevelLines(programs_, "R:\\RC" + std::to_string(programs_) + ".TXT"))
    lines_.push_back(std::move(line));
}

Result Machine::Run(std::chrono::milliseconds limit) {
  std::string keys;
  for (uint16_t word : keys_) keys += {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
  WriteFile('R', "KEYS.BIN", keys);
  std::vector<std::string> batch = {"@ECHO OFF", "LH R:\\KEYFEED.COM R:\\KEYS.BIN R:\\DUMPS.BIN"};
  if (trash_) batch.push_back("LH R:\\TRASHREG.COM " + *trash_);
  batch.insert(batch.end(), lines_.begin(), lines_.end());
  WriteFile('R', "RUN.BAT", Crlf(batch));

  // Each run its own HOME: DOSBox keeps its configuration and state there.
  std::string conf = "[cpu]\n" + cpu_ + "\n[mixer]\nnosound=true\n";
  for (const auto& [section, line] : settings_) conf += "[" + section + "]\n" + line + "\n";
  conf += "[autoexec]\n";
  conf += "mount c \"" + Drive('C').string() + "\"\n";
  conf += "mount d \"" + Drive('D').string() + "\"\n";
  conf += "mount a \"" + Drive('A').string() + "\" -t floppy\n";
  conf += "mount r \"" + Drive('R').string() + "\"\n";
  conf += "R:\nCALL R:\\RUN.BAT\nexit\n";
  std::string conf_path = root_ / "dosbox.conf";
  kit_test::WriteFile(conf_path, conf);

  kit_test::ProcessResult process = kit_test::RunProcess(
      {"/usr/bin/env", "HOME=" + root_ / "home", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
       DOSBOX_PROGRAM, "-conf", conf_path, "-noconsole", "-exit"},
      root_.path(), "", limit);

  Result result;
  result.finished = !process.timed_out;
  result.log = process.output;
  result.screens = DecodeScreens(ReadFile('R', "DUMPS.BIN"));
  for (int program = 1; program <= programs_; ++program) {
    std::string code = ReadFile('R', "RC" + std::to_string(program) + ".TXT");
    result.exit_codes.push_back(code.empty() ? -1 : std::stoi(code));
  }
  return result;
}

}  // namespace dosrig
