// The sample's DOS archive GRUSS.EXE unpacked on the host, in a child process as the installer
// runs it, against the same archive unpacked by its own DOS program in DOSBox, and a bare DOSBox
// start (the same rig, no program) to tell DOSBox's start from the unpacking. Then what the
// user waits for: the time from J to "Installation beendet" for that archive, in the host
// installer in a terminal, and in the DOS installer in DOSBox (the run that installs less the
// same run that answers N, so that DOSBox's start and the keys before J drop out).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/foreign_archive.h"
#include "tests/dos/dosbox_rig.h"
#include "tests/kit/child_process.h"
#include "tests/kit/pty_session.h"

namespace {

namespace fs = std::filesystem;

const std::string kArchive = std::string(SAMPLE_DOS_MEDIUM) + "/GRUSS.EXE";

void HostUnpack(benchmark::State& state) {
  kit_test::ScratchDirectory scratch;
  int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(scratch / "ziel");
    fs::create_directory(scratch / "ziel");
    state.ResumeTiming();
    pid_t pid = fork();
    if (pid == 0) {
      dup2(quiet, STDIN_FILENO), dup2(quiet, STDOUT_FILENO);
      if (chdir((scratch / "ziel").c_str()) != 0) _exit(99);
      _exit(posix::UnpackDosArchive(open(kArchive.c_str(), O_RDONLY | O_CLOEXEC)));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the host did not unpack the archive");
  }
  close(quiet);
  state.counters["archive_bytes"] = static_cast<double>(fs::file_size(kArchive));
}
BENCHMARK(HostUnpack)->Unit(benchmark::kMillisecond)->UseRealTime();

void DosBoxRun(benchmark::State& state, bool unpack) {
  std::string bytes = kit_test::ReadFile(kArchive);
  for (auto _ : state) {
    state.PauseTiming();
    dosrig::Machine dos;
    dos.WriteFile('A', "GRUSS.EXE", bytes);
    dos.WriteFile('D', "ZIEL/.keep", "");
    dos.Line("D:");
    dos.Line("CD \\ZIEL");
    if (unpack) dos.Program("A:\\GRUSS.EXE");
    state.ResumeTiming();
    dosrig::Result result = dos.Run();
    if (!result.finished || (unpack && result.exit_codes != std::vector<int>{0}))
      state.SkipWithError("DOSBox did not unpack the archive");
  }
}
void DosBoxUnpack(benchmark::State& state) { DosBoxRun(state, true); }
void DosBoxBareStart(benchmark::State& state) { DosBoxRun(state, false); }
BENCHMARK(DosBoxUnpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(DosBoxBareStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The host installer on a copy of the DOS medium: Gruß, the first program, onto D:.
void HostInstallerJToDone(benchmark::State& state) {
  for (auto _ : state) {
    kit_test::ScratchDirectory scratch;
    fs::copy(SAMPLE_DOS_MEDIUM, scratch / "medium", fs::copy_options::recursive);
    fs::create_directories(scratch / "C");
    fs::create_directories(scratch / "D");
    kit_test::PtySession session({INSTALL_PROGRAM}, (scratch / "medium"),
                                 {{"DOSDRIVE_C", (scratch / "C")}, {"DOSDRIVE_D", (scratch / "D")},
                                  {"DOSDRIVE_E", ""}, {"DOSDRIVE_F", ""}, {"DOSSPEAKER", "off"}, {"TERM", "xterm"},
                                  {"LANG", "C.UTF-8"}, {"XDG_DATA_HOME", (scratch / "xdg")}},
                                 {"COMSPEC", "DOSDRIVE_A", "DOSDRIVE_B", "DISPLAY", "WAYLAND_DISPLAY"});
    bool ready = session.WaitFor("Bitte drücken Sie H oder ENTER.");
    session.Type("\r");
    ready = ready && session.WaitFor("Gruß: ein freundliches");
    session.Type("\r");
    ready = ready && session.WaitFor("Bitte wählen Sie das Ziellaufwerk.");
    session.Type("d");
    ready = ready && session.WaitFor("Installation fortsetzen (J/N)");
    auto start = std::chrono::steady_clock::now();
    session.Type("j");
    bool done = ready && session.WaitFor("Installation beendet", std::chrono::seconds(30));
    auto end = std::chrono::steady_clock::now();
    if (!done || session.Screen().find("fehlgeschlagen") != std::string::npos) {
      state.SkipWithError("the host installer did not install the archive");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    session.Type(" q");
    session.WaitForExit();
  }
}
BENCHMARK(HostInstallerJToDone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The DOS installer from the same medium in DOSBox, the same keys up to J or N.
void DosInstallerRun(benchmark::State& state, bool install) {
  for (auto _ : state) {
    state.PauseTiming();
    dosrig::Machine dos;
    for (const auto& item : fs::recursive_directory_iterator(SAMPLE_DOS_MEDIUM))
      if (item.is_regular_file())
        dos.WriteFile('A', fs::relative(item.path(), SAMPLE_DOS_MEDIUM).string(), kit_test::ReadFile(item.path()));
    dos.WriteFile('D', ".keep", "");
    dos.Keys({dosrig::Character(13), dosrig::Character(13), dosrig::Character('d'),
              dosrig::Character(install ? 'j' : 'n'), dosrig::kMarker, dosrig::Character(' '), dosrig::Character('q')});
    dos.Line("A:");
    dos.Program("INSTALL.EXE");
    state.ResumeTiming();
    dosrig::Result result = dos.Run();
    if (!result.finished || result.exit_codes != std::vector<int>{0} || result.screens.size() != 1 ||
        (install && result.screens[0].Text().find("Installation beendet") == std::string::npos)) {
      state.SkipWithError("the DOS installer did not run as scripted");
      break;
    }
  }
}
void DosInstallerInstalls(benchmark::State& state) { DosInstallerRun(state, true); }
void DosInstallerDeclines(benchmark::State& state) { DosInstallerRun(state, false); }
BENCHMARK(DosInstallerInstalls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(DosInstallerDeclines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
