#pragma once

// The process's windows, for the modal rule and the test driver. The lists
// hold messengers and, for comparisons only, pointers: nothing here is
// dereferenced, so a window may go away at any time.

#include <vector>

#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"

class BWindow;

namespace WindowRegistry {

void Add(BWindow* window);
void Remove(BWindow* window);
std::vector<BMessenger> Windows(); // in the order they were made

// A modal window joins the list while it is shown; the last one shown takes
// the program's input.
void ModalShown(BWindow* window, int32 displayId);
void ModalHidden(BWindow* window);
// The modal window that takes the input, or null; its display id in *displayId.
BWindow* InputModal(int32* displayId);
// Whether input made at `when` (system_time) fell while a modal window other
// than `window` took the input and that modal has gone since. A window that
// was busy (say, in an alert's Go) handles such input only after the modal
// has gone, and must drop it all the same.
bool InputBlockedAt(const BWindow* window, bigtime_t when);

} // namespace WindowRegistry
