#include "tools/lxq/PipeSession.h"

#include <cctype>
#include <cstdio>

#include "checking/TextBoundary.h"
#include "checking/WordExtraction.h"
#include "checking/WordItem.h"
#include "kit/support/MacRoman.h"
#include "tools/lxq/PersonalWords.h"
#include "tools/lxq/SuggestWord.h"
#include "tools/lxq/TextCheck.h"

namespace {

bool IsValidUtf8(const std::string& text)
{
	size_t offset = 0;
	uint32 codePoint;
	while (offset < text.size()) {
		if (!DecodeUtf8(text, &offset, &codePoint))
			return false;
	}
	return true;
}

std::string Latin1ToUtf8(const std::string& latin1)
{
	std::string utf8;
	for (char c : latin1) {
		uint8 b = uint8(c);
		if (b < 0x80) {
			utf8 += c;
		} else {
			utf8 += char(0xC0 | (b >> 6));
			utf8 += char(0x80 | (b & 0x3F));
		}
	}
	return utf8;
}

// False when the text holds a character ISO 8859-1 lacks.
bool Utf8ToLatin1(const std::string& utf8, std::string* latin1)
{
	latin1->clear();
	size_t offset = 0;
	uint32 codePoint;
	while (offset < utf8.size()) {
		if (!DecodeUtf8(utf8, &offset, &codePoint) || codePoint > 0xFF)
			return false;
		*latin1 += char(codePoint);
	}
	return true;
}

size_t CountCharacters(const std::string& utf8, size_t end)
{
	size_t count = 0;
	for (size_t i = 0; i < end && i < utf8.size(); i++) {
		if ((uint8(utf8[i]) & 0xC0) != 0x80)
			count++;
	}
	return count;
}

struct Span {
	size_t start;
	size_t end;
};

// The words of the engine text with letters in them, in order.
std::vector<Span> Words(const std::string& engine)
{
	std::vector<Span> words;
	std::string scan = engine;
	char* base = scan.data();
	char* cursor = base;
	char word[kMaxWordBytes + 1];
	NextWordInfo info;
	while (NextWord(cursor, word, '\0', &info)) {
		size_t end = size_t(cursor - base) - (info.endedAtEnd ? 0 : 1);
		size_t start = end - size_t(info.lengthInText);
		// Numbers are not words; bytes from 0x80 up in a word are letters.
		bool letter = false;
		for (size_t i = start; i < end; i++) {
			const uint8 b = uint8(engine[i]);
			letter = letter || b >= 0x80 || isalpha(b);
		}
		if (letter)
			words.push_back({start, end});
	}
	inTag = 0;
	tagJustClosed = 0;
	return words;
}

} // namespace

PipeSession::PipeSession(PersonalWords& personal, LineEncoding encoding)
	: fPersonal(personal),
	  fEncoding(encoding)
{
}

std::string PipeSession::Handle(const std::string& raw)
{
	fLatin1 = fEncoding == ENCODING_LATIN1 || !IsValidUtf8(raw);
	const std::string line = fLatin1 ? Latin1ToUtf8(raw) : raw;
	if (line.empty())
		return Encoded(CheckText(line, 0));
	const std::string rest = line.substr(1);
	switch (line[0]) {
		case '*':
			fPersonal.Add(rest);
			return std::string();
		case '&':
			fPersonal.Add(LowercaseWord(rest));
			return std::string();
		case '@':
			if (!rest.empty())
				fSession.Insert(rest);
			return std::string();
		case '#':
			SavePersonal();
			return std::string();
		case '!':
			fTerse = true;
			return std::string();
		case '%':
			fTerse = false;
			return std::string();
		case '+':
		case '-':
		case '~':
		case '$':
			return std::string();
		case '^':
			return Encoded(CheckText(rest, 1));
		default:
			return Encoded(CheckText(line, 0));
	}
}

void PipeSession::SavePersonal()
{
	std::string error;
	if (!fPersonal.Save(&error))
		fprintf(stderr, "lxq: the personal word list is not saved: %s\n", error.c_str());
}

std::string PipeSession::Encoded(const std::string& utf8) const
{
	std::string latin1;
	if (fLatin1 && Utf8ToLatin1(utf8, &latin1))
		return latin1;
	return utf8;
}

std::string PipeSession::CheckText(const std::string& utf8, size_t offsetBase)
{
	const TextBoundary text(utf8);
	std::vector<LineWord> problems;
	TextCheck check(text, [&](const ProblemDecision& decision, size_t start, size_t end) {
		if ((decision.errType & (KIND_SPELLING | KIND_PROPER_NOUN)) != 0)
			problems.push_back({start, end, true});
	});
	check.Run();

	std::vector<LineWord> answers;
	if (fTerse) {
		answers = problems;
	} else {
		// Each word once: misspelled when a problem starts inside it.
		size_t next = 0;
		for (const Span& word : Words(text.Engine())) {
			while (next < problems.size() && problems[next].start < word.start)
				answers.push_back(problems[next++]);
			if (next < problems.size() && problems[next].start < word.end)
				answers.push_back(problems[next++]);
			else
				answers.push_back({word.start, word.end, false});
		}
		while (next < problems.size())
			answers.push_back(problems[next++]);
	}
	std::string out;
	for (const LineWord& word : answers)
		out += AnswerFor(text, utf8, word, offsetBase);
	return out + "\n";
}

std::string PipeSession::AnswerFor(const TextBoundary& text, const std::string& utf8, const LineWord& word,
	size_t offsetBase) const
{
	const std::string original = text.SourceText(word.start, word.end);
	if (!word.misspelled || WordSetAccepts(fSession, original) || fPersonal.Accepts(original))
		return fTerse ? std::string() : std::string("*\n");
	const size_t offset = offsetBase + CountCharacters(utf8, text.SourceOffset(word.start));
	std::vector<std::string> guesses;
	SuggestForWord(text.Engine().substr(word.start, word.end - word.start), &guesses);
	std::vector<std::string> shown;
	for (const std::string& guess : guesses) {
		std::string utf8Guess = MacRomanToUtf8(guess);
		std::string latin1;
		if (!fLatin1 || Utf8ToLatin1(utf8Guess, &latin1))
			shown.push_back(utf8Guess);
	}
	if (shown.empty())
		return "# " + original + " " + std::to_string(offset) + "\n";
	std::string line = "& " + original + " " + std::to_string(shown.size()) + " " + std::to_string(offset) + ":";
	for (size_t i = 0; i < shown.size(); i++)
		line += (i == 0 ? " " : ", ") + shown[i];
	return line + "\n";
}
