// The hole check of a view: the same view is drawn into a canvas filled with
// 0 and into one filled with 255; a pixel that differs between the two was
// never written, so the background shows through it. Every view test and
// the view bench use it; it needs nothing of the test framework.
#pragma once

#include <cstdint>

#include "video/v_video.h"

struct FUndrawnPixels
{
	int Count = 0;
	int FirstX = -1, FirstY = -1;  // the first undrawn pixel in row order, -1 when none
	int Columns = 0;               // columns holding at least one
};

// draw(canvas) draws the view into the whole of a locked canvas.
template <typename Draw>
FUndrawnPixels FindUndrawnPixels(int width, int height, Draw draw)
{
	DSimpleCanvas dark(width, height), bright(width, height);
	dark.Lock();
	bright.Lock();
	dark.ClearRect(0, 0, width, height, 0, 0);
	bright.ClearRect(0, 0, width, height, 255, 0);
	draw(static_cast<DCanvas &>(dark));
	draw(static_cast<DCanvas &>(bright));
	FUndrawnPixels found;
	for (int x = 0; x < width; ++x)
	{
		bool column = false;
		for (int y = 0; y < height; ++y)
		{
			if (dark.Buffer[ptrdiff_t(y) * dark.Pitch + x] == bright.Buffer[ptrdiff_t(y) * bright.Pitch + x])
				continue;
			++found.Count;
			column = true;
			if (found.FirstY < 0 || y < found.FirstY || (y == found.FirstY && x < found.FirstX))
			{
				found.FirstX = x;
				found.FirstY = y;
			}
		}
		found.Columns += column;
	}
	dark.Unlock();
	bright.Unlock();
	return found;
}
