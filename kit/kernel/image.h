#pragma once

// Add-on images and the list of images in this process, on dlopen and
// dl_iterate_phdr.
//
// load_add_on gives an id that is never reused: loading a library that is
// already loaded as an add-on gives its id again and counts one more load,
// and unload_add_on undoes one load. Images the process has without
// load_add_on (the executable, its libraries) get ids of their own when
// get_next_image_info first meets them; only add-on ids work with
// get_image_symbol. Every function here may be called from any thread.

#include <sys/param.h>

#include "kit/kernel/OS.h"

enum image_type {
	B_APP_IMAGE = 1,
	B_LIBRARY_IMAGE,
	B_ADD_ON_IMAGE,
	B_SYSTEM_IMAGE,
};

enum {
	B_SYMBOL_TYPE_DATA = 1,
	B_SYMBOL_TYPE_TEXT = 2,
	B_SYMBOL_TYPE_ANY = 5,
};

struct image_info {
	image_id id;
	image_type type;
	int32 sequence;
	int32 init_order;
	char name[MAXPATHLEN];
	// The first executable and the first writable loaded segment.
	void* text;
	void* data;
	int32 text_size;
	int32 data_size;
};

// Loads a shared library with dlopen (RTLD_NOW | RTLD_LOCAL); a plain name is
// searched as dlopen searches it. Returns its id, or B_BAD_VALUE,
// B_MISSING_LIBRARY (the file or one it needs is missing) or
// B_NOT_AN_EXECUTABLE (it is there but cannot be loaded).
image_id load_add_on(const char* path);

// Undoes one load_add_on. B_BAD_IMAGE_ID for ids that are not loaded add-ons.
status_t unload_add_on(image_id image);

// Finds a symbol defined by the add-on itself (not by the libraries it
// needs). symbolType is B_SYMBOL_TYPE_TEXT (functions), B_SYMBOL_TYPE_DATA
// (objects) or B_SYMBOL_TYPE_ANY. B_MISSING_SYMBOL when there is no such
// symbol of that type, B_BAD_IMAGE_ID for unknown images.
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);

// Walks the images of this process (team 0 or getpid(); others give
// B_BAD_TEAM_ID): the executable first, as B_APP_IMAGE named by its real path,
// then the libraries in load order (add-ons as B_ADD_ON_IMAGE, the kernel's
// vDSO as B_SYSTEM_IMAGE). *cookie starts at 0; past the last image the
// result is B_BAD_VALUE.
status_t _get_next_image_info(team_id team, int32* cookie, image_info* info, size_t size);
inline status_t get_next_image_info(team_id team, int32* cookie, image_info* info)
{
	return _get_next_image_info(team, cookie, info, sizeof(*info));
}

// The image with the given id, as get_next_image_info reports it.
status_t _get_image_info(image_id image, image_info* info, size_t size);
inline status_t get_image_info(image_id image, image_info* info)
{
	return _get_image_info(image, info, sizeof(*info));
}

// Copies the absolute path of the running executable (/proc/self/exe, links
// resolved) into buffer, terminated. B_BAD_VALUE for a null or empty buffer,
// B_NAME_TOO_LONG when the path does not fit.
status_t get_program_image_path(char* buffer, size_t size);
