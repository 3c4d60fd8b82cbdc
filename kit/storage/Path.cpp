#include "kit/storage/Path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/StorageDefs.h"
#include "kit/storage/StoragePrivate.h"

using storage_private::AbsolutePath;

BPath::BPath()
	: fStatus(B_NO_INIT)
{
}

BPath::BPath(const char* dir, const char* leaf, bool normalize)
	: fStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
	: fStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BEntry* entry)
	: fStatus(B_NO_INIT)
{
	SetTo(entry);
}

BPath::BPath(const entry_ref* ref)
	: fStatus(B_NO_INIT)
{
	SetTo(ref);
}

BPath& BPath::operator=(const char* path)
{
	if (path == nullptr)
		Unset();
	else
		SetTo(path);
	return *this;
}

status_t BPath::SetTo(const char* dir, const char* leaf, bool normalize)
{
	Unset();
	if (dir == nullptr || dir[0] == '\0')
		return fStatus = B_BAD_VALUE;
	if (leaf != nullptr && leaf[0] == '/')
		return fStatus = B_BAD_VALUE;
	std::string joined = dir;
	if (leaf != nullptr && leaf[0] != '\0') {
		joined += '/';
		joined += leaf;
	}
	std::string absolute = AbsolutePath(joined.c_str());
	if (normalize && absolute != "/") {
		std::string folder = storage_private::ParentOf(absolute);
		char resolved[PATH_MAX];
		if (realpath(folder.c_str(), resolved) == nullptr)
			return fStatus = storage_private::LastError();
		std::string base = resolved;
		if (base != "/")
			base += '/';
		absolute = base + storage_private::LeafOf(absolute);
	}
	if (absolute.size() >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	fPath = absolute;
	return fStatus = B_OK;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	Unset();
	if (dir == nullptr || dir->InitCheck() != B_OK)
		return fStatus = B_BAD_VALUE;
	return SetTo(dir->PathName(), leaf, normalize);
}

status_t BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr)
		return fStatus = B_BAD_VALUE;
	return fStatus = entry->GetPath(this);
}

status_t BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr || ref->Path().empty())
		return fStatus = B_BAD_VALUE;
	return SetTo(ref->Path().c_str());
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string current = fPath;
	return SetTo(current.c_str(), path, normalize);
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
	return storage_private::SetToParent(parent, fStatus, fPath);
}

bool BPath::operator==(const BPath& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
	if (fStatus != B_OK || path == nullptr)
		return fStatus != B_OK && path == nullptr;
	return fPath == path;
}
