// The command interpreter that the POSIX layer itself stands in for when the host has no
// COMSPEC: it runs one program, found as a DOS interpreter finds it, never a shell command.
#pragma once
#include <string>
#include <vector>

namespace posix {

// "COMMAND.COM" in any case, without drive or directory.
bool IsBuiltinInterpreter(const std::string& program437);

// The host file for the first word of a command: in the DOS current directory (or the DOS
// path that the word gives) in any case, as given and with .COM, .EXE and .BAT appended;
// for a bare name then along the host PATH. False when there is none. With dos_path, also its
// path on the drives (as ResolveDosProgram gives it), empty for one found along PATH.
bool FindCommand(const std::string& word437, std::string& host_path, std::string* dos_path = nullptr);

// Splits a command (or a parameter text) at spaces and tabs; empty words are dropped.
std::vector<std::string> SplitWords(const std::string& text437);

// What the interpreter writes for a name that it cannot find, with its line end.
inline constexpr char kCommandNotFound[] = "Befehl oder Dateiname nicht gefunden.\r\n";

}  // namespace posix
