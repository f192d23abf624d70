// The palette matcher: no palette, the reserved end indexes, ties and the
// channel order of the palette entries.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/palettematcher.h"

namespace
{
// A grey ramp (index i is grey i), so black is exact only at 0 and white only
// at 255, with a green stored twice and a red that no grey comes near. The
// unused fourth byte is filled to show that it is ignored.
std::array<uint8_t, 256 * 4> MakePalette()
{
	std::array<uint8_t, 256 * 4> palette{};
	auto set = [&palette](int index, uint8_t red, uint8_t green, uint8_t blue) {
		uint8_t *entry = &palette[static_cast<size_t>(index) * 4];
		entry[0] = blue;
		entry[1] = green;
		entry[2] = red;
		entry[3] = 0xA5;
	};
	for (int i = 0; i < 256; ++i)
		set(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
	set(50, 0, 200, 0);
	set(10, 0, 200, 0);
	set(200, 250, 0, 0);
	set(120, 0, 0, 250);
	return palette;
}
}  // namespace

TEST(PaletteMatcher, WithoutAPaletteGivesOne)
{
	const FPaletteMatcher matcher;
	EXPECT_EQ(matcher.Pick(0, 0, 0), 1);
	EXPECT_EQ(matcher.Pick(255, 255, 255), 1);
}

TEST(PaletteMatcher, PicksTheNearestOfTheInnerIndexes)
{
	const auto palette = MakePalette();
	FPaletteMatcher matcher;
	matcher.SetPalette(palette.data());

	const struct
	{
		int Red, Green, Blue;
		int Expected;
		const char *Why;
	} cases[] = {
		{0, 0, 0, 1, "black is exact only at 0, which is never picked"},
		{255, 255, 255, 254, "white is exact only at 255, which is never picked"},
		{0, 200, 0, 10, "a colour stored twice gives the lower index"},
		{0, 190, 0, 10, "equally near twice gives the lower index"},
		{255, 0, 0, 200, "red is the third byte"},
		{0, 0, 255, 120, "blue is the first byte"},
		{77, 77, 77, 77, "an exact grey"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(matcher.Pick(c.Red, c.Green, c.Blue), c.Expected) << c.Why;
}
