#pragma once

// The process's windows, for the modal rule and the test driver. The lists
// hold messengers and, for comparisons only, pointers: nothing here is
// dereferenced, so a window may go away at any time.

#include <vector>

#include "kit/app/Messenger.h"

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

} // namespace WindowRegistry
