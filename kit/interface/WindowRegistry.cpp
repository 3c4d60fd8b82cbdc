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

// The registry outlives every window: it is made on first use and never
// destroyed, so a window whose thread ends while the process exits (after
// static destructors have begun) still finds it whole.
struct Registry {
	std::mutex lock;
	std::vector<Entry> windows;
	std::vector<Entry> modals; // shown modal windows, oldest first
	std::vector<Span> spans; // modal windows gone from modals, oldest first
};

Registry& State()
{
	static Registry* registry = new Registry;
	return *registry;
}

// Takes `window` out of the shown modals, remembering its span. Caller
// holds the registry's lock.
void EndModal(const BWindow* window)
{
	for (auto it = State().modals.begin(); it != State().modals.end(); ++it) {
		if (it->window == window) {
			State().spans.push_back(Span{window, it->shown, system_time()});
			State().modals.erase(it);
			break;
		}
	}
	if (State().spans.size() > kMaxSpans)
		State().spans.erase(State().spans.begin());
}

} // namespace

namespace WindowRegistry {

void Add(BWindow* window)
{
	BMessenger messenger(window);
	std::lock_guard<std::mutex> lock(State().lock);
	State().windows.push_back(Entry{window, messenger, 0});
}

void Remove(BWindow* window)
{
	std::lock_guard<std::mutex> lock(State().lock);
	auto same = [window](const Entry& e) { return e.window == window; };
	State().windows.erase(std::remove_if(State().windows.begin(), State().windows.end(), same), State().windows.end());
	EndModal(window);
}

std::vector<BMessenger> Windows()
{
	std::lock_guard<std::mutex> lock(State().lock);
	std::vector<BMessenger> list;
	for (const Entry& e : State().windows)
		list.push_back(e.messenger);
	return list;
}

void ModalShown(BWindow* window, int32 displayId)
{
	std::lock_guard<std::mutex> lock(State().lock);
	EndModal(window);
	State().modals.push_back(Entry{window, BMessenger(), displayId, system_time()});
}

void ModalHidden(BWindow* window)
{
	std::lock_guard<std::mutex> lock(State().lock);
	EndModal(window);
}

BWindow* InputModal(int32* displayId)
{
	std::lock_guard<std::mutex> lock(State().lock);
	if (State().modals.empty())
		return nullptr;
	if (displayId != nullptr)
		*displayId = State().modals.back().displayId;
	return State().modals.back().window;
}

bool InputBlockedAt(const BWindow* window, bigtime_t when)
{
	std::lock_guard<std::mutex> lock(State().lock);
	for (const Span& span : State().spans) {
		if (span.window != window && span.shown <= when && when <= span.hidden)
			return true;
	}
	return false;
}

} // namespace WindowRegistry
