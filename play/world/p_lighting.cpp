// Lighting effects. Light levels are computed in 64 bits from fields that
// scripts may fill with any 32-bit value, and only the low byte of the
// result is stored: a sector's light is a byte.
//
// A countdown acts when it reaches 0 and stays there rather than running
// below it, so a duration of 0 (or a savegame's negative count) acts on the
// next tic instead of freezing the effect until the count wraps round.
#include "play/world/p_lighting.h"

#include <vector>

#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_random.h"
#include "maps/r_defs.h"

DEFINE_OBJECT_CLASS(DLighting)
DEFINE_OBJECT_CLASS(DFireFlicker)
DEFINE_OBJECT_CLASS(DFlicker)
DEFINE_OBJECT_CLASS(DLightFlash)
DEFINE_OBJECT_CLASS(DStrobe)
DEFINE_OBJECT_CLASS(DGlow)
DEFINE_OBJECT_CLASS(DGlow2)
DEFINE_OBJECT_CLASS(DPhased)

namespace
{
FRandomStream FireFlickerRandom("FireFlicker");
FRandomStream FlickerRandom("Flicker");
FRandomStream LightFlashRandom("LightFlash");
FRandomStream StrobeFlashRandom("StrobeFlash");

// How far below its bright level a fire flicker may drop above the dimmest
// neighbour, and its period.
constexpr int FireFlickerFloor = 16;
constexpr int FireFlickerStep = 16;
constexpr int32_t FireFlickerTics = 4;
constexpr int32_t LightFlashBrightMask = 64;
constexpr int32_t LightFlashDimMask = 7;
// A phased sector keeps its special's high byte (damage, secret) and loses
// its type.
constexpr uint16_t PhasedKeptSpecialBits = 0xFF00;

int ClampLevel(int64_t level)
{
	return level < LightLevelMin ? LightLevelMin : (level > LightLevelMax ? LightLevelMax : int(level));
}

int32_t Wrap(int64_t value)
{
	return int32_t(uint32_t(value));
}

// One tic of a countdown: true when it has run out.
bool CountDown(int32_t &ticsLeft)
{
	if (ticsLeft > 0)
		--ticsLeft;
	return ticsLeft <= 0;
}

// A countdown read back: one that has run out acts on the next tic, as it
// would have without the round trip.
void SerializeCountdown(FArchive &arc, int32_t &ticsLeft)
{
	arc.SerializeInt32(ticsLeft);
	if (arc.IsLoading() && ticsLeft < 1)
		ticsLeft = 1;
}
}  // namespace

DLighting::DLighting(FSector *target) : DSectorEffect(target)
{
	MoveToStatList(STAT_LIGHTING);
}

int DLighting::Light() const
{
	return sector->LightLevel;
}

void DLighting::SetLight(int64_t level)
{
	sector->LightLevel = uint8_t(uint64_t(level));
}

DFireFlicker::DFireFlicker(FSector *target) : DLighting(target)
{
	brightLevel = target->LightLevel;
	dimLevel = ClampLevel(int64_t(target->DimmestNeighbourLight(target->LightLevel)) + FireFlickerFloor);
	ticsLeft = FireFlickerTics;
}

void DFireFlicker::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	SerializeCountdown(arc, ticsLeft);
	arc.SerializeInt32(brightLevel).SerializeInt32(dimLevel);
}

void DFireFlicker::Tick()
{
	if (!CountDown(ticsLeft))
		return;
	const int draw = FireFlickerRandom.NextByte();
	const int amount = (draw & 3) * FireFlickerStep;
	if (int64_t(Light()) - amount < dimLevel)
		SetLight(dimLevel);
	else
		SetLight(int64_t(brightLevel) - amount);
	ticsLeft = FireFlickerTics;
}

DFlicker::DFlicker(FSector *target, int32_t upper, int32_t lower) : DLighting(target)
{
	brightLevel = upper;
	dimLevel = lower;
	SetLight(upper);
	const int draw = FlickerRandom.NextByte();
	ticsLeft = (draw & 64) + 1;
}

void DFlicker::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(ticsLeft).SerializeInt32(brightLevel).SerializeInt32(dimLevel);
}

// Unlike the countdowns, a flicker holds each state for ticsLeft + 1 tics:
// it acts on the tic that finds the count at 0.
void DFlicker::Tick()
{
	if (ticsLeft > 0)
	{
		--ticsLeft;
		return;
	}
	if (Light() == brightLevel)
	{
		SetLight(dimLevel);
		const int draw = FlickerRandom.NextByte();
		ticsLeft = (draw & 7) + 1;
		return;
	}
	SetLight(brightLevel);
	const int draw = FlickerRandom.NextByte();
	ticsLeft = (draw & 31) + 1;
}

DLightFlash::DLightFlash(FSector *target) : DLighting(target)
{
	brightLevel = target->LightLevel;
	dimLevel = target->DimmestNeighbourLight(target->LightLevel);
	brightMask = LightFlashBrightMask;
	dimMask = LightFlashDimMask;
	const int draw = LightFlashRandom.NextByte();
	ticsLeft = (draw & 64) + 1;
}

void DLightFlash::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	SerializeCountdown(arc, ticsLeft);
	arc.SerializeInt32(brightLevel).SerializeInt32(brightMask).SerializeInt32(dimLevel).SerializeInt32(dimMask);
}

void DLightFlash::Tick()
{
	if (!CountDown(ticsLeft))
		return;
	if (Light() == brightLevel)
	{
		SetLight(dimLevel);
		const int draw = LightFlashRandom.NextByte();
		ticsLeft = Wrap(int64_t(draw & dimMask) + 1);
		return;
	}
	SetLight(brightLevel);
	const int draw = LightFlashRandom.NextByte();
	ticsLeft = Wrap(int64_t(draw & brightMask) + 1);
}

DStrobe::DStrobe(FSector *target, int32_t bright, int32_t dim, EStrobeSync sync) : DLighting(target)
{
	brightLevel = target->LightLevel;
	dimLevel = target->DimmestNeighbourLight(target->LightLevel);
	if (dimLevel == brightLevel)
		dimLevel = LightLevelMin;
	brightTics = bright;
	dimTics = dim;
	if (sync == STROBE_InSync)
	{
		ticsLeft = 1;
		return;
	}
	const int draw = StrobeFlashRandom.NextByte();
	ticsLeft = (draw & 7) + 1;
}

DStrobe::DStrobe(FSector *target, int32_t upper, int32_t lower, int32_t bright, int32_t dim)
    : DLighting(target)
{
	brightLevel = ClampLevel(upper);
	dimLevel = ClampLevel(lower);
	brightTics = bright;
	dimTics = dim;
	ticsLeft = 1;
}

void DStrobe::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	SerializeCountdown(arc, ticsLeft);
	arc.SerializeInt32(brightLevel).SerializeInt32(dimLevel).SerializeInt32(dimTics).SerializeInt32(brightTics);
}

void DStrobe::Tick()
{
	if (!CountDown(ticsLeft))
		return;
	if (Light() == dimLevel)
	{
		SetLight(brightLevel);
		ticsLeft = brightTics;
		return;
	}
	SetLight(dimLevel);
	ticsLeft = dimTics;
}

DGlow::DGlow(FSector *target) : DLighting(target)
{
	dimLevel = target->DimmestNeighbourLight(target->LightLevel);
	brightLevel = target->LightLevel;
	step = MOVE_Down;
}

void DGlow::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(step).SerializeInt32(brightLevel).SerializeInt32(dimLevel);
	if (arc.IsLoading() && step != MOVE_Down && step != MOVE_Up)
		I_RaiseError("Savegame: DGlow with step %d\n", int(step));
}

void DGlow::Tick()
{
	const int64_t light = Light();
	if (step == MOVE_Down)
	{
		if (light - GlowStep > dimLevel)
			SetLight(light - GlowStep);
		else
			step = MOVE_Up;
		return;
	}
	if (light + GlowStep < brightLevel)
		SetLight(light + GlowStep);
	else
		step = MOVE_Down;
}

DGlow2::DGlow2(FSector *target, int32_t from, int32_t to, int32_t tics, EGlowEnd end) : DLighting(target)
{
	fromLevel = ClampLevel(from);
	toLevel = ClampLevel(to);
	periodTics = tics;
	elapsedTics = -1;
	stopAtEnd = end;
}

void DGlow2::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(toLevel).SerializeInt32(periodTics).SerializeByte(stopAtEnd);
	arc.SerializeInt32(fromLevel).SerializeInt32(elapsedTics);
	if (arc.IsLoading() && periodTics < 1)
		I_RaiseError("Savegame: DGlow2 with period %d\n", int(periodTics));
}

// The starters give a period of at least 1 and a savegame may not give
// less; a constructor called with less divides by 1 instead of by 0.
int64_t DGlow2::SweepLight() const
{
	const int64_t period = periodTics < 1 ? 1 : periodTics;
	return fromLevel + int64_t(elapsedTics) * (int64_t(toLevel) - fromLevel) / period;
}

void DGlow2::Tick()
{
	const int32_t t = elapsedTics;
	elapsedTics = Wrap(int64_t(t) + 1);
	if (t < periodTics)
	{
		SetLight(SweepLight());
		return;
	}
	if (stopAtEnd != GLOW_Repeat)
	{
		SetLight(toLevel);
		Destroy();
		return;
	}
	const int32_t from = fromLevel;
	fromLevel = toLevel;
	toLevel = from;
	elapsedTics = Wrap(int64_t(t) + 1 - periodTics);
	SetLight(SweepLight());
}

DPhased::DPhased(FSector *target, int32_t level, int32_t phase) : DLighting(target)
{
	lowLevel = uint8_t(level);
	phaseCounter = uint8_t(phase);
	target->Special &= PhasedKeptSpecialBits;
}

DPhased::DPhased(FSector *target) : DLighting(target)
{
	WalkSequence(target);
}

DPhased::DPhased(FSector *target, uint8_t level, EChainLink) : DLighting(target)
{
	lowLevel = level;
}

namespace
{
struct FPhasedLink
{
	FSector *Sector;
	DPhased *Effect;
};

bool InChain(const std::vector<FPhasedLink> &chain, const FSector *sector)
{
	for (const FPhasedLink &link : chain)
	{
		if (link.Sector == sector)
			return true;
	}
	return false;
}
}  // namespace

// Each sector of the chain takes its own light as its low level, or the
// level of the sector before it when its own is 0; the search for the next
// sector reads every special before any is cleared.
int DPhased::WalkSequence(FSector *start)
{
	std::vector<FPhasedLink> chain;
	const FSector *previous = nullptr;
	uint8_t level = 0;
	for (FSector *sec = start; sec != nullptr && !InChain(chain, sec);)
	{
		const uint8_t own = sec->LightLevel != 0 ? sec->LightLevel : level;
		DPhased *effect = this;
		if (chain.empty())
			lowLevel = own;
		else
			effect = new DPhased(sec, own, CHAIN_Link);
		chain.push_back({sec, effect});
		const int wanted = (sec->Special & 0xFF) == ChainSpecialA ? ChainSpecialB : ChainSpecialA;
		FSector *next = sec->NeighbourWithSpecial(wanted, previous);
		level = effect->lowLevel;
		previous = sec;
		sec = next;
	}
	const int count = int(chain.size());
	for (int index = 0; index < count; ++index)
	{
		FPhasedLink &link = chain[size_t(index)];
		link.Effect->phaseCounter = uint8_t(((count - index) * PhasedCycleTics - PhasedCycleTics) / count);
		link.Sector->Special &= PhasedKeptSpecialBits;
	}
	return count;
}

void DPhased::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeByte(lowLevel).SerializeByte(phaseCounter);
}

// Phases count down through the cycle: the light stays at the low level
// from phase 63 to 23 and at 0, and rises by twelfths of the way to 255
// towards phases 12 and 11.
void DPhased::Tick()
{
	const int p = phaseCounter;
	const int low = lowLevel;
	constexpr int Twelfths = 12;
	constexpr int RiseEnd = 11, FallEnd = 23;
	if (p <= RiseEnd)
		SetLight(low + (LightLevelMax - low) * p / Twelfths);
	else if (p > FallEnd)
		SetLight(low);
	else
		SetLight(low + (FallEnd - p) * (LightLevelMax - low) / Twelfths);
	phaseCounter = p == 0 ? uint8_t(PhasedCycleTics - 1) : uint8_t(p - 1);
}
