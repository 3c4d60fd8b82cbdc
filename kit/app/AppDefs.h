#pragma once

// Message codes the kit and its programs share, and the kinds of scripting
// specifiers. Codes are four characters, the first in the most significant
// byte; the values are the platform's, so messages exchanged with other
// programs keep their meaning.

#include "kit/support/SupportDefs.h"

enum : uint32 {
	// Application messages.
	B_ABOUT_REQUESTED = FourCC("_ABR"),
	B_QUIT_REQUESTED = FourCC("_QRQ"),
	B_READY_TO_RUN = FourCC("_RTR"),
	B_REFS_RECEIVED = FourCC("_RRC"),
	B_ARGV_RECEIVED = FourCC("_ARG"),
	B_PULSE = FourCC("_PUL"),
	B_APP_ACTIVATED = FourCC("_ACT"),
	B_CANCEL = FourCC("_CNC"),

	// Replies the kit makes on its own.
	B_NO_REPLY = FourCC("_NRP"),
	B_MESSAGE_NOT_UNDERSTOOD = FourCC("_MNU"),
	B_REPLY = FourCC("_RPL"),

	// Data exchange and archives.
	B_SIMPLE_DATA = FourCC("DATA"),
	B_MIME_DATA = FourCC("MIME"),
	B_ARCHIVED_OBJECT = FourCC("ARCV"),

	// Scripting.
	B_SET_PROPERTY = FourCC("PSET"),
	B_GET_PROPERTY = FourCC("PGET"),
	B_CREATE_PROPERTY = FourCC("PCRT"),
	B_DELETE_PROPERTY = FourCC("PDEL"),
	B_EXECUTE_PROPERTY = FourCC("PEXE"),
	B_COUNT_PROPERTIES = FourCC("PCNT"),
	B_GET_SUPPORTED_SUITES = FourCC("SUIT"),

	// Interface messages.
	B_KEY_DOWN = FourCC("_KYD"),
	B_KEY_UP = FourCC("_KYU"),
	B_MOUSE_DOWN = FourCC("_MDN"),
	B_MOUSE_UP = FourCC("_MUP"),
	B_MOUSE_MOVED = FourCC("_MMV"),
	B_WINDOW_ACTIVATED = FourCC("_ACT"), // the same code as B_APP_ACTIVATED
	B_WINDOW_RESIZED = FourCC("_WRS"),
	B_WINDOW_MOVED = FourCC("_WMV"),
	B_VIEW_RESIZED = FourCC("_VRS"),
	B_VIEW_MOVED = FourCC("_VMV"),
	B_MODIFIERS_CHANGED = FourCC("_MCH"),
	B_MOUSE_WHEEL_CHANGED = FourCC("_MWC"),

	// Editing commands.
	B_CUT = FourCC("CCUT"),
	B_COPY = FourCC("COPY"),
	B_PASTE = FourCC("PSTE"),
	B_SELECT_ALL = FourCC("SALL"),
	B_UNDO = FourCC("UNDO"),
};

// The `what` of a specifier message (see BMessage::AddSpecifier).
enum : int32 {
	B_NO_SPECIFIER = 0,
	B_DIRECT_SPECIFIER = 1,
	B_INDEX_SPECIFIER = 2,
	B_REVERSE_INDEX_SPECIFIER = 3,
	B_RANGE_SPECIFIER = 4,
	B_REVERSE_RANGE_SPECIFIER = 5,
	B_NAME_SPECIFIER = 6,
	B_ID_SPECIFIER = 7,
	B_SPECIFIERS_END = 128,
};
