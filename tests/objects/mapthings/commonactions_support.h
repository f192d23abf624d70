// What the common-action and corpse-queue tests share: a monster, a player
// body and two items to drop, an open level that builds them and the ice
// chunk classes, and the draws a seeded stream gives.
#pragma once

#include <cstdint>
#include <vector>

#include "actordefs/info.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "tests/objects/mapthings/action_recorders.h"
#include "tests/support/levelfixture.h"

// A monster of radius 20 and height 56 that counts its own drops and its
// destructions.
class ACommonMonster : public AActor
{
	DECLARE_OBJECT_CLASS(ACommonMonster, AActor)
public:
	void DropClassItems() override { ++ClassDrops; }
	void Destroy() override
	{
		++Destroys;
		Super::Destroy();
	}
	static int ClassDrops;
	static int Destroys;
};

class ACommonBody : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(ACommonBody, APlayerPawn)
};

class ACommonItem : public AInventory
{
	DECLARE_OBJECT_CLASS(ACommonItem, AInventory)
};

class ACommonOtherItem : public AInventory
{
	DECLARE_OBJECT_CLASS(ACommonOtherItem, AInventory)
};

// A chunk with a single state, to stand in for the chunk class.
class AOneStateChunk : public AActor
{
	DECLARE_OBJECT_CLASS(AOneStateChunk, AActor)
};

extern FActorClassInfo OneStateChunkInfo;

constexpr fixed_t CommonBodyViewHeight = 41 * FRACUNIT;

// A room of 1024 x 1024 with the classes above, player 0 in the game, the
// item lists cleared and the corpse-queue size put back when it goes.
class FCommonLevel : public FLevelFixture
{
public:
	FCommonLevel();

	ACommonMonster *Monster(double x = 512, double y = 512);
	// A body driven by player 0, which it is the body of.
	ACommonBody *Body(double x = 512, double y = 512);
	// Seeds the named stream (the fixture puts every seed back).
	static void Seed(const char *stream, uint32_t seed);
	// The actors of the class (and its descendants) now in the level, oldest
	// first.
	static std::vector<AActor *> ActorsOf(const FObjectClass &type);

	FActionRecording Recording;
};

// The bytes a stream seeded so gives, by the stream's formula.
std::vector<int> StreamDraws(uint32_t seed, int count);
