// Shared by the 2D drawing and text tests: a canvas with pixel memory
// cleared to one index, read back as a bounding box of the pixels a draw
// changed. Pictures are the shared FTestTexture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/testtexture.h"
#include "video/v_texture.h"
#include "video/v_video.h"

struct FRect
{
	int Left, Top, Right, Bottom;  // right and bottom exclusive; all 0 when empty
	bool operator==(const FRect &other) const = default;
};

class FPixelCanvas
{
public:
	FPixelCanvas(int width, int height, int background) : Canvas(width, height), Background(uint8_t(background))
	{
		Canvas.Lock();
		std::fill(Canvas.Buffer, Canvas.Buffer + size_t(width) * height, Background);
		Canvas.Unlock();
	}

	int At(int x, int y)
	{
		Canvas.Lock();
		const int value = Canvas.Buffer[size_t(y) * Canvas.Pitch + size_t(x)];
		Canvas.Unlock();
		return value;
	}

	// The smallest rectangle holding every pixel that is not the background.
	FRect Changed()
	{
		FRect rect{Canvas.Width, Canvas.Height, 0, 0};
		for (int y = 0; y < Canvas.Height; ++y)
			for (int x = 0; x < Canvas.Width; ++x)
			{
				if (At(x, y) == Background)
					continue;
				rect = {std::min(rect.Left, x), std::min(rect.Top, y), std::max(rect.Right, x + 1),
					std::max(rect.Bottom, y + 1)};
			}
		return rect.Right == 0 ? FRect{0, 0, 0, 0} : rect;
	}

	DSimpleCanvas Canvas;
	uint8_t Background;
};
