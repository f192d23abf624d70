// Shared by the 2D drawing and text tests: a picture given as rows of
// palette indexes (-1 transparent) with its span lists, and a canvas with
// pixel memory cleared to one index, read back as a bounding box of the
// pixels a draw changed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "video/v_texture.h"
#include "video/v_video.h"

class FRowsPicture : public FTexture
{
public:
	FRowsPicture(std::initializer_list<std::initializer_list<int>> rows, int left = 0, int top = 0)
	{
		Height = uint16_t(rows.size());
		Width = uint16_t(rows.begin()->size());
		LeftOffset = int16_t(left);
		TopOffset = int16_t(top);
		CalcBitSize();
		Pixels.assign(size_t(Width) * Height, 0);
		std::vector<uint8_t> opaque(Pixels.size(), 0);
		int y = 0;
		for (const auto &row : rows)
		{
			int x = 0;
			for (int value : row)
			{
				opaque[size_t(x) * Height + size_t(y)] = value >= 0 ? 1 : 0;
				Pixels[size_t(x) * Height + size_t(y)] = uint8_t(value >= 0 ? value : 0);
				++x;
			}
			++y;
		}
		V_BuildColumnSpans(opaque.data(), Width, Height, Spans, Starts);
	}

	const uint8_t *ColumnData(unsigned int column, const FTextureSpan **spans) override
	{
		column = std::min<unsigned>(column, Width - 1u);
		if (spans != nullptr)
			*spans = &Spans[Starts[column]];
		return &Pixels[size_t(column) * Height];
	}
	const uint8_t *PixelData() override { return Pixels.data(); }

private:
	std::vector<uint8_t> Pixels;
	TArray<FTextureSpan> Spans;
	TArray<uint32_t> Starts;
};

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
