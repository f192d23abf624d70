// The print front: formatting, the levels and the developer switch reach the
// one sink; with no sink text is dropped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/m_print.h"

namespace
{
std::vector<std::pair<int, std::string>> Printed;
bool DeveloperOn = false;

int RecordPrint(int level, const char *text)
{
	Printed.emplace_back(level, text);
	return int(std::string(text).size());
}

bool IsDeveloperOn() { return DeveloperOn; }

// Puts the console's sink back whatever the test does.
class PrintFront : public testing::Test
{
protected:
	void SetUp() override
	{
		Saved = C_CurrentPrintSink();
		Printed.clear();
		DeveloperOn = false;
		C_SetPrintSink(FPrintSink{RecordPrint, IsDeveloperOn});
	}
	void TearDown() override { C_SetPrintSink(Saved); }

	FPrintSink Saved;
};

TEST_F(PrintFront, FormatsAndPassesTheLevel)
{
	EXPECT_EQ(C_Print("%d-%s\n", 7, "x"), 4);
	EXPECT_EQ(C_PrintAtLevel(PL_WARNING, "w%c", '!'), 2);
	EXPECT_EQ(C_PrintText(PL_CHAT, "said"), 4);
	const std::vector<std::pair<int, std::string>> expected = {
		{PL_GENERAL, "7-x\n"}, {PL_WARNING, "w!"}, {PL_CHAT, "said"}};
	EXPECT_EQ(Printed, expected);
}

TEST_F(PrintFront, DebugPrintsOnlyWhileTheSinkWantsThem)
{
	EXPECT_EQ(C_DebugPrint("hidden %d", 1), 0);
	DeveloperOn = true;
	EXPECT_EQ(C_DebugPrint("shown %d", 2), 7);
	const std::vector<std::pair<int, std::string>> expected = {{PL_GENERAL, "shown 2"}};
	EXPECT_EQ(Printed, expected);
}

TEST_F(PrintFront, WithoutASinkTextIsDropped)
{
	C_SetPrintSink(FPrintSink{});
	EXPECT_EQ(C_Print("lost\n"), 0);
	EXPECT_EQ(C_DebugPrint("lost\n"), 0);
	EXPECT_TRUE(Printed.empty());
}
}  // namespace
