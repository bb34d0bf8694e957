// DosExecute on POSIX: the program found through the drives (or as a host path), started in
// the host directory of the DOS current directory with the drive mapping exported, and
// waited for. The command text never passes through a shell.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/cp437_names.h"
#include "platform/host/dos_paths.h"
#include "platform/host/drives.h"
#include "platform/host/file_faults.h"
#include "platform/platform.h"
#include "platform/posix/builtin_interpreter.h"
#include "platform/posix/dos_program_file.h"
#include "platform/posix/terminal_session.h"

namespace posix {
namespace {

// How the last child ended, as DosChildReturnCode gives it.
uint16_t last_return_code = 0;

uint16_t ReturnCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
  if (WIFSIGNALED(status)) return static_cast<uint16_t>(0x100 | (WTERMSIG(status) & 0xFF));
  return 0;
}

std::string Bytes(TextView text) { return std::string(reinterpret_cast<const char*>(text.chars), text.length); }

std::string Utf8(const std::string& text437) {
  return host::Cp437ToUtf8(reinterpret_cast<const uint8_t*>(text437.data()), text437.size());
}

// The interpreter convention: "/C" and the command as one argument; else the words.
std::vector<std::string> TailArguments(const std::string& tail) {
  size_t start = tail.find_first_not_of(' ');
  std::string rest = start == std::string::npos ? std::string() : tail.substr(start);
  bool interpreter = rest == "/C" || rest == "/c" || rest.rfind("/C ", 0) == 0 || rest.rfind("/c ", 0) == 0;
  if (interpreter) return {"/C", rest.size() > 3 ? rest.substr(3) : std::string()};
  return SplitWords(tail);
}

// The command of an interpreter's parameter text, when it carries one (" /C command").
bool InterpreterCommand(const std::string& tail, std::string& command) {
  std::vector<std::string> arguments = TailArguments(tail);
  if (arguments.size() != 2 || arguments[0] != "/C") return false;
  command = arguments[1];
  return true;
}

uint16_t ResolveProgram(const std::string& program, std::string& host_path) {
  if (program.empty()) return 2;
  if (program[0] == '/') {
    std::string as_host = Utf8(program);
    struct stat info;
    if (stat(as_host.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      host_path = as_host;
      return 0;
    }
  }
  return ResolveDosProgram(program, host_path);
}

// True when the file starts like text; a binary that the kernel cannot run is no script.
bool LooksLikeScript(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[512];
  ssize_t got = read(fd, head, sizeof head);
  close(fd);
  if (got < 0) return false;
  for (ssize_t i = 0; i < got; ++i)
    if (head[i] == 0) return false;
  return true;
}

[[noreturn]] void ReportAndExit(int report, int error) {
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// In the child: default signal handling, the start directory, then the program itself (or
// /bin/sh reading it, for a script without "#!"). Only async-signal-safe calls after fork.
[[noreturn]] void StartChild(int directory, int terminal, char* const* argv, char* const* shell_argv, int report) {
  EnterChildGroup(terminal);
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) sigaction(signal_number, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (fchdir(directory) != 0) ReportAndExit(report, ENOTDIR);  // the directory is gone: 3
  execv(argv[0], argv);
  int error = errno;
  if (error == ENOEXEC && LooksLikeScript(argv[0])) {
    execv(shell_argv[0], shell_argv);
    error = errno;
  }
  ReportAndExit(report, error);
}

uint16_t DosCodeOfStartError(int error) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
      return 5;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return 8;
    case ENOEXEC:
      return 11;  // invalid format
    default:
      return host::DosErrorFromErrno(error);
  }
}

// Runs the host file with the arguments (UTF-8) and waits; 0 when it started, else the DOS code.
uint16_t Run(const std::string& host_path, const std::vector<std::string>& arguments) {
  std::vector<std::string> texts;
  texts.push_back(host_path);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> shell_texts = {"/bin/sh"};
  shell_texts.insert(shell_texts.end(), texts.begin(), texts.end());
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<char*> shell_argv;
  for (auto& text : shell_texts) shell_argv.push_back(text.data());
  shell_argv.push_back(nullptr);

  // The directory checked is the directory entered: the child changes into the open handle.
  host::UniqueFd directory;
  if (uint16_t code = host::OpenCurrentDirectory(directory)) return code;
  host::ExportDrives();
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 4;
  // An ignored SIGCHLD would reap the child before we could wait for it.
  struct sigaction child_default = {};
  child_default.sa_handler = SIG_DFL;
  struct sigaction previous_child;
  sigaction(SIGCHLD, &child_default, &previous_child);
  host::BetweenCheckAndUse();
  const int terminal = ForegroundTerminal();
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    StartChild(directory.Get(), terminal, argv.data(), shell_argv.data(), report[1]);
  }
  close(report[1]);
  uint16_t result = 0;
  if (pid < 0) {
    result = 8;
  } else {
    ChildGroupStarted(pid, terminal);
    int error = 0;
    ssize_t got;
    do {
      got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) result = DosCodeOfStartError(error);
    int status = 0;
    pid_t waited;
    for (;;) {
      waited = waitpid(pid, &status, WUNTRACED);
      if (waited < 0 && errno == EINTR) continue;
      if (waited != pid || !WIFSTOPPED(status)) break;
      ChildGroupStopped(pid);
    }
    ChildGroupEnded();
    // A program that could not be started has no return code of its own.
    if (waited == pid && result == 0) last_return_code = ReturnCodeOf(status);
  }
  close(report[0]);
  sigaction(SIGCHLD, &previous_child, nullptr);
  return result;
}

std::vector<std::string> Utf8All(const std::vector<std::string>& texts437, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < texts437.size(); ++i) out.push_back(Utf8(texts437[i]));
  return out;
}

// The built-in interpreter: one program, found as a DOS interpreter finds it. It counts as
// started whatever becomes of the command.
uint16_t RunBuiltinInterpreter(const std::string& tail) {
  std::string command;
  if (!InterpreterCommand(tail, command)) return 0;
  std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return 0;
  std::string host_path;
  if (!FindCommand(words[0], host_path)) {
    ssize_t ignored = write(STDOUT_FILENO, kCommandNotFound, sizeof kCommandNotFound - 1);
    (void)ignored;
    return 0;
  }
  Run(host_path, Utf8All(words, 1));
  return 0;
}

}  // namespace
}  // namespace posix

namespace platform {

uint16_t DosExecute(TextView program, TextView tail) {
  posix::last_return_code = 0;
  std::string program437 = posix::Bytes(program);
  std::string tail437 = posix::Bytes(tail);
  if (posix::IsBuiltinInterpreter(program437)) return posix::RunBuiltinInterpreter(tail437);
  std::string host_path;
  if (uint16_t code = posix::ResolveProgram(program437, host_path)) return code;
  return posix::Run(host_path, posix::Utf8All(posix::TailArguments(tail437), 0));
}

uint16_t DosChildReturnCode() { return posix::last_return_code; }

}  // namespace platform
