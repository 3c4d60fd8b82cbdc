// lxq-logo-picture: records the logo as a picture and writes its archive,
// a flattened message, to OUTPUT. The build stores that file as the
// program's resource ('PICT', 0), so the picture is always the drawing of
// app/Logo.cpp.
//
//   lxq-logo-picture OUTPUT

#include <cstdio>
#include <memory>
#include <string>

#include "app/Logo.h"
#include "kit/app/Message.h"
#include "kit/interface/Picture.h"
#include "kit/storage/SafeFileWriter.h"

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: lxq-logo-picture OUTPUT\n");
		return 2;
	}
	std::unique_ptr<BPicture> picture(RecordLogoPicture(kLogoPictureSize));
	BMessage archive;
	std::string flat;
	if (picture == nullptr || picture->IsEmpty() || picture->Archive(&archive) != B_OK
		|| archive.Flatten(&flat) != B_OK) {
		fprintf(stderr, "lxq-logo-picture: the logo could not be recorded\n");
		return 1;
	}
	SafeFileWriter writer(argv[1]);
	if (writer.InitCheck() != B_OK || writer.Write(flat.data(), flat.size()) != B_OK || writer.Commit() != B_OK) {
		fprintf(stderr, "lxq-logo-picture: cannot write %s\n", argv[1]);
		return 1;
	}
	return 0;
}
