// The weapon layer's look: the renderer hands the camera's first item the
// body's style and alpha with the view's fixed colormap, and draws the layer
// with whatever look the item hands back.
#include <gtest/gtest.h>

#include "core/dthinker.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_player.h"
#include "render/r_blendstyle.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_things.h"
#include "tests/render/view_support.h"
#include "tests/support/scopedstate.h"

// Notes the look it is asked about and answers with the test's.
class ATestWeaponLook : public AInventory
{
	DECLARE_OBJECT_CLASS(ATestWeaponLook, AInventory)
public:
	// These are static so a test can set and read them without going through the item; the fixture
	// puts them back after each test.
	static inline FWeaponSpriteLook Seen{};
	static inline FWeaponSpriteLook Given{};
	static inline bool Changes = false;
	static inline int Calls = 0;
	EWeaponSpriteAnswer AdjustWeaponSprite(FWeaponSpriteLook &look) override
	{
		++Calls;
		Seen = look;
		// The look has already been copied to Seen, so the answer below can't overwrite what the
		// renderer passed in.
		if (!Changes)
			return WSA_NoChange;
		look = Given;
		return WSA_Handled;
	}
};
DEFINE_OBJECT_CLASS(ATestWeaponLook)

namespace
{
constexpr uint8_t WeaponColor = TestCubeIndex(5, 5, 5);
int WeaponPicture;

// Layers 0 and 2 show the same picture side by side.
bool ReadTwoLayers(FPlayer *, int layer, FWeaponSprite &out)
{
	// Layer 1 is refused, so one view draws two layers and asks the item twice.
	if (layer != 0 && layer != 2)
		return false;
	out.Picture = WeaponPicture;
	// The picture is 32 wide, so the middles fall at 112 + 16 = 128 and 176 + 16 = 192, the two
	// columns that Draw samples.
	out.X = (layer == 0 ? 112 : 176) * FRACUNIT;
	out.Y = 168 * FRACUNIT;
	return true;
}

class RenderWeaponLook : public FRoomViewTest
{
protected:
	void SetUp() override
	{
		FRoomViewTest::SetUp();
		// The readers, the players and the item's statics are globals; left changed, they would
		// leak into the next test.
		State.Hold(R_WeaponLayerReader).Hold(R_ThingSpriteReader).Hold(ViewAreaWidth, 0).Keep(G_Players);
		State.Hold(ATestWeaponLook::Seen).Hold(ATestWeaponLook::Given).Hold(ATestWeaponLook::Changes);
		State.Hold(ATestWeaponLook::Calls);
		State.OnExit([] {
			R_SetViewLight(0, 0);
			DThinker::ClearAllThinkers();
		});
		const int sector = Map.AddSector(0, 128, 255, Floor, Ceiling);
		AddSquareRoom(Map, sector, 256, Wall);
		Map.Publish();
		WeaponPicture = AddSolidTexture(WeaponColor, 32, 32);
		// The body is no hand-made thing: it is read with the default look.
		R_WeaponLayerReader = ReadTwoLayers;
		Body = new APlayerPawn;
		Body->X = Body->Y = Body->Z = 0;
		Body->Angle = 0;
		Body->Pitch = 0;
		FPlayer &player = G_Players[0];
		Body->playerrecord = &player;
		player.body = Body;
		player.viewTarget = nullptr;
		player.eyeHeight = 41 * FRACUNIT;
		// The body stands at Z 0, so the eye's height above it is also its absolute height.
		player.eyeZ = 41 * FRACUNIT;
		player.fixedLightmap = 0;
	}
	void TearDown() override { V_ClearTextureRegistry(); }

	// Pixels of layer 0 and layer 2 in a 320 x 240 view of the room.
	struct FPixels
	{
		uint8_t Left, Right;
	};
	FPixels Draw()
	{
		DFrameBuffer screen(320, 240);
		screen.Lock();
		{
			// This inner scope puts the render target back before the local screen it points to is
			// destroyed.
			FScopedState target;
			target.Hold(RenderTargetCanvas, &screen);
			screen.RenderPlayerView(&G_Players[0]);
		}
		// Rows lie Pitch bytes apart, which need not equal the 320 visible columns.
		const auto at = [&](int x, int y) { return screen.Buffer[y * screen.Pitch + x]; };
		const FPixels pixels{at(128, 220), at(192, 220)};
		screen.Unlock();
		return pixels;
	}

	FTestLevel Map;
	// Declared after Map, so it is destroyed first: its exit step clears the thinkers while the
	// map still exists.
	FScopedState State;
	APlayerPawn *Body = nullptr;
};
}  // namespace

TEST_F(RenderWeaponLook, TheCamerasItemSeesTheBodysLookAndTheViewsColormap)
{
	auto *item = new ATestWeaponLook;
	item->Owner = Body;
	Body->invchain = item;
	// Values from 32 up pick a special colormap: 33 - 32 = 1, hence SpecialColormaps[1] below.
	G_Players[0].fixedLightmap = 33;
	const FPixels pixels = Draw();
	EXPECT_EQ(ATestWeaponLook::Calls, 2) << "once for each drawn layer";
	EXPECT_EQ(ATestWeaponLook::Seen.Style, STYLE_Normal);
	EXPECT_EQ(ATestWeaponLook::Seen.Alpha, FRACUNIT);
	EXPECT_EQ(ATestWeaponLook::Seen.Colormap, 33);
	EXPECT_EQ(pixels.Left, SpecialColormaps[1][WeaponColor]) << "drawn with the view's map when unchanged";
	EXPECT_EQ(pixels.Right, SpecialColormaps[1][WeaponColor]);
}

TEST_F(RenderWeaponLook, EachLayerIsDrawnWithTheLookTheItemGivesBack)
{
	// If the inverse map left this colour unchanged, the first two cases could not tell a mapped
	// weapon from an unmapped one.
	ASSERT_NE(SpecialColormaps[0][WeaponColor], WeaponColor);
	// With no layer reader no weapon is drawn, so this pixel is the bare room that a fully
	// transparent weapon must leave showing.
	R_WeaponLayerReader = nullptr;
	const uint8_t behind = Draw().Left;
	ASSERT_NE(behind, WeaponColor);
	R_WeaponLayerReader = ReadTwoLayers;

	// In turn: the item adds a map the view lacks, removes the one the view has, and hides the
	// weapon with alpha 0.
	struct FCase
	{
		int32_t ViewColormap;
		FWeaponSpriteLook Given;
		uint8_t Expected;
	} const cases[] = {
		{0, {STYLE_Normal, FRACUNIT, 32}, SpecialColormaps[0][WeaponColor]},
		{33, {STYLE_Normal, FRACUNIT, 0}, WeaponColor},
		{0, {STYLE_Translucent, 0, 0}, behind},
	};
	auto *item = new ATestWeaponLook;
	item->Owner = Body;
	Body->invchain = item;
	ATestWeaponLook::Changes = true;
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "view map " << c.ViewColormap << ", given map " << c.Given.Colormap
		                                << ", alpha " << c.Given.Alpha);
		// Set before Draw, since the renderer reads the view's map and the item reads Given while
		// drawing.
		G_Players[0].fixedLightmap = c.ViewColormap;
		ATestWeaponLook::Given = c.Given;
		const FPixels pixels = Draw();
		EXPECT_EQ(pixels.Left, c.Expected);
		EXPECT_EQ(pixels.Right, c.Expected);
	}
}
