// Flash faders: a player's screen tint blended from one colour to another
// over a number of tics. The status bar adds the player's blend to the
// palette each frame; several faders on one player overwrite each other and
// the one that ticks last wins.
#pragma once

#include <cstdint>

#include "core/dthinker.h"

class AActor;

// Faders tick last, after everything that may start or cancel one.
constexpr int STAT_FLASHFADER = 127;
// Fade lengths given in seconds turn into tics at this rate.
constexpr int32_t FadeTicsPerSecond = 35;

// A screen blend: each component from 0 to 1.
struct FFadeBlend
{
	float Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

class DFlashFader : public DThinker
{
	DECLARE_OBJECT_CLASS(DFlashFader, DThinker)
public:
	DFlashFader() = default;
	// Components outside 0..1 are limited to it (NaN gives 0); a negative
	// or NaN time is 0. The fade starts at the play-time counter now.
	DFlashFader(float r1, float g1, float b1, float a1, float r2, float g2, float b2, float a2, float seconds,
	            AActor *target);
	// The same with the length in tics, so that a length given in tics is
	// kept exactly instead of passing through seconds.
	DFlashFader(const FFadeBlend &start, const FFadeBlend &end, int32_t tics, AActor *target);

	// The fade ends on its next tic with no tint left.
	void Cancel();
	// Writes the blend of fraction t (0 start, 1 end) into the target
	// player's blend; nothing without a target player.
	void SetBlend(float t) const;

	void Tick() override;
	// The end blend stays on the player however the fader goes.
	void Destroy() override;
	// Read back, the components are limited to 0..1 and the length to 0 or
	// more, so a damaged savegame cannot give an out-of-range tint.
	void Serialize(FArchive &arc) override;

	FFadeBlend Start;
	FFadeBlend End;
	int32_t TotalTics;
	int32_t StartTic;
	AActor *target;
};
