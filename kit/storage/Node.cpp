#include "kit/storage/Node.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/StoragePrivate.h"
#include "kit/support/ByteOrder.h"

using storage_private::LastError;

namespace {

const char kUserPrefix[] = "user.";
const char kTypeAttribute[] = "BEOS:TYPE";
const char kDesktopTypeXattr[] = "user.mime_type";
const char kDesktopPrefix[] = "user.xdg.";
const size_t kTypeSize = 4;

// The extended attribute's name for an attribute, or an error for a name
// that cannot be one.
status_t XattrName(const char* name, std::string* fullName)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	size_t length = strlen(name);
	if (length >= B_ATTR_NAME_LENGTH || length + sizeof(kUserPrefix) - 1 > XATTR_NAME_MAX)
		return B_NAME_TOO_LONG;
	*fullName = kUserPrefix;
	*fullName += name;
	return B_OK;
}

status_t XattrError()
{
	switch (errno) {
	case ENODATA:
		return B_ENTRY_NOT_FOUND;
	case E2BIG:
		return B_BAD_VALUE;
	case ERANGE:
		return B_NAME_TOO_LONG;
	default:
		return LastError();
	}
}

} // namespace

BNode::BNode()
	: fFd(-1), fPathOnly(false), fStatus(B_NO_INIT), fAttrCursor(0), fAttrsListed(false)
{
}

BNode::BNode(const entry_ref* ref)
	: BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry)
	: BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path)
	: BNode()
{
	SetTo(path);
}

BNode::BNode(const BDirectory* dir, const char* path)
	: BNode()
{
	SetTo(dir, path);
}

BNode::BNode(const BNode& other)
	: BNode()
{
	*this = other;
}

BNode& BNode::operator=(const BNode& other)
{
	if (this == &other)
		return *this;
	Unset();
	if (other.fStatus != B_OK) {
		fStatus = other.fStatus;
		return *this;
	}
	fFd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
	if (fFd < 0) {
		fStatus = LastError();
		return *this;
	}
	fPathOnly = other.fPathOnly;
	fPath = other.fPath;
	fStatus = B_OK;
	return *this;
}

BNode::~BNode()
{
	Unset();
}

status_t BNode::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr || ref->Path().empty())
		return fStatus = B_BAD_VALUE;
	return OpenPath(ref->Path().c_str());
}

status_t BNode::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr)
		return fStatus = B_BAD_VALUE;
	if (entry->InitCheck() != B_OK)
		return fStatus = entry->InitCheck();
	return OpenPath(entry->PathName());
}

status_t BNode::SetTo(const char* path)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	return OpenPath(path);
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
	Unset();
	BEntry entry(dir, path);
	if (entry.InitCheck() != B_OK)
		return fStatus = entry.InitCheck();
	return OpenPath(entry.PathName());
}

status_t BNode::OpenPath(const char* path)
{
	std::string absolute = storage_private::AbsolutePath(path);
	status_t status = OpenNode(absolute, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
	if (status == B_LINK_LIMIT || status == B_PERMISSION_DENIED)
		status = OpenNode(absolute, O_PATH | O_NOFOLLOW, 0);
	return status;
}

status_t BNode::OpenNode(const std::string& path, int flags, mode_t mode)
{
	Unset();
	int fd;
	do
		fd = open(path.c_str(), flags | O_CLOEXEC, mode);
	while (fd < 0 && errno == EINTR);
	if (fd < 0)
		return fStatus = LastError();
	fFd = fd;
	fPathOnly = (flags & O_PATH) != 0;
	fPath = path;
	return fStatus = B_OK;
}

status_t BNode::FailInit(status_t status)
{
	Unset();
	return fStatus = status;
}

void BNode::Unset()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fPathOnly = false;
	fPath.clear();
	fStatus = B_NO_INIT;
	fAttrNames.clear();
	fAttrCursor = 0;
	fAttrsListed = false;
}

status_t BNode::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return fstat(fFd, st) == 0 ? B_OK : LastError();
}

status_t BNode::GetXattr(const char* fullName, std::string* value) const
{
	if (fStatus != B_OK)
		return fStatus;
	for (int attempt = 0; attempt < 4; attempt++) {
		ssize_t size = fPathOnly ? lgetxattr(fPath.c_str(), fullName, nullptr, 0)
			: fgetxattr(fFd, fullName, nullptr, 0);
		if (size < 0)
			return XattrError();
		value->resize(size_t(size));
		ssize_t got = fPathOnly ? lgetxattr(fPath.c_str(), fullName, value->data(), value->size())
			: fgetxattr(fFd, fullName, value->data(), value->size());
		if (got >= 0) {
			value->resize(size_t(got));
			return B_OK;
		}
		// ERANGE: the value grew between the two calls; ask again.
		if (errno != ERANGE)
			return XattrError();
	}
	return B_BUSY;
}

status_t BNode::SetXattr(const char* fullName, const std::string& value)
{
	if (fStatus != B_OK)
		return fStatus;
	int result = fPathOnly ? lsetxattr(fPath.c_str(), fullName, value.data(), value.size(), 0)
		: fsetxattr(fFd, fullName, value.data(), value.size(), 0);
	return result == 0 ? B_OK : XattrError();
}

status_t BNode::RemoveXattr(const char* fullName)
{
	if (fStatus != B_OK)
		return fStatus;
	int result = fPathOnly ? lremovexattr(fPath.c_str(), fullName) : fremovexattr(fFd, fullName);
	return result == 0 ? B_OK : XattrError();
}

status_t BNode::ListXattrs(std::string* names) const
{
	if (fStatus != B_OK)
		return fStatus;
	for (int attempt = 0; attempt < 4; attempt++) {
		ssize_t size = fPathOnly ? llistxattr(fPath.c_str(), nullptr, 0) : flistxattr(fFd, nullptr, 0);
		if (size < 0)
			return XattrError();
		names->resize(size_t(size));
		ssize_t got = fPathOnly ? llistxattr(fPath.c_str(), names->data(), names->size())
			: flistxattr(fFd, names->data(), names->size());
		if (got >= 0) {
			names->resize(size_t(got));
			return B_OK;
		}
		if (errno != ERANGE)
			return XattrError();
	}
	return B_BUSY;
}

status_t BNode::ReadTypedAttr(const char* name, type_code* type, std::string* data) const
{
	std::string fullName;
	status_t status = XattrName(name, &fullName);
	if (status != B_OK)
		return status;
	std::string value;
	status = GetXattr(fullName.c_str(), &value);
	if (status != B_OK)
		return status;
	// A value too short for its type code was not written by the kit.
	if (value.size() < kTypeSize)
		return B_BAD_DATA;
	*type = ReadBigEndian32(value.data());
	data->assign(value, kTypeSize, std::string::npos);
	return B_OK;
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length)
{
	if (fStatus != B_OK)
		return fStatus;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	std::string fullName;
	status_t status = XattrName(name, &fullName);
	if (status != B_OK)
		return status;
	if (length > XATTR_SIZE_MAX || uint64(offset) > XATTR_SIZE_MAX - length)
		return B_BAD_VALUE;

	std::string data;
	if (offset > 0) {
		type_code oldType;
		status = ReadTypedAttr(name, &oldType, &data);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND && status != B_BAD_DATA)
			return status;
		if (data.size() < size_t(offset))
			data.resize(size_t(offset), '\0');
	}
	size_t end = size_t(offset) + length;
	if (data.size() < end)
		data.resize(end);
	if (length > 0)
		memcpy(data.data() + offset, buffer, length);

	std::string value(kTypeSize, '\0');
	WriteBigEndian32(value.data(), type);
	value += data;
	status = SetXattr(fullName.c_str(), value);
	if (status != B_OK)
		return status;

	if (strcmp(name, kTypeAttribute) == 0) {
		std::string text = data.substr(0, data.find('\0'));
		status = SetXattr(kDesktopTypeXattr, text);
		if (status != B_OK)
			return status;
	}
	struct stat st;
	if (fstat(fFd, &st) == 0)
		storage_private::NoteIndexedAttribute(st.st_dev, name, fPath);
	return ssize_t(length);
}

ssize_t BNode::ReadAttr(const char* name, type_code /*type*/, off_t offset, void* buffer, size_t length) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	type_code stored;
	std::string data;
	status_t status = ReadTypedAttr(name, &stored, &data);
	if (status != B_OK)
		return status;
	if (uint64(offset) >= data.size())
		return 0;
	size_t count = std::min(length, data.size() - size_t(offset));
	memcpy(buffer, data.data() + offset, count);
	return ssize_t(count);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string fullName;
	status_t status = XattrName(name, &fullName);
	if (status != B_OK)
		return status;
	status = RemoveXattr(fullName.c_str());
	if (strcmp(name, kTypeAttribute) == 0) {
		status_t mirror = RemoveXattr(kDesktopTypeXattr);
		if (status == B_ENTRY_NOT_FOUND)
			status = mirror;
		else if (status == B_OK && mirror != B_ENTRY_NOT_FOUND)
			status = mirror;
	}
	return status;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	type_code type;
	std::string data;
	status_t status = ReadTypedAttr(name, &type, &data);
	if (status != B_OK)
		return status;
	info->type = type;
	info->size = off_t(data.size());
	return B_OK;
}

status_t BNode::RewindAttrs()
{
	if (fStatus != B_OK)
		return fStatus;
	fAttrNames.clear();
	fAttrCursor = 0;
	fAttrsListed = false;
	return B_OK;
}

status_t BNode::GetNextAttrName(char* buffer)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (!fAttrsListed) {
		std::string names;
		status_t status = ListXattrs(&names);
		if (status != B_OK)
			return status;
		size_t prefixLength = sizeof(kUserPrefix) - 1;
		for (size_t at = 0; at < names.size();) {
			size_t end = names.find('\0', at);
			if (end == std::string::npos)
				end = names.size();
			std::string full = names.substr(at, end - at);
			at = end + 1;
			if (full.compare(0, prefixLength, kUserPrefix) != 0 || full == kDesktopTypeXattr
				|| full.compare(0, sizeof(kDesktopPrefix) - 1, kDesktopPrefix) == 0)
				continue;
			std::string name = full.substr(prefixLength);
			if (!name.empty() && name.size() < B_ATTR_NAME_LENGTH)
				fAttrNames.push_back(name);
		}
		fAttrsListed = true;
		fAttrCursor = 0;
	}
	if (fAttrCursor >= fAttrNames.size())
		return B_ENTRY_NOT_FOUND;
	const std::string& name = fAttrNames[fAttrCursor++];
	memcpy(buffer, name.c_str(), name.size() + 1);
	return B_OK;
}

status_t BNode::Lock()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fPathOnly)
		return B_NOT_ALLOWED;
	if (flock(fFd, LOCK_EX | LOCK_NB) != 0)
		return errno == EWOULDBLOCK ? B_BUSY : LastError();
	return B_OK;
}

status_t BNode::Unlock()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fPathOnly)
		return B_NOT_ALLOWED;
	return flock(fFd, LOCK_UN) == 0 ? B_OK : LastError();
}

status_t BNode::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fPathOnly)
		return B_OK;
	return fsync(fFd) == 0 || errno == EINVAL ? B_OK : LastError();
}
