// FRefString, the program's string type.
//
// A string is one pointer to its characters; a small header in front of them
// holds the length, the capacity and a reference count, so copies share one
// buffer until one of them changes it (copy on write) and passing strings by
// value costs one increment. Every empty string that owns nothing points at one
// shared, never-written empty block. The characters always end with a zero
// byte, so GetChars() is a valid C string at all times.
//
// A buffer can be pinned (locked) to write its characters directly; a pinned
// buffer is never shared, so copying from a pinned string copies the text.
//
// When the allocator runs out, the installed new-handler is called (the
// program installs one that ends it with a fatal error); without one,
// std::bad_alloc is thrown.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class FRefString
{
public:
	// Default, null and "" all share the empty string.
	FRefString();
	FRefString(const char *text);
	// Exactly `length` bytes of `text` (which may hold zeros), terminated.
	FRefString(const char *text, size_t length);
	// Character 0 gives the empty string.
	explicit FRefString(char c);
	// A string of `length` characters for the caller to fill; only the
	// terminator at index `length` is written.
	explicit FRefString(size_t length);
	FRefString(const FRefString &other);
	~FRefString();

	FRefString &operator=(const FRefString &other);
	// `text` may point into this string's own characters.
	FRefString &operator=(const char *text);

	size_t Len() const { return size_t(Header()->Len); }
	size_t Capacity() const { return uint32_t(Header()->Capacity); }
	bool IsEmpty() const { return Header()->Len == 0; }
	const char *GetChars() const { return Chars; }

	// Appending. Every source may point into this string's own characters.
	FRefString &operator+=(char c);
	FRefString &operator+=(const char *text);
	FRefString &operator+=(const FRefString &other);
	// The first `count` characters of `text`.
	void AppendChars(const char *text, size_t count);
	void AppendPrintf(const char *format, ...) __attribute__((format(printf, 2, 3)));
	void AppendPrintfV(const char *format, va_list args) __attribute__((format(printf, 2, 0)));
	// Replaces the contents with formatted text; arguments may point into the
	// old contents.
	void Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
	void PrintfV(const char *format, va_list args) __attribute__((format(printf, 2, 0)));

	// Makes the buffer unique and `length` long. Characters past the old length
	// are the caller's to write; the terminator at `length` is written.
	void ResizeBuffer(size_t length);
	// Locks the buffer (nested locks count) and returns its writable characters.
	char *PinBuffer();
	void UnpinBuffer();
	// Drops the contents for a locked buffer of `length` characters that the
	// caller fills; the terminator at `length` is written.
	char *PinFreshBuffer(size_t length);
	// Cuts the string to `length` when 0 <= length < Len(); otherwise nothing.
	void Truncate(int length);

	// Forward searches: the offset of the first match at or after `start`, or
	// -1. `start` must lie within 0..Len(). Searching for character 0 finds the
	// terminator.
	int IndexOf(char c, int start = 0) const;
	int IndexOf(const char *text, int start = 0) const;
	int IndexOf(const FRefString &text, int start = 0) const;
	int IndexOfSetMember(const char *set, int start = 0) const;
	int IndexOfSetMember(const FRefString &set, int start = 0) const;

	// Backward searches over the characters below min(end, Len()).
	int LastIndexOf(char c, int end = INT32_MAX) const;
	int LastIndexOfSetMember(const char *set, int end = INT32_MAX) const;
	int LastIndexOfSetMember(const FRefString &set, int end = INT32_MAX) const;
	// Note: the result is the index of the LAST character of the match ("bc" in
	// "abcabc" gives 5). Callers rely on this.
	int LastIndexOf(const char *text, int end = INT32_MAX) const;
	int LastIndexOf(const char *text, int end, size_t textLength) const;
	int LastIndexOf(const FRefString &text, int end = INT32_MAX) const;

	// Note: a lone "0" does not count as an integer, and a text without any
	// digit ("", " ", "-") counts as a number. Callers rely on both.
	bool HoldsInteger() const;
	bool HoldsNumber() const;
	// strtol/strtoul with 32-bit results, saturated the same way.
	int32_t ToLongValue(int base = 10) const;
	uint32_t ToUnsignedValue(int base = 10) const;
	double ToDoubleValue() const;

	FRefString LeftPart(size_t count) const;
	FRefString RightPart(size_t count) const;
	// From `pos`, `count` characters or up to the end; empty when pos >= Len().
	FRefString MiddlePart(size_t pos, size_t count) const;
	// `buffer` holds at least Len() + 1 bytes.
	void CopyToBuffer(char *buffer) const;

	// In-place editors.
	void ToUpper();
	void ToLower();
	void InvertCase();
	void ReplaceEachChar(char c, char replacement);
	void ReplaceEachChar(const char *set, char replacement);
	void RemoveChars(char c);
	void RemoveChars(const char *set);
	// Each maximal run of `c` (of members of `set`) becomes one character.
	void CollapseRuns(char c);
	void CollapseRuns(char c, char replacement);
	void CollapseRuns(const char *set, char replacement);
	// Every occurrence of oldText, left to right, resuming after the inserted
	// text; an empty oldText changes nothing.
	void ReplaceText(const char *oldText, const char *newText);
	void ReplaceText(const char *oldText, const FRefString &newText);
	void ReplaceText(const FRefString &oldText, const char *newText);
	void ReplaceText(const FRefString &oldText, const FRefString &newText);
	// `pos` is clamped to Len().
	void Insert(size_t pos, const char *text, size_t count);
	void Insert(size_t pos, const char *text);
	void Insert(size_t pos, const FRefString &text);
	// Without a set, white space (isspace) is stripped.
	void Trim();
	void Trim(const char *set);
	void Trim(const FRefString &set);
	void TrimRight();
	void TrimRight(const char *set);
	void TrimRight(const FRefString &set);
	void TrimLeft();
	void TrimLeft(const char *set);
	void TrimLeft(const FRefString &set);

	friend FRefString operator+(const FRefString &a, const FRefString &b);
	friend FRefString operator+(const char *a, const FRefString &b);
	friend FRefString operator+(char a, const FRefString &b);
	friend FRefString operator+(const FRefString &a, char b);
	friend FRefString operator+(const FRefString &a, const char *b);

private:
	// The block in front of the characters. Three 32-bit fields and no
	// pointer, so the block layout is the same on every host.
	struct Block
	{
		int32_t Len;
		int32_t Capacity;  // characters besides the terminator; compare unsigned
		int32_t RefCount;  // 1 unique, 2+ shared, negative locked
	};
	struct FEmptyStorage;
	struct FPrintfTarget;
	static FEmptyStorage SharedEmpty;

	// The two-part constructor behind operator+.
	FRefString(const char *a, size_t aLength, const char *b, size_t bLength);

	static Block *HeaderOf(char *chars) { return reinterpret_cast<Block *>(chars) - 1; }
	Block *Header() const { return HeaderOf(Chars); }
	bool PointsIntoBuffer(const char *text) const;
	void AppendBytes(const char *text, size_t count);
	void KeepRange(size_t first, size_t end);
	void ReplaceSpan(const char *oldText, size_t oldLength, const char *newText, size_t newLength);
	static int AppendPrintfOutput(void *target, const char *text, int count);

	// Block routines.
	static char *EmptyChars();
	static char *AllocBlock(size_t length);
	static char *ReallocBlock(char *chars, size_t length);
	static char *CloneBlock(const char *text, size_t length);
	static char *Share(char *chars);
	static void Release(char *chars);
	static void FreeBlock(char *chars);

	char *Chars;
};
