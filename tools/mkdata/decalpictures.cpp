// The pictures of the package's decals, graphics/q*.lmp: three bullet chips,
// a scorch, a plasma mark and its glow, a big-energy mark and its glow, and
// three blood splats. Every shape is a blob whose radius wobbles with the
// angle by a small integer hash, so each picture is irregular yet the same on
// every run. The pictures the DECALDEF shades (scorches, marks, blood) are
// alpha masks, a pixel value being its opacity; the glows are intensities
// that their colour ramps turn into colours; the chips are plain palette
// colours.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
enum EInk
{
	INK_Palette,    // dark grey palette colours, darker at the centre
	INK_Alpha,      // opacity, full at the centre, fading at the rim
	INK_Intensity,  // the same scale, for a colour ramp
};

struct FBlob
{
	const char *Name;
	int Size;        // width and height
	int Wobble;      // how far the rim strays, in eighths of the radius
	uint32_t Seed;
	EInk Ink;
};

const FBlob Blobs[] = {
	{"QCHIP1", 7, 3, 11, INK_Palette},
	{"QCHIP2", 6, 4, 23, INK_Palette},
	{"QCHIP3", 5, 2, 37, INK_Palette},
	{"QSCORCH", 32, 3, 41, INK_Alpha},
	{"QPLASMA", 16, 2, 53, INK_Alpha},
	{"QPGLOW", 16, 1, 59, INK_Intensity},
	{"QBIGSCR", 48, 3, 67, INK_Alpha},
	{"QBIGGLW", 48, 2, 71, INK_Intensity},
	{"QBLOOD1", 12, 5, 79, INK_Alpha},
	{"QBLOOD2", 10, 6, 83, INK_Alpha},
	{"QBLOOD3", 14, 4, 97, INK_Alpha},
};

uint32_t Hash(uint32_t value)
{
	value ^= value >> 16;
	value *= 0x45D9F3Bu;
	value ^= value >> 16;
	return value;
}

// The rim's distance from the centre in sixteenths of the radius, in one of
// sixteen directions.
int RimOf(const FBlob &blob, int direction)
{
	const int stray = int(Hash(blob.Seed * 16 + uint32_t(direction)) % uint32_t(blob.Wobble + 1));
	return 16 - 2 * stray;
}

// The direction (0..15) of the offset from the centre, from its octant and
// the larger of the two coordinates, without trigonometry.
int DirectionOf(int dx, int dy)
{
	const int ax = std::abs(dx), ay = std::abs(dy);
	const int half = ax >= ay ? (ay * 2 > ax ? 1 : 0) : (ax * 2 > ay ? 2 : 3);
	const int quadrant = dx >= 0 ? (dy >= 0 ? 0 : 3) : (dy >= 0 ? 1 : 2);
	const int within = (quadrant % 2 == 0) ? half : 3 - half;
	return quadrant * 4 + within;
}

int InkAt(const FBlob &blob, int x, int y)
{
	// Coordinates doubled, so that an even size has its centre between pixels.
	const int dx = 2 * x + 1 - blob.Size, dy = 2 * y + 1 - blob.Size;
	const int radius = blob.Size;  // doubled radius
	const int rim = RimOf(blob, DirectionOf(dx, dy)) * radius / 16;
	const int distanceSquared = dx * dx + dy * dy;
	if (distanceSquared > rim * rim)
		return FPictureImage::Transparent;
	// 0 at the centre, 255 at the rim.
	const int out = std::min(255, int(std::sqrt(double(distanceSquared)) * 255 / std::max(rim, 1)));
	switch (blob.Ink)
	{
	case INK_Palette:
	{
		const int grey = 24 + out / 6;
		return NearestColor(grey, grey, grey);
	}
	case INK_Alpha:
		return std::max(48, 255 - out * 3 / 4);
	case INK_Intensity:
		return std::max(1, 255 - out);
	}
	return FPictureImage::Transparent;
}

std::string BuildBlob(const FBlob &blob)
{
	FPictureImage image(blob.Size, blob.Size);
	for (int y = 0; y < blob.Size; ++y)
		for (int x = 0; x < blob.Size; ++x)
			image.At(x, y) = int16_t(InkAt(blob, x, y));
	image.LeftOffset = blob.Size / 2;
	image.TopOffset = blob.Size / 2;
	return BuildPictureLump(image);
}

std::string Lowered(const char *name)
{
	std::string text(name);
	for (char &c : text)
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	return text;
}
}  // namespace

std::vector<FPackageMember> BuildDecalPictures()
{
	std::vector<FPackageMember> members;
	for (const FBlob &blob : Blobs)
		members.push_back({"graphics/" + Lowered(blob.Name) + ".lmp", BuildBlob(blob)});
	return members;
}
