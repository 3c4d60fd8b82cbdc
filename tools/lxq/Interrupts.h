#pragma once

// SIGINT, SIGTERM and SIGHUP in lxq, taken as the program takes them: the
// signals are blocked in every thread and one thread waits for them. While
// a command that changes a dictionary has asked to be told (a
// SaveOnInterrupt is alive), the first signal is only recorded, so that the
// command stops at its next word, saves what it has done and exits with
// 128 + the signal; a second signal, or any signal outside such a command,
// ends the process at once with that status. A save cut short that way
// leaves the file as it was last saved.

// Blocks the signals and starts the waiting thread. Call first in main,
// before any other thread is started.
void WatchInterrupts();

// While alive, interrupts are recorded instead of ending the process.
class SaveOnInterrupt {
public:
	SaveOnInterrupt();
	~SaveOnInterrupt();

	SaveOnInterrupt(const SaveOnInterrupt&) = delete;
	SaveOnInterrupt& operator=(const SaveOnInterrupt&) = delete;

	// The signal received while alive, or 0.
	int Signal() const;
};
