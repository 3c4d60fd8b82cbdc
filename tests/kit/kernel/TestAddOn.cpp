// Loaded by ImageTest.cpp through load_add_on.

#include <cstring>

extern "C" {

__attribute__((visibility("default"))) int kernel_test_answer(int value)
{
	return value * 2 + 1;
}

__attribute__((visibility("default"))) int kernel_test_counter = 17;

// Referenced so that the add-on needs the C library's strlen; the image
// tests check that symbols of needed libraries are not the add-on's own.
__attribute__((visibility("default"))) size_t kernel_test_length(const char* text)
{
	return strlen(text);
}

}
