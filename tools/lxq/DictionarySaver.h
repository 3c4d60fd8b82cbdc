#pragma once

// Adds words to a dictionary file away from the caller's thread: one word
// at a time, in the order given, each by a run of `lxq dict add` (the lxq
// program given), the
// store's crash-safe path that holds the file's writer lock, then checked
// by `lxq dict lookup`. A word that does not reach the file is reported
// through the failure function (called on the saver's thread).
//
// Save never waits; Finish (and the destructor) waits for the words given.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class DictionarySaver {
public:
	typedef std::function<void(const std::string& why)> FailureFunction;

	DictionarySaver(std::string program, FailureFunction failed);
	~DictionarySaver();

	DictionarySaver(const DictionarySaver&) = delete;
	DictionarySaver& operator=(const DictionarySaver&) = delete;

	// Any thread.
	void Save(const std::string& path, const std::string& word);
	// Saves what was given, then stops the thread.
	void Finish();

private:
	void Run();
	bool SaveOne(const std::string& path, const std::string& word, std::string* why);

	std::string fProgram;
	FailureFunction fFailed;
	std::mutex fLock;
	std::condition_variable fWake;
	// Guarded by fLock.
	std::deque<std::pair<std::string, std::string>> fWords;
	bool fFinishing = false;
	std::thread fThread;
};
