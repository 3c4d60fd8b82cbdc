// lxq_rescomp: builds a resource archive from a manifest.
//
//   lxq_rescomp MANIFEST OUTPUT
//
// The manifest has one resource a line; blank lines and lines starting
// with '#' are skipped:
//   TYPE ID "NAME" SOURCE
// TYPE is a four-character code in single quotes ('PICT') or a number
// (decimal or 0x hex); ID a signed 32-bit decimal number; NAME, in double
// quotes, may be empty and holds no '"'; SOURCE is the rest of the line: a
// file path relative to the manifest's folder, or "=TEXT" for the bytes of
// TEXT followed by a 0 byte.
//
// Archive layout (integers big-endian, offsets from the archive's start):
//   0   4 bytes  magic "LXQR"
//   4   uint32   version, 1
//   8   uint32   entry count n
//   12  uint32   0 (reserved)
//   16  n entries of 24 bytes each:
//         uint32 type code
//         int32  id
//         uint32 name offset
//         uint32 name length (no 0 byte counted; names hold none)
//         uint32 data offset
//         uint32 data size
//   then the names, then the data, each in entry order.
// No type and id pair appears twice. The whole archive stays below 4 GiB.
// lxq_add_resources (cmake/LxqResources.cmake) puts the archive into an
// executable as the section ".lxq_resources"; kit/storage/ResourceArchive
// reads it back.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const size_t kHeaderSize = 16;
const size_t kEntrySize = 24;
const size_t kMaxNameLength = 255;

struct Resource {
	uint32_t type;
	int32_t id;
	std::string name;
	std::string data;
};

void AppendBigEndian32(std::string& out, uint32_t value)
{
	out.push_back(char(value >> 24));
	out.push_back(char(value >> 16));
	out.push_back(char(value >> 8));
	out.push_back(char(value));
}

std::string Trimmed(const std::string& text)
{
	size_t first = text.find_first_not_of(" \t\r");
	if (first == std::string::npos)
		return "";
	size_t last = text.find_last_not_of(" \t\r");
	return text.substr(first, last - first + 1);
}

bool ParseType(const std::string& token, uint32_t* type)
{
	if (token.size() == 6 && token.front() == '\'' && token.back() == '\'') {
		*type = 0;
		for (size_t i = 1; i < 5; i++)
			*type = (*type << 8) | uint8_t(token[i]);
		return true;
	}
	char* end = nullptr;
	errno = 0;
	unsigned long long value = strtoull(token.c_str(), &end, 0);
	if (errno != 0 || end == token.c_str() || *end != '\0' || value > UINT32_MAX)
		return false;
	*type = uint32_t(value);
	return true;
}

bool ParseId(const std::string& token, int32_t* id)
{
	char* end = nullptr;
	errno = 0;
	long long value = strtoll(token.c_str(), &end, 10);
	if (errno != 0 || end == token.c_str() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
		return false;
	*id = int32_t(value);
	return true;
}

bool ReadWholeFile(const std::string& path, std::string* data)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	return !in.bad();
}

// Parses one manifest line into `resource`; a message in `error` when the
// line is not one.
bool ParseLine(const std::string& line, const std::string& folder, Resource* resource, std::string* error)
{
	size_t at = line.find_first_of(" \t");
	size_t nameStart = line.find('"');
	if (at == std::string::npos || nameStart == std::string::npos || nameStart < at) {
		*error = "expected: TYPE ID \"NAME\" SOURCE";
		return false;
	}
	size_t nameEnd = line.find('"', nameStart + 1);
	if (nameEnd == std::string::npos) {
		*error = "unterminated name";
		return false;
	}
	std::string typeToken = line.substr(0, at);
	std::string idToken = Trimmed(line.substr(at, nameStart - at));
	if (!ParseType(typeToken, &resource->type)) {
		*error = "bad type " + typeToken;
		return false;
	}
	if (!ParseId(idToken, &resource->id)) {
		*error = "bad id " + idToken;
		return false;
	}
	resource->name = line.substr(nameStart + 1, nameEnd - nameStart - 1);
	if (resource->name.size() > kMaxNameLength || resource->name.find('\0') != std::string::npos) {
		*error = "name too long";
		return false;
	}
	std::string source = Trimmed(line.substr(nameEnd + 1));
	if (source.empty()) {
		*error = "missing source";
		return false;
	}
	if (source[0] == '=') {
		resource->data = source.substr(1);
		resource->data.push_back('\0');
		return true;
	}
	std::string path = source[0] == '/' ? source : folder + "/" + source;
	if (!ReadWholeFile(path, &resource->data)) {
		*error = "cannot read " + path;
		return false;
	}
	return true;
}

bool BuildArchive(const std::vector<Resource>& resources, std::string* archive)
{
	uint64_t namesSize = 0;
	uint64_t dataSize = 0;
	for (const Resource& resource : resources) {
		namesSize += resource.name.size();
		dataSize += resource.data.size();
	}
	uint64_t tableEnd = kHeaderSize + kEntrySize * uint64_t(resources.size());
	if (tableEnd + namesSize + dataSize > UINT32_MAX)
		return false;

	archive->clear();
	archive->append("LXQR", 4);
	AppendBigEndian32(*archive, 1);
	AppendBigEndian32(*archive, uint32_t(resources.size()));
	AppendBigEndian32(*archive, 0);
	uint32_t nameOffset = uint32_t(tableEnd);
	uint32_t dataOffset = uint32_t(tableEnd + namesSize);
	for (const Resource& resource : resources) {
		AppendBigEndian32(*archive, resource.type);
		AppendBigEndian32(*archive, uint32_t(resource.id));
		AppendBigEndian32(*archive, nameOffset);
		AppendBigEndian32(*archive, uint32_t(resource.name.size()));
		AppendBigEndian32(*archive, dataOffset);
		AppendBigEndian32(*archive, uint32_t(resource.data.size()));
		nameOffset += uint32_t(resource.name.size());
		dataOffset += uint32_t(resource.data.size());
	}
	for (const Resource& resource : resources)
		*archive += resource.name;
	for (const Resource& resource : resources)
		*archive += resource.data;
	return true;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: lxq_rescomp MANIFEST OUTPUT\n");
		return 2;
	}
	std::string manifest = argv[1];
	size_t slash = manifest.rfind('/');
	std::string folder = slash == std::string::npos ? "." : manifest.substr(0, slash);
	std::ifstream in(manifest);
	if (!in) {
		fprintf(stderr, "lxq_rescomp: cannot read %s\n", manifest.c_str());
		return 1;
	}

	std::vector<Resource> resources;
	std::set<std::pair<uint32_t, int32_t>> seen;
	std::string line;
	for (int number = 1; std::getline(in, line); number++) {
		line = Trimmed(line);
		if (line.empty() || line[0] == '#')
			continue;
		Resource resource;
		std::string error;
		if (!ParseLine(line, folder, &resource, &error)) {
			fprintf(stderr, "%s:%d: %s\n", manifest.c_str(), number, error.c_str());
			return 1;
		}
		if (!seen.insert({resource.type, resource.id}).second) {
			fprintf(stderr, "%s:%d: the type and id are used twice\n", manifest.c_str(), number);
			return 1;
		}
		resources.push_back(std::move(resource));
	}

	std::string archive;
	if (!BuildArchive(resources, &archive)) {
		fprintf(stderr, "lxq_rescomp: the resources are too large\n");
		return 1;
	}
	std::string temporary = std::string(argv[2]) + ".tmp";
	{
		std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
		out.write(archive.data(), std::streamsize(archive.size()));
		if (!out) {
			fprintf(stderr, "lxq_rescomp: cannot write %s\n", temporary.c_str());
			return 1;
		}
	}
	if (rename(temporary.c_str(), argv[2]) != 0) {
		fprintf(stderr, "lxq_rescomp: cannot write %s: %s\n", argv[2], strerror(errno));
		return 1;
	}
	return 0;
}
