// The programs' only settings: the notices of the status banner and the installer's exit notice.
#pragma once
#include "platform/text.h"

// " ^D░▒▓ Installationsprogramm ^B*^D " + maker's notice + " ^B*^D " + licence notice + " ▓▒░";
// the two notices together stay within 43 characters, so the banner ends by column 79.
TextView StatusBanner();
// One line with a space at each end, at most 76 characters.
TextView ExitNotice();
