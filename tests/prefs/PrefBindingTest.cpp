#include <sstream>
#include <string>
#include <vector>

#include "prefs/PrefBinding.h"
#include "tests/prefs/PrefsTestSupport.h"

// Binding is decided once per process, so each case runs a probe program of
// its own (BindProbe.cpp, InterposeProbe.cpp) and reads what it printed.

namespace {

std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

int CountLines(const std::vector<std::string>& lines, const std::string& wanted)
{
	int count = 0;
	for (const std::string& line : lines)
		count += line == wanted;
	return count;
}

int CountPrefixed(const std::vector<std::string>& lines, const std::string& prefix)
{
	int count = 0;
	for (const std::string& line : lines)
		count += line.compare(0, prefix.size(), prefix) == 0;
	return count;
}

class PrefBindingTest : public testing::Test {
protected:
	// Runs the binding probe with LIBRARY_PATH set (or, for null, unset).
	int RunBindProbe(const char* libraryPath, std::vector<std::string>* lines)
	{
		std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + fSettings.Path() + "/user",
			"KIT_COMMON_SETTINGS_DIR=" + fSettings.Path() + "/common"};
		environment.push_back(libraryPath != nullptr ? std::string("LIBRARY_PATH=") + libraryPath : "LIBRARY_PATH");
		std::string output;
		int code = RunProgram(BuiltFile("tests/prefs_bind_probe"), {}, environment, &output);
		*lines = Lines(output);
		fLastOutput = output;
		return code;
	}

	ScratchSettings fSettings;
	std::string fLastOutput;
};

} // namespace

TEST_F(PrefBindingTest, LibraryWithAllFunctionsReceivesEveryCall)
{
	// The first folder has no library; "%A/" is the probe's own folder.
	std::vector<std::string> lines;
	ASSERT_EQ(RunBindProbe("/nonexistent/lib:%A/fakeprefs/full", &lines), 0) << fLastOutput;
	for (const char* name : kPrefFunctionNames)
		EXPECT_GE(CountLines(lines, std::string("fake ") + name), 1) << name << " was not handed to the library";
	EXPECT_EQ(CountLines(lines, "own apps 0"), 1);
}

TEST_F(PrefBindingTest, LibraryWithoutListenIsNamedOnceAndNeverCalled)
{
	std::vector<std::string> lines;
	ASSERT_EQ(RunBindProbe("%A/fakeprefs/nolisten", &lines), 0) << fLastOutput;
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines.front(), "PREFListen");
	EXPECT_EQ(CountLines(lines, "PREFListen"), 1);
	EXPECT_EQ(CountPrefixed(lines, "fake "), 0);
	EXPECT_EQ(CountLines(lines, "own apps 1"), 1);
}

TEST_F(PrefBindingTest, WithoutLibraryTheOwnImplementationServes)
{
	std::vector<std::string> lines;
	ASSERT_EQ(RunBindProbe(nullptr, &lines), 0) << fLastOutput;
	EXPECT_EQ(CountPrefixed(lines, "call "), kPrefFunctionCount);
	EXPECT_EQ(CountLines(lines, "own apps 1"), 1);
	ASSERT_EQ(RunBindProbe("/nonexistent:%A/nothing-here", &lines), 0) << fLastOutput;
	EXPECT_EQ(CountLines(lines, "own apps 1"), 1);
}

TEST_F(PrefBindingTest, BuiltLibraryServesTheProgram)
{
	std::vector<std::string> lines;
	ASSERT_EQ(RunBindProbe(BuiltFile("lib").c_str(), &lines), 0) << fLastOutput;
	EXPECT_EQ(CountLines(lines, "own apps 0"), 1) << fLastOutput;
}

TEST_F(PrefBindingTest, BuiltLibraryKeepsItsCallsToItselfInside)
{
	std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + fSettings.Path() + "/user", "LIBRARY_PATH"};
	std::string output;
	EXPECT_EQ(RunProgram(BuiltFile("tests/prefs_interpose_probe"), {BuiltFile("lib/libprefs.so")}, environment,
				  &output),
		0)
		<< output;
	EXPECT_EQ(CountPrefixed(Lines(output), "fake "), 0) << output;

	// The same component linked without -Bsymbolic calls the program's copies.
	EXPECT_NE(RunProgram(BuiltFile("tests/prefs_interpose_probe"), {BuiltFile("tests/interposable/libprefs.so")},
				  environment, &output),
		0);
	EXPECT_GE(CountPrefixed(Lines(output), "fake PREFBeginTransaction"), 1) << output;
}

TEST(PrefAppDirectory, IsTheExecutablesFolderWithASlash)
{
	char folder[1024];
	ASSERT_EQ(AppDirectory(folder, sizeof(folder)), B_OK);
	std::string expected = BuiltFile("tests/");
	char real[4096];
	ASSERT_NE(realpath(BuiltFile("tests").c_str(), real), nullptr);
	EXPECT_EQ(std::string(folder), std::string(real) + "/");
	char tiny[4];
	ASSERT_EQ(AppDirectory(tiny, sizeof(tiny)), B_OK);
	EXPECT_EQ(std::string(tiny).size(), 3u);
	EXPECT_EQ(AppDirectory(folder, 0), B_BAD_VALUE);
}
