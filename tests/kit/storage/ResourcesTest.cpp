#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/storage/File.h"
#include "kit/storage/ResourceArchive.h"
#include "kit/storage/Resources.h"

namespace {

const type_code kPictureType = FourCC("PICT");

std::string ReadWhole(const char* path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The section header of the resource section in a 64-bit little-endian
// image, or null.
Elf64_Shdr* ResourceSection(std::string& image)
{
	auto* header = reinterpret_cast<Elf64_Ehdr*>(image.data());
	auto* sections = reinterpret_cast<Elf64_Shdr*>(image.data() + header->e_shoff);
	const char* names = image.data() + sections[header->e_shstrndx].sh_offset;
	for (int i = 0; i < header->e_shnum; i++) {
		if (strcmp(names + sections[i].sh_name, ".lxq_resources") == 0)
			return &sections[i];
	}
	return nullptr;
}

status_t StatusOfImage(const std::string& image)
{
	MemoryResourceSource source(image.data(), image.size());
	ResourceArchive archive;
	return archive.SetTo(source);
}

TEST(ResourcesTest, ProgramReadsItsOwnResources)
{
	int result = system(LXQ_RESOURCE_PROBE);
	ASSERT_TRUE(WIFEXITED(result));
	EXPECT_EQ(WEXITSTATUS(result), 0);
}

TEST(ResourcesTest, ResourcesOfAnExecutable)
{
	BFile file(LXQ_RESOURCE_PROBE, B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BResources resources(&file);
	ASSERT_EQ(resources.InitCheck(), B_OK);
	file.Unset(); // the resources keep their own handle

	std::string picture = ReadWhole(LXQ_PROBE_PICTURE);
	ASSERT_FALSE(picture.empty());
	const char* name = nullptr;
	size_t size = 0;
	ASSERT_TRUE(resources.GetResourceInfo(kPictureType, 0, &name, &size));
	EXPECT_STREQ(name, "logo");
	EXPECT_EQ(size, picture.size());

	const void* loaded = resources.LoadResource(kPictureType, 0, &size);
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(std::string(static_cast<const char*>(loaded), size), picture);
	EXPECT_EQ(resources.LoadResource(kPictureType, 0, nullptr), loaded); // loaded once, kept

	std::string tail(4, '\0');
	ASSERT_EQ(resources.ReadResource(kPictureType, 0, tail.data(), 6, 4), B_OK);
	EXPECT_EQ(tail, picture.substr(6, 4));
	EXPECT_EQ(resources.ReadResource(kPictureType, 0, tail.data(), off_t(picture.size()) + 1, 1), B_BAD_VALUE);
	EXPECT_EQ(resources.ReadResource(kPictureType, 7, tail.data(), 0, 1), B_ENTRY_NOT_FOUND);

	int32 id = -1;
	ASSERT_TRUE(resources.GetResourceInfo(B_MIME_STRING_TYPE, "BEOS:APP_SIG", &id, &size));
	EXPECT_EQ(id, 1);
	EXPECT_STREQ(static_cast<const char*>(resources.LoadResource(B_MIME_STRING_TYPE, "BEOS:APP_SIG", nullptr)),
		"application/x-vnd.Test-Probe");
	type_code type = 0;
	EXPECT_TRUE(resources.GetResourceInfo(int32(1), &type, &id, &name, &size));
	EXPECT_FALSE(resources.GetResourceInfo(int32(2), &type, &id, &name, &size));
	EXPECT_FALSE(resources.HasResource(kPictureType, 1));
	EXPECT_EQ(resources.LoadResource(kPictureType, 1, &size), nullptr);
}

TEST(ResourcesTest, ImageWithoutResourcesHasNone)
{
	BFile self("/proc/self/exe", B_READ_ONLY);
	BResources resources(&self);
	EXPECT_EQ(resources.InitCheck(), B_OK);
	EXPECT_FALSE(resources.HasResource(kPictureType, 0));
	EXPECT_EQ(BResources(nullptr).InitCheck(), B_BAD_VALUE);
}

TEST(ResourcesTest, DamagedImagesGiveAnError)
{
	const std::string good = ReadWhole(LXQ_RESOURCE_PROBE);
	ASSERT_EQ(StatusOfImage(good), B_OK);
	std::string probe = good;
	ASSERT_NE(ResourceSection(probe), nullptr);

	struct Case {
		const char* what;
		void (*damage)(std::string& image);
	};
	const Case cases[] = {
		{"truncated to its header", [](std::string& image) { image.resize(40); }},
		{"truncated before the section table",
			[](std::string& image) {
				image.resize(reinterpret_cast<Elf64_Ehdr*>(image.data())->e_shoff + 10);
			}},
		{"section past the end",
			[](std::string& image) { ResourceSection(image)->sh_offset = image.size() + 100; }},
		{"section size past the end",
			[](std::string& image) { ResourceSection(image)->sh_size = image.size(); }},
		{"section table past the end",
			[](std::string& image) { reinterpret_cast<Elf64_Ehdr*>(image.data())->e_shoff = image.size() - 8; }},
		{"names index out of range",
			[](std::string& image) { reinterpret_cast<Elf64_Ehdr*>(image.data())->e_shstrndx = 0xfff0; }},
		{"short section headers",
			[](std::string& image) { reinterpret_cast<Elf64_Ehdr*>(image.data())->e_shentsize = 12; }},
		{"entry data past the archive",
			[](std::string& image) {
				char* entry = image.data() + ResourceSection(image)->sh_offset + 16;
				entry[16] = char(0x7f); // data offset's top byte
			}},
		{"entry count too large",
			[](std::string& image) {
				char* archive = image.data() + ResourceSection(image)->sh_offset;
				archive[8] = char(0x10);
			}},
		{"bad archive magic",
			[](std::string& image) { image[ResourceSection(image)->sh_offset] = 'X'; }},
		{"not an ELF image", [](std::string& image) { image = "just some text, long enough to be read"; }},
	};
	for (const Case& c : cases) {
		std::string image = good;
		c.damage(image);
		EXPECT_EQ(StatusOfImage(image), B_BAD_DATA) << c.what;
	}

	// The same through a file: BResources reports it too.
	std::string path = std::filesystem::temp_directory_path() / ("kit-damaged-" + std::to_string(getpid()));
	std::string image = good;
	ResourceSection(image)->sh_offset = image.size() + 100;
	std::ofstream(path, std::ios::binary) << image;
	BFile damaged(path.c_str(), B_READ_ONLY);
	BResources resources(&damaged);
	EXPECT_EQ(resources.InitCheck(), B_BAD_DATA);
	EXPECT_FALSE(resources.HasResource(kPictureType, 0));
	EXPECT_EQ(resources.LoadResource(kPictureType, 0, nullptr), nullptr);
	unlink(path.c_str());
}

} // namespace
