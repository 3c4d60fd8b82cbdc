#pragma once

// What the spelling dialog's guess list holds, shared by the dialog's views.
// Read and written on the dialog window's thread, or by a thread that holds
// the window's lock.

// The list has been filled for the current questioned word.
extern bool guessListFilled;
// At least one guess has been added since the list was last emptied.
extern bool guessListHasRows;
