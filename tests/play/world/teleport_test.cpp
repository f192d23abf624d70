// Teleports on a loaded level: the one move with its heights, flashes, zoom,
// freeze and momentum; the destination choosers (by id and tag, the draw
// among markers, the map-spot and non-solid fallbacks, the refusals); the
// relative transfers; the silent line-to-line move; and the teleport line
// specials, classic lines included.
#include "play/world/p_teleport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/p_maptranslate.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_player.h"
#include "play/world/a_teleport.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_tagiterate.h"
#include "render/r_tables.h"
#include "tests/play/world/sequence_recorders.h"
#include "tests/support/levelfixture.h"

namespace
{
// An item whose speed factor doubles its owner's speed.
class ATeleportSpeedCharm : public AInventory
{
	DECLARE_OBJECT_CLASS(ATeleportSpeedCharm, AInventory)
public:
	fixed_t SpeedMultiplier() override { return 2 * FRACUNIT; }
};

// A thing with a pain state of its own, and one without.
class ATeleportZombie : public AActor
{
	DECLARE_OBJECT_CLASS(ATeleportZombie, AActor)
};
}  // namespace

DEFINE_OBJECT_CLASS(ATeleportSpeedCharm)
DEFINE_OBJECT_CLASS(ATeleportZombie)

namespace
{
FActorState ZombieStates[] = {
	NativeState("TNT1", 'A', -1, nullptr, nullptr),
	NativeState("TNT1", 'B', -1, nullptr, nullptr),
};

void ZombieDefaults()
{
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_PainState, 1);
	SetDefaultInt(DP_Radius, Units(16));
	SetDefaultInt(DP_Height, Units(56));
	SetDefaultInt(DP_Health, 20);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE));
}

FActorClassInfo SpeedCharmInfo = {&ATeleportSpeedCharm::StaticClass, nullptr, nullptr, nullptr, 0,
                                  GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, nullptr};
FActorClassInfo ZombieInfo = {&ATeleportZombie::StaticClass, ZombieStates, nullptr, nullptr, 2, GAMEFILTER_Any,
                              0, -1, nullptr, nullptr, nullptr, ZombieDefaults};

// The rooms (floors 0, ceilings 128 unless said):
//  A (0,0)-(256,256); B (512,0)-(768,256), floor 32, tag 3; C (1024,0)-
//  (1280,256), tag 4; the source pair L (0,512)-(256,640) below L'
//  (0,640)-(256,768), their shared line (0,640)-(256,640) of id 10 with L
//  in front; the destination pair M (512,512)-(768,640) below M' (512,640)-
//  (768,768), floors 16, their line of id 10 too; X (1024,512)-(1280,768)
//  and Y (1536,512)-(1792,768), both tag 7; Z (2048,512)-(2304,768).
constexpr int16_t TagB = 3, TagC = 4, TagXY = 7, LineId = 10;

FMapFixture TeleportMap()
{
	auto room = [](int16_t left, int16_t bottom, int16_t right, int16_t top, int16_t floor, int16_t tag) {
		FMapPolygon polygon = TestRoom(left, bottom, right, top, floor);
		polygon.Sector.Tag = tag;
		return polygon;
	};
	std::vector<FMapPolygon> rooms = {room(0, 0, 256, 256, 0, 0),          room(512, 0, 768, 256, 32, TagB),
	                                  room(1024, 0, 1280, 256, 0, TagC),   room(0, 512, 256, 640, 0, 0),
	                                  room(0, 640, 256, 768, 0, 0),        room(512, 512, 768, 640, 16, 0),
	                                  room(512, 640, 768, 768, 16, 0),     room(1024, 512, 1280, 768, 0, TagXY),
	                                  room(1536, 512, 1792, 768, 0, TagXY), room(2048, 512, 2304, 768, 0, 0)};
	for (size_t lower : {size_t(3), size_t(5)})
	{
		rooms[lower].Edges.resize(4);
		rooms[lower].Edges[1].Tag = LineId;  // the top edge, west to east
	}
	return {"teleport", rooms, MapFromPolygons(rooms, "WALL")};
}

struct FTeleportLevel
{
	FLevelFixture Level{TeleportMap()};
	FPlayer &Player = G_Players[0];

	FTeleportLevel()
	{
		Level.State.Keep(G_Players[0]).OnExit([was = bool(telezoom)] { telezoom = was; });
		for (FActorClassInfo *info : {&ATeleportFogClassInfo, &ATeleportDestClassInfo, &ATeleportDest2ClassInfo,
		                              &ATeleportDest3ClassInfo, &AInventoryClassInfo, &SpeedCharmInfo, &ZombieInfo})
			Level.UseClass(*info);
		P_ApplyTeleportFogForGame();
	}

	APlayerPawn *SpawnPlayer(double x, double y, fixed_t z = FloorSpawnZ)
	{
		APlayerPawn *body = Level.Spawn<APlayerPawn>(x, y, z);
		Player.body = body;
		body->playerrecord = &Player;
		Player.viewTarget = body;
		Player.wantedFov = Player.currentFov = 90.0f;
		Player.eyeHeight = Units(41);
		return body;
	}

	template <typename T> T *Marker(double x, double y, int16_t tid, angle_t angle, fixed_t z = FloorSpawnZ)
	{
		T *marker = Level.Spawn<T>(x, y, z);
		marker->Angle = angle;
		SetTid(marker, tid);
		return marker;
	}

	static void SetTid(AActor *actor, int16_t tid)
	{
		actor->UnlinkFromTIDHash();
		actor->TID = tid;
		actor->LinkToTIDHash();
	}
};

std::vector<AActor *> Fogs()
{
	std::vector<AActor *> fogs;
	FThinkerWalker walker(&ATeleportFog::StaticClass, 128);
	while (DThinker *thinker = walker.Next())
		fogs.push_back(static_cast<AActor *>(thinker));
	return fogs;
}

std::string Where(const AActor *actor)
{
	return std::to_string(actor->X / 65536.0) + "," + std::to_string(actor->Y / 65536.0) + "," +
	       std::to_string(actor->Z / 65536.0);
}

std::string At(double x, double y, double z)
{
	return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
}

enum EMover
{
	MOVER_Walker,
	MOVER_Missile,
	MOVER_Player,
	MOVER_FlyingPlayer,
	MOVER_SpeedyPlayer,
};
}  // namespace

// Each mover sent to room B (floor 32, ceiling 128) with the floor marker
// or a height: where it lands, how it faces and moves, whether it freezes.
TEST(TeleportActor, HeightsMomentumAndTheFreezePerMover)
{
	const struct
	{
		const char *Name;
		EMover Mover;
		double Above;  // start height above room A's floor
		bool Keep;
		double ExpectZ;
		int32_t ExpectReaction;
	} cases[] = {
		{"a walker lands", MOVER_Walker, 0, false, 32, 0},
		{"a missile keeps its height", MOVER_Missile, 40, false, 72, 0},
		{"a missile stays under the ceiling", MOVER_Missile, 110, false, 120, 0},
		{"a walking player lands and freezes", MOVER_Player, 0, false, 32, TeleportFreezeTics},
		{"a flying player keeps its height", MOVER_FlyingPlayer, 20, false, 52, TeleportFreezeTics},
		{"a flying player on the floor lands", MOVER_FlyingPlayer, 0, false, 32, TeleportFreezeTics},
		{"a fast player does not freeze", MOVER_SpeedyPlayer, 0, false, 32, 0},
		{"a player keeping its facing without a flash", MOVER_Player, 0, true, 32, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FTeleportLevel level;
		AActor *mover = nullptr;
		if (c.Mover == MOVER_Walker)
			mover = level.Level.Spawn<ALevelWalker>(128, 128);
		else if (c.Mover == MOVER_Missile)
		{
			mover = level.Level.Spawn<ALevelMissile>(128, 128, Units(c.Above));
			mover->speed = Units(10);
		}
		else
		{
			mover = level.SpawnPlayer(128, 128);
			if (c.Mover == MOVER_FlyingPlayer)
				mover->flagword1 |= AActor::MF_NOGRAVITY;
			mover->Z = Units(c.Above);
			if (c.Mover == MOVER_SpeedyPlayer)
				mover->invchain = static_cast<AInventory *>(level.Level.Spawn<ATeleportSpeedCharm>(32, 32));
			level.Player.bobVelX = level.Player.bobVelY = Units(1);
		}
		mover->Angle = ANGLE_180;
		mover->MomX = Units(3);
		mover->MomY = Units(-2);
		mover->MomZ = Units(1);
		mover->reactiontime = 0;
		ASSERT_TRUE(P_TeleportActor(mover, Units(640), Units(128), FloorSpawnZ, ANGLE_90, !c.Keep, !c.Keep, c.Keep));
		EXPECT_EQ(Where(mover), At(640, 128, c.ExpectZ));
		EXPECT_EQ(mover->Angle, c.Keep ? ANGLE_180 : ANGLE_90);
		EXPECT_EQ(mover->reactiontime, c.ExpectReaction);
		if (c.Mover == MOVER_Missile)
		{
			// Off along the new facing at its own speed; the climb kept.
			EXPECT_EQ(mover->MomX, (int64_t(Units(10)) * FineSineTable[(ANGLE_90 >> AngleToFineShift) + 2048]) >> 16);
			EXPECT_EQ(mover->MomY, Units(10));
			EXPECT_EQ(mover->MomZ, Units(1));
		}
		else
		{
			const std::vector<fixed_t> kept = {Units(3), Units(-2), Units(1)}, stopped = {0, 0, 0};
			EXPECT_EQ((std::vector<fixed_t>{mover->MomX, mover->MomY, mover->MomZ}), c.Keep ? kept : stopped);
		}
		if (mover->playerrecord != nullptr)
		{
			EXPECT_EQ(level.Player.eyeZ, mover->Z + Units(41));
			EXPECT_EQ(level.Player.bobVelX, c.Keep ? Units(1) : 0);
			mover->invchain = nullptr;
		}
	}
}

// The flashes: one where the mover was and one 20 units ahead of where it
// arrives, raised by the game's fog height unless the mover is a missile; a
// blocked destination moves nothing and flashes nothing.
TEST(TeleportActor, FlashesRiseByTheFogHeightAndABlockedMoveChangesNothing)
{
	for (const fixed_t fogHeight : {fixed_t(0), Units(16), Units(32)})
	{
		for (const bool missile : {false, true})
		{
			SCOPED_TRACE(std::to_string(fogHeight >> 16) + (missile ? " missile" : " walker"));
			FTeleportLevel level;
			GameProfile.TeleportFogHeight = fogHeight;
			AActor *mover = missile ? static_cast<AActor *>(level.Level.Spawn<ALevelMissile>(128, 128, Units(8)))
			                        : level.Level.Spawn<ALevelWalker>(128, 128);
			ASSERT_TRUE(P_TeleportActor(mover, Units(1100), Units(128), FloorSpawnZ, 0, true, true, false));
			const std::vector<AActor *> fogs = Fogs();
			ASSERT_EQ(fogs.size(), 2u);
			const double raise = missile ? 0 : fogHeight / 65536.0;
			std::vector<std::string> places = {Where(fogs[0]), Where(fogs[1])};
			std::sort(places.begin(), places.end());
			std::vector<std::string> expected = {At(128, 128, (missile ? 8 : 0) + raise),
			                                     At(1120, 128, (missile ? 8 : 0) + raise)};
			std::sort(expected.begin(), expected.end());
			EXPECT_EQ(places, expected);
		}
	}
	FTeleportLevel level;
	AActor *walker = level.Level.Spawn<ALevelWalker>(128, 128);
	level.Level.Spawn<ALevelWalker>(640, 128);
	walker->Angle = ANGLE_180;
	walker->MomX = Units(3);
	EXPECT_FALSE(P_TeleportActor(walker, Units(640), Units(128), FloorSpawnZ, 0, true, true, false));
	EXPECT_EQ(Where(walker), At(128, 128, 0));
	EXPECT_EQ(walker->Angle, ANGLE_180);
	EXPECT_EQ(walker->MomX, Units(3));
	EXPECT_TRUE(Fogs().empty());
}

// Each game type starts the flash in its own row of states.
TEST(TeleportActor, TheFlashPlaysTheRunningGamesSequence)
{
	const struct
	{
		uint32_t GameType;
		const char *Sprite;
		int32_t Frames;
	} cases[] = {{GAME_Tesk, "TFOG", 12}, {GAME_Morvane, "TELE", 13}, {GAME_Talvo, "TELE", 13}, {GAME_Vendil, "TFOG", 10}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.GameType);
		FTeleportLevel level;
		GameProfile.GameType = c.GameType;
		P_ApplyTeleportFogForGame();
		AActor *fog = level.Level.Spawn<ATeleportFog>(64, 64);
		EXPECT_EQ(fog->curstate, P_TeleportFogSequence(c.GameType));
		int32_t frames = 0;
		for (const FActorState *state = fog->curstate; state != nullptr; state = state->NextState, ++frames)
		{
			EXPECT_EQ(state->GetTics(), ATeleportFog::FrameTics);
			EXPECT_TRUE(state->IsBright());
		}
		EXPECT_EQ(frames, c.Frames);
		EXPECT_EQ(fog->flagword1, AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY);
		EXPECT_EQ(fog->flagword2, AActor::MF2_NOTELEPORT);
		// It sounds once, before its first tic, and is gone after its last
		// state.
		FSequenceRecordingScope recording;
		fog->BeforeFirstTick();
		EXPECT_EQ(SequenceRecorder.ActorSounds, (std::vector<std::string>{"misc/teleport@4/1"}));
		int32_t tics = 0;
		while ((fog->ObjectFlags & OF_PendingDestroy) == 0 && tics < 1000)
		{
			fog->Tick();
			++tics;
		}
		EXPECT_EQ(tics, c.Frames * ATeleportFog::FrameTics);
	}
}

// The zoom widens the view by 45 degrees, to 175 at most, only with the
// destination flash and the setting on.
TEST(TeleportActor, TelezoomWidensTheViewOfAFlashedPlayer)
{
	const struct
	{
		bool Zoom, Flash;
		float Wanted, Expect;
	} cases[] = {{true, true, 90, 135}, {true, true, 150, 175}, {false, true, 90, 90}, {true, false, 90, 90}};
	for (const auto &c : cases)
	{
		FTeleportLevel level;
		APlayerPawn *body = level.SpawnPlayer(128, 128);
		telezoom = c.Zoom;
		level.Player.wantedFov = level.Player.currentFov = c.Wanted;
		ASSERT_TRUE(P_TeleportActor(body, Units(640), Units(128), FloorSpawnZ, 0, c.Flash, false, false));
		EXPECT_EQ(level.Player.currentFov, c.Expect) << c.Zoom << c.Flash << c.Wanted;
	}
}

// The marker of a thing id and tag: the only one without a draw; among
// several a draw from the stream; the map spot, then the first non-solid
// thing of the id when there is no marker; and the refusals.
TEST(TeleportChoosers, MarkersByIdAndTagWithTheirFallbacks)
{
	FTeleportLevel level;
	ATeleportDest *inB = level.Marker<ATeleportDest>(640, 128, 5, 0);
	ATeleportDest *inC = level.Marker<ATeleportDest>(1150, 128, 5, 0);
	AActor *walker = level.Level.Spawn<ALevelWalker>(128, 128);

	const uint32_t seed = TeleportRandom.GetSeed();
	ASSERT_TRUE(P_TeleportByTidOrTag(5, TagC, nullptr, false, walker, false, false, false));
	EXPECT_EQ(Where(walker), At(1150, 128, 0));
	EXPECT_EQ(TeleportRandom.GetSeed(), seed) << "one marker of the tag: no draw";
	ASSERT_TRUE(P_TeleportByTidOrTag(0, TagB, nullptr, false, walker, false, false, false));
	EXPECT_EQ(Where(walker), At(640, 128, 32)) << "tid 0: the marker in the tagged sector";

	// Two markers: the draw picks by chain order.
	std::vector<AActor *> chain;
	for (AActor *a = AActor::TIDHash[5]; a != nullptr; a = a->tidnext)
		chain.push_back(a);
	ASSERT_EQ(chain.size(), 2u);
	for (uint32_t start : {1u, 2u, 3u, 1000u})
	{
		FRandomStream reference;
		reference.SetSeed(start);
		TeleportRandom.SetSeed(start);
		const AActor *expect = chain[size_t(reference.NextByte()) % 2];
		ASSERT_TRUE(P_TeleportByTidOrTag(5, 0, nullptr, false, walker, false, false, false));
		EXPECT_EQ(walker->X, expect->X) << start;
		EXPECT_EQ(TeleportRandom.GetSeed(), reference.GetSeed());
	}
	EXPECT_NE(inB, inC);

	// No marker of id 6: the map spot, else the first non-solid thing.
	const unsigned classCount = FObjectClass::AllClasses().Size();
	const bool hasMapSpot = FObjectClass::FindClassNamed("MapSpot") != nullptr;
	AActor *crate = level.Level.Spawn<ALevelCrate>(200, 64);
	FTeleportLevel::SetTid(crate, 6);
	EXPECT_FALSE(P_TeleportByTidOrTag(6, 0, nullptr, false, walker, false, false, false)) << "only a solid thing";
	if (!hasMapSpot)
	{
		FObjectClass *mapSpot = AActor::StaticClass.DeriveClass(FNameRef("MapSpot"), AActor::StaticClass.Size);
		level.Level.State.OnExit([classCount] { FObjectClass::RemoveDerivedClassesSince(classCount); });
		AActor *spot = level.Level.Spawn(*mapSpot, 1200, 200);
		FTeleportLevel::SetTid(spot, 6);
	}
	AActor *item = level.Level.Spawn<ALevelItem>(1100, 64);
	FTeleportLevel::SetTid(item, 6);
	ASSERT_TRUE(P_TeleportByTidOrTag(6, 0, nullptr, false, walker, false, false, false));
	if (!hasMapSpot)
	{
		EXPECT_EQ(Where(walker), At(1200, 200, 0)) << "the map spot before the non-solid item";
	}

	// The refusals.
	ALevelWalker *other = level.Level.Spawn<ALevelWalker>(64, 200);
	const std::string before = Where(other);
	EXPECT_FALSE(P_TeleportByTidOrTag(0, 0, nullptr, false, other, false, false, false)) << "tid 0 and tag 0";
	EXPECT_FALSE(P_TeleportByTidOrTag(5, 0, nullptr, true, other, false, false, false)) << "from the back";
	EXPECT_FALSE(P_TeleportByTidOrTag(5, 0, nullptr, false, nullptr, false, false, false)) << "no thing";
	EXPECT_FALSE(P_TeleportByTidOrTag(9, 0, nullptr, false, other, false, false, false)) << "no such id";
	EXPECT_FALSE(P_TeleportByTidOrTag(0, 99, nullptr, false, other, false, false, false)) << "no such tag";
	other->flagword2 |= AActor::MF2_NOTELEPORT;
	EXPECT_FALSE(P_TeleportByTidOrTag(5, 0, nullptr, false, other, false, false, false)) << "NOTELEPORT";
	EXPECT_EQ(Where(other), before);
}

// A height marker keeps the arrival height; a marker reached through a line
// with the facing kept turns the thing and its momentum by the line's angle
// against the marker's.
TEST(TeleportChoosers, HeightMarkersAndTurningWithTheLine)
{
	FTeleportLevel level;
	level.Marker<ATeleportDest2>(640, 128, 5, ANGLE_90, Units(60));
	AActor *walker = level.Level.Spawn<ALevelWalker>(128, 128);
	ASSERT_TRUE(P_TeleportByTidOrTag(5, 0, nullptr, false, walker, false, false, false));
	EXPECT_EQ(Where(walker), At(640, 128, 60));
	EXPECT_EQ(walker->Angle, ANGLE_90);

	// The line (0,640)-(256,640) runs east; the marker faces north: no turn.
	// Another marker facing east: a quarter turn left.
	FLine &line = FLevelFixture::LineBetween(0, 640, 256, 640);
	level.Marker<ATeleportDest>(1150, 128, 8, 0);
	AActor *mover = level.Level.Spawn<ALevelWalker>(64, 64);
	mover->Angle = 0;
	mover->MomX = Units(4);
	mover->MomY = 0;
	ASSERT_TRUE(P_TeleportByTidOrTag(8, 0, &line, false, mover, false, false, true));
	EXPECT_EQ(Where(mover), At(1150, 128, 0));
	EXPECT_EQ(mover->Angle, ANGLE_90);
	EXPECT_EQ(mover->MomX, 0);
	EXPECT_EQ(mover->MomY, Units(4));
}

// A walking player's body stops its walk on arrival, unless it came through
// a line with its facing and momentum kept while moving.
TEST(TeleportChoosers, AnArrivingPlayerStandsUnlessItKeepsMoving)
{
	const struct
	{
		const char *Name;
		bool ThroughLine;
		fixed_t MomX;
		bool Stands;
	} cases[] = {{"by id", false, Units(4), true}, {"through a line, moving", true, Units(4), false},
	             {"through a line, still", true, 0, true}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FTeleportLevel level;
		level.Marker<ATeleportDest>(640, 128, 5, 0);
		APlayerPawn *body = level.SpawnPlayer(128, 128);
		body->spawnlabelstate = &ZombieStates[0];
		body->seelabelstate = &ZombieStates[1];
		body->curstate = &ZombieStates[1];
		body->MomX = c.MomX;
		FLine *line = c.ThroughLine ? &FLevelFixture::LineBetween(0, 640, 256, 640) : nullptr;
		ASSERT_TRUE(P_TeleportByTidOrTag(5, 0, line, false, body, false, false, c.ThroughLine));
		EXPECT_EQ(body->curstate, c.Stands ? &ZombieStates[0] : &ZombieStates[1]);
	}
}

// Every thing of an id, the contents of tagged sectors and a group, each
// relative to a source thing: the layout turned with the facings, height
// markers keeping relative heights, each thing moved once.
TEST(TeleportChoosers, RelativeTransfersKeepTheLayout)
{
	{
		SCOPED_TRACE("things of an id");
		FTeleportLevel level;
		level.Marker<ATeleportDest>(640, 128, 5, 0);
		level.Marker<ATeleportDest>(1150, 128, 6, 0);
		AActor *first = level.Level.Spawn<ALevelWalker>(64, 64);
		AActor *second = level.Level.Spawn<ALevelWalker>(192, 192);
		FTeleportLevel::SetTid(first, 20);
		FTeleportLevel::SetTid(second, 20);
		EXPECT_FALSE(P_TeleportThingsByTid(0, 5, false));
		EXPECT_FALSE(P_TeleportThingsByTid(20, 0, false));
		// Both aim at the one marker: the first to go is there, the second
		// is blocked by it.
		EXPECT_TRUE(P_TeleportThingsByTid(20, 5, false));
		const int atMarker = int(first->X == Units(640)) + int(second->X == Units(640));
		EXPECT_EQ(atMarker, 1);
	}
	{
		SCOPED_TRACE("sector contents of a group to a height marker");
		FTeleportLevel level;
		AActor *source = level.Level.Spawn<ALevelItem>(1100, 128);
		FTeleportLevel::SetTid(source, 30);
		level.Marker<ATeleportDest2>(128, 64, 31, ANGLE_90, Units(16));
		AActor *thing = level.Level.Spawn<ALevelItem>(1132, 128, Units(8));
		thing->flagword1 |= AActor::MF_NOGRAVITY;
		thing->Angle = ANGLE_45;
		FTeleportLevel::SetTid(thing, 40);
		EXPECT_FALSE(P_TeleportSectorContents(TagC, 0, 31, false, 40)) << "no source";
		EXPECT_FALSE(P_TeleportSectorContents(TagC, 30, 0, false, 40)) << "no marker";
		EXPECT_FALSE(P_TeleportSectorContents(TagB, 30, 31, false, 40)) << "nothing of the group in B";
		ASSERT_TRUE(P_TeleportSectorContents(TagC, 30, 31, false, 40));
		EXPECT_EQ(Where(thing), At(128, 96, 24));
		EXPECT_EQ(thing->Angle, ANGLE_45 + ANGLE_90);
		EXPECT_EQ(Where(source), At(1100, 128, 0)) << "outside the group";
	}
	{
		SCOPED_TRACE("a group relative to its source, the source following");
		FTeleportLevel level;
		AActor *source = level.Level.Spawn<ALevelItem>(64, 128);
		source->Angle = 0;
		FTeleportLevel::SetTid(source, 30);
		level.Marker<ATeleportDest2>(1100, 128, 31, ANGLE_90, Units(16));
		AActor *thing = level.Level.Spawn<ALevelItem>(96, 128, Units(8));
		thing->flagword1 |= AActor::MF_NOGRAVITY;
		thing->Angle = ANGLE_45;
		FTeleportLevel::SetTid(thing, 40);
		ASSERT_TRUE(P_TeleportTidGroup(40, nullptr, 30, 31, true, false));
		// (32, 0) from the source, turned a quarter: (0, 32) from the marker;
		// 8 above the source, the marker 16 up.
		EXPECT_EQ(Where(thing), At(1100, 160, 24));
		EXPECT_EQ(thing->Angle, ANGLE_45 + ANGLE_90);
		EXPECT_EQ(Where(source), At(1100, 128, 16));
		EXPECT_EQ(source->Angle, ANGLE_90);
		EXPECT_FALSE(P_TeleportTidGroup(0, nullptr, 30, 31, false, false)) << "no group and no activator";
	}
	{
		SCOPED_TRACE("the activator alone, to a floor marker");
		FTeleportLevel level;
		AActor *source = level.Level.Spawn<ALevelItem>(64, 128);
		FTeleportLevel::SetTid(source, 30);
		level.Marker<ATeleportDest>(640, 128, 31, 0);
		AActor *walker = level.Level.Spawn<ALevelWalker>(128, 192);
		ASSERT_TRUE(P_TeleportTidGroup(0, walker, 30, 31, false, true));
		EXPECT_EQ(Where(walker), At(704, 192, 32));
		EXPECT_EQ(Fogs().size(), 2u);
	}
}

// Things in the first tagged sector sent relative to a source into the
// second tagged sector move once, not again when the walk reaches it (a
// second move would take them on by the same step, into Z or M).
TEST(TeleportChoosers, AThingArrivingInALaterTaggedSectorMovesOnce)
{
	FTeleportLevel level;
	const int32_t first = P_NextSectorWithTag(TagXY, -1);
	ASSERT_GE(first, 0);
	const bool xFirst = &Level.Sectors[size_t(first)] == &FLevelFixture::SectorAt(1100, 600);
	const double fromX = xFirst ? 1024 : 1536, toX = xFirst ? 1536 : 1024;
	AActor *source = level.Level.Spawn<ALevelItem>(fromX + 64, 600);
	FTeleportLevel::SetTid(source, 50);
	level.Marker<ATeleportDest>(toX + 64, 600, 51, 0);
	AActor *walker = level.Level.Spawn<ALevelWalker>(fromX + 128, 600);
	FTeleportLevel::SetTid(walker, 52);
	ASSERT_TRUE(P_TeleportSectorContents(TagXY, 50, 51, false, 52));
	EXPECT_EQ(Where(walker), At(toX + 128, 600, 0));
}

// The line-to-line move: a quarter along the source line comes out three
// quarters along the destination line, k units behind comes out k in front,
// turned half round; with reverse the fraction and side stay and the turn
// is the lines' difference alone. Heights follow the floors.
TEST(TeleportChoosers, ThroughALineToItsPartner)
{
	const struct
	{
		const char *Name;
		bool Reverse;
		double ExpectX, ExpectY;
		angle_t Turn;
	} cases[] = {{"half round", false, 704, 632, ANGLE_180}, {"reverse", true, 576, 648, 0}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FTeleportLevel level;
		FLine &source = FLevelFixture::LineBetween(0, 640, 256, 640);
		AActor *walker = level.Level.Spawn<ALevelWalker>(64, 648);
		walker->Angle = ANGLE_90;
		walker->MomX = 0;
		walker->MomY = Units(4);
		EXPECT_FALSE(P_TeleportThroughLine(&source, true, walker, LineId, c.Reverse)) << "from the back";
		EXPECT_FALSE(P_TeleportThroughLine(&source, false, walker, 77, c.Reverse)) << "no partner";
		ASSERT_TRUE(P_TeleportThroughLine(&source, false, walker, LineId, c.Reverse));
		EXPECT_EQ(Where(walker), At(c.ExpectX, c.ExpectY, 16));
		EXPECT_EQ(walker->Angle, ANGLE_90 + c.Turn);
		EXPECT_EQ(walker->MomY, c.Reverse ? Units(4) : -Units(4));
		EXPECT_TRUE(Fogs().empty());
	}
	// A player's view bob turns with it and its view height follows at once.
	FTeleportLevel level;
	FLine &source = FLevelFixture::LineBetween(0, 640, 256, 640);
	APlayerPawn *body = level.SpawnPlayer(64, 648);
	level.Player.bobVelX = Units(2);
	level.Player.bobVelY = Units(1);
	level.Player.eyeHeightSpeed = Units(1);
	body->reactiontime = 0;
	ASSERT_TRUE(P_TeleportThroughLine(&source, false, body, LineId, false));
	EXPECT_EQ(Where(body), At(704, 632, 16));
	EXPECT_EQ(level.Player.bobVelX, -Units(2));
	EXPECT_EQ(level.Player.bobVelY, -Units(1));
	EXPECT_EQ(level.Player.eyeHeightSpeed, Units(1));
	EXPECT_GT(level.Player.eyeZ, body->Z);
	EXPECT_EQ(body->reactiontime, 0) << "no freeze";
}

// The specials: each passes its arguments to its chooser, the classic lines
// translate to 70, and 39 shows the activator's pain only when its class
// has a Pain state.
TEST(TeleportSpecials, ArgumentsReachTheChoosers)
{
	FTeleportLevel level;
	level.Marker<ATeleportDest>(640, 128, 5, ANGLE_90);
	AActor *walker = level.Level.Spawn<ALevelWalker>(128, 128);
	EXPECT_EQ(P_ExecuteLineSpecial(LSN_Teleport, nullptr, walker, false, 5, 0, 1, 0, 0), 1);
	EXPECT_EQ(Where(walker), At(640, 128, 32));
	EXPECT_EQ(Fogs().size(), 1u) << "no source flash";
	EXPECT_EQ(P_ExecuteLineSpecial(LSN_Teleport, nullptr, walker, true, 5, 0, 0, 0, 0), 0) << "from the back";

	AActor *keeper = level.Level.Spawn<ALevelWalker>(64, 64);
	keeper->Angle = ANGLE_180;
	level.Marker<ATeleportDest>(1150, 128, 6, ANGLE_90);
	EXPECT_EQ(P_ExecuteLineSpecial(LSN_TeleportNoFog, nullptr, keeper, false, 6, 0, 0, 0, 0), 1);
	EXPECT_EQ(keeper->Angle, ANGLE_180) << "orientation argument 0 keeps the facing";
	EXPECT_EQ(Fogs().size(), 1u);

	// Zombie changer: the pain state when the class has one; a class
	// without stays in its state (and in the world).
	AActor *zombie = level.Level.Spawn<ATeleportZombie>(64, 200);
	EXPECT_EQ(P_ExecuteLineSpecial(39, nullptr, nullptr, false, 6, 0, 0, 0, 0), 0);
	EXPECT_EQ(P_ExecuteLineSpecial(39, nullptr, zombie, false, 9, 0, 0, 0, 0), 1);
	EXPECT_EQ(zombie->curstate, &ZombieStates[1]);
	AActor *plain = level.Level.Spawn<ALevelWalker>(200, 200);
	const FActorState *was = plain->curstate;
	EXPECT_EQ(P_ExecuteLineSpecial(39, nullptr, plain, false, 9, 0, 0, 0, 0), 1);
	EXPECT_EQ(plain->ObjectFlags & OF_PendingDestroy, 0u);
	EXPECT_EQ(plain->curstate, was);

	// The classic teleport lines all become 70 with the tag in argument 1.
	for (const int32_t type : {39, 97, 125, 126})
	{
		const auto found = P_GameMapTranslation().Lines.find(type);
		ASSERT_NE(found, P_GameMapTranslation().Lines.end()) << type;
		EXPECT_EQ(found->second.Special, LSN_Teleport) << type;
		EXPECT_EQ(found->second.TagArgs, 1u << 1) << type;
	}
	for (const int32_t special : {39, 70, 71, 76, 77, 78, 215})
		EXPECT_NE(LineSpecialHandlers[size_t(special)], LS_Standin) << special;
}

// Scripts pass any 32-bit value: each teleport special with each extreme in
// every argument, with and without an activator and a line, answers 0 or 1.
TEST(TeleportSpecials, ScriptCallsTakeAnyArgument)
{
	const int32_t extremes[] = {0, 1, -1, 255, INT32_MAX, INT32_MIN};
	FTeleportLevel level;
	level.Marker<ATeleportDest>(640, 128, 1, 0);
	FLine &line = FLevelFixture::LineBetween(0, 640, 256, 640);
	for (const int32_t special : {39, 70, 71, 76, 77, 78, 215})
	{
		for (const int32_t value : extremes)
		{
			SCOPED_TRACE(testing::Message() << special << " with " << value);
			AActor *walker = level.Level.Spawn<ALevelWalker>(128, 128);
			FTeleportLevel::SetTid(walker, 1);
			for (FLine *from : {static_cast<FLine *>(nullptr), &line})
			{
				for (AActor *activator : {static_cast<AActor *>(nullptr), walker})
				{
					const int32_t result =
						P_ExecuteLineSpecial(special, from, activator, false, value, value, value, value, value);
					EXPECT_TRUE(result == 0 || result == 1) << result;
				}
			}
			walker->Destroy();
		}
	}
}
