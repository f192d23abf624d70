// The engine's own sprite pictures: the marker the engine shows for a map
// thing whose class is unknown, a bright magenta block with a yellow frame and
// a yellow bar, so that a broken map thing is easy to find in any level.
#include "tools/mkdata/mkdata.h"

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
}  // namespace

std::vector<FPackageMember> BuildSpritePictures()
{
	return {{"sprites/unkna0.lmp", BuildUnknownSprite()}};
}
