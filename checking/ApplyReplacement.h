#pragma once

// Replaces the presented problem's text (the item's text points at it in
// currentBlockText; its length is that of questionBuffer) with
// `replacement`, in the block text or, for a Textport source, in the
// client's text. The caller holds DictStoreLock.

struct WordItem;

void ApplyReplacement(const char* replacement, WordItem* item);
