// A FAT12 diskette image of a medium's folder, made with mtools.
#pragma once
#include <string>

namespace medium {

// The diskette formats, by their capacity in KB: 720, 1200, 1440 and 2880.
bool IsDisketteFormat(int kilobytes);

// Writes image holding every file and directory of folder, labelled with label when that is
// not empty: a file through a fresh one beside it, renamed when complete; a block device gets
// the complete image written into it. Fails with a message, and leaves no image, when the
// folder does not fit (the message names the bytes missing), when image is neither a file nor a
// block device, or when it would be made inside folder.
bool MakeDisketteImage(const std::string& folder, const std::string& image, int kilobytes, const std::string& label,
                       std::string& error);

// The volume label for a catalogue title (code page 437): the title in upper case, cut to the
// 11 characters of a label. Umlauts and sharp s are spelled out (AE, OE, UE, SS); other
// characters a label cannot hold are dropped, and so are runs of spaces but the first.
std::string VolumeLabelFor(const std::string& title);

// Why label, given by the user, cannot be a volume label; nullptr when it can. Empty asks for none.
const char* WhyNoVolumeLabel(const std::string& label);

// A label that WhyNoVolumeLabel accepts, as the diskette holds it: in upper case.
std::string AsVolumeLabel(const std::string& label);

}  // namespace medium
