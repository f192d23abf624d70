// The one in-memory picture of the tests: pixels given as rows of palette
// indexes or by a function of the position, with -1 for a transparent pixel,
// kept column by column with span lists as the engine's own textures keep
// them. Glyphs, backgrounds, wall and sprite pictures of the tests are all
// this one class.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/tarray.h"
#include "video/v_texture.h"

class FTestTexture : public FTexture
{
public:
	static constexpr int Transparent = -1;
	using FPixelAt = std::function<int(int x, int y)>;

	// width x height pixels, all transparent: for a picture that is drawn
	// (or recorded) but whose pixels no test reads.
	FTestTexture(int width, int height) : FTestTexture(width, height, [](int, int) { return Transparent; }) {}
	// The pixel at (x, y) is what pixel gives, Transparent for none.
	FTestTexture(int width, int height, const FPixelAt &pixel, int left = 0, int top = 0)
	{
		Fill(width, height, pixel, left, top);
	}
	// The pixels row by row, top row first; every row as wide as the first.
	FTestTexture(std::initializer_list<std::initializer_list<int>> rows, int left = 0, int top = 0)
	{
		std::vector<std::vector<int>> grid;
		for (const auto &row : rows)
			grid.emplace_back(row);
		const int width = grid.empty() ? 0 : int(grid[0].size());
		Fill(width, int(grid.size()), [&grid](int x, int y) { return grid[size_t(y)][size_t(x)]; }, left, top);
	}

	// Columns wrap, as a tiling picture's do.
	const uint8_t *ColumnData(unsigned int column, const FTextureSpan **spans) override
	{
		column %= Width;
		if (spans != nullptr)
			*spans = &Spans[ColumnStarts[column]];
		return Pixels.data() + size_t(column) * Height;
	}
	const uint8_t *PixelData() override { return Pixels.data(); }

private:
	void Fill(int width, int height, const FPixelAt &pixel, int left, int top)
	{
		Width = uint16_t(width);
		Height = uint16_t(height);
		LeftOffset = int16_t(left);
		TopOffset = int16_t(top);
		CalcBitSize();
		Pixels.assign(size_t(width) * size_t(height), 0);
		std::vector<uint8_t> opaque(Pixels.size(), 0);
		for (int x = 0; x < width; ++x)
			for (int y = 0; y < height; ++y)
			{
				const int value = pixel(x, y);
				const size_t at = size_t(x) * size_t(height) + size_t(y);
				opaque[at] = value != Transparent ? 1 : 0;
				Pixels[at] = uint8_t(value != Transparent ? value : 0);
			}
		V_BuildColumnSpans(opaque.data(), width, height, Spans, ColumnStarts);
	}

	std::vector<uint8_t> Pixels;
	TArray<FTextureSpan> Spans;
	TArray<uint32_t> ColumnStarts;
};

// Registers a blank graphic of that size under the name (first the null
// texture when the registry is empty) and answers it.
inline FTexture *AddTestPicture(const char *name, int width, int height)
{
	if (TextureRegistry.Count() == 0)
		TextureRegistry.Add(new FTestTexture(8, 8));
	FTestTexture *picture = new FTestTexture(width, height);
	std::memset(picture->Name, 0, sizeof(picture->Name));
	std::memcpy(picture->Name, name, std::min<size_t>(std::strlen(name), 8));
	picture->UseType = USE_Graphic;
	TextureRegistry.Add(picture);
	return picture;
}
