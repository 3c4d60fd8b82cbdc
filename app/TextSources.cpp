// The text sources. A text file is read whole when it is opened, so that its
// encoding is known (not valid UTF-8: Mac Roman), and handed to the run as
// the blocks of checking/DocumentBlocks; the clipboard is read the same way
// when a run starts. Both give the checked text back in their own bytes.
//
// A checked file goes back through a temporary file beside it (the name rule
// of TemporaryPathFor), opened at the first block whose text changed: the
// text before that block, then every block as the run writes it back. When
// the run ends the rest of the file follows unchanged, and the temporary file
// is flushed and renamed over the document (with "MakBak" on, the document as
// it was stays beside it as "<name>~"). A document that changed on disk since
// it was read, or that the user may not write, is not replaced: the checked
// text stays in the temporary file and an alert says where. A run that
// changed nothing writes nothing.
//
// Where the checked text cannot be written beside the document (a read-only
// folder, a full disk), the error is shown, the document stays as it was and
// the checked text is put in the user's data folder, "lexiquette/recovered".

#include "app/TextSources.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/LexiquetteApp.h"
#include "checking/ApplyReplacement.h"
#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "checking/DocumentBlocks.h"
#include "checking/OptionFlags.h"
#include "checking/TextBoundary.h"
#include "checking/WordExtraction.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/Clipboard.h"
#include "kit/app/ProgramAlert.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/storage/SafeFileWriter.h"
#include "kit/support/Autolock.h"
#include "kit/support/Errors.h"
#include "kit/support/MacRoman.h"
#include "textport/TextportSession.h"

int16 fileHandle = 0;
std::string temporaryPath;

namespace {

bool sCloseStepDone = false;

constexpr const char* kPlainText = "text/plain";
// The largest text file taken: positions in it are 32-bit.
constexpr off_t kMaxDocumentBytes = off_t(INT32_MAX / 2);

enum FileErrorPlace {
	ERROR_AT_FILE, // the document itself
	ERROR_AT_FOLDER, // the folder the document is in
};

// The clipboard text of the running clipboard check; read when the run reads
// its first block, dropped once the checked text is back on the clipboard.
std::unique_ptr<DocumentBlocks> sClipboard;

// The text file being checked.
struct OpenDocument {
	std::unique_ptr<DocumentBlocks> blocks;
	// Where the next block is read: the file's position, in engine bytes.
	size_t position = 0;
	// The file as it was read, to tell whether it changed since.
	struct stat identity = {};
	// The file (a link resolved) that the checked text replaces.
	std::string target;
	// The checked text, from the first block that changed; null before, and
	// after a write failed.
	std::unique_ptr<SafeFileWriter> output;
	bool writeFailed = false;
};
std::unique_ptr<OpenDocument> sDocument;

// Alerts for a failed file operation, by the error it gave: the fixed texts
// for a full disk, a write-protected disk, a locked file and a locked folder
// (disk), else `text` with the code.
void ReportFileError(const char* text, status_t error, FileErrorPlace place = ERROR_AT_FILE)
{
	switch (error) {
		case B_DEVICE_FULL:
			ShowAlert("Out of disk space.");
			break;
		case B_READ_ONLY_DEVICE:
			ShowAlert("This disk is write protected.");
			break;
		case B_PERMISSION_DENIED:
		case B_NOT_ALLOWED:
			ShowAlert(place == ERROR_AT_FOLDER ? "This disk is locked." : "This file is locked.");
			break;
		default:
			if (error == status_for_errno(EDQUOT))
				ShowAlert("Out of disk space.");
			else
				ReportError(text, error);
			break;
	}
}

void ReportFileError(const char* text)
{
	ReportFileError(text, status_for_errno(errno));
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

// The file a path names, links resolved; the path itself when that fails.
std::string ResolvedPath(const std::string& path)
{
	char* real = realpath(path.c_str(), nullptr);
	if (real == nullptr)
		return path;
	std::string resolved(real);
	free(real);
	return resolved;
}

// The block replace hook: follows each replacement in the active text.
void NoteBlockReplacement(int32 position, const char* replacement, int32 replacedLength)
{
	DocumentBlocks* blocks = nullptr;
	if (checkRun.source == SOURCE_CLIPBOARD)
		blocks = sClipboard.get();
	else if (checkRun.source == SOURCE_FILE && sDocument != nullptr)
		blocks = sDocument->blocks.get();
	if (blocks != nullptr)
		blocks->NoteReplacement(position, replacement, replacedLength);
}

// Reads the block at *position of `blocks`; 1 or -5.
int16 ReadBlockOf(DocumentBlocks& blocks, size_t* position)
{
	size_t end = 0;
	const int16 result = blocks.ReadBlock(*position, &end);
	if (result != 1)
		return result;
	*position = end;
	if (end >= blocks.Length())
		checkRun.documentFinished = 1;
	SetBlockReplaceHook(NoteBlockReplacement);
	return 1;
}

// Takes the clipboard's plain text as the text of the run; false when there
// is none (or it cannot be held).
bool ReadClipboardText()
{
	sClipboard.reset();
	BClipboard clipboard("system");
	if (!clipboard.Lock())
		return false;
	const void* data = nullptr;
	ssize_t size = 0;
	if (clipboard.Data() != nullptr
		&& clipboard.Data()->FindData(kPlainText, B_MIME_TYPE, &data, &size) == B_OK && size > 0) {
		try {
			sClipboard = std::make_unique<DocumentBlocks>(std::string(static_cast<const char*>(data), size_t(size)));
		} catch (const std::bad_alloc&) {
			sClipboard.reset();
		}
	}
	clipboard.Unlock();
	return sClipboard != nullptr;
}

// The clipboard's text as blocks: read from the clipboard when the run reads
// its first block, and cut like a file's, so that a text of any size is
// checked whole.
int16 ReadClipboardBlock()
{
	const bool runStarts = readingChunk && checkRun.readPosition == 0;
	if ((runStarts || sClipboard == nullptr) && !ReadClipboardText()) {
		checkRun.documentFinished = 1;
		return 0;
	}
	size_t position = size_t(checkRun.readPosition);
	const int16 result = ReadBlockOf(*sClipboard, &position);
	checkRun.readPosition = int32(position);
	return result;
}

// Replaces the clipboard with `text` as its only data.
void WriteClipboardBlock(const std::string& text)
{
	BClipboard clipboard("system");
	if (!clipboard.Lock())
		return;
	clipboard.Clear();
	if (BMessage* data = clipboard.Data())
		data->AddData(kPlainText, B_MIME_TYPE, text.data(), ssize_t(text.size()), false);
	clipboard.Commit();
	clipboard.Unlock();
}

// Gives the block back; once the last block is back, the whole checked text
// goes to the clipboard.
void WriteBackClipboardBlock()
{
	if (sClipboard == nullptr)
		return;
	std::string text;
	try {
		sClipboard->TakeBlock(&text);
		if (sClipboard->TakenEnd() < sClipboard->Length())
			return;
		if (!sClipboard->Rebuild(&text))
			text = MacRomanToUtf8(std::string_view(currentBlockText, size_t(currentBlockLength)));
	} catch (const std::bad_alloc&) {
		sClipboard.reset();
		FatalProblem(5);
	}
	sClipboard.reset();
	WriteClipboardBlock(text);
	checkRun.clipboardCheckRequested = 0;
}

// Reads the next file block at the file's position.
int16 ReadFileBlock()
{
	if (sDocument == nullptr) {
		checkRun.documentFinished = 1;
		return 0;
	}
	return ReadBlockOf(*sDocument->blocks, &sDocument->position);
}

// Where checked text goes when it cannot be written beside the document: a
// new file in the user's data folder; empty when that cannot be made. A name
// is free only with its ".TMP" free too, which an earlier write that did not
// finish may have left.
std::string RecoveryPath(const std::string& document)
{
	BPath data;
	if (find_directory(B_USER_DATA_DIRECTORY, &data, true) != B_OK)
		return std::string();
	std::string folder = std::string(data.Path()) + "/lexiquette";
	mkdir(folder.c_str(), 0700);
	folder += "/recovered";
	mkdir(folder.c_str(), 0700);
	const size_t slash = document.rfind('/');
	const std::string stem = folder + "/" + (slash == std::string::npos ? document : document.substr(slash + 1));
	auto taken = [](const std::string& path) {
		struct stat existing;
		return lstat(path.c_str(), &existing) == 0 || lstat((path + ".TMP").c_str(), &existing) == 0;
	};
	std::string path = stem;
	for (int i = 1; taken(path); i++) {
		if (i == 1000)
			return std::string(); // never over an earlier recovered text
		path = stem + "." + std::to_string(i);
	}
	return path;
}

// The checked text could not be written beside the document: it is put in
// the user's data folder instead (readable by the user alone), and the user
// is told where.
void KeepCheckedTextElsewhere(OpenDocument& document)
{
	document.output.reset();
	const std::string path = RecoveryPath(document.target);
	bool kept = false;
	try {
		std::string text;
		if (!path.empty() && document.blocks->Rebuild(&text)) {
			SafeFileWriter writer(path.c_str(), (path + ".TMP").c_str());
			kept = writer.InitCheck() == B_OK && writer.Write(text.data(), text.size()) == B_OK
				&& writer.Commit() == B_OK;
		}
	} catch (const std::bad_alloc&) {
		kept = false;
	}
	if (kept)
		ShowAlert(("The document was not changed. The checked text is in " + Utf8ToMacRomanShown(path) + ".").c_str());
	else
		ShowAlert("The document was not changed, and the checked text could not be kept.");
}

// Leaves the checked text in the temporary file beside the document, and
// says where, after `why`.
void KeepTemporaryFile(OpenDocument& document, const char* why)
{
	const status_t status = document.output->Keep();
	if (status != B_OK) {
		document.writeFailed = true;
		ReportFileError("Disk error. Can't write the file.", status, ERROR_AT_FOLDER);
		KeepCheckedTextElsewhere(document);
		return;
	}
	ShowAlert((std::string(why) + "The checked text is in " + Utf8ToMacRomanShown(document.output->TemporaryPath()) + ".").c_str());
	document.output.reset();
}

void OutputFailed(OpenDocument& document, status_t error, FileErrorPlace place)
{
	document.writeFailed = true;
	document.output.reset();
	ReportFileError("Disk error. Can't write the file.", error, place);
}

// Opens the temporary file at the first block that changed and writes the
// document's own text before it.
void StartOutput(OpenDocument& document)
{
	const char* target = document.target.c_str();
	document.output = std::make_unique<SafeFileWriter>(target, temporaryPath.c_str());
	if (document.output->InitCheck() == B_FILE_EXISTS) {
		// Not ours to replace: another name beside the document.
		document.output = std::make_unique<SafeFileWriter>(target);
	}
	const status_t status = document.output->InitCheck();
	if (status != B_OK) {
		OutputFailed(document, status, ERROR_AT_FOLDER);
		return;
	}
	const TextBoundary& text = document.blocks->Text();
	const size_t before = text.SourceOffset(document.blocks->BlockStart());
	const status_t written = document.output->Write(text.Source().data(), before);
	if (written != B_OK)
		OutputFailed(document, written, ERROR_AT_FOLDER);
}

void WriteBackFileBlock()
{
	if (sDocument == nullptr)
		return;
	OpenDocument& document = *sDocument;
	std::string bytes;
	bool changed = false;
	try {
		changed = document.blocks->TakeBlock(&bytes);
	} catch (const std::bad_alloc&) {
		FatalProblem(5);
	}
	if (document.writeFailed)
		return;
	if (document.output == nullptr && changed)
		StartOutput(document);
	if (document.output == nullptr)
		return;
	const status_t status = document.output->Write(bytes.data(), bytes.size());
	if (status != B_OK)
		OutputFailed(document, status, ERROR_AT_FOLDER);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
		&& a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Ends the write-back of the document: what was not written back goes on
// unchanged, and the checked text replaces the document, or stays in the
// temporary file when the document changed on disk since it was read.
void FinishOutput(OpenDocument& document)
{
	if (document.writeFailed) {
		KeepCheckedTextElsewhere(document);
		return;
	}
	if (document.output == nullptr)
		return;
	const TextBoundary& text = document.blocks->Text();
	const size_t rest = document.blocks->TakenEnd() == 0 ? 0 : text.SourceOffset(document.blocks->TakenEnd());
	status_t status = document.output->Write(text.Source().data() + rest, text.Source().size() - rest);
	if (status != B_OK) {
		OutputFailed(document, status, ERROR_AT_FOLDER);
		KeepCheckedTextElsewhere(document);
		return;
	}
	struct stat now;
	if (stat(document.target.c_str(), &now) != 0 || !SameFile(now, document.identity)) {
		KeepTemporaryFile(document, "The document changed on disk while it was checked, so it was not replaced. ");
		return;
	}
	if (faccessat(AT_FDCWD, document.target.c_str(), W_OK, AT_EACCESS) != 0) {
		// A document the user may not write is not replaced behind its back.
		ReportFileError("Disk error. Can't write the file.", status_for_errno(errno), ERROR_AT_FILE);
		KeepTemporaryFile(document, "The document was not changed. ");
		return;
	}
	if (options.MakBak)
		document.output->SetBackupPath((document.target + "~").c_str());
	status = document.output->Commit();
	if (status != B_OK) {
		OutputFailed(document, status, ERROR_AT_FOLDER);
		KeepCheckedTextElsewhere(document);
		return;
	}
	document.output.reset();
}

// Ends the document: its checked text written, the text released.
void FinishDocument()
{
	if (sDocument == nullptr)
		return;
	std::unique_ptr<OpenDocument> document = std::move(sDocument);
	FinishOutput(*document);
}

} // namespace

bool ReadProgress(int64* done, int64* total)
{
	const DocumentBlocks* blocks = nullptr;
	size_t position = 0;
	if (checkRun.source == SOURCE_CLIPBOARD && sClipboard != nullptr) {
		blocks = sClipboard.get();
		position = size_t(checkRun.readPosition);
	} else if (checkRun.source == SOURCE_FILE && sDocument != nullptr) {
		blocks = sDocument->blocks.get();
		position = sDocument->position;
	}
	if (blocks == nullptr || blocks->Length() == 0)
		return false;
	*done = int64(position);
	*total = int64(blocks->Length());
	return true;
}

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
		case SOURCE_FILE: {
			// Reposition the file when the run reads elsewhere.
			if (sDocument != nullptr && sDocument->position != size_t(checkRun.readPosition)) {
				if (checkRun.readPosition < 0 || size_t(checkRun.readPosition) > sDocument->blocks->Length())
					UnexpectedError(2000, int16(checkRun.readPosition));
				sDocument->position = size_t(checkRun.readPosition);
			}
			const int16 result = ReadFileBlock();
			if (sDocument != nullptr)
				checkRun.readPosition = int32(sDocument->position);
			return result;
		}
		default:
			return 0;
	}
}

void WriteBackBlock()
{
	if (currentBlockText == nullptr)
		return;
	if (checkRun.source == SOURCE_CLIPBOARD)
		WriteBackClipboardBlock();
	else if (checkRun.source == SOURCE_FILE)
		WriteBackFileBlock();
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

namespace {

// Reads the whole of the open file `fd`; false with errno set.
bool ReadWholeFile(int fd, const struct stat& info, std::string* text)
{
	if (!S_ISREG(info.st_mode)) {
		errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
		return false;
	}
	if (info.st_size > kMaxDocumentBytes) {
		errno = EFBIG;
		return false;
	}
	text->resize(size_t(info.st_size));
	size_t done = 0;
	for (;;) {
		if (done == text->size())
			text->resize(done + 4096); // the file grew while it was read
		ssize_t got = read(fd, text->data() + done, text->size() - done);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return false;
		if (got == 0)
			break;
		done += size_t(got);
		if (done > size_t(kMaxDocumentBytes)) {
			errno = EFBIG;
			return false;
		}
	}
	text->resize(done);
	return true;
}

} // namespace

int32 OpenDocumentFile(const entry_ref* entry)
{
	LexiquetteApp* app = GetLexiquetteApp();
	if (entry == nullptr || entry->Path().empty() || app == nullptr)
		return -1;
	// A document whose check did not finish keeps what was decided.
	FinishDocument();

	const std::string& path = entry->Path();
	app->SetDocumentPath(path.c_str());
	const std::string target = ResolvedPath(path);
	temporaryPath = TemporaryPathFor(target);

	errno = 0;
	// Not blocking on a pipe or a device named by mistake.
	const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (handle <= 0 || handle > INT16_MAX) {
		if (handle > 0)
			close(handle);
		ReportFileError("Disk error. Can't open the file.");
		return -1;
	}
	auto document = std::make_unique<OpenDocument>();
	std::string source;
	bool read = fstat(handle, &document->identity) == 0;
	try {
		read = read && ReadWholeFile(handle, document->identity, &source);
		if (read)
			document->blocks = std::make_unique<DocumentBlocks>(std::move(source));
	} catch (const std::bad_alloc&) {
		errno = ENOMEM;
		read = false;
	}
	if (!read) {
		const int error = errno;
		close(handle);
		ReportFileError("Disk error. Can't read the file.", status_for_errno(error));
		return -1;
	}
	document->target = target;
	if (fileHandle > 0)
		close(fileHandle);
	fileHandle = int16(handle);
	sDocument = std::move(document);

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
	FinishDocument();
	if (!checkRun.documentModified)
		RunDocumentCloseStep();
}

void FinishOpenDocument()
{
	FinishDocument();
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
