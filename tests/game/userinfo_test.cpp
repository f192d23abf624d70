// User info: the two texts that carry it between machines, what reading them
// does to a player, the local variables that feed it, team choice and the
// `playerinfo` command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/farchive.h"
#include "core/fcompressedfile.h"
#include "core/m_random.h"
#include "game/d_gameflags.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_userinfotext.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/teaminfo.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/scopedstate.h"

EXTERN_CVAR(String, name)
EXTERN_CVAR(Float, autoaim)
EXTERN_CVAR(Color, color)

namespace
{
// Puts a variable back to its default. GetNativeDefault also reports the type of the value through
// its argument, and SetValueImmediate needs that same type.
void Reset(FBaseCVar &var)
{
	ECVarType type;
	const UCVarValue def = var.GetNativeDefault(type);
	var.SetValueImmediate(def, type);
}

void SetBool(FBaseCVar &var, bool value) { var.SetValueImmediate(UCVarValue::FromBool(value), CVAR_Bool); }

// Returns the queued net commands as a string built with an explicit length, so that zero bytes,
// such as the one that ends a text, are kept and can be compared.
std::string LocalNetBytes()
{
	size_t length = 0;
	const uint8_t *bytes = D_GetLocalNetCmds(&length);
	return std::string(reinterpret_cast<const char *>(bytes), length);
}

// Fixture with player 0 as the only one in the game, set up from default variables, and an empty
// command queue. Tests use other slots of G_Players as receivers or team mates.
class UserInfo : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The variables go back to their defaults first, because D_InitLocalUserInfo below fills
		// player 0 from them.
		for (FBaseCVar *var : {static_cast<FBaseCVar *>(&name), static_cast<FBaseCVar *>(&autoaim),
			     static_cast<FBaseCVar *>(&color)})
			Reset(*var);
		SetBool(teamplay, false);
		dmflags2.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
		deathmatch.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
		State.Hold(Game.GameState, GS_Level);
		Game.ConsolePlayerNumber = 0;
		memset(G_PlayerInGame, 0, sizeof(G_PlayerInGame));
		G_PlayerInGame[0] = 1;
		D_InitLocalUserInfo();
		// Without a network set-up there is no tic to write commands into.
		const int factor = Net.TicRepeatFactor;
		// The factor is 1 only while the tic is begun and gets its old value back at once, so
		// other tests do not see the change.
		Net.TicRepeatFactor = 1;
		D_BeginNetCmdTic();
		Net.TicRepeatFactor = factor;
		// This comes last so that a test comparing the queued bytes finds only what it caused
		// itself.
		D_ClearLocalNetCmds();
	}
	void TearDown() override
	{
		TM_ClearTeams();
		SetBool(teamplay, false);
		dmflags2.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
		deathmatch.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
		memset(G_PlayerInGame, 0, sizeof(G_PlayerInGame));
		// Each slot is cleared, not just the local player's, since tests write names, teams and
		// colours into others.
		for (FPlayer &p : G_Players)
			p.playerInfo = FUserInfo{};
		D_ClearLocalNetCmds();
	}

	// Replaces the teams by "Team0", "Team1" and so on; the number in the name is the team's
	// index.
	static void DefineTeams(int count)
	{
		TM_ClearTeams();
		for (int i = 0; i < count; ++i)
		{
			FTeamDef team;
			team.Name.Printf("Team%d", i);
			TeamDefs.Push(new FTeamDef(team));
		}
	}

	FScopedState State;
};

TEST_F(UserInfo, BothFormsAreExactAndReadBack)
{
	const std::string full = D_UserInfoString(0, false).GetChars();
	// Colour parts are written in hex without padding, so a blue of 0x00 is "0". Team 255 means no
	// team.
	EXPECT_EQ(full,
		"\\name\\Player\\autoaim\\35\\color\\40 cf 0\\skin\\base\\team\\255\\gender\\male"
		"\\neverswitchonpickup\\0\\movebob\\0.25\\stillbob\\0\\playerclass\\Random");
	const std::string compact = D_UserInfoString(0, true).GetChars();
	// The compact form starts with two backslashes and drops the keys, so the order of the values
	// alone says what they are. Adding or moving a setting changes what the other side reads.
	EXPECT_EQ(compact, "\\\\Player\\35\\40 cf 0\\base\\255\\male\\0\\0.25\\0\\Random");
	EXPECT_STREQ(D_UserInfoString(8, false).GetChars(), "");

	// Another player given either text ends up with the same settings.
	for (const std::string &text : {full, compact})
	{
		// Player 1 is wiped before each form; otherwise the compact text could pass on what the
		// full one left behind.
		G_Players[1].playerInfo = FUserInfo{};
		D_ReadUserInfoString(1, text.c_str(), false);
		const FUserInfo &a = G_Players[0].playerInfo;
		const FUserInfo &b = G_Players[1].playerInfo;
		EXPECT_STREQ(b.Name, a.Name) << text;
		EXPECT_EQ(b.AimDistance, a.AimDistance) << text;
		EXPECT_EQ(b.Color, 0x40cf00u) << text;
		EXPECT_EQ(b.MoveBob, a.MoveBob) << text;
		EXPECT_EQ(b.Team, 255) << text;
	}
}

TEST_F(UserInfo, ReadingAppliesOnlyWhatTheTextNames)
{
	struct FCase
	{
		const char *Text;
		const char *Name;
		int32_t Gender;
		bool NeverSwitch;
	};
	// Keys match in any case and may be shortened, as "nam" and "neverswitch" show. Unknown keys
	// are skipped with their value, a text without the leading backslash is ignored whole, and a
	// key without a value changes nothing. A switch is on for "true" or a number other than zero,
	// but not for "yes".
	const FCase cases[] = {
		{"\\nam\\Short", "Short", 0, false},
		{"\\NAME\\Upper\\gender\\Cyborg", "Upper", 2, false},
		{"name\\Ignored", "Player", 0, false},
		{"\\bogus\\x\\gender\\female\\neverswitch\\TRUE", "Player", 1, true},
		{"\\neverswitchonpickup\\7", "Player", 0, true},
		{"\\neverswitchonpickup\\yes", "Player", 0, false},
		{"\\name", "Player", 0, false},
	};
	for (const FCase &c : cases)
	{
		// Each row starts from the defaults again, so a name or switch set by one row cannot show
		// up in the next.
		D_InitLocalUserInfo();
		D_ReadUserInfoString(0, c.Text, false);
		const FUserInfo &info = G_Players[0].playerInfo;
		EXPECT_STREQ(info.Name, c.Name) << c.Text;
		EXPECT_EQ(info.Gender, c.Gender) << c.Text;
		EXPECT_EQ(info.NeverSwitch, c.NeverSwitch) << c.Text;
	}
}

TEST_F(UserInfo, ColourTextForms)
{
	struct FCase
	{
		const char *Text;
		uint32_t Color;
	};
	// In the spaced form a single digit is doubled, f to ff and 1 to 11, and missing parts are 0,
	// so "ab" is red alone. After "#" there must be exactly three or six digits; five digits or a
	// trailing x give black.
	const FCase cases[] = {
		{"\\color\\40 cf 00", 0x40cf00},
		{"\\color\\40 cf 0", 0x40cf00},
		{"\\color\\  f\t1  2", 0xff1122},
		{"\\color\\ab", 0xab0000},
		{"\\color\\#40CF00", 0x40cf00},
		{"\\color\\#4c0", 0x44cc00},
		{"\\color\\#12345", 0},
		{"\\color\\#4c0x", 0},
	};
	for (const FCase &c : cases)
	{
		// The odd starting colour shows that the rows expecting 0 really store black and do not
		// just leave the old value.
		G_Players[0].playerInfo.Color = 0x123456;
		D_ReadUserInfoString(0, c.Text, false);
		EXPECT_EQ(G_Players[0].playerInfo.Color, c.Color) << c.Text;
	}
}

TEST_F(UserInfo, BobsBecomeFixedPointWithinRange)
{
	struct FCase
	{
		const char *Text;
		fixed_t Bob;
	};
	// Fixed point has 16 fraction bits: 0.5 * 65536 = 0x8000. Values too large for it stop at the
	// ends of the range. The nan row follows one that stored INT32_MIN, so its 0 must have been
	// written.
	const FCase cases[] = {
		{"\\movebob\\0.5", 0x8000},
		{"\\movebob\\-2", -0x20000},
		{"\\movebob\\1e30", INT32_MAX},
		{"\\movebob\\-1e30", INT32_MIN},
		{"\\movebob\\nan", 0},
	};
	for (const FCase &c : cases)
	{
		D_ReadUserInfoString(0, c.Text, false);
		EXPECT_EQ(G_Players[0].playerInfo.MoveBob, c.Bob) << c.Text;
	}
}

TEST_F(UserInfo, EscapedNameTravelsUnchanged)
{
	// Setting the variable is enough to queue the command for the other machines.
	name = "a\\b%c/%";
	const std::string sent = LocalNetBytes();
	// A backslash would end the value, so it travels as %/ and a percent sign as %%; a plain slash
	// stays. The 18 bytes are the command byte 0x08, 16 characters of text and the closing zero.
	EXPECT_EQ(sent, std::string("\x08\\name\\a%/b%%c/%%", 18));

	// The + 1 steps over the command byte to the text itself.
	D_ReadUserInfoString(1, sent.c_str() + 1, false);
	EXPECT_STREQ(G_Players[1].playerInfo.Name, "a\\b%c/%");
	// And back out in the written form.
	const std::string written = D_UserInfoString(1, true).GetChars();
	// rfind with position 0 can only match at the start, so this checks the beginning of the text
	// and leaves the other settings open.
	EXPECT_EQ(written.rfind("\\\\a%/b%%c/%%\\", 0), 0u) << written;
}

TEST_F(UserInfo, LongNameIsCutAndAnnouncedOnce)
{
	FOutputCapture out(1);
	D_ReadUserInfoString(0, "\\name\\ABCDEFGHIJKLMNOPQRST", true);
	// The cut name equals the one already held, so the second reading counts as no change and
	// prints nothing. Comparing the uncut text would announce it again.
	D_ReadUserInfoString(0, "\\name\\ABCDEFGHIJKLMNOPQRST", true);
	EXPECT_EQ(out.Finish(), "Player is now known as ABCDEFGHIJKLMNO\n");
	// The name field has 16 bytes, 15 for characters and one for the terminator, so P and what
	// follows are lost.
	EXPECT_STREQ(G_Players[0].playerInfo.Name, "ABCDEFGHIJKLMNO");
}

TEST_F(UserInfo, TooLongValueIsRefusedWithAMessage)
{
	const std::string longName(300, 'x');
	FOutputCapture out(1);
	name = longName.c_str();
	EXPECT_NE(out.Finish().find("User info descriptor too big"), std::string::npos);
	// The oversized value must not be queued in part either; the receiver would read a broken
	// command.
	EXPECT_TRUE(LocalNetBytes().empty());
}

TEST_F(UserInfo, AimIsClampedAndLimitedTo35Degrees)
{
	struct FVariableCase
	{
		float Set;
		float Stored;
	};
	// The variable itself takes 0 to 5000. The limit of 35 degrees is applied only when the text
	// is read into a player, as the second table shows.
	for (const FVariableCase &c : {FVariableCase{-1.0f, 0.0f}, {6000.0f, 5000.0f}, {35.0f, 35.0f}})
	{
		autoaim = c.Set;
		EXPECT_EQ(*autoaim, c.Stored) << c.Set;
	}

	struct FTextCase
	{
		const char *Text;
		angle_t Distance;
	};
	// One degree is 2^32 / 360 cut to 11930464, so 10 degrees are 119304640 and 35 are 417566240.
	// More than 35 gives the same as 35, and so does a negative value, which is not taken as 0.
	const FTextCase cases[] = {
		{"\\autoaim\\0", 0},
		{"\\autoaim\\10", 119304640},
		{"\\autoaim\\35", 417566240},
		{"\\autoaim\\36", 417566240},
		{"\\autoaim\\5000", 417566240},
		{"\\autoaim\\-1", 417566240},
	};
	for (const FTextCase &c : cases)
	{
		D_ReadUserInfoString(0, c.Text, false);
		EXPECT_EQ(G_Players[0].playerInfo.AimDistance, c.Distance) << c.Text;
	}
}

TEST_F(UserInfo, SavegameKeepsAllButBobsAndClass)
{
	FUserInfo saved{};
	strcpy(saved.Name, "Saver");
	saved.Team = 3;
	saved.AimDistance = 0x01020304;
	saved.Color = 0x40cf00;
	saved.Skin = 2;
	saved.Gender = 1;
	saved.NeverSwitch = true;
	saved.MoveBob = 0x4000;
	saved.PlayerClass = 1;

	FILE *stream = tmpfile();
	ASSERT_NE(stream, nullptr);
	const uint32_t id = MakeChunkId('u', 'S', 'e', 'r');
	{
		// The archive sits in its own block because the chunk has to be finished before the file
		// position is read as its size.
		FPNGChunkArchive arc(stream, id);
		D_ArchiveUserInfo(arc, saved);
	}
	// The chunk: length and id, then the data and its CRC.
	std::vector<uint8_t> chunk(size_t(ftell(stream)));
	rewind(stream);
	ASSERT_EQ(fread(chunk.data(), 1, chunk.size(), stream), chunk.size());
	// Eight bytes of length and id in front and four of CRC behind are cut off.
	const std::vector<uint8_t> data(chunk.begin() + 8, chunk.end() - 4);
	std::vector<uint8_t> expected(16, 0);
	memcpy(expected.data(), "Saver", 5);
	// After the name, padded to 16 bytes, come the team in one byte, then aim, colour, skin and
	// gender in four bytes each with the high byte first, and the switch in one: 34 bytes in all.
	// Moving a field breaks existing savegames.
	for (uint8_t b : {3, 1, 2, 3, 4, 0x00, 0x40, 0xcf, 0x00, 0, 0, 0, 2, 0, 0, 0, 1, 1})
		expected.push_back(b);
	EXPECT_EQ(data, expected);

	// The reading archive is given id and length by its caller, so the stream has to stand at the
	// data, behind those eight bytes.
	fseek(stream, 8, SEEK_SET);
	FUserInfo loaded{};
	{
		FPNGChunkArchive arc(stream, id, uint32_t(data.size()));
		D_ArchiveUserInfo(arc, loaded);
	}
	fclose(stream);
	EXPECT_STREQ(loaded.Name, "Saver");
	EXPECT_EQ(loaded.Team, 3);
	EXPECT_EQ(loaded.AimDistance, saved.AimDistance);
	EXPECT_EQ(loaded.Color, saved.Color);
	EXPECT_EQ(loaded.Skin, 2);
	EXPECT_EQ(loaded.Gender, 1);
	EXPECT_TRUE(loaded.NeverSwitch);
	// Both were nonzero in what was saved, so the zeros here are the initial ones of loaded: the
	// archive does not carry these fields.
	EXPECT_EQ(loaded.MoveBob, 0);
	EXPECT_EQ(loaded.PlayerClass, 0);
}

TEST_F(UserInfo, NoTeamInTeamPlayPrefersAnEmptyTeam)
{
	DefineTeams(3);
	SetBool(teamplay, true);
	G_PlayerInGame[1] = 1;
	G_Players[0].playerInfo.Team = 0;
	G_Players[1].playerInfo.Team = 255;
	// The choice is random, so the test seeds the named stream itself. The same seed has to give
	// the same team in both runs, as machines in a network game must agree.
	FRandomStream *stream = FRandomStream::FindStream("PickRandomTeam");
	int first = -1;
	for (int run = 0; run < 2; ++run)
	{
		stream->SetSeed(1234);
		G_Players[1].playerInfo.Team = 255;
		D_SetPlayerTeam(1, 255, false);
		const int chosen = G_Players[1].playerInfo.Team;
		// Player 0 holds team 0, which leaves 1 and 2 as the empty ones.
		EXPECT_TRUE(chosen == 1 || chosen == 2) << chosen;
		if (run == 0)
			first = chosen;
		EXPECT_EQ(chosen, first);
	}

	// With two teams or more in use, the smallest team that has players
	// takes the newcomer.
	const int teamsOfPlayers[] = {0, 1, 0, 2, 255, 2};
	for (int p = 0; p < 6; ++p)
	{
		G_PlayerInGame[p] = 1;
		G_Players[p].playerInfo.Team = uint8_t(teamsOfPlayers[p]);
	}
	EXPECT_EQ(D_ChooseRandomTeam(), 1);
}

TEST_F(UserInfo, TeamChangesAreAnnouncedOrRefused)
{
	DefineTeams(2);
	FOutputCapture out(1);
	D_SetPlayerTeam(0, 1, true);
	// Asking for the team already held prints nothing, which is why the expected output has one
	// line for these two calls.
	D_SetPlayerTeam(0, 1, true);
	// Only teams 0 and 1 exist, so 7 is turned into 255 and the player leaves his team.
	D_SetPlayerTeam(0, 7, true);
	EXPECT_EQ(G_Players[0].playerInfo.Team, 255);

	dmflags2.SetValueImmediate(UCVarValue::FromInt(0x10), CVAR_Int);
	ASSERT_TRUE(sv_noteamswitch);
	deathmatch.SetValueImmediate(UCVarValue::FromInt(1), CVAR_Int);
	D_SetPlayerTeam(0, 0, true);  // no team yet: allowed
	// Now the player has a team, so the flag applies: the call prints the refusal and the team
	// stays 0.
	D_SetPlayerTeam(0, 1, true);
	EXPECT_EQ(G_Players[0].playerInfo.Team, 0);
	EXPECT_EQ(out.Finish(),
		"Player joined the Team1 team\n"
		"Player is now a loner\n"
		"Player joined the Team0 team\n"
		"Team changing has been disabled!\n");
}

TEST_F(UserInfo, TheFragLimitCountsTheWholeTeamInTeamPlay)
{
	DefineTeams(2);
	FScopedState kept;
	for (FPlayer &p : G_Players)
		kept.Keep(p.fragScore);
	// Player 4 is on team 0 but not in the game.
	const int teams[] = {0, 0, 1, 255, 0};
	const int frags[] = {3, 4, 10, 20, 100};
	for (int p = 0; p < 5; ++p)
	{
		G_PlayerInGame[p] = p < 4;
		G_Players[p].playerInfo.Team = uint8_t(teams[p]);
		G_Players[p].fragScore = frags[p];
	}
	const struct
	{
		bool TeamPlay;
		int Counted[4];
	} cases[] = {
		{false, {3, 4, 10, 20}},
		{true, {7, 7, 10, 20}},
	};
	for (const auto &c : cases)
	{
		SetBool(teamplay, c.TeamPlay);
		for (int p = 0; p < 4; ++p)
			EXPECT_EQ(D_FragsForLimit(p), c.Counted[p]) << "player " << p << " team play " << c.TeamPlay;
	}
}

TEST_F(UserInfo, ThePlayersColourTakesTheTeamsHueOnlyInTeamPlay)
{
	DefineTeams(2);
	TeamDefs[0]->PlayerColor = 0x408040;  // hue 120, saturation 0.5, value 0.502
	const struct
	{
		bool TeamPlay;
		uint8_t Team;
		uint32_t Own;
		float Hue, Saturation, Value;
	} cases[] = {
		// Team play off: the player's own colour, whatever team is named.
		{false, 0, 0xFF0000, 0.0f, 1.0f, 1.0f},
		{false, 255, 0x808080, 0.0f, 0.0f, 0.502f},
		// Team play on: the team's hue, a blend of saturation and value.
		{true, 0, 0x808080, 120.0f, 0.425f, 0.503f},
		{true, 0, 0xFF0000, 120.0f, 0.575f, 0.752f},
		{true, 0, 0x000000, 120.0f, 0.425f, 0.252f},
		// No valid team: the player's own colour.
		{true, 255, 0x0000FF, 240.0f, 1.0f, 1.0f},
	};
	for (const auto &c : cases)
	{
		SetBool(teamplay, c.TeamPlay);
		G_Players[1].playerInfo.Team = c.Team;
		G_Players[1].playerInfo.Color = c.Own;
		float hue = -1, saturation = -1, value = -1;
		D_GetPlayerColorHSV(1, &hue, &saturation, &value);
		SCOPED_TRACE(testing::Message() << std::hex << c.Own << std::dec << " team " << int(c.Team) << " team play "
		                                << c.TeamPlay);
		EXPECT_NEAR(hue, c.Hue, 0.01f);
		EXPECT_NEAR(saturation, c.Saturation, 0.005f);
		EXPECT_NEAR(value, c.Value, 0.005f);
	}
	// Bright team colours stay within range.
	TeamDefs[0]->PlayerColor = 0xFFFFFF;
	G_Players[1].playerInfo.Color = 0xFFFFFF;
	float hue, saturation, value;
	D_GetPlayerColorHSV(1, &hue, &saturation, &value);
	EXPECT_EQ(value, 1.0f);
	EXPECT_NEAR(saturation, 0.0f, 0.001f);
}

TEST_F(UserInfo, PlayerInfoListsAndDescribes)
{
	G_PlayerInGame[2] = 1;
	strcpy(G_Players[2].playerInfo.Name, "Third");
	FOutputCapture out(1);
	C_RunCommand("playerinfo", 0);
	C_RunCommand("playerinfo 0", 0);
	C_RunCommand("playerinfo 9", 0);
	const std::string printed = out.Finish();
	// The bare command lists the players in the game, so slot 1 is missing, and the description of
	// player 0 follows directly. Here the colour is one hex number, not the three parts of the
	// text form.
	EXPECT_EQ(printed.rfind("0. Player\n2. Third\nName:        Player\nTeam:        255\nAimdist:     417566240\n"
	                        "Color:       40cf00\n",
		          0),
		0u)
		<< printed;
	EXPECT_NE(printed.find("MoveBob:     0.25\nStillBob:    0\n"), std::string::npos) << printed;
}
// The local player as the program sets it up from the default variables.
TEST(UserInfoProgram, PlayerInfoOfTheLocalPlayer)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	// The arguments run as console commands in this order, and the quit at the end lets the
	// program finish by itself before the time limit.
	run.Args = {"+playerinfo", "+playerinfo 0", "+quit"};
	run.TimeLimitSeconds = 30;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	// The newlines on both sides make each entry match a whole line, wherever the start-up
	// messages put it.
	for (const char *line : {"\n0. Player\n", "\nName:        Player\n", "\nTeam:        255\n",
		     "\nColor:       40cf00\n"})
		EXPECT_NE(result.Out.find(line), std::string::npos) << line << result.Out;
}
}  // namespace
