#pragma once

// Byte-order conversion of single values and of typed arrays.

#include <bit>

#include "kit/support/SupportDefs.h"

enum swap_action {
	B_SWAP_HOST_TO_LENDIAN,
	B_SWAP_HOST_TO_BENDIAN,
	B_SWAP_LENDIAN_TO_HOST,
	B_SWAP_BENDIAN_TO_HOST,
	B_SWAP_ALWAYS
};

// Swaps `length` bytes of values of `type` in place. Fixed-size numeric types
// (int16..int64, float, double, point, rect, size and time types) are swapped;
// others give B_BAD_VALUE. A length that is not a whole number of values gives
// B_BAD_VALUE and changes nothing.
status_t swap_data(type_code type, void* data, size_t length, swap_action action);

// True when the action changes bytes on this host.
bool is_type_swapped(type_code type);

inline uint16 __swap_int16(uint16 v) { return uint16((v >> 8) | (v << 8)); }
inline uint32 __swap_int32(uint32 v) { return __builtin_bswap32(v); }
inline uint64 __swap_int64(uint64 v) { return __builtin_bswap64(v); }

constexpr bool B_HOST_IS_LENDIAN = std::endian::native == std::endian::little;
constexpr bool B_HOST_IS_BENDIAN = std::endian::native == std::endian::big;

inline uint16 B_HOST_TO_BENDIAN_INT16(uint16 v) { return B_HOST_IS_LENDIAN ? __swap_int16(v) : v; }
inline uint32 B_HOST_TO_BENDIAN_INT32(uint32 v) { return B_HOST_IS_LENDIAN ? __swap_int32(v) : v; }
inline uint64 B_HOST_TO_BENDIAN_INT64(uint64 v) { return B_HOST_IS_LENDIAN ? __swap_int64(v) : v; }
inline uint16 B_BENDIAN_TO_HOST_INT16(uint16 v) { return B_HOST_TO_BENDIAN_INT16(v); }
inline uint32 B_BENDIAN_TO_HOST_INT32(uint32 v) { return B_HOST_TO_BENDIAN_INT32(v); }
inline uint64 B_BENDIAN_TO_HOST_INT64(uint64 v) { return B_HOST_TO_BENDIAN_INT64(v); }
inline uint16 B_HOST_TO_LENDIAN_INT16(uint16 v) { return B_HOST_IS_BENDIAN ? __swap_int16(v) : v; }
inline uint32 B_HOST_TO_LENDIAN_INT32(uint32 v) { return B_HOST_IS_BENDIAN ? __swap_int32(v) : v; }
inline uint64 B_HOST_TO_LENDIAN_INT64(uint64 v) { return B_HOST_IS_BENDIAN ? __swap_int64(v) : v; }
inline uint16 B_LENDIAN_TO_HOST_INT16(uint16 v) { return B_HOST_TO_LENDIAN_INT16(v); }
inline uint32 B_LENDIAN_TO_HOST_INT32(uint32 v) { return B_HOST_TO_LENDIAN_INT32(v); }
inline uint64 B_LENDIAN_TO_HOST_INT64(uint64 v) { return B_HOST_TO_LENDIAN_INT64(v); }

// Big- and little-endian reads and writes at unaligned addresses.
inline uint16 ReadBigEndian16(const void* p)
{
	const uint8* b = static_cast<const uint8*>(p);
	return uint16((b[0] << 8) | b[1]);
}
inline uint32 ReadBigEndian32(const void* p)
{
	const uint8* b = static_cast<const uint8*>(p);
	return (uint32(b[0]) << 24) | (uint32(b[1]) << 16) | (uint32(b[2]) << 8) | uint32(b[3]);
}
inline uint64 ReadBigEndian64(const void* p)
{
	const uint8* b = static_cast<const uint8*>(p);
	return (uint64(ReadBigEndian32(b)) << 32) | ReadBigEndian32(b + 4);
}
inline void WriteBigEndian16(void* p, uint16 v)
{
	uint8* b = static_cast<uint8*>(p);
	b[0] = uint8(v >> 8);
	b[1] = uint8(v);
}
inline void WriteBigEndian32(void* p, uint32 v)
{
	uint8* b = static_cast<uint8*>(p);
	b[0] = uint8(v >> 24);
	b[1] = uint8(v >> 16);
	b[2] = uint8(v >> 8);
	b[3] = uint8(v);
}
inline void WriteBigEndian64(void* p, uint64 v)
{
	uint8* b = static_cast<uint8*>(p);
	WriteBigEndian32(b, uint32(v >> 32));
	WriteBigEndian32(b + 4, uint32(v));
}
inline uint16 ReadLittleEndian16(const void* p)
{
	const uint8* b = static_cast<const uint8*>(p);
	return uint16(b[0] | (b[1] << 8));
}
inline uint32 ReadLittleEndian32(const void* p)
{
	const uint8* b = static_cast<const uint8*>(p);
	return uint32(b[0]) | (uint32(b[1]) << 8) | (uint32(b[2]) << 16) | (uint32(b[3]) << 24);
}
inline uint64 ReadLittleEndian64(const void* p)
{
	const uint8* b = static_cast<const uint8*>(p);
	return ReadLittleEndian32(b) | (uint64(ReadLittleEndian32(b + 4)) << 32);
}
