// The actor tic: scrolling and currents, the step count of a move, missile
// contact, landing, gravity, water, floating bobs, vertical drag, fades and
// standing on other actors.
#include "play/actors/p_actortic.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/m_fixed.h"
#include "game/d_gameflags.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/movement_support.h"
#include "tests/play/actors/recorders.h"

namespace
{
int LogCount(const std::string &line)
{
	int count = 0;
	for (const std::string &entry : PlayRecorder.Log)
		count += entry == line;
	return count;
}

template <typename T>
T *Ticking(T *actor)
{
	GiveRestingState(actor);
	return actor;
}

int SectorIndex(double x, double y)
{
	return int(&FLevelFixture::SectorAt(x, y) - Level.Sectors.begin());
}

void Scroll(double x, double y, fixed_t dx)
{
	const int index = SectorIndex(x, y);
	LevelState.AllocSectorScrolls(index);
	LevelState.SectorScrolls[2 * index] = dx;
}

constexpr fixed_t Friction = 0xE800;
}  // namespace

// Currents push players' bodies only; a push up to 2/3 of a unit moves the
// body without touching its momentum, a stronger one feeds 3/32 of itself
// into the momentum. Scrollers of two sectors are averaged unless the old
// scrolling sums them.
TEST(ActorTic, ScrollsAndCurrents)
{
	struct FScrollCase
	{
		const char *Name;
		bool Player;
		double X;
		std::function<void()> Setup;
		double MovedX, MovedY;
		fixed_t MomX, MomY;  // after friction
	};
	const FScrollCase cases[] = {
	    {"a player on special 84", true, 128, [] { FLevelFixture::SectorAt(128, 128).Special = 84; }, 0.375, 0,
	     FixedMul(0x6000, Friction), 0},
	    {"a monster on special 84", false, 128, [] { FLevelFixture::SectorAt(128, 128).Special = 84; }, 0, 0, 0, 0},
	    {"a player on special 201", true, 128, [] { FLevelFixture::SectorAt(128, 128).Special = 201; }, 0, 0.5, 0,
	     0},
	    {"a monster on two scrollers", false, 0,
	     [] {
		     Scroll(128, 128, 2 * FRACUNIT);
		     Scroll(-128, 128, 2 * FRACUNIT);
	     },
	     0.1875, 0, FixedMul(0x3000, Friction), 0},
	    {"the same with the old scrolling", false, 0,
	     [] {
		     EffectiveCompatFlags |= 0x8000;
		     Scroll(128, 128, 2 * FRACUNIT);
		     Scroll(-128, 128, 2 * FRACUNIT);
	     },
	     0.375, 0, FixedMul(0x6000, Friction), 0},
	};
	for (const FScrollCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		level.State.Keep(EffectiveCompatFlags);
		// The scroll amounts go with the level state the fixture puts back.
		level.State.OnExit([] {
			delete[] LevelState.SectorScrolls;
			LevelState.SectorScrolls = nullptr;
		});
		c.Setup();
		AActor *actor = c.Player ? static_cast<AActor *>(level.SpawnPlayer(c.X, 128))
		                         : level.Spawn<ALevelWalker>(c.X, 128);
		Ticking(actor)->Tick();
		EXPECT_EQ(actor->X, Units(c.X + c.MovedX));
		EXPECT_EQ(actor->Y, Units(128 + c.MovedY));
		EXPECT_EQ(actor->MomX, c.MomX);
		EXPECT_EQ(actor->MomY, c.MomY);
	}
}

// Each successful step relinks the mover once.
TEST(ActorTic, StepsOfAMove)
{
	struct
	{
		const char *Name;
		double Radius, Speed;
		int Steps;
	} cases[] = {{"radius 8 at 20", 8, 20, 3}, {"radius 1.01 at 30", 1.01, 30, MaxMoveSteps}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		AActor *walker = Ticking(level.Spawn<ALevelWalker>(64, 128));
		walker->radius = Units(c.Radius);
		walker->MomX = Units(c.Speed);
		FMoveRecording recording;
		walker->Tick();
		EXPECT_EQ(LogCount("unlink thing"), c.Steps);
		EXPECT_EQ(walker->X, Units(64 + c.Speed));
	}
}

TEST(ActorTic, MissileIntoAHorizonLineVanishes)
{
	FMoveLevel level;
	FLevelFixture::LineBetween(-256, 0, -256, 256).Special = 9;
	AActor *missile = Ticking(level.Spawn<ALevelMissile>(-240, 128, Units(20)));
	missile->MomX = Units(-20);
	missile->Tick();
	EXPECT_NE(missile->ObjectFlags & OF_PendingDestroy, 0u);
}

TEST(ActorTic, MonsterFallingDamage)
{
	for (const bool deadly : {false, true})
	{
		SCOPED_TRACE(deadly ? "monsterfallingdamage" : "no falling damage");
		FMoveLevel level;
		if (deadly)
			LevelState.Flags2 |= LEVEL2_MonsterFallingDamage;
		AActor *walker = Ticking(level.Spawn<ALevelWalker>(128, 128, Units(20)));
		walker->MomZ = -Units(23.5);
		FMoveRecording recording;
		walker->Tick();
		EXPECT_EQ(LogCount("damage 1000000 Falling"), deadly ? 1 : 0);
		EXPECT_EQ(walker->Z, 0);
		EXPECT_EQ(walker->MomZ, 0);
	}
}

// One tic of fall from rest: the gravity step in single precision, widened
// to double at the end; in deep water a corpse and a player without a
// movement key sink at their own speeds.
TEST(ActorTic, GravityAndSinking)
{
	struct
	{
		const char *Name;
		float LevelGravity, SectorFactor;
		uint8_t WaterLevel;
		bool Corpse, Player;
		fixed_t MomZ;  // before the water's friction
	} cases[] = {
	    {"gravity 800", 800, 1, 0, false, false, -FRACUNIT},
	    {"a sector factor of 0.5", 800, 0.5f, 0, false, false, -FRACUNIT / 2},
	    {"sv_gravity nan", NAN, 1, 0, false, false, 0},
	    {"sv_gravity 1e30", 1e30f, 1, 0, false, false, INT32_MIN + 1},
	    {"a corpse in deep water", 800, 1, 2, true, false, -0x2AAA},
	    {"a player in deep water", 800, 1, 2, false, true, -FRACUNIT / 2},
	    {"a player in deep water, slow gravity", 800, 0.25f, 2, false, true, -(FRACUNIT / 4) >> 3},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		const float savedGravity = sv_gravity;
		level.State.OnExit([savedGravity] { sv_gravity = savedGravity; });
		ASSERT_NE(sv_gravity.GetCallback(), nullptr);
		sv_gravity = c.LevelGravity;
		sv_gravity.GetCallback()(sv_gravity);  // callbacks are off in the tests
		FSector &sector = FLevelFixture::SectorAt(128, 128);
		sector.GravityFactor = c.SectorFactor;
		AActor *actor = c.Player ? static_cast<AActor *>(level.SpawnPlayer(128, 128)) : level.Spawn<ALevelWalker>(128, 128);
		actor->Z = Units(64);
		actor->WaterLevel = c.WaterLevel;
		if (c.Corpse)
			actor->flagword1 |= AActor::MF_CORPSE;
		P_MoveVertically(actor);
		const fixed_t expected = c.WaterLevel > 0 ? FixedMul(c.MomZ, sector.Friction) : c.MomZ;
		EXPECT_EQ(actor->MomZ, c.MomZ == INT32_MIN + 1 ? fixed_t(INT32_MIN + 1) : expected);
	}
}

// Over a whole cycle of the bob a floater comes back to where it started.
TEST(ActorTic, FloatBobComesBack)
{
	FMoveLevel level;
	AActor *floater = Ticking(level.Spawn<AMoveFloater>(128, 128, Units(40)));
	const fixed_t start = floater->Z;
	bool moved = false;
	for (int tic = 0; tic < BobPhases; ++tic)
	{
		++LevelState.LevelTime;
		floater->Tick();
		moved |= floater->Z != start;
	}
	EXPECT_TRUE(moved);
	EXPECT_EQ(floater->Z, start);
}

TEST(ActorTic, VerticalDragAndFades)
{
	FMoveLevel level;
	AActor *skull = Ticking(level.Spawn<ALevelSkull>(64, 64, Units(40)));
	skull->flagword4 |= AActor::MF4_VERTICALDRAG;
	skull->MomZ = 2 * FRACUNIT;
	skull->Tick();
	EXPECT_EQ(skull->MomZ, FixedMul(2 * FRACUNIT, 0xE800));
	skull->MomZ = 0x3FFF;
	skull->Tick();
	EXPECT_EQ(skull->MomZ, 0);
	EXPECT_EQ(skull->flagword4 & AActor::MF4_VERTICALDRAG, 0u);

	struct
	{
		const char *Name;
		bool Pulse;
		fixed_t Alpha;
		int8_t FadeDir;
		fixed_t ExpectAlpha;
		int8_t ExpectDir;
	} fades[] = {
	    {"a pulse fades out", true, FRACUNIT, 0, FRACUNIT - 0x800, 0},
	    {"and turns at the bottom", true, 0x4800, -1, 0x4000, 1},
	    {"and at the top", true, FRACUNIT - 0x800, 1, FRACUNIT, -1},
	    {"stealth fades in", false, FRACUNIT - 100, 1, FRACUNIT, 0},
	    {"and out", false, 1000, -1, 0, 0},
	    {"and out by its step", false, FRACUNIT, -1, FRACUNIT - 2808, -1},
	};
	for (const auto &c : fades)
	{
		SCOPED_TRACE(c.Name);
		AActor *ghost = Ticking(level.Spawn<AMoveFloater>(192, 192, Units(40)));
		ghost->flagword2 &= ~AActor::MF2_FLOATBOB;
		if (c.Pulse)
			ghost->effectbits |= 0x40;
		else
			ghost->flagword1 |= AActor::MF_STEALTH;
		ghost->alpha = c.Alpha;
		ghost->fadedir = c.FadeDir;
		ghost->Tick();
		EXPECT_EQ(ghost->alpha, c.ExpectAlpha);
		EXPECT_EQ(ghost->fadedir, c.ExpectDir);
	}
}

// A player who walks into a crate's box stands on it: the body rises onto
// the crate's top, and the eyes dip by the step and come back.
TEST(ActorTic, StandingOnAnotherActor)
{
	FMoveLevel level;
	level.Spawn<ALevelCrate>(140, 128);
	AMovePawn *body = Ticking(level.SpawnPlayer(100, 128));
	body->MomX = Units(15);
	body->Tick();
	EXPECT_EQ(body->X, Units(115));
	EXPECT_EQ(body->Z, Units(20));
	EXPECT_NE(body->flagword2 & AActor::MF2_ONACTOR, 0u);
	EXPECT_EQ(G_Players[0].eyeHeight, Units(21));
	EXPECT_EQ(G_Players[0].eyeHeightSpeed, Units(2.5));

	AActor *stacker = Ticking(level.Spawn<AMoveStacker>(140, 200, Units(22)));
	level.Spawn<ALevelCrate>(140, 200);
	stacker->MomZ = -Units(4);
	stacker->Tick();
	EXPECT_EQ(stacker->Z, Units(20));
	EXPECT_EQ(stacker->MomZ, 0);
	EXPECT_NE(stacker->flagword2 & AActor::MF2_ONACTOR, 0u);
}

namespace
{
// A's floor and ceiling as seen through a height transfer: the transfer
// sector is C, whose planes are put at the heights given.
FSector &TransferInto(double floor, double ceiling, uint16_t flags)
{
	FSector &own = FLevelFixture::SectorAt(128, 128);
	FSector &heights = FLevelFixture::SectorAt(448, 128);
	heights.FloorPlane = {0, 0, FRACUNIT, -Units(floor), FRACUNIT};
	heights.CeilingPlane = {0, 0, -FRACUNIT, Units(ceiling), -FRACUNIT};
	heights.MoreFlags = flags;
	own.HeightSector = &heights;
	return own;
}
}  // namespace

// A walker (56 high, eyes at 28) in A under a transfer whose fake floor is
// at 49 and fake ceiling at 100.
TEST(ActorTic, TransferTriggers)
{
	struct
	{
		const char *Name;
		double OldZ, Z;
		uint16_t Flags;
		std::vector<uint32_t> Events;
	} cases[] = {
	    {"feet through the fake floor", 60, 40, 0, {SECSPAC_HitFakeFloor}},
	    {"eyes below the fake floor", 40, 10, 0, {SECSPAC_EyesDive}},
	    {"eyes above it again", 10, 40, 0, {SECSPAC_EyesSurface}},
	    {"eyes above the fake ceiling", 60, 80, 0, {SECSPAC_EyesAboveC}},
	    {"not with a fake floor only", 60, 80, SECF_FakeFloorOnly, {}},
	    {"eyes below the fake ceiling", 80, 60, 0, {SECSPAC_EyesBelowC}},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		FSector &own = TransferInto(49, 100, c.Flags);
		level.AttachAction(own);
		FMoveRecording recording;
		AActor *walker = level.Spawn<ALevelWalker>(128, 128, Units(c.Z));
		P_CheckTransferTriggers(walker, Units(c.OldZ), false);
		EXPECT_EQ(AMoveSectorAction::Events, c.Events);
	}
}

TEST(ActorTic, WaterLevels)
{
	struct
	{
		const char *Name;
		double Floor;  // of the transfer; -1 none
		uint16_t OwnFlags, TransferFlags;
		double Z;
		uint8_t Level;
	} cases[] = {
	    {"above the water", 49, 0, SECF_UnderWater, 60, 0},
	    {"feet in it", 49, 0, SECF_UnderWater, 30, 1},
	    {"waist deep", 49, 0, SECF_UnderWater, 10, 2},
	    {"under it", 100, 0, SECF_UnderWater, 10, 3},
	    {"a transfer without swimmable water", 100, 0, 0, 10, 0},
	    {"an ignored transfer", 100, 0, SECF_UnderWater | SECF_IgnoreHeightSec, 10, 0},
	    {"a sector all under water", -1, SECF_UnderWater, 0, 10, 3},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoveLevel level;
		if (c.Floor >= 0)
			TransferInto(c.Floor, 128, c.TransferFlags);
		FLevelFixture::SectorAt(128, 128).MoreFlags = c.OwnFlags;
		AActor *walker = level.Spawn<ALevelWalker>(128, 128, Units(c.Z));
		walker->UpdateWaterLevel(walker->Z, false);
		EXPECT_EQ(walker->WaterLevel, c.Level);
	}
}

// Wind sectors push WINDTHRUST things by their strength toward their side.
TEST(ActorTic, Wind)
{
	struct
	{
		uint16_t Special;
		fixed_t DX, DY;
	} cases[] = {{40, 10240, 0}, {44, 0, 20480}, {48, 0, -51200}, {49, -10240, 0}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Special);
		FMoveLevel level;
		FLevelFixture::SectorAt(128, 128).Special = c.Special;
		AActor *walker = Ticking(level.Spawn<ALevelWalker>(128, 128));
		walker->flagword2 |= AActor::MF2_WINDTHRUST;
		walker->Tick();
		EXPECT_EQ(walker->X, Units(128) + c.DX);
		EXPECT_EQ(walker->Y, Units(128) + c.DY);
		EXPECT_EQ(walker->MomX, FixedMul(c.DX, Friction));
		EXPECT_EQ(walker->MomY, FixedMul(c.DY, Friction));
	}
}
