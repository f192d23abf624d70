// Sprite lumps to frames and views: a picture for all views, rotation pairs,
// a mirrored second name, views the lumps leave out, later lumps replacing
// earlier ones; and the skins the player classes get.
#include <gtest/gtest.h>

#include <cstring>

#include "render/r_sprites.h"
#include "tests/render/render_support.h"
#include "tests/support/picturewriter.h"
#include "tests/support/wadwriter.h"

namespace
{
class RenderSprites : public FRenderTest
{
protected:
	std::string Picture(int index)
	{
		return BuildPictureLump(FPictureImage(2, 2, int16_t(index)));
	}

	int TextureOf(const char *name)
	{
		return R_LookupTexture(name, USE_Sprite);
	}
};
}  // namespace

TEST_F(RenderSprites, LumpNamesGiveViewsAndFlips)
{
	FWadWriter wad;
	wad.Lump("S_START");
	wad.Lump("TROOA0", Picture(1));    // frame A: one picture for all views
	wad.Lump("TROOB1", Picture(2));    // frame B: front
	wad.Lump("TROOB2B8", Picture(3));  // views 2, 3 and mirrored 14, 15
	wad.Lump("TROOB5", Picture(4));    // back
	wad.Lump("TROOD1", Picture(5));    // frame D: front only; C is missing
	wad.Lump("TROOE2", Picture(6));    // frame E: no front at all
	wad.Lump("TROOA0", Picture(7));    // a later lump replaces the first
	wad.Lump("POSSA0", Picture(8));    // a sprite nobody asked for
	wad.Lump("S_END");
	LoadWad(wad.Build());
	R_InitTextureManager();
	const int troo = FindOrAddSpriteName("TROO");
	R_InitSprites();

	EXPECT_EQ(R_FindSpriteName("TNT1"), 0);
	EXPECT_EQ(R_FindSpriteName("----"), 1);
	EXPECT_EQ(R_FindSpriteName("POSS"), -1);
	ASSERT_GE(troo, 2);
	EXPECT_EQ(SpriteTable.Records[troo].NumFrames, 5);
	EXPECT_EQ(StandardSpriteCount, SpriteTable.Count);

	const FSpriteFrame *a = R_GetSpriteFrame(troo, 0);
	ASSERT_NE(a, nullptr);
	for (int view = 0; view < SpriteViews; ++view)
		EXPECT_EQ(a->Texture[view], a->Texture[0]) << view;
	EXPECT_EQ(a->Flip, 0);
	EXPECT_EQ(a->Rotations, NoRotations);
	FTexture *first = R_GetTexture(a->Texture[0]);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->PixelData()[0], 7);

	const FSpriteFrame *b = R_GetSpriteFrame(troo, 1);
	ASSERT_NE(b, nullptr);
	const int front = TextureOf("TROOB1");
	const int side = TextureOf("TROOB2B8");
	const int back = TextureOf("TROOB5");
	const int views[SpriteViews] = {front, front, side, side, front, front, front, front,
		back, back, front, front, front, front, side, side};
	for (int view = 0; view < SpriteViews; ++view)
		EXPECT_EQ(b->Texture[view], views[view]) << view;
	EXPECT_EQ(b->Flip, (1 << 14) | (1 << 15));
	EXPECT_EQ(b->Rotations, uint16_t(SpriteTable.Records[troo].FirstFrame + 1));
	EXPECT_EQ(R_GetTexture(side)->Rotations, b->Rotations);

	const FSpriteFrame *c = R_GetSpriteFrame(troo, 2);
	ASSERT_NE(c, nullptr);
	EXPECT_EQ(c->Texture[0], 0);  // a gap draws nothing
	const FSpriteFrame *e = R_GetSpriteFrame(troo, 4);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->Texture[0], TextureOf("TROOE2"));

	// Sprites and frames that do not exist.
	EXPECT_EQ(R_GetSpriteFrame(troo, 5), nullptr);
	EXPECT_EQ(R_GetSpriteFrame(-1, 0), nullptr);
	EXPECT_EQ(R_GetSpriteFrame(int(SpriteTable.Count), 0), nullptr);
	EXPECT_EQ(FindOrAddSpriteName("TOOLONG"), -1);
	EXPECT_EQ(FindOrAddSpriteName("troo"), troo);
}

TEST(RenderSkins, OneSkinPerClassAndNamesFallBackToTheClass)
{
	R_InitSkins();
	ASSERT_GE(Skins.Size(), 1u);
	EXPECT_EQ(R_SkinNumForName("base", 0), 0);
	EXPECT_EQ(R_SkinNumForName("no such skin", 0), 0);
	EXPECT_EQ(R_SkinNumForName(Skins[0].Name, 0), 0);
	EXPECT_EQ(R_SkinNumForName("base", 99), 0);
	EXPECT_EQ(Skins[0].XScale, FRACUNIT);
}
