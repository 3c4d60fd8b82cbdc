#pragma once

// The language server: JSON-RPC 2.0 messages of the language server
// protocol in, answers and notifications out, over the check run.
//
// Receive takes one message body (LspFrames cuts them from the stream);
// answers go out through the sender in the order of the requests. Changed
// documents are checked, and their diagnostics published, by Publish, which
// the caller runs when no more input is waiting: a burst of changes costs
// one check. A request that needs a document's problems checks it first.
//
// Words added to the dictionary are accepted at once in every document and
// handed to the word saver, which writes them to the dictionary file away
// from the server's thread; the server never waits for a save.
//
// One thread calls everything here. It takes DictStoreLock around each use
// of the store; the sender may be called from the word saver's thread too.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class LspServer {
public:
	typedef std::function<void(const std::string& body)> Sender;
	// Adds `word` (UTF-8) to the dictionary file at `path`.
	typedef std::function<void(const std::string& path, const std::string& word)> WordSaver;

	struct Setup {
		// The dictionary when the client names none.
		std::string defaultDictionary;
		// Clients may not choose another dictionary.
		bool fixedDictionary = false;
		WordSaver saveWord;
		// Where a notification that could not be taken is told (standard
		// error when empty).
		std::function<void(const std::string& text)> log;
	};

	LspServer(Setup setup, Sender send);
	~LspServer();

	// One message body.
	void Receive(std::string_view body);
	// A frame that could not be read: answered with a parse error.
	void ReceiveDamaged(std::string_view why);
	// Checks the documents changed since the last call and publishes their
	// diagnostics.
	void Publish();

	bool Exited() const;
	// 0 after shutdown and exit, 1 when the client ended without shutdown.
	int ExitStatus() const;

	// Has the process map large blocks (documents' texts, the check run's
	// copies of them) on their own, so that their memory goes back to the
	// system when they are freed instead of staying in a heap that small
	// blocks pin. Once, before the server starts.
	static void MapLargeBlocks();

	// A window/showMessage notification (type 1 error, 2 warning, 3 info).
	static std::string ShowMessage(int type, const std::string& text);

private:
	struct Impl;
	std::unique_ptr<Impl> fImpl;
};
