// The intermission's backgrounds: which background each game gives each
// screen, the script language, the animations' clock, what is drawn under
// which condition, the splats and the pointer, and the package's own scripts
// on a first-game skeleton.
#include "ui/menus/wi_background.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/m_error.h"
#include "core/m_random.h"
#include "core/w_wad.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "tests/support/picturewriter.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/ui/menus/menu_support.h"
#include "video/v_picture.h"
#include "video/v_texture.h"

namespace
{
constexpr int EpisodicGameMode = 1;
constexpr int NumberedGameMode = 2;

FInterMaps Maps(const char *finished, const char *next)
{
	FInterMaps maps;
	snprintf(maps.Finished, sizeof(maps.Finished), "%.8s", finished);
	snprintf(maps.Next, sizeof(maps.Next), "%.8s", next);
	return maps;
}

std::string NameOf(const FTexture *texture)
{
	return texture == nullptr ? "(none)" : std::string(texture->Name);
}

class IntermissionBackground : public MenuTest
{
protected:
	void SetUp() override
	{
		MenuTest::SetUp();
		const uint32_t seed = FRandomStream::GetFirst()->GetSeed();
		State.Keep(GameMode)
		    .Keep(GameDataSet)
		    .Keep(MapDefinitionSet)
		    .Hold(WI_Backdrop)
		    .OnExit([seed] { FRandomStream::GetFirst()->SetSeed(seed); })
		    .OnExit([] {
			    G_UnloadMapInfo();
			    Wads.Clear();
		    });
		GameMode = EpisodicGameMode;
	}

	// Loads a PWAD of the lumps and reads its map definitions, if any.
	void LoadLumps(const std::vector<std::pair<std::string, std::string>> &lumps)
	{
		FWadWriter wad;
		for (const auto &[name, data] : lumps)
			wad.Lump(name, data);
		LoadFiles({Dir.Write("t.wad", wad.Build())});
		const int mapinfo = W_FindLumpNum("MAPINFO");
		if (mapinfo >= 0)
			G_ReadMapInfoText(mapinfo);
	}

	static void LoadFiles(const std::vector<std::string> &paths)
	{
		G_UnloadMapInfo();
		Wads.Clear();
		FWadListNode *list = nullptr;
		for (const std::string &path : paths)
			W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		V_ClearTextureRegistry();
		// The files' loading lines are not what the tests read.
		MenuLog.Printed.clear();
	}

	// Loads a script from a lump of that name, with 8 x 8 pictures of the
	// names, and returns the error, if any.
	std::string LoadScript(const std::string &text, std::initializer_list<const char *> pictures = {})
	{
		LoadLumps({{"QSCRIPT", text}, {"MAPINFO", "map E1M1 \"One\"\nexitpic \"$QSCRIPT\"\n"}});
		for (const char *name : pictures)
			AddPicture(name);
		return LoadStats(Maps("E1M1", "E1M2"));
	}

	std::string LoadStats(const FInterMaps &maps) { return Load(EInterScreen::Stats, maps); }

	static std::string Load(EInterScreen screen, const FInterMaps &maps)
	{
		try
		{
			WI_LoadBackground(screen, maps);
		}
		catch (const CRecoverableError &error)
		{
			return error.GetMessage();
		}
		return "";
	}

	FTexture *Flat(const char *name)
	{
		FTexture *flat = AddPicture(name, 64, 64);
		flat->UseType = USE_Flat;
		return flat;
	}

	FTexture *Offset(FTexture *picture, int left, int top)
	{
		picture->LeftOffset = int16_t(left);
		picture->TopOffset = int16_t(top);
		return picture;
	}

	// The recorded pictures by name, in drawing order, with their places.
	std::vector<std::string> DrawnPictures() const
	{
		std::vector<std::string> drawn;
		for (const FRecordedDraw &draw : Screen.Draws)
			if (draw.Kind == FRecordedDraw::Picture)
				drawn.push_back(NameOf(draw.Texture) + "@" + std::to_string(draw.X) + "," + std::to_string(draw.Y));
		return drawn;
	}

	FTempDir Dir;
};
}  // namespace

// Every game's choice for both screens, from the level's own pictures and
// from the game's defaults; a default that keeps the background loads
// nothing, so the previous spots stay too.
TEST_F(IntermissionBackground, EachGameChoosesItsBackgrounds)
{
	struct FCase
	{
		uint32_t Game;
		int Mode;
		EInterScreen Screen;
		const char *Finished, *Next;
		const char *Want;  // a texture name, "(none)", or "(kept)"
	};
	const FCase cases[] = {
		{GAME_Tesk, EpisodicGameMode, EInterScreen::Stats, "E1M2", "E1M3", "WIMAP0"},
		{GAME_Tesk, EpisodicGameMode, EInterScreen::Stats, "e3m4", "e3m5", "WIMAP2"},
		{GAME_Tesk, EpisodicGameMode, EInterScreen::NextMap, "E1M8", "E2M1", "WIMAP1"},
		{GAME_Tesk, EpisodicGameMode, EInterScreen::Stats, "E4M1", "E4M2", "INTERPIC"},
		{GAME_Tesk, EpisodicGameMode, EInterScreen::NextMap, "E4M1", "E4M2", "(kept)"},
		{GAME_Tesk, NumberedGameMode, EInterScreen::Stats, "E1M2", "E1M3", "INTERPIC"},
		{GAME_Tesk, NumberedGameMode, EInterScreen::NextMap, "MAP01", "MAP02", "INTERPIC"},
		// The level's own pictures win; a finished level with an exit
		// picture keeps it for the next screen.
		{GAME_Tesk, EpisodicGameMode, EInterScreen::Stats, "E1M5", "E1M6", "OWNEXIT"},
		{GAME_Tesk, EpisodicGameMode, EInterScreen::NextMap, "E1M5", "E4M1", "(kept)"},
		{GAME_Tesk, EpisodicGameMode, EInterScreen::NextMap, "E1M4", "E1M6", "OWNENTER"},
		{GAME_Tesk, EpisodicGameMode, EInterScreen::Stats, "E1M7", "E1M8", "(none)"},
		{GAME_Morvane, EpisodicGameMode, EInterScreen::Stats, "E1M2", "E1M3", "FLOOR16"},
		{GAME_Morvane, EpisodicGameMode, EInterScreen::NextMap, "E1M2", "MAP02", "(kept)"},
		{GAME_Morvane, EpisodicGameMode, EInterScreen::NextMap, "E1M2", "E3M1", "WIMAP2"},
		{GAME_Talvo, NumberedGameMode, EInterScreen::Stats, "MAP01", "MAP02", "INTERPIC"},
		{GAME_Talvo, NumberedGameMode, EInterScreen::NextMap, "MAP01", "MAP02", "(kept)"},
		{GAME_Vendil, NumberedGameMode, EInterScreen::Stats, "MAP01", "MAP02", "BORDFLT"},
		{GAME_Vendil, NumberedGameMode, EInterScreen::NextMap, "MAP01", "MAP02", "(kept)"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::string(c.Finished) + " to " + c.Next + ", game " + std::to_string(c.Game) +
			(c.Screen == EInterScreen::Stats ? " statistics" : " next"));
		LoadLumps({{"IN_EPI1", "Background WIMAP0"}, {"IN_EPI2", "Background WIMAP1"},
			{"IN_EPI3", "Background WIMAP2"}, {"IN_HTC3", "Background WIMAP2"},
			{"MAPINFO",
				"map E1M5 \"Five\"\nexitpic OWNEXIT\n"
				"map E1M6 \"Six\"\nenterpic OWNENTER\n"
				"map E1M7 \"Seven\"\nexitpic NOSUCH\n"}});
		for (const char *name : {"WIMAP0", "WIMAP1", "WIMAP2", "INTERPIC", "OWNEXIT", "OWNENTER"})
			AddPicture(name, 320, 200);
		Flat("FLOOR16");
		Flat("BORDFLT");
		GameProfile.GameType = EGameType(c.Game);
		GameMode = c.Mode;
		strcpy(GameProfile.BorderFlat, "BORDFLT");
		FTexture *before = AddPicture("BEFORE");
		WI_Backdrop.Background = before;
		WI_Backdrop.Spots.Push(FInterSpot{1, 2, "E9M9"});

		EXPECT_EQ(Load(c.Screen, Maps(c.Finished, c.Next)), "");
		const bool kept = std::string(c.Want) == "(kept)";
		EXPECT_EQ(NameOf(WI_Backdrop.Background), kept ? "BEFORE" : c.Want);
		EXPECT_EQ(WI_Backdrop.Spots.Size(), kept ? 1u : 0u);
		EXPECT_EQ(MenuLog.Printed, "");
		WI_Backdrop.Reset();
	}
}

// A missing script says so and shows INTERPIC; a faulty one raises the
// script error with the lump's name and line.
TEST_F(IntermissionBackground, ScriptsMissingOrFaulty)
{
	LoadLumps({{"MAPINFO", "map E1M1 \"One\"\nexitpic \"$QNONE\"\n"}});
	AddPicture("INTERPIC", 320, 200);
	EXPECT_EQ(LoadStats(Maps("E1M1", "E1M2")), "");
	EXPECT_EQ(MenuLog.Printed, "Intermission script QNONE not found!\n");
	EXPECT_EQ(NameOf(WI_Backdrop.Background), "INTERPIC");

	struct FCase
	{
		const char *Text;
		const char *Want;
	};
	const FCase cases[] = {
		{"Bogus\n", "line 1:\nBad syntax."},
		{"Splat WISPLAT\nIfLeaving E1M2 Spots { }\n", "line 2:\nUnknown token Spots in intermission script"},
		{"IfVisited E1M2 Bogus 1 2 X\n", "line 1:\nBad syntax."},
		{"Pic 1 two X\n", "line 1:\n"},
		{"Spots { E1M1 10 }\n", "line 1:\n"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Text);
		const std::string error = LoadScript(c.Text);
		EXPECT_EQ(error.find("Script error, \"QSCRIPT\""), 0u) << error;
		EXPECT_NE(error.find(c.Want), std::string::npos) << error;
	}
}

// Every statement, with the limits the loader keeps: a pointer list ends
// with its line, an animation keeps 20 pictures, a period below 1 is 1.
TEST_F(IntermissionBackground, ScriptStatementsFillTheLists)
{
	std::string many = "Animation 0 0 4 {";
	for (int i = 0; i < 25; ++i)
		many += " A" + std::to_string(i % 2);
	many += " }\n";
	const std::string text = "Background WIMAP0\nSplat WISPLAT\n"
	                         "Pointer WIURH0 WIURH1\nNoAutostartMap\n"
	                         "Spots { E1M1 10 20 e1m2long 30 -40 }\n"
	                         "Animation 1 2 3 { A0 A1 }\n"
	                         "Animation 5 6 0 ONCE A2\n"
	                         "Animation 7 8 -4 { }\n"
	                         "Pic 9 10 P0\n"
	                         "IfLeaving E1M2 Pic 11 12 P1\n"
	                         "IfTravelling E1M1 E1M2 Animation 13 14 5 { A0 }\n" +
		many;
	ASSERT_EQ(LoadScript(text, {"WIMAP0", "WISPLAT", "WIURH0", "WIURH1", "A0", "A1", "A2", "P0", "P1"}), "");
	EXPECT_EQ(MenuLog.Printed, "");

	const FInterBackdrop &b = WI_Backdrop;
	EXPECT_EQ(NameOf(b.Background), "WIMAP0");
	EXPECT_EQ(NameOf(b.Splat), "WISPLAT");
	ASSERT_EQ(b.Pointers.Size(), 2u);
	EXPECT_EQ(NameOf(b.Pointers[0]) + NameOf(b.Pointers[1]), "WIURH0WIURH1");
	EXPECT_TRUE(b.NoAutostart);
	ASSERT_EQ(b.Spots.Size(), 2u);
	EXPECT_STREQ(b.Spots[1].Map, "e1m2long");
	EXPECT_EQ(b.Spots[1].X, 30);
	EXPECT_EQ(b.Spots[1].Y, -40);

	struct FWant
	{
		int Type, Period, Frames, X, Y, Once;
		const char *Map, *LeftMap;
	};
	const FWant want[] = {
		{INTERANIM_Animation, 3, 2, 1, 2, 0, "", ""},
		{INTERANIM_Animation, 1, 1, 5, 6, 1, "", ""},
		{INTERANIM_Animation, 1, 0, 7, 8, 0, "", ""},
		{INTERANIM_Picture, 1, 1, 9, 10, 0, "", ""},
		{INTERANIM_Picture | INTERANIM_IfLeaving, 1, 1, 11, 12, 0, "E1M2", ""},
		{INTERANIM_Animation | INTERANIM_IfTravelling, 5, 1, 13, 14, 0, "E1M2", "E1M1"},
		{INTERANIM_Animation, 4, InterAnimMaxFrames, 0, 0, 0, "", ""},
	};
	ASSERT_EQ(b.Anims.Size(), std::size(want));
	for (size_t i = 0; i < std::size(want); ++i)
	{
		SCOPED_TRACE(i);
		const FInterAnim &a = b.Anims[unsigned(i)];
		EXPECT_EQ(a.Type, want[i].Type);
		EXPECT_EQ(a.Period, want[i].Period);
		EXPECT_EQ(a.FrameCount, want[i].Frames);
		EXPECT_EQ(a.X, want[i].X);
		EXPECT_EQ(a.Y, want[i].Y);
		EXPECT_EQ(a.PlayOnce, want[i].Once);
		EXPECT_EQ(a.CurrentFrame, -1);
		EXPECT_STREQ(a.Map, want[i].Map);
		EXPECT_STREQ(a.LeftMap, want[i].LeftMap);
	}
	EXPECT_EQ(NameOf(b.Anims[0].Frames[1]), "A1");
	EXPECT_EQ(NameOf(b.Anims[6].Frames[19]), "A1");

	// A second load that loads empties the lists and drops the splat.
	ASSERT_EQ(LoadScript("Background WIMAP0\n", {"WIMAP0"}), "");
	EXPECT_EQ(WI_Backdrop.Anims.Size() + WI_Backdrop.Spots.Size() + WI_Backdrop.Pointers.Size(), 0u);
	EXPECT_EQ(WI_Backdrop.Splat, nullptr);
}

// Missing pictures warn and stand in with the default texture; a missing
// background is none.
TEST_F(IntermissionBackground, MissingPicturesWarn)
{
	ASSERT_EQ(LoadScript("Background NOSUCH\nSplat NOSPLAT\n"), "");
	EXPECT_EQ(WI_Backdrop.Background, nullptr);
	EXPECT_NE(MenuLog.Printed.find("NOSPLAT"), std::string::npos) << MenuLog.Printed;
	EXPECT_EQ(MenuLog.Printed.find("NOSUCH"), std::string::npos) << MenuLog.Printed;
}

// Animations start out of step, from one byte of the default stream each
// in script order; still pictures draw nothing.
TEST_F(IntermissionBackground, AnimationsStartFromTheDefaultStream)
{
	FRandomStream *stream = FRandomStream::GetFirst();
	stream->SetSeed(12345);
	const int first = stream->NextByte(), second = stream->NextByte();
	stream->SetSeed(12345);
	ASSERT_EQ(LoadScript("Animation 0 0 7 A0\nPic 0 0 A0\nAnimation 0 0 50 A0\n", {"A0"}), "");
	EXPECT_EQ(WI_Backdrop.Anims[0].NextTic, first % 7 + 1);
	EXPECT_EQ(WI_Backdrop.Anims[2].NextTic, second % 50 + 1);
	EXPECT_EQ(stream->GetSeed(), (12345u * 1664525u + 221297u) * 1664525u + 221297u);
}

// Looping, playing once, still pictures and animations without pictures,
// tic by tic.
TEST_F(IntermissionBackground, AnimationsStepByTheirPeriods)
{
	ASSERT_EQ(LoadScript("Animation 0 0 2 { A0 A1 A2 }\nAnimation 0 0 2 ONCE { A0 A1 A2 }\n"
	                     "Pic 0 0 A0\nAnimation 0 0 1 { }\n",
		          {"A0", "A1", "A2"}),
		"");
	for (FInterAnim &anim : WI_Backdrop.Anims)
		anim.NextTic = 1;
	std::string frames;
	for (int tic = 1; tic <= 9; ++tic)
	{
		WI_TickAnimations(tic);
		for (const FInterAnim &anim : WI_Backdrop.Anims)
			frames += std::to_string(anim.CurrentFrame) + (&anim == &WI_Backdrop.Anims[3] ? "|" : " ");
	}
	EXPECT_EQ(frames,
		"0 0 0 -1|0 0 0 -1|1 1 0 -1|1 1 0 -1|2 2 0 -1|2 2 0 -1|0 2 0 -1|0 2 0 -1|1 2 0 -1|");

	// The animation without pictures is never drawn.
	Screen.Draws.clear();
	WI_PaintBackground(&Screen, EInterScreen::Stats, Maps("E1M1", "E1M2"));
	EXPECT_EQ(DrawnPictures().size(), 3u);
}

// What the painter draws under each condition on each screen, and on which
// virtual screen.
TEST_F(IntermissionBackground, ConditionsChooseWhatIsDrawn)
{
	struct FCase
	{
		const char *Condition;
		bool Stats, NextMap;  // drawn on the statistics and on the next screen
	};
	// Finished E1M1 (visited), next E1M2 (not).
	const FCase cases[] = {
		{"", true, true},
		{"IfVisited E1M1", true, true},
		{"IfVisited E1M2", false, false},
		{"IfNotVisited E1M2", true, true},
		{"IfNotVisited E5M5", true, true},
		{"IfEntering e1m2", false, true},
		{"IfEntering E1M1", false, false},
		{"IfNotEntering E1M2", true, false},
		{"IfLeaving E1M1", true, false},
		{"IfLeaving E1M2", false, false},
		{"IfNotLeaving E1M1", false, true},
		{"IfTravelling E1M1 E1M2", true, true},
		{"IfTravelling E1M2 E1M1", false, false},
		{"IfNotTravelling E1M1 E1M2", false, false},
		{"IfNotTravelling E1M1 E1M3", true, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Condition);
		WI_Backdrop.Reset();
		const std::string text = std::string(c.Condition) + " Pic 3 4 P\n";
		LoadLumps({{"QSCRIPT", text},
			{"MAPINFO", "map E1M1 \"One\"\nexitpic \"$QSCRIPT\"\nmap E1M2 \"Two\"\n"}});
		G_FindLevelDef("E1M1")->Flags |= LEVEL_Visited;
		AddPicture("P");
		ASSERT_EQ(LoadStats(Maps("E1M1", "E1M2")), "");
		WI_TickAnimations(1);
		for (EInterScreen screen : {EInterScreen::Stats, EInterScreen::NextMap})
		{
			Screen.Draws.clear();
			WI_PaintBackground(&Screen, screen, Maps("E1M1", "E1M2"));
			const bool want = screen == EInterScreen::Stats ? c.Stats : c.NextMap;
			EXPECT_EQ(DrawnPictures(), want ? std::vector<std::string>{"P@3,4"} : std::vector<std::string>{});
		}
	}
}

// No background clears the screen to 0 and puts pictures on 320 x 200; a
// picture background puts them on its own size, a flat on 320 x 200.
TEST_F(IntermissionBackground, PicturesUseTheBackgroundsVirtualScreen)
{
	ASSERT_EQ(LoadScript("Pic 3 4 P\n", {"P"}), "");
	AddPicture("BIG", 640, 400);
	WI_TickAnimations(1);
	Screen.Draws.clear();
	WI_PaintBackground(&Screen, EInterScreen::Stats, Maps("E1M1", "E1M2"));
	ASSERT_EQ(Screen.Draws.size(), 2u);
	EXPECT_EQ(Screen.Draws[0].Kind, FRecordedDraw::Clear);
	EXPECT_EQ(Screen.Draws[0].PaletteIndex, 0);
	EXPECT_EQ(Screen.Draws[0].Right, Screen.Width);
	EXPECT_EQ(Screen.Draws[0].Bottom, Screen.Height);
	EXPECT_EQ(Screen.Draws[1].TagValue(DRAW_VirtualWidth), 320);
	EXPECT_EQ(Screen.Draws[1].TagValue(DRAW_VirtualHeight), 200);

	WI_Backdrop.Background = R_FindTexture("BIG", USE_Graphic);
	ASSERT_NE(WI_Backdrop.Background, nullptr);
	Screen.Draws.clear();
	WI_PaintBackground(&Screen, EInterScreen::Stats, Maps("E1M1", "E1M2"));
	const std::vector<std::string> want = {"BIG@0,0", "P@3,4"};
	EXPECT_EQ(DrawnPictures(), want);
	for (const FRecordedDraw &draw : Screen.Draws)
	{
		if (draw.Kind != FRecordedDraw::Picture)
			continue;
		EXPECT_EQ(draw.TagValue(DRAW_VirtualWidth), 640);
		EXPECT_EQ(draw.TagValue(DRAW_VirtualHeight), 400);
	}

	// A flat is tiled and leaves the pictures on 320 x 200.
	WI_Backdrop.Background = Flat("TILES");
	Screen.Draws.clear();
	WI_PaintBackground(&Screen, EInterScreen::Stats, Maps("E1M1", "E1M2"));
	ASSERT_EQ(DrawnPictures(), std::vector<std::string>{"P@3,4"});
	EXPECT_EQ(Screen.Draws.back().TagValue(DRAW_VirtualWidth), 320);
	EXPECT_EQ(Screen.Draws.back().TagValue(DRAW_VirtualHeight), 200);
}

// Splats on visited maps and the first pointer that fits, by the pictures'
// rectangles placed by their offsets.
TEST_F(IntermissionBackground, SplatsAndPointersGoWhereTheyFit)
{
	LoadLumps({{"QSCRIPT",
		           "Splat SPLAT\nPointer RIGHT LEFT\n"
		           "Spots { E1M1 100 100 E1M2 8 8 E1M3 7 50 E1M4 311 191 E1M5 312 50 E1M6 100 196 E1M7 300 8 }\n"},
		{"MAPINFO", "map E1M1 \"One\"\nexitpic \"$QSCRIPT\"\n"}});
	Offset(AddPicture("SPLAT", 16, 16), 8, 8);
	Offset(AddPicture("RIGHT", 40, 10), -6, 5);
	Offset(AddPicture("LEFT", 40, 10), 46, 5);
	ASSERT_EQ(LoadStats(Maps("E1M1", "E1M2")), "");
	ASSERT_EQ(WI_Backdrop.Spots.Size(), 7u);

	// Visited: all but E1M1. E1M3's and E1M5's splats reach past the left
	// and the right edge, E1M6's past the bottom; E1M4's ends one short of
	// both far edges, E1M2's starts on the near ones.
	for (const char *map : {"E1M2", "E1M3", "E1M4", "E1M5", "E1M6", "E1M7"})
		G_FindLevelDef(map)->Flags |= LEVEL_Visited;
	Screen.Draws.clear();
	WI_DrawSplats(&Screen);
	const std::vector<std::string> splats = {"SPLAT@8,8", "SPLAT@311,191", "SPLAT@300,8"};
	EXPECT_EQ(DrawnPictures(), splats);

	struct FCase
	{
		const char *Map;
		const char *Want;  // "" for no pointer
	};
	const FCase cases[] = {
		{"E1M1", "RIGHT@100,100"},
		{"e1m7", "LEFT@300,8"},  // right of it there is no room
		{"E1M2", "RIGHT@8,8"},
		{"E1M5", "LEFT@312,50"},
		{"E1M6", ""},  // the pointers reach past the bottom
		{"E1M9", ""},  // no spot
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Map);
		Screen.Draws.clear();
		WI_DrawPointer(&Screen, c.Map);
		EXPECT_EQ(DrawnPictures(), std::string(c.Want).empty() ? std::vector<std::string>{}
		                                                       : std::vector<std::string>{c.Want});
	}
	EXPECT_EQ(WI_FindSpot("e1m4"), 3u);
	EXPECT_EQ(WI_FindSpot("E1M9"), 7u);
}

// The package's three scripts on a first-game episodic skeleton that holds a
// picture of every name they use: each parses without an error or a
// missing picture, and every spot takes the splat.
TEST_F(IntermissionBackground, IntermissionPackageScripts)
{
	FWadWriter wad("IWAD");
	for (int episode = 1; episode <= 3; ++episode)
		for (int map = 1; map <= 9; ++map)
			wad.Lump("E" + std::to_string(episode) + "M" + std::to_string(map));
	for (const char *marker : {"DPHOOF", "BFGGA0", "HEADA1", "CYBRA1", "SPIDA1D1"})
		wad.Lump(marker);
	const auto picture = [&wad](const std::string &name, int width, int height, int left = 0, int top = 0) {
		FPictureImage image(width, height, 4);
		image.LeftOffset = left;
		image.TopOffset = top;
		wad.Lump(name, BuildPictureLump(image));
	};
	// The first episode moves ten series of three, the third six; the second
	// shows single pictures 0-6 and 8 and moves series 7.
	const int seriesCount[3] = {10, 9, 6};
	for (int episode = 0; episode < 3; ++episode)
	{
		picture("WIMAP" + std::to_string(episode), 320, 200);
		for (int series = 0; series < seriesCount[episode]; ++series)
		{
			const int frames = episode == 1 && series != 7 ? 1 : 3;
			for (int frame = 0; frame < frames; ++frame)
			{
				char name[40];
				snprintf(name, sizeof(name), "WIA%d%02d%02d", episode, series, frame);
				picture(name, 16, 16);
			}
		}
	}
	picture("WISPLAT", 16, 16, 8, 8);
	picture("WIURH0", 24, 12, -4, 6);
	picture("WIURH1", 24, 12, 28, 6);
	const std::string skeleton = Dir.Write("tesk.wad", wad.Build());
	LoadFiles({QUORL_PACKAGE_PATH, skeleton});
	D_ApplyDataSet(D_ClassifyDataFile(skeleton.c_str()));
	ASSERT_EQ(GameProfile.GameType, GAME_Tesk);
	ASSERT_NE(GameMode, NumberedGameMode);

	for (int episode = 1; episode <= 3; ++episode)
	{
		SCOPED_TRACE(episode);
		const std::string first = "E" + std::to_string(episode) + "M1";
		const std::string second = "E" + std::to_string(episode) + "M2";
		ASSERT_EQ(LoadStats(Maps(first.c_str(), second.c_str())), "");
		EXPECT_EQ(MenuLog.Printed.find("Unknown texture"), std::string::npos) << MenuLog.Printed;
		EXPECT_EQ(NameOf(WI_Backdrop.Background), "WIMAP" + std::to_string(episode - 1));
		EXPECT_EQ(WI_Backdrop.Pointers.Size(), 2u);
		EXPECT_GT(WI_Backdrop.Anims.Size(), 0u);
		ASSERT_EQ(WI_Backdrop.Spots.Size(), 9u);
		for (int map = 1; map <= 9; ++map)
		{
			const std::string name = "E" + std::to_string(episode) + "M" + std::to_string(map);
			const unsigned int index = WI_FindSpot(name.c_str());
			ASSERT_LT(index, 9u) << name;
			const FInterSpot &spot = WI_Backdrop.Spots[index];
			EXPECT_TRUE(WI_PictureFits(WI_Backdrop.Splat, spot.X, spot.Y)) << name;
		}
	}
}
