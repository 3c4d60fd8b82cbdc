// STAND-IN for the file source, in part: a file gives no text, so a file
// check ends at once; opening a file, the block bookkeeping and closing are
// as the program needs them. The clipboard source is whole.

#include "app/TextSources.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/LexiquetteApp.h"
#include "checking/ApplyReplacement.h"
#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/TextBoundary.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/Clipboard.h"
#include "kit/app/ProgramAlert.h"
#include "kit/storage/EntryRef.h"
#include "kit/support/Autolock.h"
#include "textport/TextportSession.h"

int16 fileHandle = 0;
std::string temporaryPath;

namespace {

bool sCloseStepDone = false;

constexpr const char* kPlainText = "text/plain";

// The clipboard text being checked, as it was read, and for every byte of
// currentBlockText the engine offset it came from in that text (-1 for a
// byte a replacement put there). Together they give the clipboard's own
// bytes back wherever the check changed nothing.
std::unique_ptr<TextBoundary> sClipboardText;
std::vector<int32> sClipboardOrigins;

void ForgetClipboardText()
{
	sClipboardText.reset();
	sClipboardOrigins.clear();
}

// Follows a replacement in the clipboard's block text.
void NoteBlockReplacement(int32 position, const char* replacement, int32 replacedLength)
{
	if (checkRun.source != SOURCE_CLIPBOARD || sClipboardText == nullptr)
		return;
	const size_t start = size_t(position);
	if (start + size_t(replacedLength) > sClipboardOrigins.size()) {
		// Not the text we read: the write-back converts the whole block.
		sClipboardOrigins.clear();
		return;
	}
	const auto first = sClipboardOrigins.begin() + ptrdiff_t(start);
	sClipboardOrigins.erase(first, first + replacedLength);
	sClipboardOrigins.insert(sClipboardOrigins.begin() + ptrdiff_t(start), strlen(replacement), -1);
}

// The edits that turn the engine text as read into `text` (whose bytes came
// from `origins`): runs of replaced bytes, with what they replaced. False
// when the origins do not run forward.
bool EditsFor(const char* text, const std::vector<int32>& origins, size_t engineLength,
	std::vector<TextBoundary::Edit>* edits)
{
	size_t from = 0;
	size_t i = 0;
	while (i < origins.size() || from < engineLength) {
		if (i < origins.size() && origins[i] >= 0 && size_t(origins[i]) == from) {
			i++;
			from++;
			continue;
		}
		TextBoundary::Edit edit;
		edit.start = from;
		while (i < origins.size() && origins[i] < 0)
			edit.text += text[i++];
		const size_t next = i < origins.size() ? size_t(origins[i]) : engineLength;
		if (next < from || next > engineLength || (next == from && edit.text.empty()))
			return false;
		edit.length = next - from;
		from = next;
		edits->push_back(std::move(edit));
	}
	return true;
}

int16 ReadClipboardBlock()
{
	int16 result = 0;
	BClipboard clipboard("system");
	if (clipboard.Lock()) {
		const void* data = nullptr;
		ssize_t size = 0;
		if (clipboard.Data() != nullptr
			&& clipboard.Data()->FindData(kPlainText, B_MIME_TYPE, &data, &size) == B_OK && size > 0) {
			result = -5;
			try {
				auto text = std::make_unique<TextBoundary>(
					std::string(static_cast<const char*>(data), size_t(size)));
				const std::string& engine = text->Engine();
				std::vector<int32> origins(engine.size());
				for (size_t i = 0; i < origins.size(); i++)
					origins[i] = int32(i);
				char* block = nullptr;
				int32 blockSize = 0;
				if (engine.size() < size_t(INT32_MAX - 5) && GrowBlock(block, blockSize, int32(engine.size()) + 5)) {
					memcpy(block, engine.data(), engine.size());
					block[engine.size()] = '\0';
					FreeBlock(currentBlockText);
					currentBlockText = block;
					currentBlockLength = int32(engine.size());
					sClipboardText = std::move(text);
					sClipboardOrigins = std::move(origins);
					SetBlockReplaceHook(NoteBlockReplacement);
					result = 1;
				}
			} catch (const std::bad_alloc&) {
				ForgetClipboardText();
			}
		}
		clipboard.Unlock();
	}
	// The clipboard is always a single block.
	checkRun.documentFinished = 1;
	return result;
}

// The clipboard's text for the final block text: the clipboard's own bytes
// wherever nothing was replaced.
std::string ClipboardTextForBlock()
{
	const std::string engine(currentBlockText, size_t(currentBlockLength));
	if (sClipboardText == nullptr)
		return engine;
	const size_t engineLength = sClipboardText->Engine().size();
	std::string out;
	std::vector<TextBoundary::Edit> edits;
	if (sClipboardOrigins.size() == size_t(currentBlockLength)
		&& EditsFor(currentBlockText, sClipboardOrigins, engineLength, &edits)
		&& sClipboardText->Rebuild(edits, &out))
		return out;
	// The replacements were not followed: convert the whole text, the
	// foreign characters kept in their order.
	edits.assign(1, TextBoundary::Edit{0, engineLength, engine});
	if (sClipboardText->Rebuild(edits, &out))
		return out;
	return engine;
}

int16 ReadFileBlock()
{
	checkRun.documentFinished = 1;
	return 0;
}

void WriteClipboardBlock()
{
	std::string text;
	try {
		text = ClipboardTextForBlock();
	} catch (const std::bad_alloc&) {
		ForgetClipboardText();
		FatalProblem(5);
	}
	ForgetClipboardText();
	BClipboard clipboard("system");
	if (!clipboard.Lock())
		return;
	clipboard.Clear();
	if (BMessage* data = clipboard.Data())
		data->AddData(kPlainText, B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
	clipboard.Commit();
	clipboard.Unlock();
}

// Alerts for a failed file operation, by the error it left in errno.
void ReportFileError(const char* text)
{
	const int error = errno;
	switch (error) {
		case ENOSPC:
			ShowAlert("Out of disk space.");
			break;
		case EACCES:
		case EPERM:
			ShowAlert("This file is locked.");
			break;
		case EROFS:
			ShowAlert("This disk is write protected.");
			break;
		default:
			ReportError(text, status_for_errno(error));
			break;
	}
}

std::string TemporaryPathFor(const std::string& path)
{
	const size_t slash = path.rfind('/');
	const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
	std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
	if (leaf.size() >= 28)
		leaf.resize(28);
	return folder + leaf + ".TMP";
}

} // namespace

int16 ReadBlock(int16 block)
{
	switch (checkRun.source) {
		case SOURCE_CLIPBOARD:
			return ReadClipboardBlock();
		case SOURCE_TEXTPORT: {
			TextportSession* session = GetLexiquetteApp() != nullptr ? GetLexiquetteApp()->Session() : nullptr;
			if (session == nullptr) {
				checkRun.documentFinished = 1;
				return -1;
			}
			return session->GetBlock(block);
		}
		case SOURCE_FILE:
			return ReadFileBlock();
		default:
			return 0;
	}
}

void WriteBackBlock()
{
	if (currentBlockText == nullptr)
		return;
	if (checkRun.source == SOURCE_CLIPBOARD) {
		WriteClipboardBlock();
		checkRun.clipboardCheckRequested = 0;
	}
	FreeBlock(currentBlockText);
	currentBlockLength = 0;
}

void PassBlock()
{
	if (ReadBlock(checkRun.outputBlock) == -5)
		FatalProblem(70);
	WriteBackBlock();
}

void PassRestOfDocument()
{
	while (!checkRun.documentFinished) {
		checkRun.outputBlock += 1;
		if (ReadBlock(checkRun.outputBlock) == -5)
			FatalProblem(69);
		WriteBackBlock();
	}
}

int32 OpenDocumentFile(const entry_ref* entry)
{
	LexiquetteApp* app = GetLexiquetteApp();
	if (entry == nullptr || entry->Path().empty() || app == nullptr)
		return -1;
	const std::string& path = entry->Path();
	app->SetDocumentPath(path.c_str());
	temporaryPath = TemporaryPathFor(path);

	errno = 0;
	const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (handle <= 0 || handle > INT16_MAX) {
		if (handle > 0)
			close(handle);
		ReportFileError("Disk error. Can't open the file.");
		return -1;
	}
	if (fileHandle > 0)
		close(fileHandle);
	fileHandle = int16(handle);

	checkRun.source = SOURCE_FILE;
	app->SetRunState(1);
	return 0;
}

void CloseDocument()
{
	if (fileHandle > 0) {
		if (close(fileHandle) != 0)
			ReportFileError("Disk error. Can't close the file.");
		fileHandle = 0;
	}
	if (!checkRun.documentModified)
		RunDocumentCloseStep();
}

void RunDocumentCloseStep()
{
	if (sCloseStepDone)
		return;
	sCloseStepDone = true;
	if (fileHandle > 0) {
		close(fileHandle);
		fileHandle = 0;
	}
	BAutolock storeLock(DictStoreLock);
	DictSave();
}
