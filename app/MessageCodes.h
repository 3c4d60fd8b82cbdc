#pragma once

// Message codes of the application level. Four-character codes are built
// with the first character in the most significant byte.

#include "kit/support/SupportDefs.h"
#include "textport/TextportProtocol.h" // MSG_TEXTPORT_BATCH, _ABORT, _ENDED

enum : uint32 {
	MSG_STOP = FourCC("Stop"), // spelling dialog (Done) -> application
	MSG_DIALOG_CLOSED = FourCC("AUDy"), // spelling dialog, asked to quit -> application
	MSG_STATUS = FourCC("Stat"), // -> status window: "statmsg"
	MSG_OPEN_URL = FourCC("oURL"), // Info menu, About window: "URL"
	MSG_SPLASH_TICK = 2000, // About window -> itself: "timeleft"
};
