// The global palette matcher.
//
// The search itself belongs to the palette service, which registers it; the
// matcher only fixes the range so that the two reserved indexes stay out of
// every picked colour.
#include "core/palettematcher.h"

namespace
{
constinit FPaletteMatcher::FColorSearch Search = nullptr;
}  // namespace

constinit FPaletteMatcher PaletteMatcher;

void FPaletteMatcher::SetSearch(FColorSearch search)
{
	Search = search;
}

int FPaletteMatcher::Pick(int red, int green, int blue) const
{
	if (Palette == nullptr || Search == nullptr)
		return FirstPickable;
	return Search(Palette, red, green, blue, FirstPickable, EndPickable);
}
