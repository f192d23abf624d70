// Light specials that set the light of tagged sectors at once.
#include "play/world/p_lights.h"

#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/world/p_tagiterate.h"

namespace
{
constexpr int64_t FractionOne = FRACUNIT;

const FSector *NeighbourAcross(const FLine *line, const FSector *sector)
{
	if (line == nullptr || (line->Flags & LF_TwoSided) == 0)
		return nullptr;
	if (line->FrontSector != nullptr && line->FrontSector != sector)
		return line->FrontSector;
	if (line->BackSector != nullptr && line->BackSector != sector)
		return line->BackSector;
	return nullptr;
}

// The brightest light of the sectors across the sector's two-sided lines; 0
// when it has none.
uint32_t BrightestNeighbourLight(const FSector &sector)
{
	uint32_t brightest = 0;
	for (uint16_t i = 0; sector.Lines != nullptr && i < sector.LineCount; ++i)
	{
		const FSector *other = NeighbourAcross(sector.Lines[i], &sector);
		if (other != nullptr && other->LightLevel > brightest)
			brightest = other->LightLevel;
	}
	return brightest;
}
}  // namespace

void P_LightFractionByTag(int32_t tag, fixed_t fraction)
{
	const uint32_t f = uint32_t(fraction < 0 ? 0 : (fraction > FractionOne ? FractionOne : fraction));
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
	{
		FSector &sector = Level.Sectors[size_t(index)];
		const uint32_t lo = uint32_t(sector.DimmestNeighbourLight(sector.LightLevel));
		const uint32_t hi = BrightestNeighbourLight(sector);
		sector.LightLevel = uint8_t((hi * f + lo * (uint32_t(FractionOne) - f)) >> 16);
	}
}
