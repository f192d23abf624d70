// The automap's drawing on a loaded room: the background page, the marks and
// their digits, the pictures' sizes, the things and their colours, the map
// markers, the players' arrows and the turning of the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/c_cheatguard.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_powerupkinds.h"
#include "play/actors/p_player.h"
#include "render/r_blendstyle.h"
#include "render/r_main.h"
#include "render/r_sprites.h"
#include "render/r_tables.h"
#include "tests/support/levelfixture.h"
#include "tests/support/testtexture.h"
#include "tests/ui/menus/automap_support.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/am_draw.h"
#include "ui/menus/am_mapmarker.h"
#include "ui/statusbar/sbar.h"
#include "video/v_video.h"

// Draws the automap over a small loaded room and checks what reached a recording screen.
// FAutomapRoom sets up the screen, the window, the variables and an empty player list; a test then
// spawns things, changes one condition at a time, calls Draw and reads back lines, pictures or
// pixels. FMarkerRoom adds the sprite tables that map markers need. Lines are told apart by colour
// alone, so the tests depend on the kinds having different colours. Automap, players, level and
// textures are global, which is why the fixture saves them and cases undo what they add.
EXTERN_CVAR(Color, am_thingcolor)
EXTERN_CVAR(Color, am_thingcolor_friend)
EXTERN_CVAR(Color, am_thingcolor_monster)
EXTERN_CVAR(Color, am_thingcolor_item)
EXTERN_CVAR(Color, am_wallcolor)
EXTERN_CVAR(Bool, teamplay)

namespace
{

constexpr int32_t Unit = AutomapUnit;
constexpr uint32_t Opaque = 0xFF000000u;

// The square room (0,0)-(256,256) on a 320 x 200 screen without a status
// bar, the full-screen automap open at one pixel per map unit with the
// window's lower left corner at the map origin.
class FAutomapRoom : public FLevelFixture
{
public:
	FAutomapRoom() : FLevelFixture(SquareRoomMap())
	{
		UseClass(*AMapMarker::StaticClass.ActorInfo);
		UseClass(LevelWalkerInfo);
		UseClass(LevelItemInfo);
		UseClass(LevelCrateInfo);
		UseClass(*APlayerPawn::StaticClass.ActorInfo);
		Saved.Hold(Automap, FAutomapState{}).Hold(Game, FGameState{}).Keep(G_Players).Keep(G_PlayerInGame)
			.Hold(ScreenFrameBuffer, &Screen).Hold(AM_Active, true).Hold(G_ViewShown, false).Hold(ST_BarTop, 0)
			.Hold(CleanXfac, 1).Hold(CleanYfac, 1).Keep(AutomapColors);
		// The captures copy the variables now, so this must stay above the assignments further
		// down.
		Saved.OnExit([cheat = *am_cheat, rotate = *am_rotate, custom = *am_usecustomcolors, back = *am_drawmapback,
		             thing = *am_thingcolor, item = *am_thingcolor_item, monster = *am_thingcolor_monster,
		             own = *am_thingcolor_friend, match = *deathmatch, teams = *teamplay, cheats = *sv_cheats] {
			am_cheat = cheat;
			am_rotate = rotate;
			am_usecustomcolors = custom;
			am_drawmapback = back;
			am_thingcolor = thing;
			am_thingcolor_item = item;
			am_thingcolor_monster = monster;
			am_thingcolor_friend = own;
			deathmatch.SetValueImmediate(UCVarValue::FromInt(match), CVAR_Int);
			teamplay.SetValueImmediate(UCVarValue::FromBool(teams), CVAR_Bool);
			sv_cheats = cheats;
		});
		// Tests start with nobody in the game and add their players through Join; a player left
		// from before could show up as an extra arrow or as the camera.
		for (uint8_t &inGame : G_PlayerInGame)
			inGame = 0;
		for (FPlayer &player : G_Players)
		{
			player.body = nullptr;
			player.viewTarget = nullptr;
		}
		am_cheat = 0;
		am_rotate = 0;
		am_usecustomcolors = true;
		am_drawmapback = true;
		// Four different colours, so that counting the lines of one colour counts the things of
		// one kind.
		am_thingcolor = 0x101010;
		am_thingcolor_friend = 0x202020;
		am_thingcolor_monster = 0x303030;
		am_thingcolor_item = 0x404040;
		deathmatch.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
		Game.GameState = GS_Level;
		View(Unit, 0, 0);
	}

	// scale pixels per unit (20.12), the window's lower left corner at map
	// point (x, y).
	static void View(int32_t scale, int32_t x, int32_t y)
	{
		Automap.Scale = scale;
		// The inverse is map units per pixel in the same 20.12 form. At half a pixel per unit it
		// is 2 * Unit, and the window then covers 640 x 400 units.
		Automap.InverseScale = AM_Div(Unit, scale);
		FAutomapWindow &window = Automap.Window;
		window.W = 320 * Automap.InverseScale;
		window.H = 200 * Automap.InverseScale;
		window.X = x * Unit;
		window.Y = y * Unit;
		window.Right = window.X + window.W;
		window.Top = window.Y + window.H;
		Automap.FrameW = 320;
		Automap.FrameH = 200;
	}

	// Every wall of the room seen.
	static void SeeWalls()
	{
		for (FLine &line : Level.Lines)
			line.Flags |= LF_Mapped;
	}

	// Forgets the previous drawing first, so the record holds exactly one call of AM_DrawMap.
	void Draw()
	{
		Screen.Forget();
		AM_DrawMap();
	}

	// The pointers lead into Screen.Draws, so they are good only until the next Draw or Forget.
	// Clears are left out, which lets a test count pictures alone.
	std::vector<const FRecordedDraw *> Pictures() const
	{
		std::vector<const FRecordedDraw *> pictures;
		for (const FRecordedDraw &draw : Screen.Draws)
		{
			if (draw.Kind == FRecordedDraw::Picture)
				pictures.push_back(&draw);
		}
		return pictures;
	}

	// A player of the game with a body at (x, y) in map units.
	AActor *Join(int player, double x, double y, uint32_t color)
	{
		APlayerPawn *body = Spawn<APlayerPawn>(x, y);
		// Body and player record point at each other. Both links are set here, along with the
		// in-game mark, so that the player counts as present.
		body->playerrecord = &G_Players[player];
		G_Players[player].body = body;
		G_Players[player].playerInfo.Color = color;
		G_Players[player].playerInfo.Team = NoTeam;
		G_PlayerInGame[player] = 1;
		return body;
	}

	// Reads the slot as it is now. AM_DrawMap fills the slots, so ask after a Draw.
	static uint32_t SlotColor(EAutomapSlot slot) { return AutomapColors[slot].Color; }

	FLineScreen Screen;
	// Declared after Screen and so destroyed before it: the screen pointer is put back while
	// Screen still exists. Swapping the two members would leave it pointing at a dead object for a
	// moment.
	FScopedState Saved;
};

// With a usable page the frame is covered by tiles and not cleared; without one there is a single
// clear first. The start at (-10, -5) makes the first row and column begin outside the frame, so
// the count also shows that partly visible tiles are drawn.
TEST(AutomapObjectsTest, TheBackgroundPageIsTiledFromTheScrollOrTheFrameCleared)
{
	FAutomapRoom room;
	FTestTexture page(64, 32);
	// A page of width 0 could not be stepped across the frame, so it has to be treated like no
	// page.
	FTestTexture empty(0, 32);
	struct FCase
	{
		const char *What;
		FTexture *Page;
		bool DrawBack;
		size_t Tiles;  // 0: one clear instead
	};
	// Columns from -10 by 64 while left of 320: 6; rows from -5 by 32 while
	// above 200: 7.
	const FCase cases[] = {
		{"page", &page, true, 42},
		{"page switched off", &page, false, 0},
		{"no page", nullptr, true, 0},
		{"empty page", &empty, true, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		Automap.Page = c.Page;
		Automap.ScrollX = -10 * Unit;
		Automap.ScrollY = -5 * Unit;
		am_drawmapback = c.DrawBack;
		room.Draw();
		const auto tiles = room.Pictures();
		if (c.Tiles == 0)
		{
			EXPECT_TRUE(tiles.empty());
			ASSERT_FALSE(room.Screen.Draws.empty());
			EXPECT_EQ(room.Screen.Draws[0].Kind, FRecordedDraw::Clear);
			continue;
		}
		ASSERT_EQ(tiles.size(), c.Tiles);
		EXPECT_EQ(tiles[0]->X, -10);
		EXPECT_EQ(tiles[0]->Y, -5);
		// The second tile is one width to the right, so the tiles go row by row.
		EXPECT_EQ(tiles[1]->X, 54);
		// The last column is at -10 + 5 * 64 = 310 and the last row at -5 + 6 * 32 = 187.
		EXPECT_EQ(tiles.back()->X, 310);
		EXPECT_EQ(tiles.back()->Y, 187);
		for (const FRecordedDraw *tile : tiles)
		{
			EXPECT_EQ(tile->Texture, c.Page);
			// The last row would reach down to 219, hence the clip at the frame's height.
			EXPECT_EQ(tile->TagValue(DRAW_ClipBottom, -1), 200);
			// With -1 as the fallback, a tag that was left out cannot pass for an offset of 0.
			EXPECT_EQ(tile->TagValue(DRAW_TopOffset, -1), 0);
			EXPECT_EQ(tile->TagValue(DRAW_LeftOffset, -1), 0);
		}
		EXPECT_EQ(room.Screen.Draws[0].Kind, FRecordedDraw::Picture) << "nothing cleared under the page";
	}
	// The page textures are destroyed before the room, so the automap must not keep pointing at
	// one of them.
	Automap.Page = nullptr;
}

TEST(AutomapObjectsTest, MarksAreDrawnWithTheDigitOfTheirSlot)
{
	FAutomapRoom room;
	// Two different factors show a mix-up of width and height: the 4 x 6 digits must come out as 8
	// x 18.
	CleanXfac = 2;
	CleanYfac = 3;
	for (int i = 0; i < AutomapMarkCount; ++i)
	{
		const char name[] = {'A', 'M', 'M', 'N', 'U', 'M', char('0' + i), 0};
		AddTestPicture(name, 4, 6);
		// A picture just added is the last one in the registry, so its index is the count less
		// one.
		Automap.MarkDigits[i] = TextureRegistry.Count() - 1;
	}
	Automap.Marks[2] = {50 * Unit, 20 * Unit};
	// A savegame's mark far outside the window lands far off the frame, not
	// wrapped back onto it.
	Automap.Marks[7] = {INT32_MIN, INT32_MAX};
	// A slot whose digit is missing draws nothing.
	Automap.Marks[5] = {100 * Unit, 100 * Unit};
	Automap.MarkDigits[5] = -1;
	room.Draw();
	const auto marks = room.Pictures();
	// Slots 2 and 7 are drawn, in slot order. Slot 5 has a place but no digit, and the others were
	// given no place.
	ASSERT_EQ(marks.size(), 2u);
	EXPECT_EQ(marks[1]->Texture, TextureRegistry[Automap.MarkDigits[7]]);
	// In whole units these are -524288 across and 524287 up, so the row is 200 - 3 - 524287 =
	// -524090. A wrapped result could land on the frame instead.
	EXPECT_EQ(marks[1]->X, INT32_MIN / Unit);
	EXPECT_EQ(marks[1]->Y, 200 - 3 - INT32_MAX / Unit);
	const FRecordedDraw &mark = *marks[0];
	EXPECT_EQ(mark.Texture, TextureRegistry[Automap.MarkDigits[2]]);
	EXPECT_EQ(mark.X, 50);
	EXPECT_EQ(mark.Y, 200 - 3 - 20);
	EXPECT_EQ(mark.TagValue(DRAW_Width), 8);
	EXPECT_EQ(mark.TagValue(DRAW_Height), 18);
	EXPECT_EQ(mark.TagValue(DRAW_ClipTop, -1), 0);
	EXPECT_EQ(mark.TagValue(DRAW_ClipBottom), 200);
	EXPECT_EQ(mark.TagValue(DRAW_ClipLeft, -1), 0);
	EXPECT_EQ(mark.TagValue(DRAW_ClipRight), 320);
	EXPECT_EQ(mark.TagValue(DRAW_FlipX, -1), 0);
	EXPECT_EQ(mark.TagValue(DRAW_Alpha), FRACUNIT);
	// No fill: a normal style would otherwise paint the digit in index 0.
	EXPECT_EQ(mark.TagValue(DRAW_FillColor), -1);
	EXPECT_EQ(mark.TagValue(DRAW_Style), int64_t(STYLE_Normal));
	// The marks come last, over the crosshair dot.
	EXPECT_EQ(room.Screen.Pixels.size(), 1u);
}

// The width is divided by the texture's scale and rounded, then multiplied by the clean factor and
// the drawing scale. So 7 at texture scale 2 is 3.5 and becomes 4, 10 at 3 becomes 3, and 10 with
// clean factor 2 at half scale is 10 again. At a twentieth, 10 gives half a pixel and nothing is
// drawn.
TEST(AutomapObjectsTest, PictureSizesComeFromTheTextureScaleTheCleanFactorAndTheScale)
{
	FAutomapRoom room;
	struct FCase
	{
		const char *What;
		int Width;
		fixed_t TextureScale;
		int Clean;
		fixed_t Scale;
		int64_t Expected;  // 0: nothing drawn
	};
	const FCase cases[] = {
		{"plain", 10, FRACUNIT, 1, FRACUNIT, 10},
		{"clean factor and half scale", 10, FRACUNIT, 2, FRACUNIT / 2, 10},
		{"texture scale rounds halves up", 7, 2 * FRACUNIT, 1, FRACUNIT, 4},
		{"texture scale rounds down below a half", 10, 3 * FRACUNIT, 1, FRACUNIT, 3},
		{"texture scale 0", 10, 0, 1, FRACUNIT, 0},
		{"scale 0", 10, FRACUNIT, 1, 0, 0},
		{"negative scale", 10, FRACUNIT, 1, -FRACUNIT, 0},
		{"below one pixel", 10, FRACUNIT, 1, FRACUNIT / 20, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		FTestTexture picture(c.Width, c.Width);
		picture.ScaleX = picture.ScaleY = c.TextureScale;
		CleanXfac = CleanYfac = c.Clean;
		// AM_DrawPicture is called directly here and not through Draw, so the record has to be
		// emptied by hand.
		room.Screen.Forget();
		AM_DrawPicture(&picture, 30 * Unit, 40 * Unit, 0, true, c.Scale, c.Scale, 0, FRACUNIT / 2, 7, STYLE_Normal);
		const auto drawn = room.Pictures();
		if (c.Expected == 0)
		{
			EXPECT_TRUE(drawn.empty());
			continue;
		}
		ASSERT_EQ(drawn.size(), 1u);
		EXPECT_EQ(drawn[0]->X, 30);
		// 40 units up from the lower border of a 200 pixel frame: 200 - 40.
		EXPECT_EQ(drawn[0]->Y, 160);
		EXPECT_EQ(drawn[0]->TagValue(DRAW_Width), c.Expected);
		EXPECT_EQ(drawn[0]->TagValue(DRAW_Height), c.Expected);
		EXPECT_EQ(drawn[0]->TagValue(DRAW_FlipX), 1);
		EXPECT_EQ(drawn[0]->TagValue(DRAW_Alpha), FRACUNIT / 2);
		EXPECT_EQ(drawn[0]->TagValue(DRAW_FillColor), 7);
	}
	FTestTexture null(8, 8);
	// A texture of the null kind has a size but must be skipped just like a null pointer.
	null.UseType = USE_Null;
	room.Screen.Forget();
	AM_DrawPicture(&null, 30 * Unit, 40 * Unit, 0, false, FRACUNIT, FRACUNIT, 0, FRACUNIT, -1, STYLE_Normal);
	AM_DrawPicture(nullptr, 30 * Unit, 40 * Unit, 0, false, FRACUNIT, FRACUNIT, 0, FRACUNIT, -1, STYLE_Normal);
	EXPECT_TRUE(room.Pictures().empty());
}

// Each case spawns one thing, changes its flags and expects all its lines in one colour. The
// friendly flag wins over being a monster, and so does a monster that does not count as a kill. A
// corpse loses the monster colour, and with the pickup flag it shows as an item.
TEST(AutomapObjectsTest, ThingsTakeTheColourOfWhatTheyAre)
{
	FAutomapRoom room;
	am_cheat = AMC_Things;
	struct FCase
	{
		const char *What;
		FObjectClass *Type;
		uint32_t Set1, Clear1;
		EAutomapSlot Expected;
	};
	const FCase cases[] = {
		{"monster", &ALevelWalker::StaticClass, 0, 0, AMS_MonsterThing},
		{"friendly monster", &ALevelWalker::StaticClass, AActor::MF_FRIENDLY, 0, AMS_FriendThing},
		{"monster that does not count", &ALevelWalker::StaticClass, 0, AActor::MF_COUNTKILL, AMS_FriendThing},
		{"corpse", &ALevelWalker::StaticClass, AActor::MF_CORPSE, 0, AMS_Thing},
		{"corpse to pick up", &ALevelWalker::StaticClass, AActor::MF_CORPSE | AActor::MF_PICKUPITEM, 0,
		 AMS_ItemThing},
		{"item", &ALevelItem::StaticClass, 0, 0, AMS_ItemThing},
		{"other thing", &ALevelCrate::StaticClass, 0, 0, AMS_Thing},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		AActor *thing = room.Spawn(*c.Type, 50, 50);
		// Adds the case's flags to those the class gives and then takes others away, so everything
		// the case does not name keeps its default.
		thing->flagword1 = (thing->flagword1 | c.Set1) & ~c.Clear1;
		room.Draw();
		const uint32_t expected = FAutomapRoom::SlotColor(c.Expected);
		// A thing is drawn as three lines.
		EXPECT_EQ(room.Screen.LinesIn(expected), 3);
		for (EAutomapSlot other : {AMS_Thing, AMS_FriendThing, AMS_MonsterThing, AMS_ItemThing})
		{
			if (other != c.Expected)
			{
				EXPECT_EQ(room.Screen.LinesIn(FAutomapRoom::SlotColor(other)), 0) << other;
			}
		}
		// Removed before the next case, whose line counts assume a single thing in the room.
		thing->Destroy();
	}
	EXPECT_EQ(FAutomapRoom::SlotColor(AMS_Thing), Opaque | 0x101010u);
}

// The body and the crate give 2 * 3 = 6 lines as things; with boxes each gets four more, which
// makes 14. The scanner works only on a revealed map, and neither is enough alone.
TEST(AutomapObjectsTest, ThingsShowWithTheCheatOrTheScannerOnARevealedMap)
{
	FAutomapRoom room;
	AActor *body = room.Join(0, 200, 150, 0xFF0000);
	AActor *crate = room.Spawn<ALevelCrate>(50, 50);
	crate->Angle = ANGLE_90;
	FActorClassInfo *scannerInfo = APowerScanner::StaticClass.ActorInfo;
	ASSERT_NE(scannerInfo, nullptr);
	room.UseClass(*scannerInfo);
	// Off the frame: the item itself is a thing too.
	APowerScanner *scanner = room.Spawn<APowerScanner>(250, 250);
	struct FCase
	{
		const char *What;
		int Cheat;
		bool Revealed, Scanner;
		int Lines;  // in the thing colour, the body and the crate both things
	};
	const FCase cases[] = {
		{"nothing", 0, false, false, 0},
		{"revealed only", 0, true, false, 0},
		{"scanner only", 0, false, true, 0},
		{"scanner on a revealed map", 0, true, true, 6},
		{"every line, no things", 1, false, false, 0},
		{"things", 2, false, false, 6},
		{"things and their boxes", 3, false, false, 14},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		am_cheat = c.Cheat;
		LevelState.Flags2 = c.Revealed ? uint32_t(LEVEL2_MapRevealed) : 0u;
		// Being in the body's inventory chain is what makes the scanner count, so linking and
		// unlinking it switches it between cases.
		body->invchain = c.Scanner ? scanner : nullptr;
		room.Draw();
		EXPECT_EQ(room.Screen.LinesIn(FAutomapRoom::SlotColor(AMS_Thing)), c.Lines);
	}
	// Unlinked again so that the box check below rests on the cheat alone.
	body->invchain = nullptr;
	// The box is a square of the thing's radius (16 units), not turned with
	// the thing.
	am_cheat = 3;
	room.Draw();
	std::vector<FLineScreen::FDrawn> box;
	for (const FLineScreen::FDrawn &line : room.Screen.Lines)
	{
		// Picks the lines parallel to an axis that start 16 units to either side of the crate, at
		// x = 34 or 66. The other body at x = 200 cannot match.
		if (line.Color == FAutomapRoom::SlotColor(AMS_Thing) && (line.X1 == line.X2 || line.Y1 == line.Y2) &&
		    std::abs(line.X1 - 50) == 16)
			box.push_back(line);
	}
	EXPECT_EQ(box.size(), 4u);
}

// The marker's pictures: a sprite of one frame drawn mirrored, a picture
// of its own and a texture standing for that sprite frame.
class FMarkerRoom : public FAutomapRoom
{
public:
	// Gives the sprite tables just what the markers need: sprite 1 has one frame, stored at index
	// 0. Each picture's registry index is noted right after it is added, while it is still the
	// last one.
	FMarkerRoom()
	{
		AddTestPicture("MARKSPR", 6, 6);
		SpritePicture = TextureRegistry.Count() - 1;
		AddTestPicture("MARKPIC", 10, 10);
		OwnPicture = TextureRegistry.Count() - 1;
		FTexture *frameTexture = AddTestPicture("MARKFRM", 12, 12);
		// Makes this texture stand for sprite frame 0, so a marker asking for it is expected to
		// show the sprite's picture and not this one.
		frameTexture->Rotations = 0;
		FramePicture = TextureRegistry.Count() - 1;
		// Both tables are kept before they are overwritten. The record table points into this
		// object as long as the room lives.
		Saved.Keep(SpriteTable).Keep(SpriteFrames);
		Records[0] = {"TNT1", 0, 0};
		Records[1] = {"MARK", 1, 0};
		SpriteTable.Records = Records;
		SpriteTable.Count = 2;
		FSpriteFrame frame{};
		// The same picture for every direction, so the angle it is seen from cannot change the
		// result.
		for (int &texture : frame.Texture)
			texture = SpritePicture;
		frame.Flip = 1;
		frame.Rotations = NoRotations;
		SpriteFrames.Clear();
		SpriteFrames.Push(frame);
	}

	// The marker starts with the valid sprite and frame; a test then changes only what it is
	// about.
	AMapMarker *Marker(double x, double y)
	{
		AMapMarker *marker = Spawn<AMapMarker>(x, y);
		marker->spriteindex = 1;
		marker->frameindex = 0;
		return marker;
	}

	FSpriteRecord Records[2];
	int SpritePicture = 0, OwnPicture = 0, FramePicture = 0;
};

TEST(AutomapObjectsTest, MapMarkersBeginInTheirStatListWithTheirDefaults)
{
	FMarkerRoom room;
	AMapMarker *marker = room.Marker(60, 60);
	EXPECT_EQ(DThinker::FirstInStatList(STAT_MapMarker), marker);
	// Markers begin at half size, which is why the drawing test sets the scale itself.
	EXPECT_EQ(marker->xscale, FRACUNIT / 2);
	EXPECT_EQ(marker->yscale, FRACUNIT / 2);
	EXPECT_NE(marker->flagword1 & AActor::MF_NOBLOCKMAP, 0u);
	EXPECT_NE(marker->flagword1 & AActor::MF_NOGRAVITY, 0u);
	EXPECT_EQ(marker->pictureoverride, MapMarkerOwnSprite);
	EXPECT_EQ(AMapMarker::StaticClass.ActorInfo->EditorNumber, 9040);
}

// Every case places a marker at (60, 60) and lists the frame positions where its picture should
// appear, 60 units up being row 140. The first argument names the things to draw at, 0 meaning the
// marker itself. The second holds the picture back until the sector has been drawn when it is 1,
// and a value of 2 shows nothing even then.
TEST(AutomapObjectsTest, MapMarkersDrawTheirPictureWhereAndWhenTheyAsk)
{
	FMarkerRoom room;
	AActor *first = room.Spawn<ALevelCrate>(100, 30);
	AActor *second = room.Spawn<ALevelCrate>(150, 40);
	AActor *other = room.Spawn<ALevelCrate>(200, 50);
	for (AActor *thing : {first, second, other})
	{
		thing->TID = thing == other ? 6 : 5;
		// The number must be set before linking, as the hash is what finds the things by it. The
		// thing linked last is found first, so the case for TID 5 expects (150, 160) before (100,
		// 170).
		thing->LinkToTIDHash();
	}
	FSector &sector = FLevelFixture::SectorAt(60, 60);
	struct FPlace
	{
		int X, Y;
	};
	struct FCase
	{
		const char *What;
		int32_t Picture;  // -1 the sprite frame
		uint16_t Sprite;
		uint8_t Frame;
		int32_t Tid, When;
		bool Dormant, SectorSeen;
		fixed_t Scale;
		int ExpectedPicture;  // 0 sprite, 1 own, 2 none
		bool Flip;
		std::vector<FPlace> Places;
	};
	const int32_t own = room.OwnPicture;
	const int32_t frame = room.FramePicture;
	// The out-of-range values stand well past the tables: sprite 500 of 2, frame 3 of 1 and
	// picture 60000. Each must draw nothing instead of reading beyond the end.
	const FCase cases[] = {
		{"sprite frame", -1, 1, 0, 0, 0, false, false, FRACUNIT, 0, true, {{60, 140}}},
		{"frame beyond the sprite's", -1, 1, 3, 0, 0, false, false, FRACUNIT, 2, false, {}},
		{"sprite beyond the table", -1, 500, 0, 0, 0, false, false, FRACUNIT, 2, false, {}},
		{"own picture", own, 1, 0, 0, 0, false, false, FRACUNIT, 1, false, {{60, 140}}},
		{"picture for a sprite frame", frame, 1, 0, 0, 0, false, false, FRACUNIT, 0, true, {{60, 140}}},
		{"picture beyond the registry", 60000, 1, 0, 0, 0, false, false, FRACUNIT, 2, false, {}},
		{"dormant", -1, 1, 0, 0, 0, true, false, FRACUNIT, 2, false, {}},
		{"at the things of a TID", own, 1, 0, 5, 0, false, false, FRACUNIT, 1, false, {{150, 160}, {100, 170}}},
		{"once seen, not yet", own, 1, 0, 0, 1, false, false, FRACUNIT, 2, false, {}},
		{"once seen", own, 1, 0, 0, 1, false, true, FRACUNIT, 1, false, {{60, 140}}},
		{"other condition", own, 1, 0, 0, 2, false, true, FRACUNIT, 2, false, {}},
		{"scale 0", own, 1, 0, 0, 0, false, false, 0, 2, false, {}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		AMapMarker *marker = room.Marker(60, 60);
		marker->pictureoverride = c.Picture < 0 ? MapMarkerOwnSprite : c.Picture;
		marker->spriteindex = c.Sprite;
		marker->frameindex = c.Frame;
		marker->args[0] = c.Tid;
		marker->args[1] = c.When;
		marker->xscale = marker->yscale = c.Scale;
		if (c.Dormant)
			marker->flagword2 |= AActor::MF2_DORMANT;
		// Set or cleared for every case, because the sector outlives the marker and would carry
		// the bit into the next case.
		sector.MoreFlags = c.SectorSeen ? uint16_t(sector.MoreFlags | SECF_Drawn)
		                                : uint16_t(sector.MoreFlags & ~SECF_Drawn);
		room.Draw();
		const auto drawn = room.Pictures();
		// The loop below reads Places by the index of the drawn picture, so differing counts must
		// end the test here.
		ASSERT_EQ(drawn.size(), c.Places.size());
		// Cases that expect no picture also get an index, but their loop does not run.
		const int expectedId = c.ExpectedPicture == 0 ? room.SpritePicture : room.OwnPicture;
		for (size_t i = 0; i < drawn.size(); ++i)
		{
			EXPECT_EQ(drawn[i]->Texture, TextureRegistry[expectedId]);
			EXPECT_EQ(drawn[i]->X, c.Places[i].X);
			EXPECT_EQ(drawn[i]->Y, c.Places[i].Y);
			EXPECT_EQ(drawn[i]->TagValue(DRAW_FlipX), c.Flip ? 1 : 0);
			EXPECT_EQ(drawn[i]->TagValue(DRAW_FillColor), -1);
		}
		marker->Destroy();
	}
}

// Which players get an arrow depends on the rules of the game: all in cooperative play and in
// demos, only the watched one in a deathmatch, and the team mates when teams are on. Three plain
// colours tell the arrows apart, and an arrow is seven lines.
TEST(AutomapObjectsTest, PlayerArrowsInMultiplayerGames)
{
	FAutomapRoom room;
	Game.MultiplayerGame = true;
	AActor *red = room.Join(0, 50, 50, 0xFF0000);
	AActor *green = room.Join(1, 100, 50, 0x00FF00);
	room.Join(2, 150, 50, 0x0000FF);
	constexpr uint32_t Red = Opaque | 0xFF0000u, Green = Opaque | 0x00FF00u, Blue = Opaque | 0x0000FFu;
	struct FCase
	{
		const char *What;
		int Deathmatch;
		bool Teams, Demo, WatchGreen, SeeThroughGreen;
		std::vector<uint32_t> Arrows;
	};
	// The 0 in the last case is a place holder: it equals none of the three colours, so green is
	// expected to be missing.
	const FCase cases[] = {
		{"cooperative", 0, false, false, false, false, {Red, Green, Blue}},
		{"deathmatch", 1, false, false, false, false, {Red}},
		{"deathmatch watching another", 1, false, false, true, false, {Green}},
		{"deathmatch demo", 1, false, true, false, false, {Red, Green, Blue}},
		{"teams", 1, true, false, false, false, {Red, Blue}},
		{"see-through player", 0, false, false, false, true, {Red, 0, Blue}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		deathmatch.SetValueImmediate(UCVarValue::FromInt(c.Deathmatch), CVAR_Int);
		teamplay.SetValueImmediate(UCVarValue::FromBool(c.Teams), CVAR_Bool);
		// In a team case players 0 and 2 share team 0 while player 1 has none, so the green arrow
		// must go.
		for (int i = 0; i < 3; ++i)
			G_Players[i].playerInfo.Team = c.Teams && i != 1 ? 0 : NoTeam;
		Game.DemoPlayback = c.Demo;
		// Without a view target the camera is the player's own body.
		G_Players[0].viewTarget = c.WatchGreen ? green : nullptr;
		green->alpha = c.SeeThroughGreen ? FRACUNIT / 2 : FRACUNIT;
		room.Draw();
		for (uint32_t color : {Red, Green, Blue})
		{
			const bool shown = std::find(c.Arrows.begin(), c.Arrows.end(), color) != c.Arrows.end();
			EXPECT_EQ(room.Screen.LinesIn(color), shown ? 7 : 0) << std::hex << color;
		}
		// The half transparent player still gets its arrow, but in the colour next to the
		// background and not in its own.
		if (c.SeeThroughGreen)
		{
			EXPECT_EQ(room.Screen.LinesIn(FAutomapRoom::SlotColor(AMS_AlmostBackground)), 7);
		}
	}
	(void)red;
}

// The walls of the room turned about the window centre (128, 128) at half a
// pixel per unit, so the whole room stays on the frame at any angle.
TEST(AutomapObjectsTest, TheMapTurnsWithTheCamera)
{
	FAutomapRoom room;
	FAutomapRoom::SeeWalls();
	// The player stands in the window's centre, so turning about the camera and turning about the
	// centre are the same here.
	AActor *body = room.Join(0, 128, 128, 0xFF0000);
	am_rotate = 1;
	for (const double degrees : {0.0, 90.0, 37.0})
	{
		SCOPED_TRACE(degrees);
		// Facing 90 degrees leaves the map as it is, and turning the player clockwise turns the
		// map the other way. A full circle is 2 to the power of 32 in angle units; for 37 degrees
		// the player faces 53.
		body->Angle = ANGLE_90 - angle_t(degrees / 360.0 * 4294967296.0);
		// The window is 640 x 400 units, so its lower left corner lies 320 and 200 before the
		// centre. A corner of the room is 181 units from the centre, about 91 pixels, which stays
		// within the 100 above and below, so nothing is clipped.
		FAutomapRoom::View(Unit / 2, 128 - 320, 128 - 200);
		room.Draw();
		// The player's arrow adds lines after the walls. The walls come first and in level order,
		// which lets the loop below match them by index.
		ASSERT_GE(room.Screen.Lines.size(), size_t(Level.Lines.Size()));
		const double turn = degrees * M_PI / 180.0;
		// The expected pixel, worked out in floating point: turn about (128, 128), subtract the
		// window's corner, halve, and flip the rows. The corner (256, 256) goes to (224, 36)
		// unturned and to (96, 36) after 90 degrees.
		const auto frameOf = [turn](const FVertex *v, double &x, double &y) {
			const double dx = v->X / 65536.0 - 128, dy = v->Y / 65536.0 - 128;
			x = (128 + dx * std::cos(turn) - dy * std::sin(turn) - (128 - 320)) / 2;
			y = 200 - (128 + dx * std::sin(turn) + dy * std::cos(turn) - (128 - 200)) / 2;
		};
		for (int i = 0; i < Level.Lines.Size(); ++i)
		{
			const FLine &line = Level.Lines[i];
			const FLineScreen::FDrawn &drawn = room.Screen.Lines[size_t(i)];
			double x1, y1, x2, y2;
			frameOf(line.StartVertex, x1, y1);
			frameOf(line.EndVertex, x2, y2);
			// One pixel of tolerance covers the rounding of the fixed-point drawing against this
			// calculation.
			EXPECT_NEAR(drawn.X1, x1, 1.0) << i;
			EXPECT_NEAR(drawn.Y1, y1, 1.0) << i;
			EXPECT_NEAR(drawn.X2, x2, 1.0) << i;
			EXPECT_NEAR(drawn.Y2, y2, 1.0) << i;
			EXPECT_EQ(drawn.Color, Opaque | am_wallcolor.GetColor());
		}
	}
}

}  // namespace
