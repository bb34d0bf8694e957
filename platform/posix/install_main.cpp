#include <unistd.h>

#include <string>

#include "install/install_program.h"
#include "platform/host/dos_paths.h"
#include "platform/posix/dos_archive_unpacker.h"
#include "platform/posix/foreign_archive.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/terminal_session.h"

namespace {

constexpr host::ProgramUsage kUsage = {
    "",
    "Installs the programs of the collection whose medium is the current directory (it holds\n"
    "install.dat) and sets up their start menu.",
};

// The DOS box says only that a needed file is missing; started outside a medium, the user
// learns here which file, where, and what to do.
std::string MissingCatalogueNote(int code) {
  std::string catalogue;
  if (code != 2 || host::FindAnyCase(".", "install.dat", catalogue)) return "";
  char folder[4096];
  std::string where = getcwd(folder, sizeof folder) ? folder : ".";
  return "there is no install.dat in " + where +
         ": start the installer in the folder of a collection's medium";
}

}  // namespace

int main(int argc, char** argv) {
  posix::SetEndNote(MissingCatalogueNote);
  // The archives of a DOS collection are unpacked here, as their own program would.
  posix::SetDosArchiveUnpacker({posix::IsUnpackableDosArchive, posix::UnpackDosArchive});
  return posix::RunProgram(argc, argv, kUsage, InstallMain);
}
