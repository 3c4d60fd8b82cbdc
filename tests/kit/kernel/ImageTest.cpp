#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "kit/kernel/image.h"

namespace {

std::string RealPath(const std::string& path)
{
	char resolved[PATH_MAX];
	return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The add-on's path as the loader reports it: the file's real path.
const std::string kAddOnPath = RealPath(KERNEL_TEST_ADDON);

} // namespace

TEST(AddOns, LoadFindSymbolsAndUnload)
{
	image_id image = load_add_on(KERNEL_TEST_ADDON);
	ASSERT_GT(image, 0) << "could not load " << KERNEL_TEST_ADDON;
	EXPECT_EQ(load_add_on(KERNEL_TEST_ADDON), image) << "a second load is the same image";
	EXPECT_EQ(unload_add_on(image), B_OK);

	void* location = nullptr;
	ASSERT_EQ(get_image_symbol(image, "kernel_test_answer", B_SYMBOL_TYPE_TEXT, &location), B_OK);
	auto answer = reinterpret_cast<int (*)(int)>(location);
	EXPECT_EQ(answer(20), 41);
	ASSERT_EQ(get_image_symbol(image, "kernel_test_counter", B_SYMBOL_TYPE_ANY, &location), B_OK);
	EXPECT_EQ(*static_cast<int*>(location), 17);

	struct {
		const char* name;
		int32 type;
		status_t expected;
	} const cases[] = {
		{"kernel_test_answer", B_SYMBOL_TYPE_ANY, B_OK},
		{"kernel_test_answer", B_SYMBOL_TYPE_DATA, B_MISSING_SYMBOL},
		{"kernel_test_counter", B_SYMBOL_TYPE_DATA, B_OK},
		{"kernel_test_counter", B_SYMBOL_TYPE_TEXT, B_MISSING_SYMBOL},
		{"kernel_test_missing", B_SYMBOL_TYPE_ANY, B_MISSING_SYMBOL},
		// Defined by the C library the add-on needs, not by the add-on.
		{"strlen", B_SYMBOL_TYPE_TEXT, B_MISSING_SYMBOL},
		{"kernel_test_answer", 3, B_BAD_VALUE},
	};
	for (const auto& c : cases) {
		location = nullptr;
		EXPECT_EQ(get_image_symbol(image, c.name, c.type, &location), c.expected)
			<< c.name << " of type " << c.type;
		EXPECT_EQ(location != nullptr, c.expected == B_OK) << c.name;
	}

	ASSERT_EQ(unload_add_on(image), B_OK);
	EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
	EXPECT_EQ(get_image_symbol(image, "kernel_test_answer", B_SYMBOL_TYPE_TEXT, &location),
		B_BAD_IMAGE_ID);
	image_id again = load_add_on(KERNEL_TEST_ADDON);
	EXPECT_GT(again, image) << "ids are not reused";
	EXPECT_EQ(unload_add_on(again), B_OK);
}

TEST(AddOns, FailuresSayWhatWentWrong)
{
	EXPECT_EQ(load_add_on(nullptr), B_BAD_VALUE);
	EXPECT_EQ(load_add_on("/nonexistent/dir/libnothing.so"), B_MISSING_LIBRARY);
	EXPECT_EQ(load_add_on("libkernel-test-nothing.so"), B_MISSING_LIBRARY);
	// A file that exists but is no shared library.
	EXPECT_EQ(load_add_on(KERNEL_TEST_SOURCE_DIR "/CMakeLists.txt"), B_NOT_AN_EXECUTABLE);

	// A plain name is searched the way the loader searches.
	image_id libm = load_add_on("libm.so.6");
	ASSERT_GT(libm, 0);
	void* location = nullptr;
	EXPECT_EQ(get_image_symbol(libm, "cos", B_SYMBOL_TYPE_TEXT, &location), B_OK);
	EXPECT_EQ(unload_add_on(libm), B_OK);
	EXPECT_EQ(get_image_symbol(12345678, "cos", B_SYMBOL_TYPE_TEXT, &location), B_BAD_IMAGE_ID);
}

TEST(Images, ListTheAppFirstThenTheLibrariesAndAddOns)
{
	std::string self = RealPath(KERNEL_TEST_PROGRAM);
	ASSERT_FALSE(self.empty());

	char path[MAXPATHLEN];
	ASSERT_EQ(get_program_image_path(path, sizeof(path)), B_OK);
	EXPECT_EQ(path, self);
	EXPECT_EQ(get_program_image_path(path, 4), B_NAME_TOO_LONG);
	EXPECT_EQ(get_program_image_path(path, 0), B_BAD_VALUE);

	image_id addOn = load_add_on(KERNEL_TEST_ADDON);
	ASSERT_GT(addOn, 0);

	int32 cookie = 0;
	image_info info;
	ASSERT_EQ(get_next_image_info(0, &cookie, &info), B_OK);
	EXPECT_EQ(info.type, B_APP_IMAGE);
	EXPECT_EQ(info.name, self);
	EXPECT_NE(info.text, nullptr);
	image_id appId = info.id;

	int libraries = 0;
	bool sawAddOn = false;
	while (get_next_image_info(getpid(), &cookie, &info) == B_OK) {
		EXPECT_NE(info.type, B_APP_IMAGE) << info.name;
		EXPECT_NE(info.id, appId);
		if (info.type == B_LIBRARY_IMAGE)
			libraries++;
		if (info.id == addOn) {
			sawAddOn = true;
			EXPECT_EQ(info.type, B_ADD_ON_IMAGE);
			EXPECT_EQ(info.name, kAddOnPath);
		}
	}
	EXPECT_GT(libraries, 0) << "the C library at least";
	EXPECT_TRUE(sawAddOn);

	// Ids stay the same from one walk to the next.
	cookie = 0;
	ASSERT_EQ(get_next_image_info(0, &cookie, &info), B_OK);
	EXPECT_EQ(info.id, appId);
	ASSERT_EQ(get_image_info(addOn, &info), B_OK);
	EXPECT_EQ(info.type, B_ADD_ON_IMAGE);

	cookie = 0;
	EXPECT_EQ(get_next_image_info(getpid() + 1, &cookie, &info), B_BAD_TEAM_ID);
	EXPECT_EQ(unload_add_on(addOn), B_OK);
}
