// The printer device and the injected file faults.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/host/printer.h"
#include "tests/platform_dos/scratch.h"

namespace dos_test {
namespace {

using platform::AccessMode;
using platform::DosClose;
using platform::DosOpen;
using platform::DosWrite;
using platform::FileHandle;

uint16_t Put(FileHandle handle, std::string_view bytes, uint16_t& done) {
  return DosWrite(handle, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()), done);
}

class Printer : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    Map('C', "c");
    Start("c");
  }
};

TEST_F(Printer, DeviceNamesOpenThePrinterWhereverTheyStand) {
  setenv("DOSPRINTER", Path("printer.txt").c_str(), 1);
  Write("printer.txt", "before\n");
  const char* names[] = {"LPT1", "lpt1:", "PRN", "Prn:", "C:\\NIRGENDS\\LPT1", "C:prn"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    FileHandle handle;
    ASSERT_EQ(DosOpen(Dos(name), AccessMode::kWrite, handle), 0);
    uint16_t done = 0;
    EXPECT_EQ(Put(handle, std::string(name) + "\r\n", done), 0);
    EXPECT_EQ(DosClose(handle), 0);
  }
  EXPECT_EQ(Read("printer.txt"),
            "before\nLPT1\r\nlpt1:\r\nPRN\r\nPrn:\r\nC:\\NIRGENDS\\LPT1\r\nC:prn\r\n");
  EXPECT_FALSE(Exists("c/LPT1"));
  FileHandle handle;
  EXPECT_EQ(platform::DosCreate(Dos("LPT2"), handle), 5);  // only LPT1 and PRN are the printer
  EXPECT_FALSE(Exists("c/LPT2"));
}

TEST_F(Printer, RawModeIsStoredAndBytesGoOutUnchanged) {
  setenv("DOSPRINTER", Path("printer.txt").c_str(), 1);
  FileHandle handle;
  ASSERT_EQ(platform::DosCreate(Dos("LPT1"), handle), 0);
  uint16_t info = 0;
  ASSERT_EQ(platform::DosDeviceInfo(handle, info), 0);
  EXPECT_TRUE(info & 0x80);
  EXPECT_FALSE(info & 0x20);
  EXPECT_EQ(platform::DosSetDeviceInfo(handle, static_cast<uint16_t>((info | 0x20) & 0xFF)), 0);
  ASSERT_EQ(platform::DosDeviceInfo(handle, info), 0);
  EXPECT_EQ(info & 0xA0, 0xA0);
  uint16_t done = 0;
  EXPECT_EQ(Put(handle, std::string("\x84\n\x1A\r\x0C", 5), done), 0);
  EXPECT_EQ(done, 5);
  DosClose(handle);
  EXPECT_EQ(Read("printer.txt"), std::string("\x84\n\x1A\r\x0C", 5));

  Write("c/FILE.TXT", "");
  ASSERT_EQ(DosOpen(Dos("FILE.TXT"), AccessMode::kRead, handle), 0);
  ASSERT_EQ(platform::DosDeviceInfo(handle, info), 0);
  EXPECT_EQ(info, 2);  // a file on drive C
  DosClose(handle);
}

TEST_F(Printer, DefaultsToTheDataDirectory) {
  FileHandle handle;
  ASSERT_EQ(DosOpen(Dos("LPT1"), AccessMode::kWrite, handle), 0);
  uint16_t done = 0;
  EXPECT_EQ(Put(handle, "x", done), 0);
  DosClose(handle);
  EXPECT_EQ(Read("xdg/sammeldisk/LPT1.txt"), "x");
}

TEST_F(Printer, APrinterThatCannotBeWrittenGivesAWriteFault) {
  fs::create_directories(Path("adirectory"));
  const std::string targets[] = {Path("no/such/dir/printer.txt").string(), Path("adirectory").string(), "",
                                 "/dev/full"};
  for (const auto& target : targets) {
    SCOPED_TRACE(target);
    setenv("DOSPRINTER", target.c_str(), 1);
    FileHandle handle;
    ASSERT_EQ(DosOpen(Dos("PRN"), AccessMode::kWrite, handle), 0);  // opening always works
    uint16_t done = 0;
    EXPECT_EQ(Put(handle, "text", done), 160);
    EXPECT_EQ(DosClose(handle), 0);
  }
}

// A FIFO as printer: without a reader, or with one that takes nothing, the printer is at fault
// at once rather than holding the program.
TEST_F(Printer, APrinterFifoThatTakesNothingGivesAWriteFaultAtOnce) {
  const fs::path fifo = Path("printer.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("DOSPRINTER", fifo.c_str(), 1);
  for (const bool reader_waits : {false, true}) {
    SCOPED_TRACE(reader_waits ? "a reader that never reads" : "no reader");
    int reader = reader_waits ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    FileHandle handle;
    ASSERT_EQ(DosOpen(Dos("LPT1"), AccessMode::kWrite, handle), 0);
    uint16_t code = 0;
    EXPECT_TRUE(FinishesWithoutWaiting(fifo, [&] {
      const std::string page(60000, 'x');  // more than a pipe holds after two pages
      uint16_t done = 0;
      for (int n = 0; n < 4 && code == 0; ++n) code = Put(handle, page, done);
    }));
    EXPECT_EQ(code, 160);
    DosClose(handle);
    if (reader >= 0) close(reader);
  }
}

// "|command": each printout goes to the standard input of a command of its own, run by the
// shell, and ends when the program waits for the user.
class PrinterCommand : public Printer {
 protected:
  // Records each printout it gets in a file of its own in the folder "jobs".
  void SetUp() override {
    Printer::SetUp();
    fs::create_directories(Path("jobs"));
    Write("record printout",
          "#!/bin/sh\n"
          "job=\"$1/job.$$\"\n"
          "cat > \"$job.part\" && mv \"$job.part\" \"$job\"\n"
          "echo 'request id is lp-1' ; echo 'lp: a message' >&2\n");
    chmod(Path("record printout").c_str(), 0755);
  }

  // The printouts recorded once `count` have come in, sorted.
  std::vector<std::string> Jobs(size_t count) {
    std::vector<std::string> jobs;
    for (int tries = 0; tries < 500 && jobs.size() < count; ++tries) {
      jobs.clear();
      for (const auto& item : fs::directory_iterator(Path("jobs")))
        if (item.path().extension() != ".part") jobs.push_back(Read("jobs/" + item.path().filename().string()));
      if (jobs.size() < count) usleep(10000);
    }
    std::sort(jobs.begin(), jobs.end());
    return jobs;
  }
};

TEST_F(PrinterCommand, EachPrintoutReachesTheCommandWhenTheProgramWaits) {
  setenv("DOSPRINTER", ("|'" + Path("record printout").string() + "' " + Path("jobs").string()).c_str(), 1);
  FileHandle handle;
  ASSERT_EQ(DosOpen(Dos("LPT1"), AccessMode::kWrite, handle), 0);
  uint16_t done = 0;
  EXPECT_EQ(Put(handle, "\r\nZeile 1\r\n", done), 0);
  EXPECT_EQ(done, 11);
  EXPECT_EQ(Put(handle, std::string("\x84\x1A\r\n", 4), done), 0);
  host::EndPrintouts();
  EXPECT_EQ(Jobs(1), (std::vector<std::string>{std::string("\r\nZeile 1\r\n\x84\x1A\r\n", 15)}));

  EXPECT_EQ(Put(handle, "zweiter Druck\r\n", done), 0);
  EXPECT_EQ(DosClose(handle), 0);  // as the program ends
  EXPECT_EQ(Jobs(2), (std::vector<std::string>{std::string("\r\nZeile 1\r\n\x84\x1A\r\n", 15), "zweiter Druck\r\n"}));
  EXPECT_FALSE(Exists("c/LPT1"));
}

TEST_F(PrinterCommand, ACommandThatFailsIsAWriteFaultEachTime) {
  Write("fails", "#!/bin/sh\necho 'lp: no default destination' >&2\nexit 1\n");
  chmod(Path("fails").c_str(), 0755);
  const std::string commands[] = {"|exit 1", "|" + Path("fails").string(), "|no-such-printer-command-here",
                                  "|kill -9 $$", "|"};
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    setenv("DOSPRINTER", command.c_str(), 1);
    FileHandle handle;
    ASSERT_EQ(DosOpen(Dos("LPT1"), AccessMode::kWrite, handle), 0);
    uint16_t done = 0;
    EXPECT_EQ(Put(handle, "\r\n", done), 160);
    EXPECT_EQ(Put(handle, "again\r\n", done), 160);
    EXPECT_EQ(DosClose(handle), 0);
  }
}

class Faults : public Printer {};

TEST_F(Faults, AFullDiskGivesShortWrites) {
  setenv("DOSPRINTER", Path("printer.txt").c_str(), 1);
  host::Faults().write_capacity = 5;
  FileHandle file;
  FileHandle printer;
  ASSERT_EQ(platform::DosCreate(Dos("BIG.DAT"), file), 0);
  ASSERT_EQ(DosOpen(Dos("LPT1"), AccessMode::kWrite, printer), 0);
  uint16_t done = 0;
  EXPECT_EQ(Put(file, "abc", done), 0);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(Put(printer, "printer is no disk", done), 0);
  EXPECT_EQ(done, 18);
  EXPECT_EQ(Put(file, "defgh", done), 0);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(Put(file, "ij", done), 0);
  EXPECT_EQ(done, 0);
  DosClose(file);
  DosClose(printer);
  EXPECT_EQ(Read("c/BIG.DAT"), "abcde");
}

TEST_F(Faults, ReadsFailAfterTheGivenNumber) {
  Write("c/DATA.TXT", "abcdef");
  host::Faults().reads_before_error = 2;
  host::Faults().read_error = 162;
  FileHandle handle;
  ASSERT_EQ(DosOpen(Dos("DATA.TXT"), AccessMode::kRead, handle), 0);
  uint8_t buffer[2];
  uint16_t done = 9;
  EXPECT_EQ(platform::DosRead(handle, buffer, 2, done), 0);
  EXPECT_EQ(platform::DosRead(handle, buffer, 2, done), 0);
  EXPECT_EQ(platform::DosRead(handle, buffer, 2, done), 162);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(platform::DosRead(handle, buffer, 2, done), 162);
  DosClose(handle);

  host::ResetFaults();
  ASSERT_EQ(DosOpen(Dos("DATA.TXT"), AccessMode::kRead, handle), 0);
  EXPECT_EQ(platform::DosRead(handle, buffer, 2, done), 0);
  EXPECT_EQ(done, 2);
  DosClose(handle);
}

}  // namespace
}  // namespace dos_test
