#include "kit/kernel/image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// sImageLock guards the add-on table, the ids given to other images and the
// id counter. No loader call runs under it: dlopen and dlclose run the
// library's constructors and destructors under the loader's lock, and those
// may call back into here. A loaded add-on is one dlopen reference held by a
// shared LoadedLibrary; get_image_symbol keeps its own copy while it looks,
// so an unload meanwhile closes the library only after the lookup.

namespace {

// One dlopen reference, closed with the last owner.
struct LoadedLibrary {
	void* handle = nullptr;
	const link_map* map = nullptr;

	~LoadedLibrary() { dlclose(handle); }
};

struct AddOn {
	std::shared_ptr<LoadedLibrary> library;
	int32 loads = 0;
};

std::mutex sImageLock;

// The add-on table is made on first use and never destroyed: an add-on the
// program never unloads stays mapped until the process is gone. Closing it
// among the exit's destructors would unmap code that a thread it started may
// still be running on its way out.
std::map<image_id, AddOn>& AddOns()
{
	static auto* addOns = new std::map<image_id, AddOn>;
	return *addOns;
}
std::map<std::pair<uintptr_t, std::string>, image_id> sOtherImages;
image_id sNextImage = 1;

bool NeedsFile(const char* path)
{
	return strchr(path, '/') != nullptr;
}

status_t LoadFailure(const char* path)
{
	const char* message = dlerror();
	if (NeedsFile(path)) {
		struct stat status;
		if (stat(path, &status) != 0)
			return errno == ENOENT || errno == ENOTDIR ? B_MISSING_LIBRARY : status_for_errno(errno);
	}
	// A library that is not found, or one it needs that is not found.
	if (message != nullptr && strstr(message, "No such file") != nullptr)
		return B_MISSING_LIBRARY;
	return B_NOT_AN_EXECUTABLE;
}

const link_map* MapOf(void* handle)
{
	link_map* map = nullptr;
	if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0)
		return nullptr;
	return map;
}

// What one step of the image walk found, copied out of the loader's callback.
struct ImageStep {
	int32 wanted = 0;
	int32 index = 0;
	bool found = false;
	uintptr_t base = 0;
	std::string name;
	bool isVdso = false;
	void* text = nullptr;
	void* data = nullptr;
	size_t textSize = 0;
	size_t dataSize = 0;
};

int VisitImage(dl_phdr_info* phdr, size_t, void* argument)
{
	auto* step = static_cast<ImageStep*>(argument);
	if (step->index++ != step->wanted)
		return 0;
	step->found = true;
	step->base = phdr->dlpi_addr;
	step->name = phdr->dlpi_name != nullptr ? phdr->dlpi_name : "";
	uintptr_t vdso = getauxval(AT_SYSINFO_EHDR);
	bool firstLoad = true;
	for (ElfW(Half) i = 0; i < phdr->dlpi_phnum; i++) {
		const ElfW(Phdr)& segment = phdr->dlpi_phdr[i];
		if (segment.p_type != PT_LOAD)
			continue;
		void* start = reinterpret_cast<void*>(phdr->dlpi_addr + segment.p_vaddr);
		if (firstLoad && vdso != 0 && reinterpret_cast<uintptr_t>(start) == vdso)
			step->isVdso = true;
		firstLoad = false;
		if ((segment.p_flags & PF_X) != 0 && step->text == nullptr) {
			step->text = start;
			step->textSize = segment.p_memsz;
		} else if ((segment.p_flags & PF_W) != 0 && step->data == nullptr) {
			step->data = start;
			step->dataSize = segment.p_memsz;
		}
	}
	return 1;
}

struct AddressProbe {
	uintptr_t address = 0;
	bool executable = false;
};

int ProbeSegments(dl_phdr_info* phdr, size_t, void* argument)
{
	auto* probe = static_cast<AddressProbe*>(argument);
	for (ElfW(Half) i = 0; i < phdr->dlpi_phnum; i++) {
		const ElfW(Phdr)& segment = phdr->dlpi_phdr[i];
		uintptr_t start = phdr->dlpi_addr + segment.p_vaddr;
		if (segment.p_type == PT_LOAD && probe->address >= start
			&& probe->address - start < segment.p_memsz) {
			probe->executable = (segment.p_flags & PF_X) != 0;
			return 1;
		}
	}
	return 0;
}

// Whether the address lies in code. Thread-local data lies outside every
// image and counts as data.
bool InExecutableSegment(void* address)
{
	AddressProbe probe;
	probe.address = reinterpret_cast<uintptr_t>(address);
	dl_iterate_phdr(ProbeSegments, &probe);
	return probe.executable;
}

// Called with sImageLock held.
image_id AddOnFor(const ImageStep& step)
{
	for (const auto& [id, addOn] : AddOns()) {
		const link_map* map = addOn.library->map;
		if (map != nullptr && map->l_addr == step.base && map->l_name != nullptr
			&& step.name == map->l_name)
			return id;
	}
	return -1;
}

int32 ClampSize(size_t size)
{
	return int32(std::min<size_t>(size, INT32_MAX));
}

} // namespace

image_id load_add_on(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr)
		return LoadFailure(path);
	auto library = std::make_shared<LoadedLibrary>();
	library->handle = handle;
	library->map = MapOf(handle);

	std::unique_lock<std::mutex> guard(sImageLock);
	for (auto& [id, addOn] : AddOns()) {
		if (addOn.library->handle == handle) {
			// Loaded already: count the load, drop the extra reference.
			addOn.loads++;
			guard.unlock();
			library.reset();
			return id;
		}
	}
	if (sNextImage == INT32_MAX) {
		guard.unlock();
		return B_NO_MEMORY;
	}
	image_id id = sNextImage++;
	AddOns()[id] = AddOn{std::move(library), 1};
	return id;
}

status_t unload_add_on(image_id image)
{
	std::shared_ptr<LoadedLibrary> closing;
	std::lock_guard<std::mutex> guard(sImageLock);
	auto it = AddOns().find(image);
	if (it == AddOns().end())
		return B_BAD_IMAGE_ID;
	if (--it->second.loads == 0) {
		closing = std::move(it->second.library);
		AddOns().erase(it);
	}
	// closing is declared before guard, so the library closes unlocked.
	return B_OK;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location)
{
	if (name == nullptr || location == nullptr)
		return B_BAD_VALUE;
	if (symbolType != B_SYMBOL_TYPE_DATA && symbolType != B_SYMBOL_TYPE_TEXT
		&& symbolType != B_SYMBOL_TYPE_ANY)
		return B_BAD_VALUE;

	std::shared_ptr<LoadedLibrary> library;
	{
		std::lock_guard<std::mutex> guard(sImageLock);
		auto it = AddOns().find(image);
		if (it == AddOns().end())
			return B_BAD_IMAGE_ID;
		library = it->second.library;
	}
	dlerror();
	void* address = dlsym(library->handle, name);
	if (address == nullptr)
		return B_MISSING_SYMBOL;

	Dl_info where;
	ElfW(Sym)* symbol = nullptr;
	link_map* owner = nullptr;
	bool known = dladdr1(address, &where, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) != 0;
	if (known)
		dladdr1(address, &where, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP);
	// dlsym also searches the libraries the add-on needs; only the add-on's
	// own symbols count.
	if (known && owner != nullptr && library->map != nullptr && owner != library->map)
		return B_MISSING_SYMBOL;

	bool isText;
	if (known && symbol != nullptr && where.dli_sname != nullptr && strcmp(where.dli_sname, name) == 0) {
		unsigned kind = ELF64_ST_TYPE(symbol->st_info);
		isText = kind == STT_FUNC || kind == STT_GNU_IFUNC
			|| (kind == STT_NOTYPE && InExecutableSegment(address));
	} else {
		// The loader resolved it to another, often local, symbol (an
		// indirect function's implementation, say).
		isText = InExecutableSegment(address);
	}
	if ((symbolType == B_SYMBOL_TYPE_TEXT && !isText) || (symbolType == B_SYMBOL_TYPE_DATA && isText))
		return B_MISSING_SYMBOL;
	*location = address;
	return B_OK;
}

status_t _get_next_image_info(team_id team, int32* cookie, image_info* info, size_t size)
{
	if (cookie == nullptr || info == nullptr || size != sizeof(image_info))
		return B_BAD_VALUE;
	if (team != 0 && team != team_id(getpid()))
		return B_BAD_TEAM_ID;
	if (*cookie < 0)
		return B_BAD_VALUE;

	ImageStep step;
	step.wanted = *cookie;
	dl_iterate_phdr(VisitImage, &step);
	if (!step.found)
		return B_BAD_VALUE;

	memset(info, 0, sizeof(*info));
	info->sequence = *cookie;
	info->init_order = *cookie;
	info->text = step.text;
	info->data = step.data;
	info->text_size = ClampSize(step.textSize);
	info->data_size = ClampSize(step.dataSize);

	std::string name = step.name;
	if (*cookie == 0) {
		// The loader names the executable "".
		info->type = B_APP_IMAGE;
		char path[MAXPATHLEN];
		if (get_program_image_path(path, sizeof(path)) == B_OK)
			name = path;
	} else {
		info->type = step.isVdso ? B_SYSTEM_IMAGE : B_LIBRARY_IMAGE;
	}
	strncpy(info->name, name.c_str(), sizeof(info->name) - 1);

	{
		std::lock_guard<std::mutex> guard(sImageLock);
		image_id addOn = *cookie == 0 ? -1 : AddOnFor(step);
		if (addOn >= 0) {
			info->id = addOn;
			info->type = B_ADD_ON_IMAGE;
		} else {
			auto [it, isNew] = sOtherImages.try_emplace({step.base, step.name}, sNextImage);
			if (isNew)
				sNextImage++;
			info->id = it->second;
		}
	}
	(*cookie)++;
	return B_OK;
}

status_t _get_image_info(image_id image, image_info* info, size_t size)
{
	if (info == nullptr || size != sizeof(image_info))
		return B_BAD_VALUE;
	int32 cookie = 0;
	while (_get_next_image_info(0, &cookie, info, size) == B_OK) {
		if (info->id == image)
			return B_OK;
	}
	return B_BAD_IMAGE_ID;
}

status_t get_program_image_path(char* buffer, size_t size)
{
	if (buffer == nullptr || size == 0)
		return B_BAD_VALUE;
	std::vector<char> path(MAXPATHLEN);
	ssize_t length;
	while (true) {
		length = readlink("/proc/self/exe", path.data(), path.size());
		if (length < 0)
			return status_for_errno(errno);
		if (size_t(length) < path.size())
			break;
		path.resize(path.size() * 2);
	}
	if (size_t(length) >= size)
		return B_NAME_TOO_LONG;
	memcpy(buffer, path.data(), size_t(length));
	buffer[length] = '\0';
	return B_OK;
}
