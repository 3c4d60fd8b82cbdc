#include "tools/lxq/PersonalWords.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

#include "dictionary/CharacterTables.h"
#include "kit/storage/SafeFileWriter.h"
#include "kit/support/Errors.h"
#include "kit/support/MacRoman.h"

namespace {

std::string MapLetters(const std::string& utf8, uint8 (*map)(uint8))
{
	std::string macRoman;
	if (Utf8ToMacRoman(utf8, &macRoman)) {
		for (char& c : macRoman)
			c = char(map(uint8(c)));
		return MacRomanToUtf8(macRoman);
	}
	// Characters Mac Roman lacks stay; ASCII letters still change.
	std::string mapped = utf8;
	for (char& c : mapped) {
		if (uint8(c) < 0x80)
			c = char(map(uint8(c)));
	}
	return mapped;
}

std::string UppercaseWord(const std::string& utf8)
{
	return MapLetters(utf8, ToUpperByte);
}

// Reads the words of `path` into `words`; a missing file adds none.
bool ReadWords(const std::string& path, std::set<std::string>* words, std::string* error)
{
	std::ifstream in(path, std::ios::binary);
	if (!in) {
		if (errno == ENOENT)
			return true;
		*error = path + ": " + strerror(errno);
		return false;
	}
	std::string line;
	while (std::getline(in, line)) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (!line.empty())
			words->insert(line);
	}
	if (in.bad()) {
		*error = path + ": " + strerror(errno);
		return false;
	}
	return true;
}

// The lock beside the list: ".NAME.lock" in its folder.
std::string LockPath(const std::string& path)
{
	size_t slash = path.rfind('/');
	std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	return folder + "/." + name + ".lock";
}

} // namespace

std::string LowercaseWord(const std::string& utf8)
{
	return MapLetters(utf8, ToLowerByte);
}

bool WordSet::Insert(const std::string& word)
{
	if (!fWords.insert(word).second)
		return false;
	fUppercased.insert(UppercaseWord(word));
	return true;
}

bool WordSetAccepts(const WordSet& words, const std::string& word)
{
	if (words.Contains(word))
		return true;
	const std::string lower = LowercaseWord(word);
	if (words.Contains(lower))
		return true;
	if (UppercaseWord(word) != word)
		return false;
	return words.ContainsUppercased(word);
}

PersonalWords::PersonalWords(std::string path)
	: fPath(std::move(path))
{
}

bool PersonalWords::Load(std::string* error)
{
	if (fPath.empty())
		return true;
	std::set<std::string> read;
	if (!ReadWords(fPath, &read, error))
		return false;
	for (const std::string& word : read)
		fWords.Insert(word);
	return true;
}

void PersonalWords::Add(const std::string& word)
{
	if (word.empty() || word.find('\n') != std::string::npos)
		return;
	if (fWords.Insert(word))
		fAdded.insert(word);
}

bool PersonalWords::Save(std::string* error)
{
	if (fAdded.empty() || fPath.empty()) {
		fAdded.clear();
		return true;
	}
	const std::string lockPath = LockPath(fPath);
	int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (lock < 0) {
		*error = lockPath + ": " + strerror(errno);
		return false;
	}
	while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
	}
	std::set<std::string> merged;
	bool ok = ReadWords(fPath, &merged, error);
	if (ok) {
		merged.insert(fAdded.begin(), fAdded.end());
		std::string text;
		for (const std::string& word : merged)
			text += word + "\n";
		status_t status = ReplaceFileContents(fPath.c_str(), text.data(), text.size());
		if (status != B_OK) {
			*error = fPath + ": " + strerror_status(status);
			ok = false;
		}
	}
	close(lock);
	if (!ok)
		return false;
	for (const std::string& word : merged)
		fWords.Insert(word);
	fAdded.clear();
	return true;
}
