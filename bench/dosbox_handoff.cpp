// What handing a DOS program to DOSBox costs on top of DOSBox itself: the same test program
// (MARKS.COM, which writes one file and ends) run by a bare DOSBox with one mounted drive, and
// through DosExecute with the drives, the current directories, secure mode and the exit-code
// ladder. Both without a window (SDL's dummy driver), in one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/drives.h"
#include "platform/platform.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path root;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "dosbox-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "C");
    fs::copy_file(std::string(DOS_TEST_PROGRAMS) + "/MARKS.COM", root / "C" / "MARKS.COM");
  }
  ~Scratch() { fs::remove_all(root); }
};

Text255 Dos(const char* text) {
  Text255 value;
  value.Assign(TextView{reinterpret_cast<const uint8_t*>(text), static_cast<uint8_t>(std::string(text).size())});
  return value;
}

void BareDosBox(benchmark::State& state) {
  Scratch scratch;
  std::ofstream(scratch.root / "bare.conf") << "[autoexec]\nMOUNT C " << (scratch.root / "C").string()
                                            << " >NUL\nC:\nMARKS 0\nEXIT\n";
  std::string conf = (scratch.root / "bare.conf").string();
  std::vector<std::string> texts = {DOSBOX_BINARY, "-conf", conf};
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) state.SkipWithError("no DOSBox");
    int status;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void HandOff(benchmark::State& state) {
  Scratch scratch;
  setenv("DOSDRIVE_C", (scratch.root / "C").c_str(), 1);
  setenv("DOSBOX", DOSBOX_BINARY, 1);
  fs::current_path(scratch.root / "C");
  host::DrivesInit();
  for (auto _ : state) {
    if (platform::DosExecute(Dos("MARKS.COM"), Dos(" 0")) != 0) state.SkipWithError("not handed over");
  }
}

void DummyVideo() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace

BENCHMARK(BareDosBox)->Setup([](const benchmark::State&) { DummyVideo(); })->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(HandOff)->Setup([](const benchmark::State&) { DummyVideo(); })->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
