// The light line specials' handlers.
#include "play/world/p_lightspecials.h"

#include "play/world/p_lights.h"

namespace
{
// The brightest neighbour's light, as P_LightSetByTag reads a negative
// value.
constexpr int32_t BrightestNeighbour = -1;

// A script's argument may be INT32_MIN, whose negation wraps to itself.
int32_t Negated(int32_t value)
{
	// Negating in 64 bits avoids signed overflow, and the cast through uint32_t brings the result
	// back modulo 2^32: 5 gives -5, and INT32_MIN gives 2147483648, which wraps to INT32_MIN.
	return int32_t(uint32_t(-int64_t(value)));
}
}  // namespace

int32_t LS_LightRaiseByValue(FLine *, AActor *, bool, int32_t tag, int32_t delta, int32_t, int32_t, int32_t)
{
	P_LightAddByTag(tag, delta);
	// A nonzero result makes P_TriggerLineSpecial clear a one-shot line and flip its switch, so
	// the line is spent even when no sector has the tag. The other handlers here return 1 to the
	// same effect.
	return 1;
}

int32_t LS_LightLowerByValue(FLine *, AActor *, bool, int32_t tag, int32_t delta, int32_t, int32_t, int32_t)
{
	P_LightAddByTag(tag, Negated(delta));
	return 1;
}

int32_t LS_LightChangeToValue(FLine *, AActor *, bool, int32_t tag, int32_t value, int32_t, int32_t, int32_t)
{
	// The value goes through unchecked, so a line or script that passes a negative one gets the
	// brightest-neighbour behaviour of LS_LightMaxNeighbor.
	P_LightSetByTag(tag, value);
	return 1;
}

int32_t LS_LightFade(FLine *, AActor *, bool, int32_t tag, int32_t value, int32_t tics, int32_t, int32_t)
{
	P_LightFadeByTag(tag, value, tics);
	return 1;
}

int32_t LS_LightGlow(FLine *, AActor *, bool, int32_t tag, int32_t upper, int32_t lower, int32_t tics, int32_t)
{
	P_LightGlowByTag(tag, upper, lower, tics);
	return 1;
}

int32_t LS_LightFlicker(FLine *, AActor *, bool, int32_t tag, int32_t upper, int32_t lower, int32_t, int32_t)
{
	P_LightFlickerByTag(tag, upper, lower);
	return 1;
}

int32_t LS_LightStrobe(FLine *, AActor *, bool, int32_t tag, int32_t upper, int32_t lower, int32_t brightTics,
	int32_t dimTics)
{
	P_LightStrobeByTag(tag, upper, lower, brightTics, dimTics);
	return 1;
}

int32_t LS_LightStop(FLine *, AActor *, bool, int32_t tag, int32_t, int32_t, int32_t, int32_t)
{
	P_LightStopByTag(tag);
	return 1;
}

int32_t LS_LightStrobeClassic(FLine *, AActor *, bool, int32_t tag, int32_t brightTics, int32_t dimTics, int32_t,
	int32_t)
{
	P_LightStrobeClassicByTag(tag, brightTics, dimTics);
	return 1;
}

int32_t LS_LightMinNeighbor(FLine *, AActor *, bool, int32_t tag, int32_t, int32_t, int32_t, int32_t)
{
	P_LightMinNeighbourByTag(tag);
	return 1;
}

int32_t LS_LightMaxNeighbor(FLine *, AActor *, bool, int32_t tag, int32_t, int32_t, int32_t, int32_t)
{
	// One level serves the whole tag, unlike LS_LightMinNeighbor, which works out a level for each
	// sector.
	P_LightSetByTag(tag, BrightestNeighbour);
	return 1;
}
