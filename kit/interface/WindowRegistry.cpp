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
void EndModal(Registry& registry, const BWindow* window)
{
	auto found = std::find_if(registry.modals.begin(), registry.modals.end(),
		[window](const Entry& e) { return e.window == window; });
	if (found != registry.modals.end()) {
		registry.spans.push_back(Span{window, found->shown, system_time()});
		registry.modals.erase(found);
	}
	if (registry.spans.size() > kMaxSpans)
		registry.spans.erase(registry.spans.begin());
}

} // namespace

namespace WindowRegistry {

void Add(BWindow* window)
{
	BMessenger messenger(window);
	Registry& registry = State();
	std::lock_guard<std::mutex> lock(registry.lock);
	registry.windows.push_back(Entry{window, messenger, 0});
}

void Remove(BWindow* window)
{
	Registry& registry = State();
	std::lock_guard<std::mutex> lock(registry.lock);
	std::erase_if(registry.windows, [window](const Entry& e) { return e.window == window; });
	EndModal(registry, window);
}

std::vector<BMessenger> Windows()
{
	Registry& registry = State();
	std::lock_guard<std::mutex> lock(registry.lock);
	std::vector<BMessenger> list;
	for (const Entry& e : registry.windows)
		list.push_back(e.messenger);
	return list;
}

void ModalShown(BWindow* window, int32 displayId)
{
	Registry& registry = State();
	std::lock_guard<std::mutex> lock(registry.lock);
	EndModal(registry, window);
	registry.modals.push_back(Entry{window, BMessenger(), displayId, system_time()});
}

void ModalHidden(BWindow* window)
{
	Registry& registry = State();
	std::lock_guard<std::mutex> lock(registry.lock);
	EndModal(registry, window);
}

BWindow* InputModal(int32* displayId)
{
	Registry& registry = State();
	std::lock_guard<std::mutex> lock(registry.lock);
	if (registry.modals.empty())
		return nullptr;
	if (displayId != nullptr)
		*displayId = registry.modals.back().displayId;
	return registry.modals.back().window;
}

bool InputBlockedAt(const BWindow* window, bigtime_t when)
{
	Registry& registry = State();
	std::lock_guard<std::mutex> lock(registry.lock);
	for (const Span& span : registry.spans) {
		if (span.window != window && span.shown <= when && when <= span.hidden)
			return true;
	}
	return false;
}

} // namespace WindowRegistry
