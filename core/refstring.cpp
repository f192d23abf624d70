// FRefString bodies: the block routines, copy on write, and the editors.
//
// Every change first makes the buffer unique: ResizeBuffer for operations that
// change the length, PinBuffer for in-place editors, a fresh block for those
// that replace the contents. Reading never copies. Sources that point into the
// string's own characters are allowed everywhere: they are rebased or copied
// before the buffer can move.
#include "core/refstring.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "core/formattext.h"

// The shared empty string. Constant-initialised, so strings built by static
// constructors of other files can use it before any constructor here runs; its
// count starts at 2 and balanced use never lowers it further, so no writer
// ever touches it and it is never freed.
struct FRefString::FEmptyStorage
{
	Block Header;
	char Chars[4];
};
constinit FRefString::FEmptyStorage FRefString::SharedEmpty = {{0, 2, 2}, {}};

// What formatted text is written into: a fresh string that no argument can
// point into.
struct FRefString::FPrintfTarget
{
	FRefString *String;
};

namespace
{

// The largest length whose block size and capacity fit the header's fields.
constexpr size_t MaxLength = INT32_MAX - 32;

constexpr size_t BlockBytes(size_t length) { return (length + 20) & ~size_t(7); }
static_assert(BlockBytes(1) == 16 && BlockBytes(128) == 144);

// Out of memory: the installed new-handler (the program's ends it) or, without
// one, std::bad_alloc. A handler that returns is asked again, as operator new
// does.
void *AllocateOrFail(void *old, size_t bytes)
{
	for (;;)
	{
		void *p = old != nullptr ? realloc(old, bytes) : malloc(bytes);
		if (p != nullptr)
			return p;
		std::new_handler handler = std::get_new_handler();
		if (handler == nullptr)
			throw std::bad_alloc();
		handler();
	}
}

// A length no block can hold counts as running out of memory.
[[noreturn]] void FailTooLong()
{
	if (std::new_handler handler = std::get_new_handler())
		handler();
	throw std::bad_alloc();
}

struct FSameChar
{
	char C;
	bool operator()(char c) const { return c == C; }
};

struct FSetMember
{
	const char *Set;
	bool operator()(char c) const { return c != '\0' && strchr(Set, c) != nullptr; }
};

struct FWhiteSpace
{
	bool operator()(char c) const { return isspace(static_cast<unsigned char>(c)) != 0; }
};

template <class Edit>
void EditEachChar(FRefString &s, Edit edit)
{
	size_t length = s.Len();
	if (length == 0)
		return;
	char *p = s.PinBuffer();
	for (size_t i = 0; i < length; i++)
		p[i] = edit(p[i]);
	s.UnpinBuffer();
}

template <class Match>
void RemoveMatching(FRefString &s, Match match)
{
	size_t length = s.Len();
	if (length == 0)
		return;
	char *p = s.PinBuffer();
	size_t kept = 0;
	for (size_t i = 0; i < length; i++)
		if (!match(p[i]))
			p[kept++] = p[i];
	s.ResizeBuffer(kept);
	s.UnpinBuffer();
}

template <class Match>
void CollapseMatching(FRefString &s, Match match, char replacement)
{
	size_t length = s.Len();
	if (length == 0)
		return;
	char *p = s.PinBuffer();
	size_t kept = 0;
	bool inRun = false;
	for (size_t i = 0; i < length; i++)
	{
		bool member = match(p[i]);
		if (!member || !inRun)
			p[kept++] = member ? replacement : p[i];
		inRun = member;
	}
	s.ResizeBuffer(kept);
	s.UnpinBuffer();
}

template <class Match>
size_t LeadingMatches(const char *p, size_t length, Match match)
{
	size_t first = 0;
	while (first < length && match(p[first]))
		first++;
	return first;
}

// The end of the kept text, examining from the last character backwards.
template <class Match>
size_t EndBeforeTrailingMatches(const char *p, size_t first, size_t length, Match match)
{
	size_t end = length;
	while (end > first && match(p[end - 1]))
		end--;
	return end;
}

bool IsDecimal(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsOctal(unsigned char c) { return c >= '0' && c <= '7'; }
bool IsHex(unsigned char c) { return isxdigit(c) != 0; }
bool IsBlank(unsigned char c) { return isspace(c) != 0; }

template <class Test>
const unsigned char *SkipWhile(const unsigned char *p, const unsigned char *end, Test test)
{
	while (p < end && test(*p))
		p++;
	return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Block routines

char *FRefString::EmptyChars()
{
	static_assert(offsetof(FEmptyStorage, Chars) == sizeof(Block));
	static_assert(sizeof(Block) == 12, "three 32-bit fields, then the characters");
	SharedEmpty.Header.RefCount++;
	return SharedEmpty.Chars;
}

// A unique block with room for `length` characters, length 0.
char *FRefString::AllocBlock(size_t length)
{
	if (length > MaxLength)
		FailTooLong();
	size_t bytes = BlockBytes(length);
	auto *block = static_cast<Block *>(AllocateOrFail(nullptr, bytes));
	block->Len = 0;
	block->Capacity = int32_t(bytes - sizeof(Block) - 1);
	block->RefCount = 1;
	char *chars = reinterpret_cast<char *>(block + 1);
	chars[0] = '\0';
	return chars;
}

char *FRefString::ReallocBlock(char *chars, size_t length)
{
	if (length > MaxLength)
		FailTooLong();
	size_t bytes = BlockBytes(length);
	auto *block = static_cast<Block *>(AllocateOrFail(HeaderOf(chars), bytes));
	block->Capacity = int32_t(bytes - sizeof(Block) - 1);
	return reinterpret_cast<char *>(block + 1);
}

char *FRefString::CloneBlock(const char *text, size_t length)
{
	char *chars = AllocBlock(length);
	if (length > 0)
		memcpy(chars, text, length);
	chars[length] = '\0';
	HeaderOf(chars)->Len = int32_t(length);
	return chars;
}

// One more reference to `chars`; a locked buffer is never shared, so it is
// copied instead.
char *FRefString::Share(char *chars)
{
	Block *block = HeaderOf(chars);
	if (block->RefCount < 0)
		return CloneBlock(chars, size_t(block->Len));
	block->RefCount++;
	return chars;
}

// The shared empty block never reaches 0 through balanced use; the test keeps
// an unbalanced one from handing static storage to free().
void FRefString::Release(char *chars)
{
	Block *block = HeaderOf(chars);
	if (--block->RefCount <= 0 && chars != SharedEmpty.Chars)
		FreeBlock(chars);
}

void FRefString::FreeBlock(char *chars) { free(HeaderOf(chars)); }

bool FRefString::PointsIntoBuffer(const char *text) const
{
	std::less_equal<const char *> lessEqual;
	return lessEqual(Chars, text) && lessEqual(text, Chars + Capacity());
}

// ---------------------------------------------------------------------------
// Construction, release and assignment

FRefString::FRefString() : Chars(EmptyChars()) {}

FRefString::FRefString(const char *text)
	: Chars(text == nullptr || *text == '\0' ? EmptyChars() : CloneBlock(text, strlen(text)))
{
}

FRefString::FRefString(const char *text, size_t length) : Chars(CloneBlock(text, length)) {}

FRefString::FRefString(char c) : Chars(c == '\0' ? EmptyChars() : CloneBlock(&c, 1)) {}

FRefString::FRefString(size_t length) : Chars(AllocBlock(length))
{
	// The caller writes the characters; the terminator is written anyway.
	Header()->Len = int32_t(length);
	Chars[length] = '\0';
}

FRefString::FRefString(const FRefString &other) : Chars(Share(other.Chars)) {}

FRefString::FRefString(const char *a, size_t aLength, const char *b, size_t bLength)
{
	if (aLength > MaxLength || bLength > MaxLength)
		FailTooLong();
	Chars = AllocBlock(aLength + bLength);
	if (aLength > 0)
		memcpy(Chars, a, aLength);
	if (bLength > 0)
		memcpy(Chars + aLength, b, bLength);
	Chars[aLength + bLength] = '\0';
	Header()->Len = int32_t(aLength + bLength);
}

FRefString::~FRefString() { Release(Chars); }

FRefString &FRefString::operator=(const FRefString &other)
{
	if (&other == this)
		return *this;
	char *shared = Share(other.Chars);
	Release(Chars);
	Chars = shared;
	return *this;
}

FRefString &FRefString::operator=(const char *text)
{
	if (text == Chars)
		return *this;
	// Copy first: the text may be a tail of the old buffer.
	char *fresh = text == nullptr || *text == '\0' ? EmptyChars() : CloneBlock(text, strlen(text));
	Release(Chars);
	Chars = fresh;
	return *this;
}

FRefString operator+(const FRefString &a, const FRefString &b)
{
	return FRefString(a.Chars, a.Len(), b.Chars, b.Len());
}

FRefString operator+(const char *a, const FRefString &b)
{
	return FRefString(a, a != nullptr ? strlen(a) : 0, b.Chars, b.Len());
}

FRefString operator+(char a, const FRefString &b) { return FRefString(&a, 1, b.Chars, b.Len()); }

FRefString operator+(const FRefString &a, char b) { return FRefString(a.Chars, a.Len(), &b, 1); }

FRefString operator+(const FRefString &a, const char *b)
{
	return FRefString(a.Chars, a.Len(), b, b != nullptr ? strlen(b) : 0);
}

// ---------------------------------------------------------------------------
// Appending

void FRefString::AppendBytes(const char *text, size_t count)
{
	if (count == 0)
		return;
	size_t oldLength = Len();
	if (count > MaxLength)
		FailTooLong();
	// The resize may move or release our buffer; a source inside it keeps its
	// offset.
	bool inside = PointsIntoBuffer(text);
	size_t offset = inside ? size_t(text - Chars) : 0;
	ResizeBuffer(oldLength + count);
	if (inside)
		text = Chars + offset;
	memmove(Chars + oldLength, text, count);
	Chars[oldLength + count] = '\0';
}

FRefString &FRefString::operator+=(char c)
{
	AppendBytes(&c, 1);
	return *this;
}

FRefString &FRefString::operator+=(const char *text)
{
	if (text != nullptr)
		AppendBytes(text, strlen(text));
	return *this;
}

FRefString &FRefString::operator+=(const FRefString &other)
{
	AppendBytes(other.Chars, other.Len());
	return *this;
}

void FRefString::AppendChars(const char *text, size_t count) { AppendBytes(text, count); }

// Formatted text grows the buffer in steps of 128 characters.
int FRefString::AppendPrintfOutput(void *user, const char *text, int count)
{
	if (count <= 0)
		return 0;
	auto *target = static_cast<FPrintfTarget *>(user);
	FRefString &s = *target->String;
	Block *block = s.Header();
	size_t oldLength = size_t(block->Len);
	size_t newLength = oldLength + size_t(count);

	if (newLength > uint32_t(block->Capacity) || block->RefCount > 1)
	{
		s.ResizeBuffer((newLength + 127) & ~size_t(127));
	}
	memcpy(s.Chars + oldLength, text, size_t(count));
	s.Chars[newLength] = '\0';
	s.Header()->Len = int32_t(newLength);
	return count;
}

void FRefString::AppendPrintf(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	AppendPrintfV(format, args);
	va_end(args);
}

// The arguments may point into this string's own text, which appending in
// place would change under them (spare room) or free (growth): the text is
// formatted apart and appended whole.
void FRefString::AppendPrintfV(const char *format, va_list args)
{
	FRefString formatted;
	formatted.PrintfV(format, args);
	AppendBytes(formatted.Chars, formatted.Len());
}

void FRefString::Printf(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	PrintfV(format, args);
	va_end(args);
}

// Formats into a fresh block and releases the old one only afterwards, so the
// arguments may come from the old contents.
void FRefString::PrintfV(const char *format, va_list args)
{
	char *fresh = AllocBlock(128);  // 144 bytes, capacity 131
	struct FReleaseOld
	{
		char *Old;
		~FReleaseOld() { Release(Old); }
	} releaseOld{Chars};
	Chars = fresh;
	FPrintfTarget target = {this};
	FormatTextV(AppendPrintfOutput, &target, format, args);
}

// ---------------------------------------------------------------------------
// Buffer control

void FRefString::ResizeBuffer(size_t length)
{
	Block *block = Header();
	size_t oldLength = size_t(block->Len);
	if (block->RefCount > 1)
	{
		size_t kept = oldLength < length ? oldLength : length;
		char *fresh = AllocBlock(length);
		memcpy(fresh, Chars, kept);
		fresh[kept] = '\0';
		Release(Chars);
		Chars = fresh;
	}
	else if (uint32_t(block->Capacity) < length)
	{
		Chars = ReallocBlock(Chars, length);
	}
	Header()->Len = int32_t(length);
	Chars[length] = '\0';
}

char *FRefString::PinBuffer()
{
	Block *block = Header();
	if (block->RefCount > 1)
	{
		char *fresh = CloneBlock(Chars, size_t(block->Len));
		Release(Chars);
		Chars = fresh;
		Header()->RefCount = -1;
		return Chars;
	}
	if (block->RefCount == 1)
		block->RefCount = -1;
	else
		block->RefCount--;
	return Chars;
}

void FRefString::UnpinBuffer()
{
	Block *block = Header();
	if (++block->RefCount == 0)
		block->RefCount = 1;
}

char *FRefString::PinFreshBuffer(size_t length)
{
	char *fresh = AllocBlock(length);
	Release(Chars);
	Chars = fresh;
	Block *block = Header();
	block->Len = int32_t(length);
	block->RefCount = -1;
	// The caller writes the characters; the terminator is written anyway.
	Chars[length] = '\0';
	return Chars;
}

void FRefString::Truncate(int length)
{
	if (length >= 0 && size_t(length) < Len())
		ResizeBuffer(size_t(length));
}

// ---------------------------------------------------------------------------
// Searching

int FRefString::IndexOf(char c, int start) const
{
	if (start >= 1 && size_t(start) >= Len())
		return -1;
	const char *found = strchr(Chars + start, c);
	return found != nullptr ? int(found - Chars) : -1;
}

int FRefString::IndexOf(const char *text, int start) const
{
	if (start >= 1 && size_t(start) >= Len())
		return -1;
	const char *found = strstr(Chars + start, text);
	return found != nullptr ? int(found - Chars) : -1;
}

int FRefString::IndexOf(const FRefString &text, int start) const { return IndexOf(text.Chars, start); }

int FRefString::IndexOfSetMember(const char *set, int start) const
{
	if (start >= 1 && size_t(start) >= Len())
		return -1;
	const char *found = strpbrk(Chars + start, set);
	return found != nullptr ? int(found - Chars) : -1;
}

int FRefString::IndexOfSetMember(const FRefString &set, int start) const
{
	return IndexOfSetMember(set.Chars, start);
}

int FRefString::LastIndexOf(char c, int end) const
{
	int64_t limit = end < int64_t(Len()) ? end : int64_t(Len());
	for (int64_t i = limit - 1; i >= 0; i--)
		if (Chars[i] == c)
			return int(i);
	return -1;
}

int FRefString::LastIndexOfSetMember(const char *set, int end) const
{
	FSetMember member{set};
	int64_t limit = end < int64_t(Len()) ? end : int64_t(Len());
	for (int64_t i = limit - 1; i >= 0; i--)
		if (member(Chars[i]))
			return int(i);
	return -1;
}

int FRefString::LastIndexOfSetMember(const FRefString &set, int end) const
{
	return LastIndexOfSetMember(set.Chars, end);
}

int FRefString::LastIndexOf(const char *text, int end) const { return LastIndexOf(text, end, strlen(text)); }

// Note: returns the index of the matching candidate's last character, not its
// first ("bc" in "abcabc" is 5); callers rely on it.
int FRefString::LastIndexOf(const char *text, int end, size_t textLength) const
{
	if (textLength > Len())
		return -1;
	int64_t length = int64_t(textLength);
	int64_t limit = end < int64_t(Len()) ? end : int64_t(Len());
	for (int64_t last = limit - 1; last - length + 1 >= 0; last--)
		if (memcmp(Chars + last - length + 1, text, textLength) == 0)
			return int(last);
	return -1;
}

int FRefString::LastIndexOf(const FRefString &text, int end) const
{
	return LastIndexOf(text.Chars, end, text.Len());
}

// ---------------------------------------------------------------------------
// Tests and conversions

// Note: "0" alone (with or without sign and blanks) is not an integer here;
// callers rely on that.
bool FRefString::HoldsInteger() const
{
	const auto *p = reinterpret_cast<const unsigned char *>(Chars);
	const unsigned char *end = p + Len();
	p = SkipWhile(p, end, IsBlank);
	if (p < end && (*p == '+' || *p == '-'))
		p++;
	if (p == end)
		return false;
	if (*p >= '1' && *p <= '9')
	{
		p = SkipWhile(p, end, IsDecimal);
	}
	else if (*p == '0')
	{
		p++;
		bool (*digit)(unsigned char) = IsOctal;
		if (p < end && (*p == 'x' || *p == 'X'))
		{
			p++;
			digit = IsHex;
		}
		if (p == end || !digit(*p))
			return false;
		p = SkipWhile(p, end, digit);
	}
	else
	{
		return false;
	}
	return SkipWhile(p, end, IsBlank) == end;
}

// Note: a text without any digit ("", blanks, a lone sign) passes; callers
// rely on that.
bool FRefString::HoldsNumber() const
{
	const auto *p = reinterpret_cast<const unsigned char *>(Chars);
	const unsigned char *end = p + Len();
	p = SkipWhile(p, end, IsBlank);
	if (p < end && (*p == '+' || *p == '-'))
		p++;
	const unsigned char *digits = p;
	p = SkipWhile(p, end, IsDecimal);
	bool sawDigit = p != digits;
	if (p < end && *p == '.')
	{
		p++;
		if (p == end || !IsDecimal(*p))
			return false;
		p = SkipWhile(p, end, IsDecimal);
		sawDigit = true;
	}
	if (sawDigit && p < end && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D'))
	{
		p++;
		if (p < end && (*p == '+' || *p == '-'))
			p++;
		p = SkipWhile(p, end, IsDecimal);
	}
	return SkipWhile(p, end, IsBlank) == end;
}

// 32-bit results, saturated as a 32-bit strtol does.
int32_t FRefString::ToLongValue(int base) const
{
	long long value = strtoll(Chars, nullptr, base);
	if (value > INT32_MAX)
		return INT32_MAX;
	if (value < INT32_MIN)
		return INT32_MIN;
	return int32_t(value);
}

// As a 32-bit strtoul: a magnitude beyond 32 bits saturates, and a minus sign
// negates the magnitude modulo 2^32.
uint32_t FRefString::ToUnsignedValue(int base) const
{
	const char *p = Chars;
	while (isspace(static_cast<unsigned char>(*p)))
		p++;
	bool negative = *p == '-';
	if (*p == '+' || *p == '-')
		p++;
	// Only digits may follow the sign; strtoull itself would skip more.
	if (*p == '+' || *p == '-' || isspace(static_cast<unsigned char>(*p)))
		return 0;
	errno = 0;
	unsigned long long magnitude = strtoull(p, nullptr, base);
	if (errno == ERANGE || magnitude > UINT32_MAX)
		return UINT32_MAX;
	return negative ? uint32_t(0 - magnitude) : uint32_t(magnitude);
}

double FRefString::ToDoubleValue() const { return strtod(Chars, nullptr); }

// ---------------------------------------------------------------------------
// Extracting

FRefString FRefString::LeftPart(size_t count) const
{
	return FRefString(Chars, count < Len() ? count : Len());
}

FRefString FRefString::RightPart(size_t count) const
{
	size_t length = Len();
	if (count > length)
		count = length;
	return FRefString(Chars + length - count, count);
}

FRefString FRefString::MiddlePart(size_t pos, size_t count) const
{
	size_t length = Len();
	if (pos >= length)
		return FRefString();
	size_t rest = length - pos;
	return FRefString(Chars + pos, count < rest ? count : rest);
}

void FRefString::CopyToBuffer(char *buffer) const { memcpy(buffer, Chars, Len() + 1); }

// ---------------------------------------------------------------------------
// Changing in place

// toupper and tolower receive unsigned char values, never a negative char.
void FRefString::ToUpper()
{
	EditEachChar(*this, [](char c) { return char(toupper(static_cast<unsigned char>(c))); });
}

void FRefString::ToLower()
{
	EditEachChar(*this, [](char c) { return char(tolower(static_cast<unsigned char>(c))); });
}

void FRefString::InvertCase()
{
	EditEachChar(*this, [](char c) {
		auto u = static_cast<unsigned char>(c);
		return char(isupper(u) ? tolower(u) : toupper(u));
	});
}

void FRefString::ReplaceEachChar(char c, char replacement)
{
	EditEachChar(*this, [=](char x) { return x == c ? replacement : x; });
}

void FRefString::ReplaceEachChar(const char *set, char replacement)
{
	FSetMember member{set};
	EditEachChar(*this, [=](char x) { return member(x) ? replacement : x; });
}

void FRefString::RemoveChars(char c) { RemoveMatching(*this, FSameChar{c}); }

void FRefString::RemoveChars(const char *set) { RemoveMatching(*this, FSetMember{set}); }

void FRefString::CollapseRuns(char c) { CollapseMatching(*this, FSameChar{c}, c); }

void FRefString::CollapseRuns(char c, char replacement)
{
	CollapseMatching(*this, FSameChar{c}, replacement);
}

void FRefString::CollapseRuns(const char *set, char replacement)
{
	CollapseMatching(*this, FSetMember{set}, replacement);
}

void FRefString::ReplaceText(const char *oldText, const char *newText)
{
	ReplaceSpan(oldText, strlen(oldText), newText, strlen(newText));
}

void FRefString::ReplaceText(const char *oldText, const FRefString &newText)
{
	ReplaceSpan(oldText, strlen(oldText), newText.Chars, newText.Len());
}

void FRefString::ReplaceText(const FRefString &oldText, const char *newText)
{
	ReplaceSpan(oldText.Chars, oldText.Len(), newText, strlen(newText));
}

void FRefString::ReplaceText(const FRefString &oldText, const FRefString &newText)
{
	ReplaceSpan(oldText.Chars, oldText.Len(), newText.Chars, newText.Len());
}

void FRefString::ReplaceSpan(const char *oldText, size_t oldLength, const char *newText,
                             size_t newLength)
{
	if (oldLength == 0 || IndexOf(oldText) < 0)
		return;
	// The edits below rewrite and may move our buffer: texts taken from it are
	// copied first.
	FRefString oldCopy, newCopy;
	if (PointsIntoBuffer(oldText))
	{
		oldCopy = FRefString(oldText, oldLength);
		oldText = oldCopy.Chars;
	}
	if (PointsIntoBuffer(newText))
	{
		newCopy = FRefString(newText, newLength);
		newText = newCopy.Chars;
	}

	PinBuffer();
	for (size_t pos = 0; pos < Len();)
	{
		const char *found = strstr(Chars + pos, oldText);
		if (found == nullptr)
			break;
		size_t at = size_t(found - Chars);
		size_t length = Len();
		size_t tail = length - at - oldLength;
		if (newLength > oldLength)
		{
			ResizeBuffer(length + (newLength - oldLength));
			memmove(Chars + at + newLength, Chars + at + oldLength, tail);
		}
		else if (newLength < oldLength)
		{
			memmove(Chars + at + newLength, Chars + at + oldLength, tail);
			ResizeBuffer(length - (oldLength - newLength));
		}
		if (newLength > 0)
			memcpy(Chars + at, newText, newLength);
		pos = at + newLength;
	}
	UnpinBuffer();
}

void FRefString::Insert(size_t pos, const char *text, size_t count)
{
	size_t length = Len();
	if (pos > length)
		pos = length;
	if (count == 0)
		return;
	if (count > MaxLength)
		FailTooLong();
	FRefString textCopy;
	if (PointsIntoBuffer(text))
	{
		textCopy = FRefString(text, count);
		text = textCopy.Chars;
	}

	if (Header()->RefCount > 1)
	{
		char *fresh = AllocBlock(length + count);
		memcpy(fresh, Chars, pos);
		memcpy(fresh + pos, text, count);
		memcpy(fresh + pos + count, Chars + pos, length - pos);
		fresh[length + count] = '\0';
		HeaderOf(fresh)->Len = int32_t(length + count);
		Release(Chars);
		Chars = fresh;
		return;
	}
	ResizeBuffer(length + count);
	memmove(Chars + pos + count, Chars + pos, length - pos);
	memcpy(Chars + pos, text, count);
}

void FRefString::Insert(size_t pos, const char *text) { Insert(pos, text, strlen(text)); }

void FRefString::Insert(size_t pos, const FRefString &text) { Insert(pos, text.Chars, text.Len()); }

// Keeps the characters [first, end): in place when the buffer is ours, in a
// new block when it is shared.
void FRefString::KeepRange(size_t first, size_t end)
{
	size_t length = Len();
	if (first == 0 && end == length)
		return;
	size_t count = end - first;
	if (Header()->RefCount > 1)
	{
		char *fresh = count == 0 ? EmptyChars() : CloneBlock(Chars + first, count);
		Release(Chars);
		Chars = fresh;
		return;
	}
	memmove(Chars, Chars + first, count);
	Chars[count] = '\0';
	Header()->Len = int32_t(count);
}

void FRefString::Trim()
{
	size_t first = LeadingMatches(Chars, Len(), FWhiteSpace{});
	KeepRange(first, EndBeforeTrailingMatches(Chars, first, Len(), FWhiteSpace{}));
}

void FRefString::Trim(const char *set)
{
	size_t first = LeadingMatches(Chars, Len(), FSetMember{set});
	KeepRange(first, EndBeforeTrailingMatches(Chars, first, Len(), FSetMember{set}));
}

void FRefString::Trim(const FRefString &set) { Trim(set.Chars); }

void FRefString::TrimRight() { KeepRange(0, EndBeforeTrailingMatches(Chars, 0, Len(), FWhiteSpace{})); }

void FRefString::TrimRight(const char *set)
{
	KeepRange(0, EndBeforeTrailingMatches(Chars, 0, Len(), FSetMember{set}));
}

void FRefString::TrimRight(const FRefString &set) { TrimRight(set.Chars); }

void FRefString::TrimLeft() { KeepRange(LeadingMatches(Chars, Len(), FWhiteSpace{}), Len()); }

void FRefString::TrimLeft(const char *set) { KeepRange(LeadingMatches(Chars, Len(), FSetMember{set}), Len()); }

void FRefString::TrimLeft(const FRefString &set) { TrimLeft(set.Chars); }
