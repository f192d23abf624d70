// Lighting effects: thinkers that rewrite one sector's light level every tic
// or at random intervals (fire flicker, flicker, flash, strobe, glow, fading
// glow, phased lights). They tick in their own stat list ahead of the plane
// movers, and never claim the sector's LightMover link, so a second start on
// the same sector adds a second effect that writes the light in its own turn.
//
// The draws of each class come from its own named stream, in a fixed number
// and order: the streams belong to the game state that demos, savegames and
// network games carry.
#pragma once

#include <cstdint>

#include "play/world/dsectoreffect.h"

// Lighting effects tick before the movers of STAT_SECTOREFFECT.
constexpr int STAT_LIGHTING = 38;

// The brightest and dimmest light level a sector holds.
constexpr int LightLevelMin = 0;
constexpr int LightLevelMax = 255;

class DLighting : public DSectorEffect
{
	DECLARE_OBJECT_CLASS(DLighting, DSectorEffect)
public:
	DLighting() = default;
	// Moves itself to STAT_LIGHTING.
	explicit DLighting(FSector *sector);

protected:
	// The sector's light as a level 0..255, and the low byte of a level
	// written back.
	int Light() const;
	void SetLight(int64_t level);
};

class DFireFlicker : public DLighting
{
	DECLARE_OBJECT_CLASS(DFireFlicker, DLighting)
public:
	DFireFlicker() = default;
	// Flickers down from the sector's light by up to three steps of 16,
	// never below 16 above its dimmest neighbour.
	explicit DFireFlicker(FSector *sector);

	void Serialize(FArchive &arc) override;
	void Tick() override;

	int32_t ticsLeft = 0;
	int32_t brightLevel = 0;
	int32_t dimLevel = 0;
};

class DFlicker : public DLighting
{
	DECLARE_OBJECT_CLASS(DFlicker, DLighting)
public:
	DFlicker() = default;
	// Starts bright: the sector's light becomes upper at once.
	DFlicker(FSector *sector, int32_t upper, int32_t lower);

	void Serialize(FArchive &arc) override;
	void Tick() override;

	int32_t ticsLeft = 0;
	int32_t brightLevel = 0;
	int32_t dimLevel = 0;
};

class DLightFlash : public DLighting
{
	DECLARE_OBJECT_CLASS(DLightFlash, DLighting)
public:
	DLightFlash() = default;
	// Between the sector's light and its dimmest neighbour's.
	explicit DLightFlash(FSector *sector);

	void Serialize(FArchive &arc) override;
	void Tick() override;

	int32_t ticsLeft = 0;
	int32_t brightLevel = 0;
	int32_t dimLevel = 0;
	int32_t brightMask = 0;
	int32_t dimMask = 0;
};

enum EStrobeSync : int32_t
{
	STROBE_Random = 0,  // the first change after 1 to 8 tics
	STROBE_InSync = 1,  // the first change on the next tic
};

class DStrobe : public DLighting
{
	DECLARE_OBJECT_CLASS(DStrobe, DLighting)
public:
	DStrobe() = default;
	// Between the sector's light and its dimmest neighbour's (0 when no
	// neighbour is dimmer).
	DStrobe(FSector *sector, int32_t brightTics, int32_t dimTics, EStrobeSync sync);
	// Between upper and lower, each clamped to a light level; the first
	// change on the next tic.
	DStrobe(FSector *sector, int32_t upper, int32_t lower, int32_t brightTics, int32_t dimTics);

	void Serialize(FArchive &arc) override;
	void Tick() override;

	int32_t ticsLeft = 0;
	int32_t dimLevel = 0;
	int32_t brightLevel = 0;
	int32_t dimTics = 0;
	int32_t brightTics = 0;
};

// The light a glow moves by each tic.
constexpr int GlowStep = 8;

class DGlow : public DLighting
{
	DECLARE_OBJECT_CLASS(DGlow, DLighting)
public:
	DGlow() = default;
	// Sweeps down from the sector's light towards its dimmest neighbour's
	// and back, turning one step short of each.
	explicit DGlow(FSector *sector);

	// A step other than -1 or 1 read back refuses the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	int32_t dimLevel = 0;
	int32_t brightLevel = 0;
	int32_t step = MOVE_Down;
};

enum EGlowEnd : uint8_t
{
	GLOW_Repeat = 0,  // the levels swap and the sweep goes back
	GLOW_Stop = 1,    // the effect ends at the target level
};

class DGlow2 : public DLighting
{
	DECLARE_OBJECT_CLASS(DGlow2, DLighting)
public:
	DGlow2() = default;
	// From one level to another (each clamped) in tics tics.
	DGlow2(FSector *sector, int32_t from, int32_t to, int32_t tics, EGlowEnd end);

	// A period below 1 read back refuses the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	int32_t fromLevel = 0;
	int32_t toLevel = 0;
	int32_t periodTics = 1;
	int32_t elapsedTics = -1;
	uint8_t stopAtEnd = GLOW_Repeat;

private:
	// The light elapsed tics into the sweep.
	int64_t SweepLight() const;
};

// The length of a phased light's cycle in tics.
constexpr int PhasedCycleTics = 64;

class DPhased : public DLighting
{
	DECLARE_OBJECT_CLASS(DPhased, DLighting)
public:
	DPhased() = default;
	// A phased light on its own: level and phase as given; the sector's
	// special keeps only its high byte.
	DPhased(FSector *sector, int32_t level, int32_t phase);
	// The start of a phased chain: the sector and the neighbours that
	// follow it through alternating specials 3 and 4 get evenly spaced
	// phases.
	explicit DPhased(FSector *sector);

	void Serialize(FArchive &arc) override;
	void Tick() override;

	uint8_t lowLevel = 0;
	uint8_t phaseCounter = 0;

	// The sector specials that chain phased lights: a sector of one leads
	// to a neighbour of the other.
	static constexpr int ChainSpecialA = 3;
	static constexpr int ChainSpecialB = 4;

private:
	enum EChainLink
	{
		CHAIN_Link,
	};
	// A link of a chain: the lighting part and the level only.
	DPhased(FSector *sector, uint8_t level, EChainLink);
	// Gives the sectors of the chain from start their effects (this one for
	// the start) and phases; returns how many sectors it holds. A chain
	// that leads back into itself ends there.
	int WalkSequence(FSector *start);
};
