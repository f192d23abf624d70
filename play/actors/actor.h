// The actor classes: AActor, the base of every map object, and APlayerPawn,
// the body of a player. They hold what the game flow, the network layer and
// the game tic read and set; the rest of the record arrives with the actor
// code.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/dthinker.h"

class AInventory;
struct FPlayer;

class AActor : public DThinker
{
	DECLARE_OBJECT_CLASS(AActor, DThinker)
public:
	// Bits of the first flag word.
	enum : uint32_t
	{
		MF_SOLID = 0x2,
		MF_MISSILE = 0x10000,
		MF_COUNTKILL = 0x400000,
		MF_FRIENDLY = 0x8000000,
	};

	fixed_t X, Y, Z;           // Z is the bottom of the actor
	angle_t Angle;
	int32_t Pitch;
	fixed_t radius, height;
	uint32_t flagword1;
	int32_t health;
	FPlayer *playerrecord;     // null unless a player controls it
	AActor *alerttarget;       // the actor whose sound alerted it
	AInventory *invchain;      // the first item carried
	uint32_t inventoryid;      // an owner's next item id; an item's own id
	uint8_t allyplayer;        // player number + 1 it fights for, 0 any
	uint32_t translation;      // list in bits 16-23, index in bits 0-15

	// Uses an item of this actor's inventory; true when it was used up or
	// took effect.
	virtual bool UseInventory(AInventory *item);
	// Drops an item of this actor's inventory into the world; the dropped
	// item, or null when it could not be dropped.
	virtual AInventory *DropInventory(AInventory *item);
};

class APlayerPawn : public AActor
{
	DECLARE_OBJECT_CLASS(APlayerPawn, AActor)
public:
	AInventory *invBarFirst;     // the first item shown in the inventory bar
	AInventory *invBarSelected;  // the item selected in the inventory bar
};
