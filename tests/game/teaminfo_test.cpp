// TEAMINFO lumps: how later lumps add to or replace the teams, what a team
// definition keeps, and the errors of a list that cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/w_wad.h"
#include "game/d_files.h"
#include "game/teaminfo.h"
#include "platform/i_error.h"
#include "tests/support/capture.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// Loads a WAD of TEAMINFO lumps, one per text, as the only resource file.
class TeamInfoLumps
{
public:
	// The lumps share one name and keep the order of the texts, so a later text acts on the teams
	// of an earlier one. Parsing is left to the test, which may expect it to throw or to exit.
	explicit TeamInfoLumps(const std::vector<std::string> &texts)
	{
		FWadWriter wad;
		for (const std::string &text : texts)
			wad.Lump("TEAMINFO", text);
		const std::string path = Dir.Write("teams.wad", wad.Build());
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		TM_ClearTeams();
	}
	// This also runs when a test ends early. Dir is a member and is destroyed after this body, so
	// the WAD is closed before its directory goes.
	~TeamInfoLumps()
	{
		TM_ClearTeams();
		Wads.Clear();
	}

	std::vector<std::string> Names() const
	{
		std::vector<std::string> names;
		for (const FTeamDef *team : TeamDefs)
			names.push_back(team->Name.GetChars());
		return names;
	}

private:
	FTempDir Dir;
};

TEST(TeamInfo, LaterLumpsAppendUnlessTheyClear)
{
	// The second keyword is in lower case on purpose: keywords match in either case.
	const std::string first = "TEAM \"Ash\" { TEXTCOLOR \"Green\" } team \"Birch\" { }";
	struct FCase
	{
		const char *Second;
		std::vector<std::string> Names;
	};
	// CLEARTEAMS drops Ash and Birch, which came from the lump before it. That row adds two teams
	// again because a list of one would end the program.
	const FCase cases[] = {
		{"TEAM \"Cedar\" { }", {"Ash", "Birch", "Cedar"}},
		{"CLEARTEAMS TEAM \"Cedar\" { } TEAM \"Dogwood\" { }", {"Cedar", "Dogwood"}},
	};
	for (const FCase &c : cases)
	{
		TeamInfoLumps lumps({first, c.Second});
		TM_ParseTeamInfo();
		EXPECT_EQ(lumps.Names(), c.Names) << c.Second;
	}
}

TEST(TeamInfo, DefinitionKeepsItsProperties)
{
	TeamInfoLumps lumps({
		"TEAM \"Ash\" { textcolor \"Green\" LOGO \"ASHLOGO\" LOGO \"ASHLOGO2\" }\n"
		// An unknown keyword is skipped on its own: the token after it is
		// read as a keyword again.
		"TEAM \"Birch\" { Sparkle LOGO \"BIRCHPIC\" Shine \"Bright\" }\n",
	});
	TM_ParseTeamInfo();
	// An ASSERT, because the lines below index both teams.
	ASSERT_EQ(TeamDefs.Size(), 2u);
	// The colour name is stored in brackets, and of Ash's two LOGO entries the later one stays.
	EXPECT_STREQ(TeamDefs[0]->TextColor.GetChars(), "[Green]");
	EXPECT_STREQ(TeamDefs[0]->Logo.GetChars(), "ASHLOGO2");
	EXPECT_STREQ(TeamDefs[1]->Logo.GetChars(), "BIRCHPIC");
	EXPECT_TRUE(TeamDefs[1]->TextColor.IsEmpty());
	// Birch sets no colour, so the team object and the lookup by index both fall back to 11.
	EXPECT_EQ(TeamDefs[1]->GetTextColor(), 11);
	EXPECT_EQ(TEAMINFO_TextColor(1), 11);

	EXPECT_TRUE(TEAMINFO_ValidTeam(0));
	EXPECT_TRUE(TEAMINFO_ValidTeam(1));
	EXPECT_FALSE(TEAMINFO_ValidTeam(-1));
	EXPECT_FALSE(TEAMINFO_ValidTeam(2));
	EXPECT_FALSE(TEAMINFO_ValidTeam(255));
}

TEST(TeamInfo, BadTextIsAScriptError)
{
	std::string tooMany;
	for (int i = 0; i < 256; ++i)
		tooMany += "TEAM \"T" + std::to_string(i) + "\" { }\n";
	struct FCase
	{
		std::string Text;
		const char *Message;
	};
	const FCase cases[] = {
		{"TEAM \"Ash\" { } RECOLOR", "Unknown command RECOLOR in TEAMINFO"},
		{"TEAM \"Ash\" ( }", "Expected '{', got '('."},
		{"TEAM \"Ash\" { LOGO", "Missing string"},
		{tooMany, "line 256"},
	};
	for (const FCase &c : cases)
	{
		TeamInfoLumps lumps({c.Text});
		try
		{
			TM_ParseTeamInfo();
			ADD_FAILURE() << "no error for " << c.Text;
		}
		catch (const CRecoverableError &error)
		{
			// The message only has to contain the expected text, so the position reported with it
			// need not be spelled out in each row.
			EXPECT_NE(std::string(error.GetMessage()).find(c.Message), std::string::npos)
				<< error.GetMessage();
		}
	}
}

TEST(TeamInfo, FewerThanTwoTeamsEndTheProgram)
{
	// The first lump alone has enough teams. The exit shows that the count is taken after the
	// second lump has cleared them and left one.
	TeamInfoLumps lumps({"TEAM \"Ash\" { } TEAM \"Birch\" { }", "CLEARTEAMS TEAM \"A\" { }"});
	// EXPECT_EXIT runs the parse in a child process, so the exit does not end the test program.
	// The text is matched against the child's error output.
	EXPECT_EXIT(TM_ParseTeamInfo(), testing::ExitedWithCode(255), "At least two teams must be defined in TEAMINFO");
}
// An add-on that leaves fewer than two teams stops the program at start-up.
TEST(TeamInfoProgram, AddOnWithOneTeamIsFatal)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("oneteam.wad", FWadWriter().Lump("TEAMINFO", "CLEARTEAMS TEAM \"A\" { }").Build());
	FProgramRun run;
	// The +quit ends the run even if the add-on were accepted, and the exit status then tells the
	// two outcomes apart.
	run.Args = {"-file", "oneteam.wad", "+quit"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 255);
	EXPECT_NE(result.Err.find("At least two teams must be defined in TEAMINFO"), std::string::npos) << result.Err;
}
}  // namespace
