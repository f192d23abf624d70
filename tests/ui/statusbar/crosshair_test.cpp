// The crosshair and the screen blend: the colours by health, the pictures
// chosen by number and screen width with their fallbacks, and the stacking of
// colours over a running blend.
#include "ui/statusbar/sbar_crosshair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <strings.h>
#include <vector>

#include "core/w_wad.h"
#include "tests/support/capture.h"
#include "tests/support/picturewriter.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/zipwriter.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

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
		ST_CrosshairPic = nullptr;
		R_ShutdownTextureManager();
		Wads.Clear();
		FZipWriter zip;
		for (size_t i = 0; i < names.size(); ++i)
			zip.Add("graphics/" + names[i] + ".lmp", BuildPictureLump(FPictureImage(int(i) + 1, 3, 255)));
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
		Screen.Width = width;
		crosshair = number;
		ST_LoadCrosshair();
		return ST_CrosshairPic != nullptr ? ST_CrosshairPic->Name : "";
	}

	FTempDir Dir;
	FRecordingScreen Screen{320, 200};
	FScopedState State;
};

TEST_F(CrosshairPictures, NamesFollowTheScreenWidthAndFallBack)
{
	char name[24];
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
		std::vector<std::string> Lumps;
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
		LoadPictures(set.Lumps);
		for (const FCase &c : set.Cases)
		{
			const std::string loaded = Loaded(c.Number, c.Width);
			EXPECT_EQ(strcasecmp(loaded.c_str(), c.Picture), 0)
				<< c.Number << " at " << c.Width << " loaded '" << loaded << "'";
		}
	}
}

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
		float blend[4] = {c.Start[0], c.Start[1], c.Start[2], c.Start[3]};
		ST_StackBlend(c.Red, c.Green, c.Blue, c.Alpha, blend);
		for (int i = 0; i < 4; ++i)
			EXPECT_NEAR(blend[i], c.Result[i], 1e-6f) << c.Name << " [" << i << "]";
	}
}
}  // namespace
