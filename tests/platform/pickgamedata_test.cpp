// The game-data picker on the terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/d_gamedata.h"
#include "platform/i_system.h"

namespace
{
const FGameDataCandidate Candidates[] = {
	{"/games/tesk.wad", 10},
	{"/games/morvane.wad", 7},
	{"talvo.wad", 2},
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
	fclose(out);
	fclose(in);
	FPick pick{index, std::string(buffer, size)};
	free(buffer);
	return pick;
}
}  // namespace

TEST(PickGameData, Answers)
{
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
	const std::string output = Pick("1\n").Output;
	// Titles come from the data-set table; the list shows the file names.
	EXPECT_EQ(output.rfind("Please select a game wad (or 0 to exit):\n1. ", 0), 0u) << output;
	EXPECT_NE(output.find(" (tesk.wad)\n2. "), std::string::npos) << output;
	EXPECT_NE(output.find(" (talvo.wad)\nWhich one? "), std::string::npos) << output;
}

TEST(PickGameData, WithoutQueryingTakesTheDefault)
{
	const FPick pick = Pick("3\n", false, 1);
	EXPECT_EQ(pick.Index, 1);
	EXPECT_EQ(pick.Output, "");
}
