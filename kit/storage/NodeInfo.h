#pragma once

// BNodeInfo reads and sets a node's file type, the attribute "BEOS:TYPE".
//
// A node without that attribute (copied by a tool that drops attributes, or
// on a file system without them) still has a type: the desktop's
// "user.mime_type" when it carries one, else the type that
// sniff_type_from_name gives for its name. Dictionary files of the program
// are named "*.lxqd" and sniff as "application/x-vnd.Pellory-DICT".

#include <cstddef>

#include "kit/support/SupportDefs.h"

class BNode;

class BNodeInfo {
public:
	BNodeInfo();
	// The node is not owned and must outlive this object.
	explicit BNodeInfo(BNode* node);
	virtual ~BNodeInfo() = default;

	status_t SetTo(BNode* node);
	status_t InitCheck() const { return fStatus; }

	// `type` holds at least B_MIME_TYPE_LENGTH bytes. B_ENTRY_NOT_FOUND when
	// the node has no type and none can be guessed.
	status_t GetType(char* type) const;
	// A null or empty type removes the node's type.
	status_t SetType(const char* type);

private:
	BNode* fNode;
	status_t fStatus;
};

// The type of a file called `name`, from the kit's one table of name
// extensions (case-insensitive). B_ENTRY_NOT_FOUND for an unknown extension,
// B_NAME_TOO_LONG when `size` is too small for the type and its 0.
status_t sniff_type_from_name(const char* name, char* type, size_t size);
