#pragma once

// find_directory maps the platform's well-known folders to Linux ones:
//   B_USER_DIRECTORY             $HOME (else the password database's home)
//   B_USER_SETTINGS_DIRECTORY    $XDG_CONFIG_HOME when set and absolute,
//   B_USER_CONFIG_DIRECTORY        else $HOME/.config
//   B_USER_DATA_DIRECTORY        $XDG_DATA_HOME when set and absolute,
//                                  else $HOME/.local/share
//   B_USER_CACHE_DIRECTORY       $XDG_CACHE_HOME, else $HOME/.cache
//   B_COMMON_SETTINGS_DIRECTORY  $KIT_COMMON_SETTINGS_DIR when set and
//                                  absolute, else /var/lib/lexiquette-kit/settings
//   B_SYSTEM_TEMP_DIRECTORY      $TMPDIR when set and absolute, else /tmp
//   B_COMMON_TEMP_DIRECTORY        the same
// With `createIt`, missing folders are made: user folders with mode 0700,
// common ones with 0755. An ordinary user usually cannot make the common
// settings folder; that gives the platform error (B_PERMISSION_DENIED).
// The device argument is accepted and ignored: every folder is on the one
// file system tree.

#include <sys/types.h>

#include "kit/support/SupportDefs.h"

class BPath;
class BVolume;

enum directory_which {
	B_USER_DIRECTORY = 3000,
	B_USER_CONFIG_DIRECTORY,
	B_USER_SETTINGS_DIRECTORY,
	B_USER_DATA_DIRECTORY,
	B_USER_CACHE_DIRECTORY,

	B_COMMON_SETTINGS_DIRECTORY = 2000,
	B_COMMON_TEMP_DIRECTORY,

	B_SYSTEM_TEMP_DIRECTORY = 1000,
};

// Writes the folder's path into `path` (`length` bytes with the 0);
// B_NAME_TOO_LONG when it does not fit, B_BAD_VALUE for an unknown folder.
status_t find_directory(directory_which which, dev_t device, bool createIt, char* path, int32 length);
status_t find_directory(directory_which which, BPath* path, bool createIt = false, BVolume* volume = nullptr);
