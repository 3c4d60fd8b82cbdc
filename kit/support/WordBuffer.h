#pragma once

// A NUL-terminated byte string held in a fixed array of `Capacity` bytes:
// at most Capacity - 1 bytes of text and the NUL. No operation writes past
// the array or leaves the text unterminated: what does not fit is cut off,
// and the operation returns false so that the caller can decide whether a
// cut text is still of any use. The text never holds a NUL byte of its own:
// copying stops at the first NUL of the source.
//
// Words, questions, replacements and candidates travel in these; they live
// on the stack or in a record and allocate nothing.

#include <cstddef>
#include <cstring>

template <size_t Capacity>
class WordBuffer {
	static_assert(Capacity >= 1, "a word buffer holds at least its NUL");

public:
	static constexpr size_t kCapacity = Capacity;
	static constexpr size_t kMaxLength = Capacity - 1;

	WordBuffer() { fText[0] = '\0'; }
	// The text of `text`, cut to kMaxLength bytes.
	explicit WordBuffer(const char* text) : WordBuffer() { Assign(text); }
	// Copies move the text only, not the whole array.
	WordBuffer(const WordBuffer& other) : fLength(other.fLength) { memcpy(fText, other.fText, fLength + 1); }
	WordBuffer& operator=(const WordBuffer& other)
	{
		fLength = other.fLength;
		memmove(fText, other.fText, fLength + 1);
		return *this;
	}

	const char* String() const { return fText; }
	size_t Length() const { return fLength; }
	bool IsEmpty() const { return fLength == 0; }
	// Bytes that can still be appended.
	size_t Room() const { return kMaxLength - fLength; }

	// The byte at `index`, or 0 at and past the end of the text.
	char At(size_t index) const { return index < fLength ? fText[index] : '\0'; }

	// Changes one byte of the text; an index past the text changes nothing.
	// A NUL ends the text there.
	void SetAt(size_t index, char byte)
	{
		if (index >= fLength)
			return;
		fText[index] = byte;
		if (byte == '\0')
			fLength = index;
	}

	void Clear()
	{
		fLength = 0;
		fText[0] = '\0';
	}

	// Cuts the text to `length` bytes; a longer length changes nothing.
	void Truncate(size_t length)
	{
		// (The second test always holds; it keeps the compiler's bounds
		// analysis from warning about constant lengths.)
		if (length < fLength && length < Capacity) {
			fLength = length;
			fText[length] = '\0';
		}
	}

	bool Assign(const char* text)
	{
		Clear();
		return Append(text);
	}

	bool Assign(const char* bytes, size_t length)
	{
		Clear();
		return Append(bytes, length);
	}

	template <size_t Other>
	bool Assign(const WordBuffer<Other>& other)
	{
		return Assign(other.String(), other.Length());
	}

	// Appends the NUL-terminated `text`. False when it was cut.
	bool Append(const char* text)
	{
		if (text == nullptr)
			return true;
		// Looks at no more of the source than could be taken, plus one byte
		// to tell whether anything was left over.
		size_t length = strnlen(text, Room() + 1);
		return Append(text, length);
	}

	// Appends the first `length` bytes of `bytes`, or those before a NUL
	// among them. False when they were cut.
	bool Append(const char* bytes, size_t length)
	{
		if (bytes == nullptr || length == 0)
			return true;
		length = strnlen(bytes, length);
		bool whole = length <= Room();
		if (!whole)
			length = Room();
		memcpy(fText + fLength, bytes, length);
		fLength += length;
		fText[fLength] = '\0';
		return whole;
	}

	template <size_t Other>
	bool Append(const WordBuffer<Other>& other)
	{
		return Append(other.String(), other.Length());
	}

	// Appends one byte; a NUL appends nothing. False when it did not fit.
	bool Append(char byte)
	{
		if (byte == '\0')
			return true;
		if (fLength >= kMaxLength)
			return false;
		fText[fLength++] = byte;
		fText[fLength] = '\0';
		return true;
	}

	// Inserts `text` in front of the text. False, and the text left as it
	// was, when the two together do not fit.
	bool Prepend(const char* text)
	{
		size_t length = strnlen(text, Room() + 1);
		if (length > Room())
			return false;
		memmove(fText + length, fText, fLength + 1);
		memcpy(fText, text, length);
		fLength += length;
		return true;
	}

	// Lets an older procedure that takes a plain, NUL-terminated `char*`
	// (such as one that strips marks off a word in place) work on the text:
	// `edit` receives the array and its capacity and may only rewrite or
	// shorten the text inside it. Afterwards the text ends at its first NUL
	// and within the array, whatever `edit` did. Returns what `edit` returns.
	template <typename Edit>
	auto EditInPlace(Edit&& edit)
	{
		struct Resync {
			WordBuffer* buffer;
			~Resync()
			{
				buffer->fText[kMaxLength] = '\0';
				buffer->fLength = strlen(buffer->fText);
			}
		} resync{this};
		return edit(fText, Capacity);
	}

private:
	// Only the bytes up to the NUL are ever set or read.
	char fText[Capacity];
	size_t fLength = 0;
};
