// The format engine: parses each conversion of a printf-style format, converts
// integers, characters and strings itself and sends the pieces straight to the
// caller's output function. Padding and precision zeros come from one constant
// table in pieces of at most 16 characters, so nothing is allocated.
//
// Sizes read what the compiler's format check expects: "l" a long, "I", "z"
// and "t" a pointer-sized value, "ll", "I64" and "j" 64 bits. A format is
// trusted to match its arguments; the format attributes make that checkable.
#include "core/formattext.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// Every character the engine adds of its own comes from here: the signs, zero
// padding, blank padding, the digits and the hexadecimal prefixes.
constexpr char DigitTable[] =
	"-+"
	"0000000000000000"
	"                "
	"0123456789ABCDEF0X"
	"0123456789abcdef0x";
constexpr int PadPiece = 16;
constexpr const char *MinusSign = DigitTable;
constexpr const char *PlusSign = DigitTable + 1;
constexpr const char *Zeros = DigitTable + 2;
constexpr const char *Blanks = Zeros + PadPiece;
constexpr const char *UpperDigits = Blanks + PadPiece;
constexpr const char *UpperPrefix = UpperDigits + 16;
constexpr const char *LowerDigits = UpperPrefix + 2;
constexpr const char *LowerPrefix = LowerDigits + 16;
static_assert(Zeros[PadPiece - 1] == '0' && Blanks[0] == ' ' && Blanks[PadPiece - 1] == ' ');
static_assert(UpperPrefix[1] == 'X' && LowerPrefix[0] == '0' && LowerPrefix[1] == 'x');
static_assert(LowerPrefix + 3 == DigitTable + sizeof(DigitTable));

// Bits of the conversion state beyond the public flags.
constexpr int FMTF_Signed = 1 << 5;    // the sign prefix applies
constexpr int FMTF_Negative = 1 << 6;
constexpr int FMTF_PublicMask = (1 << 5) - 1;

enum ESize
{
	SIZE_Default,
	SIZE_Char,     // hh
	SIZE_Short,    // h
	SIZE_Long,     // l
	SIZE_64,       // ll, I64, j
	SIZE_Pointer,  // I, z, t
};

int FlagOf(char c)
{
	switch (c)
	{
	case '-': return FMTF_LeftJustify;
	case '+': return FMTF_PlusSign;
	case '0': return FMTF_ZeroPad;
	case ' ': return FMTF_BlankSign;
	case '#': return FMTF_Alternate;
	default: return 0;
	}
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits of a width or precision; a field too wide to count saturates.
int ReadCount(const char *&p)
{
	int64_t value = 0;
	for (; IsDigit(*p); p++)
	{
		value = value * 10 + (*p - '0');
		if (value > INT_MAX)
			value = INT_MAX;
	}
	return int(value);
}

ESize ReadSize(const char *&p)
{
	switch (*p)
	{
	case 'h':
		if (*++p != 'h')
			return SIZE_Short;
		p++;
		return SIZE_Char;
	case 'l':
		if (*++p != 'l')
			return SIZE_Long;
		p++;
		return SIZE_64;
	case 'j':
		p++;
		return SIZE_64;
	case 'z':
	case 't':
		p++;
		return SIZE_Pointer;
	case 'I':
		if (*++p != '6')
			return SIZE_Pointer;
		if (*++p != '4')
			return SIZE_Default;  // "I6" without the "4" is dropped
		p++;
		return SIZE_64;
	default:
		return SIZE_Default;
	}
}

// The argument of d or i, sign-extended from its size.
int64_t ReadSigned(va_list *args, ESize size)
{
	switch (size)
	{
	case SIZE_Char: return int8_t(va_arg(*args, int));
	case SIZE_Short: return int16_t(va_arg(*args, int));
	case SIZE_Long: return va_arg(*args, long);
	case SIZE_64: return va_arg(*args, long long);
	case SIZE_Pointer: return va_arg(*args, ptrdiff_t);
	case SIZE_Default: break;
	}
	return va_arg(*args, int);
}

// The argument of u, o, x or X, zero-extended from its size.
uint64_t ReadUnsigned(va_list *args, ESize size)
{
	switch (size)
	{
	case SIZE_Char: return uint8_t(va_arg(*args, int));
	case SIZE_Short: return uint16_t(va_arg(*args, int));
	case SIZE_Long: return va_arg(*args, unsigned long);
	case SIZE_64: return va_arg(*args, unsigned long long);
	case SIZE_Pointer: return va_arg(*args, size_t);
	case SIZE_Default: break;
	}
	return va_arg(*args, unsigned int);
}

// The pieces of one conversion, in the order they are emitted.
struct FConversion
{
	int Flags = 0;
	int Width = -1;
	int Precision = -1;
	const char *Prefix = nullptr;  // "0x", "0X" or "0"; the sign is added on emission
	int PrefixLength = 0;
	int64_t PrecisionZeros = 0;
	const char *Text = "";
	size_t TextLength = 0;
};

class FEmitter
{
public:
	FEmitter(FFormatOutput output, void *user) : Output(output), User(user) {}

	void Send(const char *text, size_t count) { Total += Output(User, text, int(count)); }
	void Add(int produced) { Total += produced; }
	int Result() const { return Total > INT_MAX ? INT_MAX : int(Total); }

	void Pad(const char *source, int64_t count)
	{
		for (; count > 0; count -= PadPiece)
			Send(source, size_t(count < PadPiece ? count : PadPiece));
	}

	void Emit(FConversion &c)
	{
		if (c.Flags & FMTF_Signed)
		{
			const char *sign = (c.Flags & FMTF_Negative) ? MinusSign
				: (c.Flags & FMTF_PlusSign)              ? PlusSign
				: (c.Flags & FMTF_BlankSign)             ? Blanks
				                                         : nullptr;
			c.Prefix = sign;
			c.PrefixLength = sign != nullptr ? 1 : 0;
		}
		int64_t total = int64_t(c.TextLength) + c.PrefixLength + c.PrecisionZeros;
		int64_t padding = int64_t(c.Width) - total;
		bool zeroPad = (c.Flags & FMTF_ZeroPad) != 0;
		bool left = (c.Flags & FMTF_LeftJustify) != 0;
		bool prefixSent = false;

		if (zeroPad && c.PrefixLength > 0)
		{
			Send(c.Prefix, size_t(c.PrefixLength));
			prefixSent = true;
		}
		if (!left)
			Pad(zeroPad ? Zeros : Blanks, padding);
		if (!prefixSent && c.PrefixLength > 0)
			Send(c.Prefix, size_t(c.PrefixLength));
		Pad(Zeros, c.PrecisionZeros);
		if (c.TextLength > 0)
			Send(c.Text, c.TextLength);
		if (left)
			Pad(Blanks, padding);
	}

private:
	FFormatOutput Output;
	void *User;
	int64_t Total = 0;
};

// Fills `c` for an integer conversion. The digits are written backwards into
// `buffer`, which must outlive the emission.
void ConvertInteger(FConversion &c, char letter, uint64_t magnitude, bool negative,
                    char (&buffer)[24])
{
	if (c.Precision < 0)
		c.Precision = 1;
	if (magnitude == 0)
	{
		// Zero gets neither sign nor prefix, and no digit at precision 0.
		c.Text = "0";
		c.TextLength = c.Precision == 0 ? 0 : 1;
		c.PrecisionZeros = c.Precision > 1 ? c.Precision - 1 : 0;
		return;
	}

	unsigned base = 10;
	const char *digits = LowerDigits;
	if (letter == 'o')
		base = 8;
	else if (letter == 'x')
		base = 16;
	else if (letter == 'X')
		base = 16, digits = UpperDigits;

	char *end = buffer + sizeof(buffer);
	char *p = end;
	for (; magnitude != 0; magnitude /= base)
		*--p = digits[magnitude % base];
	c.Text = p;
	c.TextLength = size_t(end - p);
	if (c.Precision > int64_t(c.TextLength))
		c.PrecisionZeros = c.Precision - int64_t(c.TextLength);

	if (letter == 'd' || letter == 'i')
	{
		c.Flags |= FMTF_Signed | (negative ? FMTF_Negative : 0);
		return;
	}
	if (!(c.Flags & FMTF_Alternate))
		return;
	if (letter == 'x')
		c.Prefix = LowerPrefix, c.PrefixLength = 2;
	else if (letter == 'X')
		c.Prefix = UpperPrefix, c.PrefixLength = 2;
	else if (letter == 'o' && c.Precision <= 0)
		c.Prefix = Zeros, c.PrefixLength = 1;
}

bool IsFloatLetter(char letter) { return letter != '\0' && strchr("eEfFgGaA", letter) != nullptr; }

}  // namespace

int FormatFloatField(FFormatOutput output, void *user, int flags, int precision, int width,
                     double value, char letter)
{
	static constexpr struct
	{
		int Flag;
		char Char;
	} FlagChars[] = {
		{FMTF_LeftJustify, '-'}, {FMTF_PlusSign, '+'}, {FMTF_ZeroPad, '0'},
		{FMTF_BlankSign, ' '},   {FMTF_Alternate, '#'},
	};

	// Built from a fixed set of characters only, so the C library sees nothing
	// but "%", flags, "*.*" and the letter.
	char format[12];
	char *f = format;
	*f++ = '%';
	for (const auto &fc : FlagChars)
		if (flags & fc.Flag)
			*f++ = fc.Char;
	*f++ = '*';
	*f++ = '.';
	*f++ = '*';
	*f++ = letter;
	*f = '\0';

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	char scratch[128];
	int length = snprintf(scratch, sizeof(scratch), format, width, precision, value);
	if (length < 0)
		return 0;
	if (size_t(length) < sizeof(scratch))
		return output(user, scratch, length);

	// A wide field or a long precision: format again into a buffer that fits.
	std::unique_ptr<char[]> field(new char[size_t(length) + 1]);
	snprintf(field.get(), size_t(length) + 1, format, width, precision, value);
#pragma GCC diagnostic pop
	return output(user, field.get(), length);
}

int FormatTextV(FFormatOutput output, void *user, const char *format, va_list args)
{
	va_list ap;
	va_copy(ap, args);
	FEmitter out(output, user);
	const char *run = format;  // start of the pending literal run
	const char *scan = format;

	for (;;)
	{
		const char *percent = scan;
		while (*percent != '\0' && *percent != '%')
			percent++;
		if (*percent == '\0')
		{
			// The final run goes out even when empty.
			out.Send(run, size_t(percent - run));
			va_end(ap);
			return out.Result();
		}
		if (percent > run)
			out.Send(run, size_t(percent - run));

		const char *p = percent + 1;
		FConversion c;
		while (int flag = FlagOf(*p))
		{
			c.Flags |= flag;
			p++;
		}
		if (*p == '*')
		{
			int width = va_arg(ap, int);
			p++;
			if (width < 0)
			{
				c.Flags |= FMTF_LeftJustify;
				width = width == INT_MIN ? INT_MAX : -width;
			}
			c.Width = width;
		}
		else if (IsDigit(*p))
		{
			c.Width = ReadCount(p);
		}
		if (*p == '.')
		{
			p++;
			if (*p == '*')
			{
				int precision = va_arg(ap, int);
				p++;
				c.Precision = precision < 0 ? -1 : precision;
			}
			else
			{
				c.Precision = ReadCount(p);
			}
		}
		if (c.Flags & FMTF_LeftJustify)
			c.Flags &= ~FMTF_ZeroPad;
		if (c.Flags & FMTF_PlusSign)
			c.Flags &= ~FMTF_BlankSign;
		ESize size = ReadSize(p);

		char letter = *p;
		if (letter == '\0')
		{
			// The format ends inside a conversion: nothing is written for it.
			run = scan = p;
			continue;
		}
		p++;
		run = scan = p;

		char digits[24];
		char character;
		switch (letter)
		{
		case '%':
			// Starts the next literal run; flags and width do not apply.
			run = p - 1;
			continue;

		case 'c':
			character = char(va_arg(ap, int));
			c.Text = &character;
			c.TextLength = 1;
			break;

		case 's':
		{
			const char *text = va_arg(ap, const char *);
			if (text == nullptr)
			{
				c.Text = "(null)";
				c.TextLength = 6;
				break;
			}
			c.Text = text;
			c.TextLength = c.Precision < 0 ? strlen(text) : strnlen(text, size_t(c.Precision));
			break;
		}

		case 'd':
		case 'i':
		{
			int64_t value = ReadSigned(&ap, size);
			uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
			ConvertInteger(c, letter, magnitude, value < 0, digits);
			break;
		}

		case 'u':
		case 'o':
		case 'x':
		case 'X':
			ConvertInteger(c, letter, ReadUnsigned(&ap, size), false, digits);
			break;

		case 'p':
			c.Precision = 8;
			ConvertInteger(c, 'X', uintptr_t(va_arg(ap, void *)), false, digits);
			break;

		case 'n':
			// Consumes its pointer and stores nothing; only its width shows.
			(void)va_arg(ap, void *);
			break;

		default:
		{
			if (!IsFloatLetter(letter))
				break;  // unknown: padding only, no argument
			double value = va_arg(ap, double);
			uint64_t bits;
			memcpy(&bits, &value, sizeof(bits));
			constexpr uint64_t ExponentMask = 0x7FF0000000000000ull;
			constexpr uint64_t MantissaMask = 0x000FFFFFFFFFFFFFull;
			constexpr uint64_t QuietBit = 0x0008000000000000ull;
			if ((bits & ExponentMask) != ExponentMask)
			{
				out.Add(FormatFloatField(output, user, c.Flags & FMTF_PublicMask,
				                         c.Precision < 0 ? 6 : c.Precision, c.Width, value, letter));
				continue;
			}
			c.Text = (bits & MantissaMask) == 0 ? "Infinity" : (bits & QuietBit) ? "Ind" : "NaN";
			c.TextLength = strlen(c.Text);
			c.Flags |= FMTF_Signed | ((bits >> 63) ? FMTF_Negative : 0);
			break;
		}
		}
		out.Emit(c);
	}
}

int FormatText(FFormatOutput output, void *user, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	int total = FormatTextV(output, user, format, args);
	va_end(args);
	return total;
}
