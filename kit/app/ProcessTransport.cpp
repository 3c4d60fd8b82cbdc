#include "kit/app/ProcessTransport.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/app/RemoteTransport.h"
#include "kit/app/RosterFolder.h"
#include "kit/app/SocketFrame.h"
#include "kit/app/TokenSpace.h"
#include "kit/kernel/OS.h"
#include "kit/support/Errors.h"

namespace {

// The answer a waiting sender gets when its message could not be delivered.
constexpr uint32 kDeliveryFailed = FourCC("_LXF");
constexpr const char* kFailureStatus = "lxq:status";
constexpr size_t kReadChunk = 65536;

int32 OwnTeam()
{
	return int32(getpid());
}

bigtime_t Bound(bigtime_t timeout)
{
	return timeout < 0 ? 0 : (timeout > kWriteBound ? kWriteBound : timeout);
}

int PollMilliseconds(bigtime_t left)
{
	const bigtime_t milliseconds = (left + 999) / 1000;
	return milliseconds > INT_MAX ? INT_MAX : int(milliseconds);
}

// Writes all of `data` to the non-blocking `fd`, waiting at most `bound`
// microseconds in all, and not at all once `stop` is readable: B_OK,
// B_CANCELED when it would have had to wait after the stop, B_BAD_PORT_ID
// when the peer failed or did not take it in time.
status_t WriteAll(int fd, const std::string& data, bigtime_t bound, int stop)
{
	const bigtime_t deadline = system_time() + bound;
	size_t done = 0;
	while (done < data.size()) {
		const ssize_t written = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
		if (written > 0) {
			done += size_t(written);
			continue;
		}
		if (written < 0 && errno == EINTR)
			continue;
		if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
			return B_BAD_PORT_ID;
		const bigtime_t left = deadline - system_time();
		if (left <= 0)
			return B_BAD_PORT_ID;
		pollfd wait[2] = {{fd, POLLOUT, 0}, {stop, POLLIN, 0}};
		if (poll(wait, 2, PollMilliseconds(left)) < 0 && errno != EINTR)
			return B_BAD_PORT_ID;
		if (wait[1].revents != 0)
			return B_CANCELED;
	}
	return B_OK;
}

struct WriteResult {
	std::mutex mutex;
	std::condition_variable done;
	bool finished = false;
	status_t status = B_OK;

	void Finish(status_t result)
	{
		std::lock_guard<std::mutex> guard(mutex);
		finished = true;
		status = result;
		done.notify_all();
	}
};

// The calls under way in the transport, for Stop to wait on.
class CallCount {
public:
	void Enter()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fCalls++;
	}
	void Leave()
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (--fCalls == 0)
			fNone.notify_all();
	}
	void WaitForNone()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fNone.wait(guard, [this] { return fCalls == 0; });
	}

private:
	std::mutex fLock; // fCallsLock in the order of locks
	std::condition_variable fNone;
	int fCalls = 0;
};

class CallScope {
public:
	explicit CallScope(CallCount& count) : fCount(count) { fCount.Enter(); }
	~CallScope() { fCount.Leave(); }
	CallScope(const CallScope&) = delete;
	CallScope& operator=(const CallScope&) = delete;

private:
	CallCount& fCount;
};

struct OutboxItem {
	int32 team = -1;
	std::string frame;
	bigtime_t bound = kWriteBound;
	std::shared_ptr<WriteResult> result; // null: nobody waits
};

struct Connection {
	int fd = -1;
	int32 peer = -1; // the peer's process id
	FrameReader reader;
};

} // namespace

class ProcessTransport : public RemoteTransport {
public:
	status_t Start(const RosterEntry& entry);
	void Stop();

	bool IsValid(const BMessenger& target) override;
	status_t Send(const BMessenger& target, const BMessage& message, const BMessenger& replyTo,
		bigtime_t timeout) override;
	status_t SendAndWait(const BMessenger& target, const BMessage& message, BMessage* reply,
		bigtime_t deliveryTimeout, bigtime_t replyTimeout) override;
	status_t SendReply(const BMessenger& returnAddress, int32 replyToken, const BMessage& reply,
		bigtime_t timeout) override;

private:
	void Queue(OutboxItem item);
	// Writes a frame at once from the calling thread when that cannot wait
	// or reorder: nothing is queued before it, nobody else writes, there is
	// a connection and its socket takes the bytes without waiting. What is
	// left of a frame the socket took in part is queued first. False when
	// nothing was written.
	bool WriteNow(OutboxItem& item);
	// Queues the item unless WriteNow could write it.
	void Send(OutboxItem item);
	// The target's process is there: a connection to it is open and not hung
	// up, or its roster entry is current.
	bool Reachable(const BMessenger& target);
	void KeepConnection(int32 team, int fd, int64 startTime);
	void DropConnection(int32 team);
	void WriterLoop();
	// A connection to the process, whose start time goes to `startTime`.
	int ConnectTo(int32 team, int64* startTime);
	void ReaderLoop();
	void Accept();
	// False when the connection is to be dropped.
	bool ReadFrom(Connection& connection);
	bool HandleFrame(Connection& connection, FrameKind kind, const std::string& payload);
	bool HandleMessage(Connection& connection, Frame& frame);
	void AnswerWaitingSender(int32 peer, int32 replyToken, std::unique_ptr<BMessage> answer);

	std::string fFolder;
	std::string fSocketPath;
	int fListen = -1;
	int fWake[2] = {-1, -1};
	std::thread fReader;
	std::thread fWriter;

	// Held by whoever writes to the outgoing connections: the writing thread
	// for each item, from before it takes the item off the outbox until it is
	// written, or a sender writing at once.
	std::mutex fWriteLock;
	std::mutex fOutboxLock;
	std::condition_variable fOutboxWake;
	std::deque<OutboxItem> fOutbox;
	bool fStopping = false;

	// Reply token -> the process the request went to.
	std::mutex fPendingLock;
	std::unordered_map<int32, int32> fPending;

	CallCount fCalls;

	// Written only by the writing thread, under fOutgoingLock; other threads
	// look under the lock whether a live connection exists.
	std::mutex fOutgoingLock;
	std::map<int32, int> fOutgoing;
	// The start time of the process at the other end of each.
	std::map<int32, int64> fOutgoingStart;
};

namespace {

ProcessTransport* sTransport = nullptr;

} // namespace

// #pragma mark - starting and stopping

status_t ProcessTransport::Start(const RosterEntry& entry)
{
	status_t status = roster_folder(&fFolder);
	if (status != B_OK)
		return status;
	fSocketPath = roster_socket_path(fFolder, entry.team);
	fListen = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fListen < 0)
		return B_ERROR;
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, fSocketPath.c_str(), fSocketPath.size() + 1);
	unlink(fSocketPath.c_str()); // a socket left by a dead process of the same id
	if (bind(fListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
		|| listen(fListen, 64) != 0 || pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0) {
		close(fListen);
		fListen = -1;
		unlink(fSocketPath.c_str());
		return B_ERROR;
	}
	status = WriteRosterEntry(entry);
	if (status != B_OK) {
		Stop();
		return status;
	}
	fReader = std::thread(&ProcessTransport::ReaderLoop, this);
	fWriter = std::thread(&ProcessTransport::WriterLoop, this);
	return B_OK;
}

void ProcessTransport::Stop()
{
	RemoveRosterEntry(OwnTeam());
	{
		std::lock_guard<std::mutex> guard(fOutboxLock);
		fStopping = true;
	}
	fOutboxWake.notify_all();
	// The byte stays in the pipe: both threads see it.
	if (fWake[1] >= 0) {
		const char byte = 0;
		(void)!write(fWake[1], &byte, 1);
	}
	// Every sender still waiting for an answer is answered now.
	std::vector<int32> waiting;
	{
		std::lock_guard<std::mutex> guard(fPendingLock);
		for (const auto& [token, team] : fPending)
			waiting.push_back(token);
		fPending.clear();
	}
	for (int32 token : waiting) {
		std::shared_ptr<ReplySlot> slot = TokenSpace::Default().TakeReplySlot(token);
		if (slot == nullptr)
			continue;
		auto answer = std::make_unique<BMessage>(kDeliveryFailed);
		answer->AddInt32(kFailureStatus, B_CANCELED);
		slot->Answer(std::move(answer));
	}
	if (fReader.joinable())
		fReader.join();
	if (fWriter.joinable())
		fWriter.join();
	fCalls.WaitForNone();
	for (int fd : {fListen, fWake[0], fWake[1]}) {
		if (fd >= 0)
			close(fd);
	}
	fListen = fWake[0] = fWake[1] = -1;
	if (!fSocketPath.empty())
		unlink(fSocketPath.c_str());
}

// #pragma mark - sending

bool ProcessTransport::IsValid(const BMessenger& target)
{
	CallScope call(fCalls);
	RosterEntry entry;
	return target.LooperToken() >= 0 && ReadRosterEntry(target.Team(), &entry) == B_OK
		&& target.MatchesTargetStart(entry.startTime);
}

bool ProcessTransport::Reachable(const BMessenger& target)
{
	if (target.LooperToken() < 0)
		return false;
	{
		std::lock_guard<std::mutex> guard(fOutgoingLock);
		auto found = fOutgoing.find(target.Team());
		if (found != fOutgoing.end()) {
			pollfd state = {found->second, POLLRDHUP, 0};
			// A messenger made for an earlier process with this id reaches
			// nobody.
			if (poll(&state, 1, 0) == 0)
				return target.MatchesTargetStart(fOutgoingStart[target.Team()]);
		}
	}
	return IsValid(target);
}

void ProcessTransport::KeepConnection(int32 team, int fd, int64 startTime)
{
	std::lock_guard<std::mutex> guard(fOutgoingLock);
	fOutgoing[team] = fd;
	fOutgoingStart[team] = startTime;
}

void ProcessTransport::DropConnection(int32 team)
{
	std::lock_guard<std::mutex> guard(fOutgoingLock);
	auto found = fOutgoing.find(team);
	if (found != fOutgoing.end()) {
		close(found->second);
		fOutgoing.erase(found);
		fOutgoingStart.erase(team);
	}
}

bool ProcessTransport::WriteNow(OutboxItem& item)
{
	std::unique_lock<std::mutex> writing(fWriteLock, std::try_to_lock);
	if (!writing.owns_lock())
		return false;
	{
		std::lock_guard<std::mutex> guard(fOutboxLock);
		if (!fOutbox.empty() || fStopping)
			return false;
	}
	int fd = -1;
	{
		std::lock_guard<std::mutex> guard(fOutgoingLock);
		auto found = fOutgoing.find(item.team);
		if (found == fOutgoing.end())
			return false;
		fd = found->second;
	}
	const ssize_t written = send(fd, item.frame.data(), item.frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
	if (written <= 0) {
		if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
			DropConnection(item.team); // the writing thread connects again
		return false;
	}
	if (size_t(written) < item.frame.size()) {
		item.frame.erase(0, size_t(written));
		bool queued = false;
		{
			std::lock_guard<std::mutex> guard(fOutboxLock);
			// Once stopping, the writing thread may have gone already.
			if (!fStopping) {
				fOutbox.push_front(std::move(item));
				queued = true;
			}
		}
		if (queued) {
			fOutboxWake.notify_one();
			return true;
		}
		DropConnection(item.team); // it ends inside a frame
		if (item.result != nullptr)
			item.result->Finish(B_CANCELED);
		return true;
	}
	if (item.result != nullptr)
		item.result->Finish(B_OK);
	return true;
}

void ProcessTransport::Send(OutboxItem item)
{
	if (!WriteNow(item))
		Queue(std::move(item));
}

void ProcessTransport::Queue(OutboxItem item)
{
	{
		std::lock_guard<std::mutex> guard(fOutboxLock);
		if (!fStopping) {
			fOutbox.push_back(std::move(item));
			item.result.reset();
		}
	}
	if (item.result != nullptr)
		item.result->Finish(B_CANCELED); // not queued: the transport stops
	fOutboxWake.notify_one();
}


status_t ProcessTransport::Send(const BMessenger& target, const BMessage& message, const BMessenger& replyTo,
	bigtime_t timeout)
{
	CallScope call(fCalls);
	if (!Reachable(target))
		return B_BAD_PORT_ID;
	BMessage copy(message);
	// Replies to a message sent without a reply handler go to our application.
	copy.fReturnAddress = replyTo.Team() >= 0 ? replyTo : be_app_messenger;
	copy.fReplyToken = -1;
	OutboxItem item;
	item.team = target.Team();
	item.frame = EncodeMessageFrame(target, copy);
	item.bound = Bound(timeout);
	if (item.frame.empty())
		return B_BAD_VALUE;
	Send(std::move(item));
	return B_OK;
}

status_t ProcessTransport::SendAndWait(const BMessenger& target, const BMessage& message, BMessage* reply,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout)
{
	CallScope call(fCalls);
	if (!Reachable(target))
		return B_BAD_PORT_ID;
	TokenSpace& tokens = TokenSpace::Default();
	std::shared_ptr<ReplySlot> slot;
	const int32 token = tokens.NewReplySlot(&slot);
	auto forget = [&] {
		std::lock_guard<std::mutex> guard(fPendingLock);
		fPending.erase(token);
	};
	{
		std::lock_guard<std::mutex> guard(fPendingLock);
		fPending[token] = target.Team();
	}
	BMessage copy(message);
	copy.fReturnAddress.SetTo(OwnTeam(), -1, -1, false);
	copy.fReplyToken = token;
	OutboxItem item;
	item.team = target.Team();
	item.frame = EncodeMessageFrame(target, copy);
	item.bound = Bound(deliveryTimeout);
	item.result = std::make_shared<WriteResult>();
	std::shared_ptr<WriteResult> written = item.result;
	if (item.frame.empty()) {
		tokens.TakeReplySlot(token);
		forget();
		return B_BAD_VALUE;
	}
	Send(std::move(item));
	{
		// The writer finishes every item within its bound.
		std::unique_lock<std::mutex> guard(written->mutex);
		written->done.wait(guard, [&] { return written->finished; });
	}
	if (written->status != B_OK) {
		tokens.TakeReplySlot(token);
		forget();
		return written->status;
	}
	status_t status = B_OK;
	std::unique_ptr<BMessage> answer = tokens.WaitForReply(token, slot, replyTimeout, &status);
	forget();
	if (answer == nullptr)
		return status;
	if (answer->what == kDeliveryFailed) {
		int32 failure = B_BAD_PORT_ID;
		answer->FindInt32(kFailureStatus, &failure);
		return failure;
	}
	*reply = *answer;
	reply->fIsReply = true;
	reply->fDelivered = true;
	return B_OK;
}

status_t ProcessTransport::SendReply(const BMessenger& returnAddress, int32 replyToken, const BMessage& reply,
	bigtime_t timeout)
{
	CallScope call(fCalls);
	BMessage copy(reply);
	copy.fReplyToken = -1; // an answer to the answer is not carried
	OutboxItem item;
	item.team = returnAddress.Team();
	item.frame = EncodeReplyFrame(replyToken, copy);
	item.bound = Bound(timeout);
	if (item.frame.empty())
		return B_BAD_VALUE;
	Send(std::move(item));
	return B_OK;
}

// #pragma mark - the writing thread

int ProcessTransport::ConnectTo(int32 team, int64* startTime)
{
	RosterEntry entry;
	if (ReadRosterEntry(team, &entry) != B_OK)
		return -1;
	const std::string path = roster_socket_path(fFolder, team);
	const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	int32 peer = -1;
	// A listener's backlog that is full refuses at once (EAGAIN); that peer
	// is too busy, like one that does not read.
	if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || !PeerAllowed(fd, &peer)
		|| peer != team || process_start_time(team) != entry.startTime) {
		close(fd);
		return -1;
	}
	*startTime = entry.startTime;
	return fd;
}

void ProcessTransport::WriterLoop()
{
	for (;;) {
		{
			std::unique_lock<std::mutex> guard(fOutboxLock);
			fOutboxWake.wait(guard, [this] { return fStopping || !fOutbox.empty(); });
			if (fOutbox.empty())
				break; // stopping, and everything queued went
		}
		// Nobody writes at once while this item is on its way.
		std::lock_guard<std::mutex> writing(fWriteLock);
		OutboxItem item;
		{
			std::lock_guard<std::mutex> guard(fOutboxLock);
			if (fOutbox.empty())
				continue;
			item = std::move(fOutbox.front());
			fOutbox.pop_front();
		}
		status_t sent = B_BAD_PORT_ID;
		// A kept connection the peer has closed fails at once; one new
		// connection is tried before giving up.
		for (int attempt = 0; attempt < 2 && sent == B_BAD_PORT_ID; attempt++) {
			auto found = fOutgoing.find(item.team);
			int64 startTime = -1;
			int fd = found != fOutgoing.end() ? found->second : ConnectTo(item.team, &startTime);
			if (fd < 0)
				break;
			if (found == fOutgoing.end())
				KeepConnection(item.team, fd, startTime);
			sent = WriteAll(fd, item.frame, item.bound, fWake[0]);
			if (sent != B_OK)
				DropConnection(item.team);
		}
		if (item.result != nullptr)
			item.result->Finish(sent);
	}
	// No sender is writing at once while the connections close.
	std::lock_guard<std::mutex> writing(fWriteLock);
	std::lock_guard<std::mutex> guard(fOutgoingLock);
	for (auto& [team, fd] : fOutgoing)
		close(fd);
	fOutgoing.clear();
	fOutgoingStart.clear();
}

// #pragma mark - the reading thread

void ProcessTransport::ReaderLoop()
{
	std::vector<std::unique_ptr<Connection>> connections;
	for (;;) {
		std::vector<pollfd> polled = {{fWake[0], POLLIN, 0}, {fListen, POLLIN, 0}};
		for (const auto& connection : connections)
			polled.push_back({connection->fd, POLLIN, 0});
		if (poll(polled.data(), polled.size(), -1) < 0) {
			if (errno == EINTR)
				continue;
			break;
		}
		if (polled[0].revents != 0)
			break;
		// Connections first: the ones accepted now are polled next time.
		std::vector<std::unique_ptr<Connection>> kept;
		for (size_t i = 0; i < connections.size(); i++) {
			if (polled[i + 2].revents == 0 || ReadFrom(*connections[i]))
				kept.push_back(std::move(connections[i]));
			else
				close(connections[i]->fd);
		}
		connections = std::move(kept);
		if (polled[1].revents & POLLIN) {
			for (;;) {
				const int fd = accept4(fListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
				if (fd < 0)
					break;
				auto connection = std::make_unique<Connection>();
				connection->fd = fd;
				if (connections.size() >= size_t(kMaxConnections) || !PeerAllowed(fd, &connection->peer)) {
					close(fd);
					continue;
				}
				connections.push_back(std::move(connection));
			}
		}
	}
	for (const auto& connection : connections)
		close(connection->fd);
}

bool ProcessTransport::ReadFrom(Connection& connection)
{
	char buffer[kReadChunk];
	const ssize_t got = read(connection.fd, buffer, sizeof(buffer));
	if (got < 0)
		return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
	if (got == 0)
		return false; // the peer closed the connection
	connection.reader.Append(buffer, size_t(got));
	FrameKind kind;
	std::string payload;
	for (;;) {
		switch (connection.reader.Next(&kind, &payload)) {
			case FrameReader::FRAME_READY:
				if (!HandleFrame(connection, kind, payload))
					return false;
				break;
			case FrameReader::NEED_MORE:
				return true;
			case FrameReader::DAMAGED:
				return false;
		}
	}
}

bool ProcessTransport::HandleFrame(Connection& connection, FrameKind kind, const std::string& payload)
{
	Frame frame;
	if (DecodeFrame(kind, payload, &frame) != B_OK)
		return false;
	switch (kind) {
		case FRAME_MESSAGE:
			return HandleMessage(connection, frame);
		case FRAME_REPLY:
			frame.message->fIsReply = true;
			AnswerWaitingSender(connection.peer, frame.replyToken, std::move(frame.message));
			return true;
		case FRAME_FAILURE: {
			auto answer = std::make_unique<BMessage>(kDeliveryFailed);
			answer->AddInt32(kFailureStatus, frame.status);
			AnswerWaitingSender(connection.peer, frame.replyToken, std::move(answer));
			return true;
		}
	}
	return false;
}

bool ProcessTransport::HandleMessage(Connection& connection, Frame& frame)
{
	BMessage* message = frame.message.get();
	if (frame.target.Team() != OwnTeam())
		return false;
	const int32 replyToken = message->fReplyToken;
	// Only the sending process itself may wait for the answer.
	if (replyToken >= 0 && message->fReturnAddress.Team() != connection.peer)
		return false;
	// Addressed to an earlier process that had this id: its target is gone.
	const status_t status = frame.target.MatchesTargetStart(own_process_start_time())
		? deliver_local_message(frame.target, frame.message.release())
		: B_BAD_PORT_ID;
	if (status != B_OK && replyToken >= 0) {
		OutboxItem item;
		item.team = connection.peer;
		item.frame = EncodeFailureFrame(replyToken, status);
		Queue(std::move(item));
	}
	return true;
}

void ProcessTransport::AnswerWaitingSender(int32 peer, int32 replyToken, std::unique_ptr<BMessage> answer)
{
	{
		// An answer counts only from the process the request went to.
		std::lock_guard<std::mutex> guard(fPendingLock);
		auto found = fPending.find(replyToken);
		if (found == fPending.end() || found->second != peer)
			return;
		fPending.erase(found);
	}
	std::shared_ptr<ReplySlot> slot = TokenSpace::Default().TakeReplySlot(replyToken);
	if (slot != nullptr)
		slot->Answer(std::move(answer));
}

bool PeerCredentialsAllowed(uid_t peerUid)
{
	return peerUid == geteuid();
}

bool PeerAllowed(int socket, int32* peerPid)
{
	ucred credentials = {};
	socklen_t size = sizeof(credentials);
	if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
		return false;
	if (peerPid != nullptr)
		*peerPid = int32(credentials.pid);
	return PeerCredentialsAllowed(credentials.uid);
}

status_t StartProcessLink(const char* signature, int32 appLooperToken, uint32 flags)
{
	if (sTransport != nullptr)
		return B_ALREADY_RUNNING;
	RosterEntry entry;
	entry.signature = signature != nullptr ? signature : "";
	entry.team = OwnTeam();
	entry.startTime = process_start_time(entry.team);
	entry.port = appLooperToken;
	entry.flags = flags;
	char executable[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
	if (length > 0)
		entry.executable.assign(executable, size_t(length));
	auto transport = std::make_unique<ProcessTransport>();
	status_t status = transport->Start(entry);
	if (status != B_OK)
		return status;
	sTransport = transport.release();
	set_remote_transport(sTransport);
	RecordKnownApp(entry.signature, entry.executable);
	return B_OK;
}

void StopProcessLink()
{
	if (sTransport == nullptr)
		return;
	if (remote_transport() == sTransport)
		set_remote_transport(nullptr);
	sTransport->Stop();
	delete sTransport;
	sTransport = nullptr;
}
