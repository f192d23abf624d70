// The intermission's drawing on a recording screen: numbers, percents and
// times from the digit pictures, the "finished" and "now entering" headers,
// and the statistics screens at their places.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "play/actors/p_player.h"
#include "tests/ui/menus/intermission_support.h"
#include "ui/menus/wi_intermission.h"
#include "ui/menus/wi_screens.h"

namespace
{
// Digits are 6 x 10 pictures, except a narrow "1"; the signs are 6 wide.
constexpr int Cell = 6;
constexpr int DigitHeight = 10;

class IntermissionScreensTest : public IntermissionTest
{
protected:
	void SetUp() override
	{
		IntermissionTest::SetUp();
		GameProfile.GameType = GAME_Tesk;
		for (int i = 0; i < 10; ++i)
			AddPicture(("WINUM" + std::to_string(i)).c_str(), i == 1 ? 4 : Cell, DigitHeight);
		AddPicture("WIMINUS", Cell, DigitHeight);
		AddPicture("WIPCNT", Cell, DigitHeight);
		AddPicture("WICOLON", 4, DigitHeight);
		for (const char *name : {"WIF", "WIENTER", "WIOSTK", "WIOSTI", "WIOSTS", "WISCRT2", "WIFRGS", "WITIME",
			     "WIPAR", "WISUCKS", "STPBANY"})
			AddPicture(name, 40, 12);
		AddPicture("STFST01", 24, 29);
	}

	void Load()
	{
		WI_LoadGraphics();
		Screen.Draws.clear();
	}

	// The recorded draws as "NAME@x,y" for pictures and "'c'@x,y" for glyphs
	// other than spaces.
	std::string Drawn() const
	{
		std::vector<std::string> items;
		for (const FRecordedDraw &draw : Screen.Draws)
		{
			if (draw.Kind != FRecordedDraw::Picture)
				continue;
			const int character = Font.CharacterOf(draw.Texture);
			if (character == ' ')
				continue;
			const std::string what = character >= 0 ? "'" + std::string(1, char(character)) + "'"
			                                         : std::string(draw.Texture->Name);
			items.push_back(what + "@" + std::to_string(draw.X) + "," + std::to_string(draw.Y));
		}
		return Joined(items);
	}
};

TEST_F(IntermissionScreensTest, IntermissionNumbers)
{
	Load();
	struct FCase
	{
		int Number, Digits;
		bool Zeros;
		int Start;
		const char *Drawn;
	};
	const FCase cases[] = {
		{42, -1, false, 88, "WINUM4@88,0 WINUM2@94,0"},
		{7, 3, true, 100, "WINUM0@100,0 WINUM0@106,0 WINUM7@112,0"},
		{7, 3, false, 100, "WINUM7@112,0"},
		{0, -1, false, 94, "WINUM0@94,0"},
		// The narrow "1" is centred in its cell.
		{-12, -1, false, 82, "WIMINUS@82,0 WINUM1@89,0 WINUM2@94,0"},
		// A minus sign just left of the digits asked for goes with them.
		{-123, 3, false, 94, "WIMINUS@94,0 WINUM1@101,0 WINUM2@106,0 WINUM3@112,0"},
		// More than the field holds: its last seven characters, no further left.
		{123456789, -1, false, 58, "WINUM3@58,0 WINUM4@64,0 WINUM5@70,0 WINUM6@76,0 WINUM7@82,0 WINUM8@88,0 "
		                          "WINUM9@94,0"},
		{-1234567, -1, true, 58, "WINUM1@59,0 WINUM2@64,0 WINUM3@70,0 WINUM4@76,0 WINUM5@82,0 WINUM6@88,0 "
		                         "WINUM7@94,0"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Number);
		Screen.Draws.clear();
		EXPECT_EQ(WI_PutNumber(100, 0, c.Number, c.Digits, c.Zeros), c.Start);
		EXPECT_EQ(Drawn(), c.Drawn);
	}
}

TEST_F(IntermissionScreensTest, IntermissionPercentsAndTimes)
{
	Load();
	struct FCase
	{
		int Count, Total;
		bool Percents;
		const char *Drawn;
	};
	const FCase cases[] = {
		{7, 0, true, "WIPCNT@100,0 WINUM1@83,0 WINUM0@88,0 WINUM0@94,0"},
		{3, 4, true, "WIPCNT@100,0 WINUM7@88,0 WINUM5@94,0"},
		// count x 100 past 32 bits.
		{30000000, 40000000, true, "WIPCNT@100,0 WINUM7@88,0 WINUM5@94,0"},
		{-1, 4, true, ""},
		// The count, " OF" in the small font along the digits' bottom, and
		// the total ending at the column.
		{12, 40, false, "WINUM4@88,0 WINUM0@94,0 'O'@64,2 'F'@72,2 WINUM1@45,0 WINUM2@50,0"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Count) + " of " + std::to_string(c.Total));
		wi_percents = c.Percents;
		Screen.Draws.clear();
		WI_PutPercent(100, 0, c.Count, c.Total);
		EXPECT_EQ(Drawn(), c.Drawn);
	}
	wi_percents = true;

	struct FTimeCase
	{
		int Seconds;
		int SuckMinutes;
		bool NoSucks;
		const char *Drawn;
	};
	const FTimeCase times[] = {
		{3725, 0, false,
			"WINUM0@88,20 WINUM5@94,20 WICOLON@84,20 WINUM0@72,20 WINUM2@78,20 WICOLON@68,20 WINUM0@56,20 "
			"WINUM1@63,20"},
		{65, 0, false, "WINUM0@88,20 WINUM5@94,20 WICOLON@84,20 WINUM1@79,20"},
		{-1, 0, false, ""},
		// The suck time is in minutes: 65 seconds reach 1 minute, not 2.
		{65, 1, false, "WINUM0@88,20 WINUM5@94,20 WICOLON@84,20 WINUM1@79,20 WISUCKS@32,8"},
		{65, 2, false, "WINUM0@88,20 WINUM5@94,20 WICOLON@84,20 WINUM1@79,20"},
		{65, 1, true, "WINUM0@88,20 WINUM5@94,20 WICOLON@84,20 WINUM1@79,20"},
	};
	for (const FTimeCase &c : times)
	{
		SCOPED_TRACE(c.Seconds);
		Intermission.Info.SuckTime = c.SuckMinutes;
		Screen.Draws.clear();
		WI_PutTime(100, 20, c.Seconds, c.NoSucks);
		EXPECT_EQ(Drawn(), c.Drawn);
	}

	// Without a sucks picture the mark is the word in the big font.
	WI_Pics.Sucks = nullptr;
	Intermission.Info.SuckTime = 1;
	Screen.Draws.clear();
	WI_PutTime(100, 20, 65, false);
	EXPECT_EQ(TextOnRow(Screen, Font, 20 - 8 - 2), "SUCKS");
}

TEST_F(IntermissionScreensTest, IntermissionFinishedHeader)
{
	// Each line of the name (8-pixel glyphs, one 36-letter word per line)
	// pushes "finished" 8 further down from 2 + 8 / 4 + 2; at 50 - 6 it is
	// left out.
	const std::string word = "WORDWORDWORDWORDWORDWORDWORDWORDWORD ";
	for (int lines = 1; lines <= 5; ++lines)
	{
		SCOPED_TRACE(lines);
		std::string name;
		for (int i = 0; i < lines; ++i)
			name += word;
		Intermission.Reset();
		Intermission.State = WIS_Stats;
		Load();
		WI_Pics.FinishedName = name.c_str();
		WI_Paint();
		const int labelY = lines * 8 + 8 / 4 + 2;
		const bool shown = labelY < 50 - 8 * 3 / 4;
		const std::string label = "WIF@140," + std::to_string(labelY);
		EXPECT_EQ(Drawn().find(label) != std::string::npos, shown) << Drawn();
		EXPECT_EQ(TextOnRow(Screen, Font, 2 + 8 * (lines - 1)).substr(0, 4), "WORD");
	}
}

TEST_F(IntermissionScreensTest, IntermissionSingleAndCoopScreens)
{
	Intermission.Reset();
	Intermission.State = WIS_Stats;
	memcpy(Intermission.FinishedPicture, "WIF", 3);  // a title picture that exists: no name text
	Intermission.Info.TotalMonsters = 4;
	Intermission.Info.ParTime = 35;
	Intermission.KillCount[0] = 2;
	Intermission.ItemCount[0] = Intermission.SecretCount[0] = -1;
	Intermission.TimeCount = 5;
	Intermission.ParCount = Intermission.TotalTimeCount = -1;
	wi_showtotaltime = false;
	Load();
	WI_Paint();
	const std::string single = Drawn();
	// The labels and the kills at their places; items and secrets not yet;
	// the par label since the level has a par time.
	for (const char *part : {"WIOSTK@50,50 ", "WIPCNT@270,50 WINUM5@258,50 WINUM0@264,50", "WIOSTI@50,65",
		     "WISCRT2@50,80", "WITIME@8,168 WINUM0@140,168 WINUM5@146,168", "WIPAR@168,168"})
		EXPECT_NE(single.find(part), std::string::npos) << part << " in " << single;

	// Cooperative: two players, no frags, so the columns move 32 right.
	Game.MultiplayerGame = true;
	Intermission.Info.Players[0].InGame = 1;
	Intermission.Info.Players[2].InGame = 1;
	Intermission.KillCount[2] = 4;
	Screen.Draws.clear();
	WI_Paint();
	const std::string coop = Drawn();
	// f = 12 (half the face); labels end at 32 + 12 + 96, 160 and 224.
	for (const char *part : {"WIOSTK@100,50", "WIOSTI@164,50", "WIOSTS@228,50", "STPBANY@36,62 STFST01@36,62",
		     "WIPCNT@134,72 WINUM5@122,72 WINUM0@128,72", "STPBANY@36,95 WIPCNT@134,105 WINUM1@117,105"})
		EXPECT_NE(coop.find(part), std::string::npos) << part << " in " << coop;
	EXPECT_EQ(coop.find("WIFRGS"), std::string::npos);
	// The console player's face is on its own row only.
	EXPECT_EQ(coop.find("STFST01@36,95"), std::string::npos);
}

TEST_F(IntermissionScreensTest, IntermissionOtherGamesAndNextMap)
{
	GameProfile.GameType = GAME_Morvane;
	for (int i = 0; i < 27; ++i)
	{
		char name[16];
		snprintf(name, sizeof(name), "FONTB%02d", i);
		AddPicture(name, Cell, DigitHeight);
	}
	Intermission.Reset();
	Intermission.State = WIS_Stats;
	Intermission.Info.TotalMonsters = 9;
	Intermission.KillCount[0] = 3;
	Intermission.Stage = 2;
	Load();
	WI_Paint();
	const std::string early = Drawn();
	EXPECT_EQ(TextOnRow(Screen, Font, 65), "KILLS");
	EXPECT_EQ(TextOnRow(Screen, Font, 90), "ITEMS");
	// The kills line from stage 2: count, slash, total in 3-digit fields.
	EXPECT_NE(early.find("FONTB19@212,65 FONTB15@237,65 FONTB25@260,65"), std::string::npos) << early;
	EXPECT_EQ(TextOnRow(Screen, Font, 160), "");

	// The next map's screen: "now entering:" and the next map's name.
	LevelState.LevelName[0] = '\0';
	Intermission.State = WIS_NextMap;
	Screen.Draws.clear();
	WI_Pics.NextNameKnown = true;
	WI_Pics.NextName = "THE NEXT";
	WI_Paint();
	EXPECT_EQ(TextOnRow(Screen, Font, 2), "now entering:");
	EXPECT_EQ(TextOnRow(Screen, Font, 8 * 5 / 4 + 2), "THE NEXT");
	// A next map without a definition has no name to show.
	WI_Pics.NextNameKnown = false;
	Screen.Draws.clear();
	WI_Paint();
	EXPECT_EQ(TextOnRow(Screen, Font, 8 * 5 / 4 + 2), "");
}
}  // namespace

namespace
{
TEST_F(IntermissionScreensTest, IntermissionNextMapScreen)
{
	Intermission.Reset();
	memcpy(Intermission.Maps.Next, "E1M2", 4);
	Load();
	WI_Pics.NextNameKnown = true;
	WI_Pics.NextName = "NEXT";
	FInterSpot spot{100, 80, "E1M2"};
	WI_Backdrop.Spots.Push(spot);
	WI_Backdrop.Pointers.Push(AddPicture("WIURH0", 10, 10));
	// The first game's entering label on the real screen, scaled but centred
	// on its width, and the next map's name below it.
	CleanXfac = CleanYfac = 2;
	struct FCase
	{
		EIntermissionState State;
		bool PointerOn;
		bool PointerDrawn;
	};
	const FCase cases[] = {
		{WIS_NextMap, false, false},
		{WIS_NextMap, true, true},
		{WIS_Closing, false, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(int(c.State) * 10 + c.PointerOn);
		Intermission.State = c.State;
		Intermission.PointerOn = c.PointerOn;
		Screen.Draws.clear();
		WI_Paint();
		const std::string drawn = Drawn();
		EXPECT_NE(drawn.find("WIENTER@120,4"), std::string::npos) << drawn;
		EXPECT_EQ(drawn.find("WIURH0") != std::string::npos, c.PointerDrawn) << drawn;
		EXPECT_EQ(TextOnRow(Screen, Font, 2 * (12 + 2 + 8 / 4)), "NEXT");
		EXPECT_EQ(drawn.find("WIOSTK"), std::string::npos);
	}

	// A next-map title picture replaces the name text.
	memcpy(Intermission.NextPicture, "WIOSTI", 6);
	Screen.Draws.clear();
	WI_Paint();
	EXPECT_NE(Drawn().find("WIOSTI@120,32"), std::string::npos) << Drawn();
	EXPECT_EQ(TextOnRow(Screen, Font, 32), "");
}

TEST_F(IntermissionScreensTest, IntermissionDeathmatchScreen)
{
	deathmatch.SetValueImmediate(UCVarValue::FromInt(1), CVAR_Int);
	Game.MultiplayerGame = true;
	Intermission.Reset();
	Intermission.State = WIS_Stats;
	Load();
	WI_Pics.FinishedName = "ARENA";
	WI_Paint();
	// The header only: the score table is the status bar's.
	EXPECT_EQ(TextOnRow(Screen, Font, 2), "ARENA");
	EXPECT_NE(Drawn().find("WIF@140,12"), std::string::npos) << Drawn();
	EXPECT_EQ(Drawn().find("WIOSTK"), std::string::npos);
	EXPECT_EQ(Drawn().find("STPBANY"), std::string::npos);
}
}  // namespace

namespace
{
TEST_F(IntermissionScreensTest, IntermissionConditionsAndPointerFit)
{
	Intermission.Reset();
	memcpy(Intermission.Info.CurrentMap, "E1M1", 4);
	memcpy(Intermission.Info.NextMap, "E1M2", 4);
	memcpy(Intermission.Maps.Next, "E1M2", 4);
	Intermission.Maps = FInterMaps::FromRecord(Intermission.Info);
	Load();
	// A picture shown while leaving E1M1 and one while entering E1M2.
	FInterAnim leaving{};
	leaving.Type = INTERANIM_Picture | INTERANIM_IfLeaving;
	leaving.FrameCount = 1;
	leaving.Frames[0] = AddPicture("WIA00000", 8, 8);
	leaving.X = 10;
	leaving.Y = 20;
	memcpy(leaving.Map, "E1M1", 4);
	FInterAnim entering = leaving;
	entering.Type = INTERANIM_Picture | INTERANIM_IfEntering;
	entering.Frames[0] = AddPicture("WIA00100", 8, 8);
	memcpy(entering.Map, "E1M2", 4);
	WI_Backdrop.Anims.Push(leaving);
	WI_Backdrop.Anims.Push(entering);
	WI_TickAnimations(1);
	// The pointer on a spot at the right edge does not fit; nothing else
	// fits either, so none is drawn.
	WI_Backdrop.Spots.Push(FInterSpot{315, 80, "E1M2"});
	WI_Backdrop.Pointers.Push(AddPicture("WIURH0", 10, 10));

	Intermission.State = WIS_Stats;
	WI_Paint();
	EXPECT_NE(Drawn().find("WIA00000"), std::string::npos) << Drawn();
	EXPECT_EQ(Drawn().find("WIA00100"), std::string::npos) << Drawn();

	Intermission.State = WIS_Closing;
	Screen.Draws.clear();
	WI_Paint();
	EXPECT_EQ(Drawn().find("WIA00000"), std::string::npos) << Drawn();
	EXPECT_NE(Drawn().find("WIA00100"), std::string::npos) << Drawn();
	EXPECT_EQ(Drawn().find("WIURH0"), std::string::npos) << Drawn();

	// One that fits, second in the list, is drawn instead.
	WI_Backdrop.Pointers.Push(AddPicture("WIURH1", 4, 4));
	Screen.Draws.clear();
	WI_Paint();
	EXPECT_NE(Drawn().find("WIURH1"), std::string::npos) << Drawn();
}
}  // namespace

namespace
{
TEST_F(IntermissionScreensTest, IntermissionOtherGamesPlaces)
{
	for (int i = 0; i < 27; ++i)
	{
		char name[16];
		snprintf(name, sizeof(name), "FONTB%02d", i);
		AddPicture(name, Cell, DigitHeight);
	}
	AddPicture("FACEA0", 20, 20);

	// The fourth game's single-player line: the big font's glyphs, the count
	// at 185, the slash at 235.
	GameProfile.GameType = GAME_Vendil;
	Intermission.Reset();
	Intermission.State = WIS_Stats;
	Intermission.Info.TotalMonsters = 9;
	Intermission.KillCount[0] = 3;
	Intermission.Stage = 2;
	Load();
	WI_Paint();
	EXPECT_NE(Drawn().find("'3'@201,65 '/'@235,65 '9'@264,65"), std::string::npos) << Drawn();

	// Cooperative rows 37 apart: the second game's face, the third game's
	// player number.
	Game.MultiplayerGame = true;
	Intermission.Info.Players[0].InGame = 1;
	Intermission.Info.Players[2].InGame = 1;
	Intermission.Stage = 2;
	GameProfile.GameType = GAME_Morvane;
	Load();
	WI_Paint();
	const std::string second = Drawn();
	EXPECT_NE(second.find("FACEA0@25,50 FONTB05@127,60 FONTB19@115,60 FONTB19@121,60"), std::string::npos) << second;
	EXPECT_NE(second.find("FACEA0@25,87"), std::string::npos) << second;
	EXPECT_EQ(TextOnRow(Screen, Font, 35), "KILLSBONUSSECRET");
	GameProfile.GameType = GAME_Talvo;
	Load();
	WI_Paint();
	EXPECT_EQ(TextOnRow(Screen, Font, 60), "P1");
	EXPECT_EQ(TextOnRow(Screen, Font, 97), "P3");
}
}  // namespace
