// The missile replay: 100 missiles of every kind (aimed, rippers, floor
// huggers, seekers, both bounce kinds, counted explosions, randomized tics)
// launched through the real launchers in the movement bench's map and run
// for 700 tics, twice from one seed: every tic hashes the same, and the last
// tic's hash is the one checked in here, so that a build that computes the
// flight differently (another compiler, the sanitizers, fused float
// products) fails.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_console.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "render/r_tables.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/levelfixture.h"
#include "tests/support/movementworld.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

namespace
{
void SteerWhenSeeking(AActor *actor);

// Flying (steering when a seeker), then two states of explosion.
FActorState ReplayStates[] = {
	NativeState("TNT1", 'A', 1, SteerWhenSeeking, &ReplayStates[0]),
	NativeState("TNT1", 'B', 4, nullptr, &ReplayStates[2]),
	NativeState("TNT1", 'C', 4, nullptr, nullptr),
};
constexpr int ReplayStateCount = 3;

class AReplayMissile : public AActor
{
	DECLARE_OBJECT_CLASS(AReplayMissile, AActor)
};
}  // namespace

DEFINE_OBJECT_CLASS(AReplayMissile)

namespace
{
constexpr int Missiles = 100;
constexpr int Shooters = 16;
constexpr int Tics = 700;
constexpr uint32_t Seed = 1;
// The hash covers the seed of every random stream the program has, so a new
// stream anywhere changes it as well as a changed flight.
constexpr uint64_t CheckedInHash = 0x7e6999697a20c077;

constexpr angle_t SeekThreshold = 2 * (ANGLE_45 / 45);
constexpr angle_t SeekMaxTurn = 10 * (ANGLE_45 / 45);

void SteerWhenSeeking(AActor *actor)
{
	if ((actor->flagword2 & AActor::MF2_SEEKERMISSILE) != 0)
		P_SteerSeekerMissile(actor, SeekThreshold, SeekMaxTurn);
}

void MissileDefaults()
{
	SetDefaultInt(DP_Radius, 6 * FRACUNIT);
	SetDefaultInt(DP_Height, 8 * FRACUNIT);
	SetDefaultInt(DP_Speed, 15 * FRACUNIT);
	SetDefaultInt(DP_Damage, 2);
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_MISSILE | AActor::MF_NOGRAVITY | AActor::MF_DROPOFF));
}

FActorClassInfo MissileInfo = {&AReplayMissile::StaticClass, ReplayStates, nullptr, nullptr, ReplayStateCount,
                               GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, MissileDefaults};

enum EKind
{
	Aimed,
	Ripper,
	FloorHugger,
	Seeker,
	TeskBouncer,
	MorvaneBouncer,
	Counted,
	Randomized,
	NumKinds
};

// Launches one missile of the kind from the shooter, through the launcher
// that kind is usually fired with.
void Launch(EKind kind, AActor *shooter, AActor *destination, angle_t angle, FWorldStream &stream)
{
	const FObjectClass *type = &AReplayMissile::StaticClass;
	const fixed_t z = shooter->Z + 32 * FRACUNIT;
	AActor *missile = nullptr;
	switch (kind)
	{
	case Aimed:
		missile = P_FireProjectileAt(shooter, destination, type);
		break;
	case Seeker:
		missile = P_SpawnAngledMissileAimed(shooter, z, destination, type);
		break;
	case FloorHugger:
		missile = P_SpawnAngledMissileZ(shooter, FloorSpawnZ, type, angle, 0);
		break;
	case TeskBouncer:
		missile = P_SpawnAngledMissileZ(shooter, z, type, angle, stream.Between(2, 9) * FRACUNIT);
		break;
	case MorvaneBouncer:
		missile = P_SpawnAngledMissileZ(shooter, z, type, angle, -stream.Between(1, 4) * FRACUNIT);
		break;
	default:
		missile = P_SpawnMissilyXYZ(shooter->X, shooter->Y, z, shooter, destination, type);
		break;
	}
	if (missile == nullptr)
		return;
	switch (kind)
	{
	case Ripper:
		missile->flagword2 |= AActor::MF2_RIPPER;
		break;
	case FloorHugger:
		missile->flagword3 |= AActor::MF3_FLOORHUGGER;
		break;
	case Seeker:
		missile->flagword2 |= AActor::MF2_SEEKERMISSILE;
		missile->seektarget = destination;
		break;
	case TeskBouncer:
		missile->flagword1 &= ~uint32_t(AActor::MF_NOGRAVITY);
		missile->flagword2 |= AActor::MF2_TESKBOUNCE;
		missile->bouncefactor = FRACUNIT * 3 / 4;
		missile->bouncecount = 3;
		break;
	case MorvaneBouncer:
		missile->flagword2 |= AActor::MF2_MORVANEBOUNCE;
		missile->bouncecount = -1;
		break;
	case Counted:
		missile->flagword3 |= AActor::MF3_EXPLODEONCOUNT;
		missile->counter1 = 3;
		break;
	case Randomized:
		missile->flagword4 |= AActor::MF4_RANDOMIZE;
		break;
	default:
		break;
	}
}

uint64_t Mix(uint64_t hash, uint64_t value)
{
	for (int i = 0; i < 8; ++i)
	{
		hash ^= (value >> (8 * i)) & 0xFF;
		hash *= 0x100000001B3ull;
	}
	return hash;
}

int64_t StateNumber(const AActor *actor)
{
	for (int i = 0; i < ReplayStateCount; ++i)
	{
		if (actor->curstate == &ReplayStates[i])
			return i;
	}
	return -1;
}

// FNV-1a over every live actor in the thinker lists' order (destroyed
// missiles are gone from them), then every random stream's seed.
uint64_t HashWorld()
{
	uint64_t hash = 0xCBF29CE484222325ull;
	FThinkerWalker walker(&AActor::StaticClass, 128);
	while (DThinker *thinker = walker.Next())
	{
		const auto *actor = static_cast<const AActor *>(thinker);
		if ((actor->ObjectFlags & OF_PendingDestroy) != 0)
			continue;
		for (const fixed_t value : {actor->X, actor->Y, actor->Z, actor->MomX, actor->MomY, actor->MomZ})
			hash = Mix(hash, uint32_t(value));
		hash = Mix(hash, actor->Angle);
		hash = Mix(hash, uint64_t(StateNumber(actor)) << 32 | uint32_t(actor->statetics));
		for (const uint32_t flags : {actor->flagword1, actor->flagword2, actor->flagword3, uint32_t(actor->health)})
			hash = Mix(hash, flags);
	}
	for (const FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
		hash = Mix(hash, stream->GetSeed());
	return hash;
}

// The hash after each tic of one run from a fresh level.
std::vector<uint64_t> Replay(uint32_t seed)
{
	FLevelFixture level(MovementBenchMap());
	FScopedState &state = level.State;
	state.Hold(Game.Paused).Hold(Game.NetworkGame).Hold(Game.GameState, GS_Level).Hold(Game.DemoPlayback);
	state.Hold(M_MenuOpen).Hold(ConsoleState, CST_Hidden).Hold(G_Players).Hold(G_PlayerInGame);
	state.Hold(BotController.freezeFlags).Hold(StatusBar, nullptr).Keep(NoViewInterpolation).Keep(RandomGlobalSeed);
	state.Hold(lastMissile);
	KeepEveryStreamSeed(state);
	level.UseClass(MissileInfo);
	DestroyStateLabels(MissileInfo.StateLabels);
	MissileInfo.StateLabels = MakeLabels({{NAME_Spawn, &ReplayStates[0], {}}, {NAME_Death, &ReplayStates[1], {}}});
	LevelState.Gravity = 800;
	LevelState.AirFriction = FRACUNIT;
	MW_ApplySurfaces();
	RandomGlobalSeed = seed;
	FRandomStream::SeedAll();
	FWorldStream stream(seed);
	// Each shooter with its target in the same room.
	std::vector<AActor *> shooters, targets;
	for (int i = 0; i < Shooters; ++i)
	{
		const int column = stream.Between(0, MovementBenchRooms - 1), row = stream.Between(0, MovementBenchRooms - 1);
		for (std::vector<AActor *> *group : {&shooters, &targets})
		{
			const double x = column * MovementBenchRoomSize + stream.Between(40, 260);
			const double y = row * MovementBenchRoomSize + stream.Between(40, 260);
			// Targets of another species, which the missiles hurt.
			AActor *actor = group == &shooters ? level.Spawn(ALevelWalker::StaticClass, x, y)
			                                              : level.Spawn(ALevelPushable::StaticClass, x, y);
			actor->health = 1000000;
			group->push_back(actor);
		}
	}
	for (int i = 0; i < Missiles; ++i)
	{
		AActor *shooter = shooters[size_t(i % Shooters)];
		AActor *destination = targets[size_t(i % Shooters)];
		const angle_t angle = stream.Next();
		Launch(EKind(i % NumKinds), shooter, destination, angle, stream);
	}
	std::vector<uint64_t> hashes;
	hashes.reserve(Tics);
	for (int tic = 0; tic < Tics; ++tic)
	{
		P_AdvanceWorldTic();
		hashes.push_back(HashWorld());
	}
	return hashes;
}
}  // namespace

TEST(MissileReplay, SameSeedSameFlightsEveryTic)
{
	const std::vector<uint64_t> first = Replay(Seed);
	const std::vector<uint64_t> second = Replay(Seed);
	ASSERT_EQ(first.size(), size_t(Tics));
	for (int tic = 0; tic < Tics; ++tic)
		ASSERT_EQ(first[tic], second[tic]) << "tic " << tic;
	EXPECT_EQ(first.back(), CheckedInHash) << std::hex << first.back();
	EXPECT_NE(Replay(Seed + 1).back(), first.back());
}
