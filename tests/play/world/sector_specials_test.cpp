// The sector-mover and light specials of the special table, set off on a map
// line: what each special starts on its cell, how far the plane goes in its
// first tic, where and when it ends and what the line keeps; the same
// specials from a script with every extreme argument; and the classic line
// types of the first game that translate to them.
#include "play/world/p_sectorspecials.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "actordefs/d_linespecials.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "maps/p_level.h"
#include "maps/p_maptranslate.h"
#include "play/actors/p_player.h"
#include "play/world/p_ceilings.h"
#include "play/world/p_floors.h"
#include "play/world/p_lighting.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_slidingdoors.h"
#include "play/world/p_stairs.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/support/testtexture.h"
#include "video/v_picture.h"
#include "video/v_texture.h"

namespace
{
// The cell: the activator's room (-64 floor, 96 ceiling, light 100) west of
// the target (0, 128, light 160, its own tag), and east of the target its
// other neighbour (32, 192, light 200). The trigger line runs between the
// activator's room (in front) and the target (behind it).
enum
{
	CellActivator = 0,
	CellTarget = 1,
	CellHigh = 2,
};
constexpr int TargetTag = 4;
constexpr int LowerTextureHeight = 32, UpperTextureHeight = 64;
constexpr int SixtySeconds = 60 * 35;

FMapPolygon CellRoom(int16_t left, int16_t floor, int16_t ceiling, int16_t light, int16_t tag)
{
	FMapPolygon room;
	room.Corners = {{left, 0}, {left, 128}, {int16_t(left + 128), 128}, {int16_t(left + 128), 0}};
	room.Sector = {floor, ceiling, "FLAT", "FLAT", light, 0, tag};
	return room;
}

// The cells: three rooms in a row, or a donut of a tagged pillar (floor 0)
// inside a ring (-64) inside an outer room (-32) whose west wall is the
// trigger.
enum ECellShape
{
	SHAPE_Row,
	SHAPE_Donut,
};
constexpr int DonutRing = 0;

FMapPolygon Square(int16_t low, int16_t high, bool clockwise, int16_t floor, int16_t tag, int sectorOf = -1)
{
	FMapPolygon room;
	room.Corners = clockwise ? std::vector<FMapVertex>{{low, low}, {low, high}, {high, high}, {high, low}}
	                         : std::vector<FMapVertex>{{low, low}, {high, low}, {high, high}, {low, high}};
	room.Sector = {floor, 128, "FLAT", "FLAT", 160, 0, tag};
	room.SectorOf = sectorOf;
	return room;
}

// Listed ring, pillar, outer room: the pillar's lines have the ring in
// front, the ring's outer lines the outer room behind, as a donut needs.
std::vector<FMapPolygon> DonutRooms(const FMapEdge &trigger)
{
	std::vector<FMapPolygon> rooms = {
		Square(96, 288, true, -64, 0),
		Square(160, 224, false, -64, 0, DonutRing),
		Square(160, 224, true, 0, TargetTag),
		Square(0, 384, true, -32, 0),
		Square(96, 288, false, -32, 0, 2),
	};
	rooms[3].Edges = {trigger, {}, {}, {}};
	return rooms;
}

// The trigger line carries the edge; for a classic map its special is the
// classic type and its tag the target's.
FMapFixture CellMap(ECellShape shape, bool extended, const FMapEdge &trigger)
{
	std::vector<FMapPolygon> rooms;
	if (shape == SHAPE_Donut)
	{
		rooms = DonutRooms(trigger);
	}
	else
	{
		rooms = {
			CellRoom(0, -64, 96, 100, 0),
			CellRoom(128, 0, 128, 160, TargetTag),
			CellRoom(256, 32, 192, 200, 0),
		};
		rooms[CellActivator].Edges = {{}, {}, trigger, {}};
	}
	FMapFixture fixture{"special cell", rooms, MapFromPolygons(rooms, "WALL")};
	fixture.Map.Extended = extended;
	return fixture;
}

// How the cell is prepared before the trigger.
enum ECellSetup
{
	SETUP_Plain,
	SETUP_Closed,        // the target's ceiling down on its floor
	SETUP_StairSpecials, // target and its eastern neighbour carry 26 and 27
	SETUP_Crusher,       // a crusher already runs on the target's ceiling
	SETUP_FloorCrusher,  // a crushing floor already runs on the target
	SETUP_BusyCeiling,   // a ceiling already moves on the target
	SETUP_Donut,         // the donut cell instead of the row
	SETUP_SlidingDoor,   // closed, and its upper texture a sliding door of two frames
};

ECellShape ShapeFor(ECellSetup setup)
{
	return setup == SETUP_Donut ? SHAPE_Donut : SHAPE_Row;
}

class FCellLevel : public FMoverLevel
{
public:
	FCellLevel(bool extended, const FMapEdge &trigger, ECellShape shape = SHAPE_Row)
	    : FMoverLevel(CellMap(shape, extended, trigger)), Shape(shape)
	{
		GiveTextures();
		Player = Spawn<ALevelWalker>(64, 64);
		Player->playerrecord = &G_Players[0];
		FixRandom("StrobeFlash", 4601);
		FixRandom("Flicker", 1);
	}

	// The body goes with the level, no longer a player's.
	~FCellLevel() { Player->playerrecord = nullptr; }

	FLine &Trigger() { return Shape == SHAPE_Donut ? LineBetween(0, 0, 0, 384) : LineBetween(128, 0, 128, 128); }
	// The sector whose floor the course reports beside the target's: the
	// row's eastern room (a stair's second step) or the donut's ring.
	FSector &Second() { return Sector(Shape == SHAPE_Donut ? DonutRing : CellHigh); }

	void Prepare(ECellSetup setup)
	{
		FSector &target = Sector(CellTarget);
		switch (setup)
		{
		case SETUP_Plain:
		case SETUP_Donut: return;
		case SETUP_Closed: target.CeilingPlane.D = Units(0); return;
		case SETUP_StairSpecials:
			target.Special = uint16_t(StairSpecialA);
			Sector(CellHigh).Special = uint16_t(StairSpecialB);
			return;
		case SETUP_Crusher: P_ExecuteLineSpecial(196, nullptr, nullptr, false, TargetTag, 8, 8, 10, 0); return;
		case SETUP_FloorCrusher: P_ExecuteLineSpecial(28, nullptr, nullptr, false, TargetTag, 8, 10, 0, 0); return;
		case SETUP_SlidingDoor:
			target.CeilingPlane.D = Units(0);
			State.Hold(SlidingDoorDefs);
			SlidingDoorDefs.Add({UpperTexture, {LowerTexture, UpperTexture}, "", ""});
			return;
		case SETUP_BusyCeiling:
			P_ExecuteLineSpecial(40, nullptr, nullptr, false, TargetTag, 8, 8, 0, 0);
			return;
		}
	}

	AActor *Player = nullptr;
	const ECellShape Shape;
	int LowerTexture = 0, UpperTexture = 0;

private:
	// Every side of the target's two lines: a lower texture 32 high and an
	// upper one 64 high.
	void GiveTextures()
	{
		State.OnExit([] { V_ClearTextureRegistry(); });
		V_ClearTextureRegistry();
		V_EnsureTextureRegistry();
		const int lower = LowerTexture = TextureRegistry.Add(new FTestTexture(8, LowerTextureHeight));
		const int upper = UpperTexture = TextureRegistry.Add(new FTestTexture(8, UpperTextureHeight));
		const FSector &target = Sector(CellTarget);
		for (uint16_t i = 0; i < target.LineCount; ++i)
		{
			const FLine &line = *target.Lines[i];
			for (int32_t side : {line.SideFront, line.SideBack})
			{
				if (side < 0)
					continue;
				Level.Sides[size_t(side)].BottomTexture = lower;
				Level.Sides[size_t(side)].TopTexture = upper;
			}
		}
	}

	void FixRandom(const char *name, uint32_t seed)
	{
		FRandomStream &stream = *FRandomStream::FindStream(name);
		State.OnExit([&stream, old = stream.GetSeed()] { stream.SetSeed(old); });
		stream.SetSeed(seed);
	}
};

std::string ClassOf(DSectorEffect *effect)
{
	return effect == nullptr ? "-" : std::string(effect->FetchClass()->TypeName.GetText());
}

std::string LightEffects(const FSector &sector)
{
	std::string names;
	FThinkerWalker walker(&DLighting::StaticClass, 128);
	while (DThinker *thinker = walker.Next())
	{
		if (static_cast<DLighting *>(thinker)->GetSector() == &sector)
			names += (names.empty() ? "" : "+") + std::string(thinker->FetchClass()->TypeName.GetText());
	}
	return names.empty() ? "-" : names;
}

std::string Number(double value)
{
	char text[32];
	snprintf(text, sizeof text, "%g", value);
	return text;
}

// What the movers on the target do after the start, as
// "floor class/ceiling class; first tic floor/ceiling step; end floor/ceiling
// at tic (or 'running'); light and lighting effects after the tics; the
// second sector's floor then".
std::string CellCourse(FCellLevel &level)
{
	FSector &target = level.Sector(CellTarget);
	const double floor0 = FloorAt(target), ceiling0 = CeilingAt(target);
	std::string text = ClassOf(target.FloorMover) + "/" + ClassOf(target.CeilingMover) + "; ";
	RunTic();
	text += Number(FloorAt(target) - floor0) + "/" + Number(CeilingAt(target) - ceiling0) + "; ";
	int tic = 1;
	while ((target.FloorMover != nullptr || target.CeilingMover != nullptr) && tic < SixtySeconds)
	{
		RunTic();
		++tic;
	}
	const bool running = target.FloorMover != nullptr || target.CeilingMover != nullptr;
	text += Number(FloorAt(target)) + "/" + Number(CeilingAt(target)) + " " +
	        (running ? std::string("running") : "at " + std::to_string(tic)) + "; ";
	text += std::to_string(target.LightLevel) + " " + LightEffects(target) + "; ";
	return text + Number(FloorAt(level.Second()));
}

FMapEdge ExtendedTrigger(int special, std::initializer_list<int> args, uint32_t flags)
{
	FMapEdge edge;
	edge.Special = int16_t(special);
	edge.Flags = int16_t(flags);
	int i = 0;
	for (int arg : args)
		edge.Args[i++] = uint8_t(arg);
	return edge;
}

constexpr uint32_t CrossOnce = uint32_t(ACT_Cross) << LF_ActivationShift;
constexpr uint32_t CrossRepeat = CrossOnce | LF_Repeatable;

struct FTableRow
{
	int Special;
	std::initializer_list<int> Args;  // args[0] is the target's tag unless 0
	ECellSetup Setup;
	int Result;
	const char *Course;
};

std::string RowName(const FTableRow &row)
{
	std::string name = std::to_string(row.Special) + " (";
	for (int arg : row.Args)
		name += (name.back() == '(' ? "" : ", ") + std::to_string(arg);
	return name + ")";
}
}  // namespace

// A script may pass any 32-bit value: the conversions wrap to 32 bits as the
// 64-bit results would, and a byte angle is a 256th of the turn.
TEST(SectorSpecialTable, ConversionsWrapAnyArgument)
{
	struct Case
	{
		const char *Name;
		int64_t Got, Expected;
	} const cases[] = {
		{"speed of 16", SpecialSpeed(16), 2 * FRACUNIT},
		{"speed of the highest argument", SpecialSpeed(INT_MAX), int32_t(uint32_t(INT_MAX) << 13)},
		{"speed of the lowest argument", SpecialSpeed(INT_MIN), 0},
		{"height of -1", SpecialHeight(-1), -FRACUNIT},
		{"height of the highest argument", SpecialHeight(INT_MAX), int32_t(0xFFFF0000u)},
		{"height8 of 0x10000", SpecialHeight8(0x10000), 0},
		{"tics8 of the highest argument", SpecialTics8(INT_MAX), int32_t(uint32_t(int64_t(INT_MAX) * 35 / 8))},
		{"tics8 of -9", SpecialTics8(-9), -39},
		{"byte angle of 64: a quarter turn", SpecialByteAngle(64), int64_t(0x40000000u)},
		{"byte angle of 255", SpecialByteAngle(255), int64_t(0xFF000000u)},
		{"byte angle of 256", SpecialByteAngle(256), 0},
		{"byte angle of -1", SpecialByteAngle(-1), int64_t(0xFF000000u)},
		{"negated lowest height", SpecialSignedHeight(INT_MIN, 1), INT_MIN},
		{"negated 8", SpecialSignedHeight(8, 1), -8},
		{"kept 8", SpecialSignedHeight(8, 0), 8},
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.Got, c.Expected) << c.Name;
}

// ceiling_crushandraise and ceiling_crushraiseandstay rise at half the speed
// by one shift less, so an argument too large for the speed wraps alike.
TEST(SectorSpecialTable, CrushersRiseAtHalfTheirSpeed)
{
	for (int special : {42, 45})
	{
		for (int32_t speed : {16, 0x40000, -1})
		{
			SCOPED_TRACE(testing::Message() << special << " at " << speed);
			FCellLevel level(true, FMapEdge{});
			ASSERT_EQ(P_ExecuteLineSpecial(special, nullptr, nullptr, false, TargetTag, speed, 10, 0, 0), 1);
			const DCeiling *ceiling = static_cast<const DCeiling *>(level.Sector(CellTarget).CeilingMover);
			ASSERT_NE(ceiling, nullptr);
			EXPECT_EQ(ceiling->downSpeed, SpecialSpeed(speed));
			EXPECT_EQ(ceiling->upSpeed, int32_t(uint32_t(speed) << 12));
			EXPECT_EQ(ceiling->crush, 10);
		}
	}
}

// The generic movers' crush flag asks for crush 20. A ceiling keeps it; a
// floor keeps a crush only as floor_raiseandcrush, which no generic target
// gives, so on floors the flag does nothing.
TEST(SectorSpecialTable, TheGenericCrushFlagCrushesOnlyWithCeilings)
{
	struct Case
	{
		int Special;
		int32_t Target, Flags;
		bool Ceiling;
		int32_t Crush;
	} const cases[] = {
		{201, 5, 0x10, true, 20},
		{201, 5, 0x00, true, -1},
		{200, 5, 0x18, false, -1},
		{200, 0, 0x10, false, -1},
		{28, 10, 0, false, 10},  // the one floor that crushes: args[2] is its crush
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Special << " flags " << c.Flags);
		FCellLevel level(true, FMapEdge{});
		FSector &target = level.Sector(CellTarget);
		ASSERT_EQ(P_ExecuteLineSpecial(c.Special, nullptr, nullptr, false, TargetTag, 16, c.Special == 28 ? 10 : 24,
			c.Target, c.Flags), 1);
		if (c.Ceiling)
		{
			ASSERT_NE(target.CeilingMover, nullptr);
			EXPECT_EQ(static_cast<const DCeiling *>(target.CeilingMover)->crush, c.Crush);
			continue;
		}
		ASSERT_NE(target.FloorMover, nullptr);
		EXPECT_EQ(static_cast<const DFloor *>(target.FloorMover)->crush, c.Crush);
	}
}

// Every number of the sector-mover and light tables through the table: the
// starter's result (a one-shot line keeps its special exactly when the
// handler reported nothing done), the classes on the target's planes, the
// first tic's step, the end and the light.
TEST(SectorSpecialTable, EachSpecialStartsItsMoverOnTheCell)
{
	constexpr int T = TargetTag;
	const FTableRow rows[] = {
		{40, {T, 16, 24}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/104 at 12; 160 -; 32"},
		{41, {T, 16, 24}, SETUP_Plain, 1, "-/Ceiling; 0/2; 0/152 at 12; 160 -; 32"},
		{42, {T, 16, 10}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/68 running; 160 -; 32"},
		{43, {T, 16, 10}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/8 at 60; 160 -; 32"},
		{44, {T}, SETUP_Crusher, 1, "-/Ceiling; 0/0; 0/128 running; 160 -; 32"},
		{44, {T}, SETUP_Plain, 0, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{45, {T, 16, 10}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/128 at 180; 160 -; 32"},
		{47, {T, 16, 64, 0}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/64 at 32; 160 -; 32"},
		{47, {T, 16, 8, 1}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/0 at 64; 160 -; 32"},
		{69, {T, 16, 8, 0}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/64 at 32; 160 -; 32"},
		{69, {T, 16, 1, 1}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/0 at 64; 160 -; 32"},
		{192, {T, 16}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/32 at 48; 160 -; 32"},
		{193, {T, 99, 3}, SETUP_Plain, 1, "-/Ceiling; 0/-24; 0/104 at 1; 160 -; 32"},
		{194, {T, 99, 3}, SETUP_Plain, 1, "-/Ceiling; 0/24; 0/152 at 1; 160 -; 32"},
		{195, {T, 16, 8, 10}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/128 at 180; 160 -; 32"},
		{196, {T, 16, 8, 10}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/68 running; 160 -; 32"},
		{197, {T, 16, 8, 10}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/68 running; 160 -; 32"},
		{198, {T, 16, 3}, SETUP_Plain, 1, "-/Ceiling; 0/2; 0/152 at 12; 160 -; 32"},
		{199, {T, 16, 3}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/104 at 12; 160 -; 32"},
		{201, {T, 16, 24, 0, 0}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/104 at 12; 160 -; 32"},
		{201, {T, 16, 24, 0, 8}, SETUP_Plain, 1, "-/Ceiling; 0/2; 0/152 at 12; 160 -; 32"},
		{201, {T, 16, 0, 1, 8}, SETUP_Plain, 1, "-/Ceiling; 0/2; 0/192 at 32; 160 -; 32"},
		{201, {T, 16, 0, 2, 0}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/96 at 16; 160 -; 32"},
		{201, {T, 16, 0, 3, 8}, SETUP_Plain, 1, "-/Ceiling; 0/2; 0/192 at 32; 160 -; 32"},
		{201, {T, 16, 0, 4, 0}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/32 at 48; 160 -; 32"},
		{201, {T, 16, 0, 5, 0}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/0 at 64; 160 -; 32"},
		{201, {T, 16, 0, 6, 8}, SETUP_Plain, 1, "-/Ceiling; 0/2; 0/192 at 32; 160 -; 32"},
		{201, {T, 16, 24, 7, 0}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/104 at 12; 160 -; 32"},
		{201, {T, 16, 0, 5, 0x10}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/0 at 64; 160 -; 32"},
		{205, {T, 16, 8, 1, 10}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/68 running; 160 -; 32"},
		{252, {T, 16}, SETUP_Plain, 1, "-/Ceiling; 0/2; 0/192 at 32; 160 -; 32"},
		{253, {T, 16}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/96 at 16; 160 -; 32"},
		{254, {T, 16}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/0 at 64; 160 -; 32"},
		{255, {T, 16, 8, 10}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/128 at 180; 160 -; 32"},
		{20, {T, 16, 24}, SETUP_Plain, 1, "Floor/-; -2/0; -24/128 at 12; 160 -; 32"},
		{21, {T, 16}, SETUP_Plain, 1, "Floor/-; -2/0; -64/128 at 32; 160 -; 32"},
		{22, {T, 16}, SETUP_Plain, 1, "Floor/-; -2/0; -64/128 at 32; 160 -; 32"},
		{23, {T, 16, 24}, SETUP_Plain, 1, "Floor/-; 2/0; 24/128 at 12; 160 -; 32"},
		{24, {T, 16}, SETUP_Plain, 1, "Floor/-; 2/0; 32/128 at 16; 160 -; 32"},
		{25, {T, 16}, SETUP_Plain, 1, "Floor/-; 2/0; 32/128 at 16; 160 -; 32"},
		{28, {T, 16, 10}, SETUP_Plain, 1, "Floor/-; 2/0; 88/128 at 44; 160 -; 32"},
		{35, {T, 16, 3}, SETUP_Plain, 1, "Floor/-; 2/0; 24/128 at 12; 160 -; 32"},
		{36, {T, 16, 3}, SETUP_Plain, 1, "Floor/-; -2/0; -24/128 at 12; 160 -; 32"},
		{37, {T, 16, 40, 0}, SETUP_Plain, 1, "Floor/-; 2/0; 40/128 at 20; 160 -; 32"},
		{37, {T, 16, 40, 1}, SETUP_Plain, 1, "Floor/-; -2/0; -40/128 at 20; 160 -; 32"},
		{46, {T}, SETUP_FloorCrusher, 1, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{46, {T}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{66, {T, 99, 3}, SETUP_Plain, 1, "Floor/-; -24/0; -24/128 at 1; 160 -; 32"},
		{67, {T, 99, 3}, SETUP_Plain, 1, "Floor/-; 24/0; 24/128 at 1; 160 -; 32"},
		{68, {T, 16, 5, 0}, SETUP_Plain, 1, "Floor/-; 2/0; 40/128 at 20; 160 -; 32"},
		{68, {T, 16, 5, 1}, SETUP_Plain, 1, "Floor/-; -2/0; -40/128 at 20; 160 -; 32"},
		{200, {T, 16, 24, 0, 0}, SETUP_Plain, 1, "Floor/-; -2/0; -24/128 at 12; 160 -; 32"},
		{200, {T, 16, 24, 0, 8}, SETUP_Plain, 1, "Floor/-; 2/0; 24/128 at 12; 160 -; 32"},
		{200, {T, 16, 0, 1, 0}, SETUP_Plain, 1, "Floor/-; 32/0; 32/128 at 1; 160 -; 32"},
		{200, {T, 16, 0, 2, 8}, SETUP_Plain, 1, "Floor/-; -64/0; -64/128 at 1; 160 -; 32"},
		{200, {T, 16, 0, 3, 8}, SETUP_Plain, 1, "Floor/-; 2/0; 32/128 at 16; 160 -; 32"},
		{200, {T, 16, 0, 4, 8}, SETUP_Plain, 1, "Floor/-; 2/0; 96/128 at 48; 160 -; 32"},
		{200, {T, 16, 0, 5, 8}, SETUP_Plain, 1, "Floor/-; 2/0; 128/128 at 64; 160 -; 32"},
		{200, {T, 16, 0, 6, 8}, SETUP_Plain, 1, "Floor/-; 2/0; 32/128 at 16; 160 -; 32"},
		{200, {T, 16, 24, 9, 0}, SETUP_Plain, 1, "Floor/-; -2/0; -24/128 at 12; 160 -; 32"},
		{200, {T, 16, 0, 5, 0x18}, SETUP_Plain, 1, "Floor/-; 2/0; 128/128 at 64; 160 -; 32"},
		{235, {T}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{236, {T}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{238, {T, 16}, SETUP_Plain, 1, "Floor/-; 2/0; 96/128 at 48; 160 -; 32"},
		{239, {T, 16, 24}, SETUP_Plain, 1, "Floor/-; 2/0; 24/128 at 12; 160 -; 32"},
		{240, {T, 16}, SETUP_Plain, 1, "Floor/-; 2/0; 32/128 at 16; 160 -; 32"},
		{241, {T, 16}, SETUP_Plain, 1, "Floor/-; -2/0; -64/128 at 32; 160 -; 32"},
		{242, {T, 16, 0}, SETUP_Plain, 1, "Floor/-; -2/0; -96/128 at 48; 160 -; 32"},
		{242, {T, 16, 128}, SETUP_Plain, 1, "Floor/-; 32/0; 32/128 at 1; 160 -; 32"},
		{242, {T, 16, 136}, SETUP_Plain, 1, "Floor/-; 40/0; 40/128 at 1; 160 -; 32"},
		{250, {T, 16, 8}, SETUP_Donut, 1, "Floor/-; -2/0; -32/128 at 16; 160 -; -48"},
		{250, {T, 16, 16}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{251, {T, 16, 24}, SETUP_Plain, 1, "Floor/Ceiling; -2/3; -64/192 at 32; 160 -; 32"},
		{251, {T, 16, 24}, SETUP_BusyCeiling, 1, "Floor/Ceiling; -2/-1; -64/120 at 32; 160 -; 32"},
		{95, {T, 16, 24}, SETUP_Plain, 1, "Elevator/Elevator; -2/-2; -24/104 at 12; 160 -; 32"},
		{96, {T, 16, 24}, SETUP_Plain, 1, "Elevator/Elevator; 2/2; 24/152 at 12; 160 -; 32"},
		{245, {T, 16}, SETUP_Plain, 1, "Elevator/Elevator; 2/2; 32/160 at 16; 160 -; 32"},
		{246, {T, 16}, SETUP_Plain, 1, "Elevator/Elevator; -2/-2; -64/64 at 32; 160 -; 32"},
		{247, {T, 16}, SETUP_Plain, 1, "Elevator/Elevator; -2/-2; -64/64 at 32; 160 -; 32"},
		{38, {T, 8, 8, 0, 1}, SETUP_Plain, 1, "-/CeilingWaggle; 0/0; 0/128 at 113; 160 -; 32"},
		{138, {T, 8, 8, 0, 1}, SETUP_Plain, 1, "FloorWaggle/-; 0/0; 0/128 at 113; 160 -; 32"},
		{29, {T, 16, 0}, SETUP_Plain, 1, "Pillar/Pillar; 2/-2; 64/64 at 32; 160 -; 32"},
		{29, {T, 16, 0}, SETUP_Closed, 0, "-/-; 0/0; 0/0 at 1; 160 -; 32"},
		{30, {T, 16, 0, 0}, SETUP_Closed, 1, "Pillar/Pillar; -0.666656/2; -64/192 at 97; 160 -; 32"},
		{30, {T, 16, 16, 32}, SETUP_Closed, 1, "Pillar/Pillar; -1/2; -16/32 at 16; 160 -; 32"},
		{94, {T, 16, 32, 10}, SETUP_Plain, 1, "Pillar/Pillar; 0.666656/-2; 32/32 at 49; 160 -; 32"},
		{26, {T, 16, 8, 0, 0}, SETUP_StairSpecials, 1, "Floor/-; -2/0; -8/128 at 4; 160 -; 24"},
		{27, {T, 16, 8, 0, 0}, SETUP_StairSpecials, 1, "Floor/-; 2/0; 8/128 at 4; 160 -; 16"},
		{31, {T, 16, 8, 0}, SETUP_StairSpecials, 1, "Floor/-; -2/0; -8/128 at 4; 160 -; -16"},
		{32, {T, 16, 8, 0}, SETUP_StairSpecials, 1, "Floor/-; 2/0; 8/128 at 4; 160 -; 16"},
		{204, {T, 16, 8, 1, 0}, SETUP_Plain, 1, "Floor/-; 2/0; 8/128 at 4; 160 -; 16"},
		{204, {T, 16, 8, 0, 0}, SETUP_Plain, 1, "Floor/-; -2/0; -8/128 at 4; 160 -; 24"},
		{217, {T, 16, 8, 0, 0}, SETUP_Plain, 1, "Floor/-; 2/0; 8/128 at 4; 160 -; 16"},
		{109, {0}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{110, {T, 20}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 180 -; 32"},
		{111, {T, 20}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 140 -; 32"},
		{112, {T, 37}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 37 -; 32"},
		{112, {9, 37}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{113, {T, 100, 4}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 160 Glow2; 32"},
		{114, {T, 100, 200, 10}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 200 Glow2; 32"},
		{115, {T, 220, 30}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 220 Flicker; 32"},
		{116, {T, 200, 50, 2, 2}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 50 Strobe; 32"},
		{117, {T}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{232, {T, 3, 5}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 100 Strobe; 32"},
		{233, {T}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 100 -; 32"},
		{234, {T}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 200 -; 32"},
		{20, {0, 16, 24}, SETUP_Plain, 1, "Floor/-; -2/0; -24/128 at 12; 160 -; 32"},
		{40, {0, 16, 24}, SETUP_Plain, 1, "-/Ceiling; 0/-2; 0/104 at 12; 160 -; 32"},
		{217, {0, 16, 8, 0, 0}, SETUP_Plain, 1, "Floor/-; 2/0; 8/128 at 4; 160 -; 16"},
		{110, {0, 20}, SETUP_Plain, 1, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		// The door and lift rows the same table holds: a sliding door where no
		// texture has door frames and one that opens, shows its two frames,
		// waits and shuts; a generic door of an unknown kind, one of the sector
		// behind the line; a generic lift of an unknown type (up by value).
		{14, {T, 3, 35}, SETUP_Plain, 0, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{14, {T, 3, 35}, SETUP_SlidingDoor, 1, "-/AnimatedDoor; 0/0; 0/0 at 56; 160 -; 32"},
		{202, {T, 16, 5, 0}, SETUP_Plain, 0, "-/-; 0/0; 0/128 at 1; 160 -; 32"},
		{202, {9, 16, 0x81, 0}, SETUP_Plain, 1, "-/Door; 0/-36; 0/92 at 1; 160 -; 32"},
		{203, {T, 16, 8, 5, 2}, SETUP_Plain, 1, "Plat/-; 2/0; 0/128 at 51; 160 -; 32"},
	};
	for (const FTableRow &row : rows)
	{
		SCOPED_TRACE(RowName(row));
		FCellLevel level(true, ExtendedTrigger(row.Special, row.Args, CrossOnce), ShapeFor(row.Setup));
		level.Prepare(row.Setup);
		FLine &line = level.Trigger();
		ASSERT_TRUE(P_TriggerLineSpecial(&line, level.Player, 0, ACT_Cross));
		const int result = line.Special == row.Special ? 0 : 1;
		const std::string course = CellCourse(level);
		EXPECT_EQ(result, row.Result);
		EXPECT_EQ(course, row.Course);
	}
}

// generic_stairs turns round after each success of a repeatable line that
// still carries it; a one-shot line, a script's line carrying another special
// and a call without a line keep the flags as they were.
TEST(SectorSpecialTable, GenericStairsTurnsOnlyItsOwnRepeatableLine)
{
	struct Case
	{
		const char *Name;
		uint32_t Flags;
		int LineSpecial;  // the special the line carries when the stair runs
		bool WithLine;
		int32_t FlagsAfter;
	} const cases[] = {
		{"repeatable", CrossRepeat, LSN_GenericStairs, true, 0},
		{"one-shot", CrossOnce, LSN_GenericStairs, true, 1},
		{"a script's line", CrossRepeat, 80, true, 1},
		{"no line", CrossRepeat, LSN_GenericStairs, false, 1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FCellLevel level(true, ExtendedTrigger(c.LineSpecial, {TargetTag, 16, 8, 1, 0}, c.Flags));
		FLine &line = level.Trigger();
		EXPECT_EQ(P_ExecuteLineSpecial(LSN_GenericStairs, c.WithLine ? &line : nullptr, level.Player, false,
			TargetTag, 16, 8, 1, 0), 1);
		EXPECT_EQ(line.Args[3], c.FlagsAfter);
	}
	{
		// A stair that finds nothing to build keeps its way too.
		FCellLevel level(true, ExtendedTrigger(LSN_GenericStairs, {9, 16, 8, 1, 0}, CrossRepeat));
		FLine &line = level.Trigger();
		EXPECT_EQ(P_ExecuteLineSpecial(LSN_GenericStairs, &line, level.Player, false, 9, 16, 8, 1, 0), 0);
		EXPECT_EQ(line.Args[3], 1);
	}

	// Up, then (turned) down on the same line.
	FCellLevel turning(true, ExtendedTrigger(LSN_GenericStairs, {TargetTag, 64, 8, 1, 0}, CrossRepeat));
	FLine &trigger = turning.Trigger();
	FSector &target = turning.Sector(CellTarget);
	ASSERT_TRUE(P_TriggerLineSpecial(&trigger, turning.Player, 0, ACT_Cross));
	for (int tic = 0; tic < SixtySeconds && target.FloorMover != nullptr; ++tic)
		RunTic();
	EXPECT_EQ(FloorAt(target), 8);
	EXPECT_EQ(trigger.Args[3], 0);
	for (int tic = 0; tic < SixtySeconds && target.StairLock != StairLockFree; ++tic)
		RunTic();
	ASSERT_TRUE(P_TriggerLineSpecial(&trigger, turning.Player, 0, ACT_Cross));
	for (int tic = 0; tic < SixtySeconds && target.FloorMover != nullptr; ++tic)
		RunTic();
	EXPECT_EQ(FloorAt(target), 0);
	EXPECT_EQ(trigger.Args[3], 1);
}

namespace
{
// The numbers of the sector-mover and light tables, with the names the
// definition language knows them by ("" where it has none).
struct FNamedSpecial
{
	int Number;
	const char *Name;
};
constexpr FNamedSpecial SectorSpecials[] = {
	{40, "ceiling_lowerbyvalue"}, {41, "ceiling_raisebyvalue"}, {42, "ceiling_crushandraise"},
	{43, "ceiling_lowerandcrush"}, {45, "ceiling_crushraiseandstay"}, {47, ""},
	{69, "ceiling_movetovaluetimes8"}, {192, "ceiling_lowertohighestfloor"}, {193, "ceiling_lowerinstant"},
	{194, "ceiling_raiseinstant"}, {195, "ceiling_crushraiseandstaya"}, {196, "ceiling_crushandraisea"},
	{197, "ceiling_crushandraisesilenta"}, {198, "ceiling_raisebyvaluetimes8"},
	{199, "ceiling_lowerbyvaluetimes8"}, {201, "generic_ceiling"}, {205, "generic_crusher"},
	{252, "ceiling_raisetonearest"}, {253, "ceiling_lowertolowest"}, {254, "ceiling_lowertofloor"},
	{255, "ceiling_crushraiseandstaysila"},
	{20, "floor_lowerbyvalue"}, {21, "floor_lowertolowest"}, {22, "floor_lowertonearest"},
	{23, "floor_raisebyvalue"}, {24, "floor_raisetohighest"}, {25, "floor_raisetonearest"},
	{28, "floor_raiseandcrush"}, {35, "floor_raisebyvaluetimes8"}, {36, "floor_lowerbyvaluetimes8"},
	{37, ""}, {66, "floor_lowerinstant"}, {67, "floor_raiseinstant"}, {68, "floor_movetovaluetimes8"},
	{200, "generic_floor"}, {238, "floor_raisetolowestceiling"}, {239, "floor_raisebyvaluetxty"},
	{240, "floor_raisebytexture"}, {241, "floor_lowertolowesttxty"}, {242, "floor_lowertohighest"},
	{46, "floor_crushstop"}, {250, "floor_donut"}, {251, "floorandceiling_lowerraise"},
	{235, "floor_transfertrigger"}, {236, "floor_transfernumeric"}, {95, "floorandceiling_lowerbyvalue"},
	{96, "floorandceiling_raisebyvalue"}, {245, "elevator_raisetonearest"}, {246, "elevator_movetofloor"},
	{247, "elevator_lowertonearest"}, {38, "ceiling_waggle"}, {138, "floor_waggle"}, {29, "pillar_build"},
	{30, "pillar_open"}, {94, "pillar_buildandcrush"}, {44, "ceiling_crushstop"},
	{26, "stairs_builddown"}, {27, "stairs_buildup"}, {31, "stairs_builddownsync"},
	{32, "stairs_buildupsync"}, {204, "generic_stairs"}, {217, "stairs_builduptesk"},
	{14, "door_animated"},
	{109, "light_forcelightning"}, {110, "light_raisebyvalue"}, {111, "light_lowerbyvalue"},
	{112, "light_changetovalue"}, {113, "light_fade"}, {114, "light_glow"}, {115, "light_flicker"},
	{116, "light_strobe"}, {117, "light_stop"}, {232, "light_strobetesk"}, {233, "light_minneighbor"},
	{234, "light_maxneighbor"},
};

// The manual rows: their starters take tag 0 as the sector behind the line.
constexpr int ManualSpecials[] = {14, 40, 41, 42, 43, 45, 47, 69, 192, 193, 194, 195, 196, 197, 198, 199, 201, 205,
	252, 253, 254, 255, 20, 21, 22, 23, 24, 25, 28, 35, 36, 37, 66, 67, 68, 200, 238, 239, 240, 241, 242, 251,
	26, 27, 31, 32, 204, 217};
}  // namespace

// The names the definition language gives these numbers are the table's, and
// no number of these tables waits on the stand-in.
TEST(SectorSpecialTable, EveryNumberHasItsHandlerAndItsName)
{
	std::string waiting;
	for (const FNamedSpecial &special : SectorSpecials)
	{
		SCOPED_TRACE(special.Number);
		const FLineSpecialName *named = nullptr;
		for (const FLineSpecialName &entry : LineSpecialNames())
		{
			if (entry.Number == special.Number)
				named = &entry;
		}
		if (special.Name[0] == '\0')
			EXPECT_EQ(named, nullptr);
		else
			EXPECT_STREQ(named != nullptr ? named->Name : "(none)", special.Name);
		const LineSpecialFunc handler = LineSpecialHandlers[size_t(special.Number)];
		EXPECT_NE(handler, LS_DoNothing);
		if (handler == LS_Standin)
			waiting += (waiting.empty() ? "" : " ") + std::to_string(special.Number);
	}
	printf("Sector-mover and light specials without their own handler yet: %s\n",
		waiting.empty() ? "none" : waiting.c_str());
	EXPECT_EQ(waiting, "");
}

// Scripts pass any 32-bit value: every row, from no line, with the cell's tag
// and each extreme in the other arguments, then 100 tics (the sanitizer build
// watches the arithmetic). Each result is 0 or 1; with tag 0 and no line the
// manual rows find no sector.
TEST(SectorSpecialTable, ScriptCallsTakeAnyArgumentWithoutALine)
{
	const int32_t extremes[] = {0, 255, -1, INT_MAX, INT_MIN};
	const std::set<int> manual(std::begin(ManualSpecials), std::end(ManualSpecials));
	for (const FNamedSpecial &special : SectorSpecials)
	{
		if (LineSpecialHandlers[size_t(special.Number)] == LS_Standin)
			continue;
		for (int32_t value : extremes)
		{
			SCOPED_TRACE(testing::Message() << special.Number << " with " << value);
			FCellLevel level(true, FMapEdge{});
			const int32_t result = P_ExecuteLineSpecial(special.Number, nullptr, nullptr, false, TargetTag,
				value, value, value, value);
			EXPECT_TRUE(result == 0 || result == 1) << result;
			for (int tic = 0; tic < 100; ++tic)
				RunTic();
			if (manual.count(special.Number) != 0)
			{
				EXPECT_EQ(P_ExecuteLineSpecial(special.Number, nullptr, nullptr, false, 0, value, value, value,
					value), 0);
			}
		}
	}
}

namespace
{
bool IsSectorSpecial(int number)
{
	for (const FNamedSpecial &special : SectorSpecials)
	{
		if (special.Number == number)
			return true;
	}
	return false;
}

// The course of the special set off on the cell's trigger line, as the line's
// own activation says, by the player.
std::string TriggeredCourse(FCellLevel &level, ECellSetup setup, bool &started)
{
	level.Prepare(setup);
	FLine &line = level.Trigger();
	FSector &target = level.Sector(CellTarget);
	const int16_t light = target.LightLevel;
	const ELineActivation kind = ELineActivation((line.Flags & LF_ActivationMask) >> LF_ActivationShift);
	EXPECT_TRUE(P_TriggerLineSpecial(&line, level.Player, 0, kind));
	started = target.FloorMover != nullptr || target.CeilingMover != nullptr || target.LightLevel != light ||
	          LightEffects(target) != "-";
	return CellCourse(level);
}
}  // namespace

// Each classic line type of the first game that plays one of these specials,
// set off as its translation says on a classic map, starts a mover or changes
// the light on its cell, ends within a minute unless it is a crusher, and
// ends as the same special does on an extended map.
TEST(SectorSpecialTable, ClassicTypesPlayTheirSpecialsAsExtendedLinesDo)
{
	std::vector<std::pair<int32_t, FLineTranslation>> types;
	{
		FCellLevel loaded(false, FMapEdge{});
		for (const auto &[type, translation] : P_GameMapTranslation().Lines)
		{
			if (IsSectorSpecial(translation.Special))
				types.emplace_back(type, translation);
		}
	}
	ASSERT_GE(types.size(), 60u);
	for (const auto &[type, translation] : types)
	{
		SCOPED_TRACE(testing::Message() << "classic type " << type << " as " << int(translation.Special));
		const bool stop = translation.Special == 44;
		const ECellSetup setup = stop ? SETUP_Crusher : translation.Special == 250 ? SETUP_Donut : SETUP_Plain;
		FMapEdge classic;
		classic.Special = int16_t(type);
		classic.Tag = TargetTag;
		bool classicStarted = false;
		std::string classicCourse;
		{
			FCellLevel level(false, classic, ShapeFor(setup));
			classicCourse = TriggeredCourse(level, setup, classicStarted);
		}
		FMapEdge extended;
		extended.Special = translation.Special;
		extended.Flags = int16_t(translation.Flags);
		for (int i = 0; i < 5; ++i)
			extended.Args[i] = uint8_t((translation.TagArgs & (1 << i)) != 0 ? TargetTag : translation.Args[i]);
		bool extendedStarted = false;
		std::string extendedCourse;
		{
			FCellLevel level(true, extended, ShapeFor(setup));
			extendedCourse = TriggeredCourse(level, setup, extendedStarted);
		}
		if (!stop)
		{
			EXPECT_TRUE(classicStarted);
		}
		const bool crusher = classicCourse.find("running") != std::string::npos &&
		                     (translation.Special == 196 || translation.Special == 197 || stop);
		if (!crusher)
		{
			EXPECT_EQ(classicCourse.find("running"), std::string::npos) << classicCourse;
		}
		EXPECT_EQ(classicCourse, extendedCourse);
	}
}
