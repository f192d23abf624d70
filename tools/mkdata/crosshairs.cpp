// The engine's crosshair pictures, XHAIRS1-3 for screens narrower than 640
// and XHAIRB1-3, the same shapes at twice the size, for wider ones: a plus
// with an open centre, a ring around a dot, and a diagonal cross. The status
// bar draws them as alpha masks filled with the crosshair colour, so a pixel
// value is its opacity (255 solid), not a palette index.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int SmallCrosshairSize = 9;
constexpr int SolidInk = 255;
constexpr int SoftInk = 160;
constexpr int RingInk = 192;

// The opacity at (dx, dy) from the centre for a shape at scale s (1 small,
// 2 big); 0 where the picture stays transparent.
int PlusInk(int dx, int dy, int s)
{
	const int along = std::abs(dx) + std::abs(dy) - std::min(std::abs(dx), std::abs(dy));
	const int across = std::min(std::abs(dx), std::abs(dy));
	if (across > s - 1 || along < 2 * s || along > 4 * s)
		return 0;
	return along == 4 * s || (s > 1 && across == s - 1) ? SoftInk : SolidInk;
}

int CircleInk(int dx, int dy, int s)
{
	const int doubled = 4 * (dx * dx + dy * dy);  // (2r)^2
	const int radius = 3 * s;
	if (dx * dx + dy * dy <= (s - 1) * (s - 1))
		return SolidInk;
	const int inner = 2 * radius - s;
	const int outer = 2 * radius + s;
	return doubled >= inner * inner && doubled < outer * outer ? RingInk : 0;
}

int DiagonalInk(int dx, int dy, int s)
{
	const int far = std::max(std::abs(dx), std::abs(dy));
	if (std::abs(std::abs(dx) - std::abs(dy)) > s - 1 || far < s || far > 3 * s)
		return 0;
	return std::abs(dx) == std::abs(dy) ? SolidInk : SoftInk;
}

std::string BuildCrosshair(int shape, int scale)
{
	const int size = (SmallCrosshairSize - 1) * scale + 1;
	const int centre = size / 2;
	FPictureImage image(size, size);
	for (int y = 0; y < size; ++y)
	{
		for (int x = 0; x < size; ++x)
		{
			const int dx = x - centre;
			const int dy = y - centre;
			const int ink = shape == 1 ? PlusInk(dx, dy, scale) : shape == 2 ? CircleInk(dx, dy, scale)
			                                                                  : DiagonalInk(dx, dy, scale);
			if (ink != 0)
				image.At(x, y) = int16_t(ink);
		}
	}
	image.LeftOffset = centre;
	image.TopOffset = centre;
	return BuildPictureLump(image);
}
}  // namespace

std::vector<FPackageMember> BuildCrosshairPictures()
{
	std::vector<FPackageMember> members;
	for (const char size : {'s', 'b'})
	{
		for (int shape = 1; shape <= 3; ++shape)
		{
			const std::string name = std::string("graphics/xhair") + size + char('0' + shape) + ".lmp";
			members.push_back({name, BuildCrosshair(shape, size == 's' ? 1 : 2)});
		}
	}
	return members;
}
