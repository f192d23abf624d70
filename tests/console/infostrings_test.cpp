// Info strings, the demo backup and the console commands on variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_infostrings.h"
#include "game/g_game.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

namespace
{

// Checks how variables travel as text and how the variable commands behave. The first fixture
// stays in the start-up state; its tests write info strings into a buffer, overwrite the variables
// and read the text back, then try incomplete texts and the demo backup. The second fixture builds
// on it, switches to the full-screen console and compares what whole command lines print. The
// variables below are shared by the tests and no fixture resets them all, so a new test must set
// the values it compares.
CVAR(String, is_alpha, "a", CVF_ServerInfo)
CVAR(String, is_beta, "b", CVF_ServerInfo)
CVAR(Float, is_gravity, 800.0f, CVF_ServerInfo | CVF_NotStored)
CVAR(Int, is_saved, 1, CVF_Saved)
CVAR(String, is_demo, "", CVF_DemoHeader)
CVAR(Int, is_nextgame, 0, CVF_ServerInfo | CVF_NextGame)
CVAR(Int, is_locked, 0, CVF_Locked)
CVAR(Int, is_number, 5, 0)

// Server settings are stored at once during start-up, which keeps the
// network out of these tests.
class InfoStrings : public ::testing::Test
{
protected:
	void SetUp() override { State.Hold(Game.GameState, GS_Startup); }

	// Goes through the string type whatever the variable's own type is, so the variable converts
	// the text itself: "0.5" makes is_gravity 0.5f.
	static void Set(FBaseCVar &var, const char *text)
	{
		var.SetValue(UCVarValue::FromString(text), CVAR_String);
	}

	// Reads a text that ends within its buffer.
	static bool Read(const std::string &text, uint32_t allowed)
	{
		const uint8_t *cursor = reinterpret_cast<const uint8_t *>(text.c_str());
		// The end lies one past the closing NUL. Without the added 1 the text would count as
		// unterminated, and the reader refuses such a text.
		return C_ReadCVarInfoString(&cursor, cursor + text.size() + 1, allowed);
	}

	FScopedState State;
};

}  // namespace

TEST_F(InfoStrings, BothFormsRoundTripAndOnlyTheCompactOneCarriesUnstoredVariables)
{
	Set(is_alpha, "va");
	Set(is_beta, "vb");
	Set(is_gravity, "0.5");
	uint8_t buffer[8192];
	uint8_t *cursor = buffer;
	ASSERT_TRUE(C_WriteCVarInfoString(&cursor, buffer + sizeof(buffer), CVF_ServerInfo, false));
	const std::string named(reinterpret_cast<const char *>(buffer));
	// The writer leaves its cursor just behind the NUL it wrote, so a second string can follow
	// directly in the same buffer.
	EXPECT_EQ(cursor, buffer + named.size() + 1);
	uint8_t *compactStart = cursor;
	ASSERT_TRUE(C_WriteCVarInfoString(&cursor, buffer + sizeof(buffer), CVF_ServerInfo, true));
	const std::string compact(reinterpret_cast<const char *>(compactStart));

	EXPECT_NE(named.find("\\is_alpha\\va"), std::string::npos) << named;
	EXPECT_EQ(named.find("is_gravity"), std::string::npos) << named;
	EXPECT_EQ(named.find("is_saved"), std::string::npos) << named;
	// The compact form opens with two backslashes, a number for the flag group and an x: 4 goes
	// with CVF_ServerInfo here, 40 with CVF_DemoHeader further down. Values follow without names,
	// so their order decides which variable gets which.
	EXPECT_EQ(compact.rfind("\\\\4x\\", 0), 0u) << compact;
	// Descending name order: beta's value before alpha's.
	ASSERT_NE(compact.find("\\vb"), std::string::npos) << compact;
	EXPECT_LT(compact.find("\\vb"), compact.find("\\va")) << compact;
	EXPECT_NE(compact.find("\\0.5"), std::string::npos) << compact;

	// Values that differ from the written ones show which string restores what: is_gravity stays 2
	// after the named form and becomes 0.5 only after the compact one.
	Set(is_alpha, "x");
	Set(is_beta, "x");
	Set(is_gravity, "2");
	const uint8_t *read = buffer;
	ASSERT_TRUE(C_ReadCVarInfoString(&read, buffer + sizeof(buffer), CVF_ServerInfo));
	EXPECT_EQ(read, compactStart);
	EXPECT_STREQ(*is_alpha, "va");
	EXPECT_STREQ(*is_beta, "vb");
	EXPECT_EQ(*is_gravity, 2.0f);
	ASSERT_TRUE(C_ReadCVarInfoString(&read, buffer + sizeof(buffer), CVF_ServerInfo));
	EXPECT_EQ(read, cursor);
	EXPECT_EQ(*is_gravity, 0.5f);
}

TEST_F(InfoStrings, BackslashInAValueIsWrittenAsSlashWithAWarning)
{
	// The value is a, one backslash, b. A backslash separates names from values, so writing it
	// unchanged would split this value and upset the pairs around it; is_alpha is read back as
	// well to show that its pair survives.
	Set(is_beta, "a\\b");
	Set(is_alpha, "next");
	uint8_t buffer[8192];
	uint8_t *cursor = buffer;
	FOutputCapture capture(1);
	ASSERT_TRUE(C_WriteCVarInfoString(&cursor, buffer + sizeof(buffer), CVF_ServerInfo, false));
	const std::string printed = capture.Finish();
	EXPECT_NE(printed.find("is_beta"), std::string::npos) << printed;

	Set(is_alpha, "x");
	const uint8_t *read = buffer;
	ASSERT_TRUE(C_ReadCVarInfoString(&read, cursor, CVF_ServerInfo));
	EXPECT_STREQ(*is_beta, "a/b");
	EXPECT_STREQ(*is_alpha, "next");
}

TEST_F(InfoStrings, OutsideTextChangesOnlyWhatItsCallerAllows)
{
	// The rows cover a value whose flag group is not allowed, one value too many, none at all, a
	// name outside the allowed group, an unknown name and a name without a value. Each of these
	// entries is passed over while the others still apply: in the fifth row is_alpha becomes y
	// although is_demo and is_saved are refused.
	struct Row
	{
		const char *Text;
		uint32_t Allowed;
		const char *Demo;   // is_demo afterwards
		const char *Alpha;  // is_alpha afterwards
		int Saved;          // is_saved afterwards
	} rows[] = {
		{ "\\\\40x\\hello", CVF_ServerInfo | CVF_DemoHeader, "hello", "a", 1 },
		{ "\\\\40x\\hello", CVF_ServerInfo, "", "a", 1 },
		{ "\\\\40x\\one\\two", CVF_DemoHeader, "one", "a", 1 },
		{ "\\\\40x", CVF_DemoHeader, "", "a", 1 },
		{ "\\is_demo\\d\\is_alpha\\y\\is_saved\\9", CVF_ServerInfo, "", "y", 1 },
		{ "\\is_demo\\d\\is_nobody\\1", CVF_ServerInfo | CVF_DemoHeader, "d", "a", 1 },
		{ "\\is_alpha", CVF_ServerInfo, "", "a", 1 },
	};
	for (const Row &row : rows)
	{
		Set(is_demo, "");
		Set(is_alpha, "a");
		is_saved = 1;
		// Entries that are passed over are no failure, so the result is true for every row.
		EXPECT_TRUE(Read(row.Text, row.Allowed));
		EXPECT_STREQ(*is_demo, row.Demo) << row.Text;
		EXPECT_STREQ(*is_alpha, row.Alpha) << row.Text;
		EXPECT_EQ(*is_saved, row.Saved) << row.Text;
	}
}

TEST_F(InfoStrings, CursorStaysOnTextsItDoesNotRead)
{
	for (const char *text : { "", "abc" })
	{
		// A text that does not begin with a backslash is no info string. The reader reports
		// success but leaves the cursor, so the caller can still read those bytes as something
		// else.
		const uint8_t *cursor = reinterpret_cast<const uint8_t *>(text);
		const uint8_t *start = cursor;
		EXPECT_TRUE(C_ReadCVarInfoString(&cursor, start + strlen(text) + 1, CVF_ServerInfo));
		EXPECT_EQ(cursor, start) << text;
	}

	// No NUL before the end of the buffer: nothing is read.
	Set(is_alpha, "a");
	const char unterminated[] = { '\\', 'i', 's', '_', 'a', 'l', 'p', 'h', 'a', '\\', 'q' };
	const uint8_t *cursor = reinterpret_cast<const uint8_t *>(unterminated);
	EXPECT_FALSE(C_ReadCVarInfoString(&cursor, cursor + sizeof(unterminated), CVF_ServerInfo));
	EXPECT_EQ(cursor, reinterpret_cast<const uint8_t *>(unterminated));
	// The eleven bytes spell a complete pair that would set is_alpha to q, so the old value shows
	// that the missing NUL stopped the read before anything was applied.
	EXPECT_STREQ(*is_alpha, "a");

	// A buffer too small for the text gets nothing.
	uint8_t small[4] = { 1, 1, 1, 1 };
	uint8_t *out = small;
	EXPECT_FALSE(C_WriteCVarInfoString(&out, small + sizeof(small), CVF_ServerInfo, false));
	EXPECT_EQ(out, small);
	// The buffer was filled with ones, so a byte from a half-finished write would show here.
	EXPECT_EQ(small[0], 1);
}

TEST_F(InfoStrings, DemoBackupKeepsAnyNumberOfServerSettings)
{
	// The vector owns these variables, so they last until the end of the test, past both restores.
	std::vector<std::unique_ptr<FIntCVar>> many;
	for (int i = 0; i < 40; ++i)
	{
		char name[32];
		snprintf(name, sizeof(name), "is_backup%d", i);
		many.push_back(std::make_unique<FIntCVar>(name, i, CVF_ServerInfo));
	}
	Set(is_alpha, "kept");
	is_nextgame = 1;

	C_BackupDemoCVars();
	// No variable started at -1, since they hold 0 to 39, so each must really be restored to pass.
	for (auto &var : many)
		*var = -1;
	Set(is_alpha, "demo");
	is_nextgame = 2;
	C_RestoreDemoCVars();

	for (int i = 0; i < 40; ++i)
		EXPECT_EQ(**many[i], i);
	EXPECT_STREQ(*is_alpha, "kept");
	EXPECT_EQ(*is_nextgame, 1);

	// The backup is forgotten once restored.
	Set(is_alpha, "after");
	C_RestoreDemoCVars();
	EXPECT_STREQ(*is_alpha, "after");
}

namespace
{

// Commands run at once outside start-up; the full-screen console also applies
// next-game changes at once.
class CVarCommands : public InfoStrings
{
protected:
	// The base call comes first because it sets the start-up state, which would undo the switch
	// below. is_number is assigned before that switch, while settings are still stored at once.
	void SetUp() override
	{
		InfoStrings::SetUp();
		is_number = 5;
		Game.GameState = GS_FullConsole;
	}

	static std::string Run(const char *line)
	{
		FOutputCapture capture(1);
		C_RunCommand(line, 0);
		return capture.Finish();
	}
};

}  // namespace

TEST_F(CVarCommands, PrintTheirMessages)
{
	// Printed is compared in full, so an empty string demands silence and an extra line fails the
	// row. IS_NUMBER shows that a name is found in any case and printed as it was declared.
	struct Row
	{
		const char *Line;
		const char *Printed;
	} rows[] = {
		{ "set is_number", "usage: set <variable> <value>\n" },
		{ "unset", "usage: unset <variable>\n" },
		{ "unset is_alpha", "Cannot unset is_alpha\n" },
		{ "unset is_nobody", "" },
		{ "get", "get: need variable name\n" },
		{ "get is_nobody", "\"is_nobody\" is unset\n" },
		{ "get IS_NUMBER", "\"is_number\" is \"5\"\n" },
		{ "archivecvar", "Usage: archivecvar <cvar>\n" },
		{ "set is_locked 3", "is_locked is write protected.\n" },
		{ "set is_nextgame 3", "is_nextgame will be changed for next game.\n" },
		{ "toggle", "" },
		{ "toggle is_nobody", "" },
	};
	for (const Row &row : rows)
		EXPECT_EQ(Run(row.Line), row.Printed) << row.Line;
}

TEST_F(CVarCommands, ToggleFlipsTheValueAsABool)
{
	// 5 counts as true, so the first toggle stores 0. The second stores 1, not the earlier 5.
	EXPECT_EQ(Run("toggle is_number"), "\"is_number\" is \"false\"\n");
	EXPECT_EQ(*is_number, 0);
	EXPECT_EQ(Run("toggle is_number"), "\"is_number\" is \"true\"\n");
	EXPECT_EQ(*is_number, 1);
}

TEST_F(CVarCommands, SetCreatesAVariableThatOnlyItsOwnCommandsRemove)
{
	Run("set is_new 1");
	FBaseCVar *created = C_LookupCVar("is_new");
	ASSERT_NE(created, nullptr);
	// The question mark stands for one character, so the pattern takes is_new but neither
	// is_number nor is_nextgame. The C marks a variable made by a command.
	EXPECT_EQ(Run("cvarlist is_n?w"), " C* is_new : :1\n1 cvars\n");
	EXPECT_EQ(Run("cvarlistplain").find("is_new"), std::string::npos);
	EXPECT_NE(Run("cvarlistplain").find("is_number : 5\n"), std::string::npos);

	Run("archivecvar is_new");
	EXPECT_TRUE(created->GetFlags() & CVF_Saved);
	EXPECT_EQ(Run("cvarlist is_new"), "AC* is_new : :1\n1 cvars\n");
	// archivecvar leaves a variable declared in code as it was; only one made by set gains the
	// saved flag.
	Run("archivecvar is_number");
	EXPECT_FALSE(is_number.GetFlags() & CVF_Saved);

	EXPECT_EQ(Run("unset is_new"), "");
	EXPECT_EQ(C_LookupCVar("is_new"), nullptr);
}

TEST_F(CVarCommands, ListMarksShowFlags)
{
	// The first column holds A for saved, the second S for server info, the third a dash for
	// locked or L for next game. Values are left out of the search, as other tests change them,
	// except for is_number, which SetUp resets.
	const std::string listed = Run("cvarlist is_*");
	for (const char *line : { "  - is_locked : :", " SL is_nextgame : :", "   is_number : :5\n",
		     " S  is_alpha : :", "A   is_saved : :" })
		EXPECT_NE(listed.find(line), std::string::npos) << line << " in\n" << listed;
}
