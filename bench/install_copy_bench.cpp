// The installer's copy of a 1.44 MB diskette file through the drive layer, in its 10000-byte
// blocks, next to the system's cp of the same file on the same disk in the same run. The ratio
// of the two wall-clock times is what to read off (cp runs as a child, so only real time
// counts); bytes_per_second says the same per benchmark.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "install/install_state.h"
#include "platform/host/drives.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t kDiskBytes = 1474560;

// A medium folder (drive A, the start directory) with the source, and drive C beside it.
struct CopyScene {
  fs::path root;
  CopyScene() {
    std::string pattern = (fs::temp_directory_path() / "sammeldisk-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "medium");
    fs::create_directories(root / "C");
    std::ofstream out(root / "medium" / "QUELLE.BIN", std::ios::binary);
    std::string block(kDiskBytes, '\0');
    for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<char>(k * 131 + (k >> 9));
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.close();
    setenv("DOSDRIVE_C", (root / "C").c_str(), 1);
    fs::current_path(root / "medium");
    host::DrivesInit();
  }
  ~CopyScene() {
    std::error_code ignored;
    fs::current_path(root.parent_path(), ignored);
    fs::remove_all(root, ignored);
  }
};

CopyScene& Scene() {
  static CopyScene scene;
  return scene;
}

void BM_CopyFile(benchmark::State& state) {
  Scene();
  for (auto _ : state) CopyFile(Cp437("QUELLE.BIN"), Cp437("C:\\ZIEL.BIN"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDiskBytes));
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SystemCp(benchmark::State& state) {
  CopyScene& scene = Scene();
  std::string command = "cp '" + (scene.root / "medium" / "QUELLE.BIN").string() + "' '" +
                        (scene.root / "C" / "CP.BIN").string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDiskBytes));
}
BENCHMARK(BM_SystemCp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
