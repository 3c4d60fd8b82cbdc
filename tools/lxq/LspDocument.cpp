#include "tools/lxq/LspDocument.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "checking/OptionFlags.h"
#include "checking/TextBoundary.h"
#include "checking/WordItem.h"
#include "tools/lxq/TextCheck.h"

namespace {

// A cut inside a paragraph follows one line in this many, on average.
constexpr uint32_t kLineCutModulus = 8;
// Inside a line this long, a cut follows one word in this many.
constexpr size_t kLongLine = 4096;
constexpr uint32_t kWordCutModulus = 64;

// Between paragraphs checked in one run: a blank line, so each is its own
// block.
constexpr std::string_view kParagraphSeparator = "\n\n";

uint32_t Hash(std::string_view bytes)
{
	uint32_t hash = 2166136261u;
	for (char c : bytes)
		hash = (hash ^ uint8_t(c)) * 16777619u;
	return hash;
}

bool IsBlank(std::string_view line)
{
	for (char c : line) {
		if (c != ' ' && c != '\t' && c != '\0' && c != '\r' && c != '\n')
			return false;
	}
	return true;
}

bool NextLineBlank(std::string_view view, size_t line)
{
	size_t end = line;
	while (end < view.size() && view[end] != '\n' && view[end] != '\r')
		end++;
	return end < view.size() && IsBlank(view.substr(line, end - line));
}

// The end of the paragraph that begins at `start` of `view`; *blank tells
// whether it ends with a blank line.
size_t ParagraphEnd(std::string_view view, size_t start, bool* blank)
{
	size_t line = start;
	size_t wordStart = start;
	*blank = false;
	for (size_t p = start; p < view.size(); p++) {
		const char c = view[p];
		if (c == '\n' || (c == '\r' && (p + 1 == view.size() || view[p + 1] != '\n'))) {
			const std::string_view text = view.substr(line, p + 1 - line);
			line = wordStart = p + 1;
			if (IsBlank(text) && line - start > text.size()) {
				*blank = true;
				return line;
			}
			// A blank line next ends the paragraph anyway.
			if (Hash(text) % kLineCutModulus == 0 && !NextLineBlank(view, line))
				return line;
		} else if (c == ' ') {
			if (p - line >= kLongLine && p > wordStart && Hash(view.substr(wordStart, p - wordStart)) % kWordCutModulus == 0)
				return p + 1;
			wordStart = p + 1;
		}
	}
	return view.size();
}

bool IsWordByte(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (uint8_t(c) & 0x80) != 0;
}

// Flags of a kept problem.
constexpr uint8 kWantGuesses = 1;
constexpr uint8 kCapitalizeGuesses = 2;
constexpr uint8 kHasCorrection = 4;
// No word byte before the problem in its paragraph.
constexpr uint8 kOpensParagraph = 8;

// A hash of `bytes` taken eight bytes at a time, independent of std::hash.
uint64 WordHash(std::string_view bytes)
{
	uint64 hash = 0x9E3779B97F4A7C15ull ^ (uint64(bytes.size()) * 0xC2B2AE3D27D4EB4Full);
	size_t i = 0;
	for (; i + 8 <= bytes.size(); i += 8) {
		uint64 word;
		memcpy(&word, bytes.data() + i, 8);
		hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
		hash ^= hash >> 29;
	}
	uint64 last = 0;
	memcpy(&last, bytes.data() + i, bytes.size() - i);
	hash = (hash ^ last) * 0xC4CEB9FE1A85EC53ull;
	hash ^= hash >> 33;
	hash *= 0xFF51AFD7ED558CCDull;
	return hash ^ (hash >> 33);
}

size_t CharacterLength(uint8_t lead)
{
	if (lead < 0x80)
		return 1;
	if (lead >= 0xF0)
		return 4;
	if (lead >= 0xE0)
		return 3;
	return lead >= 0xC0 ? 2 : 1;
}

size_t Units(uint8_t lead, PositionEncoding encoding)
{
	switch (encoding) {
	case POSITION_UTF8:
		return CharacterLength(lead);
	case POSITION_UTF16:
		return lead >= 0xF0 ? 2 : 1;
	case POSITION_UTF32:
		return 1;
	}
	return 1;
}

} // namespace

ProblemDecision DocumentProblem::Decision() const
{
	ProblemDecision decision;
	decision.errType = errType;
	decision.isDouble = isDouble;
	decision.wantGuesses = wantGuesses;
	decision.capitalizeGuesses = capitalizeGuesses;
	decision.hasCorrection = hasCorrection;
	decision.question.Assign(question.data(), question.size());
	decision.correction.Assign(correction.data(), correction.size());
	return decision;
}

LspDocument::LspDocument(std::string uri, std::string language, int64_t version, std::string text)
	: fUri(std::move(uri)),
	  fVersion(version),
	  fSyntax(SyntaxForDocument(language, fUri)),
	  fText(std::move(text))
{
	IndexLines();
}

void LspDocument::IndexLines()
{
	fLastPlace.valid = false;
	fLineStarts.assign(1, 0);
	for (size_t p = 0; p < fText.size(); p++) {
		const char c = fText[p];
		if (c == '\n' || (c == '\r' && (p + 1 == fText.size() || fText[p + 1] != '\n')))
			fLineStarts.push_back(p + 1);
	}
	// Not the room of a doubled vector, kept as long as the document.
	if (fLineStarts.capacity() - fLineStarts.size() > fLineStarts.size() / 8 + 64)
		fLineStarts.shrink_to_fit();
}

size_t LspDocument::OffsetAt(TextPosition position, PositionEncoding encoding) const
{
	if (position.line >= fLineStarts.size())
		return fText.size();
	size_t p = fLineStarts[position.line];
	size_t lineEnd = position.line + 1 < fLineStarts.size() ? fLineStarts[position.line + 1] : fText.size();
	while (lineEnd > p && (fText[lineEnd - 1] == '\n' || fText[lineEnd - 1] == '\r'))
		lineEnd--;
	size_t units = 0;
	while (p < lineEnd) {
		const uint8_t lead = uint8_t(fText[p]);
		const size_t step = Units(lead, encoding);
		if (units + step > position.character)
			break;
		units += step;
		p += std::min(CharacterLength(lead), lineEnd - p);
	}
	return p;
}

TextPosition LspDocument::PositionAt(size_t offset, PositionEncoding encoding) const
{
	offset = std::min(offset, fText.size());
	TextPosition position;
	position.line = size_t(std::upper_bound(fLineStarts.begin(), fLineStarts.end(), offset) - fLineStarts.begin()) - 1;
	size_t p = fLineStarts[position.line];
	if (encoding == POSITION_UTF8) {
		position.character = offset - p;
		return position;
	}
	// Positions are mostly asked for in order: go on from the last one when
	// it is earlier on the same line.
	if (fLastPlace.valid && fLastPlace.encoding == encoding && fLastPlace.position.line == position.line
		&& fLastPlace.offset <= offset) {
		p = fLastPlace.offset;
		position.character = fLastPlace.position.character;
	}
	while (p < offset) {
		const uint8_t lead = uint8_t(fText[p]);
		position.character += Units(lead, encoding);
		p += CharacterLength(lead);
	}
	fLastPlace = {true, encoding, p, position};
	return position;
}

void LspDocument::Replace(size_t start, size_t end, std::string_view text)
{
	end = std::min(end, fText.size());
	start = std::min(start, end);
	const size_t size = fText.size() - (end - start) + text.size();
	if (size <= fText.capacity()) {
		fText.replace(start, end - start, text);
	} else {
		// Grown by a little room for typing, not doubled as a string grows.
		std::string grown;
		grown.reserve(size + size / 64 + 4096);
		grown.append(fText, 0, start);
		grown.append(text);
		grown.append(fText, end);
		fText = std::move(grown);
	}
	IndexLines();
	fChanged = true;
}

void LspDocument::ReplaceAll(std::string text)
{
	fText = std::move(text);
	IndexLines();
	fChanged = true;
}

void LspDocument::Forget()
{
	fParagraphs.clear();
	fChanged = true;
}

LspDocument::TextKey LspDocument::KeyOf(std::string_view text)
{
	return TextKey{WordHash(text), uint64(std::hash<std::string_view>()(text)), text.size()};
}

void LspDocument::CheckParagraphs(std::string_view view, std::string* owner, std::vector<Paragraph>& paragraphs,
	const std::vector<size_t>& unchecked)
{
	std::string joined;
	std::vector<size_t> starts;
	// Where each paragraph's first word byte is (its length when none is).
	std::vector<size_t> firstWords;
	for (size_t index : unchecked) {
		const size_t start = paragraphs[index].start;
		const std::string_view text = view.substr(start, paragraphs[index].key.length);
		firstWords.push_back(size_t(std::find_if(text.begin(), text.end(), IsWordByte) - text.begin()));
		starts.push_back(joined.size());
		joined.append(text);
		joined.append(kParagraphSeparator);
	}
	// The run makes copies of its own: the view goes first.
	if (owner != nullptr)
		std::string().swap(*owner);
	std::vector<std::unique_ptr<CheckedText>> found(unchecked.size());
	const TextBoundary text(std::move(joined));
	const uint8 savedHtml = options.HTML;
	if (fSyntax.kind == DocumentSyntax::SYNTAX_HTML)
		options.HTML = 1;
	// What is not prose is blanked out with NULs, which separate words only.
	TextCheck check(text, [&](const ProblemDecision& decision, size_t start, size_t end) {
		const size_t from = text.SourceOffset(start);
		const size_t to = text.SourceOffset(end);
		const size_t index = size_t(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
		const size_t length = paragraphs[unchecked[index]].key.length;
		if (found[index] == nullptr)
			found[index] = std::make_unique<CheckedText>();
		CheckedText& checked = *found[index];
		KeptProblem problem;
		// The check run takes no text of 4 GB or more.
		problem.start = uint32(std::min(from - starts[index], length));
		problem.end = uint32(std::min(std::max(to, from) - starts[index], length));
		problem.errType = decision.errType;
		problem.isDouble = decision.isDouble;
		problem.flags = uint8((decision.wantGuesses ? kWantGuesses : 0) | (decision.capitalizeGuesses ? kCapitalizeGuesses : 0)
			| (decision.hasCorrection ? kHasCorrection : 0)
			| (problem.start <= firstWords[index] ? kOpensParagraph : 0));
		problem.question = uint32(checked.texts.size());
		checked.texts.append(decision.question.String(), decision.question.Length() + 1);
		problem.correction = uint32(checked.texts.size());
		if (decision.hasCorrection)
			checked.texts.append(decision.correction.String(), decision.correction.Length());
		checked.texts.push_back('\0');
		checked.problems.push_back(problem);
	}, NUL_IS_SPACE);
	check.Run();
	options.HTML = savedHtml;
	for (size_t i = 0; i < unchecked.size(); i++) {
		if (found[i] != nullptr) {
			found[i]->problems.shrink_to_fit();
			found[i]->texts.shrink_to_fit();
			paragraphs[unchecked[i]].checked = std::move(found[i]);
		}
	}
}

size_t LspDocument::Refresh()
{
	if (!fChanged)
		return 0;
	fChanged = false;
	// Plain text is checked as it stands.
	std::string masked;
	std::string_view view = fText;
	if (fSyntax.kind != DocumentSyntax::SYNTAX_PLAIN) {
		masked = CheckedView(fText, fSyntax);
		view = masked;
	}
	std::unordered_map<TextKey, const Paragraph*, TextKeyHash> known;
	known.reserve(fParagraphs.size());
	for (const Paragraph& paragraph : fParagraphs)
		known.emplace(paragraph.key, &paragraph);
	std::vector<Paragraph> paragraphs;
	std::vector<size_t> unchecked;
	bool continues = false;
	for (size_t start = 0; start < view.size();) {
		bool blank = false;
		const size_t end = ParagraphEnd(view, start, &blank);
		Paragraph paragraph;
		paragraph.start = start;
		paragraph.continues = continues;
		paragraph.key = KeyOf(view.substr(start, end - start));
		if (auto it = known.find(paragraph.key); it != known.end())
			paragraph.checked = it->second->checked;
		else
			unchecked.push_back(paragraphs.size());
		paragraphs.push_back(std::move(paragraph));
		continues = !blank;
		start = end;
	}
	known.clear();
	fParagraphsChecked = unchecked.size();
	size_t bytes = 0;
	for (size_t index : unchecked)
		bytes += paragraphs[index].key.length;
	if (!unchecked.empty())
		CheckParagraphs(view, masked.empty() ? nullptr : &masked, paragraphs, unchecked);
	paragraphs.shrink_to_fit();
	fParagraphs = std::move(paragraphs);
	return bytes;
}

std::vector<DocumentProblem> LspDocument::Problems() const
{
	std::vector<DocumentProblem> problems;
	const bool code = fSyntax.kind == DocumentSyntax::SYNTAX_CODE;
	for (const Paragraph& paragraph : fParagraphs) {
		if (paragraph.checked == nullptr)
			continue;
		const std::string& texts = paragraph.checked->texts;
		for (const KeptProblem& kept : paragraph.checked->problems) {
			DocumentProblem problem;
			problem.errType = kept.errType;
			problem.isDouble = kept.isDouble;
			problem.wantGuesses = (kept.flags & kWantGuesses) != 0;
			problem.capitalizeGuesses = (kept.flags & kCapitalizeGuesses) != 0;
			problem.hasCorrection = (kept.flags & kHasCorrection) != 0;
			// Not a sentence's start: the first word of a cut paragraph, or of
			// any paragraph of code.
			if ((paragraph.continues || code) && (problem.errType & KIND_CAPITALIZE) != 0
				&& (kept.flags & kOpensParagraph) != 0) {
				problem.errType = int16(problem.errType & ~KIND_CAPITALIZE);
				problem.capitalizeGuesses = false;
				if ((problem.errType & 0xFFFF) == 0 && problem.isDouble == 0)
					continue;
			}
			problem.question = std::string_view(texts.c_str() + kept.question);
			problem.correction = std::string_view(texts.c_str() + kept.correction);
			problem.start = paragraph.start + kept.start;
			problem.end = paragraph.start + kept.end;
			problems.push_back(problem);
		}
	}
	return problems;
}
