#include "kit/interface/WindowRegistry.h"

#include <algorithm>
#include <mutex>

#include "kit/interface/Window.h"

namespace {

struct Entry {
	BWindow* window;
	BMessenger messenger;
	int32 displayId;
	bigtime_t shown = 0; // modals: when the window took the input
};

// A time a modal window took the input, for input handled late.
struct Span {
	const BWindow* window;
	bigtime_t shown;
	bigtime_t hidden;
};

// Enough for any input still queued; older spans are forgotten.
constexpr size_t kMaxSpans = 32;

std::mutex sLock;
std::vector<Entry> sWindows;
std::vector<Entry> sModals; // shown modal windows, oldest first
std::vector<Span> sSpans; // modal windows gone from sModals, oldest first

// Takes `window` out of sModals, remembering its span. Caller holds sLock.
void EndModal(const BWindow* window)
{
	for (auto it = sModals.begin(); it != sModals.end(); ++it) {
		if (it->window == window) {
			sSpans.push_back(Span{window, it->shown, system_time()});
			sModals.erase(it);
			break;
		}
	}
	if (sSpans.size() > kMaxSpans)
		sSpans.erase(sSpans.begin());
}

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
	EndModal(window);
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
	EndModal(window);
	sModals.push_back(Entry{window, BMessenger(), displayId, system_time()});
}

void ModalHidden(BWindow* window)
{
	std::lock_guard<std::mutex> lock(sLock);
	EndModal(window);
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

bool InputBlockedAt(const BWindow* window, bigtime_t when)
{
	std::lock_guard<std::mutex> lock(sLock);
	for (const Span& span : sSpans) {
		if (span.window != window && span.shown <= when && when <= span.hidden)
			return true;
	}
	return false;
}

} // namespace WindowRegistry
