// Messages between two processes: a peer program (ProcessPeer.cpp) started
// for each test answers, keeps or drops what it is sent.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "kit/app/Application.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/app/Messenger.h"
#include "kit/app/ProcessTransport.h"
#include "kit/app/Roster.h"
#include "kit/app/RosterFolder.h"
#include "kit/app/SocketFrame.h"
#include "kit/storage/EntryRef.h"
#include "tests/support/SpawnWithOutput.h"
#include "tests/support/TempDictionary.h"

namespace {

constexpr const char* kPeerSignature = "application/x-vnd.lxq-test-peer";

std::string StringOf(const BMessage& message, const char* name)
{
	const char* text = "";
	message.FindString(name, &text);
	return text;
}

int32 Int32Of(const BMessage& message, const char* name)
{
	int32 value = -1;
	message.FindInt32(name, &value);
	return value;
}

std::string PeerProgram()
{
	return std::string(LXQ_BINARY_DIR) + "/tests/process_peer";
}

// Reads one line from `fd`, waiting at most 10 s for it.
std::string ReadLine(int fd)
{
	std::string line;
	char c;
	while (line.size() < 200) {
		pollfd wait = {fd, POLLIN, 0};
		if (poll(&wait, 1, 10000) <= 0 || read(fd, &c, 1) != 1)
			break;
		if (c == '\n')
			return line;
		line += c;
	}
	return line;
}

// A looper that keeps the last message it got and signals each one.
class Inbox : public BLooper {
public:
	void MessageReceived(BMessage* message) override
	{
		last = *message;
		remote = message->IsSourceRemote();
		const char byte = 1;
		(void)!write(fPipe[1], &byte, 1);
	}
	bool WaitForOne()
	{
		pollfd wait = {fPipe[0], POLLIN, 0};
		char byte;
		return poll(&wait, 1, 10000) == 1 && read(fPipe[0], &byte, 1) == 1;
	}
	Inbox() { EXPECT_EQ(pipe(fPipe), 0); }
	~Inbox() override
	{
		close(fPipe[0]);
		close(fPipe[1]);
	}

	BMessage last;
	bool remote = false;

private:
	int fPipe[2];
};

class ProcessTransportTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0);
		setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
		setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
		app = new BApplication("application/x-vnd.lxq-transport-test");
		ASSERT_EQ(app->InitCheck(), B_OK);
	}

	void TearDown() override
	{
		if (peer > 0) {
			kill(peer, SIGKILL);
			waitpid(peer, nullptr, 0);
		}
		if (output >= 0)
			close(output);
		delete app;
		unsetenv("XDG_RUNTIME_DIR");
		unsetenv("XDG_DATA_HOME");
	}

	// Starts the peer and waits until it says it is ready.
	void StartPeer()
	{
		output = SpawnWithOutput({PeerProgram()}, &peer);
		ASSERT_GE(output, 0) << PeerProgram();
		ASSERT_EQ(ReadLine(output), "ready " + std::to_string(peer)) << "the peer did not start";
	}

	BMessenger PeerMessenger()
	{
		status_t status = B_ERROR;
		BMessenger messenger(kPeerSignature, peer, &status);
		EXPECT_EQ(status, B_OK);
		return messenger;
	}

	TempFolder runtime{"lxq-roster"};
	TempFolder data{"lxq-known"};
	BApplication* app = nullptr;
	pid_t peer = -1;
	int output = -1;
};

TEST_F(ProcessTransportTest, ScriptingRequestRoundTripsWithItsSpecifiers)
{
	StartPeer();
	BMessenger messenger = PeerMessenger();
	EXPECT_FALSE(messenger.IsTargetLocal());
	EXPECT_TRUE(messenger.IsValid());

	BMessage request(B_GET_PROPERTY);
	request.AddString("data", std::string(100000, 'x'));
	BMessage range(B_REVERSE_RANGE_SPECIFIER);
	range.AddString("property", "Text");
	range.AddInt32("index", 40000);
	range.AddInt32("range", 7);
	request.AddSpecifier(&range);
	request.AddSpecifier("View", "body");
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(&request, &reply, 5000000, 5000000), B_OK);
	EXPECT_EQ(reply.what, uint32(FourCC("ECHR")));
	EXPECT_TRUE(reply.IsReply());
	int32 pid = 0;
	EXPECT_EQ(reply.FindInt32("pid", &pid), B_OK);
	EXPECT_EQ(pid, peer);
	bool remote = false;
	EXPECT_EQ(reply.FindBool("remote", &remote), B_OK);
	EXPECT_TRUE(remote);
	EXPECT_EQ(StringOf(reply, "data").size(), 100000u);

	// The specifiers crossed whole: the current one is the last added, and
	// the one below it is the reverse range with its fields in order.
	int32 index = -1;
	BMessage specifier;
	int32 kind = 0;
	const char* property = nullptr;
	ASSERT_EQ(reply.GetCurrentSpecifier(&index, &specifier, &kind, &property), B_OK);
	EXPECT_EQ(kind, B_NAME_SPECIFIER);
	EXPECT_STREQ(property, "View");
	ASSERT_EQ(reply.PopSpecifier(), B_OK);
	ASSERT_EQ(reply.GetCurrentSpecifier(&index, &specifier, &kind, &property), B_OK);
	EXPECT_EQ(kind, B_REVERSE_RANGE_SPECIFIER);
	char* name = nullptr;
	type_code type;
	ASSERT_EQ(specifier.GetInfo(B_ANY_TYPE, 1, &name, &type), B_OK);
	EXPECT_STREQ(name, "index");
	EXPECT_EQ(Int32Of(specifier, "index"), 40000);
	EXPECT_EQ(Int32Of(specifier, "range"), 7);
}

TEST_F(ProcessTransportTest, AnswerWithoutAWaitingSenderReachesTheReturnAddress)
{
	StartPeer();
	Inbox* inbox = new Inbox();
	inbox->Run();
	BMessage tell(FourCC("TELL"));
	tell.AddString("word", "teh");
	ASSERT_EQ(PeerMessenger().SendMessage(&tell, BMessenger(inbox)), B_OK);
	ASSERT_TRUE(inbox->WaitForOne()) << "no answer came back";
	ASSERT_TRUE(inbox->Lock());
	EXPECT_EQ(inbox->last.what, uint32(FourCC("ECHR")));
	EXPECT_TRUE(inbox->remote);
	EXPECT_EQ(StringOf(inbox->last, "word"), "teh");
	// The return address of the answer names the peer's process.
	EXPECT_EQ(inbox->last.ReturnAddress().Team(), peer);
	inbox->Quit();
}

TEST_F(ProcessTransportTest, SilentPeerTimesOutAndAGonePeerFailsCleanly)
{
	StartPeer();
	BMessenger messenger = PeerMessenger();
	BMessage silent(FourCC("SILN"));
	BMessage reply;
	EXPECT_EQ(messenger.SendMessage(&silent, &reply, 1000000, 200000), B_TIMED_OUT);

	// A message to a handler the peer does not have fails at once.
	BMessenger noHandler;
	noHandler.SetTo(peer, 999999, 999999, false);
	BMessage echo(FourCC("ECHO"));
	EXPECT_EQ(noHandler.SendMessage(&echo, &reply, 1000000, 5000000), B_BAD_PORT_ID);

	kill(peer, SIGKILL);
	waitpid(peer, nullptr, 0);
	peer = -1;
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage(&echo, &reply, 1000000, 1000000), B_BAD_PORT_ID);
	EXPECT_EQ(messenger.SendMessage(&echo), B_BAD_PORT_ID);
}

TEST_F(ProcessTransportTest, ReplyFromAnotherProcessIsNotTakenForThePeers)
{
	StartPeer();
	BMessenger messenger = PeerMessenger();
	std::thread forger([] {
		// Our own process writes answers for every token a request of ours
		// may carry; none comes from the peer, so none may count.
		std::string folder;
		ASSERT_EQ(roster_folder(&folder), B_OK);
		const std::string path = roster_socket_path(folder, int32(getpid()));
		for (int32 token = 0; token < 2000; token += 100) {
			const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
			sockaddr_un address = {};
			address.sun_family = AF_UNIX;
			strcpy(address.sun_path, path.c_str());
			ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
			BMessage forged(FourCC("FAKE"));
			std::string frames;
			for (int32 t = token; t < token + 100; t++)
				frames += EncodeReplyFrame(t, forged);
			ASSERT_EQ(write(fd, frames.data(), frames.size()), ssize_t(frames.size()));
			close(fd);
		}
	});
	BMessage silent(FourCC("SILN"));
	BMessage reply;
	EXPECT_EQ(messenger.SendMessage(&silent, &reply, 1000000, 500000), B_TIMED_OUT);
	forger.join();
}

TEST_F(ProcessTransportTest, DamagedAndOversizedFramesDropTheConnectionOnly)
{
	StartPeer();
	std::string folder;
	ASSERT_EQ(roster_folder(&folder), B_OK);
	const std::string path = roster_socket_path(folder, peer);
	auto connectPeer = [&path] {
		const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		strcpy(address.sun_path, path.c_str());
		EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
		return fd;
	};
	BMessage echo(FourCC("ECHO"));
	const std::string good = EncodeMessageFrame(PeerMessenger(), echo);
	std::string oversized = good.substr(0, 8) + std::string("\x01\x00\x00\x01", 4);
	std::string badMessage = good;
	badMessage[kFrameHeaderSize + BMessenger::kFlattenedSize] ^= 0x55; // the message's magic
	for (const std::string& damaged : {std::string("GET / HTTP/1.0\r\n\r\n"), oversized, badMessage}) {
		const int fd = connectPeer();
		ASSERT_EQ(write(fd, damaged.data(), damaged.size()), ssize_t(damaged.size()));
		char byte;
		pollfd wait = {fd, POLLIN, 0};
		ASSERT_EQ(poll(&wait, 1, 10000), 1) << "the connection was kept";
		EXPECT_EQ(read(fd, &byte, 1), 0);
		close(fd);
	}
	// The peer goes on serving others.
	BMessage reply;
	EXPECT_EQ(PeerMessenger().SendMessage(&echo, &reply, 5000000, 5000000), B_OK);
}

TEST_F(ProcessTransportTest, RosterFindsAndLaunchesByExecutableAndSignature)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(PeerProgram().c_str(), &ref), B_OK);
	app_info info;
	EXPECT_EQ(be_roster->GetAppInfo(kPeerSignature, &info), B_ERROR);
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&ref, 0, nullptr, &team), B_OK);
	peer = team;
	ASSERT_EQ(be_roster->GetAppInfo(kPeerSignature, &info), B_OK);
	EXPECT_EQ(info.team, team);
	team_id again = -1;
	EXPECT_EQ(be_roster->Launch(kPeerSignature, 0, nullptr, &again), B_ALREADY_RUNNING);
	EXPECT_EQ(again, team);

	// Once it is gone it is launched again by signature: it ran before.
	BMessage quit(FourCC("QUIT"));
	ASSERT_EQ(PeerMessenger().SendMessage(&quit), B_OK);
	waitpid(peer, nullptr, 0);
	peer = -1;
	EXPECT_EQ(be_roster->GetAppInfo(kPeerSignature, &info), B_ERROR);
	ASSERT_EQ(be_roster->Launch(kPeerSignature, 0, nullptr, &team), B_OK);
	peer = team;
	EXPECT_EQ(be_roster->GetRunningAppInfo(team, &info), B_OK);
}

TEST_F(ProcessTransportTest, EntryOfAReusedProcessIdIsStale)
{
	// A process that runs, but started at another time than the entry says,
	// is not the application of the entry.
	RosterEntry entry;
	entry.signature = "application/x-vnd.lxq-gone";
	entry.team = int32(getppid());
	entry.startTime = process_start_time(entry.team) + 1;
	entry.port = 1;
	entry.executable = "/bin/true";
	ASSERT_EQ(WriteRosterEntry(entry), B_OK);
	RosterEntry read;
	EXPECT_EQ(ReadRosterEntry(entry.team, &read), B_BAD_TEAM_ID);
	app_info info;
	EXPECT_EQ(be_roster->GetAppInfo("application/x-vnd.lxq-gone", &info), B_ERROR);
	BMessenger stale;
	stale.SetTo(entry.team, 1, -1, true);
	EXPECT_FALSE(stale.IsValid());

	entry.startTime -= 1;
	ASSERT_EQ(WriteRosterEntry(entry), B_OK);
	EXPECT_EQ(ReadRosterEntry(entry.team, &read), B_OK);
	RemoveRosterEntry(entry.team);
}

TEST_F(ProcessTransportTest, MessengerMadeForAnEarlierProcessWithTheSameIdReachesNobody)
{
	StartPeer();
	const BMessenger current = PeerMessenger();
	// The same address, as a messenger saved before the peer's process id
	// was given to this process would hold it: another start time.
	uint8 flat[BMessenger::kFlattenedSize];
	current.FlattenTo(flat);
	flat[15] ^= 0x04;
	BMessenger earlier;
	earlier.UnflattenFrom(flat);
	EXPECT_EQ(earlier.Team(), current.Team());
	EXPECT_EQ(earlier.LooperToken(), current.LooperToken());

	EXPECT_FALSE(earlier.IsValid());
	BMessage echo(FourCC("ECHO"));
	BMessage reply;
	EXPECT_EQ(earlier.SendMessage(&echo, &reply, 5000000, 5000000), B_BAD_PORT_ID);
	BMessage quit(FourCC("QUIT"));
	EXPECT_EQ(earlier.SendMessage(&quit), B_BAD_PORT_ID);

	// Written to the peer's socket all the same, it is not delivered: the
	// peer reads this connection before the one the answer below comes on,
	// so had it quit, the echo would not be answered.
	std::string folder;
	ASSERT_EQ(roster_folder(&folder), B_OK);
	const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strcpy(address.sun_path, roster_socket_path(folder, peer).c_str());
	ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	const std::string frame = EncodeMessageFrame(earlier, quit);
	ASSERT_EQ(write(fd, frame.data(), frame.size()), ssize_t(frame.size()));
	EXPECT_TRUE(current.IsValid());
	ASSERT_EQ(current.SendMessage(&echo, &reply, 5000000, 5000000), B_OK);
	EXPECT_EQ(reply.what, uint32(FourCC("ECHR")));
	close(fd);

	// A messenger that names no start time, as another program may make
	// one, reaches the process with that id.
	BMessenger unstamped;
	unstamped.SetTo(current.Team(), current.LooperToken(), -1, true);
	EXPECT_EQ(unstamped.SendMessage(&echo, &reply, 5000000, 5000000), B_OK);

	// Read back by a later process with the id of the one that saved it, a
	// messenger to that one's application reaches nothing here either.
	uint8 own[BMessenger::kFlattenedSize];
	be_app_messenger.FlattenTo(own);
	own[15] ^= 0x04;
	BMessenger saved;
	saved.UnflattenFrom(own);
	EXPECT_TRUE(saved.IsTargetLocal());
	EXPECT_TRUE(be_app_messenger.IsValid());
	EXPECT_FALSE(saved.IsValid());
	EXPECT_EQ(saved.SendMessage(&echo), B_BAD_PORT_ID);
	EXPECT_FALSE(saved.LockTarget());
}

// A process of its own that takes one connection on a roster socket, reads
// the first frame whole, reports on a pipe once the next frame begins to
// arrive, and from then on reads nothing.
class NonReadingPeer {
public:
	NonReadingPeer(const std::string& staging)
	{
		const std::string staged = staging + "/peer";
		const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		strcpy(address.sun_path, staged.c_str());
		int report[2];
		if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
			|| pipe(report) != 0) {
			ADD_FAILURE() << "cannot make the peer's socket";
			return;
		}
		fPid = fork();
		if (fPid == 0) {
			// Only system calls in the child of a process with threads.
			close(report[0]);
			const char listening = 'l';
			if (listen(listener, 1) != 0 || write(report[1], &listening, 1) != 1)
				_exit(1);
			const int fd = accept(listener, nullptr, nullptr);
			unsigned char header[kFrameHeaderSize];
			if (fd < 0 || !ReadExactly(fd, header, sizeof(header)))
				_exit(2);
			size_t left = size_t(header[8]) << 24 | size_t(header[9]) << 16 | size_t(header[10]) << 8 | header[11];
			unsigned char payload[4096];
			while (left > 0) {
				const size_t piece = left < sizeof(payload) ? left : sizeof(payload);
				if (!ReadExactly(fd, payload, piece))
					_exit(3);
				left -= piece;
			}
			pollfd next = {fd, POLLIN, 0};
			const char arriving = 'f';
			if (poll(&next, 1, -1) != 1 || write(report[1], &arriving, 1) != 1)
				_exit(4);
			for (;;)
				pause();
		}
		close(listener);
		close(report[1]);
		fReport = report[0];
		if (fPid < 0 || !Await('l')) {
			ADD_FAILURE() << "the peer did not start";
			return;
		}
		// Listened to by the child, so its connections name the child.
		std::string folder;
		EXPECT_EQ(roster_folder(&folder), B_OK);
		EXPECT_EQ(rename(staged.c_str(), roster_socket_path(folder, fPid).c_str()), 0);
		RosterEntry entry;
		entry.signature = "application/x-vnd.lxq-non-reading";
		entry.team = fPid;
		entry.startTime = process_start_time(fPid);
		entry.port = 1;
		entry.executable = "/bin/true";
		EXPECT_EQ(WriteRosterEntry(entry), B_OK);
	}

	~NonReadingPeer()
	{
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
			RemoveRosterEntry(fPid);
		}
		if (fReport >= 0)
			close(fReport);
	}

	BMessenger Messenger() const
	{
		BMessenger messenger;
		messenger.SetTo(fPid, 1, -1, true);
		return messenger;
	}

	// True once the peer has reported `what` (within 10 s).
	bool Await(char what)
	{
		pollfd wait = {fReport, POLLIN, 0};
		char got = 0;
		return poll(&wait, 1, 10000) == 1 && read(fReport, &got, 1) == 1 && got == what;
	}

private:
	static bool ReadExactly(int fd, unsigned char* into, size_t size)
	{
		size_t done = 0;
		while (done < size) {
			const ssize_t got = read(fd, into + done, size - done);
			if (got <= 0)
				return false;
			done += size_t(got);
		}
		return true;
	}

	pid_t fPid = -1;
	int fReport = -1;
};

TEST_F(ProcessTransportTest, StoppingTheLinkFailsEverySenderStillWaiting)
{
	// One sender waits for its frame to be taken by a peer that has stopped
	// reading (the frame is larger than the socket holds); another waits for
	// the answer of a peer that keeps its message.
	TempFolder staging{"lxq-staging"};
	NonReadingPeer nonReading(staging.Path());
	StartPeer();
	BMessenger keeping = PeerMessenger();
	BMessenger stuck = nonReading.Messenger();
	BMessage first(FourCC("TELL"));
	ASSERT_EQ(stuck.SendMessage(&first), B_OK);

	status_t writing = B_ERROR;
	std::thread writer([&] {
		BMessage large(FourCC("ECHO"));
		large.AddString("data", std::string(8 << 20, 'x'));
		BMessage reply;
		writing = stuck.SendMessage(&large, &reply, 5000000, 30000000);
	});
	status_t answering = B_ERROR;
	std::thread answer([&] {
		BMessage silent(FourCC("SILN"));
		BMessage reply;
		answering = keeping.SendMessage(&silent, &reply, 5000000, 30000000);
	});
	const bool arriving = nonReading.Await('f');
	const bool kept = ReadLine(output) == "kept";
	StopProcessLink();
	writer.join();
	answer.join();
	ASSERT_TRUE(arriving) << "the large frame did not reach the peer";
	ASSERT_TRUE(kept) << "the peer did not get the message";
	EXPECT_EQ(writing, B_CANCELED);
	EXPECT_EQ(answering, B_CANCELED);
}

TEST(PeerCredentialsTest, OnlyTheSameUserIsAllowed)
{
	EXPECT_TRUE(PeerCredentialsAllowed(geteuid()));
	EXPECT_FALSE(PeerCredentialsAllowed(geteuid() + 1));
	if (geteuid() != 0)
		GTEST_SKIP() << "a peer of another user needs root to be made";

	// A listening socket in a folder anyone may enter; a child that has
	// become another user connects to it.
	char folder[] = "/tmp/lxq-cred-XXXXXX";
	ASSERT_NE(mkdtemp(folder), nullptr);
	ASSERT_EQ(chmod(folder, 0777), 0);
	const std::string path = std::string(folder) + "/s";
	const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strcpy(address.sun_path, path.c_str());
	ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	ASSERT_EQ(chmod(path.c_str(), 0777), 0);
	ASSERT_EQ(listen(listener, 4), 0);
	const passwd* nobody = getpwnam("nobody");
	ASSERT_NE(nobody, nullptr);
	const pid_t child = fork();
	if (child == 0) {
		if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
			_exit(2);
		const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		_exit(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ? 0 : 3);
	}
	const int other = accept(listener, nullptr, nullptr);
	ASSERT_GE(other, 0);
	int32 pid = -1;
	EXPECT_FALSE(PeerAllowed(other, &pid));
	EXPECT_EQ(pid, child);
	int status = 0;
	waitpid(child, &status, 0);
	EXPECT_EQ(WEXITSTATUS(status), 0);
	close(other);

	// The same user's connection is allowed.
	const int own = socket(AF_UNIX, SOCK_STREAM, 0);
	ASSERT_EQ(connect(own, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	const int accepted = accept(listener, nullptr, nullptr);
	EXPECT_TRUE(PeerAllowed(accepted));
	close(accepted);
	close(own);
	close(listener);
	unlink(path.c_str());
	rmdir(folder);
}

TEST(SocketFrameTest, ReaderTakesFramesInPiecesAndRefusesDamage)
{
	BMessage message(FourCC("ECHO"));
	message.AddString("text", "hello");
	BMessenger target;
	target.SetTo(42, 7, -1, true);
	const std::string frames = EncodeMessageFrame(target, message) + EncodeFailureFrame(9, B_BAD_HANDLER);
	FrameReader reader;
	FrameKind kind;
	std::string payload;
	std::vector<FrameKind> kinds;
	for (char c : frames) {
		reader.Append(&c, 1);
		while (reader.Next(&kind, &payload) == FrameReader::FRAME_READY) {
			Frame frame;
			ASSERT_EQ(DecodeFrame(kind, payload, &frame), B_OK);
			kinds.push_back(kind);
			if (kind == FRAME_MESSAGE) {
				EXPECT_EQ(frame.target, target);
				EXPECT_EQ(StringOf(*frame.message, "text"), "hello");
			} else {
				EXPECT_EQ(frame.replyToken, 9);
				EXPECT_EQ(frame.status, B_BAD_HANDLER);
			}
		}
	}
	EXPECT_EQ(kinds, (std::vector<FrameKind>{FRAME_MESSAGE, FRAME_FAILURE}));

	// A wrong magic or kind is refused from its first word, an oversized
	// length from the header, before any payload is kept.
	for (std::string damaged : {std::string("XXXX"), frames.substr(0, 4) + std::string("\0\0\0\x09", 4),
			 frames.substr(0, 8) + std::string("\x01\x00\x00\x01", 4)}) {
		FrameReader fresh;
		fresh.Append(damaged.data(), damaged.size());
		EXPECT_EQ(fresh.Next(&kind, &payload), FrameReader::DAMAGED);
	}
}

} // namespace
