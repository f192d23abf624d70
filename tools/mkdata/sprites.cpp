// The engine's own sprite pictures: the marker the engine shows for a map
// thing whose class is unknown, a bright magenta block with a yellow frame and
// a yellow bar, so that a broken map thing is easy to find in any level. And
// the game data's teleport flash: a ring of light that swells and fades.
#include "tools/mkdata/mkdata.h"

#include <cstdio>

namespace
{
constexpr int UnknownWidth = 24;
constexpr int UnknownHeight = 32;
constexpr int UnknownFrame = 2;

std::string BuildUnknownSprite()
{
	const int16_t body = int16_t(NearestColor(255, 0, 255));
	const int16_t frame = int16_t(NearestColor(255, 255, 0));
	FPictureImage image(UnknownWidth, UnknownHeight, body);
	for (int y = 0; y < UnknownHeight; ++y)
	{
		for (int x = 0; x < UnknownWidth; ++x)
		{
			const bool edge = x < UnknownFrame || y < UnknownFrame || x >= UnknownWidth - UnknownFrame ||
			                  y >= UnknownHeight - UnknownFrame;
			const bool bar = y >= UnknownHeight / 2 - 1 && y <= UnknownHeight / 2;
			if (edge || bar)
				image.At(x, y) = frame;
		}
	}
	// Standing on the floor, centred on the thing.
	image.LeftOffset = UnknownWidth / 2;
	image.TopOffset = UnknownHeight;
	return BuildPictureLump(image);
}

constexpr int FogWidth = 40;
constexpr int FogHeight = 56;
constexpr int FogFrames = 10;

// Whether (x, y) lies within the ellipse of those radii round the origin;
// nothing lies within one of a radius below 1.
bool InsideEllipse(int x, int y, int radiusX, int radiusY)
{
	if (radiusX < 1 || radiusY < 1)
		return false;
	const int64_t a = int64_t(x) * radiusY, b = int64_t(y) * radiusX, r = int64_t(radiusX) * radiusY;
	return a * a + b * b <= r * r;
}

// Frame 0..9: a hollow ellipse whose radius grows over the first half and
// whose colour goes from white through green to a dim green.
std::string BuildFogFrame(int frame)
{
	struct FShade
	{
		int Red, Green, Blue;
	};
	static constexpr FShade Shades[FogFrames] = {{255, 255, 255}, {224, 255, 224}, {176, 255, 176},
		{128, 255, 128}, {96, 240, 96}, {64, 216, 64}, {48, 184, 48}, {32, 152, 32}, {24, 120, 24},
		{16, 88, 16}};
	const FShade &shade = Shades[frame];
	const int16_t ring = int16_t(NearestColor(shade.Red, shade.Green, shade.Blue));
	FPictureImage image(FogWidth, FogHeight);
	// Radii in tenths of the half-size, growing to the edge by frame 5.
	const int grow = frame < 5 ? 4 + frame : 9;
	const int radiusX = FogWidth / 2 * grow / 10, radiusY = FogHeight / 2 * grow / 10;
	const int width = 3 + (frame & 1);
	const int cx = FogWidth / 2, cy = FogHeight / 2;
	for (int y = 0; y < FogHeight; ++y)
	{
		for (int x = 0; x < FogWidth; ++x)
		{
			if (InsideEllipse(x - cx, y - cy, radiusX, radiusY) &&
			    !InsideEllipse(x - cx, y - cy, radiusX - width, radiusY - width))
				image.At(x, y) = ring;
		}
	}
	// Standing on the floor, centred on the flash.
	image.LeftOffset = FogWidth / 2;
	image.TopOffset = FogHeight;
	return BuildPictureLump(image);
}
}  // namespace

std::vector<FPackageMember> BuildGameDataSprites()
{
	std::vector<FPackageMember> sprites;
	for (int frame = 0; frame < FogFrames; ++frame)
	{
		char name[9];
		snprintf(name, sizeof(name), "TFOG%c0", 'A' + frame);
		sprites.push_back({name, BuildFogFrame(frame)});
	}
	return sprites;
}

std::vector<FPackageMember> BuildSpritePictures()
{
	return {{"sprites/unkna0.lmp", BuildUnknownSprite()}};
}
