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

// The volume label for a catalogue title: the title in upper case when it fits the 11
// characters of a label, else empty.
std::string VolumeLabelFor(const std::string& title);

}  // namespace medium
