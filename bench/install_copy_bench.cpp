// The installer's CopyFile (10000-byte blocks through the drive layer) next to the system's cp
// of the same file on the same disk in the same run, at a diskette's 1.44 MB and at 50 MB.
// Every copy goes to a fresh target, deleted outside the measurement. cp is started with
// posix_spawn and waited for, no shell in between, and only real time counts for both.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "install/install_state.h"
#include "platform/host/drives.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int64_t kDiskette = 1474560;
constexpr int64_t kLarge = 50 * 1024 * 1024;

// A medium folder (drive A, the start directory) with both sources, and drive C beside it.
struct CopyScene {
  fs::path root;
  CopyScene() {
    std::string pattern = (fs::temp_directory_path() / "sammeldisk-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "medium");
    fs::create_directories(root / "C");
    for (const int64_t size : {kDiskette, kLarge}) {
      std::ofstream out(root / "medium" / SourceName(size), std::ios::binary);
      std::string block(static_cast<size_t>(size), '\0');
      for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<char>(k * 131 + (k >> 9));
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    setenv("DOSDRIVE_C", (root / "C").c_str(), 1);
    fs::current_path(root / "medium");
    host::DrivesInit();
  }
  ~CopyScene() {
    std::error_code ignored;
    fs::current_path(root.parent_path(), ignored);
    fs::remove_all(root, ignored);
  }
  static std::string SourceName(int64_t size) { return size == kDiskette ? "DISKETTE.BIN" : "GROSS.BIN"; }
};

CopyScene& Scene() {
  static CopyScene scene;
  return scene;
}

void BM_CopyFile(benchmark::State& state) {
  CopyScene& scene = Scene();
  const std::string source = CopyScene::SourceName(state.range(0));
  Text255 from, to;
  from.Assign(TextView{reinterpret_cast<const uint8_t*>(source.data()), static_cast<uint8_t>(source.size())});
  to.Assign(Cp437("C:\\ZIEL.BIN"));
  for (auto _ : state) {
    CopyFile(from, to);
    state.PauseTiming();
    fs::remove(scene.root / "C" / "ZIEL.BIN");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyFile)->Arg(kDiskette)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SystemCp(benchmark::State& state) {
  CopyScene& scene = Scene();
  const std::string source = (scene.root / "medium" / CopyScene::SourceName(state.range(0))).string();
  const std::string target = (scene.root / "C" / "CP.BIN").string();
  char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(source.c_str()), const_cast<char*>(target.c_str()), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SystemCp)->Arg(kDiskette)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
