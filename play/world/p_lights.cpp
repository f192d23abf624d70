// Light specials over the sectors of a tag, in the tag chain's order.
#include "play/world/p_lights.h"

#include <algorithm>

#include "core/dthinker.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/world/p_lighting.h"
#include "play/world/p_neighbours.h"
#include "play/world/p_tagiterate.h"

namespace
{
// Each entry point walks the sectors of a tag and either writes LightLevel at once or creates a
// p_lighting.h thinker that writes it over later tics. Fades, glows and strobes start through the
// walk that passes over sectors with a LightMover; direct writes and flickers take every sector of
// the tag. Direct writes land while the walk is still going, so a sector late in the chain reads
// neighbours that earlier steps have already changed, and the chain order is part of the result.
constexpr int64_t FractionOne = FRACUNIT;
// Every thinker list, for the walk that stops lighting effects.
constexpr int AllTickingStats = 128;

// Takes 64 bits so that a light plus any 32-bit delta cannot overflow before the clamp: 200 + 100
// gives 255, where a bare byte cast would give 44.
uint8_t ClampedLevel(int64_t level)
{
	return uint8_t(std::clamp<int64_t>(level, LightLevelMin, LightLevelMax));
}

// The brightest light of the sector's neighbours; 0 when it has none.
uint32_t BrightestNeighbourLight(const FSector &sector)
{
	uint32_t brightest = 0;
	P_ForEachNeighbour(sector, [&](const FSector &other, const FLine &) {
		brightest = std::max<uint32_t>(brightest, other.LightLevel);
	});
	return brightest;
}

template <typename Action>
void ForEachSectorOfTag(int32_t tag, Action action)
{
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
		action(Level.Sectors[size_t(index)]);
}

// The starters that leave a sector alone while another effect holds its
// light.
template <typename Action>
void ForEachFreeSectorOfTag(int32_t tag, Action action)
{
	ForEachSectorOfTag(tag, [&](FSector &sector) {
		if (sector.LightMover == nullptr)
			action(sector);
	});
}
}  // namespace

void P_LightFractionByTag(int32_t tag, fixed_t fraction)
{
	const uint32_t f = uint32_t(std::clamp<int64_t>(fraction, 0, FractionOne));
	ForEachSectorOfTag(tag, [&](FSector &sector) {
		const uint32_t lo = uint32_t(sector.DimmestNeighbourLight(sector.LightLevel));
		const uint32_t hi = BrightestNeighbourLight(sector);
		// The weights sum to 65536, so the sum stays within 255 * 65536 and fits 32 bits. With lo
		// 100, hi 200 and f 32768 the light becomes 150. Without neighbours hi is 0, and the light
		// sinks from its own level as f grows.
		sector.LightLevel = uint8_t((hi * f + lo * (uint32_t(FractionOne) - f)) >> 16);
	});
}

void P_LightAddByTag(int32_t tag, int32_t delta)
{
	ForEachSectorOfTag(tag, [&](FSector &sector) {
		sector.LightLevel = ClampedLevel(int64_t(sector.LightLevel) + delta);
	});
}

void P_LightSetByTag(int32_t tag, int32_t value)
{
	int64_t v = value;
	ForEachSectorOfTag(tag, [&](FSector &sector) {
		// v is shared by the whole walk: the first lookup yields 0 or more, so this test fails for
		// each later sector.
		if (v < 0)
			v = BrightestNeighbourLight(sector);
		sector.LightLevel = ClampedLevel(v);
	});
}

void P_LightMinNeighbourByTag(int32_t tag)
{
	ForEachSectorOfTag(tag, [](FSector &sector) {
		sector.LightLevel = uint8_t(sector.DimmestNeighbourLight(sector.LightLevel));
	});
}

void P_LightFadeByTag(int32_t tag, int32_t value, int32_t tics)
{
	ForEachFreeSectorOfTag(tag, [&](FSector &sector) {
		// DGlow2 needs a period of at least 1, so these tics must not reach it.
		if (tics <= 0)
		{
			sector.LightLevel = uint8_t(uint32_t(value));
			return;
		}
		if (sector.LightLevel == value)
			return;
		new DGlow2(&sector, sector.LightLevel, value, tics, GLOW_Stop);
	});
}

void P_LightGlowByTag(int32_t tag, int32_t upper, int32_t lower, int32_t tics)
{
	if (tics <= 0)
		return;
	const int32_t hi = std::max(upper, lower);
	const int32_t lo = std::min(upper, lower);
	ForEachFreeSectorOfTag(tag, [&](FSector &sector) { new DGlow2(&sector, hi, lo, tics, GLOW_Repeat); });
}

void P_LightFlickerByTag(int32_t tag, int32_t upper, int32_t lower)
{
	ForEachSectorOfTag(tag, [&](FSector &sector) { new DFlicker(&sector, upper, lower); });
}

void P_LightStrobeByTag(int32_t tag, int32_t upper, int32_t lower, int32_t brightTics, int32_t dimTics)
{
	ForEachFreeSectorOfTag(tag, [&](FSector &sector) { new DStrobe(&sector, upper, lower, brightTics, dimTics); });
}

void P_LightStrobeClassicByTag(int32_t tag, int32_t brightTics, int32_t dimTics)
{
	ForEachFreeSectorOfTag(tag,
		[&](FSector &sector) { new DStrobe(&sector, brightTics, dimTics, STROBE_Random); });
}

// Destroying a thinker unlinks it, so the walk has already moved on to the
// next match before the current one goes.
void P_LightStopByTag(int32_t tag)
{
	FThinkerWalker walker(&DLighting::StaticClass, AllTickingStats);
	DThinker *next = walker.Next();
	while (next != nullptr)
	{
		DLighting *effect = static_cast<DLighting *>(next);
		next = walker.Next();
		const FSector *sector = effect->GetSector();
		if (sector != nullptr && sector->Tag == tag)
			effect->Destroy();
	}
}
