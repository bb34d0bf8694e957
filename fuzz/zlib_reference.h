// zlib as the reference inflater, kept apart: its inflate() is a name the kit's own inflater
// takes for its namespace.
#pragma once
#include <stdint.h>

// Inflates one raw deflate stream into out; its size, or -1 when zlib finds no complete stream.
long InflateByZlib(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t capacity);
