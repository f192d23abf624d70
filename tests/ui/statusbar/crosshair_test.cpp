// The crosshair and the screen blend: the colours by health, the pictures
// chosen by number and screen width with their fallbacks, and the stacking of
// colours over a running blend.
#include "ui/statusbar/sbar_crosshair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <strings.h>
#include <vector>

#include "console/c_console.h"
#include "core/name.h"
#include "core/w_wad.h"
#include "game/g_gamestate.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/picturewriter.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/testtexture.h"
#include "tests/support/zipwriter.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"
#include "video/v_palette.h"
#include "video/v_texture.h"
#include "video/v_video.h"

// An item whose screen blend the test chooses.
class ATintItem : public AInventory
{
	// Gives the item its own StaticClass, through which the fixture's Make creates it.
	DECLARE_OBJECT_CLASS(ATintItem, AInventory)
public:
	uint32_t ScreenBlend() override { return Tint; }
	// Packed as alpha, red, green, blue from the top byte down: 0x80FF0000 is red at an alpha of
	// 128/255, and 0x00FFFFFF adds nothing because its alpha is 0.
	uint32_t Tint;
};
DEFINE_OBJECT_CLASS(ATintItem)

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Pins both ends and both ramps. From 85 down to 55 red climbs by 255/30 a point with green full,
// so 84 gives 8.5, cut to 0x08, and 70 gives 127, 0x7F. From 55 down to 25 green falls at the same
// rate, so 40 gives 0xFF7F00. Health outside 25..85, negative values included, stays at the end
// colours.
TEST(Crosshair, HealthColoursRunFromRedThroughYellowToGreen)
{
	struct FCase
	{
		int Health;
		uint32_t Color;
	} cases[] = {
		{200, 0x00FF00}, {85, 0x00FF00}, {84, 0x08FF00}, {70, 0x7FFF00}, {55, 0xFFFF00}, {40, 0xFF7F00},
		{25, 0xFF0000},  {24, 0xFF0000}, {0, 0xFF0000},  {-50, 0xFF0000},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(ST_CrosshairHealthColor(c.Health), c.Color) << c.Health;
}

class CrosshairPictures : public testing::Test
{
protected:
	void SetUp() override
	{
		// The exit function puts back what Hold does not cover: the crosshair setting that Loaded
		// changes, and the textures and lumps that LoadPictures registers.
		State.Hold(ScreenFrameBuffer, &Screen).Hold(ST_CrosshairPic).OnExit([] {
			crosshair.RestoreDefault();
			R_ShutdownTextureManager();
			Wads.Clear();
		});
		Wads.Clear();
	}

	// A package with these crosshair pictures, each as wide as its place in
	// the list plus one, so a test can tell them apart.
	void LoadPictures(const std::vector<std::string> &names)
	{
		// Cleared before the texture manager goes down, because the pointer may still refer to a
		// picture from the previous set.
		ST_CrosshairPic = nullptr;
		R_ShutdownTextureManager();
		Wads.Clear();
		FZipWriter zip;
		for (size_t i = 0; i < names.size(); ++i)
			zip.Add("graphics/" + names[i] + ".lmp", BuildPictureLump(FPictureImage(int(i) + 1, 3, 255)));
		// The package has to be on disk before the file list is built, and the lumps have to be
		// registered before R_InitTextureManager can make textures of them.
		const std::string path = Dir.Write("xhairs.pk3", zip.Build());
		FOutputCapture capture(1);
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		R_InitTextureManager();
	}

	// The name of the picture the number loads on a screen that wide.
	std::string Loaded(int number, int width)
	{
		// Both values are set before the load, since ST_LoadCrosshair takes no arguments and picks
		// the picture from the screen and the setting. An empty result means that no picture was
		// chosen.
		Screen.Width = width;
		crosshair = number;
		ST_LoadCrosshair();
		return ST_CrosshairPic != nullptr ? ST_CrosshairPic->Name : "";
	}

	FTempDir Dir;
	FRecordingScreen Screen{320, 200};
	// Declared after Screen and so destroyed before it: the global screen pointer is put back
	// while the screen it points to still exists.
	FScopedState State;
};

TEST_F(CrosshairPictures, NamesFollowTheScreenWidthAndFallBack)
{
	// Room for the longest name tested: XHAIRB and ten digits are 16 characters plus the
	// terminator.
	char name[24];
	// The letter changes between 639 and 640 columns, S below and B from there on. The sign of the
	// number is dropped, so -3 names the same picture as 3.
	ST_CrosshairLumpName(3, 639, name, sizeof(name));
	EXPECT_STREQ(name, "XHAIRS3");
	ST_CrosshairLumpName(-3, 640, name, sizeof(name));
	EXPECT_STREQ(name, "XHAIRB3");
	// The lowest int's magnitude does not fit an int.
	ST_CrosshairLumpName(std::numeric_limits<int>::min(), 1280, name, sizeof(name));
	EXPECT_STREQ(name, "XHAIRB2147483648");

	struct FCase
	{
		int Number, Width;
		const char *Picture;  // "" for none
	};
	const struct
	{
		// File names without folder or extension; LoadPictures adds both.
		std::vector<std::string> Lumps;
		// The order of fallback is the number in the size wanted, then number 1 of that size, then
		// the small number 1. With xhairs1 and xhairb2 loaded, number 3 at 640 columns finds
		// neither XHAIRB3 nor XHAIRB1 and ends at XHAIRS1. Number 0 skips all of this and loads
		// nothing, even though XHAIRS1 is there. XHAIRS1000 has ten characters where a lump name
		// holds eight, so it goes straight to number 1.
		std::vector<FCase> Cases;
	} sets[] = {
		{{"xhairs1", "xhairs3", "xhairb1", "xhairb2"},
		 {
			 {1, 320, "XHAIRS1"},
			 {3, 320, "XHAIRS3"},
			 {-3, 320, "XHAIRS3"},
			 {2, 320, "XHAIRS1"},  // no XHAIRS2: number 1 of the size
			 {2, 640, "XHAIRB2"},
			 {3, 1280, "XHAIRB1"},
			 {0, 320, ""},
			 // A number too long for a lump name is no picture of its own.
			 {std::numeric_limits<int>::min(), 320, "XHAIRS1"},
			 {1000, 320, "XHAIRS1"},
		 }},
		{{"xhairs1", "xhairb2"},
		 {
			 {3, 640, "XHAIRS1"},  // neither XHAIRB3 nor XHAIRB1: the small one
			 {2, 1280, "XHAIRB2"},
		 }},
		{{}, {{1, 320, ""}}},
	};
	for (const auto &set : sets)
	{
		// Replaces the whole set of lumps and textures, so a picture of the previous set cannot
		// satisfy a case of this one.
		LoadPictures(set.Lumps);
		for (const FCase &c : set.Cases)
		{
			const std::string loaded = Loaded(c.Number, c.Width);
			// The lumps are written in lower case and expected in upper case, so the comparison
			// ignores case.
			EXPECT_EQ(strcasecmp(loaded.c_str(), c.Picture), 0)
				<< c.Number << " at " << c.Width << " loaded '" << loaded << "'";
		}
	}
}

// The new alpha is the old one plus the incoming share of what was left, and the old colour keeps
// old alpha / new alpha of the mix. Blue at 0.5 over red at 0.5 gives 0.5 + 0.5 x 0.5 = 0.75; red
// keeps 0.5 / 0.75 = 2/3 and blue gets 1/3. An alpha that is zero, negative or NaN leaves the
// blend untouched, and a NaN component counts as 0.
TEST(ScreenBlend, StacksEachColourOverTheRunningBlend)
{
	struct FCase
	{
		const char *Name;
		float Start[4];
		float Red, Green, Blue, Alpha;
		float Result[4];
	} cases[] = {
		{"the first colour becomes the blend", {0, 0, 0, 0}, 0.2f, 0.4f, 0.6f, 0.5f, {0.2f, 0.4f, 0.6f, 0.5f}},
		{"over another", {1, 0, 0, 0.5f}, 0, 0, 1, 0.5f, {2.0f / 3, 0, 1.0f / 3, 0.75f}},
		{"no alpha", {1, 0, 0, 0.5f}, 0, 1, 0, 0, {1, 0, 0, 0.5f}},
		{"negative alpha", {1, 0, 0, 0.5f}, 0, 1, 0, -1, {1, 0, 0, 0.5f}},
		{"NaN alpha", {1, 0, 0, 0.5f}, 0, 1, 0, NaN, {1, 0, 0, 0.5f}},
		{"alpha above 1 counts as 1", {1, 0, 0, 0.5f}, 0, 1, 0, 3, {0.5f, 0.5f, 0, 1}},
		{"components outside 0..1", {0, 0, 0, 0}, -2, 5, NaN, 0.25f, {0, 1, 0, 0.25f}},
	};
	for (const FCase &c : cases)
	{
		// A copy, since ST_StackBlend changes the blend in place and the cases are const.
		float blend[4] = {c.Start[0], c.Start[1], c.Start[2], c.Start[3]};
		ST_StackBlend(c.Red, c.Green, c.Blue, c.Alpha, blend);
		// Compared with a tolerance because thirds have no exact float value.
		for (int i = 0; i < 4; ++i)
			EXPECT_NEAR(blend[i], c.Result[i], 1e-6f) << c.Name << " [" << i << "]";
	}
}

// A screen that notes the flash blends handed to it.
class FBlendScreen : public FRecordingScreen
{
public:
	// Records instead of drawing. The colour arrives as 0xRRGGBB and the amount on a scale of 256,
	// so an alpha of 0.5 is noted as 128.
	bool SetFlashBlend(uint32_t color, int amount) override
	{
		Blends.push_back({color, amount});
		return true;
	}
	struct FBlend
	{
		uint32_t Color;
		int Amount;
		// Lets whole lists of blends be compared with one EXPECT_EQ.
		bool operator==(const FBlend &) const = default;
	};
	std::vector<FBlend> Blends;
};

class BarEffects : public testing::Test
{
protected:
	void SetUp() override
	{
		// Has to come before Make, which creates objects through their registered classes.
		RegisterClassesOnce();
		State.Hold(ScreenFrameBuffer, &Screen)
			.Keep(ST_BarTop)
			.Keep(ST_BarLeft)
			.Keep(ST_RedrawCount)
			.Hold(ST_CrosshairPic)
			.Keep(ST_CrosshairRGB)
			.Keep(ST_CrosshairIndex)
			.Hold(G_Players)
			.Hold(Game, FGameState{})
			.Hold(R_ViewBaseBlend)
			.Hold(M_MenuOpen)
			.Hold(ConsoleState, CST_Hidden)
			.Hold(ViewAreaLeft)
			.Hold(ViewAreaTop)
			.Hold(ViewAreaWidth, 320)
			.Hold(ViewAreaHeight, 200)
			.OnExit([] {
				for (FBaseCVar *var : {static_cast<FBaseCVar *>(&crosshairhealth), static_cast<FBaseCVar *>(&crosshairscale),
				                       static_cast<FBaseCVar *>(&crosshairgrow), static_cast<FBaseCVar *>(&crosshaircolor)})
					var->RestoreDefault();
				// The last blend handed on is remembered outside the fixture, so it is set to
				// nothing here; a later test would otherwise start from this one's colour.
				V_ForceScreenBlend(0, 0, 0, 0);
			});
		Game.GameState = GS_Level;
		V_ForceScreenBlend(0, 0, 0, 0);
		// Made once the globals above are held, so that whatever the bar changes in them is put
		// back.
		Bar = std::make_unique<FBaseStatusBar>(0);
		Bar->FollowPlayer(&G_Players[0]);
	}

	// Objects holds the owning pointers to all that Make created. The bar goes first, while the
	// player and pawn it follows are still there.
	void TearDown() override
	{
		Bar.reset();
		for (DObject *object : Objects)
			delete object;
	}

	// The fixture keeps ownership; a test must not delete what it gets from here.
	template <class T> T *Make()
	{
		T *object = static_cast<T *>(T::StaticClass.CreateObject());
		Objects.push_back(object);
		return object;
	}

	// The flash blend handed on by one SumScreenBlend from nothing.
	std::vector<FBlendScreen::FBlend> BlendOnce()
	{
		// Emptied first so that the result holds just the blends of this call. An empty result
		// means the sum equalled the blend already in effect.
		Screen.Blends.clear();
		float blend[4] = {0, 0, 0, 0};
		Bar->SumScreenBlend(blend);
		return Screen.Blends;
	}

	FBlendScreen Screen;
	FScopedState State;
	std::unique_ptr<FBaseStatusBar> Bar;
	std::vector<DObject *> Objects;
};

TEST_F(BarEffects, APulseGrowsTheCrosshairFor19Tics)
{
	EXPECT_EQ(Bar->CrosshairGrowth, FRACUNIT);
	Bar->PulseCrosshair();
	// FRACUNIT plus 69176. Nineteen steps of 3640 take away 69160, which is where the 16 left over
	// come from.
	EXPECT_EQ(Bar->CrosshairGrowth, 134712);  // 2.0555
	// 19 steps of 3640 leave 16/65536 of growth; the 20th tic ends at rest.
	for (int tic = 1; tic <= 19; ++tic)
	{
		Bar->Tick();
		EXPECT_GT(Bar->CrosshairGrowth, FRACUNIT) << tic;
	}
	Bar->Tick();
	EXPECT_EQ(Bar->CrosshairGrowth, FRACUNIT);
	// A pulse while still grown starts over.
	Bar->PulseCrosshair();
	// One tic leaves 131072, exactly 2.0. The second pulse must return to 134712 and not add its
	// growth on top of that.
	Bar->Tick();
	Bar->PulseCrosshair();
	EXPECT_EQ(Bar->CrosshairGrowth, 134712);
}

TEST_F(BarEffects, TheCrosshairIsDrawnAtTheViewCentreInItsColour)
{
	FTestTexture picture(9, 9);
	// 100 is above the 85 at which the health colour turns fully green, hence 0x00FF00 below.
	G_Players[0].health = 100;
	const auto paint = [&] {
		Screen.Draws.clear();
		Bar->PaintCrosshair();
		return Screen.Draws;
	};
	EXPECT_TRUE(paint().empty()) << "no picture loaded";
	ST_CrosshairPic = &picture;

	std::vector<FRecordedDraw> draws = paint();
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].Texture, &picture);
	EXPECT_EQ(draws[0].X, 160);
	EXPECT_EQ(draws[0].Y, 100);
	EXPECT_EQ(draws[0].TagValue(DRAW_Width), 9);
	EXPECT_EQ(draws[0].TagValue(DRAW_Height), 9);
	EXPECT_EQ(draws[0].TagValue(DRAW_AlphaChannel), 1);
	// Checked against the global and not a fixed number, because the index depends on the palette
	// in use.
	EXPECT_EQ(draws[0].TagValue(DRAW_FillColor), ST_CrosshairIndex);
	EXPECT_EQ(ST_CrosshairRGB, 0x00FF00u);

	// By setting, not by health; scaled with the screen height and grown.
	crosshairhealth = false;
	crosshairscale = true;
	crosshairgrow = true;
	// Only the scale follows the screen height. The centre comes from the view area, which stays
	// 320 x 200: 10 + 160 = 170 and 20 + 100 = 120.
	Screen.Height = 240;
	ViewAreaLeft = 10;
	ViewAreaTop = 20;
	Bar->PulseCrosshair();
	draws = paint();
	ASSERT_EQ(draws.size(), 1u);
	// crosshaircolor is not set here, so this is the colour of its default.
	EXPECT_EQ(ST_CrosshairRGB, 0xFF0000u);
	EXPECT_EQ(draws[0].X, 170);
	EXPECT_EQ(draws[0].Y, 120);
	// 1.2 for 240 rows, grown by 2.0555: 9 x 2.4666 = 22.2.
	EXPECT_EQ(draws[0].TagValue(DRAW_Width), 22);

	G_Players[0].stateFlags = PLF_CHASECAM;
	EXPECT_TRUE(paint().empty()) << "chase camera";
	// Taken back so that the title level alone has to account for the missing crosshair below.
	G_Players[0].stateFlags = 0;
	Game.GameState = GS_TitleLevel;
	EXPECT_TRUE(paint().empty()) << "title level";
}

TEST_F(BarEffects, TheBlendStacksThePlayersStateInOrder)
{
	APlayerPawn *body = Make<APlayerPawn>();
	FPlayer &viewer = G_Players[0];
	using FBlend = FBlendScreen::FBlend;
	struct FCase
	{
		const char *Name;
		std::function<void()> Set;
		std::vector<FBlend> Blends;  // what the screen was handed
	};
	ATintItem *first = Make<ATintItem>();
	ATintItem *second = Make<ATintItem>();
	first->Tint = 0x80FF0000;
	second->Tint = 0x400000FF;
	// The items are stacked in chain order, first under second. Their alphas are 128/255 and
	// 64/255, which combine to 0.627, or 160 of 256. Red keeps 0.502 / 0.627 = 0.80 of the colour,
	// 0xCC, and blue gets the rest, 0x32.
	first->invchain = second;
	// The bonus grows by 8 a count and stops at 128, so 4 gives 32 and 100 gives 128. Damage stops
	// growing by 113, and 5000 gives the same 228. A hazard shows while the 8 bit of its tics is
	// set: 8 is on and 7 is off. 561 has that bit clear too, so its blend comes from the steady
	// range of long hazards and not from the blink.
	const FCase cases[] = {
		{"nothing", [] {}, {}},
		{"the view's base blend",
		 [] { R_ViewBaseBlend = {255, 0, 0, 0.5f}; }, {{0xFF0000, 128}}},
		{"two items", [&] { body->invchain = first; }, {{0xCC0032, 160}}},
		{"an item without alpha", [&] {
			 body->invchain = first;
			 first->Tint = 0x00FFFFFF;
			 second->Tint = 0;
		 }, {}},
		{"a small bonus", [&] { viewer.pickupFlashCount = 4; }, {{0xD6BA45, 32}}},
		{"a big bonus", [&] { viewer.pickupFlashCount = 100; }, {{0xD6BA45, 128}}},
		{"no damage", [&] { viewer.painFlashCount = 0; }, {}},
		{"damage 50", [&] { viewer.painFlashCount = 50; }, {{0xFF0000, 167}}},
		{"damage 113", [&] { viewer.painFlashCount = 113; }, {{0xFF0000, 228}}},
		{"damage past the curve", [&] { viewer.painFlashCount = 5000; }, {{0xFF0000, 228}}},
		{"negative damage", [&] { viewer.painFlashCount = -5; }, {}},
		{"damage in the class's colour", [&] {
			 viewer.painFlashCount = 113;
			 // Enabled, then the colour. An enabled colour replaces red but keeps the strength,
			 // 228 as for red damage of 113.
			 body->damagescreencolor = {1, 0x0000FF};
		 }, {{0x0000FF, 228}}},
		{"a little poison", [&] { viewer.poisonLeft = 10; }, {{0x0A4100, 27}}},
		{"much poison", [&] { viewer.poisonLeft = 100; }, {{0x0A4100, 175}}},
		{"a blinking hazard, on", [&] { viewer.hazardTics = 8; }, {{0x00FF00, 32}}},
		{"a blinking hazard, off", [&] { viewer.hazardTics = 7; }, {}},
		{"a steady hazard", [&] { viewer.hazardTics = 561; }, {{0x00FF00, 32}}},
		{"freezing", [&] { body->damagetype = NAME_Ice; }, {{0x3F3FD9, 102}}},
		{"a fade", [&] {
			 viewer.blendBlue = 1.0f;
			 viewer.blendAlpha = 0.25f;
		 }, {{0x0000FF, 64}}},
		{"a fade under a menu", [&] {
			 viewer.blendBlue = 1.0f;
			 viewer.blendAlpha = 0.25f;
			 // The fade is left out while a menu is open, and likewise under the console; both
			 // cases repeat the fade that gives 64 on its own.
			 M_MenuOpen = 1;
		 }, {}},
		{"a fade under the console", [&] {
			 viewer.blendBlue = 1.0f;
			 viewer.blendAlpha = 0.25f;
			 ConsoleState = CST_Down;
		 }, {}},
		{"a fade out of range", [&] {
			 // Each value is limited to 0..1 and NaN counts as 0, so what remains is full red at
			 // full strength, 256.
			 viewer.blendRed = 7.0f;
			 viewer.blendGreen = NaN;
			 viewer.blendAlpha = 9.0f;
		 }, {{0xFF0000, 256}}},
	};
	for (const FCase &c : cases)
	{
		body->invchain = nullptr;
		body->damagetype = 0;
		// Summing damage writes this field when the pawn has no colour of its own, so it would
		// carry over from one case to the next.
		body->damagescreencolor = {0, 0};
		first->Tint = 0x80FF0000;
		second->Tint = 0x400000FF;
		viewer.Reset();
		// Set after the reset, so that the reset cannot take it away again.
		viewer.body = body;
		R_ViewBaseBlend = {};
		M_MenuOpen = 0;
		ConsoleState = CST_Hidden;
		// Without this, a case with the same blend as the one before would hand nothing on: damage
		// 113 and damage past the curve both give 0xFF0000 at 228.
		V_ForceScreenBlend(0, 0, 0, 0);
		c.Set();
		EXPECT_EQ(BlendOnce(), c.Blends) << c.Name;
		// The same state again hands nothing on.
		EXPECT_TRUE(BlendOnce().empty()) << c.Name;
	}

	// Damage makes the class's colour red when it had none.
	viewer.Reset();
	viewer.body = body;
	body->damagescreencolor = {0, 0};
	// Any positive damage will do here; what counts is the colour that summing it leaves in the
	// pawn.
	viewer.painFlashCount = 10;
	BlendOnce();
	EXPECT_EQ(body->damagescreencolor.Enabled, 1);
	EXPECT_EQ(body->damagescreencolor.Color, 0xFF0000u);

	// No followed player: only the base blend.
	Bar->FollowPlayer(nullptr);
	V_ForceScreenBlend(0, 0, 0, 0);
	// The base blend has components of 0..255 but an alpha of 0..1, unlike the player's fade,
	// whose components are 0..1 as well.
	R_ViewBaseBlend = {0, 255, 0, 1.0f};
	EXPECT_EQ(BlendOnce(), (std::vector<FBlend>{{0x00FF00, 256}}));
}
}  // namespace
