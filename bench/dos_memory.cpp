// The DOS programs in DOSBox's default machine: the size of each .EXE, its code and its data
// segment (data, bss and stack, as the MZ header gives them), and how much conventional memory
// a child finds: started from the start menu, by the installer as an archive and as an install
// command (both through what the programs really do), and from the DOS prompt for comparison;
// and how deep each program's stack goes over such a session.
// The probe reports the largest block int 21h AH=48h gives plus its own; the key feeder that
// drives the programs is loaded high, so it takes none of it. For the stack, FILLMEM fills the
// free memory before the program runs and STACKUSE finds, after it, how far down the fill was
// overwritten; programs of one batch load at the same place, to a paragraph (16 bytes).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/dos/dosbox_rig.h"
#include "tests/install/install_test_support.h"
#include "tests/kit/child_process.h"

namespace {

using dosrig::Character;
using dosrig::Extended;

std::string DosProgram(const std::string& name) { return kit_test::ReadFile(std::string(DOS_PROGRAMS) + "/" + name); }
std::string Probe() { return kit_test::ReadFile(std::string(DOS_RIG_PROGRAMS) + "/MEMFREE.COM"); }

uint16_t HeaderWord(const std::string& exe, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(exe[offset]) | static_cast<uint8_t>(exe[offset + 1]) << 8);
}

// The file, the code segment (everything below SS) and the data segment (SS:0 to the stack top).
void ExeSizes(benchmark::State& state, const std::string& name) {
  std::string exe = DosProgram(name);
  for (auto _ : state) benchmark::DoNotOptimize(exe.size());
  state.counters["exe_bytes"] = static_cast<double>(exe.size());
  state.counters["code_bytes"] = HeaderWord(exe, 0x0E) * 16.0;
  state.counters["data_segment_bytes"] = HeaderWord(exe, 0x10);
}

std::string Catalogue() {
  return install_test::CatalogueBytes("Speicher", std::vector<install_test::Slot>{
      {"C:\\ARCHIV", "Archiv", 1, "MEMFREE.EXE", "", "", 0},
      {"C:\\BEFEHL", "Befehl", 2, "", "", "MEMFREE C:\\BEFEHL.TXT", 0},  // the probe on the medium
  });
}

double Kilobytes(const std::string& paragraphs) { return paragraphs.empty() ? -1 : std::stoi(paragraphs) * 16 / 1024.0; }

double Number(const std::string& text) { return text.empty() ? -1 : std::stoi(text); }

// The stack of the data segment ends at the SP of the header; the build gives each program's size.
constexpr int kStartStackBytes = DOS_START_STACK_BYTES;
constexpr int kInstallStackBytes = DOS_INSTALL_STACK_BYTES;

// Runs a program between the fill and the search for what is left of it.
void WithStackProbe(dosrig::Machine& dos, const std::string& program, int stack_bytes, const std::string& command,
                    const std::string& report) {
  std::string exe = DosProgram(program);
  dos.Line("R:\\FILLMEM.COM");
  dos.Program(command);
  dos.Line("R:\\STACKUSE.COM " + std::to_string(0x10 + HeaderWord(exe, 0x0E)) + " " +
           std::to_string(HeaderWord(exe, 0x10)) + " " + std::to_string(stack_bytes) + " " + report);
}

std::string Lines(int n) {
  std::string out;
  for (int k = 1; k <= n; ++k) out += "Zeile " + std::to_string(k) + "\r\n";
  return out;
}

// All figures from one DOSBox run; each benchmark reports its own.
struct Figures {
  double prompt = -1, menu = -1, archive = -1, command = -1, start_stack = -1, install_stack = -1;
  Figures() {
    dosrig::Machine dos;
    dos.WriteFile('C', "START.EXE", DosProgram("START.EXE"));
    dos.WriteFile('C', "SPEICHER.DAT", "Speicher\r\nProbe\r\nR:\\MEMFREE.COM C:\\MENU.TXT\r\nC:\\\r\n");
    dos.WriteFile('C', "SPEICHER.TXT", Lines(800));
    dos.WriteFile('A', "INSTALL.EXE", DosProgram("INSTALL.EXE"));
    dos.WriteFile('A', "SMENUE.EXE", DosProgram("START.EXE"));
    dos.WriteFile('A', "INFO.TXT", Lines(30));
    dos.WriteFile('A', "INSTALL.DAT", Catalogue());
    dos.WriteFile('A', "MEMFREE.EXE", Probe());
    dos.Program("R:\\MEMFREE.COM C:\\PROMPT.TXT");
    dos.Line("C:");
    // The child, then the viewer over its pages and its help.
    dos.Keys({Character(13), Character(' '), Character('u'), Extended(0x51), Extended(0x4F), Extended(0x3B),
              Character(' '), Character(27), Character('q')});
    WithStackProbe(dos, "START.EXE", kStartStackBytes, "C:\\START.EXE SPEICHER", "C:\\STARTSTK.TXT");
    dos.Line("A:");
    // The archive, the command, the start menu.
    dos.Keys({Character(13), Character(13), Character('j'), Character(' '), Extended(0x50), Character(13),
              Character('j'), Character(' '), Character('i'), Character('j'), Character(' '), Character('q')});
    WithStackProbe(dos, "INSTALL.EXE", kInstallStackBytes, "A:\\INSTALL.EXE", "C:\\INSTSTK.TXT");
    dosrig::Result result = dos.Run();
    if (!result.finished) return;
    prompt = Kilobytes(dos.ReadFile('C', "PROMPT.TXT"));
    menu = Kilobytes(dos.ReadFile('C', "MENU.TXT"));
    archive = Kilobytes(dos.ReadFile('C', "ARCHIV/MEMFREE.TXT"));
    command = Kilobytes(dos.ReadFile('C', "BEFEHL.TXT"));
    start_stack = Number(dos.ReadFile('C', "STARTSTK.TXT"));
    install_stack = Number(dos.ReadFile('C', "INSTSTK.TXT"));
  }
};

const Figures& Measured() {
  static Figures figures;
  return figures;
}

void FreeForAChild(benchmark::State& state, double Figures::*figure) {
  for (auto _ : state) benchmark::DoNotOptimize(Measured());
  state.counters["free_kilobytes"] = Measured().*figure;
}

void StackUsed(benchmark::State& state, double Figures::*figure, int stack_bytes) {
  for (auto _ : state) benchmark::DoNotOptimize(Measured());
  state.counters["stack_bytes_used"] = Measured().*figure;
  state.counters["stack_bytes"] = stack_bytes;
}

BENCHMARK_CAPTURE(ExeSizes, start, std::string("START.EXE"))->Iterations(1);
BENCHMARK_CAPTURE(ExeSizes, install, std::string("INSTALL.EXE"))->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, at_the_dos_prompt, &Figures::prompt)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, started_from_the_menu, &Figures::menu)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, archive_run_by_the_installer, &Figures::archive)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, command_run_by_the_installer, &Figures::command)->Iterations(1);
BENCHMARK_CAPTURE(StackUsed, start, &Figures::start_stack, kStartStackBytes)->Iterations(1);
BENCHMARK_CAPTURE(StackUsed, install, &Figures::install_stack, kInstallStackBytes)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
