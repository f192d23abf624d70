// The game-data picker on the terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/i_system.h"

namespace
{
// Runs I_PickGameDataFrom on in-memory streams, so a typed answer and the printed text are plain
// strings. Pick feeds the answer in and returns the chosen index with the captured output, which
// the tests compare.
const FGameDataChoice Candidates[] = {
	{"/games/tesk.wad", "Tesk Registered"},
	{"/games/morvane.wad", "Morvane"},
	{"talvo.wad", "Talvo Demo"},
};
constexpr int CandidateCount = 3;

struct FPick
{
	int Index;
	std::string Output;
};

FPick Pick(const char *answer, bool query = true, int defaultIndex = 1)
{
	FILE *in = fmemopen(const_cast<char *>(answer), strlen(answer), "r");
	char *buffer = nullptr;
	size_t size = 0;
	FILE *out = open_memstream(&buffer, &size);
	const int index = I_PickGameDataFrom(in, out, Candidates, CandidateCount, query, defaultIndex);
	// The memory stream's buffer and size are only settled once it is flushed or closed, so this
	// comes before the string is built. The buffer then belongs to the caller, who frees it.
	fclose(out);
	fclose(in);
	FPick pick{index, std::string(buffer, size)};
	free(buffer);
	return pick;
}
}  // namespace

TEST(PickGameData, Answers)
{
	// The index is the typed number less one, and numbers above the count give -1. Leading blanks
	// and text after the number are ignored: "  2 trailing" gives 1.
	const struct
	{
		const char *Answer;
		int Index;
	} cases[] = {
		{"1\n", 0}, {"3\n", 2}, {"0\n", -1}, {"4\n", -1}, {"99999999999999999999\n", -1},
		{"-2\n", -3}, {"abc\n", 2}, {"", 2}, {"  2 trailing\n", 1},
	};
	for (const auto &c : cases)
		EXPECT_EQ(Pick(c.Answer).Index, c.Index) << '"' << c.Answer << '"';
}

TEST(PickGameData, PrintsTheNumberedListAndPrompt)
{
	// The list shows each title with the file's name without its directory.
	EXPECT_EQ(Pick("1\n").Output,
		"Please select a game wad (or 0 to exit):\n"
		"1. Tesk Registered (tesk.wad)\n"
		"2. Morvane (morvane.wad)\n"
		"3. Talvo Demo (talvo.wad)\n"
		"Which one? ");
}

TEST(PickGameData, WithoutQueryingTakesTheDefault)
{
	const FPick pick = Pick("3\n", false, 1);
	EXPECT_EQ(pick.Index, 1);
	EXPECT_EQ(pick.Output, "");
}
