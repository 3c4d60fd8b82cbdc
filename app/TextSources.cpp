// STAND-IN for the text sources, in part: the clipboard is always empty and
// a file gives no text, so every check ends at once; opening a file, the
// block bookkeeping and closing are as the program needs them.

#include "app/TextSources.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "app/LexiquetteApp.h"
#include "app/TextportStandIns.h"
#include "checking/BlockText.h"
#include "checking/CheckRun.h"
#include "dictionary/DictMemory.h"
#include "dictionary/DictStore.h"
#include "dictionary/StorageErrors.h"
#include "kit/app/ProgramAlert.h"
#include "kit/storage/EntryRef.h"
#include "kit/support/Autolock.h"

int16 fileHandle = 0;
std::string temporaryPath;

namespace {

bool sCloseStepDone = false;

int16 ReadClipboardBlock()
{
	// The clipboard is one block; an empty one gives nothing to read.
	checkRun.documentFinished = 1;
	return 0;
}

int16 ReadFileBlock()
{
	checkRun.documentFinished = 1;
	return 0;
}

void WriteClipboardBlock()
{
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
