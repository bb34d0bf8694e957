// Any bytes as a self-extracting archive for the DOS unpacking program: its ZIP directory
// reader and inflater read nothing outside the input, stay within their tables, never put out
// more than a member announces, and say of every member whether it is intact. A member that
// both the inflater and zlib take as a whole stream comes out of both as the same bytes.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/zlib_reference.h"
#include "tools/pack/inflate.h"
#include "tools/pack/member_names.h"
#include "tools/pack/zip_directory.h"

namespace {

void Check(bool holds) {
  if (!holds) abort();
}

struct Input {
  const uint8_t* data;
  uint32_t size;
  uint32_t at;   // the next compressed byte of the member being inflated
  uint32_t end;  // the end of its compressed data
  uint32_t written;
};

constexpr uint32_t kMostOutput = 1u << 22;
uint8_t output[kMostOutput];
uint8_t zlib_output[kMostOutput];

bool ReadAt(void* context, uint32_t offset, uint8_t* buffer, uint16_t size) {
  auto* input = static_cast<Input*>(context);
  if (offset > input->size || input->size - offset < size) return false;
  memcpy(buffer, input->data + offset, size);
  return true;
}

uint16_t ReadCompressed(void* context, uint8_t* buffer, uint16_t size) {
  auto* input = static_cast<Input*>(context);
  uint32_t left = input->end - input->at;
  uint16_t count = left < size ? static_cast<uint16_t>(left) : size;
  memcpy(buffer, input->data + input->at, count);
  input->at += count;
  return count;
}

bool Keep(void* context, const uint8_t* data, uint16_t size) {
  auto* input = static_cast<Input*>(context);
  Check(input->written + size <= kMostOutput);
  memcpy(output + input->written, data, size);
  input->written += size;
  return true;
}

inflate::Inflater inflater;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  Input input{data, static_cast<uint32_t>(size), 0, 0, 0};
  zip_directory::Directory directory;
  if (directory.Open(ReadAt, &input, input.size)) return 0;
  zip_directory::Member member;
  const char* error;
  for (int members = 0; members < 64 && directory.Next(member, error); ++members) {
    Check(member.name_length < sizeof member.name && member.name[member.name_length] == 0);
    Check(member.data_offset <= input.size && input.size - member.data_offset >= member.compressed_size);
    member_names::WhyUnsafe(member.name, member.name_length, member_names::Rules::kDos);
    if (member.stored || member.directory) continue;
    input.at = member.data_offset;
    input.end = member.data_offset + member.compressed_size;
    input.written = 0;
    uint32_t limit = member.size < kMostOutput ? member.size : kMostOutput;
    inflate::Result result = inflater.Run(ReadCompressed, Keep, &input, limit);
    Check(inflater.output_bytes() <= limit && input.written <= limit);
    if (result == inflate::Result::kOk) {
      Check(input.written == inflater.output_bytes());
      Check(inflater.crc32() == inflate::UpdateCrc32(0, output, input.written));
      // zlib refuses a few sets of codes that the inflater takes (a lone code longer than one
      // bit), so only an output of both is compared.
      long by_zlib = InflateByZlib(data + member.data_offset, member.compressed_size, zlib_output, kMostOutput);
      if (by_zlib >= 0) Check(by_zlib == input.written && memcmp(output, zlib_output, input.written) == 0);
    }
    Check(inflate::Describe(result) != nullptr);
  }
  return 0;
}
