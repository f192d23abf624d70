// A recording screen for the automap's drawing tests: besides the pictures
// and clears of the shared recording screen it keeps every line and pixel
// with its palette index and colour.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/recordingcanvas.h"

class FLineScreen : public FRecordingScreen
{
public:
	struct FDrawn
	{
		int X1, Y1, X2, Y2;
		int Index;
		uint32_t Color;
	};
	using FRecordingScreen::FRecordingScreen;
	void DrawLine(int x1, int y1, int x2, int y2, int index, uint32_t color) override
	{
		Lines.push_back({x1, y1, x2, y2, index, color});
	}
	void DrawPixel(int x, int y, int index, uint32_t color) override
	{
		Pixels.push_back({x, y, x, y, index, color});
	}
	void Forget()
	{
		Draws.clear();
		Lines.clear();
		Pixels.clear();
	}
	// How many lines were drawn in that colour.
	int LinesIn(uint32_t color) const
	{
		int count = 0;
		for (const FDrawn &line : Lines)
			count += line.Color == color ? 1 : 0;
		return count;
	}
	std::vector<FDrawn> Lines, Pixels;
};
