// Reads the resources of its own executable file; exits 0 when they are the
// ones its manifest names.

#include <cstdio>
#include <cstring>

#include "kit/storage/File.h"
#include "kit/storage/Resources.h"

int main()
{
	BFile self("/proc/self/exe", B_READ_ONLY);
	BResources resources(&self);
	if (resources.InitCheck() != B_OK) {
		fprintf(stderr, "resources: %s\n", strerror_status(resources.InitCheck()));
		return 1;
	}
	size_t size = 0;
	const char* signature = static_cast<const char*>(resources.LoadResource(B_MIME_STRING_TYPE, 1, &size));
	const char expected[] = "application/x-vnd.Test-Probe";
	if (signature == nullptr || size != sizeof(expected) || memcmp(signature, expected, size) != 0) {
		fprintf(stderr, "signature resource missing or wrong\n");
		return 1;
	}
	if (!resources.HasResource(FourCC("PICT"), 0))
		return 1;
	return 0;
}
