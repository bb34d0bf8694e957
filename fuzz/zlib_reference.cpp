#include "fuzz/zlib_reference.h"

#include <stdlib.h>
#include <zlib.h>

long InflateByZlib(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t capacity) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) abort();
  stream.next_in = const_cast<uint8_t*>(data);
  stream.avail_in = size;
  stream.next_out = out;
  stream.avail_out = capacity;
  int status = inflate(&stream, Z_FINISH);
  long produced = status == Z_STREAM_END ? static_cast<long>(stream.total_out) : -1;
  inflateEnd(&stream);
  return produced;
}
