// The print path: the level filter, the colours of the levels, what the log
// and the terminal let through, the log file, echo, debug prints and centre
// messages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "game/g_game.h"
#include "game/g_gamevars.h"
#include "tests/console/console_support.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "ui/statusbar/hudmessages.h"
#include "ui/statusbar/sbar.h"

// Prints through the console's functions and commands and compares what reaches each output:
// standard output, the console's lines, the log file and the status bar's messages. The fixture
// starts each test with a cleared full-screen console, and afterwards ends the log and restores
// the settings, because all of these are global. Some tests start a log with the logfile command,
// while others hand over a stream of their own, which they must take back and close themselves.
EXTERN_CVAR(Int, msg)
EXTERN_CVAR(Int, msg0color)
EXTERN_CVAR(Int, msg2color)
EXTERN_CVAR(Int, msgmidcolor)
EXTERN_CVAR(Int, msgmidcolor2)
EXTERN_CVAR(Float, con_midtime)

namespace
{
// Gives an empty string when the console has no lines, since index -1 would be out of range.
std::string NewestLine()
{
	const int count = C_ConsoleLineCount();
	return count > 0 ? C_ConsoleLineText(count - 1) : "";
}

// The message the bar holds under id, or null.
const DHUDMessage *HeldMessage(const FBaseStatusBar &bar, uint32_t id)
{
	for (const DHUDMessage *message = bar.FirstMessage(); message != nullptr; message = message->NextMsg)
	{
		if (message->MsgId == id)
			return message;
	}
	return nullptr;
}

class PrintPath : public testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(Game.GameState, GS_FullConsole).Hold(StatusBar).Keep(ST_RedrawCount);
		C_EnableCVarCallbacks();
		// Tests count lines from zero, so nothing printed earlier may remain.
		RunConsoleText("clear");
	}

	void TearDown() override
	{
		// The command without a name ends a log that the command started; the call after it drops
		// a stream that was set directly.
		RunConsoleText("logfile");
		C_SetLogFile(nullptr);
		// The variables have different types, so each address is cast to the base class to give
		// the list one element type.
		for (FBaseCVar *var : {static_cast<FBaseCVar *>(&msg), static_cast<FBaseCVar *>(&msg0color),
		                       static_cast<FBaseCVar *>(&msg2color), static_cast<FBaseCVar *>(&msgmidcolor),
		                       static_cast<FBaseCVar *>(&msgmidcolor2), static_cast<FBaseCVar *>(&con_midtime),
		                       static_cast<FBaseCVar *>(&developer)})
			var->RestoreDefault();
	}

	FScopedState State;
};
}  // namespace

TEST_F(PrintPath, LevelsBelowMsgReachNoOutput)
{
	FTempDir dir;
	RunConsoleText("logfile " + dir.File("log.txt"));
	msg = 3;
	const struct
	{
		int Level;
		bool Shown;
	} cases[] = {{PL_PICKUP, false}, {PL_OBITUARY, false}, {PL_GENERAL, false}, {PL_CHAT, true},
	             {PL_WARNING, true}};
	for (const auto &c : cases)
	{
		// Clearing before the capture starts keeps the line count and the captured text down to
		// this row's print.
		RunConsoleText("clear");
		FOutputCapture out(1);
		const int result = C_PrintAtLevel(c.Level, "level %d\n", c.Level);
		const std::string printed = out.Finish();
		// The result is the number of characters printed: "level 3\n" gives 8, and a level below
		// msg gives 0. A level equal to msg still passes.
		EXPECT_EQ(result, c.Shown ? int(printed.size()) : 0) << c.Level;
		EXPECT_EQ(printed.empty(), !c.Shown) << c.Level;
		EXPECT_EQ(C_ConsoleLineCount(), c.Shown ? 1 : 0) << c.Level;
	}
	msg = 0;
	RunConsoleText("logfile");
	const std::string log = ReadFileText(dir.File("log.txt"));
	EXPECT_EQ(log.find("level 2\n"), std::string::npos) << log;
	// The two levels that pass print as 3 and 200. They must be adjacent, so nothing else may
	// enter the log between them.
	EXPECT_NE(log.find("level 3\nlevel 200\n"), std::string::npos) << log;
}

TEST_F(PrintPath, EmptyTextsPrintNothing)
{
	FOutputCapture out(1);
	EXPECT_EQ(C_PrintText(PL_WARNING, ""), 0);
	EXPECT_EQ(C_Print("%s", ""), 0);
	EXPECT_EQ(out.Finish(), "");
	EXPECT_EQ(C_ConsoleLineCount(), 0);
}

TEST_F(PrintPath, LevelsChooseConsoleAndNotifyColours)
{
	msg2color = 7;
	msg0color = 25;
	const struct
	{
		int Level;
		char ConsoleLetter;
		int NotifyColor;
	} cases[] = {
		{PL_PICKUP, 'A', 0},    // outside 0..20 counts as 0
		{PL_OBITUARY, 'F', 5},  // msg1color
		{PL_GENERAL, 'B', 7},   // the console ignores msg2color
		{PL_TEAMCHAT, 'D', 3},
		{50, 'B', 11},
		{PL_ECHO, 'B', 11},
		{PL_TOGGLE, 'B', 11},
		{PL_WARNING, 'D', 11},
	};
	for (const auto &c : cases)
	{
		C_PrintAtLevel(c.Level, "x\n");
		// A stored line begins with the byte 0x1C and its colour letter, and the newline is not
		// kept: PL_OBITUARY gives 0x1C, F, x.
		const std::string expected = {'\x1C', c.ConsoleLetter, 'x'};
		EXPECT_EQ(NewestLine(), expected) << c.Level;
		EXPECT_EQ(C_NotifyColor(c.Level), c.NotifyColor) << c.Level;
	}
}

TEST_F(PrintPath, TerminalAndLogDropWhatWouldControlThem)
{
	// Both outputs lose the escape byte, 0x7F and 0x80 to 0x9F but keep tab, carriage return and
	// 0xA0. Colour codes stay on standard output and leave the log together with their letter or
	// bracketed name, so in the fifth row the z goes too. The last row ends in the middle of a
	// colour code, where no letter follows to be skipped.
	const struct
	{
		const char *Text;
		std::string Stdout;
		std::string Log;
	} cases[] = {
		{"\x1CGred\n", "\x1CGred\n", "red\n"},
		{"\x1C[Gold]gold\n", "\x1C[Gold]gold\n", "gold\n"},
		{"a\x1B[31mb\tc\r\n", "a[31mb\tc\r\n", "a[31mb\tc\r\n"},
		{"x\x7F\x80\x9F\xA0y\n", "x\xA0y\n", "x\xA0y\n"},
		{"\x01\x1B\x1Cz\n", "\x1Cz\n", "\n"},
		{"\x1D\x1E\x1F\n", "\x1D\x1E\x1F\n", "\n"},
		{"end\x1C", "end\x1C", "end"},
	};
	FTempDir dir;
	for (const auto &c : cases)
	{
		const std::string path = dir.File("log.txt");
		FILE *file = fopen(path.c_str(), "w");
		ASSERT_NE(file, nullptr);
		C_SetLogFile(file);
		FOutputCapture out(1);
		C_PrintText(PL_GENERAL, c.Text);
		EXPECT_EQ(out.Finish(), c.Stdout);
		// The stream is taken back before it is closed, so no print can reach a closed file, and
		// it is read only after closing has flushed it.
		C_SetLogFile(nullptr);
		fclose(file);
		EXPECT_EQ(ReadFileText(path), c.Log);
	}
}

// A log is read while the game runs and after a crash: every line is in the
// named file as soon as it is printed, with no temporary name in between.
TEST_F(PrintPath, LogIsInItsFileAsItIsWritten)
{
	FTempDir dir;
	const std::string first = dir.Write("first.txt", "old contents\n");
	const std::string second = dir.File("second.txt");

	RunConsoleText("logfile " + first);
	C_Print("during the first\n");
	const std::string during = ReadFileText(first);
	// Finding the heading at position 0 shows that the old contents were replaced and not added
	// to.
	EXPECT_EQ(during.rfind("Log started: ", 0), 0u) << during;
	EXPECT_NE(during.find("\nduring the first\n"), std::string::npos) << during;
	struct stat info;
	EXPECT_NE(stat((first + ".tmp").c_str(), &info), 0);

	RunConsoleText("logfile " + second);
	// Starting a second log ends the first, which gets its closing line although nobody stopped it
	// by command.
	const std::string firstLog = ReadFileText(first);
	EXPECT_NE(firstLog.find("\nduring the first\nLog stopped: "), std::string::npos) << firstLog;
	EXPECT_EQ(ReadFileText(second).rfind("Log started: ", 0), 0u);

	RunConsoleText("logfile");
	const std::string secondLog = ReadFileText(second);
	EXPECT_NE(secondLog.find("\nLog stopped: "), std::string::npos) << secondLog;
	EXPECT_EQ(C_GetLogFile(), nullptr);
}

TEST_F(PrintPath, LogThatCannotBeStartedOrWrittenSaysSo)
{
	FTempDir dir;
	dir.MakeDir("taken");
	// One path lies in a directory that does not exist, and the other names a directory, which
	// cannot be opened for writing.
	for (const std::string &path : {dir.File("missing/log.txt"), dir.File("taken")})
	{
		FOutputCapture out(1);
		RunConsoleText("logfile " + path);
		EXPECT_EQ(C_GetLogFile(), nullptr) << path;
		EXPECT_NE(out.Finish().find("Could not start log\n"), std::string::npos) << path;
	}
	struct stat info;
	ASSERT_EQ(stat(dir.File("taken").c_str(), &info), 0);
	EXPECT_TRUE(S_ISDIR(info.st_mode));

	// A full card (a log with room for a few bytes): what fits stays, and the
	// failure is said once however much is printed after it.
	char room[8] = {};
	FILE *full = fmemopen(room, sizeof(room), "w");
	ASSERT_NE(full, nullptr);
	// Without a buffer a write fails during the print that caused it. With one, the failure might
	// appear only at fclose, after the capture's prints are over.
	setvbuf(full, nullptr, _IONBF, 0);
	C_SetLogFile(full);
	FOutputCapture out(1);
	C_Print("first line\n");
	C_Print("more\n");
	C_Print("and more\n");
	C_SetLogFile(nullptr);
	fclose(full);
	const std::string printed = out.Finish();
	const size_t said = printed.find("Could not write log");
	ASSERT_NE(said, std::string::npos) << printed;
	EXPECT_EQ(printed.find("Could not write log", said + 1), std::string::npos) << printed;
	// Only seven of the eight bytes are compared, because fmemopen may use the last for a closing
	// NUL.
	EXPECT_EQ(std::string(room, 7), "first l");
}

TEST_F(PrintPath, GameDataTextCannotLogOutsideItsPlace)
{
	FTempDir dir;
	for (const std::string &path : {dir.File("log.txt"), std::string("../log.txt")})
	{
		// While this object lives, commands count as coming from game data. A path in the
		// temporary directory and one that climbs with ".." must both start no log and print a
		// message naming the command.
		FGameDataOriginScope origin(true);
		FOutputCapture out(1);
		RunConsoleText("logfile " + path);
		const std::string printed = out.Finish();
		EXPECT_EQ(C_GetLogFile(), nullptr) << path;
		EXPECT_NE(printed.find("logfile"), std::string::npos) << printed;
	}
}

TEST_F(PrintPath, EchoDecodesAndSpacesItsArguments)
{
	// The doubled backslashes leave a single one in the command line, so echo itself turns \t into
	// a tab and \x41 into A. Without arguments not even a newline is printed.
	const struct
	{
		const char *Line;
		const char *Printed;
	} cases[] = {
		{"echo", ""},
		{"echo a b", "a b\n"},
		{"echo \"x\\ty\" z", "x\ty z\n"},
		{"echo \\x41", "A\n"},
	};
	for (const auto &c : cases)
	{
		FOutputCapture out(1);
		RunConsoleText(c.Line);
		EXPECT_EQ(out.Finish(), c.Printed) << c.Line;
	}
}

TEST_F(PrintPath, DebugPrintsFollowDeveloper)
{
	FOutputCapture out(1);
	EXPECT_EQ(C_DebugPrint("hidden\n"), 0);
	developer = true;
	// Five letters and the newline make 6.
	EXPECT_EQ(C_DebugPrint("shown\n"), 6);
	EXPECT_EQ(out.Finish(), "shown\n");
}

TEST_F(PrintPath, CenterMessagesWithoutAStatusBar)
{
	FTempDir dir;
	FILE *file = fopen(dir.File("log.txt").c_str(), "w");
	ASSERT_NE(file, nullptr);
	C_SetLogFile(file);

	FOutputCapture out(1);
	// Without a bar the plain message leaves no trace in the console or the log; only the bold one
	// is written there.
	C_ShowCenterMessage("plain");
	EXPECT_EQ(C_ConsoleLineCount(), 0);

	C_ShowCenterMessageBold("bold\n");
	EXPECT_EQ(out.Finish(), "");
	const std::string bar = "\x1D" + std::string(31, '\x1E') + "\x1F";
	// Each separator begins with a newline, which accounts for the empty lines before both bars.
	const std::string shown[] = {"", bar, "bold", "", bar};
	ASSERT_EQ(C_ConsoleLineCount(), 5);
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(VisibleText(C_ConsoleLineText(i)), shown[i]) << i;
	// The literal is split because D is a hexadecimal digit and would otherwise be read as part of
	// the \x1C escape.
	EXPECT_EQ(std::string(C_ConsoleLineText(2)), "\x1C" "Dbold");

	C_SetLogFile(nullptr);
	fclose(file);
	const std::string separator = "\n<------------------------------->\n";
	EXPECT_EQ(ReadFileText(dir.File("log.txt")), separator + "bold\n" + separator);
}

TEST_F(PrintPath, CenterMessagesGoToTheStatusBar)
{
	FBaseStatusBar bar(0);
	StatusBar = &bar;
	// Two different colours tell the calls apart: the plain message takes msgmidcolor and the bold
	// one msgmidcolor2.
	msgmidcolor = 9;
	msgmidcolor2 = 12;
	con_midtime = 2.5f;
	const uint32_t id = MakeHUDMessageId('C', 'N', 'T', 'R');
	// The first letter lands in the lowest byte: C is 0x43, N 0x4E, T 0x54 and R 0x52.
	EXPECT_EQ(id, 0x52544E43u);

	C_ShowCenterMessageBold("first");
	const DHUDMessage *bold = HeldMessage(bar, id);
	ASSERT_NE(bold, nullptr);
	EXPECT_STREQ(bold->GetText(), "first");
	// x 1.5 on the screen: the block and each line centred.
	EXPECT_FLOAT_EQ(bold->GetPosX(), 0.5f);
	EXPECT_TRUE(bold->CentresLines());
	EXPECT_FLOAT_EQ(bold->GetPosY(), 0.375f);
	EXPECT_EQ(bold->GetVirtWidth(), 0);
	EXPECT_EQ(bold->GetVirtHeight(), 0);
	EXPECT_EQ(bold->GetColour(), 12);
	EXPECT_EQ(bold->GetHoldTicks(), 87);  // 2.5 seconds, truncated
	EXPECT_EQ(bold->GetClass(), &DHUDMessage::StaticClass);

	// Both calls use the same id, so the new message replaces the old one and is alone in the
	// list. The bold pointer must not be used from here on.
	C_ShowCenterMessage("second");
	const DHUDMessage *plain = HeldMessage(bar, id);
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->NextMsg, nullptr);
	EXPECT_EQ(bar.FirstMessage(), plain);
	EXPECT_STREQ(plain->GetText(), "second");
	EXPECT_EQ(plain->GetColour(), 9);

	// A null text shows nothing new and removes the message that is held.
	C_ShowCenterMessage(nullptr);
	EXPECT_EQ(bar.FirstMessage(), nullptr);
}
