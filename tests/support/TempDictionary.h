#pragma once

// Set-up shared by the tests that work on files: a temporary folder that is
// removed at the end, the program's alerts captured instead of shown, and
// small dictionaries built (and opened) inside the test.
//
// Header-only; each test executable has one list of captured alerts. All of
// it runs on the test's own thread.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dictionary/DictBuilder.h"
#include "dictionary/DictStore.h"
#include "kit/app/ProgramAlert.h"
#include "kit/support/Autolock.h"

// A folder "/tmp/<prefix>-XXXXXX" made for the test and removed with
// everything in it when the object goes. When it cannot be made the test
// fails, Path() is empty and nothing is removed.
class TempFolder {
public:
	explicit TempFolder(const char* prefix)
	{
		std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
		if (mkdtemp(pattern.data()) != nullptr)
			fPath = pattern;
		else
			ADD_FAILURE() << "cannot make a temporary folder " << pattern;
	}

	~TempFolder()
	{
		if (fPath.empty())
			return;
		std::error_code ignored;
		std::filesystem::remove_all(fPath, ignored);
	}

	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;

	const std::string& Path() const { return fPath; }
	std::string PathOf(const std::string& name) const { return fPath + "/" + name; }

private:
	std::string fPath;
};

// The alerts shown while an AlertCapture was installed, oldest first.
inline std::vector<std::string>& CapturedAlerts()
{
	static std::vector<std::string> alerts;
	return alerts;
}

inline void CaptureAlert(const char* text)
{
	CapturedAlerts().push_back(text);
}

// Clears the captured alerts and routes every alert to them; puts the
// previous alert function back when it goes.
class AlertCapture {
public:
	AlertCapture()
	{
		CapturedAlerts().clear();
		fPrevious = SetAlertFunction(CaptureAlert);
	}
	~AlertCapture() { SetAlertFunction(fPrevious); }

	AlertCapture(const AlertCapture&) = delete;
	AlertCapture& operator=(const AlertCapture&) = delete;

private:
	alert_function fPrevious = nullptr;
};

// Builds `words` into a dictionary file at `path`; a failure fails the test
// with the builder's message. The result is for tests that look at what the
// builder rejected.
inline bool BuildTestDictionary(const std::string& path, const std::vector<std::string>& words,
	DictBuildResult* result = nullptr)
{
	DictBuildResult local;
	std::string message;
	BAutolock lock(DictStoreLock);
	status_t status = BuildDictionaryFile(path.c_str(), words, result != nullptr ? result : &local, &message);
	EXPECT_EQ(status, B_OK) << message;
	return status == B_OK;
}

// Opens the dictionary file at `path`; a failure fails the test.
inline bool OpenTestDictionary(const std::string& path, dict_access access)
{
	BAutolock lock(DictStoreLock);
	int32 error = 0;
	dict_open_status status = DictOpenFile(path.c_str(), access, &error);
	EXPECT_EQ(status, DICT_OPEN_OK) << path;
	return status == DICT_OPEN_OK;
}

// A dictionary of the given words in its own temporary folder, opened for
// the life of the object; closed and removed when it goes.
class TempDictionary {
public:
	TempDictionary(const std::vector<std::string>& words, const char* prefix, dict_access access)
		:
		fFolder(prefix),
		fPath(fFolder.PathOf("fixture.lxqd")),
		fAccess(access)
	{
		if (!fFolder.Path().empty() && BuildTestDictionary(fPath, words))
			Reopen();
	}

	~TempDictionary()
	{
		BAutolock lock(DictStoreLock);
		DictClose();
	}

	TempDictionary(const TempDictionary&) = delete;
	TempDictionary& operator=(const TempDictionary&) = delete;

	// Opens the dictionary again (after a test, or the fatal path, closed it).
	void Reopen() { OpenTestDictionary(fPath, fAccess); }

	const std::string& Path() const { return fPath; }

private:
	TempFolder fFolder;
	std::string fPath;
	dict_access fAccess;
};
