// The power-up kinds that change how their owner moves, sees and acts in
// time: the flickering torch, flight, speed with its trail, the targeter's
// crosshair layers and the time freezer. Their player parts act only on a
// player pawn with a player: a definition can give any of these to a monster.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/a_powerupkinds.h"

class APlayerSpeedTrail;
class FArchive;
struct FActorClassInfo;
struct FPlayer;

// Light amplification whose light wanders between dim levels while it is
// far from its end.
class APowerTorch : public APowerLightAmp
{
	DECLARE_OBJECT_CLASS(APowerTorch, APowerLightAmp)
public:
	static constexpr int32_t Duration = 4200;
	// The flicker's colormaps; it steps only on level tics with this bit clear.
	static constexpr int32_t DimmestColormap = 1;
	static constexpr int32_t BrightestColormap = 7;
	static constexpr int32_t FlickerPauseMask = 16;
	// A new target is the low bits of a draw plus one, so it may lie one
	// past the brightest colormap, where the walk stops short of it.
	static constexpr int32_t FlickerTargetMask = 7;

	int32_t FlickerTarget;  // the colormap the flicker heads for; 0: choose one
	int32_t FlickerStep;    // -1, 0 or +1 a step

	void Serialize(FArchive &arc) override;
	void TickEffect() override;

private:
	void StepFlicker(FPlayer &player);
};

// The owner flies; on a level of unlimited flight in a single-player game
// the power never runs out.
class APowerFlight : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerFlight, APowerup)
public:
	static constexpr int32_t Duration = 2100;
	// Taking off from the floor, and the fall at which the scream is cut.
	static constexpr fixed_t LiftOffSpeed = 4 * FRACUNIT;
	static constexpr fixed_t ScreamFallSpeed = -35 * FRACUNIT;
	static constexpr int ScreamChannel = 2;
	// The icon's animation: frames of "SPFLY0" onwards, one each FrameTics
	// level tics; it rests on the last frame.
	static constexpr const char *IconName = "SPFLY0";
	static constexpr int32_t IconFrameTics = 3;
	static constexpr int32_t IconFrameMask = 15;
	static constexpr int32_t IconRestFrame = 15;

	uint8_t IconResting;  // the icon is held on its resting frame

	void Serialize(FArchive &arc) override;
	void Tick() override;
	// A missing "SPFLY0" is no icon; a frame past the registry draws nothing.
	bool DrawPowerupIcon(int x, int y) override;
	void StartEffect() override;
	void StopEffect() override;

	// The icon frame to show now, updating the resting flag.
	int32_t NextIconFrame();
};

// Faster movement, and an after-image behind a fast owner.
class APowerSpeed : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerSpeed, APowerup)
public:
	static constexpr int32_t Duration = 1575;
	static constexpr fixed_t DefaultFactor = 3 * FRACUNIT / 2;  // kept in the actor speed field
	// The horizontal speed above which the owner leaves a trail.
	static constexpr fixed_t TrailSpeed = 12 * FRACUNIT;

	void TickEffect() override;
	fixed_t SpeedMultiplier() override;

	// Whether this tic leaves an after-image of the owner.
	bool LeavesTrail();
	// The after-image of the owner where it stands.
	APlayerSpeedTrail *SpawnTrail();
};

// Three crosshair layers over the view that close in with the player's
// accuracy and blink before the end.
class APowerTargeter : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerTargeter, APowerup)
public:
	static constexpr int32_t Duration = 5600;
	// The layers, their states' order in the class and where they sit, in
	// whole units of the weapon frame.
	static constexpr int32_t CentreLayer = 2;
	static constexpr int32_t LeftLayer = 3;
	static constexpr int32_t RightLayer = 4;
	static constexpr int32_t CentreX = 157;
	static constexpr int32_t CentreY = 97;
	static constexpr int32_t PerfectAccuracy = 100;
	// The closing tics in which the side layers blink, and their masks.
	static constexpr int32_t BlinkFrom = 174;
	static constexpr int32_t LeftOnlyMask = 32;
	static constexpr int32_t RightOnlyMask = 16;

	enum ENativeState : int32_t
	{
		S_Centre = 0,
		S_Left = 1,
		S_Right = 2,
		NumNativeStates = 3,
	};

	void TickEffect() override;
	void AfterTravel() override;
	void StartEffect() override;
	void StopEffect() override;

	// The side layers' distance from the centre for that accuracy.
	static int32_t SideSpread(const FPlayer &player);
};

// The world stands still but for its taker and the taker's teammates; in
// the last tics time flickers back, more often as the end nears.
class APowerTimeFreezer : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerTimeFreezer, APowerup)
public:
	static constexpr int32_t Duration = 420;

	void TickEffect() override;
	void StartEffect() override;
	void StopEffect() override;

	// Whether the world is frozen on an even level tic with that many tics left.
	static bool FreezesAt(int32_t effectTics);
};

// The state a targeter layer enters.
FActorState *TargeterState(APowerTargeter::ENativeState state);

extern FActorClassInfo APowerTorchClassInfo;
extern FActorClassInfo APowerFlightClassInfo;
extern FActorClassInfo APowerSpeedClassInfo;
extern FActorClassInfo APowerTargeterClassInfo;
extern FActorClassInfo APowerTimeFreezerClassInfo;
