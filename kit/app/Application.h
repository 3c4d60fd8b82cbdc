#pragma once

// BApplication: the process's application object, a looper that runs on
// the main thread.
//
// There is one at a time: constructing it sets be_app and be_app_messenger,
// destroying it clears them. Run() runs the loop on the calling thread (the
// one that made the object) and returns once the application quits: after a
// B_QUIT_REQUESTED that QuitRequested() accepts, or Quit(). Unlike a plain
// looper the object is not deleted by quitting; its owner deletes it after
// Run() returns.
//
// When Run() starts it queues, in this order, B_REFS_RECEIVED with a "refs"
// entry for every command-line argument (after the program name) that names
// an existing entry, when there is one, and then B_READY_TO_RUN. The
// arguments are read from /proc/self/cmdline unless SetCommandLineArgs gave
// others.
//
// While it exists the application is in the user's roster of running
// applications, and messengers of other processes reach its loopers
// (ProcessTransport.h).
//
// Hooks run on the application's thread with the application locked.

#include <atomic>
#include <string>

#include "kit/app/Looper.h"
#include "kit/app/Messenger.h"
#include "kit/app/Roster.h"

class BApplication : public BLooper {
public:
	// `signature` must be a MIME type "application/<subtype>"; a bad one, or
	// a second application, leaves an error in InitCheck() and in *error.
	explicit BApplication(const char* signature, status_t* error = nullptr);
	~BApplication() override;

	status_t InitCheck() const { return fInitStatus; }
	const char* Signature() const { return fSignature.c_str(); }

	// Runs the loop until the application quits; returns the thread's id, or
	// an error without running (InitCheck() failed, or it already runs).
	thread_id Run() override;
	// On the application's thread: Run() returns after the current message.
	// From another thread: asks the loop to end (giving up the calling
	// thread's locks on the application) and returns at once. Before Run():
	// Run() will return at once.
	void Quit() override;
	bool QuitRequested() override; // default true

	void DispatchMessage(BMessage* message, BHandler* handler) override;

	virtual void ReadyToRun(); // called once, when the loop starts
	virtual void ArgvReceived(int32 argc, char** argv); // for B_ARGV_RECEIVED ("argc", "argv")
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void Pulse();

	// B_PULSE arrives every `rate` microseconds while the loop runs; 0 stops
	// it. The default is 500000. Any thread may change it.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	status_t GetAppInfo(app_info* info) const;
	bool IsLaunching() const { return !fReadyToRunDone; } // until ReadyToRun has returned

	// Replaces the arguments Run() looks at (as main's: argv[0] is the program
	// and is skipped); argc 0 goes back to /proc/self/cmdline. For tests and
	// for programs that want to filter their arguments first.
	static void SetCommandLineArgs(int argc, char** argv);

private:
	void QueueLaunchMessages();
	void ReleaseLocks(); // every hold the calling thread has
	void HandleArgv(BMessage* message);

	std::string fSignature;
	status_t fInitStatus = B_OK;
	std::atomic<bool> fRunning{false};
	bool fReadyToRunCalled = false;
	bool fReadyToRunDone = false;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
