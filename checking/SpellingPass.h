#pragma once

// The word test and the spelling pass over a chunk's items.
//
// CheckWord is the one test of whether a word is acceptable; the spelling
// pass, the presentation of a problem and the suggestion generator all use
// it. It reads two pieces of process-wide state: the capital flag (whether
// the word under test began with a capital, which the caller sets before
// the call) and the option "CheckCaps"; it sets properNounFound.
//
// Everything here uses the dictionary store: the caller holds DictStoreLock.
// Application thread only (the suggestion generator runs there too).

#include "kit/support/SupportDefs.h"

// The capital flag of the word under test: ITEM_CAPITAL (0x4000) when the
// word began with an upper-case letter (its text holds it lowercased, as
// word extraction stores it), else 0. Callers that change it for a trial
// restore it afterwards.
extern uint16 capitalFlag;

// Set by CheckWord when a lower-case word exists in the dictionary only with
// a capital (and "CheckCaps" is on).
extern bool properNounFound;

// True when the word is unacceptable. `text` is NUL-terminated, at most 255
// bytes, first letter lowercased; it is changed in place: trailing periods,
// commas, semicolons and double quotes are stripped one at a time while the
// word is not found. A rejected word gets its capital back when capitalFlag
// is set; an accepted one is left in the form that was found (its first
// byte as given, or uppercased when only the capitalized form was found,
// or lowercased by the all-capitals trial of the lowercased word).
// DictLastFound afterwards tells whether the last lookup found the word.
bool CheckWord(char* text);

// Looks up an all-capitals word as the first byte followed by the rest
// lowercased ("HELLO" -> "Hello", "hELLO" -> "hello"). Applies only when
// every byte after the first is an upper-case ASCII letter, a digit, an
// apostrophe, a period, a hyphen or 0xCA, and the second byte is an
// upper-case letter or an apostrophe; otherwise not found.
bool AllCapsLookup(const char* text);

// False when the text is made only of digits and . , : - + / (numbers,
// dates and times are never spelling problems). Otherwise true, and the
// first byte is uppercased when capitalFlag is set.
bool NotNumber(char* text);

// The same word twice, as the repeated-word check sees it: same first byte
// after lowercasing, and equal as they stand, or after lowercasing, or after
// lowercasing and removing trailing punctuation from both. False when
// either text is 256 bytes or longer.
bool SameWord(const char* a, const char* b);

// Marks the first word of each pair of neighbouring items that hold the
// same word (ITEM_REPEATED) in the same block, making it a problem. itemTable must be in
// position order; the record after the last one in use is read too.
void FindRepeatedWords();

// The spelling pass over a chunk's items: looks every word up in dictionary
// order, marks the problems and moves them to the front of itemTable in
// document order, setting checkRun.problemCount; then releases the chunk's
// kept block texts and empties the table (itemCount = 0; the records stay).
void SpellingPass();

// The three orders of the item table (not stable). In position and
// presentation order a punctuation finding comes before the word at its
// place, so that no two items of a chunk are ever left in an order that
// depends on the rest of the table.
void SortItemsByDictionary();
void SortItemsByPosition();
void SortItemsForPresentation();
