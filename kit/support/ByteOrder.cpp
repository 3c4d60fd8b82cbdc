#include "kit/support/ByteOrder.h"

#include <cstring>

namespace {

// Size of one value of a swappable type, 0 for types that are not swapped.
size_t SwapUnit(type_code type)
{
	switch (type) {
	case B_INT16_TYPE:
	case B_UINT16_TYPE:
		return 2;
	case B_INT32_TYPE:
	case B_UINT32_TYPE:
	case B_FLOAT_TYPE:
	case B_POINT_TYPE:
	case B_RECT_TYPE:
		return 4;
	case B_INT64_TYPE:
	case B_UINT64_TYPE:
	case B_DOUBLE_TYPE:
	case B_OFF_T_TYPE:
	case B_TIME_TYPE:
	case B_SIZE_T_TYPE:
	case B_SSIZE_T_TYPE:
		return 8;
	default:
		return 0;
	}
}

bool ActionSwaps(swap_action action)
{
	switch (action) {
	case B_SWAP_ALWAYS:
		return true;
	case B_SWAP_HOST_TO_LENDIAN:
	case B_SWAP_LENDIAN_TO_HOST:
		return B_HOST_IS_BENDIAN;
	case B_SWAP_HOST_TO_BENDIAN:
	case B_SWAP_BENDIAN_TO_HOST:
		return B_HOST_IS_LENDIAN;
	}
	return false;
}

} // namespace

status_t swap_data(type_code type, void* data, size_t length, swap_action action)
{
	size_t unit = SwapUnit(type);
	if (unit == 0 || (length % unit) != 0 || (data == nullptr && length != 0))
		return B_BAD_VALUE;
	if (!ActionSwaps(action))
		return B_OK;
	uint8* bytes = static_cast<uint8*>(data);
	for (size_t at = 0; at < length; at += unit) {
		for (size_t i = 0; i < unit / 2; i++) {
			uint8 t = bytes[at + i];
			bytes[at + i] = bytes[at + unit - 1 - i];
			bytes[at + unit - 1 - i] = t;
		}
	}
	return B_OK;
}

bool is_type_swapped(type_code type)
{
	return SwapUnit(type) != 0;
}
