#include "app/PelloryApplication.h"

#include <cstdlib>
#include <new>

#include "kit/app/Message.h"
#include "kit/app/Roster.h"
#include "kit/interface/Picture.h"
#include "kit/storage/File.h"
#include "kit/storage/Resources.h"

PelloryApplication::PelloryApplication(const char* signature)
	: BApplication(signature)
{
	appFile = OpenAppFile(B_READ_ONLY);
	resources = new (std::nothrow) BResources(appFile, false);
}

PelloryApplication::~PelloryApplication()
{
	delete resources;
	resources = nullptr;
	delete appFile;
	appFile = nullptr;
}

BFile* PelloryApplication::OpenAppFile(uint32 openMode)
{
	app_info info;
	if (GetAppInfo(&info) != B_OK)
		return nullptr;
	BFile* file = new (std::nothrow) BFile(&info.ref, openMode);
	if (file == nullptr)
		return nullptr;
	if (file->InitCheck() != B_OK) {
		delete file;
		return nullptr;
	}
	return file;
}

void* PelloryApplication::LoadResource(type_code type, int32 id, size_t* size)
{
	if (resources == nullptr)
		return nullptr;
	const char* name = nullptr;
	size_t length = 0;
	if (!resources->GetResourceInfo(type, id, &name, &length))
		return nullptr;
	void* data = std::malloc(length > 0 ? length : 1);
	if (data == nullptr)
		return nullptr;
	if (length > 0 && resources->ReadResource(type, id, data, 0, length) != B_OK) {
		std::free(data);
		return nullptr;
	}
	if (size != nullptr)
		*size = length;
	return data;
}

BPicture* PelloryApplication::LoadPicture(int32 id)
{
	size_t size = 0;
	void* data = LoadResource(FourCC("PICT"), id, &size);
	if (data == nullptr)
		return nullptr;
	BPicture* picture = PictureFromArchive(data, size);
	std::free(data);
	return picture;
}

BPicture* PelloryApplication::PictureFromArchive(const void* data, size_t size)
{
	if (data == nullptr)
		return nullptr;
	BMessage archive;
	if (archive.Unflatten(static_cast<const char*>(data), size) != B_OK)
		return nullptr;
	// Instantiate refuses an archive of another class or with damaged
	// drawing data.
	return BPicture::Instantiate(&archive);
}
