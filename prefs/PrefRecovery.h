#pragma once

// Loading a set that a program cannot do without (its own settings): a
// damaged file must not keep the program from starting, nor be overwritten
// unseen by the next save.

#include <string>

#include "prefs/Prefs.h"

// Loads the set as PREFLoadSet does. When its file is damaged (cut short, or
// not a set), the file is moved aside to its path + ".damaged", replacing an
// older damaged copy, and the set starts empty: the result is B_OK and
// *damagedCopy names the moved file, so that the caller can tell the user.
// Otherwise *damagedCopy is left empty. With a shared library bound,
// PREFLoadSet's own result is returned, whatever the library does with
// damage.
status_t LoadSetMovingDamageAside(PrefApp* app, const char* setName, bool perUser, PrefSet** outSet,
	std::string* damagedCopy);
