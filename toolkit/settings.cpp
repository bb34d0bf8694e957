// The programs' settings: the two notices of the status banner and the installer's exit notice.
#include "toolkit/settings.h"

namespace {

// The two notices of the banner; together at most 43 characters.
constexpr auto kMakerNotice = Cp437("(c) 2026 Sammeldisk");
constexpr auto kLicenceNotice = Cp437("Lizenz: der Herausgeber");

constexpr auto kExitNotice = Cp437(" Sammeldisk-Installation beendet  -  (c) 2026 Sammeldisk ");

constexpr Text255 BuildBanner() {
  Text255 banner;
  banner.Append(Cp437(" ^D░▒▓ Installationsprogramm ^B*^D "));
  banner.Append(kMakerNotice);
  banner.Append(Cp437(" ^B*^D "));
  banner.Append(kLicenceNotice);
  banner.Append(Cp437(" ▓▒░"));
  return banner;
}

constexpr Text255 kBanner = BuildBanner();
constexpr uint8_t kBannerCodeCharacters = 10;  // ^D, ^B, ^D, ^B, ^D

// Written from column 1 of row 25, the banner must end by column 79: column 80 would scroll.
static_assert(kMakerNotice.length + kLicenceNotice.length <= 43);
static_assert(kBanner.length - kBannerCodeCharacters <= 79);
static_assert(kExitNotice.length <= 76);
static_assert(kExitNotice.chars[0] == ' ' && kExitNotice.chars[kExitNotice.length - 1] == ' ');

}  // namespace

TextView StatusBanner() { return kBanner; }

TextView ExitNotice() { return kExitNotice; }
