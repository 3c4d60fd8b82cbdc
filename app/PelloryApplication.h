#pragma once

// PelloryApplication: an application that opens its own executable file and
// reads the resources built into it.

#include "kit/app/Application.h"
#include "kit/support/SupportDefs.h"

class BFile;
class BPicture;
class BResources;

class PelloryApplication : public BApplication {
public:
	explicit PelloryApplication(const char* signature);
	~PelloryApplication() override;

	// A new BFile on this application's own executable, opened with
	// `openMode`; null when it cannot be opened. The caller owns it.
	BFile* OpenAppFile(uint32 openMode);

	// A copy of resource (type, id), owned by the caller (free() it); null
	// when there is none or it cannot be read. *size receives its size when
	// size is not null.
	void* LoadResource(type_code type, int32 id, size_t* size);

	// The archived picture of resource ('PICT', id), owned by the caller;
	// null when there is none or it is not a sound picture archive.
	BPicture* LoadPicture(int32 id);

	// The picture a flattened archive (a message of class "BPicture")
	// rebuilds, owned by the caller; null for anything else. Every byte is
	// checked: resources are read from a file that may be damaged.
	static BPicture* PictureFromArchive(const void* data, size_t size);

protected:
	BFile* appFile = nullptr;
	BResources* resources = nullptr;
};
