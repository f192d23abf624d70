// A texture's column table, which the masked drawing takes once per picture
// instead of asking for each column: it must follow the pixels when they are
// unloaded and made again, and when a moving picture says they changed.
#include <gtest/gtest.h>

#include <vector>

#include "video/v_picture.h"
#include "video/v_texture.h"

namespace
{
// Pixels of one shade, made again on demand; counts how often.
class FShadeTexture : public FPixelTexture
{
public:
	FShadeTexture()
	{
		Width = 3;
		Height = 2;
		CalcBitSize();
	}
	uint8_t Shade = 5;
	int Made = 0;

protected:
	void MakePixels(TArray<uint8_t> &pixels, TArray<uint8_t> &mask) override
	{
		++Made;
		for (unsigned i = 0; i < pixels.Size(); ++i)
		{
			pixels[i] = Shade;
			mask[i] = 1;
		}
	}
};

// A moving picture: two frames of pixels, shown in turn.
class FMovingTexture : public FTexture
{
public:
	FMovingTexture()
	{
		Width = 2;
		Height = 1;
		CalcBitSize();
	}
	const uint8_t *ColumnData(unsigned int column, const FTextureSpan **spans) override
	{
		if (spans != nullptr)
			*spans = Spans;
		return Frames[Frame].data() + column % Width;
	}
	const uint8_t *PixelData() override { return Frames[Frame].data(); }
	bool HasChanged() override { return Changed; }

	std::vector<uint8_t> Frames[2] = {{1, 2}, {3, 4}};
	int Frame = 0;
	bool Changed = false;
	FTextureSpan Spans[2] = {{0, 1}, {0, 0}};
};
}  // namespace

TEST(TextureColumnTable, FollowsPixelsMadeAgainAfterUnload)
{
	FShadeTexture texture;
	const FTextureColumn *columns = texture.FreshColumns();
	ASSERT_NE(columns, nullptr);
	const FTextureSpan *spans = nullptr;
	EXPECT_EQ(columns[2].Pixels, texture.ColumnData(2, &spans));
	EXPECT_EQ(columns[2].Spans, spans);
	EXPECT_EQ(columns[2].Pixels[1], 5);

	texture.Unload();
	texture.Shade = 9;
	columns = texture.FreshColumns();
	EXPECT_EQ(texture.Made, 2);
	EXPECT_EQ(columns[0].Pixels[0], 9);
	EXPECT_EQ(columns[0].Spans[0].Length, 2);
}

TEST(TextureColumnTable, MovingPictureIsFetchedAgainWhenChanged)
{
	FMovingTexture texture;
	EXPECT_EQ(texture.FreshColumns()[1].Pixels, texture.Frames[0].data() + 1);
	texture.Frame = 1;
	texture.Changed = true;
	const FTextureColumn *columns = texture.FreshColumns();
	EXPECT_EQ(columns[1].Pixels, texture.Frames[1].data() + 1);
	EXPECT_EQ(columns[1].Pixels[0], 4);
}
