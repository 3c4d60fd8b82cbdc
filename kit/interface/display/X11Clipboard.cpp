#include "kit/interface/display/X11Clipboard.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "kit/interface/display/OwnedPointers.h"
#include "kit/kernel/OS.h"
#include "kit/support/MacRoman.h"

namespace {

// Largest piece of text put into one property; larger texts go in INCR steps.
constexpr size_t kChunkBytes = 256 * 1024;
// Property reads ask for this many 32-bit units at a time.
constexpr uint32_t kReadUnits = 64 * 1024;
// A text read from another program larger than this is dropped.
constexpr size_t kMostBytes = 256 * 1024 * 1024;
// An INCR transfer to another program without progress for this long ends.
constexpr bigtime_t kTransferBound = 10000000;

using Event = XcbReply<xcb_generic_event_t>;
template <typename T>
using Reply = XcbReply<T>;

std::string Latin1ToUtf8(const std::string& latin1)
{
	std::string out;
	out.reserve(latin1.size());
	for (unsigned char c : latin1) {
		if (c < 0x80) {
			out += char(c);
		} else {
			out += char(0xC0 | (c >> 6));
			out += char(0x80 | (c & 0x3F));
		}
	}
	return out;
}

// Characters Latin-1 lacks become '?'.
std::string Utf8ToLatin1(const std::string& utf8)
{
	std::string out;
	out.reserve(utf8.size());
	size_t offset = 0;
	while (offset < utf8.size()) {
		uint32 codePoint = 0;
		if (!DecodeUtf8(utf8, &offset, &codePoint)) {
			offset++;
			codePoint = '?';
		}
		out += codePoint < 0x100 ? char(codePoint) : '?';
	}
	return out;
}

struct Request {
	enum Kind { kRead, kWrite, kHandOver } kind;
	std::string text;
	bool done = false;
};

// An INCR transfer of our text to another program's window.
struct Transfer {
	xcb_window_t requestor;
	xcb_atom_t property;
	xcb_atom_t type;
	std::string bytes;
	size_t offset = 0;
	bigtime_t lastStep = 0;
};

} // namespace

struct X11Clipboard::State {
	xcb_connection_t* connection = nullptr;
	xcb_window_t window = 0;
	uint8_t xfixesEvent = 0;
	bool hasXfixes = false;
	int wakeRead = -1;
	int wakeWrite = -1;

	xcb_atom_t clipboard = 0, targets = 0, timestamp = 0, utf8 = 0, text = 0, mimeUtf8 = 0, incr = 0, saveTargets = 0,
			   manager = 0, atomPair = 0, nullAtom = 0, readProperty = 0, timeProperty = 0;

	// Shared with the callers, under `lock`.
	std::mutex lock;
	std::condition_variable answered;
	std::deque<std::shared_ptr<Request>> requests;
	bool broken = false;

	// The clipboard thread's own.
	std::string cached; // the clipboard's text as last read or written
	bool cacheValid = false; // no change of owner since it was read
	bool refreshWanted = false;
	uint64_t ownerChanges = 0; // changes of owner to another program reported so far
	bool owning = false;
	std::string owned;
	xcb_timestamp_t ownedSince = 0;
	std::vector<Transfer> transfers;

	xcb_atom_t Atom(const char* name);
	void Run();
	void Wake();
	void Serve(const std::shared_ptr<Request>& request);
	void Handle(xcb_generic_event_t* event);
	void Answer(xcb_selection_request_event_t* event);
	void StepTransfer(xcb_property_notify_event_t* event);
	void ExpireTransfers();
	Event WaitFor(const std::function<bool(xcb_generic_event_t*)>& match, bigtime_t deadline);
	void DrainEvents();
	void CheckOwner();
	void Refresh();
	std::string Fetch();
	bool Convert(xcb_atom_t selection, xcb_atom_t target, bigtime_t deadline, xcb_atom_t* type, std::string* data);
	bool ReadProperty(xcb_atom_t* type, std::string* data);
	void Own(const std::string& text);
	xcb_timestamp_t ServerTime();
	void HandOver();
	void PutProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count,
		const void* data);
};

namespace {

X11Clipboard::State* sState = nullptr; // lives as long as the process

uint8_t EventType(const xcb_generic_event_t* event)
{
	return event->response_type & 0x7f;
}

void HandOverAtExit()
{
	if (sState == nullptr)
		return;
	auto request = std::make_shared<Request>();
	request->kind = Request::kHandOver;
	std::unique_lock<std::mutex> guard(sState->lock);
	if (sState->broken)
		return;
	sState->requests.push_back(request);
	sState->Wake();
	sState->answered.wait_for(guard, std::chrono::microseconds(X11Clipboard::kAnswerBound + 500000),
		[&] { return request->done || sState->broken; });
}

} // namespace

X11Clipboard* X11Clipboard::Connect()
{
	static std::once_flag once;
	static X11Clipboard* clipboard = nullptr;
	std::call_once(once, [] {
		int screenNumber = 0;
		xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
		if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
			if (connection != nullptr)
				xcb_disconnect(connection);
			return;
		}
		xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
		for (int i = 0; i < screenNumber && screens.rem > 0; i++)
			xcb_screen_next(&screens);
		int wake[2];
		if (screens.data == nullptr || pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
			xcb_disconnect(connection);
			return;
		}
		auto* state = new State();
		state->connection = connection;
		state->wakeRead = wake[0];
		state->wakeWrite = wake[1];
		state->window = xcb_generate_id(connection);
		const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
		xcb_create_window(connection, XCB_COPY_FROM_PARENT, state->window, screens.data->root, -10, -10, 1, 1, 0,
			XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
		state->clipboard = state->Atom("CLIPBOARD");
		state->targets = state->Atom("TARGETS");
		state->timestamp = state->Atom("TIMESTAMP");
		state->utf8 = state->Atom("UTF8_STRING");
		state->text = state->Atom("TEXT");
		state->mimeUtf8 = state->Atom("text/plain;charset=utf-8");
		state->incr = state->Atom("INCR");
		state->saveTargets = state->Atom("SAVE_TARGETS");
		state->manager = state->Atom("CLIPBOARD_MANAGER");
		state->atomPair = state->Atom("ATOM_PAIR");
		state->nullAtom = state->Atom("NULL");
		state->readProperty = state->Atom("KIT_CLIPBOARD");
		state->timeProperty = state->Atom("KIT_CLIPBOARD_TIME");

		const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
		if (fixes != nullptr && fixes->present) {
			Reply<xcb_xfixes_query_version_reply_t> version(
				xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
			if (version != nullptr) {
				state->hasXfixes = true;
				state->xfixesEvent = fixes->first_event;
				xcb_xfixes_select_selection_input(connection, state->window, state->clipboard,
					XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
						| XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
						| XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
			}
		}
		xcb_flush(connection);
		state->refreshWanted = true;
		sState = state;
		std::thread(&State::Run, state).detach();
		std::atexit(HandOverAtExit);
		clipboard = new X11Clipboard(state);
	});
	return clipboard;
}

std::string X11Clipboard::ReadText()
{
	auto request = std::make_shared<Request>();
	request->kind = Request::kRead;
	std::unique_lock<std::mutex> guard(fState->lock);
	if (fState->broken)
		return {};
	fState->requests.push_back(request);
	fState->Wake();
	// The clipboard thread bounds every wait; this bound only covers a
	// thread that cannot run at all.
	fState->answered.wait_for(guard, std::chrono::microseconds(4 * kAnswerBound),
		[&] { return request->done || fState->broken; });
	return request->done ? std::move(request->text) : std::string();
}

void X11Clipboard::WriteText(const std::string& text)
{
	auto request = std::make_shared<Request>();
	request->kind = Request::kWrite;
	request->text = text;
	std::unique_lock<std::mutex> guard(fState->lock);
	if (fState->broken)
		return;
	fState->requests.push_back(request);
	fState->Wake();
	fState->answered.wait_for(guard, std::chrono::microseconds(4 * kAnswerBound),
		[&] { return request->done || fState->broken; });
}

xcb_atom_t X11Clipboard::State::Atom(const char* name)
{
	Reply<xcb_intern_atom_reply_t> reply(
		xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr));
	return reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Called with `lock` held.
void X11Clipboard::State::Wake()
{
	const char byte = 1;
	// A full pipe already wakes the thread.
	[[maybe_unused]] ssize_t written = write(wakeWrite, &byte, 1);
}

void X11Clipboard::State::Run()
{
	// All the clipboard's traffic with the X server goes through this thread.
	// The server may go away at any moment (it quits, or the session ends);
	// a write to its closed socket must then fail here like any other lost
	// connection, not end the whole program with SIGPIPE.
	sigset_t pipe;
	sigemptyset(&pipe);
	sigaddset(&pipe, SIGPIPE);
	pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
	for (;;) {
		std::deque<std::shared_ptr<Request>> work;
		{
			std::lock_guard<std::mutex> guard(lock);
			work.swap(requests);
		}
		for (const std::shared_ptr<Request>& request : work) {
			Serve(request);
			std::lock_guard<std::mutex> guard(lock);
			request->done = true;
			answered.notify_all();
		}
		if (refreshWanted)
			Refresh();
		DrainEvents();
		ExpireTransfers();
		xcb_flush(connection);
		if (xcb_connection_has_error(connection) != 0) {
			std::lock_guard<std::mutex> guard(lock);
			broken = true;
			answered.notify_all();
			return;
		}
		if (refreshWanted)
			continue;
		pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wakeRead, POLLIN, 0}};
		const int timeout = transfers.empty() ? -1 : 1000;
		poll(fds, 2, timeout);
		char bytes[64];
		while (read(wakeRead, bytes, sizeof(bytes)) > 0) {
		}
	}
}

void X11Clipboard::State::Serve(const std::shared_ptr<Request>& request)
{
	switch (request->kind) {
		case Request::kRead:
			CheckOwner();
			if (!cacheValid)
				Refresh();
			request->text = cached;
			break;
		case Request::kWrite:
			Own(request->text);
			break;
		case Request::kHandOver:
			HandOver();
			break;
	}
}

// Every change of owner the server made before this round trip has reached
// us once it returns: handling the queued events brings the cache up to date.
void X11Clipboard::State::CheckOwner()
{
	Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
		connection, xcb_get_selection_owner(connection, clipboard), nullptr));
	DrainEvents();
	if (reply == nullptr) {
		cacheValid = false;
		return;
	}
	if (reply->owner == XCB_WINDOW_NONE && !owning) {
		cached.clear();
		cacheValid = hasXfixes;
	}
}

void X11Clipboard::State::DrainEvents()
{
	while (Event event{xcb_poll_for_event(connection)})
		Handle(event.get());
}

void X11Clipboard::State::Handle(xcb_generic_event_t* event)
{
	const uint8_t type = EventType(event);
	if (hasXfixes && type == uint8_t(xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY)) {
		auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
		if (notify->selection == clipboard && notify->owner != window) {
			cacheValid = false;
			refreshWanted = true;
			ownerChanges++;
		}
		return;
	}
	switch (type) {
		case XCB_SELECTION_REQUEST:
			Answer(reinterpret_cast<xcb_selection_request_event_t*>(event));
			break;
		case XCB_SELECTION_CLEAR: {
			auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(event);
			if (clear->selection == clipboard) {
				owning = false;
				owned.clear();
				cacheValid = false;
				refreshWanted = true;
			}
			break;
		}
		case XCB_PROPERTY_NOTIFY:
			StepTransfer(reinterpret_cast<xcb_property_notify_event_t*>(event));
			break;
		default:
			break; // errors of requests to windows that are gone, among others
	}
}

void X11Clipboard::State::PutProperty(xcb_window_t target, xcb_atom_t property, xcb_atom_t type, uint8_t format,
	uint32_t count, const void* data)
{
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, target, property, type, format, count, data);
}

void X11Clipboard::State::Answer(xcb_selection_request_event_t* event)
{
	xcb_selection_notify_event_t reply = {};
	reply.response_type = XCB_SELECTION_NOTIFY;
	reply.time = event->time;
	reply.requestor = event->requestor;
	reply.selection = event->selection;
	reply.target = event->target;
	reply.property = XCB_ATOM_NONE;

	const xcb_atom_t property = event->property != XCB_ATOM_NONE ? event->property : event->target;
	const bool current = event->time == XCB_CURRENT_TIME || event->time >= ownedSince;
	if (event->selection == clipboard && owning && current) {
		const xcb_atom_t target = event->target;
		if (target == targets) {
			const xcb_atom_t list[] = {targets, timestamp, saveTargets, utf8, mimeUtf8, text, XCB_ATOM_STRING};
			PutProperty(event->requestor, property, XCB_ATOM_ATOM, 32, uint32_t(std::size(list)), list);
			reply.property = property;
		} else if (target == timestamp) {
			PutProperty(event->requestor, property, XCB_ATOM_INTEGER, 32, 1, &ownedSince);
			reply.property = property;
		} else if (target == saveTargets) {
			PutProperty(event->requestor, property, nullAtom, 32, 0, nullptr);
			reply.property = property;
		} else if (target == utf8 || target == mimeUtf8 || target == text || target == XCB_ATOM_STRING) {
			Transfer transfer;
			transfer.requestor = event->requestor;
			transfer.property = property;
			transfer.type = target == text ? utf8 : target;
			transfer.bytes = target == XCB_ATOM_STRING ? Utf8ToLatin1(owned) : owned;
			if (transfer.bytes.size() <= kChunkBytes) {
				PutProperty(event->requestor, property, transfer.type, 8, uint32_t(transfer.bytes.size()),
					transfer.bytes.data());
			} else {
				// The requestor deletes the INCR property to ask for each step.
				const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
				xcb_change_window_attributes(connection, event->requestor, XCB_CW_EVENT_MASK, &eventMask);
				const uint32_t size = uint32_t(std::min<size_t>(transfer.bytes.size(), UINT32_MAX));
				PutProperty(event->requestor, property, incr, 32, 1, &size);
				transfer.lastStep = system_time();
				transfers.push_back(std::move(transfer));
			}
			reply.property = property;
		}
	}
	xcb_send_event(connection, 0, event->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
}

void X11Clipboard::State::StepTransfer(xcb_property_notify_event_t* event)
{
	if (event->state != XCB_PROPERTY_DELETE)
		return;
	auto it = std::find_if(transfers.begin(), transfers.end(),
		[&](const Transfer& t) { return t.requestor == event->window && t.property == event->atom; });
	if (it == transfers.end())
		return;
	const size_t step = std::min(kChunkBytes, it->bytes.size() - it->offset);
	// The last step is empty: it ends the transfer.
	PutProperty(it->requestor, it->property, it->type, 8, uint32_t(step), it->bytes.data() + it->offset);
	if (step == 0) {
		const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
		xcb_change_window_attributes(connection, it->requestor, XCB_CW_EVENT_MASK, &none);
		transfers.erase(it);
		return;
	}
	it->offset += step;
	it->lastStep = system_time();
}

void X11Clipboard::State::ExpireTransfers()
{
	const bigtime_t now = system_time();
	std::erase_if(transfers, [&](const Transfer& t) { return now - t.lastStep > kTransferBound; });
}

Event X11Clipboard::State::WaitFor(const std::function<bool(xcb_generic_event_t*)>& match, bigtime_t deadline)
{
	for (;;) {
		xcb_flush(connection);
		while (Event event{xcb_poll_for_event(connection)}) {
			if (match(event.get()))
				return event;
			Handle(event.get());
		}
		const bigtime_t remaining = deadline - system_time();
		if (remaining <= 0 || xcb_connection_has_error(connection) != 0)
			return nullptr;
		pollfd fd = {xcb_get_file_descriptor(connection), POLLIN, 0};
		poll(&fd, 1, int((remaining + 999) / 1000));
	}
}

bool X11Clipboard::State::ReadProperty(xcb_atom_t* type, std::string* data)
{
	data->clear();
	*type = XCB_ATOM_NONE;
	uint32_t offset = 0; // in 32-bit units
	for (;;) {
		Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection,
			xcb_get_property(connection, 0, window, readProperty, XCB_GET_PROPERTY_TYPE_ANY, offset, kReadUnits),
			nullptr));
		if (reply == nullptr)
			return false;
		*type = reply->type;
		const int length = xcb_get_property_value_length(reply.get());
		data->append(static_cast<const char*>(xcb_get_property_value(reply.get())), size_t(std::max(length, 0)));
		if (reply->bytes_after == 0 || data->size() > kMostBytes)
			break;
		offset += kReadUnits;
	}
	xcb_delete_property(connection, window, readProperty);
	return data->size() <= kMostBytes;
}

bool X11Clipboard::State::Convert(
	xcb_atom_t selection, xcb_atom_t target, bigtime_t deadline, xcb_atom_t* type, std::string* data)
{
	xcb_delete_property(connection, window, readProperty);
	xcb_convert_selection(connection, window, selection, target, readProperty, XCB_CURRENT_TIME);
	Event answer = WaitFor(
		[&](xcb_generic_event_t* event) {
			if (EventType(event) != XCB_SELECTION_NOTIFY)
				return false;
			auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
			return notify->requestor == window && notify->selection == selection && notify->target == target;
		},
		deadline);
	if (answer == nullptr || reinterpret_cast<xcb_selection_notify_event_t*>(answer.get())->property == XCB_ATOM_NONE)
		return false;
	if (!ReadProperty(type, data))
		return false;
	if (*type != incr)
		return true;

	// INCR: deleting the property (ReadProperty did) asks for each step; an
	// empty step ends the text.
	std::string whole;
	for (;;) {
		Event step = WaitFor(
			[&](xcb_generic_event_t* event) {
				if (EventType(event) != XCB_PROPERTY_NOTIFY)
					return false;
				auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
				return notify->window == window && notify->atom == readProperty
					&& notify->state == XCB_PROPERTY_NEW_VALUE;
			},
			system_time() + X11Clipboard::kAnswerBound);
		if (step == nullptr || !ReadProperty(type, data))
			return false;
		if (data->empty())
			break;
		whole += *data;
		if (whole.size() > kMostBytes)
			return false;
	}
	*data = std::move(whole);
	return true;
}

// Events are handled while the owner is asked: a change of owner reported
// meanwhile means the text read may be the old owner's, so the new owner is
// asked once more. Should it change again, the cache stays invalid and the
// next read or refresh asks.
void X11Clipboard::State::Refresh()
{
	for (int attempt = 0; attempt < 2; attempt++) {
		refreshWanted = false;
		const uint64_t changes = ownerChanges;
		cached = Fetch();
		cacheValid = hasXfixes && changes == ownerChanges;
		if (changes == ownerChanges)
			return;
	}
}

std::string X11Clipboard::State::Fetch()
{
	if (owning)
		return owned;
	const bigtime_t deadline = system_time() + X11Clipboard::kAnswerBound;
	xcb_atom_t type = XCB_ATOM_NONE;
	std::string data;
	std::vector<xcb_atom_t> offered;
	if (Convert(clipboard, targets, deadline, &type, &data) && type == XCB_ATOM_ATOM) {
		offered.resize(data.size() / sizeof(xcb_atom_t));
		memcpy(offered.data(), data.data(), offered.size() * sizeof(xcb_atom_t));
	} else if (system_time() >= deadline) {
		return {}; // the owner does not answer
	}
	for (xcb_atom_t target : {utf8, mimeUtf8, xcb_atom_t(XCB_ATOM_STRING), text}) {
		// An owner without TARGETS is asked for the usual text targets.
		if (!offered.empty() && std::find(offered.begin(), offered.end(), target) == offered.end())
			continue;
		if (offered.empty() && target != utf8 && target != XCB_ATOM_STRING)
			continue;
		if (!Convert(clipboard, target, deadline, &type, &data)) {
			if (system_time() >= deadline)
				return {};
			continue;
		}
		if (type == utf8 || type == mimeUtf8)
			return data;
		if (type == XCB_ATOM_STRING)
			return Latin1ToUtf8(data);
	}
	return {};
}

// A server time for taking the selection: the time of a change of a
// property of our own window.
xcb_timestamp_t X11Clipboard::State::ServerTime()
{
	xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, timeProperty, XCB_ATOM_STRING, 8, 0, nullptr);
	Event change = WaitFor(
		[&](xcb_generic_event_t* event) {
			if (EventType(event) != XCB_PROPERTY_NOTIFY)
				return false;
			auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
			return notify->window == window && notify->atom == timeProperty;
		},
		system_time() + X11Clipboard::kAnswerBound);
	return change != nullptr ? reinterpret_cast<xcb_property_notify_event_t*>(change.get())->time
							 : xcb_timestamp_t(XCB_CURRENT_TIME);
}

void X11Clipboard::State::Own(const std::string& content)
{
	const xcb_timestamp_t time = ServerTime();
	xcb_set_selection_owner(connection, window, clipboard, time);
	Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
		connection, xcb_get_selection_owner(connection, clipboard), nullptr));
	owning = reply != nullptr && reply->owner == window;
	owned = owning ? content : std::string();
	ownedSince = time;
	cached = owned;
	cacheValid = owning;
	// Our own change of owner is reported too: nothing to fetch for it.
	DrainEvents();
	refreshWanted = false;
}

// At the end of the program: a clipboard manager, when one runs, takes a
// copy of the text we own; it asks for it while we wait for its answer.
void X11Clipboard::State::HandOver()
{
	if (!owning || owned.empty())
		return;
	Reply<xcb_get_selection_owner_reply_t> reply(
		xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, manager), nullptr));
	if (reply == nullptr || reply->owner == XCB_WINDOW_NONE)
		return;
	xcb_convert_selection(connection, window, manager, saveTargets, XCB_ATOM_NONE, XCB_CURRENT_TIME);
	WaitFor(
		[&](xcb_generic_event_t* event) {
			if (EventType(event) != XCB_SELECTION_NOTIFY)
				return false;
			auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
			return notify->selection == manager;
		},
		system_time() + X11Clipboard::kAnswerBound);
}
