// The one place where an RGB colour becomes an index of the game's 8-bit
// palette.
//
// Static initialisers of other files pick colours before the palette is
// loaded, so the global matcher is constant-initialised and answers 1 until
// the palette loader hands it the game palette.
#pragma once

#include <cstdint>

class FPaletteMatcher
{
public:
	constexpr FPaletteMatcher() = default;

	// The search over a palette, from first to end (exclusive): the palette
	// service's, registered by it for every matcher.
	using FColorSearch = int (*)(const uint8_t *palette, int red, int green, int blue, int first, int end);
	static void SetSearch(FColorSearch search);

	// The palette is 256 entries of blue, green, red and an unused byte; the
	// matcher keeps the pointer, so the palette must outlive its use here.
	void SetPalette(const uint8_t *palette) { Palette = palette; }

	// Index 1..254 nearest to the colour (ties go to the lower index): the two
	// end indexes of the palette are never picked. 1 while no palette (or no
	// search) is set.
	int Pick(int red, int green, int blue) const;

	// The range Pick searches: [FirstPickable, EndPickable).
	static constexpr int FirstPickable = 1;
	static constexpr int EndPickable = 255;

private:
	const uint8_t *Palette = nullptr;
};

extern constinit FPaletteMatcher PaletteMatcher;
