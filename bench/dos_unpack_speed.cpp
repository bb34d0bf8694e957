// How fast the DOS unpacking program unpacks, in DOSBox at a fixed speed (core=normal,
// cycles=fixed 30000): a fixed, generated set of 1 MB in 23 files of text and binaries, packed
// by sammeldisk-pack --target dos, unpacked from drive C: into D:. The same DOSBox start
// without the unpack is timed in the same run and taken off, which leaves the unpack itself;
// each is timed a few times and the fastest counts, as a busy machine only ever adds time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/dos/dosbox_rig.h"
#include "tests/kit/child_process.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kSetBytes = 1 << 20;
constexpr int kTimings = 3;
constexpr const char* kCpu = "core=normal\ncycles=fixed 30000";

struct Random {
  uint32_t state;
  uint32_t Next() { return (state = state * 1103515245u + 12345u) >> 8; }
  uint32_t Below(uint32_t n) { return Next() % n; }
};

// German-looking prose: words of a small vocabulary, the common ones far more often, in
// lines of up to 72 characters.
std::string Text(size_t bytes, uint32_t seed) {
  static const char* const kWords[] = {
      "der",      "die",     "und",       "das",      "ist",       "nicht",   "mit",        "ein",
      "Programm", "Diskette", "Sammlung", "Datei",    "Verzeichnis", "Laufwerk", "installiert", "gestartet",
      "wird",     "werden",  "kann",      "auf",      "von",       "zum",     "Spiel",      "Taste",
      "Bildschirm", "Drucker", "Speicher", "Eingabe", "Ausgabe",   "Fehler",  "beendet",    "Hilfe"};
  Random random{seed};
  std::string text, line;
  while (text.size() < bytes) {
    uint32_t pick = random.Below(32);
    const char* word = kWords[random.Below(2) ? pick % 8 : pick];
    if (line.size() + 1 + std::char_traits<char>::length(word) > 72) {
      text += line + "\r\n";
      line.clear();
    }
    if (!line.empty()) line += random.Below(12) ? " " : ", ";
    line += word;
    if (random.Below(40) == 0) line += " " + std::to_string(random.Below(10000));
  }
  text.resize(bytes);
  return text;
}

// Something like a program file: stretches of few distinct bytes, tables of rising words, runs
// of zeros, and a share of noise as packed resources bring.
std::string Binary(size_t bytes, uint32_t seed, int noise_percent) {
  Random random{seed};
  std::string data;
  uint16_t word = 0;
  while (data.size() < bytes) {
    uint32_t kind = random.Below(100);
    size_t stretch = 16 + random.Below(400);
    for (size_t i = 0; i < stretch; ++i) {
      if (kind < static_cast<uint32_t>(noise_percent))
        data += static_cast<char>(random.Next());
      else if (kind < 70)
        data += static_cast<char>("\x8B\x46\x89\x5E\xE8\x00\x50\xFF\x83\xC4\x74\xEB"[random.Below(12)] + (random.Below(6) ? 0 : random.Below(4)));
      else if (kind < 85) {
        if (i % 2 == 0) word = static_cast<uint16_t>(word + random.Below(64));
        data += static_cast<char>(i % 2 ? word >> 8 : word);
      } else {
        data += '\0';
      }
    }
  }
  data.resize(bytes);
  return data;
}

struct Member {
  std::string name;
  std::string bytes;
};

// 12 texts and 11 binaries (one of them noise alone, as a packed picture), together 1 MB.
std::vector<Member> FixedSet() {
  const size_t text_sizes[] = {3000, 7000, 12000, 18000, 25000, 33000, 41000, 52000, 64000, 80000, 96000, 110000};
  const size_t binary_sizes[] = {5000, 9000, 15000, 22000, 30000, 40000, 50000, 60000, 70000, 90000};
  std::vector<Member> set;
  size_t total = 0;
  for (size_t i = 0; i < std::size(text_sizes); ++i) {
    set.push_back({"TEXT" + std::to_string(10 + i) + ".TXT", Text(text_sizes[i], 100 + i)});
    total += text_sizes[i];
  }
  for (size_t i = 0; i < std::size(binary_sizes); ++i) {
    set.push_back({"PROG" + std::to_string(10 + i) + ".BIN", Binary(binary_sizes[i], 200 + i, 10)});
    total += binary_sizes[i];
  }
  set.push_back({"BILD.DAT", Binary(kSetBytes - total, 300, 100)});
  return set;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Figures {
  std::string error;
  double unpack_seconds = 0, start_seconds = 0, archive_bytes = 0;

  Figures() {
    kit_test::ScratchDirectory scratch;
    std::vector<Member> set = FixedSet();
    fs::create_directories(scratch / "set");
    for (const Member& member : set) kit_test::WriteFile(scratch / "set/" + member.name, member.bytes);
    auto packed = kit_test::RunProcess({PACK_PROGRAM, "--target", "dos", scratch / "set", scratch / "SET.EXE"});
    if (packed.exit_code != 0) {
      error = "pack failed: " + packed.output;
      return;
    }
    std::string archive = kit_test::ReadFile(scratch / "SET.EXE");
    archive_bytes = static_cast<double>(archive.size());

    // The same batch either way; without the unpack a program that ends at once stands in.
    auto timed = [&](bool unpack, double& fastest) {
      dosrig::Machine dos;
      dos.Cpu(kCpu);
      dos.WriteFile('C', "SET.EXE", archive);
      dos.WriteFile('D', "ZIEL/.keep", "");
      dos.Line("D:");
      dos.Line("CD \\ZIEL");
      dos.Program(unpack ? "C:\\SET.EXE" : "R:\\EXITWITH.COM 0");
      auto start = std::chrono::steady_clock::now();
      dosrig::Result result = dos.Run(std::chrono::minutes(2));
      double seconds = Seconds(std::chrono::steady_clock::now() - start);
      if (!result.finished || result.exit_codes != std::vector<int>{0}) {
        error = "the run did not end well: " + result.log;
        return;
      }
      if (unpack)
        for (const Member& member : set)
          if (dos.ReadFile('D', "ZIEL/" + member.name) != member.bytes) error = member.name + " unpacked wrong";
      fastest = std::min(fastest, seconds);
    };
    unpack_seconds = start_seconds = 1e9;
    for (int i = 0; i < kTimings && error.empty(); ++i) {
      timed(false, start_seconds);
      timed(true, unpack_seconds);
    }
  }
};

const Figures& Measured() {
  static Figures figures;
  return figures;
}

void UnpackOneMegabyte(benchmark::State& state) {
  const Figures& figures = Measured();
  for (auto _ : state) benchmark::DoNotOptimize(figures);
  if (!figures.error.empty()) {
    state.SkipWithError(figures.error.c_str());
    return;
  }
  double megabytes = static_cast<double>(kSetBytes) / (1 << 20);
  state.counters["seconds_per_megabyte"] = (figures.unpack_seconds - figures.start_seconds) / megabytes;
  state.counters["run_seconds"] = figures.unpack_seconds;
  state.counters["start_seconds"] = figures.start_seconds;
  state.counters["archive_bytes"] = figures.archive_bytes;
}

BENCHMARK(UnpackOneMegabyte)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
