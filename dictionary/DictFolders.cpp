#include "dictionary/DictFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dictionary/DictFormat.h"
#include "dictionary/DictHooks.h"
#include "dictionary/DictStore.h"
#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Node.h"
#include "kit/storage/NodeInfo.h"
#include "kit/storage/Path.h"
#include "kit/storage/SafeFileWriter.h"
#include "kit/storage/StorageDefs.h"
#include "kit/support/ByteOrder.h"

namespace {

std::string sUserFolder;

// The type attribute itself: the type the kit would guess from the name
// does not count.
bool HasDictionaryType(const char* path)
{
	BNode node(path);
	char type[B_MIME_TYPE_LENGTH] = {};
	if (node.InitCheck() != B_OK)
		return false;
	ssize_t length = node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof(type) - 1);
	return length > 0 && strcmp(type, kDictionaryFileType) == 0;
}

bool HasDictionaryHeader(const char* path)
{
	int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return false;
	uint8 sector[kSectorSize];
	struct stat st;
	bool whole = fstat(fd, &st) == 0 && pread(fd, sector, sizeof(sector), 0) == ssize_t(sizeof(sector));
	close(fd);
	if (!whole)
		return false;
	DictHeader header = DictHeader::DecodeFrom(sector);
	if (header.dictLanguage <= 0 || header.lastPage > kLastPageLimit)
		return false;
	if (std::any_of(sector + kHeaderSize, sector + kSectorSize, [](uint8 byte) { return byte != 0; }))
		return false;
	int64 end = PageOffset(header.lastPage + 1) + kIndexBlockExtra + header.indexCapacity
		+ 2 * int64(header.lastPage + 1);
	return st.st_size >= end;
}

std::string LastComponent(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool SameFolder(const std::string& a, const std::string& b)
{
	struct stat sa, sb;
	return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The dictionaries of one folder in name order; false when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>* found)
{
	if (folder.empty())
		return false;
	BDirectory directory(folder.c_str());
	if (directory.InitCheck() != B_OK)
		return false;
	std::vector<std::string> paths;
	BEntry entry;
	for (;;) {
		status_t status = directory.GetNextEntry(&entry, false);
		if (status == B_ENTRY_NOT_FOUND)
			break;
		if (status != B_OK) {
			found->insert(found->end(), paths.begin(), paths.end());
			return false;
		}
		std::string path = entry.PathName();
		if (entry.IsFile() && IsDictionaryFile(path.c_str()))
			paths.push_back(path);
	}
	std::sort(paths.begin(), paths.end());
	found->insert(found->end(), paths.begin(), paths.end());
	return true;
}

bool CopyInto(const std::string& source, const std::string& target)
{
	int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
	if (in < 0)
		return false;
	SafeFileWriter writer(target.c_str());
	bool ok = writer.InitCheck() == B_OK;
	char buffer[1 << 16];
	while (ok) {
		ssize_t got = read(in, buffer, sizeof(buffer));
		if (got == 0)
			break;
		ok = got > 0 && writer.Write(buffer, size_t(got)) == B_OK;
	}
	close(in);
	if (!ok || writer.Keep() != B_OK)
		return false;
	// The copy gets its type before it takes the target's name, so that the
	// name never stands for an untyped file.
	std::string temporary = writer.TemporaryPath();
	BNode node(temporary.c_str());
	BNodeInfo info(&node);
	if (node.InitCheck() != B_OK || info.SetType(kDictionaryFileType) != B_OK
		|| chmod(temporary.c_str(), 0644) != 0 || rename(temporary.c_str(), target.c_str()) != 0) {
		unlink(temporary.c_str());
		return false;
	}
	int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (dir >= 0) {
		fsync(dir);
		close(dir);
	}
	return true;
}

// Write permission as the file gives it: a file without write bits counts
// as read-only for every user (root too, who could write it regardless).
bool IsWritable(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

bool MakeFolders(const std::string& folder)
{
	for (size_t at = 1; at <= folder.size(); at++) {
		if (at < folder.size() && folder[at] != '/')
			continue;
		std::string part = folder.substr(0, at);
		if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
			return false;
	}
	return true;
}

} // namespace

void SetDictUserFolder(const char* folder)
{
	sUserFolder = folder != nullptr ? folder : "";
}

std::string DictUserFolder()
{
	if (!sUserFolder.empty())
		return sUserFolder;
	BPath data;
	if (find_directory(B_USER_DATA_DIRECTORY, &data) != B_OK)
		return std::string();
	return std::string(data.Path()) + "/lexiquette/dictionaries";
}

bool IsDictionaryFile(const char* path)
{
	struct stat st;
	if (path == nullptr || lstat(path, &st) != 0 || !S_ISREG(st.st_mode))
		return false;
	return HasDictionaryType(path) || HasDictionaryHeader(path);
}

std::vector<std::string> ListDictionaryFiles(bool* scanFailed)
{
	std::vector<std::string> user;
	ListFolder(DictUserFolder(), &user);
	std::vector<std::string> program;
	bool listed = ListFolder(DictProgramFolder(), &program);
	if (scanFailed != nullptr)
		*scanFailed = !listed;
	std::vector<std::string> all = user;
	std::string userFolder = DictUserFolder();
	for (const std::string& path : program) {
		bool shadowed = std::any_of(user.begin(), user.end(),
			[&](const std::string& mine) { return LastComponent(mine) == LastComponent(path); });
		if (!shadowed || SameFolder(userFolder, DictProgramFolder()))
			all.push_back(path);
	}
	return all;
}

std::string WritableDictionaryFor(const std::string& path)
{
	std::string userFolder = DictUserFolder();
	if (userFolder.empty() || IsWritable(path) || !SameFolder(FolderOf(path), DictProgramFolder())
		|| SameFolder(userFolder, DictProgramFolder()) || !IsDictionaryFile(path.c_str()))
		return path;
	std::string copy = userFolder + "/" + LastComponent(path);
	struct stat st;
	if (lstat(copy.c_str(), &st) == 0)
		return IsDictionaryFile(copy.c_str()) ? copy : path; // never replace a file of the user's
	if (!MakeFolders(userFolder) || !CopyInto(path, copy))
		return path;
	return copy;
}
