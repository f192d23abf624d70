// The global palette matcher and its search.
//
// The search itself belongs to the palette service; the matcher only fixes the
// range so that the two reserved indexes stay out of every picked colour.
#include "core/palettematcher.h"

#include "video/v_palette.h"

namespace
{
constexpr int FirstPickableIndex = 1;
constexpr int EndPickableIndex = 255;
}  // namespace

constinit FPaletteMatcher PaletteMatcher;

int FPaletteMatcher::Pick(int red, int green, int blue) const
{
	if (Palette == nullptr)
		return FirstPickableIndex;
	return V_NearestColorIndex(Palette, red, green, blue, FirstPickableIndex, EndPickableIndex);
}
