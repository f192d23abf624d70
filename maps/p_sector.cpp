// The sector's own operations that movers, specials and map things ask of it:
// the lowest neighbouring floor point a floor can lower to, and the change of
// its light or fade colour, which swaps the shared colour-map record it
// points at instead of editing one that other sectors may show too.
#include "maps/r_defs.h"

#include <initializer_list>

#include "video/v_palette.h"

namespace
{
// The colour-map record's own values when the sector has none yet: white
// light, black fade, no desaturation.
constexpr uint32_t PlainLight = 0xFFFFFF;
constexpr uint32_t PlainFade = 0x000000;

uint32_t PackColor(int red, int green, int blue)
{
	return uint32_t(red & 255) << 16 | uint32_t(green & 255) << 8 | uint32_t(blue & 255);
}

// The sector on the far side of a line, or null when the line is one-sided,
// has this sector on both sides or no sector beyond.
const FSector *OtherSector(const FLine *line, const FSector *own)
{
	if (line == nullptr || (line->Flags & LF_TwoSided) == 0)
		return nullptr;
	if (line->FrontSector != nullptr && line->FrontSector != own)
		return line->FrontSector;
	if (line->BackSector != nullptr && line->BackSector != own)
		return line->BackSector;
	return nullptr;
}
}  // namespace

fixed_t FSector::FindLowestFloorPoint(FVertex **vertex) const
{
	if (LineCount == 0 || Lines == nullptr || Lines[0] == nullptr || Lines[0]->StartVertex == nullptr)
		return FloorTexZ;
	FVertex *first = Lines[0]->StartVertex;
	fixed_t best = FloorPlane.HeightAt(first->X, first->Y);
	FVertex *at = first;
	for (unsigned i = 0; i < LineCount; ++i)
	{
		const FLine *line = Lines[i];
		const FSector *other = OtherSector(line, this);
		if (other == nullptr)
			continue;
		for (FVertex *v : {line->StartVertex, line->EndVertex})
		{
			if (v == nullptr)
				continue;
			const fixed_t height = other->FloorPlane.HeightAt(v->X, v->Y);
			if (height < best && height < FloorPlane.HeightAt(v->X, v->Y))
			{
				best = height;
				at = v;
			}
		}
	}
	if (vertex != nullptr)
		*vertex = at;
	return best;
}

void FSector::SetColor(int red, int green, int blue, int desaturation)
{
	const uint32_t fade = ColorMap != nullptr ? ColorMap->FadeColor : PlainFade;
	ColorMap = GetSpecialLights(PackColor(red, green, blue), fade, desaturation);
}

void FSector::SetFade(int red, int green, int blue)
{
	const uint32_t light = ColorMap != nullptr ? ColorMap->LightColor : PlainLight;
	const int desaturation = ColorMap != nullptr ? ColorMap->Desaturation : 0;
	ColorMap = GetSpecialLights(light, PackColor(red, green, blue), desaturation);
}
