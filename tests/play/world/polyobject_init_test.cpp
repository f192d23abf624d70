// Building polyobjects at level start: the drawing moved onto its start
// spot, the record's kind and sound, each refusal of bad map data, the
// spot numbers of the third game, the blockmap layer and its release.
#include "play/world/po_man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/p_setup.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "render/r_main.h"
#include "tests/core/error_support.h"
#include "tests/play/world/polyobject_rooms.h"

namespace
{
// Walks the segs in SegList order and turns each start vertex from 16.16 fixed point into map
// units. Because the order is kept, comparing the result with a corner list checks both where the
// shape stands and which seg comes first.
std::vector<std::pair<double, double>> StartVertices(const FPolyobject &poly)
{
	std::vector<std::pair<double, double>> points;
	for (const FSeg *seg : poly.SegList)
		points.emplace_back(seg->StartVertex->X / 65536.0, seg->StartVertex->Y / 65536.0);
	return points;
}
}  // namespace

// Follows one slab drawn around (1000, 2000) through the whole set-up and checks what is left in
// the record, in the lines, in the subsector and in the spot list.
TEST(PolyobjectInit, DrawingMovesFromItsAnchorOntoItsStartSpot)
{
	FSlab slab;
	slab.X = 1000;
	slab.Y = 2000;
	slab.Mirror = 3;
	slab.Sequence = 5;
	FPolyLevel level(SlabRoomMap({slab}));
	ASSERT_EQ(PolyobjectCount, 1);
	FPolyobject *poly = PO_FindByTag(1);
	ASSERT_NE(poly, nullptr);
	EXPECT_EQ(PO_FindByTag(2), nullptr);
	EXPECT_EQ(poly->SpotX, Units(64));
	EXPECT_EQ(poly->SpotY, Units(64));
	EXPECT_EQ(poly->SpotZ, 0);
	EXPECT_EQ(poly->Angle, 0u);
	EXPECT_EQ(poly->SoundSequence, 5);
	EXPECT_EQ(poly->MirrorTag(), 3);
	EXPECT_EQ(poly->Mover, nullptr);
	// Shifted by (-936, -1936), the start line first and then round.
	const std::vector<std::pair<double, double>> corners = {{32, 56}, {96, 56}, {96, 72}, {32, 72}};
	EXPECT_EQ(StartVertices(*poly), corners);
	ASSERT_EQ(poly->BaseOffsets.size(), 4u);
	// Each offset is the moved corner minus the start spot at (64, 64): the first corner (32, 56)
	// gives (-32, -8).
	const int offsets[][2] = {{-32, -8}, {32, -8}, {32, 8}, {-32, 8}};
	for (size_t i = 0; i < 4; ++i)
	{
		EXPECT_EQ(poly->BaseOffsets[i].X, Units(offsets[i][0]));
		EXPECT_EQ(poly->BaseOffsets[i].Y, Units(offsets[i][1]));
		EXPECT_TRUE(poly->SegList[i]->Flags & SEGF_Polyobject);
	}
	// The start line loses its special and its first argument once the shape is built, yet
	// MirrorTag still gives 3. Its bounding box has to move with the vertices: the line runs level
	// from (32, 56) to (96, 56), so left is 32 and top is 56.
	FLine &start = *poly->SegList[0]->Linedef;
	EXPECT_EQ(start.Special, 0);
	EXPECT_EQ(start.Args[0], 0);
	EXPECT_EQ(start.BboxLeft, Units(32));
	EXPECT_EQ(start.BboxTop, Units(56));
	EXPECT_EQ(R_SubsectorAtPoint(Units(64), Units(64))->Polyobj, poly);
	// The spots are needed only while building, so the set-up must leave the list empty.
	EXPECT_EQ(PolySpotList, nullptr);
}

// The sequences sit on both sides of the limit: 63 is kept, while 64 and 200 become 0. The hurting
// kind also crushes, so it sets both fields.
TEST(PolyobjectInit, KindsSetCrushingHurtingAndTheSoundSequenceRange)
{
	struct Case
	{
		int16_t Kind;
		uint8_t Sequence;
		int32_t Crush;
		uint8_t Hurt;
		int32_t SoundSequence;
	} const cases[] = {
		{PolySpawnFirstType, 7, 0, 0, 7},
		{PolySpawnCrushType, 63, PolyCrushDamage, 0, 63},
		{PolySpawnHurtType, 64, PolyCrushDamage, 1, 0},
		{PolySpawnFirstType, 200, 0, 0, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Kind);
		// The cast makes the trace print a number; a uint8_t would be streamed as a character.
		SCOPED_TRACE(int(c.Sequence));
		FSlab slab;
		slab.Kind = c.Kind;
		slab.Sequence = c.Sequence;
		FPolyLevel level(SlabRoomMap({slab}));
		FPolyobject *poly = PO_FindByTag(1);
		ASSERT_NE(poly, nullptr);
		EXPECT_EQ(poly->CrushDamage, c.Crush);
		EXPECT_EQ(poly->HurtAlways, c.Hurt);
		EXPECT_EQ(poly->SoundSequence, c.SoundSequence);
	}
}

TEST(PolyobjectInit, ExplicitLinesAreCollectedByOrderAndCarryTheirMirrorInArgumentOne)
{
	FSlab slab;
	// Entry i is the order number of the i-th drawn side. The second side, which starts at (96,
	// 56), has number 1 and so comes first, followed by the side from (32, 56), then those from
	// (32, 72) and (96, 72).
	slab.Orders = {2, 1, 4, 3};
	slab.Mirror = 9;
	slab.Sequence = 70;  // no range test for explicit lines
	FPolyLevel level(SlabRoomMap({slab}));
	FPolyobject *poly = PO_FindByTag(1);
	ASSERT_NE(poly, nullptr);
	const std::vector<std::pair<double, double>> corners = {{96, 56}, {32, 56}, {32, 72}, {96, 72}};
	EXPECT_EQ(StartVertices(*poly), corners);
	EXPECT_EQ(poly->MirrorTag(), 9);
	EXPECT_EQ(poly->SoundSequence, 70);
}

// The map is loaded without its spots; they are placed afterwards and the
// set-up run again, so that the level is whole when the error comes.
TEST(PolyobjectInit, BadPolyobjectDataStopsTheLoadWithItsMessage)
{
	// Takes the slab by value, so the case tables keep their own spot settings for the later
	// placing.
	auto withoutSpots = [](FSlab slab) {
		slab.Anchor = false;
		slab.StartSpot = false;
		return slab;
	};
	FSlab open;
	open.Open = true;
	// The numbers jump from 2 to 4, so the message must name 3.
	FSlab orders124;
	orders124.Orders = {1, 2, 4};
	// Here 1, 2 and 3 are all present and one line has 0, which is reported differently from a gap
	// in the numbers.
	FSlab orderZero;
	orderZero.Orders = {1, 0, 2, 3};
	// An anchor whose tag no start spot has built a polyobject for.
	FSlab unmatched;
	unmatched.Tag = 9;
	unmatched.StartSpot = false;
	FSlab noAnchor;
	noAnchor.Anchor = false;
	// Valid by itself, with its own tag and drawing; it fails only because its start spot falls in
	// the same subsector as the first slab's.
	FSlab second;
	second.Tag = 2;
	second.X = 1024;
	second.Y = 1280;
	second.SpotX = -64;
	second.SpotY = -64;
	// Drawn and Spots are separate so that a case can have a spot without a drawing, or an anchor
	// for a tag that was never drawn.
	struct Case
	{
		const char *Message;
		std::vector<FSlab> Drawn, Spots;
	} const cases[] = {
		{"IterFindPolySegs: Non-closed Polyobj around (992,1016).\n", {open}, {open}},
		{"SpawnPolyobj: Missing explicit line 3 for poly 1\n", {orders124}, {orders124}},
		{"SpawnPolyobj: Explicit line missing order number (probably 2) in poly 1.\n", {orderZero}, {orderZero}},
		{"SpawnPolyobj: Poly 1 does not exist\n", {}, {FSlab()}},
		{"TranslateToStartSpot: Unable to match polyobj tag: 9\n", {FSlab()}, {FSlab(), unmatched}},
		{"PO_Init: StartSpot located without an Anchor point: 1\n", {FSlab()}, {noAnchor}},
		{"PO_TranslateToStartSpot: Multiple polyobjs in a single subsector.\n", {FSlab(), second},
		 {FSlab(), second}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Message);
		std::vector<FSlab> drawn;
		for (const FSlab &slab : c.Drawn)
			drawn.push_back(withoutSpots(slab));
		FPolyLevel level(SlabRoomMap(drawn));
		// With no spots the load builds nothing, so the PO_Init below is the first to see this
		// case's data.
		ASSERT_EQ(PolyobjectCount, 0);
		PlaceSlabSpots(c.Spots);
		EXPECT_EQ(RaisedMessage([] { PO_Init(); }), c.Message);
	}
}

TEST(PolyobjectInit, ThirdGameSpotNumbersAreReadAsPolyobjectSpotsOnlyInThatGame)
{
	FPolyLevel level(SlabRoomMap({}));
	struct Case
	{
		EGameType Game;
		int16_t Type;
		int32_t Spot;  // the spot kind recorded, 0 for none
	} const cases[] = {
		{GAME_Talvo, 3000, PolyAnchorType},      {GAME_Talvo, 3001, PolySpawnFirstType},
		{GAME_Talvo, 3002, PolySpawnCrushType},  {GAME_Talvo, 9303, PolySpawnHurtType},
		{GAME_Tesk, 3001, 0},                    {GAME_Tesk, 9301, PolySpawnFirstType},
		{GAME_Talvo, 3003, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Type);
		FScopedState state;
		state.Keep(GameProfile);
		GameProfile.GameType = c.Game;
		// Emptied before each case, so that the head of the list can only come from the thing
		// placed here.
		P_FreePolySpots();
		FThingRecord thing{0, 0, 0, 4, c.Type, 0, 7, 0, {}};
		P_PlaceMapThing(&thing, 0);
		EXPECT_EQ(PolySpotList != nullptr ? PolySpotList->Type : 0, c.Spot);
		P_FreePolySpots();
	}
}

TEST(PolyobjectInit, LinksCoverTheCellsOfTheShapeAndTheLineWalkMeetsItsLines)
{
	FPolyLevel level(SlabRoomMap({FSlab()}));
	FPolyobject *poly = PO_FindByTag(1);
	ASSERT_NE(poly, nullptr);
	const FLevelBlockmap &blockmap = Level.Blockmap;
	ASSERT_EQ(blockmap.PolyLinks.Size(), blockmap.Columns * blockmap.Rows);
	const int64_t column = P_BlockColumn(Units(64)), row = P_BlockRow(Units(64));
	int linked = 0;
	for (int32_t cell = 0; cell < blockmap.PolyLinks.Size(); ++cell)
		PO_ForEachInCell(cell, [&](FPolyobject *found) {
			EXPECT_EQ(found, poly);
			// Cells are numbered row by row. The slab covers 32 to 96 by 56 to 72 and fits in one
			// cell, so exactly one link is expected.
			EXPECT_EQ(cell, int32_t(column + row * blockmap.Columns));
			++linked;
			return true;
		});
	EXPECT_EQ(linked, 1);
	// The cell's own lists know nothing of the polyobject: the walk finds
	// its lines through the links, each once.
	std::vector<FLine *> met;
	P_StartLineWalk();
	P_ForEachLineInBlock(column, row, [&](FLine *line) {
		met.push_back(line);
		return true;
	});
	// The same cell again without a new P_StartLineWalk: lines already met in this walk must be
	// skipped, or the counts below would be 2.
	P_ForEachLineInBlock(column, row, [&](FLine *line) {
		met.push_back(line);
		return true;
	});
	for (const FSeg *seg : poly->SegList)
		EXPECT_EQ(std::count(met.begin(), met.end(), seg->Linedef), 1);
}

TEST(PolyobjectInit, AMapWithoutPolyobjectsHasEmptyLinksAndTheReleaseFreesEverything)
{
	{
		FPolyLevel level(SlabRoomMap({}));
		EXPECT_EQ(Polyobjects, nullptr);
		EXPECT_EQ(PolyobjectCount, 0);
		// The link layer has its full size even with no polyobjects, one null head per cell, so
		// cells can be looked up without a special case.
		EXPECT_EQ(Level.Blockmap.PolyLinks.Size(), Level.Blockmap.Columns * Level.Blockmap.Rows);
		for (FPolyLink *head : Level.Blockmap.PolyLinks)
			EXPECT_EQ(head, nullptr);
	}
	{
		FPolyLevel level(SlabRoomMap({FSlab()}));
		ASSERT_NE(Polyobjects, nullptr);
		// The set-up has already emptied the spot list, so a spot is added by hand; without it the
		// check on PolySpotList would pass even if the release did nothing.
		FThingRecord stray{0, 0, 0, 8, int16_t(PolyAnchorType), 0, 7, 0, {}};
		P_PlaceMapThing(&stray, 0);
		P_ReleaseLevelData();
		EXPECT_EQ(Polyobjects, nullptr);
		EXPECT_EQ(PolyobjectCount, 0);
		EXPECT_EQ(PolySpotList, nullptr);
		// After the release a cell lookup must answer null, although the layer it would read is
		// gone.
		EXPECT_EQ(PO_CellHead(0), nullptr);
	}
}
