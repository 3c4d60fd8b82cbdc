#pragma once

// How a Textport server is found: its executable carries the attribute
// "TextportServer" (int32 1), indexed on its volume so that clients find it
// by a query, with "Menu String Count" (int32) and "Menu String 0" (string),
// the text a client shows in its menu for the server.

#include <string>
#include <sys/types.h>
#include <vector>

#include "kit/support/SupportDefs.h"

class BVolume;
struct entry_ref;

// Writes the marks on this application's own executable, once: the index
// when the volume lacks it, "TextportServer" when the index had to be made
// or the attribute is missing, the menu strings when the file has no count.
// A volume where the index can be neither found nor made is reported with
// an alert and gets no marks.
void RegisterTextportServer();
// The same marks on the executable `ref`.
void RegisterTextportServerFile(const entry_ref& ref);

// Makes sure the volume has the index "TextportServer"; *created tells
// whether it had to be made. B_OK or the platform's error.
status_t EnsureServerIndex(const BVolume& volume, bool* created);

struct TextportServerInfo {
	std::string path; // the server's executable
	std::string menuString; // "Menu String 0", UTF-8
};

// The servers of every volume with indices, found by a query on
// "TextportServer": files that carry the attribute with the value 1 and a
// menu string.
std::vector<TextportServerInfo> FindTextportServers();
