#pragma once

// BNode is an open node: a file, a folder or a link (a link is opened as
// itself, never followed). It carries typed attributes.
//
// Attributes are Linux extended attributes in the "user." namespace: the
// attribute "name" is the extended attribute "user.name", whose value is
//   uint32 type code, big-endian
//   the attribute's data, as given
// The file type attribute "BEOS:TYPE" (B_MIME_STRING_TYPE, a 0-terminated
// MIME string) is also written to "user.mime_type" as plain text without
// the 0, which is where the desktop looks for a file's type; removing it
// removes both. Attribute listings skip "user.mime_type" and the desktop's
// "user.xdg.*" attributes.
//
// On a file system without extended attributes the attribute calls give
// B_UNSUPPORTED. A BNode is used by one thread at a time.

#include <string>
#include <vector>

#include "kit/storage/Statable.h"

class BDirectory;
class BEntry;
class BNodeInfo;
struct entry_ref;

class BNode : public BStatable {
public:
	BNode();
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	explicit BNode(const char* path);
	BNode(const BDirectory* dir, const char* path);
	BNode(const BNode& other);
	BNode& operator=(const BNode& other);
	~BNode() override;

	status_t InitCheck() const { return fStatus; }

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t GetStat(struct stat* st) const override;

	// Writes `length` bytes at `offset` of the attribute's data and sets its
	// type. Offset 0 replaces the data; a larger offset keeps the bytes
	// before it (a gap is filled with zeros) and those after the written
	// range. Returns the bytes written or an error.
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length);
	// Reads at most `length` bytes from `offset` of the attribute's data
	// (`type` is not checked). Returns the bytes read (0 past the end),
	// B_ENTRY_NOT_FOUND when there is no such attribute, or an error.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length) const;
	status_t RemoveAttr(const char* name);
	status_t GetAttrInfo(const char* name, attr_info* info) const;

	// Walks the attribute names; `buffer` holds B_ATTR_NAME_LENGTH bytes.
	// B_ENTRY_NOT_FOUND after the last one.
	status_t RewindAttrs();
	status_t GetNextAttrName(char* buffer);

	// An exclusive advisory lock (flock) on the node, not waited for:
	// B_BUSY when another open node holds it.
	status_t Lock();
	status_t Unlock();
	status_t Sync();

	// The absolute path the node was opened by; "" when unset. (Kit extension.)
	const char* PathName() const { return fPath.c_str(); }

protected:
	// Opens `path` with open(2) `flags` (and `mode` when creating); used by
	// the subclasses. A link is opened as itself unless `flags` follow it.
	status_t OpenNode(const std::string& path, int flags, mode_t mode);
	int NodeDescriptor() const { return fFd; }
	// Closes the node and makes `status` its InitCheck(); returns it.
	status_t FailInit(status_t status);

private:
	friend class BNodeInfo;

	status_t OpenPath(const char* path);
	// The raw value of the extended attribute `fullName` (with "user.").
	status_t GetXattr(const char* fullName, std::string* value) const;
	status_t SetXattr(const char* fullName, const std::string& value);
	status_t RemoveXattr(const char* fullName);
	status_t ListXattrs(std::string* names) const;
	status_t ReadTypedAttr(const char* name, type_code* type, std::string* data) const;

	int fFd;
	bool fPathOnly; // fFd is an O_PATH handle (a link, or no read access)
	std::string fPath;
	status_t fStatus;
	std::vector<std::string> fAttrNames;
	size_t fAttrCursor;
	bool fAttrsListed;
};
