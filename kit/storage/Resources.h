#pragma once

// BResources reads the resources of an executable file: the archive the
// build put into its ELF section ".lxq_resources" (see lxq_add_resources in
// cmake/LxqResources.cmake and the layout in tools/rescomp/ResourceCompiler.cpp).
// A file without that section has no resources; a damaged one makes
// InitCheck() B_BAD_DATA, and then every lookup fails.
//
// The object keeps its own descriptor of the file, so the BFile may be
// closed after SetTo. Resources are read-only here: `clobber` starts with an
// empty set and nothing is ever written to the file. Lookups and loads may
// be called from several threads.

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "kit/storage/ResourceArchive.h"

class BFile;

class BResources {
public:
	BResources();
	explicit BResources(const BFile* file, bool clobber = false);
	~BResources();

	BResources(const BResources&) = delete;
	BResources& operator=(const BResources&) = delete;

	// B_BAD_VALUE for a null or unset file, B_PERMISSION_DENIED for one not
	// open for reading, B_BAD_DATA for a file that is not a sound ELF image.
	status_t SetTo(const BFile* file, bool clobber = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	bool HasResource(type_code type, int32 id);
	bool HasResource(type_code type, const char* name);

	// The resource at `byIndex` of all of them.
	bool GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound, const char** nameFound,
		size_t* lengthFound);
	// The resource at `andIndex` among those of type `byType`.
	bool GetResourceInfo(type_code byType, int32 andIndex, int32* idFound, const char** nameFound,
		size_t* lengthFound);
	bool GetResourceInfo(type_code byType, int32 andId, const char** nameFound, size_t* lengthFound);
	bool GetResourceInfo(type_code byType, const char* andName, int32* idFound, size_t* lengthFound);

	// The resource's bytes, owned by this object and valid until it is set
	// again or destroyed; null when there is no such resource or it cannot
	// be read. Any out argument may be null.
	const void* LoadResource(type_code type, int32 id, size_t* outSize);
	const void* LoadResource(type_code type, const char* name, size_t* outSize);

	// Copies at most `length` bytes of the resource from `offset`; B_OK,
	// B_BAD_VALUE for an offset past its end, B_ENTRY_NOT_FOUND without it.
	status_t ReadResource(type_code type, int32 id, void* data, off_t offset, size_t length);

private:
	const void* Load(const ResourceEntry* entry, size_t* outSize);

	std::mutex fLock;
	int fFd;
	FileResourceSource* fSource;
	ResourceArchive fArchive;
	std::map<std::pair<type_code, int32>, std::vector<uint8>> fLoaded;
	status_t fStatus;
};
