#pragma once
// Fixed-width names for the values the instrument's software keeps in 32 bits.
// Every value that crosses a file, a message, an event payload or a memory image
// uses these, never long, size_t or a pointer.
#include <cstdint>

using UINT8 = std::uint8_t;
using SINT8 = std::int8_t;
using UINT16 = std::uint16_t;
using SINT16 = std::int16_t;
using UINT32 = std::uint32_t;
using SINT32 = std::int32_t;
using UINT64 = std::uint64_t;
using SINT64 = std::int64_t;

static_assert(sizeof(UINT32) == 4 && sizeof(SINT32) == 4);
static_assert(sizeof(UINT16) == 2 && sizeof(SINT16) == 2);
