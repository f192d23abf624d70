// The first game's intermission pictures under their own names: the digits,
// signs and labels of the statistics screens set in the small font's glyphs,
// the player's face, a player background in the player-colour range (so its
// translation shows), and the statistics background INTERPIC.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace
{
// Glyphs are set at twice their size, as the intermission's big digits are.
constexpr int Scale = 2;
constexpr int ShadowOffset = 1;
// The player-colour range a player's translation replaces.
constexpr int PlayerRangeStart = 0x70;
constexpr int PlayerRangeEnd = 0x7F;
constexpr int FaceWidth = 24;
constexpr int FaceHeight = 29;
constexpr int BackgroundWidth = 320;
constexpr int BackgroundHeight = 200;

struct FTextPicture
{
	const char *Name;
	const char *Text;
};

// The lump pictures whose look is a word or a sign.
const FTextPicture TextPictures[] = {
	{"WIMINUS", "-"},
	{"WIPCNT", "%"},
	{"WICOLON", ":"},
	{"WINUM0", "0"},
	{"WINUM1", "1"},
	{"WINUM2", "2"},
	{"WINUM3", "3"},
	{"WINUM4", "4"},
	{"WINUM5", "5"},
	{"WINUM6", "6"},
	{"WINUM7", "7"},
	{"WINUM8", "8"},
	{"WINUM9", "9"},
	{"WIF", "FINISHED"},
	{"WIENTER", "ENTERING"},
	{"WIOSTK", "KILLS"},
	{"WIOSTI", "ITEMS"},
	{"WIOSTS", "SCRT"},
	{"WISCRT2", "SECRET"},
	{"WIFRGS", "FRAGS"},
	{"WITIME", "TIME"},
	{"WIPAR", "PAR"},
	{"WIMSTT", "TOTAL"},
	{"WIKILRS", "KILLERS"},
	{"WIVCTMS", "VICTIMS"},
	{"WISUCKS", "SUCKS"},
};

const char *const FacePictureName = "STFST01";
const char *const DeadFacePictureName = "STFDEAD0";
const char *const PlayerBackgroundName = "STPBANY";
const char *const StatisticsBackgroundName = "INTERPIC";

void FillRect(FPictureImage &image, int left, int top, int width, int height, int index)
{
	for (int y = std::max(top, 0); y < std::min(top + height, image.Height); ++y)
		for (int x = std::max(left, 0); x < std::min(left + width, image.Width); ++x)
			image.At(x, y) = int16_t(index);
}

// A word in red glyphs shaded towards the bottom, with a dark shadow.
FPictureImage TextPicture(const char *text)
{
	const int length = int(strlen(text));
	const int width = length * (GlyphWidth + 1) * Scale - Scale + ShadowOffset;
	FPictureImage image(width, GlyphHeight * Scale + ShadowOffset);
	const int shadow = NearestColor(0, 0, 0);
	for (int pass = 0; pass < 2; ++pass)
	{
		const int shift = pass == 0 ? ShadowOffset : 0;
		for (int i = 0; i < length; ++i)
		{
			const int left = i * (GlyphWidth + 1) * Scale + shift;
			for (int gy = 0; gy < GlyphHeight; ++gy)
			{
				const int ink = pass == 0 ? shadow : NearestColor(255, 200 - gy * 20, 60 - gy * 6);
				for (int gx = 0; gx < GlyphWidth; ++gx)
				{
					if (GlyphInk(text[i], gx, gy))
						FillRect(image, left + gx * Scale, shift + gy * Scale, Scale, Scale, ink);
				}
			}
		}
	}
	return image;
}

// A round face: skin, two eyes (crosses when dead) and a mouth.
FPictureImage FacePicture(bool dead)
{
	FPictureImage image(FaceWidth, FaceHeight);
	const int skin = NearestColor(220, 160, 110);
	const int dark = NearestColor(60, 30, 20);
	const int cx = FaceWidth / 2, cy = FaceHeight / 2;
	for (int y = 0; y < FaceHeight; ++y)
	{
		for (int x = 0; x < FaceWidth; ++x)
		{
			const int dx = (x - cx) * 100 / (FaceWidth / 2), dy = (y - cy) * 100 / (FaceHeight / 2);
			if (dx * dx + dy * dy <= 100 * 100)
				image.At(x, y) = int16_t(skin);
		}
	}
	for (const int eyeX : {cx - 5, cx + 3})
	{
		if (!dead)
		{
			FillRect(image, eyeX, cy - 5, 3, 3, dark);
			continue;
		}
		for (int d = 0; d < 3; ++d)
		{
			image.At(eyeX + d, cy - 5 + d) = int16_t(dark);
			image.At(eyeX + 2 - d, cy - 5 + d) = int16_t(dark);
		}
	}
	FillRect(image, cx - 4, cy + 5, 8, 2, dark);
	return image;
}

// The player-colour ramp from light at the top to dark at the bottom.
FPictureImage PlayerBackground()
{
	FPictureImage image(FaceWidth, FaceHeight);
	const int steps = PlayerRangeEnd - PlayerRangeStart;
	for (int y = 0; y < FaceHeight; ++y)
		FillRect(image, 0, y, FaceWidth, 1, PlayerRangeStart + y * steps / (FaceHeight - 1));
	return image;
}

// A dark blue field with a lighter grid, behind the statistics.
FPictureImage StatisticsBackground()
{
	FPictureImage image(BackgroundWidth, BackgroundHeight);
	const int grid = NearestColor(60, 80, 140);
	for (int y = 0; y < BackgroundHeight; ++y)
	{
		const int shade = NearestColor(10, 15, 40 + y * 60 / BackgroundHeight);
		for (int x = 0; x < BackgroundWidth; ++x)
			image.At(x, y) = int16_t(x % 32 == 0 || y % 32 == 0 ? grid : shade);
	}
	return image;
}
}  // namespace

std::vector<std::string> IntermissionPictureNames()
{
	std::vector<std::string> names;
	for (const FTextPicture &picture : TextPictures)
		names.emplace_back(picture.Name);
	names.insert(names.end(), {FacePictureName, DeadFacePictureName, PlayerBackgroundName, StatisticsBackgroundName});
	return names;
}

FPictureImage BuildIntermissionPicture(const std::string &name)
{
	for (const FTextPicture &picture : TextPictures)
	{
		if (name == picture.Name)
			return TextPicture(picture.Text);
	}
	if (name == FacePictureName || name == DeadFacePictureName)
		return FacePicture(name == DeadFacePictureName);
	if (name == PlayerBackgroundName)
		return PlayerBackground();
	if (name == StatisticsBackgroundName)
		return StatisticsBackground();
	throw std::invalid_argument("no intermission picture named " + name);
}
