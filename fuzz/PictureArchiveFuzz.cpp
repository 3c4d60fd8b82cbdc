// Rebuilding a picture from archived bytes: each input is tried as the
// drawing data of an archive, and whole as a flattened archive message, the
// form of the program's logo resource. Any input is refused or accepted
// without reading past its end.

#include <cstddef>
#include <cstdint>

#include "kit/app/Message.h"
#include "kit/interface/Picture.h"

namespace {

void Rebuild(const BMessage& archive)
{
	if (BPicture* picture = BPicture::Instantiate(&archive)) {
		picture->CountOps();
		BMessage again;
		picture->Archive(&again);
		delete picture;
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage archive;
	archive.AddString("class", "BPicture");
	archive.AddData("_data", B_RAW_TYPE, data, ssize_t(size), false);
	Rebuild(archive);
	BMessage flattened;
	if (flattened.Unflatten(reinterpret_cast<const char*>(data), size) == B_OK)
		Rebuild(flattened);
	return 0;
}
