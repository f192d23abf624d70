// The teleport markers and the flash: the destinations a map places (on the
// floor, at a height of their own, or falling to the floor and keeping that
// height) and the fog that plays where a thing leaves and arrives.
#pragma once

#include "play/actors/actor.h"

struct FActorClassInfo;

// The flash of a teleport. Its three sequences (one per family of games)
// are states of this one class; start-up makes the running game's the
// spawn state.
class ATeleportFog : public AActor
{
	DECLARE_OBJECT_CLASS(ATeleportFog, AActor)
public:
	// Plays the teleport sound on the fog.
	void BeforeFirstTick() override;

	// Where each game family's sequence starts in the class's states, and
	// how long every state lasts.
	enum ESequence : int32_t
	{
		SEQ_FirstGame = 0,
		SEQ_SecondAndThird = 12,
		SEQ_FourthGame = 25,
		NumFogStates = 35,
	};
	static constexpr int32_t FrameTics = 6;
	// The sound channel the arrival sound takes.
	static constexpr int SoundChannel = 4;
};

// A point on the floor a teleport sends things to.
class ATeleportDest : public AActor
{
	DECLARE_OBJECT_CLASS(ATeleportDest, AActor)
public:
	static constexpr int16_t EditorNumber = 14;
};

// A point with a height of its own: what arrives keeps the marker's z.
class ATeleportDest2 : public ATeleportDest
{
	DECLARE_OBJECT_CLASS(ATeleportDest2, ATeleportDest)
public:
	static constexpr int16_t EditorNumber = 9044;
};

// Falls to the floor like any actor, then keeps that height as its own.
class ATeleportDest3 : public ATeleportDest2
{
	DECLARE_OBJECT_CLASS(ATeleportDest3, ATeleportDest2)
public:
	static constexpr int16_t EditorNumber = 9043;
};

extern FActorClassInfo ATeleportFogClassInfo, ATeleportDestClassInfo, ATeleportDest2ClassInfo,
	ATeleportDest3ClassInfo;

// The state the fog of the game type starts in: the first game's row for
// game type 1, the fourth game's for 8, the second and third games' for any
// other.
FActorState *P_TeleportFogSequence(uint32_t gameType);
// Makes the running game's sequence the fog's spawn state; run once the
// game is known (a game-set function of actordefs/defaults.h).
void P_ApplyTeleportFogForGame();
