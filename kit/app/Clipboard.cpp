#include "kit/app/Clipboard.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "kit/support/Autolock.h"

namespace {

constexpr const char* kTextName = "text/plain";
constexpr const char* kSystemName = "system";

// The content of each named clipboard inside the process, as flattened
// messages. Guarded by sStoreLock, which is never held while calling out.
std::mutex sStoreLock;
std::map<std::string, std::vector<char>>& Store()
{
	static auto* store = new std::map<std::string, std::vector<char>>();
	return *store;
}
std::atomic<uint32> sCommits{0};
std::atomic<SystemClipboard*> sSystem{nullptr};

SystemClipboard* DesktopFor(const std::string& name)
{
	return name == kSystemName ? sSystem.load() : nullptr;
}

BClipboard sSystemClipboard(kSystemName);

} // namespace

BClipboard* be_clipboard = &sSystemClipboard;

void SystemClipboard::Install(SystemClipboard* clipboard)
{
	sSystem.store(clipboard);
}

BClipboard::BClipboard(const char* name, bool /*transient*/)
	: fName(name != nullptr ? name : kSystemName)
	, fLock("clipboard")
{
}

BClipboard::~BClipboard() = default;

bool BClipboard::Lock()
{
	if (!fLock.Lock())
		return false;
	// A nested Lock keeps the copy the outer one fetched.
	if (fLock.CountLocks() == 1)
		Fetch();
	return true;
}

void BClipboard::Unlock()
{
	fLock.Unlock();
}

bool BClipboard::IsLocked() const
{
	return fLock.IsLocked();
}

void BClipboard::Fetch()
{
	fData.MakeEmpty();
	fData.what = 0;
	if (SystemClipboard* desktop = DesktopFor(fName)) {
		std::string text = desktop->ReadText();
		if (!text.empty())
			fData.AddData(kTextName, B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
		return;
	}
	std::vector<char> flat;
	{
		std::lock_guard<std::mutex> guard(sStoreLock);
		auto it = Store().find(fName);
		if (it != Store().end())
			flat = it->second;
	}
	if (!flat.empty() && fData.Unflatten(flat.data(), flat.size()) != B_OK)
		fData.MakeEmpty();
}

status_t BClipboard::Clear()
{
	if (!fLock.IsLocked())
		return B_NOT_ALLOWED;
	fData.MakeEmpty();
	fData.what = 0;
	return B_OK;
}

status_t BClipboard::Commit()
{
	if (!fLock.IsLocked())
		return B_NOT_ALLOWED;
	if (SystemClipboard* desktop = DesktopFor(fName)) {
		const void* text = nullptr;
		ssize_t length = 0;
		if (fData.FindData(kTextName, B_MIME_TYPE, &text, &length) != B_OK)
			length = 0;
		desktop->WriteText(std::string(static_cast<const char*>(text), size_t(length)));
	} else {
		std::vector<char> flat(size_t(fData.FlattenedSize()));
		status_t status = fData.Flatten(flat.data(), ssize_t(flat.size()));
		if (status != B_OK)
			return status;
		std::lock_guard<std::mutex> guard(sStoreLock);
		Store()[fName] = std::move(flat);
	}
	sCommits++;
	return B_OK;
}

status_t BClipboard::Revert()
{
	if (!fLock.IsLocked())
		return B_NOT_ALLOWED;
	Fetch();
	return B_OK;
}

BMessage* BClipboard::Data() const
{
	return fLock.IsLocked() ? &fData : nullptr;
}

uint32 BClipboard::LocalCount() const
{
	return sCommits.load();
}
