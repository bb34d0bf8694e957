// The overview text the benchmarks show: 770 lines of different lengths and words, so that one
// page shares little with the next.
#pragma once
#include <stddef.h>

#include <string>

inline constexpr int kSampleOverviewLines = 770;

// Line k, from 1, without its line end.
inline std::string SampleOverviewLine(int k) {
  static const std::string words = "Die Sammlung enthaelt Spiele, Werkzeuge und Lernprogramme fuer jeden Tag. ";
  std::string line = std::to_string(k) + " ";
  const size_t length = 40 + static_cast<size_t>(k * 7 % 39);
  for (size_t i = static_cast<size_t>(k * 11); line.size() < length; ++i) line += words[i % words.size()];
  return line;
}
