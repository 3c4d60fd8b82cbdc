#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "kit/support/Autolock.h"
#include "kit/support/ByteOrder.h"
#include "kit/support/Locker.h"

TEST(StatusCodes, KeepThePlatformValues)
{
	EXPECT_EQ(uint32(B_READ_ONLY_DEVICE), 0x80006008u);
	EXPECT_EQ(uint32(B_NO_MEMORY), 0x80000000u);
	EXPECT_EQ(uint32(B_BAD_VALUE), 0x80000005u);
	EXPECT_EQ(uint32(B_TIMED_OUT), 0x80000009u);
	EXPECT_EQ(uint32(B_ENTRY_NOT_FOUND), 0x80006003u);
	EXPECT_EQ(uint32(B_BAD_SEM_ID), 0x80001000u);
	EXPECT_EQ(status_for_errno(EROFS), B_READ_ONLY_DEVICE);
	EXPECT_EQ(status_for_errno(EACCES), B_PERMISSION_DENIED);
	EXPECT_EQ(status_for_errno(EBADF), B_FILE_ERROR);
}

TEST(TypeCodes, FirstCharacterIsMostSignificant)
{
	EXPECT_EQ(B_BOOL_TYPE, 0x424F4F4Cu);
	EXPECT_EQ(B_STRING_TYPE, 0x43535452u);
	EXPECT_EQ(FourCC("Btch"), 0x42746368u);
}

TEST(ByteOrder, SwapDataSwapsWholeValuesOnly)
{
	uint32 values[2] = {0x01020304, 0xA0B0C0D0};
	ASSERT_EQ(swap_data(B_INT32_TYPE, values, sizeof(values), B_SWAP_ALWAYS), B_OK);
	EXPECT_EQ(values[0], 0x04030201u);
	EXPECT_EQ(values[1], 0xD0C0B0A0u);
	EXPECT_EQ(swap_data(B_INT32_TYPE, values, 6, B_SWAP_ALWAYS), B_BAD_VALUE);
	EXPECT_EQ(swap_data(B_STRING_TYPE, values, 4, B_SWAP_ALWAYS), B_BAD_VALUE);
	EXPECT_EQ(values[0], 0x04030201u);

	uint8 bytes[4];
	WriteBigEndian32(bytes, 0x11223344);
	EXPECT_EQ(bytes[0], 0x11);
	EXPECT_EQ(ReadBigEndian32(bytes), 0x11223344u);
	EXPECT_EQ(B_BENDIAN_TO_HOST_INT16(B_HOST_TO_BENDIAN_INT16(0x1234)), 0x1234);

	const uint8 wide[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
	EXPECT_EQ(ReadBigEndian64(wide), 0x0102030405060788ull);
	EXPECT_EQ(ReadLittleEndian64(wide), 0x8807060504030201ull);
	EXPECT_EQ(ReadLittleEndian32(wide + 4), 0x88070605u);
	EXPECT_EQ(ReadLittleEndian16(wide + 6), 0x8807u);
	uint8 written[8];
	WriteBigEndian64(written, 0x0102030405060788ull);
	EXPECT_EQ(memcmp(written, wide, 8), 0);
}

TEST(Locker, IsReentrantAndTimesOutForOthers)
{
	BLocker locker("test");
	ASSERT_TRUE(locker.Lock());
	ASSERT_TRUE(locker.Lock());
	EXPECT_EQ(locker.CountLocks(), 2);
	EXPECT_TRUE(locker.IsLocked());

	status_t other = B_OK;
	std::thread([&] { other = locker.LockWithTimeout(20000); }).join();
	EXPECT_EQ(other, B_TIMED_OUT);

	locker.Unlock();
	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
	std::thread([&] {
		BAutolock hold(locker);
		other = hold.IsLocked() ? B_OK : B_ERROR;
	}).join();
	EXPECT_EQ(other, B_OK);
	EXPECT_EQ(locker.LockingThread(), -1);
}
