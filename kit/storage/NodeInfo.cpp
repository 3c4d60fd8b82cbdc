#include "kit/storage/NodeInfo.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "kit/storage/Node.h"
#include "kit/storage/StorageDefs.h"
#include "kit/storage/StoragePrivate.h"

namespace {

const char kTypeAttribute[] = "BEOS:TYPE";
const char kDesktopTypeXattr[] = "user.mime_type";

struct ExtensionType {
	const char* extension;
	const char* type;
};

// The one table of name extensions the kit knows.
const ExtensionType kExtensionTypes[] = {
	{"lxqd", "application/x-vnd.Pellory-DICT"},
	{"txt", "text/plain"},
	{"text", "text/plain"},
	{"html", "text/html"},
	{"htm", "text/html"},
	{"xml", "text/xml"},
	{"css", "text/css"},
	{"csv", "text/csv"},
	{"md", "text/markdown"},
	{"rtf", "text/rtf"},
	{"c", "text/x-csrc"},
	{"h", "text/x-chdr"},
	{"cpp", "text/x-c++src"},
	{"cc", "text/x-c++src"},
	{"hpp", "text/x-c++hdr"},
	{"sh", "text/x-shellscript"},
	{"json", "application/json"},
	{"pdf", "application/pdf"},
	{"zip", "application/zip"},
	{"gz", "application/gzip"},
	{"tar", "application/x-tar"},
	{"png", "image/png"},
	{"jpg", "image/jpeg"},
	{"jpeg", "image/jpeg"},
	{"gif", "image/gif"},
	{"svg", "image/svg+xml"},
};

status_t CopyType(const std::string& type, char* buffer, size_t size)
{
	if (type.size() >= size)
		return B_NAME_TOO_LONG;
	memcpy(buffer, type.c_str(), type.size() + 1);
	return B_OK;
}

} // namespace

status_t sniff_type_from_name(const char* name, char* type, size_t size)
{
	if (name == nullptr || type == nullptr || size == 0)
		return B_BAD_VALUE;
	const char* leaf = strrchr(name, '/');
	leaf = leaf != nullptr ? leaf + 1 : name;
	const char* dot = strrchr(leaf, '.');
	if (dot == nullptr || dot == leaf || dot[1] == '\0')
		return B_ENTRY_NOT_FOUND;
	for (const ExtensionType& entry : kExtensionTypes) {
		if (strcasecmp(dot + 1, entry.extension) == 0)
			return CopyType(entry.type, type, size);
	}
	return B_ENTRY_NOT_FOUND;
}

BNodeInfo::BNodeInfo()
	: fNode(nullptr), fStatus(B_NO_INIT)
{
}

BNodeInfo::BNodeInfo(BNode* node)
	: fNode(nullptr), fStatus(B_NO_INIT)
{
	SetTo(node);
}

status_t BNodeInfo::SetTo(BNode* node)
{
	fNode = nullptr;
	if (node == nullptr)
		return fStatus = B_BAD_VALUE;
	if (node->InitCheck() != B_OK)
		return fStatus = node->InitCheck();
	fNode = node;
	return fStatus = B_OK;
}

status_t BNodeInfo::GetType(char* type) const
{
	if (type == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	char buffer[B_MIME_TYPE_LENGTH];
	ssize_t length = fNode->ReadAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, buffer, sizeof(buffer) - 1);
	if (length > 0) {
		buffer[length] = '\0';
		if (buffer[0] != '\0')
			return CopyType(buffer, type, B_MIME_TYPE_LENGTH);
	}
	if (length < 0 && length != B_ENTRY_NOT_FOUND && length != B_UNSUPPORTED && length != B_BAD_DATA
		&& length != B_NOT_ALLOWED)
		return status_t(length);

	std::string desktopType;
	if (fNode->GetXattr(kDesktopTypeXattr, &desktopType) == B_OK) {
		desktopType = desktopType.substr(0, desktopType.find('\0'));
		if (!desktopType.empty())
			return CopyType(desktopType, type, B_MIME_TYPE_LENGTH);
	}
	if (fNode->IsDirectory())
		return B_ENTRY_NOT_FOUND;
	return sniff_type_from_name(fNode->PathName(), type, B_MIME_TYPE_LENGTH);
}

status_t BNodeInfo::SetType(const char* type)
{
	if (fStatus != B_OK)
		return fStatus;
	if (type == nullptr || type[0] == '\0') {
		status_t status = fNode->RemoveAttr(kTypeAttribute);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	size_t length = strlen(type) + 1;
	if (length > B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	ssize_t written = fNode->WriteAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, type, length);
	return written < 0 ? status_t(written) : B_OK;
}
