// Matching a colour to the nearest entry of a palette.
//
// Palette look-ups run while textures and translations are built, so the loop
// stays a plain scan that stops at the first exact match.
#include "video/v_palette.h"

#include <climits>

int V_NearestColorIndex(const uint8_t *palette, int red, int green, int blue, int first, int end)
{
	int best = first;
	int bestDistance = INT_MAX;
	for (int index = first; index < end; ++index)
	{
		const uint8_t *entry = palette + static_cast<size_t>(index) * 4;
		const int dr = red - entry[2];
		const int dg = green - entry[1];
		const int db = blue - entry[0];
		const int distance = dr * dr + dg * dg + db * db;
		if (distance == 0)
			return index;
		if (distance < bestDistance)
		{
			bestDistance = distance;
			best = index;
		}
	}
	return best;
}
