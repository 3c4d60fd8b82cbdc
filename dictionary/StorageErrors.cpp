#include "dictionary/StorageErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"

namespace {

constexpr size_t kAlertBufferSize = 256;

bool sInFatalPath = false;

void FormatWithCode(char* buffer, const char* text, int32 code)
{
	char number[16];
	snprintf(number, sizeof(number), " 0x%x", uint32(code));
	size_t room = kAlertBufferSize - 1 - strlen(number);
	size_t length = strnlen(text, room);
	memcpy(buffer, text, length);
	strcpy(buffer + length, number);
}

} // namespace

void ReportError(const char* text, int32 code)
{
	char buffer[kAlertBufferSize];
	FormatWithCode(buffer, text != nullptr ? text : "", code);
	ShowAlert(buffer);
}

void FatalError(const char* text, int32 code)
{
	char buffer[kAlertBufferSize];
	FormatWithCode(buffer, text != nullptr ? text : "", code);
	ShowAlert(buffer);
	if (!sInFatalPath) {
		sInFatalPath = true;
		try {
			RunDictQuitCleanup();
		} catch (...) {
			sInFatalPath = false;
			throw;
		}
		sInFatalPath = false;
	}
	RunDictAbandonProgram(buffer);
}

void UnexpectedError(int16 locnum, int16 data)
{
	int32 error = PlatformError();
	char buffer[kAlertBufferSize];
	snprintf(buffer, sizeof(buffer), "An unexpected error has occured.\r   Locnum: %d Data: %d Errno: ", int(locnum),
		int(data));
	FatalError(buffer, error);
}

void FatalProblem(int32 code)
{
	ReleaseMemoryReserve();
	FatalError("Out of memory or other problem: ", code);
}

bool IsWriteProtectionError(int32 error)
{
	if (error == B_READ_ONLY_DEVICE || error == B_PERMISSION_DENIED || error == B_NOT_ALLOWED)
		return true;
	int16 low = int16(uint16(uint32(error) & 0xffff));
	return low == -46 || low == -45 || low == -44 || low == 30;
}

void DiskErrorOrLocked(int32 error)
{
	if (IsWriteProtectionError(error)) {
		ShowAlert("Dictionary is locked, can't add words.");
		DictMarkLocked();
		return;
	}
	FatalError("     Disk Error: ", error);
}

int32 PlatformError()
{
	int error = errno;
	return error == 0 ? 0 : status_for_errno(error);
}

bool InFatalPath()
{
	return sInFatalPath;
}
