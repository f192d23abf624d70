// The chase replay: 60 monsters of the chase classes (walkers, fast
// chasers, floaters and friends) in the movement bench's world hunt a
// scripted target that circles through the rooms, for 700 tics, twice from
// one seed. Every tic's hash of positions, directions, steps, targets,
// states and stream seeds is the same in both runs, and the last one is
// checked in here.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_console.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "render/r_main.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/levelfixture.h"
#include "tests/support/movementworld.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

// Runs one scripted chase twice and compares the runs tic by tic, then compares the last hash with
// a stored one. The three actor classes have no members of their own; each exists to carry its own
// state table and defaults through its FActorClassInfo. Replay builds a fresh level, registers
// those infos, seeds the streams and spawns the quarry and the monsters. It then moves the quarry,
// advances the world and takes ChaseHash, in that order, for each tic. Both runs share the
// process, so global state that leaks from the first would show up as a difference in the second.
class AChaseWalker : public AActor
{
	DECLARE_OBJECT_CLASS(AChaseWalker, AActor)
};
class AChaseRunner : public AActor
{
	DECLARE_OBJECT_CLASS(AChaseRunner, AActor)
};
class AChaseFloater : public AActor
{
	DECLARE_OBJECT_CLASS(AChaseFloater, AActor)
};
DEFINE_OBJECT_CLASS(AChaseWalker)
DEFINE_OBJECT_CLASS(AChaseRunner)
DEFINE_OBJECT_CLASS(AChaseFloater)

namespace
{
constexpr int Monsters = 60;
constexpr int Tics = 700;
constexpr uint32_t Seed = 1;
constexpr int16_t HatedTID = 1;
// Belongs to the last tic of a run with Seed. Monster count, tic count, spawn layout, state
// tables, defaults and the order of fields in ChaseHash all feed it, so changing one of them calls
// for a new value, which a failing test prints in hex.
constexpr uint64_t CheckedInHash = 0x99007b7f65f43a8e;

// Both states name themselves as their successor, so the table never leads from looking to
// chasing. That change has to come from an action, through the see state set in MonsterDefaults.
FActorState WalkerStates[] = {
	NativeState("TNT1", 'A', 10, A_Look, &WalkerStates[0]),
	NativeState("TNT1", 'B', 3, A_Chase, &WalkerStates[1]),
};
FActorState RunnerStates[] = {
	NativeState("TNT1", 'A', 10, A_Look, &RunnerStates[0]),
	NativeState("TNT1", 'B', 2, A_FastChase, &RunnerStates[1]),
};
FActorState FloaterStates[] = {
	NativeState("TNT1", 'A', 10, A_Look, &FloaterStates[0]),
	NativeState("TNT1", 'B', 3, A_Chase, &FloaterStates[1]),
};

// Shared by the three class infos below, which call it from their defaults callbacks. Speed is in
// whole map units, and word1 is added to the flags common to all three kinds.
void MonsterDefaults(int32_t speed, uint32_t word1)
{
	SetDefaultInt(DP_Radius, 20 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 60);
	SetDefaultInt(DP_Speed, speed * FRACUNIT);
	SetDefaultInt(DP_FloatSpeed, 4 * FRACUNIT);
	SetDefaultInt(DP_ReactionTime, 8);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_COUNTKILL | word1));
	SetDefaultInt(DP_FlagsSet3, int32_t(AActor::MF3_ISMONSTER));
	SetDefaultInt(DP_FlagsSet4, int32_t(AActor::MF4_LOOKALLAROUND));
	// The state numbers are indices into the class's own table: 0 is the looking state and 1 the
	// chasing state.
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_SeeState, 1);
}

FActorClassInfo WalkerInfo = {&AChaseWalker::StaticClass, WalkerStates, nullptr, nullptr, 2, GAMEFILTER_Any, 0, -1,
                              nullptr, nullptr, nullptr, [] { MonsterDefaults(8, 0); }};
FActorClassInfo RunnerInfo = {&AChaseRunner::StaticClass, RunnerStates, nullptr, nullptr, 2, GAMEFILTER_Any, 0, -1,
                              nullptr, nullptr, nullptr, [] {
	                              MonsterDefaults(12, 0);
	                              SetDefaultInt(DP_FlagsSet5, int32_t(AActor::MF5_ALWAYSFAST));
                              }};
FActorClassInfo FloaterInfo = {&AChaseFloater::StaticClass, FloaterStates, nullptr, nullptr, 2, GAMEFILTER_Any, 0,
                               -1, nullptr, nullptr, nullptr,
                               [] { MonsterDefaults(6, AActor::MF_FLOAT | AActor::MF_NOGRAVITY); }};

// One FNV-1a round for each of the eight bytes, lowest first. Shifting the bytes out makes the
// result independent of the machine's byte order, and narrow values still take eight rounds.
uint64_t Mix(uint64_t hash, uint64_t value)
{
	for (int i = 0; i < 8; ++i)
	{
		hash ^= (value >> (8 * i)) & 0xFF;
		hash *= 1099511628211ull;
	}
	return hash;
}

// Positions, momenta, angles, states (as indices into their class's
// table, so that no address counts), flags, directions, steps and targets
// of the monsters, then every stream's seed.
uint64_t ChaseHash(const std::vector<AActor *> &monsters, const AActor *quarry)
{
	uint64_t hash = 0xCBF29CE484222325ull;
	for (const AActor *monster : monsters)
	{
		// A destroyed monster adds a marker in place of its fields but keeps its place in the
		// vector, so the indices used for targets below do not shift.
		if ((monster->ObjectFlags & OF_PendingDestroy) != 0)
		{
			hash = Mix(hash, 0xDEAD);
			continue;
		}
		// The cast to uint32_t stops sign extension: -1 is mixed as 0x00000000FFFFFFFF.
		for (const fixed_t value : {monster->X, monster->Y, monster->Z, monster->MomX, monster->MomY, monster->MomZ,
		                            monster->FloorZ, monster->CeilingZ})
			hash = Mix(hash, uint32_t(value));
		hash = Mix(hash, monster->Angle);
		// The state's index goes in the high half and its tics in the low half, so index 1 with 3
		// tics left gives 0x0000000100000003. The subtraction needs both pointers to lie in the
		// same table.
		hash = Mix(hash, uint64_t(monster->curstate - monster->spawnlabelstate) << 32 | uint32_t(monster->statetics));
		for (const uint32_t flags :
		     {monster->flagword1, monster->flagword2, monster->flagword3, monster->flagword4, monster->flagword5})
			hash = Mix(hash, flags);
		hash = Mix(hash, monster->movedir);
		hash = Mix(hash, uint16_t(monster->movesteps));
		// Targets are hashed by identity without using addresses: -1 for the quarry, the vector
		// index for another monster, and -2 for the rest, no target included.
		int64_t target = monster->target == quarry ? -1 : -2;
		for (size_t i = 0; i < monsters.size(); ++i)
		{
			if (monsters[i] == monster->target)
				target = int64_t(i);
		}
		hash = Mix(hash, uint64_t(target));
	}
	// An extra or missing random draw shows here at once, even before it has changed what a
	// monster does.
	for (const FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
		hash = Mix(hash, stream->GetSeed());
	return hash;
}

// The quarry walks a fixed loop through the rooms round the middle, in
// whole fixed-point steps so that every build places it alike.
void MoveQuarry(AActor *quarry, int tic)
{
	// The mask wraps the angle in place of a modulo, which needs FineAngles to be a power of two.
	const uint32_t fine = uint32_t(tic * 13) & (FineAngles - 1);
	// The cosine is the sine read a quarter turn further on, so the table must extend a quarter
	// beyond one full turn.
	const fixed_t x = 2048 * FRACUNIT + FixedMul(1200 * FRACUNIT, FineSineTable[fine + FineAngles / 4]);
	const fixed_t y = 2048 * FRACUNIT + FixedMul(1200 * FRACUNIT, FineSineTable[fine]);
	P_MoveThingTo(quarry, x, y, quarry->FloorZ);
}

// The two counters are optional and are added to, not set, so the caller has to start them at
// zero.
std::vector<uint64_t> Replay(uint32_t seed, int *chasing = nullptr, int *moved = nullptr)
{
	FLevelFixture level(MovementBenchMap());
	FScopedState &state = level.State;
	state.Hold(Game.Paused).Hold(Game.NetworkGame).Hold(Game.GameState, GS_Level).Hold(Game.DemoPlayback);
	state.Hold(M_MenuOpen).Hold(ConsoleState, CST_Hidden).Hold(G_Players).Hold(G_PlayerInGame);
	state.Hold(BotController.freezeFlags).Hold(StatusBar, nullptr).Keep(NoViewInterpolation).Keep(RandomGlobalSeed);
	// Has to come before MW_SpawnMovers, or the seeds kept would be those of this run.
	KeepEveryStreamSeed(state);
	for (FActorClassInfo *info : {&WalkerInfo, &RunnerInfo, &FloaterInfo})
		level.UseClass(*info);
	LevelState.Gravity = 800;
	LevelState.AirFriction = FRACUNIT;
	MW_ApplySurfaces();
	MW_SpawnMovers(0, seed);  // seeds the streams

	AActor *quarry = level.Spawn<ALevelWalker>(2048 + 1200, 2048);
	// The TID is set before linking because the hash files the actor by it. Monsters with a
	// matching TIDtoHate can then find the quarry.
	quarry->TID = HatedTID;
	quarry->LinkToTIDHash();
	quarry->flagword2 |= AActor::MF2_INVULNERABLE;
	std::vector<AActor *> monsters;
	FObjectClass *kinds[] = {&AChaseWalker::StaticClass, &AChaseRunner::StaticClass, &AChaseFloater::StaticClass,
	                         &AChaseWalker::StaticClass};
	for (int i = 0; i < Monsters; ++i)
	{
		const int room = (i * 7) % (MovementBenchRooms * MovementBenchRooms);
		// For 60 monsters i / 16 runs from 0 to 3, which puts them 128, 208, 288 or 368 units into
		// the room. Steps of 80 leave space between bodies of radius 20.
		const double x = (room % MovementBenchRooms) * MovementBenchRoomSize + 128 + (i / 16) * 80;
		const double y = (room / MovementBenchRooms) * MovementBenchRoomSize + 200;
		AActor *monster = level.Spawn(*kinds[i % 4], x, y);
		// Monsters 3, 7 and so on up to 59 are friends, fifteen in all and all walkers, as the
		// fourth entry of kinds is. The other 45 hate the quarry's TID.
		if (i % 4 == 3)
			monster->flagword1 |= AActor::MF_FRIENDLY;  // friends hunt the others
		else
			monster->TIDtoHate = HatedTID;
		monsters.push_back(monster);
	}
	std::vector<fixed_t> startX;
	for (AActor *monster : monsters)
		startX.push_back(monster->X);
	std::vector<uint64_t> hashes;
	hashes.reserve(Tics);
	for (int tic = 0; tic < Tics; ++tic)
	{
		MoveQuarry(quarry, tic);
		P_AdvanceWorldTic();
		hashes.push_back(ChaseHash(monsters, quarry));
	}
	for (size_t i = 0; i < monsters.size(); ++i)
	{
		if (chasing != nullptr && monsters[i]->target != nullptr)
			++*chasing;
		// Compares X with its value at the spawn, so a monster that moved only along Y is not
		// counted.
		if (moved != nullptr && monsters[i]->X != startX[i])
			++*moved;
	}
	return hashes;
}
}  // namespace

TEST(ChaseReplay, SameSeedSameChaseEveryTic)
{
	int chasing = 0, moved = 0;
	const std::vector<uint64_t> first = Replay(Seed, &chasing, &moved);
	const std::vector<uint64_t> second = Replay(Seed);
	ASSERT_EQ(first.size(), size_t(Tics));
	// Stops at the first tic that differs, which is where the two runs parted. Later tics would
	// differ merely as a result.
	for (int tic = 0; tic < Tics; ++tic)
		ASSERT_EQ(first[tic], second[tic]) << "tic " << tic;
	EXPECT_EQ(first.back(), CheckedInHash) << std::hex << first.back();
	EXPECT_GE(chasing, Monsters / 2) << "most monsters found something to chase";
	EXPECT_GE(moved, Monsters / 2) << "and went after it";
}
