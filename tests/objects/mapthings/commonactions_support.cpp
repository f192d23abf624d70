/*
 * Sets up an open room of 1024 by 1024 units with small actor classes for testing the common
 * actions. The level's constructor registers the engine classes and the test classes before a test
 * spawns anything, and puts player 0 in the game. Monsters and bodies are then spawned through the
 * level, a body being tied to player 0. Seeding a random stream and computing a seed's draws
 * separately lets a test work out the expected numbers.
 */
#include "tests/objects/mapthings/commonactions_support.h"

#include "actordefs/d_dropitems.h"
#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "game/g_gamestate.h"
#include "objects/inventory/a_inventory.h"
#include "objects/mapthings/a_corpsequeue.h"
#include "objects/mapthings/a_icechunk.h"
#include "play/actors/p_player.h"

DEFINE_OBJECT_CLASS(ACommonMonster)
DEFINE_OBJECT_CLASS(ACommonBody)
DEFINE_OBJECT_CLASS(ACommonItem)
DEFINE_OBJECT_CLASS(ACommonOtherItem)
DEFINE_OBJECT_CLASS(AOneStateChunk)

int ACommonMonster::ClassDrops = 0;
int ACommonMonster::Destroys = 0;

namespace
{
void MonsterDefaults()
{
	SetDefaultInt(DP_Radius, 20 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 100);
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_COUNTKILL));
	SetDefaultInt(DP_Flags3, int32_t(AActor::MF3_ISMONSTER));
}

void BodyDefaults()
{
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 100);
	SetDefaultInt(DP_PlayerViewHeight, CommonBodyViewHeight);
}

FActorState OneChunkState[] = {NativeState("ICEC", 'A', 10, nullptr, nullptr)};

void OneStateChunkDefaults()
{
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_Radius, 3 * FRACUNIT);
	SetDefaultInt(DP_Height, 4 * FRACUNIT);
}

FActorClassInfo CommonInfos[] = {
	TestClassInfo(ACommonMonster::StaticClass, MonsterDefaults),
	TestClassInfo(ACommonBody::StaticClass, BodyDefaults),
	TestClassInfo(ACommonItem::StaticClass, nullptr),
	TestClassInfo(ACommonOtherItem::StaticClass, nullptr),
};

// Searches the native infos by class address and gives null for a class that has none. The level's
// constructor dereferences the result unchecked, so the types it lists must have native infos.
FActorClassInfo *NativeInfoOf(const FObjectClass &type)
{
	for (FActorClassInfo *info : NativeActorClassInfos())
		if (info->Class == &type)
			return info;
	return nullptr;
}

FMapFixture OpenRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 1024, 1024, 0)};
	return FMapFixture{"open room", rooms, MapFromPolygons(rooms, "WALL")};
}
}  // namespace

FActorClassInfo OneStateChunkInfo = {&AOneStateChunk::StaticClass, OneChunkState, nullptr, nullptr, 1,
                                     GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, OneStateChunkDefaults};

FCommonLevel::FCommonLevel() : FLevelFixture(OpenRoom())
{
	State.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game, FGameState{});
	State.Hold(ACommonMonster::ClassDrops).Hold(ACommonMonster::Destroys);
	// The capture copies the setting's number now, before a test can change it, so the exit
	// handler writes back the earlier value.
	State.OnExit([saved = int32_t(sv_corpsequeuesize)] { sv_corpsequeuesize = saved; });
	State.OnExit([] { DEF_ClearItemLists(); });
	for (const FObjectClass *type : {&APlayerPawn::StaticClass, &APlayerChunk::StaticClass, &AInventory::StaticClass,
	                                 &AIceChunk::StaticClass, &AIceChunkHead::StaticClass})
		UseClass(*NativeInfoOf(*type));
	for (FActorClassInfo &info : CommonInfos)
		UseClass(info);
	UseClass(OneStateChunkInfo);
	G_PlayerInGame[0] = 1;
}

ACommonMonster *FCommonLevel::Monster(double x, double y)
{
	return Spawn<ACommonMonster>(x, y);
}

// Links body and player record both ways. There is one record for all bodies: after a second call
// the player points to the newer body, while the older one still points to the player.
ACommonBody *FCommonLevel::Body(double x, double y)
{
	ACommonBody *body = Spawn<ACommonBody>(x, y);
	body->playerrecord = &G_Players[0];
	G_Players[0].body = body;
	return body;
}

void FCommonLevel::Seed(const char *stream, uint32_t seed)
{
	FRandomStream::FindStream(stream)->SetSeed(seed);
}

std::vector<AActor *> FCommonLevel::ActorsOf(const FObjectClass &type)
{
	std::vector<AActor *> actors;
	// The cast below relies on the type being an actor class.
	FThinkerWalker walker(&type, MAX_STATNUM + 1);
	while (DThinker *thinker = walker.Next())
		actors.push_back(static_cast<AActor *>(thinker));
	return actors;
}

// Each draw is bits 20 to 27 of the seed, read before the seed steps on, so the first comes from
// the given seed itself. Seed 0 gives 0, then 0 from 221297, then 58 from 3282390062.
std::vector<int> StreamDraws(uint32_t seed, int count)
{
	std::vector<int> bytes;
	for (int i = 0; i < count; ++i)
	{
		bytes.push_back(int((seed >> 20) & 0xFF));
		// Unsigned arithmetic wraps at 32 bits, which the sequence depends on.
		seed = seed * 1664525u + 221297u;
	}
	return bytes;
}
