// Decal animators: DECALDEF's fader, stretcher, slider, colour changer and
// combiner blocks. Each is a description; every decal placed from a template
// naming one gets its own thinker that changes that decal over time (fading
// it out and removing it, scaling it, sliding it, changing its shade).
#pragma once

#include <cstdint>

#include "core/dthinker.h"
#include "core/name.h"
#include "objects/decals.h"

class DBaseDecal;
class FArchive;
class FScriptScanner;
struct FSide;

// Times in DECALDEF are seconds; the thinkers count tics.
constexpr double DecalTicsPerSecond = 35.0;

enum EDecalAnimatorKind : uint8_t
{
	DECALANIM_Fader,
	DECALANIM_Stretcher,
	DECALANIM_Slider,
	DECALANIM_Colorer,
	DECALANIM_Combiner,
};

class FDecalAnimator
{
public:
	explicit FDecalAnimator(FNameRef name) : Name(name) {}
	virtual ~FDecalAnimator() = default;
	// Starts the thinker that animates one placed decal; the last one for
	// a combiner; null when none was started.
	virtual class DDecalThinker *StartOn(DBaseDecal *decal, FSide *side) const = 0;

	FNameRef Name;
};

// Reads the block after the keyword and the name (the scanner stands on the
// name) and adds the animator to the library when the block makes one.
void DECAL_ReadAnimator(FScriptScanner &sc, EDecalAnimatorKind kind);

// The thinker of one animated decal; it ends when its decal goes.
class DDecalThinker : public DThinker
{
	DECLARE_OBJECT_CLASS(DDecalThinker, DThinker)
public:
	DDecalThinker() : DThinker(STAT_DECALTHINKER) {}
	explicit DDecalThinker(DBaseDecal *decal) : DThinker(STAT_DECALTHINKER), TheDecal(decal) {}
	void Serialize(FArchive &arc) override;

	DBaseDecal *TheDecal = nullptr;

protected:
	// The checks every animation makes first: false when the thinker is
	// gone or has nothing to do this tic.
	bool ReadyToTick(int32_t startTime);
};

// Fades the decal out from the start time and removes it at the end.
class DDecalFader : public DDecalThinker
{
	DECLARE_OBJECT_CLASS(DDecalFader, DDecalThinker)
public:
	using DDecalThinker::DDecalThinker;
	void Tick() override;
	void Serialize(FArchive &arc) override;

	int32_t TimeToStartDecay = 0, TimeToEndDecay = 0;
	fixed_t StartTrans = -1;  // -1: not yet taken from the decal
};

// Scales the decal towards its goals.
class DDecalStretcher : public DDecalThinker
{
	DECLARE_OBJECT_CLASS(DDecalStretcher, DDecalThinker)
public:
	using DDecalThinker::DDecalThinker;
	void Tick() override;
	void Serialize(FArchive &arc) override;

	int32_t TimeToStart = 0, TimeToStop = 0;
	fixed_t GoalX = 0, StartX = 0, GoalY = 0, StartY = 0;
	uint8_t bStretchX = 0, bStretchY = 0, bStarted = 0;
};

// Moves the decal up or down its wall.
class DDecalSlider : public DDecalThinker
{
	DECLARE_OBJECT_CLASS(DDecalSlider, DDecalThinker)
public:
	using DDecalThinker::DDecalThinker;
	void Tick() override;
	void Serialize(FArchive &arc) override;

	int32_t TimeToStart = 0, TimeToStop = 0;
	fixed_t DistY = 0, StartY = 0;
	uint8_t bStarted = 0;
};

// Changes a shaded decal's colour towards a goal.
class DDecalColorer : public DDecalThinker
{
	DECLARE_OBJECT_CLASS(DDecalColorer, DDecalThinker)
public:
	using DDecalThinker::DDecalThinker;
	void Tick() override;
	void Serialize(FArchive &arc) override;

	// The start colour's marker byte while it is not taken yet.
	static constexpr uint32_t NotTaken = 0xFF000000u;

	int32_t TimeToStartDecay = 0, TimeToEndDecay = 0;
	uint32_t StartColor = NotTaken, GoalColor = 0;  // 0xRRGGBB
};
