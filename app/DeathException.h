#pragma once

// DeathException abandons the program after a fatal error, once the fatal
// path has shown its alert and run the quit clean-up. ReadyToRun handles it
// (the program then ends without a spelling dialog); main catches any other
// for an orderly exit.

class DeathException {
public:
	virtual ~DeathException() = default;
};

// The last step of the fatal path: asks the spelling dialog to close, gives
// it a moment, and throws DeathException. May run on any thread.
[[noreturn]] void AbandonProgram();
