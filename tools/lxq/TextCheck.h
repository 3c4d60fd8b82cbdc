#pragma once

// The check run over one text, without a window: a CheckRunHost whose
// document is the engine text of a TextBoundary, and a show hook that
// records each problem the run presents and answers Skip. Nothing is
// written back.
//
// Blocks are the paragraphs of checking/DocumentBlocks, the same blocks a
// file check of the program reads.
//
// One TextCheck at a time (the run and the show hook are process-wide);
// the caller holds DictStoreLock and has called InitCheckEngine.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checking/CheckRunHost.h"
#include "checking/DocumentBlocks.h"
#include "checking/OptionFlags.h"
#include "checking/ProblemPresenter.h"

class TextBoundary;

// The options of a spelling-only check: no repeated words, punctuation,
// capitals, "a"/"an" or spacing checks, and no guesses made by the run.
OptionFlags SpellingOnlyOptions();

// The suggestions for a problem, in UTF-8, as the dialog would offer them:
// the correction of a finding, or the guess list of a word. The caller
// holds DictStoreLock.
std::vector<std::string> ProblemSuggestions(const ProblemDecision& decision);

class TextCheck : public CheckRunHost {
public:
	// A presented problem: the decision and the problem's span in the engine
	// text, [start, end).
	typedef std::function<void(const ProblemDecision& decision, size_t start, size_t end)> ProblemSink;

	// `nulRule`: whether a NUL ends a block, as in a file the program checks,
	// or only separates words (checking/DocumentBlocks.h).
	TextCheck(const TextBoundary& text, ProblemSink sink, NulRule nulRule = NUL_ENDS_BLOCK);
	~TextCheck() override;

	// Runs the check over the whole text.
	void Run();

	int16 GetRunState() override { return fRunState; }
	void SetRunState(int16 state) override { fRunState = state; }
	int16 ReadBlock(int16 block) override;
	void WriteBackBlock() override;
	void PassBlock() override;
	void PassRestOfDocument() override;
	void CloseDocument() override {}
	void EndTextportSession() override {}
	void PostToDialog(uint32) override {}
	void OpenStatusWindow() override {}
	void PostStatusText(const char*) override {}
	void CloseStatusWindow() override {}

private:
	static void ShowProblem(const ProblemDecision& decision);

	const TextBoundary& fText;
	std::unique_ptr<DocumentBlocks> fBlocks;
	ProblemSink fSink;
	int16 fRunState = 0;
};
