// The sector and line property specials through the checked entry: the
// values they store in tagged sectors (the argument forms with their
// extremes), the flat and wall scroller setters, translucency, flat
// alignment errors, force fields and breaking glass.
#include "play/world/p_propertyspecials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/m_error.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_pusher.h"
#include "play/world/p_scroll.h"
#include "render/r_light.h"
#include "tests/play/world/flow_recorders.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"
#include "tests/support/outputtext.h"
#include "tests/support/palettewriter.h"
#include "video/v_palette.h"

namespace
{
// The debris the glass tests derive their "GlassJunk" from: three states
// after its Spawn state and a health of 2, so the draw picks among the
// first two.
class AGlassShardBase : public AActor
{
	DECLARE_OBJECT_CLASS(AGlassShardBase, AActor)
};
// The same debris without health.
class AGlassShardFrail : public AActor
{
	DECLARE_OBJECT_CLASS(AGlassShardFrail, AActor)
};
}  // namespace

DEFINE_OBJECT_CLASS(AGlassShardBase)
DEFINE_OBJECT_CLASS(AGlassShardFrail)

namespace
{
FActorState ShardStates[] = {
	NativeState("TNT1", 'A', 10, nullptr, nullptr),
	NativeState("TNT1", 'B', 10, nullptr, nullptr),
	NativeState("TNT1", 'C', 10, nullptr, nullptr),
};

void ShardDefaults()
{
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_Health, 2);
	SetDefaultInt(DP_Radius, Units(4));
	SetDefaultInt(DP_Height, Units(4));
}

void FrailShardDefaults()
{
	ShardDefaults();
	SetDefaultInt(DP_Health, 0);
}

FActorClassInfo ShardInfo = {&AGlassShardBase::StaticClass, ShardStates, nullptr, nullptr, 3, GAMEFILTER_Any, 0,
                             -1, nullptr, nullptr, nullptr, ShardDefaults};
FActorClassInfo FrailShardInfo = {&AGlassShardFrail::StaticClass, ShardStates, nullptr, nullptr, 3, GAMEFILTER_Any,
                                  0, -1, nullptr, nullptr, nullptr, FrailShardDefaults};

constexpr int16_t TagAB = 1, TagC = 2, LineId = 5;

// A (0,0)-(256,256) and B (256,0)-(512,256), both of tag 1, share the line
// (256,0)-(256,256) of id 5 with A in front; C (1024,0)-(1280,256), tag 2,
// has a one-sided west wall of id 5 too.
FMapFixture PropertyMap()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0), TestRoom(256, 0, 512, 256, 0),
	                                  TestRoom(1024, 0, 1280, 256, 0)};
	rooms[0].Sector.Tag = TagAB;
	rooms[1].Sector.Tag = TagAB;
	rooms[2].Sector.Tag = TagC;
	rooms[0].Edges.resize(4);
	rooms[0].Edges[2].Tag = LineId;  // the east edge
	rooms[2].Edges.resize(4);
	rooms[2].Edges[0].Tag = LineId;  // the west edge
	return {"properties", rooms, MapFromPolygons(rooms, "WALL")};
}

struct FPropertyLevel
{
	FLevelFixture Fixture{PropertyMap()};

	FPropertyLevel()
	{
		Fixture.State.Hold(G_Players).Hold(G_PlayerInGame);
		// The carry amounts go with the level state the fixture puts back.
		Fixture.State.OnExit([] {
			delete[] LevelState.SectorScrolls;
			LevelState.SectorScrolls = nullptr;
		});
	}

	static FSector &A() { return FLevelFixture::SectorAt(128, 128); }
	static FSector &B() { return FLevelFixture::SectorAt(384, 128); }
	static FSector &C() { return FLevelFixture::SectorAt(1152, 128); }
	static FLine &Shared() { return FLevelFixture::LineBetween(256, 0, 256, 256); }
	static FLine &Lone() { return FLevelFixture::LineBetween(1024, 0, 1024, 256); }
	static FSide &Side(int32_t index) { return Level.Sides[size_t(index)]; }
};

int32_t RunSpecial(int32_t special, std::vector<int32_t> args, FLine *line = nullptr, AActor *activator = nullptr)
{
	args.resize(5);
	return P_ExecuteLineSpecial(special, line, activator, false, args[0], args[1], args[2], args[3], args[4]);
}

std::vector<DScroller *> Scrollers()
{
	std::vector<DScroller *> found;
	FThinkerWalker walker(&DScroller::StaticClass, STAT_SCROLLER);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
	{
		if (!(thinker->ObjectFlags & OF_PendingDestroy))
			found.push_back(static_cast<DScroller *>(thinker));
	}
	return found;
}

// Each scroller as "kind affectee dx,dy", in thinker order.
std::vector<std::string> ScrollerList()
{
	std::vector<std::string> list;
	for (const DScroller *scroller : Scrollers())
		list.push_back(std::to_string(scroller->kind) + " " + std::to_string(scroller->affectee) + " " +
		               std::to_string(scroller->dx) + "," + std::to_string(scroller->dy));
	return list;
}

std::vector<std::string> Sorted(std::vector<std::string> list)
{
	std::sort(list.begin(), list.end());
	return list;
}

std::vector<std::string> SortedScrollerList()
{
	return Sorted(ScrollerList());
}

int32_t SectorIndex(const FSector &sector)
{
	return int32_t(&sector - &Level.Sectors[0]);
}
}  // namespace

// The stored values of every sector row, on both sectors of the tag and not
// on the other one.
TEST(PropertySpecialTable, SectorRowsStoreTheirForms)
{
	struct Case
	{
		const char *Name;
		int32_t Special;
		std::vector<int32_t> Args;
		int32_t Result;
		std::function<std::string(const FSector &)> Read;
		std::string Want;  // the tagged sectors' value; the other keeps its own
	};
	auto angles = [](const FSector &s) { return std::to_string(s.FloorAngle) + " " + std::to_string(s.CeilingAngle); };
	auto floorOffsets = [](const FSector &s) {
		return std::to_string(s.FloorXOffset) + " " + std::to_string(s.FloorYOffset);
	};
	auto ceilingOffsets = [](const FSector &s) {
		return std::to_string(s.CeilingXOffset) + " " + std::to_string(s.CeilingYOffset);
	};
	auto floorScales = [](const FSector &s) {
		return std::to_string(s.FloorXScale) + " " + std::to_string(s.FloorYScale);
	};
	auto ceilingScales = [](const FSector &s) {
		return std::to_string(s.CeilingXScale) + " " + std::to_string(s.CeilingYScale);
	};
	auto gravity = [](const FSector &s) {
		char text[32];
		snprintf(text, sizeof(text), "%.6f", double(s.GravityFactor));
		return std::string(text);
	};
	auto damage = [](const FSector &s) {
		return std::to_string(s.DamageAmount) + " " + std::to_string(s.DamageCode);
	};
	auto sequence = [](const FSector &s) { return std::to_string(s.SoundSequence); };
	const Case cases[] = {
		{"rotation", 185, {TagAB, 90, -45}, 1, angles, "1073741760 3758096416"},
		{"rotation wraps", 185, {TagAB, INT_MAX, INT_MIN}, 1, angles, "4283036832 0"},
		{"floor panning", 187, {TagAB, 1, 50, -2, 25}, 1, floorOffsets, "98286 -114697"},
		{"ceiling panning wraps", 186, {TagAB, INT_MAX, INT_MAX, INT_MIN, INT_MIN}, 1, ceilingOffsets,
		 "2147417457 -2147483648"},
		{"floor scale (2, 0) x only", 189, {TagAB, 2, 0, 0, 0}, 1, floorScales, "32768 65536"},
		{"ceiling scale of a hundredth part", 188, {TagAB, 0, 50, 4, 0}, 1, ceilingScales, "131144 16384"},
		{"raw ceiling scale 1", 170, {TagAB, 1, 0}, 1, ceilingScales, "2147483647 65536"},
		{"raw ceiling scale -2", 170, {TagAB, -2, 3}, 1, ceilingScales, "-2147483648 1431655765"},
		{"raw floor scale -3", 171, {TagAB, 0, -3}, 1, floorScales, "65536 -1431655765"},
		{"raw floor scale extremes", 171, {TagAB, INT_MIN, INT_MAX}, 1, floorScales, "-2 2"},
		{"gravity 1.99", 216, {TagAB, 1, 150}, 1, gravity, "1.990000"},
		{"gravity 2.05", 216, {TagAB, 2, 5}, 1, gravity, "2.050000"},
		{"gravity below zero", 216, {TagAB, -1, -50}, 1, gravity, "-1.500000"},
		{"damage in 16 bits", 214, {TagAB, 70000, -1}, 1, damage, "4464 -1"},
		{"damage of code 13", 214, {TagAB, 20, 13}, 1, damage, "20 13"},
		{"sound sequence", 140, {TagAB, 7}, 1, sequence, "7"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FPropertyLevel level;
		for (FSector *sector : {&FPropertyLevel::A(), &FPropertyLevel::B(), &FPropertyLevel::C()})
		{
			sector->FloorXScale = sector->FloorYScale = FRACUNIT;
			sector->CeilingXScale = sector->CeilingYScale = FRACUNIT;
			sector->GravityFactor = 1.0f;
			sector->SoundSequence = -1;
		}
		const std::string before = c.Read(FPropertyLevel::C());
		EXPECT_EQ(RunSpecial(c.Special, c.Args), c.Result);
		EXPECT_EQ(c.Read(FPropertyLevel::A()), c.Want);
		EXPECT_EQ(c.Read(FPropertyLevel::B()), c.Want);
		EXPECT_EQ(c.Read(FPropertyLevel::C()), before);
	}
}

// The sound sequence answers whether the tag found a sector; tag 0 never
// does. Colour and fade records are the shared ones of the new values.
TEST(PropertySpecialTable, SoundSequenceResultsAndColourRecords)
{
	FPropertyLevel level;
	EXPECT_EQ(RunSpecial(140, {0, 3}), 0);
	EXPECT_EQ(RunSpecial(140, {9, 3}), 0);
	EXPECT_EQ(RunSpecial(140, {TagC, 3}), 1);
	EXPECT_EQ(FPropertyLevel::C().SoundSequence, 3);

	const std::string palette = BuildPlaypalLump({BuildCubeGreyPalette()});
	V_SetGamePalette(reinterpret_cast<const uint8_t *>(palette.data()));
	FPropertyLevel::A().ColorMap = FPropertyLevel::B().ColorMap = FPropertyLevel::C().ColorMap =
		GetSpecialLights(0xFFFFFF, 0, 0);
	EXPECT_EQ(RunSpecial(212, {TagAB, 0x10, 0x20, 0x1FF, 50}), 1);
	EXPECT_EQ(RunSpecial(213, {TagAB, 1, 2, 3}), 1);
	for (FSector *sector : {&FPropertyLevel::A(), &FPropertyLevel::B()})
		EXPECT_EQ(sector->ColorMap, GetSpecialLights(0x1020FF, 0x010203, 50));
	EXPECT_EQ(FPropertyLevel::C().ColorMap, GetSpecialLights(0xFFFFFF, 0, 0));
}

// The flat scroller setter: a first call creates one scroller per tagged
// sector, a later one changes them (0, 0 keeps them, stopped) and creates
// none; a zero speed with none there creates nothing.
TEST(PropertySpecialTable, FlatScrollerSetterUpdatesStopsAndCreates)
{
	FPropertyLevel level;
	const std::string a = std::to_string(SectorIndex(FPropertyLevel::A()));
	const std::string b = std::to_string(SectorIndex(FPropertyLevel::B()));
	EXPECT_EQ(RunSpecial(223, {TagAB, 0, 0, 0}), 1);
	EXPECT_TRUE(ScrollerList().empty());

	// Mode 0: the flats scroll against x; nothing carries.
	EXPECT_EQ(RunSpecial(223, {TagAB, 2, -3, 0}), 1);
	EXPECT_EQ(ScrollerList(), (std::vector<std::string>{"1 " + a + " -4096,-6144", "1 " + b + " -4096,-6144"}));
	// Mode 1: the flat scrollers stop and stay; carrying ones are made.
	EXPECT_EQ(RunSpecial(223, {TagAB, 2, -3, 1}), 1);
	EXPECT_EQ(ScrollerList(), (std::vector<std::string>{"1 " + a + " 0,0", "1 " + b + " 0,0",
		"3 " + a + " 4096,-6144", "3 " + b + " 4096,-6144"}));
	// Mode 2 does both, with the existing scrollers.
	EXPECT_EQ(RunSpecial(223, {TagAB, 1, 1, 2}), 1);
	EXPECT_EQ(ScrollerList(), (std::vector<std::string>{"1 " + a + " -2048,2048", "1 " + b + " -2048,2048",
		"3 " + a + " 2048,2048", "3 " + b + " 2048,2048"}));
	// The ceiling has scrollers of its own kind; extremes wrap.
	EXPECT_EQ(RunSpecial(224, {TagC, INT_MIN, INT_MAX}), 1);
	const std::string c = std::to_string(SectorIndex(FPropertyLevel::C()));
	EXPECT_EQ(ScrollerList().back(), "2 " + c + " 0,-2048");
	EXPECT_TRUE(P_RememberedAffectees().empty());
}

// The wall-scroll rule: the id's sign picks the sides, a second call changes
// the scrollers it made, (0, 0) destroys them, id 0 does nothing and an id no
// line can carry matches none.
TEST(PropertySpecialTable, WallScrollRuleOnFrontAndBackSides)
{
	FPropertyLevel level;
	const FLine &shared = FPropertyLevel::Shared();
	const FLine &lone = FPropertyLevel::Lone();
	const std::string sharedFront = std::to_string(shared.SideFront);
	const std::string sharedBack = std::to_string(shared.SideBack);
	const std::string loneFront = std::to_string(lone.SideFront);

	EXPECT_EQ(RunSpecial(221, {LineId, 3, 1, 0, 2}), 1);
	EXPECT_EQ(SortedScrollerList(), Sorted({"0 " + sharedFront + " 2048,2048", "0 " + loneFront + " 2048,2048"}));
	EXPECT_EQ(RunSpecial(221, {LineId, 0, 1, 1, 0}), 1);
	EXPECT_EQ(SortedScrollerList(),
		Sorted({"0 " + sharedFront + " -1024,-1024", "0 " + loneFront + " -1024,-1024"}));
	// The back sides: only the shared line has one.
	EXPECT_EQ(RunSpecial(221, {-LineId, 1, 0, 0, 0}), 1);
	EXPECT_EQ(ScrollerList().size(), 3u);
	EXPECT_EQ(ScrollerList().back(), "0 " + sharedBack + " 1024,0");

	EXPECT_EQ(RunSpecial(221, {0, 1, 0, 0, 0}), 0);
	EXPECT_EQ(RunSpecial(221, {INT_MIN, 1, 0, 0, 0}), 1);
	EXPECT_EQ(RunSpecial(221, {70000, 1, 0, 0, 0}), 1);
	EXPECT_EQ(ScrollerList().size(), 3u);

	// Stopping the fronts destroys their scrollers and keeps the back's.
	EXPECT_EQ(RunSpecial(221, {LineId, 4, 4, 9, 9}), 1);
	EXPECT_EQ(ScrollerList(), std::vector<std::string>{"0 " + sharedBack + " 1024,0"});
	EXPECT_TRUE(P_RememberedAffectees().empty());
}

// Translucency: the alpha's low byte on every line of the id, the additive
// bit on both sides, and for an unknown type one message per line.
TEST(PropertySpecialTable, TranslucentLineSidesAndMessages)
{
	FPropertyLevel level;
	FLine &shared = FPropertyLevel::Shared();
	FLine &lone = FPropertyLevel::Lone();
	EXPECT_EQ(RunSpecial(208, {LineId, 0x180, 1}), 1);
	for (const FLine *line : {&shared, &lone})
		EXPECT_EQ(line->Alpha, 0x80);
	EXPECT_TRUE(FPropertyLevel::Side(shared.SideFront).Flags & WALLF_AddTrans);
	EXPECT_TRUE(FPropertyLevel::Side(shared.SideBack).Flags & WALLF_AddTrans);
	EXPECT_TRUE(FPropertyLevel::Side(lone.SideFront).Flags & WALLF_AddTrans);

	FOutputCapture output(1);
	EXPECT_EQ(RunSpecial(208, {LineId, 10, 2}), 1);
	EXPECT_EQ(CountOf(output.Finish(), "Unknown translucency type used with TranslucentLine\n"), 2);
	EXPECT_EQ(shared.Alpha, 10);
	EXPECT_TRUE(FPropertyLevel::Side(shared.SideBack).Flags & WALLF_AddTrans);

	EXPECT_EQ(RunSpecial(208, {LineId, 255, 0}), 1);
	EXPECT_FALSE(FPropertyLevel::Side(shared.SideFront).Flags & WALLF_AddTrans);
	EXPECT_FALSE(FPropertyLevel::Side(shared.SideBack).Flags & WALLF_AddTrans);
	EXPECT_FALSE(FPropertyLevel::Side(lone.SideFront).Flags & WALLF_AddTrans);
}

// An alignment of an id no line carries is an error that names the id.
TEST(PropertySpecialTable, AlignmentOfAnUndefinedLineIdIsAnError)
{
	FPropertyLevel level;
	struct
	{
		int32_t Special;
		int32_t Id;
		const char *Message;
	} const cases[] = {{183, 77, "Sector_AlignCeiling: Lineid 77 is undefined"},
	                   {184, INT_MIN, "Sector_AlignFloor: Lineid -2147483648 is undefined"}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Special);
		try
		{
			RunSpecial(c.Special, {c.Id, 0});
			ADD_FAILURE() << "no error";
		}
		catch (const CRecoverableError &error)
		{
			EXPECT_STREQ(error.GetMessage(), c.Message);
		}
	}
}

// A force field goes from the two-sided lines of special 33 in the tagged
// sectors, both sides losing their middle texture; other lines stay.
TEST(PropertySpecialTable, ClearForceFieldOnlyTakesTwoSidedFields)
{
	FPropertyLevel level;
	FLine &shared = FPropertyLevel::Shared();
	FLine &lone = FPropertyLevel::Lone();
	for (FLine *line : {&shared, &lone})
	{
		line->Special = 33;
		line->Flags |= LF_Blocking | LF_BlockEverything;
		FPropertyLevel::Side(line->SideFront).MidTexture = 9;
	}
	FPropertyLevel::Side(shared.SideBack).MidTexture = 9;

	EXPECT_EQ(RunSpecial(34, {9}), 0);
	EXPECT_EQ(RunSpecial(34, {TagC}), 1);
	EXPECT_EQ(lone.Special, 33);
	EXPECT_EQ(FPropertyLevel::Side(lone.SideFront).MidTexture, 9);

	EXPECT_EQ(RunSpecial(34, {TagAB}), 1);
	EXPECT_EQ(shared.Special, 0);
	EXPECT_EQ(shared.Flags & (LF_Blocking | LF_BlockEverything), 0u);
	EXPECT_EQ(FPropertyLevel::Side(shared.SideFront).MidTexture, 0);
	EXPECT_EQ(FPropertyLevel::Side(shared.SideBack).MidTexture, 0);
}

// Wind and current from a line, or asking for the line's vector, do nothing
// and leave the special in place; friction comes from anywhere.
TEST(PropertySpecialTable, WindAndCurrentOnlyFromScriptsFrictionFromAnywhere)
{
	FPropertyLevel level;
	FLine &shared = FPropertyLevel::Shared();
	for (int32_t special : {218, 220})
	{
		SCOPED_TRACE(special);
		EXPECT_EQ(RunSpecial(special, {TagAB, 10, 64, 0}, &shared), 0);
		EXPECT_EQ(RunSpecial(special, {TagAB, 10, 64, 1}), 0);
		EXPECT_EQ(RunSpecial(special, {TagAB, 10, 64, 0}), 1);
	}
	// Friction from a script marks the sectors it changes.
	EXPECT_EQ(RunSpecial(219, {TagAB, 50}), 1);
	for (FSector *sector : {&FPropertyLevel::A(), &FPropertyLevel::B()})
	{
		EXPECT_EQ(sector->Friction, P_FrictionOfAmount(50).Friction);
		EXPECT_TRUE(sector->Special & FRICTION_MASK);
	}
	EXPECT_FALSE(FPropertyLevel::C().Special & FRICTION_MASK);
}

namespace
{
struct FGlassCase
{
	const char *Name;
	bool JunkClass;
	int32_t JunkHealth;
	FSwitchAnswer Front, Back;
	bool NoDebris;
	bool WithActivator;
	int Junk;   // pieces made, five draws each
	int Draws;  // of the glass stream
};

// How many draws took the stream from one seed to the other (-1: more than
// a hundred).
int DrawsBetween(uint32_t from, uint32_t to)
{
	for (int draws = 0; draws <= 100; ++draws)
	{
		if (from == to)
			return draws;
		from = from * 1664525u + 221297u;
	}
	return -1;
}
}  // namespace

// Breaking glass: the line stops blocking and loses its special whatever the
// switches answer; debris only when a side changed, the class exists and
// debris is wanted, on the floor 24 up, in the first states the draw can
// reach (health 2: the first two; no health counts as 1: the first).
TEST(PropertySpecialTable, GlassBreaksWithAndWithoutDebris)
{
	const FGlassCase cases[] = {
		{"no side changes", true, 2, {}, {}, false, true, 0, 0},
		{"the front changes", true, 2, {true, false}, {}, false, true, 7, 35},
		{"the back changes, no debris", true, 2, {}, {true, false}, true, true, 0, 0},
		{"without a debris class", false, 2, {true, false}, {}, false, true, 0, 0},
		{"debris of no health", true, 0, {false, false}, {true, false}, false, true, 7, 35},
	};
	for (const FGlassCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FPropertyLevel level;
		level.Fixture.UseClass(ShardInfo);
		level.Fixture.UseClass(FrailShardInfo);
		const unsigned classCount = FObjectClass::AllClasses().Size();
		level.Fixture.State.OnExit([classCount] { FObjectClass::RemoveDerivedClassesSince(classCount); });
		FObjectClass *junkClass = nullptr;
		if (c.JunkClass)
		{
			FObjectClass &base = c.JunkHealth > 0 ? AGlassShardBase::StaticClass : AGlassShardFrail::StaticClass;
			junkClass = base.DeriveClass(FNameRef("GlassJunk"), base.Size);
		}

		FLine &line = FPropertyLevel::Shared();
		line.Special = 49;
		line.Flags |= LF_Blocking | LF_BlockEverything;
		FFlowRecordingScope flow;
		FlowRecorder.Switches[&FPropertyLevel::Side(line.SideFront)] = c.Front;
		FlowRecorder.Switches[&FPropertyLevel::Side(line.SideBack)] = c.Back;
		FRandomStream *stream = FRandomStream::FindStream("GlassBreak");
		const uint32_t seedBefore = stream->GetSeed();
		FOutputCapture quiet(1);
		EXPECT_EQ(RunSpecial(49, {c.NoDebris ? 1 : 0}, &line), 0);
		quiet.Finish();
		EXPECT_EQ(line.Special, 0);
		EXPECT_EQ(line.Flags & (LF_Blocking | LF_BlockEverything), 0u);
		EXPECT_EQ(FlowRecorder.Calls, (std::vector<std::string>{"flip special 0", "flip special 0"}));
		EXPECT_EQ(DrawsBetween(seedBefore, stream->GetSeed()), c.Draws);

		int junk = 0;
		if (junkClass != nullptr)
		{
			FThinkerWalker walker(junkClass, MAX_STATNUM + 1);
			for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
			{
				const AActor *piece = static_cast<AActor *>(thinker);
				++junk;
				EXPECT_EQ(piece->Z, Units(24));
				const int reach = c.JunkHealth <= 0 ? 1 : c.JunkHealth;
				EXPECT_GE(piece->curstate, &ShardStates[0]);
				EXPECT_LT(piece->curstate, &ShardStates[reach]);
				EXPECT_EQ(piece->MomZ & 0xFFFF, 0);
				EXPECT_LE(piece->MomZ, Units(7));
				EXPECT_GE(piece->statetics, 10);
			}
		}
		EXPECT_EQ(junk, c.Junk);
	}
}

// A quest pane rewards whoever broke it, else the first player's body, with
// the quest item and the two upgrades; a class that does not exist is
// skipped, and with no one to reward nothing is given.
TEST(PropertySpecialTable, GlassOfAQuestPaneRewardsItsBreaker)
{
	struct
	{
		const char *Name;
		bool ByActivator;
		bool SecondPlayer;  // in the game, its body the one rewarded without activator
		bool Rewarded;
	} const cases[] = {
		{"by the activator", true, false, true},
		{"by a script", false, true, true},
		{"by a script with no player", false, false, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FPropertyLevel level;
		level.Fixture.UseClass(AInventoryClassInfo);
		const unsigned classCount = FObjectClass::AllClasses().Size();
		level.Fixture.State.OnExit([classCount] { FObjectClass::RemoveDerivedClassesSince(classCount); });
		// The upgrades of the second game are not defined here.
		FObjectClass *quest =
			AInventory::StaticClass.DeriveClass(FNameRef("QuestItem29"), AInventory::StaticClass.Size);
		APlayerPawn *body = level.Fixture.Spawn<APlayerPawn>(64, 64);
		if (c.SecondPlayer)
		{
			body->playerrecord = &G_Players[1];
			G_Players[1].body = body;
			G_PlayerInGame[1] = 1;
		}
		FLine &line = FPropertyLevel::Shared();
		line.Special = 49;
		FFlowRecordingScope flow;
		FlowRecorder.Switches[&FPropertyLevel::Side(line.SideBack)] = {true, true};
		EXPECT_EQ(RunSpecial(49, {1}, &line, c.ByActivator ? body : nullptr), 0);
		EXPECT_EQ(line.Special, 0);
		EXPECT_EQ(body->FindInventory(quest) != nullptr, c.Rewarded);
	}
}
