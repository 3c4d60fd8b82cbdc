#include "kit/interface/WindowRegistry.h"

#include <algorithm>
#include <mutex>

#include "kit/interface/Window.h"

namespace {

struct Entry {
	BWindow* window;
	BMessenger messenger;
	int32 displayId;
};

std::mutex sLock;
std::vector<Entry> sWindows;
std::vector<Entry> sModals; // shown modal windows, oldest first

} // namespace

namespace WindowRegistry {

void Add(BWindow* window)
{
	BMessenger messenger(window);
	std::lock_guard<std::mutex> lock(sLock);
	sWindows.push_back(Entry{window, messenger, 0});
}

void Remove(BWindow* window)
{
	std::lock_guard<std::mutex> lock(sLock);
	auto same = [window](const Entry& e) { return e.window == window; };
	sWindows.erase(std::remove_if(sWindows.begin(), sWindows.end(), same), sWindows.end());
	sModals.erase(std::remove_if(sModals.begin(), sModals.end(), same), sModals.end());
}

std::vector<BMessenger> Windows()
{
	std::lock_guard<std::mutex> lock(sLock);
	std::vector<BMessenger> list;
	for (const Entry& e : sWindows)
		list.push_back(e.messenger);
	return list;
}

void ModalShown(BWindow* window, int32 displayId)
{
	std::lock_guard<std::mutex> lock(sLock);
	auto same = [window](const Entry& e) { return e.window == window; };
	sModals.erase(std::remove_if(sModals.begin(), sModals.end(), same), sModals.end());
	sModals.push_back(Entry{window, BMessenger(), displayId});
}

void ModalHidden(BWindow* window)
{
	std::lock_guard<std::mutex> lock(sLock);
	auto same = [window](const Entry& e) { return e.window == window; };
	sModals.erase(std::remove_if(sModals.begin(), sModals.end(), same), sModals.end());
}

BWindow* InputModal(int32* displayId)
{
	std::lock_guard<std::mutex> lock(sLock);
	if (sModals.empty())
		return nullptr;
	if (displayId != nullptr)
		*displayId = sModals.back().displayId;
	return sModals.back().window;
}

} // namespace WindowRegistry
