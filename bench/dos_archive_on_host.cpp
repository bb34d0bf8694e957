// The sample's DOS archive GRUSS.EXE unpacked on the host, in a child process as the installer
// runs it, against the same archive unpacked by its own DOS program in DOSBox, and a bare DOSBox
// start (the same rig, no program) to tell DOSBox's start from the unpacking.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/foreign_archive.h"
#include "tests/dos/dosbox_rig.h"
#include "tests/kit/child_process.h"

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

}  // namespace

BENCHMARK_MAIN();
