// The DOS programs in DOSBox's default machine: the size of each .EXE, its code and its data
// segment (data, bss and stack, as the MZ header gives them), and how much conventional memory
// a child finds: started from the start menu, by the installer as an archive and as an install
// command (both through what the programs really do), and from the DOS prompt for comparison,
// each way the programs step aside (XMS, EMS only, a swap file with neither) and with them
// resident (SAMMELSWAP=off); how long writing out and reading back take each way, at fixed
// cycles; and how deep each program's stack goes over such a session.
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

// How the programs step aside: DOSBox's memory and SAMMELSWAP.
struct Way {
  const char* xms;
  const char* ems;
  const char* swap;  // SAMMELSWAP, or "" for none
};
const Way kResident{"true", "true", "off"};
const Way kXms{"true", "false", ""};
const Way kEms{"false", "true", ""};
const Way kSwapFile{"false", "false", ""};

void Configure(dosrig::Machine& dos, const Way& way) {
  dos.Configure("dos", std::string("xms=") + way.xms);
  dos.Configure("dos", std::string("ems=") + way.ems);
  if (*way.swap) dos.Line(std::string("SET SAMMELSWAP=") + way.swap);
}

// The free memory of one way from one DOSBox run, and, resident, the depth of the stacks.
struct Memory {
  double prompt = -1, menu = -1, archive = -1, command = -1, start_stack = -1, install_stack = -1;
  explicit Memory(const Way& way) {
    dosrig::Machine dos;
    Configure(dos, way);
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

// Ticks from before the menu to its child, and from the child to after the menu, at DOSBox's
// default real-mode speed held fixed.
struct Ticks {
  double out = -1, back = -1;
  explicit Ticks(const Way& way) {
    dosrig::Machine dos;
    Configure(dos, way);
    dos.Cpu("core=normal\ncycles=fixed 3000");
    dos.WriteFile('C', "START.EXE", DosProgram("START.EXE"));
    dos.WriteFile('C', "UHR.DAT", "Uhr\r\nProbe\r\nR:\\TICKS.COM C:\\T1.TXT\r\nC:\\\r\n");
    dos.Line("C:");
    dos.Program("R:\\TICKS.COM C:\\T0.TXT");
    dos.Keys({Character(13), Character(' '), Character('q')});
    dos.Program("C:\\START.EXE UHR");
    dos.Program("R:\\TICKS.COM C:\\T2.TXT");
    dosrig::Result result = dos.Run(std::chrono::seconds(120));
    if (!result.finished) return;
    double t0 = Number(dos.ReadFile('C', "T0.TXT")), t1 = Number(dos.ReadFile('C', "T1.TXT")),
           t2 = Number(dos.ReadFile('C', "T2.TXT"));
    if (t0 < 0 || t1 < 0 || t2 < 0) return;
    out = static_cast<uint16_t>(t1 - t0);
    back = static_cast<uint16_t>(t2 - t1);
  }
};

// The figures of every way, measured on the first call.
template <typename Figures>
const Figures& Each(const Way& way) {
  static Figures resident(kResident), xms(kXms), ems(kEms), swap_file(kSwapFile);
  if (&way == &kXms) return xms;
  if (&way == &kEms) return ems;
  if (&way == &kSwapFile) return swap_file;
  return resident;
}

const Memory& Measured(const Way& way) { return Each<Memory>(way); }
const Ticks& Timed(const Way& way) { return Each<Ticks>(way); }

// A child's free memory one way, beside the prompt's in the same machine.
void FreeForAChild(benchmark::State& state, const Way* way, double Memory::*figure) {
  for (auto _ : state) benchmark::DoNotOptimize(Measured(*way));
  state.counters["free_kilobytes"] = Measured(*way).*figure;
  state.counters["prompt_kilobytes"] = Measured(*way).prompt;
}

void StackUsed(benchmark::State& state, double Memory::*figure, int stack_bytes) {
  for (auto _ : state) benchmark::DoNotOptimize(Measured(kResident));
  state.counters["stack_bytes_used"] = Measured(kResident).*figure;
  state.counters["stack_bytes"] = stack_bytes;
}

// What writing out and reading back add to a child's start and end, in milliseconds.
void SwapTime(benchmark::State& state, const Way* way) {
  for (auto _ : state) benchmark::DoNotOptimize(Timed(*way));
  constexpr double kTickMilliseconds = 1000 / 18.2065;
  const Ticks& swapped = Timed(*way);
  const Ticks& resident = Timed(kResident);
  bool measured = swapped.out >= 0 && resident.out >= 0;
  state.counters["out_milliseconds"] = measured ? (swapped.out - resident.out) * kTickMilliseconds : -1;
  state.counters["back_milliseconds"] = measured ? (swapped.back - resident.back) * kTickMilliseconds : -1;
}

BENCHMARK_CAPTURE(ExeSizes, start, std::string("START.EXE"))->Iterations(1);
BENCHMARK_CAPTURE(ExeSizes, install, std::string("INSTALL.EXE"))->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, started_from_the_menu_resident, &kResident, &Memory::menu)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, archive_run_by_the_installer_resident, &kResident, &Memory::archive)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, command_run_by_the_installer_resident, &kResident, &Memory::command)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, started_from_the_menu_xms, &kXms, &Memory::menu)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, archive_run_by_the_installer_xms, &kXms, &Memory::archive)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, command_run_by_the_installer_xms, &kXms, &Memory::command)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, started_from_the_menu_ems_only, &kEms, &Memory::menu)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, archive_run_by_the_installer_ems_only, &kEms, &Memory::archive)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, command_run_by_the_installer_ems_only, &kEms, &Memory::command)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, started_from_the_menu_swap_file, &kSwapFile, &Memory::menu)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, archive_run_by_the_installer_swap_file, &kSwapFile, &Memory::archive)->Iterations(1);
BENCHMARK_CAPTURE(FreeForAChild, command_run_by_the_installer_swap_file, &kSwapFile, &Memory::command)->Iterations(1);
BENCHMARK_CAPTURE(SwapTime, xms, &kXms)->Iterations(1);
BENCHMARK_CAPTURE(SwapTime, ems_only, &kEms)->Iterations(1);
BENCHMARK_CAPTURE(SwapTime, swap_file, &kSwapFile)->Iterations(1);
BENCHMARK_CAPTURE(StackUsed, start, &Memory::start_stack, kStartStackBytes)->Iterations(1);
BENCHMARK_CAPTURE(StackUsed, install, &Memory::install_stack, kInstallStackBytes)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
