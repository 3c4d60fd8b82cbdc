#pragma once

// The spelling dialog's own commands, and the codes other parts of the
// program send it. Small numbers are the dialog's commands; four-character
// codes are built with the first character in the most significant byte.

#include "kit/support/SupportDefs.h"

enum : uint32 {
	MSG_SKIP = 1,
	MSG_REPLACE = 2,
	MSG_SKIP_ALL = 3,
	MSG_REPLACE_ALL = 4,
	MSG_VIEW_DICTIONARY = 5,
	MSG_VIEW_GUESSES = 6,
	MSG_CHECK_TEXT_FILE = 7,
	MSG_ADD_WORD = 8,
	MSG_DELETE_WORD = 9,
	MSG_GUESS_SELECTED = 1000, // int32 "index"
	MSG_GUESS_INVOKED = 1001,
	MSG_DICT_SELECTED = 1002, // bool "isSelected", pointer "source", int32 "index"
	MSG_DICT_INVOKED = 1003, // pointer "source", int32 "index"
	MSG_CHECK_CLIPBOARD = 2000,
	MSG_PREFERENCES = 2001,
	MSG_DONE = 2002,
	MSG_ENABLE_DECISIONS = 3000,
	// MSG_RESET_DIALOG (3001) is the check run's (checking/CheckRun.h).
	MSG_DICT_LOOKUP = 4000, // string "str" (Mac Roman), int16 "wild"
	MSG_SHOW_GUESSES = 5000,
	MSG_SHOW_DICTIONARY = 5001,
	MSG_REPLACE_EDITED = FourCC("KBrs"),
	MSG_PROBLEM_TYPE = FourCC("PTTx"), // int16 "errType", int16 "isDouble"

	// From the presentation of a problem on the application's thread, which
	// posts what it would otherwise set under the window's lock:
	// the context: string "text" (UTF-8), int32 "start" and "end" (offsets
	// into "text");
	MSG_SHOW_CONTEXT = 3100,
	// the question: string "question" (Mac Roman), bool "addWord", and,
	// when the problem comes with one, string "correction" (Mac Roman).
	MSG_SET_QUESTION = 3101,
	// the client of a Textport session shows the word itself: the context
	// area goes out of view;
	MSG_HIDE_CONTEXT = 3102,
	// a Textport session has started, or a later launch of the program
	// handed its request over: the dialog comes to the front.
	MSG_SESSION_STARTED = 3103,
};

// The height at which the window shows everything above the context area.
constexpr float CONTEXT_HIDDEN_HEIGHT = 218;
