// Rebuilding a picture from archived bytes (the logo resource is one): any
// input is refused or accepted without reading past its end.

#include <cstddef>
#include <cstdint>

#include "kit/app/Message.h"
#include "kit/interface/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage archive;
	archive.AddString("class", "BPicture");
	archive.AddData("_data", B_RAW_TYPE, data, ssize_t(size), false);
	if (BPicture* picture = BPicture::Instantiate(&archive)) {
		picture->CountOps();
		BMessage again;
		picture->Archive(&again);
		delete picture;
	}
	return 0;
}
