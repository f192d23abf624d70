// The thinkers and settings a level starts with: each sector type and each
// line special that acts by itself, what it leaves of the special, and the
// generated first map's secret through the real level set-up.
#include "play/world/p_specials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "core/m_fixed.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "play/world/p_lighting.h"
#include "play/world/p_lighttransfer.h"
#include "play/world/p_pusher.h"
#include "play/world/p_scroll.h"
#include "tests/play/world/script_recorders.h"
#include "tests/play/world/scroll_rooms.h"
#include "tests/support/generatedmap.h"

EXTERN_CVAR(Bool, forcewater)

namespace
{
std::string Units2(fixed_t x, fixed_t y)
{
	char text[64];
	snprintf(text, sizeof(text), "%g,%g", x / 65536.0, y / 65536.0);
	return text;
}

// Every ticking thinker but the actors, as "class fields".
std::vector<std::string> Thinkers()
{
	std::vector<std::string> found;
	FThinkerWalker walker(&DThinker::StaticClass, MAX_STATNUM + 1);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
	{
		std::string text = thinker->FetchClass()->TypeName.GetText();
		if (text == "LevelWalker" || text == "TestPushMarker" || text == "TestPullMarker")
			continue;
		if (auto *strobe = dynamic_cast<DStrobe *>(thinker))
			text += " " + std::to_string(strobe->brightTics) + "/" + std::to_string(strobe->dimTics);
		if (auto *scroller = dynamic_cast<DScroller *>(thinker))
			text += " " + std::to_string(scroller->kind) + " " + Units2(scroller->dx, scroller->dy) + " on " +
			        std::to_string(scroller->affectee) + " c" + std::to_string(scroller->control) +
			        (scroller->accel != 0 ? " accel" : "");
		if (auto *pusher = dynamic_cast<DPusher *>(thinker))
			text += " " + std::to_string(pusher->kind) + " " + std::to_string(pusher->xmag) + "," +
			        std::to_string(pusher->ymag) + " of " + std::to_string(pusher->magnitude) + " on " +
			        std::to_string(pusher->affectee) + (pusher->source != nullptr ? " from a marker" : "");
		found.push_back(text);
	}
	return found;
}

char Hex[16];
const char *HexOf(uint32_t value)
{
	snprintf(Hex, sizeof(Hex), "0x%X", value);
	return Hex;
}

int32_t SpecialLine()
{
	return FScrollLevel::LineIndex(256, 256, 256, 128);
}

int32_t SideOf(int32_t line)
{
	return Level.Lines[size_t(line)].SideFront;
}
}  // namespace

// Each sector type: the thinkers it starts, what is left of its special,
// friction, sky and the secret total.
TEST(LevelSpecials, SectorTypesStartTheirThinkers)
{
	struct FCase
	{
		uint16_t Special;
		std::vector<std::string> Thinkers;
		uint16_t After;
		int Secrets = 0;
		fixed_t Friction = 0xE800;
		int32_t MoveFactor = 0x800;
		int32_t Sky = 0;
	} cases[] = {
		{1, {"Phased"}, 0},
		{2, {"Phased"}, 0},
		{65, {"LightFlash"}, 0},
		{66, {"Strobe 5/15"}, 0},
		{67, {"Strobe 5/35"}, 0},
		{68, {"Strobe 5/15"}, 68},
		{72, {"Glow"}, 0},
		{74, {"Door"}, 0},
		{76, {"Strobe 5/35"}, 0},
		{77, {"Strobe 5/15"}, 0},
		{78, {"Door"}, 0},
		{79, {}, FRICTION_MASK, 0, 0xF900, 617},
		{81, {"FireFlicker"}, 0},
		{84, {"Scroller 1 -4,0 on 0 c-1"}, 84},
		{104, {"Strobe 5/15"}, 104},
		{200, {}, 200, 0, 0xE800, 0x800, 0x10000},
		{201, {"Scroller 1 0,0.5 on 0 c-1"}, 201},
		{205, {"Scroller 1 -1,0 on 0 c-1"}, 205},
		{213, {"Scroller 1 0.5,0.5 on 0 c-1"}, 213},
		{224, {"Scroller 1 2,-2 on 0 c-1"}, 224},
		{225, {"Scroller 1 -0.5,0 on 0 c-1"}, 225},
		{229, {"Scroller 1 -8,0 on 0 c-1"}, 229},
		{230, {}, 230},
		{SECRET_MASK | 65, {"LightFlash"}, SECRET_MASK, 1},
		{SECRET_MASK, {}, SECRET_MASK, 1},
		{SECRET_MASK | 79, {}, SECRET_MASK | FRICTION_MASK, 1, 0xF900, 617},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(HexOf(c.Special));
		FScrollLevel level(ScrollRoomsMap(int16_t(c.Special)));
		const FSector &room = Level.Sectors[ScrollRoom];
		EXPECT_EQ(Thinkers(), c.Thinkers);
		EXPECT_EQ(room.Special, c.After);
		EXPECT_EQ(LevelState.TotalSecrets, c.Secrets);
		EXPECT_EQ(room.Friction, c.Friction);
		EXPECT_EQ(room.MoveFactor, c.MoveFactor);
		EXPECT_EQ(room.Sky, c.Sky);
	}
}

// Each line special that acts by itself, on the room's wall (256,256)-
// (256,128) whose vector is (0, -128): the thinkers made and the special
// the line keeps.
TEST(LevelSpecials, LineSpecialsMakeScrollersPushersAndTransfers)
{
	struct FCase
	{
		const char *Name;
		int16_t Special;
		std::vector<uint8_t> Args;
		std::vector<std::string> Thinkers;
		bool Kept;
	} cases[] = {
		{"100", 100, {3}, {"Scroller 0 0.046875,0 on S c-1"}, false},
		{"101", 101, {3}, {"Scroller 0 -0.046875,0 on S c-1"}, false},
		{"102", 102, {3}, {"Scroller 0 0,0.046875 on S c-1"}, false},
		{"103", 103, {3}, {"Scroller 0 0,-0.046875 on S c-1"}, false},
		{"221 own side", 221, {0, 5, 2, 1, 4}, {"Scroller 0 0.046875,0.046875 on S c-1"}, false},
		{"221 args[0] 5", 221, {5, 5, 2, 1, 4}, {}, false},
		{"223 floor", 223, {RoomTag, 0, 0, 144, 128}, {"Scroller 1 -0.5,0 on 0 c-1"}, false},
		{"223 carry only", 223, {RoomTag, 0, 1, 144, 128}, {"Scroller 3 0.5,0 on 0 c-1"}, false},
		{"223 both", 223, {RoomTag, 0, 2, 144, 112},
		 {"Scroller 1 -0.5,-0.5 on 0 c-1", "Scroller 3 0.5,-0.5 on 0 c-1"}, false},
		{"223 displacement", 223, {RoomTag, 1, 0, 144, 128}, {"Scroller 1 -0.5,0 on 0 c0"}, false},
		{"223 accelerative", 223, {RoomTag, 2, 0, 144, 128}, {"Scroller 1 -0.5,0 on 0 c0 accel"}, false},
		{"223 by the line", 223, {RoomTag, 4, 0, 144, 128}, {"Scroller 1 0,-4 on 0 c-1"}, false},
		{"224", 224, {PoolTag, 0, 0, 120, 136}, {"Scroller 2 0.25,0.25 on 3 c-1"}, false},
		{"218 wind", 218, {RoomTag, 64, 64, 0}, {"Pusher 2 0,64 of 64 on 0"}, true},
		{"218 by the line", 218, {RoomTag, 64, 64, 1}, {"Pusher 2 0,-128 of 128 on 0"}, true},
		{"220 current", 220, {PoolTag, 32, 0, 0}, {"Pusher 3 32,0 of 32 on 3"}, true},
		{"227 without sources", 227, {RoomTag, 0, 100}, {}, true},
		{"227 nothing named", 227, {0, 0, 100}, {}, true},
		{"16", 16, {TargetId, WLF_FrontSides}, {"WallLightTransfer"}, true},
		{"210", 210, {PoolTag}, {"LightTransfer"}, true},
		{"211", 211, {PoolTag}, {"LightTransfer"}, true},
		{"unknown", 150, {1, 2}, {}, true},
	};
	for (FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FScrollLevel level(ScrollRoomsMap(0x1000, c.Special, c.Args));
		const std::string side = std::to_string(SideOf(SpecialLine()));
		for (std::string &expected : c.Thinkers)
		{
			const size_t at = expected.find(" on S");
			if (at != std::string::npos)
				expected.replace(at, 5, " on " + side);
		}
		EXPECT_EQ(Thinkers(), c.Thinkers);
		const bool kept = Level.Lines[size_t(SpecialLine())].Special == c.Special;
		EXPECT_EQ(kept, c.Kept);
	}
}

// 222 scrolls every other line of its id along and across that line by its
// own vector / 32 (here (0, -4)); a line of no length gets no scroller.
TEST(LevelSpecials, LineRelativeScrollersGoOnTheOtherLinesOfTheId)
{
	FScrollLevel level(ScrollRoomsMap(0x1000, 222, {TargetId}));
	const int32_t north = SideOf(FScrollLevel::LineIndex(0, 512, 256, 512));
	const int32_t east = SideOf(FScrollLevel::LineIndex(512, 128, 512, 0));
	std::vector<std::string> expected = {"Scroller 0 0,-4 on " + std::to_string(north) + " c-1",
	                                     "Scroller 0 -4,0 on " + std::to_string(east) + " c-1"};
	std::vector<std::string> found = Thinkers();
	std::sort(found.begin(), found.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(found, expected);
	EXPECT_EQ(Level.Lines[size_t(SpecialLine())].Special, 0);

	// Again with the north wall shrunk to a point.
	DThinker::ClearAllThinkers();
	FLine &point = Level.Lines[size_t(FScrollLevel::LineIndex(0, 512, 256, 512))];
	point.Dx = point.Dy = 0;
	Level.Lines[size_t(SpecialLine())].Special = 222;
	P_CreateLevelSpecials();
	EXPECT_EQ(Thinkers().size(), 1u);
}

// 225 scrolls its front side by the side's own offsets: x against it.
TEST(LevelSpecials, ScrollByOffsetsTakesTheSidesOffsets)
{
	FMapFixture map = ScrollRoomsMap(0x1000, 225);
	for (FMapLinedef &line : map.Map.Linedefs)
	{
		if (line.Special == 225)
		{
			map.Map.Sidedefs[line.Front].XOffset = 16;
			map.Map.Sidedefs[line.Front].YOffset = 8;
		}
	}
	FScrollLevel level(map);
	EXPECT_EQ(Thinkers(), (std::vector<std::string>{"Scroller 0 -16,8 on " + std::to_string(SideOf(SpecialLine())) +
	                                                " c-1"}));
}

// 219 sets the friction of its tag from args[1] (at most 200) or, with 0,
// from the line's length (128).
TEST(LevelSpecials, FrictionLinesSetTheirSectors)
{
	struct FCase
	{
		uint8_t Amount;
		fixed_t Friction;
		int32_t MoveFactor;
	} cases[] = {{0, 0xEEB9, 1643}, {150, 0xF400, 1325}, {255, 0x10000, 602}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(int(c.Amount));
		FScrollLevel level(ScrollRoomsMap(0x1000, 219, {RoomTag, c.Amount}));
		EXPECT_EQ(Level.Sectors[ScrollRoom].Friction, c.Friction);
		EXPECT_EQ(Level.Sectors[ScrollRoom].MoveFactor, c.MoveFactor);
		EXPECT_EQ(Level.Sectors[ScrollRoom].Special, 0x1000) << "the flag is not altered";
		EXPECT_EQ(Level.Lines[size_t(SpecialLine())].Special, 0);
	}
}

// 227's sources: the first marker of each tagged sector (with the tid when
// one is named), or every marker of the tid in its own sector. The markers
// come after the load here, so the passes run again over the line that kept
// its special.
TEST(LevelSpecials, PointPushersFindTheirMarkers)
{
	struct FCase
	{
		const char *Name;
		std::vector<uint8_t> Args;
		std::vector<std::string> Thinkers;
	} cases[] = {
		{"the tagged sector's marker", {RoomTag, 0, 100}, {"Pusher 0 100,0 of 100 on 0 from a marker"}},
		{"the tagged sector's marker of the tid", {RoomTag, 5, 100}, {"Pusher 0 100,0 of 100 on 0 from a marker"}},
		{"no marker of that tid first", {RoomTag, 6, 100}, {}},
		{"every marker of the tid", {0, 5, 100},
		 {"Pusher 0 100,0 of 100 on 3 from a marker", "Pusher 0 100,0 of 100 on 0 from a marker"}},
		{"by the line's vector", {PoolTag, 0, 100, 1}, {"Pusher 0 0,-128 of 128 on 3 from a marker"}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FScrollLevel level(ScrollRoomsMap(0x1000, 227, c.Args));
		AActor *push = level.Spawn<ATestPushMarker>(64, 64);
		AActor *pull = level.Spawn<ATestPullMarker>(64, 400);
		for (AActor *marker : {push, pull})
		{
			marker->TID = 5;
			marker->LinkToTIDHash();
		}
		P_CreateLevelSpecials();
		EXPECT_EQ(Thinkers(), c.Thinkers);
	}
}

// 190 sets its tag's gravity, damage or sky field; other settings nothing.
TEST(LevelSpecials, StaticSettingsByTheLinesLength)
{
	struct FCase
	{
		uint8_t Setting;
		float Gravity;
		int16_t Damage;
		bool Sky;
	} cases[] = {{0, 1.28f, 0, false}, {1, 1.0f, 0, false}, {2, 1.0f, 128, false}, {255, 1.0f, 0, true}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(int(c.Setting));
		FScrollLevel level(ScrollRoomsMap(0x1000, 190, {RoomTag, c.Setting}));
		const FSector &room = Level.Sectors[ScrollRoom];
		EXPECT_FLOAT_EQ(room.GravityFactor, c.Gravity);
		EXPECT_EQ(room.DamageAmount, c.Damage);
		EXPECT_EQ(room.Sky, c.Sky ? (SpecialLine() + 1) | 0x10000 : 0);
	}
	// A line longer than 32767 units gives the largest damage amount.
	FScrollLevel level(ScrollRoomsMap(0x1000, 190, {RoomTag, 2}));
	FLine &line = Level.Lines[size_t(SpecialLine())];
	line.Dx = Units(30000);
	line.Dy = Units(25000);
	P_CreateLevelSpecials();
	EXPECT_EQ(Level.Sectors[ScrollRoom].DamageAmount, 32767);
}

// 209 makes its front sector the height transfer of the tag and sets the
// control sector's flags from args[1]; forcewater marks it as water when the
// line does not.
TEST(LevelSpecials, HeightTransfersSetTheControlsFlags)
{
	struct FCase
	{
		uint8_t Bits;
		bool ForceWater;
		uint16_t Flags;
	} cases[] = {
		{0, false, 0},
		{0x02, false, SECF_FakeFloorOnly},
		{0x04, false, SECF_ClipFakePlanes},
		{0x08, false, SECF_UnderWater},
		{0x08, true, SECF_UnderWater},
		{0x10, false, SECF_IgnoreHeightSec},
		{0x20, false, 0x08},
		{0, true, SECF_ForcedUnderWater},
		{0x3E, false, SECF_FakeFloorOnly | SECF_ClipFakePlanes | SECF_UnderWater | SECF_IgnoreHeightSec | 0x08},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Bits) + (c.ForceWater ? " forcewater" : ""));
		FScopedState state;
		state.OnExit([saved = bool(forcewater)] { forcewater = saved; });
		forcewater = c.ForceWater;
		FScrollLevel level(ScrollRoomsMap(0x1000, 209, {PoolTag, c.Bits}));
		EXPECT_EQ(Level.Sectors[ScrollPool].HeightSector, &Level.Sectors[ScrollRoom]);
		EXPECT_EQ(Level.Sectors[ScrollRoom].MoreFlags & 0x7E, c.Flags);
	}
}

// The generated first map through the real level set-up: its niche is the
// one secret, counted before the first tic, and keeps its secret bit.
TEST(LevelSpecials, TheFirstMapsNicheIsItsSecret)
{
	FGeneratedMap map("MAP01");
	EXPECT_EQ(LevelState.TotalSecrets, 1);
	const FSector &niche = FLevelFixture::SectorAt(192, 544);
	EXPECT_NE(niche.Special & SECRET_MASK, 0);
}

// A classic map reaches the same specials through its translation table:
// its scrolling wall (48) is special 100 at one unit a tic, its sector types
// 9 and 12 the secret bit and the synchronised slow strobe.
TEST(LevelSpecials, ClassicMapsArriveTranslated)
{
	struct FCase
	{
		int16_t SectorType, LineType;
		std::vector<std::string> Thinkers;
		int Secrets;
	} cases[] = {
		{0, 48, {"Scroller 0 1,0 on S c-1"}, 0},
		{9, 0, {}, 1},
		{12, 0, {"Strobe 5/35"}, 0},
	};
	for (FCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.SectorType) + "/" + std::to_string(c.LineType));
		FMapFixture map = ScrollRoomsMap(c.SectorType, c.LineType);
		map.Map.Extended = false;
		FScrollLevel level(map);
		for (std::string &expected : c.Thinkers)
		{
			const size_t at = expected.find(" on S");
			if (at != std::string::npos)
				expected.replace(at, 5, " on " + std::to_string(SideOf(SpecialLine())));
		}
		EXPECT_EQ(Thinkers(), c.Thinkers);
		EXPECT_EQ(LevelState.TotalSecrets, c.Secrets);
	}
}

// The open scripts start once, with no activator, after every thinker of
// the passes exists (here a floor scroller and a wind).
TEST(LevelSpecials, TheOpenScriptsStartLast)
{
	FMapFixture map = ScrollRoomsMap(0x1000 | 201, 218, {RoomTag, 64, 0, 0});
	FScriptRecordingScope recording;
	FScrollLevel level(map);
	EXPECT_EQ(ScriptRecorder.Calls, (std::vector<std::string>{"type 1 after 1 scrollers, 1 pushers"}));
}
