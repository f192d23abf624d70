// Stand-ins for the first game's intermission map screens, under the names
// the package's intermission scripts use: an episode picture each, the
// pictures that move or show over them, the splat that marks a finished map
// and the two pointers (one reaching right of its spot, one left), so the
// scripts run on the generated data as on the game's own.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/wadwriter.h"

namespace
{
constexpr int MapWidth = 320;
constexpr int MapHeight = 200;

// One picture series of an episode: "WIA", the episode digit (0-2), the
// two-digit series and the two-digit frame.
struct FMapSeries
{
	int Episode;
	int Series;
	int Frames;
	int Width;
	int Height;
};

// The first episode moves ten series, the third six, three frames each; the
// second shows eight single pictures along its way and one series of three.
const FMapSeries MapSeries[] = {
	{0, 0, 3, 24, 16}, {0, 1, 3, 24, 16}, {0, 2, 3, 24, 16}, {0, 3, 3, 24, 16}, {0, 4, 3, 24, 16},
	{0, 5, 3, 24, 16}, {0, 6, 3, 24, 16}, {0, 7, 3, 24, 16}, {0, 8, 3, 24, 16}, {0, 9, 3, 24, 16},
	{1, 0, 1, 48, 40}, {1, 1, 1, 48, 40}, {1, 2, 1, 48, 40}, {1, 3, 1, 48, 40}, {1, 4, 1, 48, 40},
	{1, 5, 1, 48, 40}, {1, 6, 1, 48, 40}, {1, 7, 3, 32, 24}, {1, 8, 1, 48, 40},
	{2, 0, 3, 24, 16}, {2, 1, 3, 24, 16}, {2, 2, 3, 24, 16}, {2, 3, 3, 24, 16}, {2, 4, 3, 24, 16},
	{2, 5, 3, 24, 16},
};

// Each episode's land and sky colours, as palette-near RGB.
struct FEpisodeColors
{
	int Land[3];
	int Sky[3];
};
const FEpisodeColors EpisodeColors[3] = {
	{{60, 100, 40}, {20, 30, 70}},
	{{110, 70, 40}, {60, 20, 20}},
	{{90, 30, 30}, {30, 10, 10}},
};

constexpr int SplatSize = 16;
constexpr int PointerWidth = 40;
constexpr int PointerHeight = 12;
// Room between a spot and the pointer's tip.
constexpr int PointerGap = 6;

uint32_t Hash(uint32_t x, uint32_t y)
{
	uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
	h ^= h >> 15;
	h *= 0x2C1B3C6Du;
	h ^= h >> 12;
	return h;
}

int Nearest(const int (&rgb)[3], int percent)
{
	return NearestColor(rgb[0] * percent / 100, rgb[1] * percent / 100, rgb[2] * percent / 100);
}

// Sky above a rolling horizon, speckled land below it, and a winding road.
FPictureImage EpisodePicture(int episode)
{
	const FEpisodeColors &colors = EpisodeColors[episode];
	FPictureImage image(MapWidth, MapHeight);
	for (int x = 0; x < MapWidth; ++x)
	{
		const int horizon = 40 + ((x * (episode + 3)) / 7) % 24;
		for (int y = 0; y < MapHeight; ++y)
		{
			const int speckle = int(Hash(uint32_t(x + episode * 1000), uint32_t(y)) % 30);
			image.At(x, y) = int16_t(y < horizon ? Nearest(colors.Sky, 60 + y)
			                                     : Nearest(colors.Land, 70 + speckle));
		}
	}
	const int road = NearestColor(150, 140, 110);
	for (int y = 50; y < MapHeight; ++y)
	{
		const int centre = 160 + ((y * 5 + episode * 40) % 120) - 60;
		for (int x = std::max(centre - 2, 0); x < std::min(centre + 2, MapWidth); ++x)
			image.At(x, y) = int16_t(road);
	}
	return image;
}

// A framed block whose inside brightens with the frame, so the frames of
// a series tell apart.
FPictureImage SeriesPicture(const FMapSeries &series, int frame)
{
	FPictureImage image(series.Width, series.Height);
	const int edge = NearestColor(230, 200, 60);
	const int inside = NearestColor(80 + frame * 60, 40 + series.Series * 20, 40 + series.Episode * 60);
	for (int y = 0; y < series.Height; ++y)
		for (int x = 0; x < series.Width; ++x)
		{
			const bool border = x == 0 || y == 0 || x == series.Width - 1 || y == series.Height - 1;
			image.At(x, y) = int16_t(border ? edge : inside);
		}
	return image;
}

// A red blot centred on its spot.
FPictureImage SplatPicture()
{
	FPictureImage image(SplatSize, SplatSize);
	const int red = NearestColor(200, 20, 20);
	const int half = SplatSize / 2;
	for (int y = 0; y < SplatSize; ++y)
		for (int x = 0; x < SplatSize; ++x)
		{
			const int dx = 2 * x + 1 - SplatSize, dy = 2 * y + 1 - SplatSize;
			const bool lobe = (Hash(uint32_t(x), uint32_t(y)) & 3) != 0;
			if (dx * dx + dy * dy <= SplatSize * SplatSize && (lobe || dx * dx + dy * dy < half * half))
				image.At(x, y) = int16_t(red);
		}
	image.LeftOffset = half;
	image.TopOffset = half;
	return image;
}

// An arrow whose tip is PointerGap from its spot: WIURH0 lies right of the
// spot and points left at it, WIURH1 lies left of it and points right.
FPictureImage PointerPicture(bool leftOfSpot)
{
	FPictureImage image(PointerWidth, PointerHeight);
	const int white = NearestColor(250, 250, 250);
	const int half = PointerHeight / 2;
	for (int y = 0; y < PointerHeight; ++y)
		for (int x = 0; x < PointerWidth; ++x)
		{
			// Distance from the tip along the arrow.
			const int along = leftOfSpot ? PointerWidth - 1 - x : x;
			const int across = y < half ? half - y : y - half + 1;
			const bool head = along < half * 2 && across <= along / 2 + 1;
			const bool shaft = along >= half * 2 && across <= 2;
			if (head || shaft)
				image.At(x, y) = int16_t(white);
		}
	image.LeftOffset = leftOfSpot ? PointerWidth + PointerGap : -PointerGap;
	image.TopOffset = half;
	return image;
}

void AddImage(FWadWriter &wad, const char *name, const FPictureImage &image)
{
	wad.Lump(name, BuildPictureLump(image));
}
}  // namespace

void AddIntermissionMapPictures(FWadWriter &wad)
{
	char name[40];
	for (int episode = 0; episode < 3; ++episode)
	{
		snprintf(name, sizeof(name), "WIMAP%d", episode);
		AddImage(wad, name, EpisodePicture(episode));
	}
	for (const FMapSeries &series : MapSeries)
		for (int frame = 0; frame < series.Frames; ++frame)
		{
			snprintf(name, sizeof(name), "WIA%d%02d%02d", series.Episode, series.Series, frame);
			AddImage(wad, name, SeriesPicture(series, frame));
		}
	AddImage(wad, "WISPLAT", SplatPicture());
	AddImage(wad, "WIURH0", PointerPicture(false));
	AddImage(wad, "WIURH1", PointerPicture(true));
}
