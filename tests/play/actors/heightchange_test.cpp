// The sector height change: things lifted by a rising floor and what stands
// on them, things left behind or carried by a lowering floor, and what no
// longer fits under a lowering ceiling: gibbed corpses, vanished items and
// crushed living things with their crush damage and blood. The planes are
// moved by hand, as a mover would, before each change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "core/dobject.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "play/actors/actor.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_heightchange.h"
#include "play/actors/p_hiteffects.h"
#include "play/actors/p_player.h"
#include "render/r_things.h"
#include "render/r_translate.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/movement_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"

// A barrel that stands on others and is pushed by them: solid, shootable,
// CANPASS, radius 10, height 32, mass 100.
class ACrushBarrel : public AActor
{
	DECLARE_OBJECT_CLASS(ACrushBarrel, AActor)
};
// What a crushed thing bleeds.
class ACrushBlood : public AActor
{
	DECLARE_OBJECT_CLASS(ACrushBlood, AActor)
};
// The parent of the gibs class the tests derive.
class ACrushGibs : public AActor
{
	DECLARE_OBJECT_CLASS(ACrushGibs, AActor)
};

DEFINE_OBJECT_CLASS(ACrushBarrel)
DEFINE_OBJECT_CLASS(ACrushBlood)
DEFINE_OBJECT_CLASS(ACrushGibs)

namespace
{
void BarrelDefaults()
{
	SetDefaultInt(DP_Radius, Units(10));
	SetDefaultInt(DP_Height, Units(32));
	SetDefaultInt(DP_Mass, 100);
	SetDefaultInt(DP_Health, 20);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
	SetDefaultInt(DP_FlagsSet2, int32_t(AActor::MF2_CANPASS));
}

void MarkerDefaults()
{
	SetDefaultInt(DP_Radius, Units(2));
	SetDefaultInt(DP_Height, Units(2));
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
}

FActorClassInfo BarrelInfo = TestClassInfo(ACrushBarrel::StaticClass, BarrelDefaults);
FActorClassInfo CrushBloodInfo = TestClassInfo(ACrushBlood::StaticClass, MarkerDefaults);
FActorClassInfo CrushGibsInfo = TestClassInfo(ACrushGibs::StaticClass, MarkerDefaults);

constexpr uint32_t WalkerBloodColor = 0x07402020;  // blood translation 7

// One room (0,0)-(256,256), floor 0, ceiling 128: the crusher room.
FMapFixture CrusherRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0)};
	return {"crusher room", rooms, MapFromPolygons(rooms, "WALL")};
}

// The crusher room and a second one east of it, (256,0)-(512,256).
FMapFixture TwoCrusherRooms()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0), TestRoom(256, 0, 512, 256, 0)};
	return {"two crusher rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

// The crusher room with the movement classes, the barrel and the blood.
class FCrusherLevel : public FMoveLevel
{
public:
	explicit FCrusherLevel(const FMapFixture &map = CrusherRoom()) : FMoveLevel(map)
	{
		for (FActorClassInfo *info : {&BarrelInfo, &CrushBloodInfo, &CrushGibsInfo})
			UseClass(*info);
		FClassMetaList &meta = ALevelWalker::StaticClass.Meta;
		meta.SetInt(ACMETA_BloodType, FNameRef("CrushBlood").GetIndex());
		meta.SetInt(ACMETA_BloodColor, int32_t(WalkerBloodColor));
		LevelState.LevelTime = 0;
		const int savedBloodType = cl_bloodtype;
		State.OnExit([savedBloodType] { cl_bloodtype = savedBloodType; });
		cl_bloodtype = 0;
	}

	FSector &Room() { return SectorAt(128, 128); }

	// Moves a plane by units (up positive) and fits the things to it.
	bool MoveFloor(double units, int32_t crush = -1)
	{
		Room().FloorPlane.D -= Units(units);
		return P_ChangeSectorHeight(&Room(), crush, Units(units), false);
	}
	bool MoveCeiling(double units, int32_t crush = -1)
	{
		Room().CeilingPlane.D += Units(units);
		return P_ChangeSectorHeight(&Room(), crush, Units(units), true);
	}
	// Sets a plane without fitting anything to it.
	void SetFloor(double height) { Room().FloorPlane.D = -Units(height); }
	void SetCeiling(double height) { Room().CeilingPlane.D = Units(height); }

	FRandomStream &Seeded(FRandomStream &stream, uint32_t seed)
	{
		const uint32_t saved = stream.GetSeed();
		State.OnExit([&stream, saved] { stream.SetSeed(saved); });
		stream.SetSeed(seed);
		return stream;
	}
};

bool Gone(const AActor *thing)
{
	return (thing->ObjectFlags & OF_PendingDestroy) != 0;
}

double ZOf(const AActor *thing)
{
	return thing->Z / 65536.0;
}

std::vector<std::string> Logged(const char *prefix)
{
	std::vector<std::string> lines;
	for (const std::string &line : PlayRecorder.Log)
	{
		if (line.rfind(prefix, 0) == 0)
			lines.push_back(line);
	}
	return lines;
}

std::vector<AActor *> LiveOf(const FObjectClass &type)
{
	std::vector<AActor *> found;
	FThinkerWalker walker(&type, MAX_STATNUM);
	while (DThinker *thinker = walker.Next())
	{
		if (!Gone(static_cast<AActor *>(thinker)))
			found.push_back(static_cast<AActor *>(thinker));
	}
	return found;
}

// The gibs class, derived once for the test program from the test parent;
// its defaults are a copy taken while the parent's are built.
FObjectClass *GibsClass()
{
	static FObjectClass *gibs = nullptr;
	if (gibs == nullptr)
		gibs = ACrushGibs::StaticClass.DeriveClass(FNameRef("RealGibs"), ACrushGibs::StaticClass.Size);
	return gibs;
}

AActor *Corpse(FCrusherLevel &level, double x)
{
	AActor *corpse = level.Spawn<ALevelWalker>(x, 128);
	corpse->flagword1 = (corpse->flagword1 & ~(AActor::MF_SOLID | AActor::MF_SHOOTABLE)) | AActor::MF_CORPSE;
	corpse->health = 0;
	return corpse;
}
}  // namespace

TEST(SectorHeightChange, StackedBarrelsAreLiftedUntilTheTopOneIsBlocked)
{
	FCrusherLevel level;
	FMoveRecording recording;
	AActor *lower = level.Spawn<ACrushBarrel>(128, 128);
	AActor *upper = level.Spawn<ACrushBarrel>(128, 128, Units(32));

	EXPECT_FALSE(level.MoveFloor(8));
	EXPECT_EQ(lower->Z, Units(8));
	EXPECT_EQ(upper->Z, Units(40) + 1);  // just above the lower one's top

	// 17 of headroom above the upper one's top: a lift of 24 hits the ceiling.
	level.SetCeiling(90);
	EXPECT_TRUE(level.MoveFloor(24, 10));
	EXPECT_EQ(lower->Z, Units(8));
	EXPECT_EQ(upper->Z, Units(40) + 1);
	// Both were crushed: the one that hit the ceiling and the one under it.
	EXPECT_EQ(Logged("damage"), (std::vector<std::string>{"damage 10 Crush", "damage 10 Crush"}));
	EXPECT_EQ(level.Room().SoundOriginZ, Units(32));
}

TEST(SectorHeightChange, CrushDamageComesEveryFourthTic)
{
	FCrusherLevel level;
	FMoveRecording recording;
	AActor *walker = level.Spawn<ALevelWalker>(128, 128);
	level.SetCeiling(50);
	std::vector<int> damagedOn;
	for (int tic = 0; tic < 10; ++tic)
	{
		LevelState.LevelTime = tic;
		PlayRecorder.Log.clear();
		// Stuck on every tic, whether or not it is damaged.
		EXPECT_TRUE(level.MoveCeiling(-1, 10)) << tic;
		if (!Logged("damage").empty())
			damagedOn.push_back(tic);
	}
	EXPECT_EQ(damagedOn, (std::vector<int>{0, 4, 8}));
	EXPECT_EQ(walker->Z, 0);
	EXPECT_EQ(LiveOf(ACrushBlood::StaticClass).size(), 3u);
}

// The blood of one crush, drawn in its order: the decal spray's angle and
// pitch from "TraceBleed", then the blood actor's two momenta from
// "DoCrunch", each a difference of two draws.
TEST(SectorHeightChange, CrushBloodDrawsInOrder)
{
	FCrusherLevel level;
	FMoveRecording recording;
	cl_bloodtype = 1;
	// The spray's own draws (its count and directions) are the blood
	// sprays' to test; here only the crush's.
	const bool splats = cl_bloodsplats;
	level.State.OnExit([splats] { cl_bloodsplats = splats; });
	cl_bloodsplats = false;
	constexpr uint32_t BleedSeed = 0x12345678, CrunchSeed = 0x9ABCDEF0;
	level.Seeded(TraceBleedRandom, BleedSeed);
	FRandomStream &crunchStream = level.Seeded(*FRandomStream::FindStream("DoCrunch"), CrunchSeed);
	level.Spawn<ALevelWalker>(128, 128);
	level.SetCeiling(50);
	EXPECT_TRUE(level.MoveCeiling(-1, 10));

	const std::vector<int> bleed = StreamDraws(BleedSeed, 2);
	const std::vector<int> crunch = StreamDraws(CrunchSeed, 4);
	const std::string decals = "blood decals 10 angle " + std::to_string(uint32_t(bleed[0]) << 24) + " pitch " +
	                           std::to_string((bleed[1] - 128) * 65536);
	EXPECT_EQ(Logged("blood decals"), std::vector<std::string>{decals});
	EXPECT_EQ(Logged("particles"), std::vector<std::string>{"particles 32 colour " + std::to_string(WalkerBloodColor)});
	const std::vector<AActor *> blood = LiveOf(ACrushBlood::StaticClass);
	ASSERT_EQ(blood.size(), 1u);
	EXPECT_EQ(blood[0]->MomX, (crunch[0] - crunch[1]) * 4096);
	EXPECT_EQ(blood[0]->MomY, (crunch[2] - crunch[3]) * 4096);
	EXPECT_EQ(blood[0]->Z, Units(28));  // the walker's middle
	EXPECT_EQ(blood[0]->translation, PackTranslationId(TRANSLATION_Blood, WalkerBloodColor >> 24));
	EXPECT_EQ(TraceBleedRandom.GetSeed(), StreamSeedAfter(BleedSeed, 2));
	EXPECT_EQ(crunchStream.GetSeed(), StreamSeedAfter(CrunchSeed, 4));
}

TEST(SectorHeightChange, BloodFollowsTheBloodType)
{
	struct FCase
	{
		int BloodType;
		size_t BloodActors;
		size_t Particles;
	};
	for (const FCase &c : {FCase{0, 1, 0}, FCase{1, 1, 1}, FCase{2, 0, 1}})
	{
		SCOPED_TRACE(c.BloodType);
		FCrusherLevel level;
		FMoveRecording recording;
		cl_bloodtype = c.BloodType;
		level.Spawn<ALevelWalker>(128, 128);
		level.SetCeiling(50);
		EXPECT_TRUE(level.MoveCeiling(-1, 10));
		EXPECT_EQ(LiveOf(ACrushBlood::StaticClass).size(), c.BloodActors);
		EXPECT_EQ(Logged("particles").size(), c.Particles);
		EXPECT_EQ(Logged("blood decals").size(), 1u);
	}
}

// A crushed thing that is not solid and shootable takes no damage and does
// not count as stuck; an item dropped by a monster vanishes.
TEST(SectorHeightChange, WhatIsNotLivingIsNotDamaged)
{
	FCrusherLevel level;
	FMoveRecording recording;
	AActor *dropped = level.Spawn<ALevelItem>(64, 64);
	dropped->flagword1 |= AActor::MF_DROPPED;
	AActor *placed = level.Spawn<ALevelItem>(192, 192);
	AActor *marker = level.Spawn<ALevelWalker>(192, 64);
	marker->flagword1 |= AActor::MF_NOBLOCKMAP;
	level.SetCeiling(11);
	EXPECT_FALSE(level.MoveCeiling(-1, 10));
	EXPECT_TRUE(Gone(dropped));
	EXPECT_FALSE(Gone(placed));
	EXPECT_EQ(placed->Z, 0);
	// NOBLOCKMAP things are left where they are.
	EXPECT_FALSE(Gone(marker));
	EXPECT_TRUE(Logged("damage").empty());
}

TEST(SectorHeightChange, ACorpseIsGibbedOnce)
{
	struct FCase
	{
		const char *Name;
		bool WithGibs;
		bool Player;
	};
	for (const FCase &c : {FCase{"no gibs class", false, false}, FCase{"gibs", true, false},
	                       FCase{"a player's corpse", true, true}})
	{
		SCOPED_TRACE(c.Name);
		FCrusherLevel level;
		FMoveRecording recording;
		FObjectClass *gibs = GibsClass();
		if (!c.WithGibs)
			level.State.Hold(gibs->TypeName);  // no class answers to the name meanwhile
		const bool savedDeveloper = developer;
		level.State.OnExit([savedDeveloper] { developer = savedDeveloper; });
		developer = true;
		AActor *corpse = Corpse(level, 128);
		corpse->renderstyle = 5;
		corpse->alpha = FRACUNIT / 2;
		if (c.Player)
			corpse->playerrecord = &G_Players[0];
		level.SetCeiling(40);

		FOutputCapture output(1);
		EXPECT_FALSE(level.MoveCeiling(-1));
		EXPECT_FALSE(level.MoveCeiling(-1));
		const std::string printed = output.Finish();

		EXPECT_EQ(MoveRecorder.Sounds, std::vector<std::string>{"misc/fallingsplat"});
		EXPECT_EQ(printed.find("RealGibs") != std::string::npos, !c.WithGibs) << printed;
		const std::vector<AActor *> made = LiveOf(*gibs);
		ASSERT_EQ(made.size(), c.WithGibs ? 1u : 0u);
		if (c.WithGibs)
		{
			EXPECT_EQ(made[0]->renderstyle, 5u);
			EXPECT_EQ(made[0]->alpha, FRACUNIT / 2);
			EXPECT_EQ(made[0]->height, 0);
			EXPECT_EQ(made[0]->radius, 0);
			EXPECT_EQ(made[0]->translation, PackTranslationId(TRANSLATION_Blood, WalkerBloodColor >> 24));
		}
		EXPECT_EQ(Gone(corpse), !c.Player);
		if (c.Player)
		{
			EXPECT_NE(corpse->drawflags & RF_Invisible, 0u);
			EXPECT_NE(corpse->flagword1 & AActor::MF_NOCLIP, 0u);
			EXPECT_NE(corpse->flagword3 & AActor::MF3_DONTGIB, 0u);
		}
	}
}

// A corpse class with a Crush state shows it instead of gibs, unless the
// corpse is frozen; a frozen corpse stays (and stops) whatever it leaves.
TEST(SectorHeightChange, CrushStatesAndFrozenCorpses)
{
	static FActorState crushed = NativeState("TCRS", 'A', 8, nullptr, nullptr);
	struct FCase
	{
		const char *Name;
		bool CrushState;
		uint32_t Flags1;
		bool Gibs;
		bool EntersCrush;
	};
	const FCase cases[] = {
		{"a Crush state", true, 0, false, true},
		{"frozen with a Crush state", true, AActor::MF_ICECORPSE, true, false},
		{"frozen and bloodless", false, AActor::MF_ICECORPSE | AActor::MF_NOBLOOD, false, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FCrusherLevel level;
		FMoveRecording recording;
		FObjectClass *gibs = GibsClass();
		if (c.CrushState)
		{
			// The walker has no states: its built labels name none.
			DestroyStateLabels(LevelWalkerInfo.StateLabels);
			LevelWalkerInfo.StateLabels = MakeLabels({{NAME_Crush, &crushed, {}}});
		}
		AActor *corpse = Corpse(level, 128);
		corpse->flagword1 |= c.Flags1;
		corpse->MomX = corpse->MomZ = FRACUNIT;
		corpse->statetics = 30;
		level.SetCeiling(40);
		EXPECT_FALSE(level.MoveCeiling(-1));

		EXPECT_FALSE(Gone(corpse));
		EXPECT_EQ(LiveOf(*gibs).size(), c.Gibs ? 1u : 0u);
		EXPECT_EQ(MoveRecorder.Sounds.size(), c.Gibs ? 1u : 0u);
		EXPECT_EQ(corpse->curstate == &crushed, c.EntersCrush);
		if (c.EntersCrush)
		{
			EXPECT_EQ(corpse->flagword1 & (AActor::MF_SOLID | AActor::MF_CORPSE), 0u);
			EXPECT_EQ(corpse->height, 0);
			EXPECT_EQ(corpse->radius, 0);
			continue;
		}
		EXPECT_EQ(corpse->MomX, 0);
		EXPECT_EQ(corpse->MomZ, 0);
		EXPECT_EQ(corpse->statetics, 1);
	}
}

TEST(SectorHeightChange, AFloorDropInEachMapFormat)
{
	struct FCase
	{
		const char *Name;
		bool Extended;
		double Drop;
		double Z;  // where the walker is left
	};
	const FCase cases[] = {
		{"classic, 16", false, 16, 48},
		{"extended, 16: left in the air", true, 16, 64},
		{"extended, 8", true, 8, 56},
		{"classic, 8", false, 8, 56},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FCrusherLevel level;
		FMoveRecording recording;
		if (c.Extended)
			LevelState.Flags |= LEVEL_ExtendedMap;
		level.SetFloor(64);
		AActor *walker = level.Spawn<ALevelWalker>(128, 128);
		ASSERT_EQ(walker->Z, Units(64));
		EXPECT_FALSE(level.MoveFloor(-c.Drop));
		EXPECT_EQ(ZOf(walker), c.Z);
		EXPECT_EQ(walker->FloorZ, Units(64 - c.Drop));
	}
}

// Damage that destroys things while the sector's things are walked: the
// crushed thing itself and the next one of the list. The walk goes on over
// what is left, and each living thing is crushed once.
TEST(SectorHeightChange, ThingsDestroyedMidWalk)
{
	FCrusherLevel level;
	FMoveRecording recording;
	std::vector<AActor *> walkers;
	for (double x : {48.0, 96.0, 144.0, 192.0})
		walkers.push_back(level.Spawn<ALevelWalker>(x, 128));
	std::vector<AActor *> hit;
	PlayRecorder.Damage = [&](AActor *target, AActor *, AActor *, int32_t, const char *) {
		hit.push_back(target);
		if (hit.size() != 1)
			return;
		for (AActor *other : walkers)
		{
			if (other != target)
			{
				other->Destroy();
				break;
			}
		}
		target->Destroy();
	};
	level.SetCeiling(50);
	EXPECT_TRUE(level.MoveCeiling(-1, 10));
	ASSERT_EQ(hit.size(), 3u);
	// The destroyed one does not bleed.
	EXPECT_EQ(Logged("blood decals").size(), 2u);
	size_t gone = 0;
	for (AActor *walker : walkers)
		gone += Gone(walker) ? 1 : 0;
	EXPECT_EQ(gone, 2u);
	for (size_t i = 1; i < hit.size(); ++i)
		EXPECT_FALSE(Gone(hit[i]));
}

// The upper barrel's crush destroys the lower one, which pushed it: the
// push must not touch the lower one afterwards.
TEST(SectorHeightChange, APusherDestroyedByWhatItPushed)
{
	FCrusherLevel level;
	FMoveRecording recording;
	AActor *lower = level.Spawn<ACrushBarrel>(128, 128);
	AActor *upper = level.Spawn<ACrushBarrel>(128, 128, Units(32));
	level.SetCeiling(70);
	PlayRecorder.Damage = [&](AActor *target, AActor *, AActor *, int32_t, const char *) {
		if (target == upper)
			lower->Destroy();
	};
	EXPECT_TRUE(level.MoveFloor(8, 10));
	EXPECT_TRUE(Gone(lower));
	EXPECT_FALSE(Gone(upper));
	EXPECT_EQ(upper->Z, Units(32));
	EXPECT_EQ(Logged("damage"), std::vector<std::string>{"damage 10 Crush"});
}

// Which things a moving floor takes along, by their flags and where they are.
TEST(SectorHeightChange, WhatAMovingFloorTakesAlong)
{
	struct FCase
	{
		const char *Name;
		uint32_t Set1, Clear1, Set2;
		double StartZ;  // above the floor at 32
		double Move;
		double Z;       // afterwards
		fixed_t MomZ = 0;
	};
	constexpr uint32_t NoGravity = AActor::MF_NOGRAVITY, NoLiftDrop = AActor::MF_NOLIFTDROP;
	constexpr uint32_t FloatBob = AActor::MF2_FLOATBOB;
	const FCase cases[] = {
		{"standing, lifted", 0, 0, 0, 32, 8, 40},
		{"in the air, left", 0, 0, 0, 60, 8, 60},
		{"floating, left", NoGravity, 0, 0, 60, 8, 60},
		{"bobbing without NOGRAVITY, carried", 0, 0, FloatBob, 60, 8, 68},
		{"bobbing with NOGRAVITY in the air, left", NoGravity, 0, FloatBob, 60, 8, 60},
		{"standing, lowered", 0, 0, 0, 32, -8, 24},
		{"falling, left to fall", 0, 0, 0, 32, -8, 32, -FRACUNIT},
		{"floating on the floor, lowered", NoGravity, 0, 0, 32, -8, 24},
		{"floating on the floor with NOLIFTDROP, left", NoGravity | NoLiftDrop, 0, 0, 32, -8, 32},
		{"floating in the air, left", NoGravity, 0, 0, 40, -8, 40},
		{"bobbing on the floor, lowered by the step", NoGravity, 0, FloatBob, 32, -8, 24},
		{"in the air, beyond the step", 0, 0, 0, 50, -8, 50},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FCrusherLevel level;
		FMoveRecording recording;
		level.SetFloor(32);
		AActor *thing = level.Spawn<ALevelWalker>(128, 128, Units(c.StartZ));
		thing->flagword1 = (thing->flagword1 | c.Set1) & ~c.Clear1;
		thing->flagword2 |= c.Set2;
		thing->MomZ = c.MomZ;
		thing->FloorZ = Units(32);
		EXPECT_FALSE(level.MoveFloor(c.Move));
		EXPECT_EQ(ZOf(thing), c.Z);
	}
}

// A raised ceiling lets a thing stuck in another stand on it, as high as
// the ceiling allows, and puts a thing that sank below its floor under the
// old ceiling back on the floor.
TEST(SectorHeightChange, ARaisedCeilingSortsThingsOut)
{
	FCrusherLevel level;
	FMoveRecording recording;
	AActor *lower = level.Spawn<ACrushBarrel>(64, 128);
	AActor *stuck = level.Spawn<ACrushBarrel>(64, 128, Units(20));
	AActor *sunk = level.Spawn<ALevelWalker>(192, 128, Units(-10));
	level.SetCeiling(46);  // the sunk walker's top
	EXPECT_FALSE(level.MoveCeiling(8));
	EXPECT_EQ(lower->Z, 0);
	// On top of the lower one would be 32; the ceiling at 54 allows 22.
	EXPECT_EQ(stuck->Z, Units(54 - 32));
	// Back on its floor, then lowered until its top meets the ceiling.
	EXPECT_EQ(sunk->Z, Units(54 - 56));
}

// The sector's actions hear a thing carried down through the fake floor of
// its height sector: the triggers compare the height before the move.
TEST(SectorHeightChange, TransferTriggersSeeTheHeightBeforeTheMove)
{
	FCrusherLevel level;
	FMoveRecording recording;
	level.SetFloor(32);
	AActor *walker = level.Spawn<ALevelWalker>(128, 128);
	FSector &room = level.Room();
	level.AttachAction(room);
	room.HeightSector = &room;  // the fake floor follows the real one; the level goes with the test
	EXPECT_FALSE(level.MoveFloor(-8));
	EXPECT_EQ(walker->Z, Units(24));
	EXPECT_EQ(AMoveSectorAction::Events, std::vector<uint32_t>{SECSPAC_HitFakeFloor});
}

// A crushed thing's damage moves another sector's plane before the first
// change is done: each change keeps its own crush damage and result.
TEST(SectorHeightChange, AChangeInsideAnother)
{
	FCrusherLevel level(TwoCrusherRooms());
	FMoveRecording recording;
	level.Spawn<ALevelWalker>(64, 128);
	level.Spawn<ALevelWalker>(192, 128);
	AActor *east = level.Spawn<ALevelWalker>(384, 128);
	FSector &eastRoom = FLevelFixture::SectorAt(384, 128);
	bool moved = false;
	bool innerResult = false;
	PlayRecorder.Damage = [&](AActor *target, AActor *, AActor *, int32_t, const char *) {
		if (moved || target == east)
			return;
		moved = true;
		eastRoom.CeilingPlane.D = Units(40);
		innerResult = P_ChangeSectorHeight(&eastRoom, 3, -Units(1), true);
	};
	level.SetCeiling(50);
	EXPECT_TRUE(level.MoveCeiling(-1, 10));
	EXPECT_TRUE(innerResult);
	EXPECT_EQ(Logged("damage"), (std::vector<std::string>{"damage 10 Crush", "damage 3 Crush", "damage 10 Crush"}));
}
