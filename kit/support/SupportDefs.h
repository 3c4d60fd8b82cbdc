#pragma once

// Fixed-size integer types, status_t and the type codes of typed data.

#include <cstddef>
#include <cstdint>

#include "kit/support/Errors.h"

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef uint32 perform_code;

// Builds a four-character code, first character in the most significant byte.
constexpr uint32 FourCC(const char (&s)[5])
{
	return (uint32(uint8(s[0])) << 24) | (uint32(uint8(s[1])) << 16) | (uint32(uint8(s[2])) << 8)
		| uint32(uint8(s[3]));
}

enum : type_code {
	B_ANY_TYPE = FourCC("ANYT"),
	B_BOOL_TYPE = FourCC("BOOL"),
	B_CHAR_TYPE = FourCC("CHAR"),
	B_DOUBLE_TYPE = FourCC("DBLE"),
	B_FLOAT_TYPE = FourCC("FLOT"),
	B_INT8_TYPE = FourCC("BYTE"),
	B_INT16_TYPE = FourCC("SHRT"),
	B_INT32_TYPE = FourCC("LONG"),
	B_INT64_TYPE = FourCC("LLNG"),
	B_UINT8_TYPE = FourCC("UBYT"),
	B_UINT16_TYPE = FourCC("USHT"),
	B_UINT32_TYPE = FourCC("ULNG"),
	B_UINT64_TYPE = FourCC("ULLG"),
	B_MESSAGE_TYPE = FourCC("MSGG"),
	B_MESSENGER_TYPE = FourCC("MSNG"),
	B_MIME_TYPE = FourCC("MIME"),
	B_MIME_STRING_TYPE = FourCC("MIMS"),
	B_OBJECT_TYPE = FourCC("OPTR"),
	B_OFF_T_TYPE = FourCC("OFFT"),
	B_PATTERN_TYPE = FourCC("PATN"),
	B_POINT_TYPE = FourCC("BPNT"),
	B_POINTER_TYPE = FourCC("PNTR"),
	B_RAW_TYPE = FourCC("RAWT"),
	B_RECT_TYPE = FourCC("RECT"),
	B_REF_TYPE = FourCC("RREF"),
	B_RGB_COLOR_TYPE = FourCC("RGBC"),
	B_SIZE_T_TYPE = FourCC("SIZT"),
	B_SSIZE_T_TYPE = FourCC("SSZT"),
	B_STRING_TYPE = FourCC("CSTR"),
	B_TIME_TYPE = FourCC("TIME"),
};

#ifndef B_INFINITE_TIMEOUT
#define B_INFINITE_TIMEOUT INT64_MAX
#endif
