#pragma once

// A personal word list: words the user accepts beyond the dictionary, kept
// in a text file of one UTF-8 word a line. A save merges the words added
// here into the file as it is on disk (another process may have added
// some since it was read), under a lock on a file beside it, and replaces
// the file whole.

#include <set>
#include <string>
#include <unordered_set>

// A set of UTF-8 words that grows only. Beside the words it keeps each one
// uppercased, so that WordSetAccepts answers a word in capitals with one
// lookup instead of uppercasing every word of the set.
class WordSet {
public:
	// False when the word was there already.
	bool Insert(const std::string& word);
	bool Contains(const std::string& word) const { return fWords.count(word) != 0; }
	// Some word of the set is `capitals` once uppercased.
	bool ContainsUppercased(const std::string& capitals) const { return fUppercased.count(capitals) != 0; }
	const std::set<std::string>& Words() const { return fWords; }

private:
	std::set<std::string> fWords;
	std::unordered_set<std::string> fUppercased;
};

// True when `words` accepts `word`: the word itself is there, or a word
// written all in lower case that `word` is a capitalisation of, or
// `word` is in capitals and a word of the list is too once uppercased.
bool WordSetAccepts(const WordSet& words, const std::string& word);

// The word with every letter lowercased (Mac Roman's case pairs).
std::string LowercaseWord(const std::string& utf8);

class PersonalWords {
public:
	// An empty path: a list kept in memory only (Load and Save do nothing).
	explicit PersonalWords(std::string path);

	// Reads the file; a missing file is an empty list. False, with the
	// reason in `error`, when it exists and cannot be read.
	bool Load(std::string* error);

	void Add(const std::string& word);
	bool Accepts(const std::string& word) const { return WordSetAccepts(fWords, word); }
	bool HasUnsavedWords() const { return !fAdded.empty(); }

	// Merges and writes the file; false, with the reason, when it could not
	// be written (the words stay to be saved again).
	bool Save(std::string* error);

	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
	WordSet fWords;
	std::set<std::string> fAdded;
};
