#include "tests/dos_archive/dos_archive_fixture.h"

#include <zlib.h>

namespace dos_archive_test {
namespace {

std::string Little(uint32_t value, int size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  PutLittle(bytes, 0, value, size);
  return bytes;
}

uint32_t GetLittle(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

std::string Deflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

constexpr uint32_t kDosTime = (12u << 11) | (30u << 5), kDosDate = ((1994u - 1980u) << 9) | (5u << 5) | 17u;

size_t ZipEnd(const std::string& archive) { return archive.rfind("PK\x05\x06"); }

}  // namespace

time_t DosTime() {
  std::tm local{};
  local.tm_year = 1994 - 1900, local.tm_mon = 5 - 1, local.tm_mday = 17, local.tm_hour = 12, local.tm_min = 30;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

void PutLittle(std::string& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.at(at + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string MzProgram(size_t size) {
  std::string program(size, '\0');
  program[0] = 'M', program[1] = 'Z';
  PutLittle(program, 2, static_cast<uint32_t>(size % 512), 2);
  PutLittle(program, 4, static_cast<uint32_t>((size + 511) / 512), 2);
  PutLittle(program, 8, 2, 2);  // header paragraphs
  program[32] = '\xCD', program[33] = '\x20';  // int 20h
  return program;
}

std::string Zip(const std::string& program, const std::vector<Entry>& entries, ZipOffsets offsets) {
  size_t base = offsets == ZipOffsets::kFromFileStart ? program.size() : 0;
  std::string locals, central;
  for (const Entry& entry : entries) {
    std::string data = entry.compressed ? Deflate(entry.contents) : entry.contents;
    uint32_t method = entry.compressed ? 8 : 0;
    std::string fields = Little(20, 2) + Little(0, 2) + Little(method, 2) + Little(kDosTime, 2) +
                         Little(kDosDate, 2) + Little(Crc32(entry.contents), 4) + Little(data.size(), 4) +
                         Little(entry.contents.size(), 4) + Little(entry.name.size(), 2) + Little(0, 2);
    uint32_t offset = static_cast<uint32_t>(base + locals.size());
    locals += "PK\x03\x04" + fields + entry.name + data;
    // Made on DOS (its attributes), or on Unix for a link (its mode).
    uint32_t made_by = entry.link ? (3u << 8) | 20 : 20;
    uint32_t attributes = entry.link ? 0120777u << 16 : entry.directory ? 0x10 : 0x20;
    central += "PK\x01\x02" + Little(made_by, 2) + fields + Little(0, 2) + Little(0, 2) + Little(0, 2) +
               Little(attributes, 4) + Little(offset, 4) + entry.name;
  }
  std::string end = "PK\x05\x06" + Little(0, 4) + Little(entries.size(), 2) + Little(entries.size(), 2) +
                    Little(central.size(), 4) + Little(base + locals.size(), 4) + Little(0, 2);
  return program + locals + central + end;
}

size_t ZipCentralEntry(const std::string& archive, size_t index) {
  size_t end = ZipEnd(archive);
  // The directory lies just before the end record, wherever the offsets count from.
  size_t at = end - GetLittle(archive, end + 12, 4);
  for (; index > 0; --index) at += 46 + GetLittle(archive, at + 28, 2);
  return at;
}

size_t ZipLocalHeader(const std::string& archive, size_t index) {
  size_t at = archive.find("PK\x03\x04");
  for (; index > 0; --index)
    at += 30 + GetLittle(archive, at + 26, 2) + GetLittle(archive, at + 18, 4);
  return at;
}

uint16_t Crc16(const std::string& bytes) {
  uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
  }
  return crc;
}

std::string Lha(const std::string& program, const std::vector<Entry>& entries, int level) {
  std::string archive = program;
  for (const Entry& entry : entries) {
    std::string method = entry.directory || entry.link ? "-lhd-" : "-lh0-";
    const std::string data = entry.link ? "" : entry.contents;
    uint32_t crc = Crc16(data);
    std::string header;
    if (level == 0 || level == 1) {
      header = method + Little(data.size(), 4) + Little(data.size(), 4) + Little(kDosTime, 2) +
               Little(kDosDate, 2) + "\x20" + std::string(1, static_cast<char>(level)) +
               std::string(1, static_cast<char>(entry.name.size())) + entry.name + Little(crc, 2);
      if (level == 1) header += "M" + Little(0, 2);  // made on MS-DOS; no extended header
      unsigned sum = 0;
      for (unsigned char byte : header) sum += byte;
      header = std::string(1, static_cast<char>(header.size())) + std::string(1, static_cast<char>(sum & 0xFF)) + header;
    } else {
      // The name in extended headers: the file's own, and its directory's with 0xFF between levels.
      // A link (level 2 only) is a Unix mode and "NAME|TARGET".
      std::string name = entry.link ? entry.name + "|" + entry.contents : entry.name, directory;
      size_t split = name.rfind('\\');
      if (entry.directory)
        directory = name, name.clear();
      else if (split != std::string::npos)
        directory = name.substr(0, split), name = name.substr(split + 1);
      for (char& ch : directory)
        if (ch == '\\') ch = '\xFF';
      if (!directory.empty()) directory += '\xFF';
      std::vector<std::string> extensions = {std::string(1, '\0') + Little(0, 2), "\x01" + name};
      if (!directory.empty()) extensions.push_back("\x02" + directory);
      if (entry.link) extensions.push_back("\x50" + Little(0120777, 2));
      // Each extended header ends in the size of the next; the first size closes the fixed part.
      std::string chain = Little(extensions[0].size() + 2, 2);
      for (size_t i = 0; i < extensions.size(); ++i)
        chain += extensions[i] + Little(i + 1 < extensions.size() ? extensions[i + 1].size() + 2 : 0, 2);
      header = "  " + method + Little(data.size(), 4) + Little(data.size(), 4) +
               Little(static_cast<uint32_t>(kUnixTime), 4) + "\x20" + "\x02" + Little(crc, 2) + "M" + chain;
      PutLittle(header, 0, static_cast<uint32_t>(header.size()), 2);
      PutLittle(header, 27, Crc16(header), 2);  // the header CRC, over the header with it still 0
    }
    archive += header + data;
  }
  return archive + std::string(1, '\0');
}

}  // namespace dos_archive_test
