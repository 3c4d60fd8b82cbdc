#include "kit/storage/Resources.h"

#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "kit/storage/File.h"
#include "kit/storage/StoragePrivate.h"

BResources::BResources()
	: fFd(-1), fSource(nullptr), fStatus(B_NO_INIT)
{
}

BResources::BResources(const BFile* file, bool clobber)
	: BResources()
{
	SetTo(file, clobber);
}

BResources::~BResources()
{
	Unset();
}

status_t BResources::SetTo(const BFile* file, bool clobber)
{
	Unset();
	std::lock_guard<std::mutex> guard(fLock);
	if (file == nullptr || file->InitCheck() != B_OK)
		return fStatus = B_BAD_VALUE;
	if (!file->IsReadable())
		return fStatus = B_PERMISSION_DENIED;
	fFd = fcntl(file->FileDescriptor(), F_DUPFD_CLOEXEC, 0);
	if (fFd < 0)
		return fStatus = storage_private::LastError();
	fSource = new (std::nothrow) FileResourceSource(fFd);
	if (fSource == nullptr)
		return fStatus = B_NO_MEMORY;
	if (fSource->InitCheck() != B_OK)
		return fStatus = fSource->InitCheck();
	if (clobber)
		return fStatus = B_OK;
	return fStatus = fArchive.SetTo(*fSource);
}

void BResources::Unset()
{
	std::lock_guard<std::mutex> guard(fLock);
	fArchive.Unset();
	fLoaded.clear();
	delete fSource;
	fSource = nullptr;
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fStatus = B_NO_INIT;
}

bool BResources::HasResource(type_code type, int32 id)
{
	std::lock_guard<std::mutex> guard(fLock);
	return fStatus == B_OK && fArchive.Find(type, id) != nullptr;
}

bool BResources::HasResource(type_code type, const char* name)
{
	std::lock_guard<std::mutex> guard(fLock);
	return fStatus == B_OK && fArchive.Find(type, name) != nullptr;
}

bool BResources::GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound, const char** nameFound,
	size_t* lengthFound)
{
	std::lock_guard<std::mutex> guard(fLock);
	const ResourceEntry* entry = fStatus == B_OK ? fArchive.EntryAt(byIndex) : nullptr;
	if (entry == nullptr)
		return false;
	if (typeFound != nullptr)
		*typeFound = entry->type;
	if (idFound != nullptr)
		*idFound = entry->id;
	if (nameFound != nullptr)
		*nameFound = entry->name.c_str();
	if (lengthFound != nullptr)
		*lengthFound = size_t(entry->size);
	return true;
}

bool BResources::GetResourceInfo(type_code byType, int32 andIndex, int32* idFound, const char** nameFound,
	size_t* lengthFound)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fStatus != B_OK || andIndex < 0)
		return false;
	int32 seen = 0;
	for (int32 i = 0; i < fArchive.CountEntries(); i++) {
		const ResourceEntry* entry = fArchive.EntryAt(i);
		if (entry->type != byType || seen++ != andIndex)
			continue;
		if (idFound != nullptr)
			*idFound = entry->id;
		if (nameFound != nullptr)
			*nameFound = entry->name.c_str();
		if (lengthFound != nullptr)
			*lengthFound = size_t(entry->size);
		return true;
	}
	return false;
}

bool BResources::GetResourceInfo(type_code byType, int32 andId, const char** nameFound, size_t* lengthFound)
{
	std::lock_guard<std::mutex> guard(fLock);
	const ResourceEntry* entry = fStatus == B_OK ? fArchive.Find(byType, andId) : nullptr;
	if (entry == nullptr)
		return false;
	if (nameFound != nullptr)
		*nameFound = entry->name.c_str();
	if (lengthFound != nullptr)
		*lengthFound = size_t(entry->size);
	return true;
}

bool BResources::GetResourceInfo(type_code byType, const char* andName, int32* idFound, size_t* lengthFound)
{
	std::lock_guard<std::mutex> guard(fLock);
	const ResourceEntry* entry = fStatus == B_OK ? fArchive.Find(byType, andName) : nullptr;
	if (entry == nullptr)
		return false;
	if (idFound != nullptr)
		*idFound = entry->id;
	if (lengthFound != nullptr)
		*lengthFound = size_t(entry->size);
	return true;
}

const void* BResources::LoadResource(type_code type, int32 id, size_t* outSize)
{
	std::lock_guard<std::mutex> guard(fLock);
	return Load(fStatus == B_OK ? fArchive.Find(type, id) : nullptr, outSize);
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* outSize)
{
	std::lock_guard<std::mutex> guard(fLock);
	return Load(fStatus == B_OK ? fArchive.Find(type, name) : nullptr, outSize);
}

const void* BResources::Load(const ResourceEntry* entry, size_t* outSize)
{
	if (entry == nullptr)
		return nullptr;
	auto key = std::make_pair(entry->type, entry->id);
	auto found = fLoaded.find(key);
	if (found == fLoaded.end()) {
		std::vector<uint8> bytes;
		try {
			// One spare 0 byte so that a text resource can be used as one.
			bytes.resize(size_t(entry->size) + 1);
		} catch (const std::bad_alloc&) {
			return nullptr;
		}
		ssize_t read = ResourceArchive::ReadData(*fSource, *entry, 0, bytes.data(), size_t(entry->size));
		if (read < 0 || uint64(read) != entry->size)
			return nullptr;
		found = fLoaded.emplace(key, std::move(bytes)).first;
	}
	if (outSize != nullptr)
		*outSize = found->second.size() - 1;
	return found->second.data();
}

status_t BResources::ReadResource(type_code type, int32 id, void* data, off_t offset, size_t length)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fStatus != B_OK)
		return fStatus;
	const ResourceEntry* entry = fArchive.Find(type, id);
	if (entry == nullptr)
		return B_ENTRY_NOT_FOUND;
	if (offset < 0 || uint64(offset) > entry->size || (data == nullptr && length > 0))
		return B_BAD_VALUE;
	ssize_t read = ResourceArchive::ReadData(*fSource, *entry, uint64(offset), data, length);
	return read < 0 ? status_t(read) : B_OK;
}
