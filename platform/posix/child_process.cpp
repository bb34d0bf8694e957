// DosExecute on POSIX: the program found through the drives (or as a host path), started in
// the host directory of the DOS current directory with the drive mapping exported, and
// waited for. The command text never passes through a shell, and a DOS program never
// reaches a host one: DOS archives are unpacked here where the program has an unpacker,
// other DOS programs go to DOSBox.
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
#include "platform/posix/dosbox_session.h"
#include "platform/posix/dos_archive_unpacker.h"
#include "platform/posix/terminal_session.h"

namespace posix {
namespace {

// How the last child ended, as DosChildReturnCode gives it.
uint16_t last_return_code = 0;
DosArchiveUnpacker archive_unpacker;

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

uint16_t ResolveProgram(const std::string& program, std::string& host_path, std::string& dos_path) {
  if (program.empty()) return 2;
  if (program[0] == '/') {
    std::string as_host = Utf8(program);
    struct stat info;
    if (stat(as_host.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      host_path = as_host;
      return 0;
    }
  }
  return ResolveDosProgram(program, host_path, &dos_path);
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

// How a child is started: a file the kernel runs (or /bin/sh reads, for a host script
// without "#!"), or a DOS archive that the child unpacks itself.
struct ChildStart {
  std::vector<std::string> arguments;   // the file first
  bool shell_fallback = false;
  std::vector<std::string> environment;  // empty: the program's own
  bool quiet = false;                    // standard input, output and error on /dev/null
  int archive = -1;
};

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child: default signal handling, the start directory, then the program itself.
// Only async-signal-safe calls after fork, but for the unpacking (the program is single-threaded).
[[noreturn]] void StartChild(int directory, int terminal, const ChildStart& start, char* const* argv,
                             char* const* shell_argv, char* const* envp, int quiet, int report) {
  EnterChildGroup(terminal);
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) sigaction(signal_number, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (fchdir(directory) != 0) ReportAndExit(report, ENOTDIR);  // the directory is gone: 3
  if (start.archive >= 0) {
    close(report);  // started: from here on the exit code tells
    _exit(archive_unpacker.unpack(start.archive));
  }
  if (quiet >= 0)
    for (int standard_fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(quiet, standard_fd);
  if (envp)
    execve(argv[0], argv, envp);
  else
    execv(argv[0], argv);
  int error = errno;
  if (error == ENOEXEC && start.shell_fallback && LooksLikeScript(argv[0])) {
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

// Starts the child in the DOS current directory and waits; 0 when it started, else the DOS code.
uint16_t StartAndWait(ChildStart start) {
  std::vector<std::string> shell_texts = {"/bin/sh"};
  shell_texts.insert(shell_texts.end(), start.arguments.begin(), start.arguments.end());
  std::vector<char*> argv = Pointers(start.arguments);
  std::vector<char*> shell_argv = Pointers(shell_texts);
  std::vector<char*> envp = Pointers(start.environment);

  // The directory checked is the directory entered: the child changes into the open handle.
  host::UniqueFd directory;
  if (uint16_t code = host::OpenCurrentDirectory(directory)) return code;
  host::UniqueFd quiet;
  if (start.quiet) {
    quiet.Reset(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (quiet.Get() < 0) return 4;
  }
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
    StartChild(directory.Get(), terminal, start, argv.data(), shell_argv.data(),
               start.environment.empty() ? nullptr : envp.data(), quiet.Get(), report[1]);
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

void Say(const char* text, size_t length) {
  ssize_t ignored = write(STDOUT_FILENO, text, length);
  (void)ignored;
}

// Not handed over: the screen says why, and the child did not start, as a missing program.
uint16_t NoDosBox() {
  Say(kNoDosBox, sizeof kNoDosBox - 1);
  last_return_code = 0;
  return 2;
}

// A DOS program in DOSBox, with the drives and their current directories: the program by its
// DOS path (or, outside the drives, its host file) and the tail as DOS gives it.
uint16_t HandToDosBox(const std::string& host_path, const std::string& dos_path, const std::string& tail437) {
  std::string binary, video_driver;
  if (!FindDosBox(binary, video_driver)) return NoDosBox();
  std::vector<DosBoxDrive> drives;
  for (uint8_t drive = 0; drive < host::kDriveCount - 1; ++drive) {  // Z: is DOSBox's own
    std::string root;
    if (!host::DriveExists(drive) || host::DriveRoot(drive, root) != 0) continue;
    drives.push_back({static_cast<char>('A' + drive), root, host::DriveDirectory(drive)});
  }
  DosBoxSession session;
  bool outside = dos_path.empty();
  if (!session.Prepare(drives, static_cast<char>('A' + host::CurrentDrive()), outside ? tail437 : dos_path + tail437,
                       outside ? host_path : std::string()))
    return 11;
  ChildStart start;
  start.arguments = session.Arguments(binary);
  start.environment = session.Environment(video_driver);
  start.quiet = true;  // DOSBox's own messages are no output of the program's
  if (StartAndWait(start) != 0 || !session.Began()) return NoDosBox();
  uint8_t code = 0;
  if (session.ExitCode(code))
    last_return_code = code;
  else if (last_return_code < 0x100)
    last_return_code = 0x100;  // closed before the program ended: as an end by Ctrl-C
  return 0;
}

// What the file is, from its name and first bytes, with a DOS program left open in file. One
// that cannot be read (a host program may be executable only) is the kernel's to run or refuse;
// a host program is closed again, as the kernel opens it by its path.
ProgramKind OpenProgramFile(const std::string& host_path, host::UniqueFd& file) {
  file.Reset(open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return ProgramKind::kHost;
  char head[4];
  ssize_t got;
  do {
    got = pread(file.Get(), head, sizeof head, 0);
  } while (got < 0 && errno == EINTR);
  ProgramKind kind = got < 0 ? ProgramKind::kHost : KindOfProgram(host_path, head, static_cast<size_t>(got));
  if (kind == ProgramKind::kHost) file.Reset();
  return kind;
}

// A program file found for the host to run, each kind where it belongs: a host executable
// started with the arguments, a DOS archive unpacked by a child of ours, any other DOS
// program in DOSBox with the tail as DOS gives it. kind and file as OpenProgramFile gives
// them. 0 when it started, else the DOS code.
uint16_t RunProgramFile(const std::string& host_path, const std::string& dos_path, ProgramKind kind,
                        const host::UniqueFd& file, const std::vector<std::string>& arguments,
                        const std::string& tail437) {
  if (kind == ProgramKind::kHost) {
    ChildStart start;
    start.arguments.push_back(host_path);
    start.arguments.insert(start.arguments.end(), arguments.begin(), arguments.end());
    start.shell_fallback = true;
    return StartAndWait(start);
  }
  if (archive_unpacker.recognises && archive_unpacker.unpack && archive_unpacker.recognises(file.Get())) {
    ChildStart start;
    start.archive = file.Get();
    return StartAndWait(start);
  }
  return HandToDosBox(host_path, dos_path, tail437);
}

std::vector<std::string> Utf8All(const std::vector<std::string>& texts437, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < texts437.size(); ++i) out.push_back(Utf8(texts437[i]));
  return out;
}

// The command's text behind its first word, as a DOS command tail (its space kept).
std::string TailAfterFirstWord(const std::string& command437) {
  size_t start = command437.find_first_not_of(" \t");
  if (start == std::string::npos) return std::string();
  size_t end = command437.find_first_of(" \t", start);
  return end == std::string::npos ? std::string() : command437.substr(end);
}

// The first word of an interpreter's command, when it names a DOS program: that program goes
// where DOS programs go, never to a host interpreter. False for any other command.
bool RunDosCommand(const std::string& command437, uint16_t& result) {
  std::vector<std::string> words = SplitWords(command437);
  std::string host_path, dos_path;
  if (words.empty() || !FindCommand(words[0], host_path, &dos_path)) return false;
  host::UniqueFd file;
  if (OpenProgramFile(host_path, file) != ProgramKind::kDos) return false;
  result = RunProgramFile(host_path, dos_path, ProgramKind::kDos, file, {}, TailAfterFirstWord(command437));
  return true;
}

// The built-in interpreter: one program, found as a DOS interpreter finds it. It counts as
// started whatever becomes of the command.
uint16_t RunBuiltinInterpreter(const std::string& tail) {
  std::string command;
  if (!InterpreterCommand(tail, command)) return 0;
  std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return 0;
  std::string host_path, dos_path;
  if (!FindCommand(words[0], host_path, &dos_path)) {
    Say(kCommandNotFound, sizeof kCommandNotFound - 1);
    return 0;
  }
  host::UniqueFd file;
  ProgramKind kind = OpenProgramFile(host_path, file);
  RunProgramFile(host_path, dos_path, kind, file, Utf8All(words, 1), TailAfterFirstWord(command));
  return 0;
}

}  // namespace

void SetDosArchiveUnpacker(DosArchiveUnpacker unpacker) { archive_unpacker = unpacker; }

}  // namespace posix

namespace platform {

uint16_t DosExecute(TextView program, TextView tail) {
  posix::last_return_code = 0;
  std::string program437 = posix::Bytes(program);
  std::string tail437 = posix::Bytes(tail);
  if (posix::IsBuiltinInterpreter(program437)) return posix::RunBuiltinInterpreter(tail437);
  std::string host_path, dos_path;
  if (uint16_t code = posix::ResolveProgram(program437, host_path, dos_path)) return code;
  host::UniqueFd file;
  posix::ProgramKind kind = posix::OpenProgramFile(host_path, file);
  // A host interpreter is never given a DOS program to run.
  std::string command;
  uint16_t result = 0;
  if (kind == posix::ProgramKind::kHost && posix::InterpreterCommand(tail437, command) &&
      posix::RunDosCommand(command, result))
    return result;
  return posix::RunProgramFile(host_path, dos_path, kind, file, posix::Utf8All(posix::TailArguments(tail437), 0),
                               tail437);
}

uint16_t DosChildReturnCode() { return posix::last_return_code; }

}  // namespace platform
