#pragma once

// Limits, open modes and records shared by the storage classes.

#include <fcntl.h>
#include <sys/types.h>

#include "kit/support/SupportDefs.h"

// Lengths include the terminating 0.
#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH 256
#ifndef B_MIME_TYPE_LENGTH
#define B_MIME_TYPE_LENGTH 241
#endif

// Open modes of BFile, with the platform's values. The access mode is the
// low two bits; the flags may be or-ed to it.
enum : uint32 {
	B_READ_ONLY = 0x0000,
	B_WRITE_ONLY = 0x0001,
	B_READ_WRITE = 0x0002,
	B_FAIL_IF_EXISTS = 0x0100,
	B_CREATE_FILE = 0x0200,
	B_ERASE_FILE = 0x0400,
	B_OPEN_AT_END = 0x0800,
};

// The kinds of node, for file panels and filters that ask for them.
enum node_flavor {
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07,
};

// What BNode::GetAttrInfo reports about one attribute.
struct attr_info {
	uint32 type;
	off_t size;
};

// Identifies a node on a device.
struct node_ref {
	node_ref() : device(-1), node(-1) {}
	node_ref(dev_t dev, ino_t ino) : device(dev), node(ino) {}
	bool operator==(const node_ref& other) const { return device == other.device && node == other.node; }
	bool operator!=(const node_ref& other) const { return !(*this == other); }

	dev_t device;
	ino_t node;
};
