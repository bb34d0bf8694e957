// The DOS unpacking program's inflater, on the host: deflate streams as libarchive (zlib)
// writes them, stored, fixed and dynamic blocks, and damaged ones.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

#include "tests/kit/sample_text.h"
#include "tools/pack/inflate.h"

namespace {

struct Stream {
  std::string deflated;
  uint32_t crc = 0;  // of the original, as the gzip trailer holds it
};

// Deflates data through libarchive's gzip filter and takes the raw stream out of the gzip frame.
Stream Deflate(const std::string& data, int level) {
  std::vector<char> buffer(data.size() * 2 + 4096);
  size_t used = 0;
  struct archive* writer = archive_write_new();
  archive_write_set_format_raw(writer);
  archive_write_add_filter_gzip(writer);
  archive_write_set_options(writer, ("gzip:compression-level=" + std::to_string(level)).c_str());
  archive_write_set_bytes_per_block(writer, 0);
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  archive_entry* entry = archive_entry_new();
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
  archive_write_header(writer, entry);
  archive_write_data(writer, data.data(), data.size());
  archive_entry_free(entry);
  archive_write_close(writer);
  archive_write_free(writer);
  std::string gzip(buffer.data(), used);
  EXPECT_GE(gzip.size(), 18u);
  EXPECT_EQ(gzip[3], 0) << "no optional gzip fields";
  Stream stream;
  stream.deflated = gzip.substr(10, gzip.size() - 18);
  for (int i = 3; i >= 0; --i) stream.crc = (stream.crc << 8) | static_cast<unsigned char>(gzip[gzip.size() - 8 + i]);
  return stream;
}

struct Output {
  const std::string* input;
  size_t read_at = 0;
  std::string bytes;
  bool refuse_writes = false;
};

uint16_t ReadSome(void* context, uint8_t* buffer, uint16_t size) {
  auto* output = static_cast<Output*>(context);
  // Uneven pieces, so that no block boundary falls on a buffer boundary by luck.
  size_t count = std::min<size_t>({size, output->input->size() - output->read_at, 777});
  std::copy_n(output->input->data() + output->read_at, count, buffer);
  output->read_at += count;
  return static_cast<uint16_t>(count);
}

bool WriteSome(void* context, const uint8_t* data, uint16_t size) {
  auto* output = static_cast<Output*>(context);
  if (output->refuse_writes) return false;
  output->bytes.append(reinterpret_cast<const char*>(data), size);
  return true;
}

inflate::Inflater inflater;  // 33 KB: a global, as in the DOS program

inflate::Result Inflate(const std::string& deflated, Output& output, uint32_t limit = 0xFFFFFFFF) {
  output.input = &deflated;
  return inflater.Run(ReadSome, WriteSome, &output, limit);
}

TEST(Inflate, ReadsEveryKindOfBlockThatZlibWrites) {
  struct Case {
    const char* what;
    std::string data;
    int level;
    int first_block_type;  // -1: not looked at
  };
  const Case cases[] = {
      {"stored blocks", kit_test::NumberedLines(70000), 0, 0},
      {"fixed Huffman codes", "Hallo Hallo Hallo, Welt!", 9, 1},
      {"dynamic Huffman codes", kit_test::NumberedLines(5000), 9, 2},
      {"dynamic codes with distances across the window's wrap", kit_test::NumberedLines(300000), 9, 2},
      {"incompressible data", kit_test::Noise(100000), 6, -1},
      {"a run of one byte", std::string(100000, 'x'), 9, -1},
      {"codes longer than one look-up", kit_test::UnevenLetters(), 9, 2},
      // The bit buffer has read ahead into the stored block's length.
      {"a stored block after a coded one", kit_test::NumberedLines(40000) + kit_test::Noise(60000), 6, 2},
      {"nothing", "", 6, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stream stream = Deflate(c.data, c.level);
    if (c.first_block_type >= 0) {
      EXPECT_EQ((static_cast<unsigned char>(stream.deflated[0]) >> 1) & 3, c.first_block_type);
    }
    Output output;
    ASSERT_EQ(Inflate(stream.deflated, output), inflate::Result::kOk);
    EXPECT_TRUE(output.bytes == c.data) << output.bytes.size() << " bytes out of " << c.data.size();
    EXPECT_EQ(inflater.output_bytes(), c.data.size());
    EXPECT_EQ(inflater.crc32(), stream.crc);
    EXPECT_EQ(inflate::UpdateCrc32(0, reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), stream.crc);
  }
}

TEST(Inflate, DamagedStreamsEndWithTheirReason) {
  Stream stored = Deflate(kit_test::NumberedLines(1000), 0);
  Stream dynamic = Deflate(kit_test::NumberedLines(5000), 9);
  std::string bad_type = dynamic.deflated;
  bad_type[0] = static_cast<char>(bad_type[0] | 6);
  std::string bad_length = stored.deflated;
  bad_length[3] = static_cast<char>(bad_length[3] ^ 1);  // the complement of the length
  struct Case {
    const char* what;
    std::string deflated;
    inflate::Result result;
  };
  const Case cases[] = {
      {"cut short", dynamic.deflated.substr(0, dynamic.deflated.size() / 2), inflate::Result::kInputEnded},
      {"empty", "", inflate::Result::kInputEnded},
      {"a block of type 3", bad_type, inflate::Result::kBadBlockType},
      {"a stored length that its complement denies", bad_length, inflate::Result::kBadStoredLength},
      // A fixed block whose first code copies three bytes from one byte back, before any output.
      {"a distance before the start", std::string("\x03\x02", 2), inflate::Result::kBadDistance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Output output;
    EXPECT_EQ(Inflate(c.deflated, output), c.result);
    EXPECT_STRNE(inflate::Describe(c.result), "intact");
  }

  Output output;
  EXPECT_EQ(Inflate(dynamic.deflated, output, 4999), inflate::Result::kTooLong) << "more than announced";
  Output refused;
  refused.refuse_writes = true;
  EXPECT_EQ(Inflate(dynamic.deflated, refused), inflate::Result::kWriteFailed) << "a full disk";
}

// The limit falls before, on and after the end of the 32 KB window: the output stops there,
// and what was written is the data's beginning.
TEST(Inflate, StopsAtTheLimitAroundTheWindowsEnd) {
  for (size_t size : {32767, 32768, 32769, 70000}) {
    SCOPED_TRACE(size);
    const std::string data = kit_test::NumberedLines(size);
    Stream stream = Deflate(data, 9);
    Output whole;
    EXPECT_EQ(Inflate(stream.deflated, whole, static_cast<uint32_t>(size)), inflate::Result::kOk);
    EXPECT_TRUE(whole.bytes == data);
    for (size_t limit : {size - 1, size_t{32768}}) {
      if (limit >= size) continue;
      Output cut;
      EXPECT_EQ(Inflate(stream.deflated, cut, static_cast<uint32_t>(limit)), inflate::Result::kTooLong) << limit;
      EXPECT_LE(inflater.output_bytes(), limit);
      EXPECT_TRUE(data.compare(0, cut.bytes.size(), cut.bytes) == 0) << limit;
    }
  }
}

// Every single damaged byte of a stream is either refused or caught by the CRC-32, never
// taken for the original data, and never runs out of the inflater's tables.
TEST(Inflate, EveryDamagedByteIsRefusedOrChangesTheChecksum) {
  const std::string data = kit_test::NumberedLines(3000);
  Stream stream = Deflate(data, 9);
  for (size_t at = 0; at < stream.deflated.size(); ++at) {
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = stream.deflated;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      Output output;
      inflate::Result result = Inflate(damaged, output, static_cast<uint32_t>(data.size()));
      bool caught = result != inflate::Result::kOk || inflater.crc32() != stream.crc || output.bytes == data;
      EXPECT_TRUE(caught) << "byte " << at << " ^ " << int(flip);
    }
  }
}

}  // namespace
