// Pushers and sector friction: wind and current over the things of a sector,
// with and without a water surface; point pushers and pullers by distance
// and sight; the setter of a tag's wind; the friction of an amount.
#include "play/world/p_pusher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/m_fixed.h"
#include "game/g_gamevars.h"
#include "maps/p_level.h"
#include "play/actors/p_player.h"
#include "play/world/p_scroll.h"
#include "tests/play/world/scroll_rooms.h"

namespace
{
struct FMomentum
{
	fixed_t X, Y;
	bool operator==(const FMomentum &) const = default;
};

std::ostream &operator<<(std::ostream &out, const FMomentum &m)
{
	return out << "(" << m.X << ", " << m.Y << ")";
}

FMomentum MomentumOf(const AActor *thing)
{
	return {thing->MomX, thing->MomY};
}

// Ticks the pusher once with the thing at rest.
FMomentum PushOnce(DPusher *pusher, AActor *thing)
{
	thing->MomX = thing->MomY = 0;
	pusher->Tick();
	return MomentumOf(thing);
}

void UsePoolWater()
{
	Level.Sectors[ScrollPool].HeightSector = &Level.Sectors[ScrollWater];
}

constexpr fixed_t HalfUnit = FRACUNIT / 2, QuarterUnit = FRACUNIT / 4;
}  // namespace

// Wind of 64 at angle 0: half a unit a tic in the air, a quarter on the
// floor; current only on the floor.
TEST(Pusher, WindAndCurrentWithoutWater)
{
	struct FCase
	{
		EPushKind Kind;
		double Z;
		FMomentum Push;
	} cases[] = {
		{PUSH_Wind, 40, {HalfUnit, 0}},
		{PUSH_Wind, 0, {QuarterUnit, 0}},
		{PUSH_Current, 40, {0, 0}},
		{PUSH_Current, 0, {HalfUnit, 0}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.Kind) + " at " + std::to_string(c.Z));
		FScrollLevel level(ScrollRoomsMap());
		AActor *thing = level.SpawnWindy(64, 128, Units(c.Z));
		auto *pusher = new DPusher(c.Kind, nullptr, 64, 0, nullptr, ScrollRoom);
		EXPECT_EQ(PushOnce(pusher, thing), c.Push);
		thing->flagword2 &= ~AActor::MF2_WINDTHRUST;
		EXPECT_EQ(PushOnce(pusher, thing), (FMomentum{0, 0})) << "without WINDTHRUST";
	}
}

// Under a water surface (the pool's height transfer at 64) the wind reaches
// a thing above the surface fully, a player by its eyes and anything else by
// its top: half when they are at or above the surface, nothing below.
// Current reaches what is under the surface.
TEST(Pusher, WaterSurfaceDecidesTheShare)
{
	FPlayer player{};
	struct FCase
	{
		const char *Thing;
		double Z;
		double EyeZ;  // < 0: no player record
		FMomentum Wind, Current;
	} cases[] = {
		{"above the surface", 80, -1, {HalfUnit, 0}, {0, 0}},
		{"player's eyes below", 0, 40, {0, 0}, {HalfUnit, 0}},
		{"player's eyes at", 0, 64, {QuarterUnit, 0}, {HalfUnit, 0}},
		{"monster's top below", 0, -1, {0, 0}, {HalfUnit, 0}},  // 56 high
		{"monster's top above", 16, -1, {QuarterUnit, 0}, {HalfUnit, 0}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Thing);
		FScrollLevel level(ScrollRoomsMap());
		UsePoolWater();
		AActor *thing = level.SpawnWindy(128, 384, Units(c.Z));
		if (c.EyeZ >= 0)
		{
			player.eyeZ = Units(c.EyeZ);
			thing->playerrecord = &player;
		}
		auto *wind = new DPusher(PUSH_Wind, nullptr, 64, 0, nullptr, ScrollPool);
		auto *current = new DPusher(PUSH_Current, nullptr, 64, 0, nullptr, ScrollPool);
		EXPECT_EQ(PushOnce(wind, thing), c.Wind);
		EXPECT_EQ(PushOnce(current, thing), c.Current);
		// A transfer that is not used as water leaves the plain rules.
		Level.Sectors[ScrollWater].MoreFlags |= SECF_IgnoreHeightSec;
		const FMomentum plain = c.Z == 0 ? FMomentum{HalfUnit, 0} : FMomentum{0, 0};
		EXPECT_EQ(PushOnce(current, thing), plain);
		thing->playerrecord = nullptr;
	}
}

// A point pusher of 100 reaches 200 units; at 100 units it pushes by
// (100 - 50) x 256 away from the marker, a puller as much towards it; a
// thing it cannot see is left alone.
TEST(Pusher, PointPushersFallOffWithDistanceAndNeedSight)
{
	struct FCase
	{
		const char *Thing;
		bool Puller;
		double MarkerX, MarkerY, X, Y;
		FMomentum Push;
	} cases[] = {
		{"200 units east", false, 24, 128, 224, 128, {0, 0}},
		{"100 units east", false, 24, 128, 124, 128, {50 * 256, 0}},
		{"100 units north, pulled", true, 64, 128, 64, 228, {0, -50 * 256}},
		{"100 units east, pulled", true, 24, 128, 124, 128, {-50 * 256, 0}},
		{"behind the pillar", false, 100, 40, 190, 40, {0, 0}},
		{"beside the pillar", false, 100, 80, 190, 80, {55 * 256, 0}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Thing);
		FScrollLevel level(ScrollRoomsMap());
		AActor *marker = level.Spawn(c.Puller ? ATestPullMarker::StaticClass : ATestPushMarker::StaticClass,
		                             c.MarkerX, c.MarkerY);
		AActor *thing = level.SpawnWindy(c.X, c.Y);
		auto *pusher = new DPusher(PUSH_Point, nullptr, 100, 0, marker, ScrollRoom);
		EXPECT_EQ(pusher->radius, Units(200));
		const FMomentum push = PushOnce(pusher, thing);
		EXPECT_NEAR(push.X, c.Push.X, 1);
		EXPECT_NEAR(push.Y, c.Push.Y, 1);
	}
}

// Nothing is pushed with var_pushers off or in a sector without the push
// flag, and the pushers stay for when it comes back.
TEST(Pusher, SwitchedOffPushersStay)
{
	FScrollLevel level(ScrollRoomsMap());
	level.State.OnExit([saved = bool(var_pushers)] { var_pushers = saved; });
	AActor *thing = level.SpawnWindy(64, 128, Units(40));
	auto *pusher = new DPusher(PUSH_Wind, nullptr, 64, 0, nullptr, ScrollRoom);
	var_pushers = false;
	RunTic();
	EXPECT_EQ(MomentumOf(thing), (FMomentum{0, 0}));
	var_pushers = true;
	Level.Sectors[ScrollRoom].Special &= uint16_t(~PUSH_MASK);
	EXPECT_EQ(PushOnce(pusher, thing), (FMomentum{0, 0}));
	const std::vector<std::string> kept = ThinkerClasses(STAT_PUSHER);
	EXPECT_EQ(std::count(kept.begin(), kept.end(), "Pusher"), 1);
	Level.Sectors[ScrollRoom].Special |= PUSH_MASK;
	EXPECT_EQ(PushOnce(pusher, thing), (FMomentum{HalfUnit, 0}));
}

// Setting a tag's wind twice leaves one pusher per sector with the second
// strength; a current of the same tag is a pusher of its own.
TEST(Pusher, TheSetterUpdatesTheTagsPushers)
{
	FMapFixture map = ScrollRoomsMap();
	map.Map.Sectors[ScrollPool].Tag = RoomTag;
	FScrollLevel level(map);
	new DPusher(PUSH_Current, nullptr, 10, 0, nullptr, ScrollRoom);
	P_SetPushersOfTag(RoomTag, 64, 0, PUSH_Wind);
	P_SetPushersOfTag(RoomTag, 128, 64, PUSH_Wind);
	std::vector<std::string> pushers;
	FThinkerWalker walker(&DPusher::StaticClass, STAT_PUSHER);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
	{
		const auto *pusher = static_cast<const DPusher *>(thinker);
		pushers.push_back(std::to_string(pusher->kind) + " " + std::to_string(pusher->affectee) + ": " +
		                  std::to_string(pusher->xmag) + "," + std::to_string(pusher->ymag) + " of " +
		                  std::to_string(pusher->magnitude));
	}
	EXPECT_EQ(pushers, (std::vector<std::string>{"3 0: 10,0 of 10", "2 0: 0,128 of 128", "2 3: 0,128 of 128"}));
	EXPECT_TRUE(P_RememberedAffectees().empty());
}

// Angles keep their low 8 bits; strengths too large for the 32-bit products
// wrap as on the device, and a point's reach saturates instead of wrapping.
TEST(Pusher, OutsideStrengthsAndAnglesStayInRange)
{
	FScrollLevel level(ScrollRoomsMap());
	auto *turned = new DPusher(PUSH_Wind, nullptr, 64, 300, nullptr, ScrollRoom);
	auto *same = new DPusher(PUSH_Wind, nullptr, 64, 300 - 256, nullptr, ScrollRoom);
	EXPECT_EQ(turned->xmag, same->xmag);
	EXPECT_EQ(turned->ymag, same->ymag);
	EXPECT_NE(turned->ymag, 0);
	auto *strong = new DPusher(PUSH_Wind, nullptr, 40000, 0, nullptr, ScrollRoom);
	EXPECT_EQ(strong->xmag, int32_t(uint32_t(FRACUNIT) * 40000u) >> FRACBITS);

	AActor *marker = level.Spawn<ATestPushMarker>(64, 128);
	AActor *thing = level.SpawnWindy(164, 128);
	auto *far = new DPusher(PUSH_Point, nullptr, 20000, 0, marker, ScrollRoom);
	EXPECT_EQ(far->radius, INT32_MAX);
	EXPECT_EQ(PushOnce(far, thing).X, (20000 - 50) * 256);
}

// A savegame whose pusher has a kind or sector the level cannot have, or a
// point pusher without its marker, is refused naming the class; a good one
// comes back with its marker.
TEST(Pusher, RecordsTheLevelCannotHoldAreRefused)
{
	FScrollLevel level(ScrollRoomsMap());
	AActor *marker = level.Spawn<ATestPushMarker>(64, 128);
	auto *pusher = new DPusher(PUSH_Point, nullptr, 100, 0, marker, ScrollRoom);
	EXPECT_EQ(ThinkerRefusal(WriteThinker(pusher)), "(nothing raised)");
	struct FCase
	{
		int32_t Kind, Affectee;
		bool Source;
		const char *Message;
	} cases[] = {
		{1, ScrollRoom, true, "DPusher of kind 1"},
		{PUSH_Wind, 4, false, "DPusher of sector 4"},
		{PUSH_Point, ScrollRoom, false, "DPusher of a point without a source"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Message);
		pusher->kind = c.Kind;
		pusher->affectee = c.Affectee;
		pusher->source = c.Source ? marker : nullptr;
		EXPECT_NE(ThinkerRefusal(WriteThinker(pusher)).find(c.Message), std::string::npos);
	}
	pusher->kind = PUSH_Point;
	pusher->affectee = ScrollRoom;
	pusher->source = marker;
}

// The friction of an amount, and the flag the altering form sets.
TEST(SectorFriction, AmountsGiveFrictionAndMoveFactor)
{
	FScrollLevel level(ScrollRoomsMap());
	struct FCase
	{
		int32_t Amount;
		fixed_t Friction;
		int32_t MoveFactor;
		bool Flag;
	} cases[] = {
		{0, 0xD001, 32, true},
		{100, 0xE800, 2048, false},
		{200, 0x10000, 602, true},
		{300, 0x10000, 602, true},
		{-5, 0xCECE, 32, true},
		{150, 0xF400, 1325, true},
		{INT32_MAX, 0x10000, 602, true},
		{INT32_MIN, 0, 32, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Amount);
		for (EFrictionFlag flag : {FRICTION_KeepFlag, FRICTION_AlterFlag})
		{
			FSector &room = Level.Sectors[ScrollRoom];
			room.Special = uint16_t(flag == FRICTION_KeepFlag ? FRICTION_MASK : (c.Flag ? 0 : FRICTION_MASK));
			P_SetSectorFriction(RoomTag, c.Amount, flag);
			EXPECT_EQ(room.Friction, c.Friction);
			EXPECT_EQ(room.MoveFactor, c.MoveFactor);
			const bool expected = flag == FRICTION_KeepFlag ? true : c.Flag;
			EXPECT_EQ((room.Special & FRICTION_MASK) != 0, expected);
		}
	}
	EXPECT_EQ(Level.Sectors[ScrollPool].Friction, 0xE800) << "another tag";
}
