// The format engine against the texts a C printf gives, plus the engine's own
// rules: non-finite texts, zero padding of every conversion, sizes read as the
// compiler's format check expects, and "%n" storing nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/formattext.h"

namespace
{

struct FSink
{
	std::string Text;
	std::vector<int> Counts;
};

int CollectOutput(void *user, const char *text, int count)
{
	auto *sink = static_cast<FSink *>(user);
	sink->Text.append(text, size_t(count));
	sink->Counts.push_back(count);
	return count;
}

struct FRow
{
	const char *Format;
	std::string Expected;
	std::function<int(FFormatOutput, void *)> Call;
};

// Each row's format is written once and checked by the compiler against its
// arguments like any other call.
#define ROW(expected, format, ...) \
	FRow{format, expected, [](FFormatOutput o, void *u) { return FormatText(o, u, format __VA_OPT__(, ) __VA_ARGS__); }}

// Volatile, so the compiler cannot see the null and reject the call.
const char *volatile NullText = nullptr;
constexpr double inf = std::numeric_limits<double>::infinity();

void CheckRows(const std::vector<FRow> &rows)
{
	for (const FRow &row : rows)
	{
		FSink sink;
		int total = row.Call(CollectOutput, &sink);
		EXPECT_EQ(sink.Text, row.Expected) << "format \"" << row.Format << "\"";
		EXPECT_EQ(total, int(row.Expected.size())) << "format \"" << row.Format << "\"";
	}
}

TEST(FormatText, ConversionsMatchTheirTexts)
{
	CheckRows({
		ROW("   42|42   |-0042|0xff|0XFF|abc|%\n", "%5d|%-5d|%05d|%#x|%#X|%.3s|%%\n", 42, 42, -42, 255, 255,
		    "abcdef"),
		ROW("0", "%+d", 0),
		ROW("+5 | 5", "%+d |% d", 5, 5),
		ROW("0", "%#x", 0),
		ROW("-00042|   000ff", "%.5d|%8.5x", -42, 255),
		ROW("7   |   7|7", "%*d|%*d|%.*d", -4, 7, 4, 7, -1, 7),
		ROW("", "%.0d", 0),
		ROW("00001234", "%p", reinterpret_cast<void *>(0x1234)),
		ROW("123456789AB", "%p", reinterpret_cast<void *>(uintptr_t(0x123456789ABull))),
		ROW("abc", "%.3s", "abcdef"),
		ROW("(null)", "%.2s", NullText),
		ROW("", "%.0s", "abc"),
		ROW("A  |", "%-3c|", 'A'),
		ROW("-9223372036854775808", "%lld", LLONG_MIN),
		ROW("18446744073709551615", "%llu", ULLONG_MAX),
		ROW("-9223372036854775807", "%ld", -LONG_MAX),
		ROW("18446744073709551615", "%zu", SIZE_MAX),
		ROW("-1", "%td", ptrdiff_t(-1)),
		ROW("17|010", "%o|%#.0o", 15, 8),
		ROW("%d", "%%d"),
		ROW("Infinity|-Infinity|+Infinity", "%f|%f|%+f", inf, -inf, inf),
		ROW("00Infinity|Infinity  |", "%010f|%-10e|", inf, inf),
		ROW("Ind|NaN|-Ind", "%f|%g|%E", std::numeric_limits<double>::quiet_NaN(),
		    std::numeric_limits<double>::signaling_NaN(), -std::numeric_limits<double>::quiet_NaN()),
		ROW("   Ind", "%6.2f", std::numeric_limits<double>::quiet_NaN()),
		ROW("3.14|-001.500|0.0001|1.5E+10", "%.2f|%08.3f|%g|%.1E", 3.14159, -1.5, 0.0001, 1.5e10),
		ROW("1." + std::string(298, '0'), "%.*f", 298, 1.0),
		ROW(std::string(290, ' ') + "2.50", "%294.2f", 2.5),
	});
}

// Formats the compiler's check rejects; the engine still has to give a
// defined result for each.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
TEST(FormatText, FormatsOutsideTheCompilersCheck)
{
	CheckRows({
		ROW("000ab|00A", "%05s|%03c", "ab", 'A'),
		ROW("42   ", "%-05d", 42),
		ROW("%", "%5%"),
		ROW("     |", "%5q|"),
		ROW("-5000000000|7", "%I64d|%I6d", -5000000000ll, 7),
		ROW("abc", "abc%"),
		ROW("abc", "abc%-5.2l"),
		// Short lengths given a whole int, which clang's check refuses.
		ROW("-56", "%hhd", 200),
		ROW("255", "%hhu", 511),
		ROW("ffff", "%hx", 0xFFFF),
		ROW("-32768", "%hd", 0x18000),
	});
}
#pragma GCC diagnostic pop

TEST(FormatText, PercentNConsumesItsPointerAndStoresNothing)
{
	int stored = 7;
	FSink sink;
	FormatText(CollectOutput, &sink, "ab%ncd%s", &stored, "ef");
	EXPECT_EQ(sink.Text, "abcdef");
	EXPECT_EQ(stored, 7);
}

TEST(FormatText, EveryCallEndsWithTheFinalRun)
{
	FSink empty;
	EXPECT_EQ(FormatText(CollectOutput, &empty, "%s", ""), 0);
	EXPECT_EQ(empty.Counts, std::vector<int>{0});

	// The total is what the output function says it took.
	auto takeOne = [](void *, const char *, int count) { return count > 0 ? 1 : 0; };
	EXPECT_EQ(FormatText(takeOne, nullptr, "ab%5d", 3), 3);
}

}  // namespace
