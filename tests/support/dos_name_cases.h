// One table of names that the host would take as they stand and DOS does not, asked of the host
// drive layer and of DOSBox's DOS alike. Each row is one call with one name, in a directory that
// holds SRC.TXT (the file that a rename renames) and the directory SUB.
#pragma once
#include <stdint.h>

#include <vector>

namespace dos_names {

// The calls: C create, N create new, W open for writing, R open for reading, M make directory,
// D delete, H change directory, F find, E rename SRC.TXT to the name. C, N and W write three
// bytes once the name is open; R gives 100 + the bytes it read.
struct NameCase {
  char call;
  const char* name;
  int code;
  // What the directory holds afterwards besides SRC.TXT and SUB (upper case, as DOS writes):
  // "" when nothing new.
  const char* leaves;
  // DOSBox 0.74's DOS gives the same; where it does not, real DOS's documented answer holds.
  bool dosbox_agrees;
};

inline const std::vector<NameCase>& Cases() {
  static const std::vector<NameCase> cases = {
      // Characters DOS refuses: path not found, nothing made.
      {'C', "A*B.TXT", 3, "", false},
      {'C', "Q?.TXT", 3, "", false},
      {'C', "A\"B", 3, "", true},
      {'C', "A=B", 3, "", true},
      {'C', "A;B", 3, "", true},
      {'C', "A,B", 3, "", true},
      {'C', "A[B", 3, "", true},
      {'C', "A+B", 3, "", false},
      {'C', "A|B", 3, "", false},
      {'N', "A*B", 3, "", false},
      {'W', "A?B", 3, "", false},
      {'M', "A*B", 3, "", false},
      {'D', "A*B", 3, "", false},
      {'E', "A*B", 3, "", false},
      // Parts longer than 8.3 are cut; a dot with nothing behind it goes.
      {'C', "TRAIL.", 0, "TRAIL", true},
      {'C', "ABCDEFGHIJ.TXT", 0, "ABCDEFGH.TXT", true},
      {'C', "ABC.DEFG", 0, "ABC.DEF", true},
      {'N', "NEUEDATEI.TEXT", 0, "NEUEDATE.TEX", true},
      {'M', "LONGDIRECTORY", 0, "LONGDIRE", true},
      {'E', "UMBENANNT.TEXT", 0, "UMBENANN.TEX", true},
      // NUL takes everything and gives nothing; the other devices are not here. None of them
      // becomes a file or a directory, with any extension and in any case.
      {'C', "NUL", 0, "", true},
      {'C', "nul.txt", 0, "", true},
      {'W', "NUL", 0, "", true},
      {'W', "NUL.TXT", 0, "", true},
      {'R', "NUL", 100, "", false},
      {'C', "CON.TXT", 5, "", false},
      {'C', "AUX", 5, "", false},
      {'C', "COM4.X", 5, "", false},
      {'C', "LPT2", 5, "", false},
      {'C', "LPT3", 5, "", false},
      {'C', "CLOCK$", 5, "", false},
      {'W', "CON.TXT", 5, "", false},
      {'W', "COM1", 5, "", false},
      {'N', "NUL", 80, "", true},
      {'N', "CON.TXT", 80, "", true},
      {'N', "AUX", 80, "", true},
      {'N', "PRN", 80, "", true},
      {'M', "NUL", 5, "", false},
      {'M', "CON", 5, "", false},
      {'M', "AUX.TXT", 5, "", false},
      {'D', "NUL", 5, "", false},
      {'D', "CON", 5, "", false},
      {'H', "NUL", 3, "", true},
      {'H', "CON", 3, "", true},
      {'E', "NUL", 5, "", false},
      {'E', "CON", 5, "", false},
      {'F', "NUL", 0, "", true},
      {'F', "CON", 0, "", true},
      // A device is no directory on the way.
      {'C', "NUL\\X.TXT", 3, "", false},
      {'M', "CON\\X", 3, "", false},
      // Names DOS keeps as they are.
      {'C', "COM5", 0, "COM5", true},
      {'C', "LPT4", 0, "LPT4", true},
      {'C', "NULL.TXT", 0, "NULL.TXT", true},
      {'C', "SUB\\$ZEIT~1.#_!", 0, "SUB/$ZEIT~1.#_!", true},
  };
  return cases;
}

}  // namespace dos_names
