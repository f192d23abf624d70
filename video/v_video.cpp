// Video start-up and display modes: the screen of start-up in memory, the
// switch to the real display, mode setting, the aspect classes and the clean
// scaling factors.
//
// Start-up prints text (the console, "Testing 123") long before the renderer
// and the real display are up, so the first screen is a frame buffer in
// memory that shows nothing; the mode set-up of the second video stage
// replaces it by the back end's frame buffer.
#include "video/v_video.h"

#include <algorithm>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "render/r_main.h"
#include "video/i_video.h"
#include "video/v_font.h"
#include "video/v_modes.h"
#include "video/v_palette.h"
#include "video/v_picture.h"

// The screen size and depth asked for when the command line names none.
CVAR(Int, vid_defwidth, 320, CVF_Saved)
CVAR(Int, vid_defheight, 240, CVF_Saved)
CVAR(Int, vid_defbits, 8, CVF_Saved)

FVideoModeRequest PendingVideoMode;
IVideo *VideoObject;
int CurrentModeWidth;
int CurrentModeHeight;
int CurrentModeDepth;
bool dasken;

namespace
{
// The only depth the engine draws in.
constexpr int ScreenBits = 8;
// Sides beyond this would make a canvas no display here can show.
constexpr int MaxScreenSide = 4096;

struct FAspectShape
{
	int Columns;  // width of the 4:3 area in 48ths of the screen width
};

constexpr FAspectShape AspectShapes[] = {{48}, {36}, {40}, {48}, {48}};

// A size from the command line, else the stored default; nonsense is
// reported and replaced by the built-in default.
int ScreenSide(const char *name, int stored, int builtIn)
{
	const char *text = ProgramArgs.SwitchValue(name);
	const int value = text != nullptr ? int(ParseIntegerText(text)) : stored;
	if (value > 0 && value <= MaxScreenSide)
		return value;
	C_Print("A screen %s of %d is not usable; %d is taken\n", name + 1, value, builtIn);
	return builtIn;
}
}  // namespace

void V_CalcCleanFactors(int width, int height)
{
	const int columns = V_AspectColumns(V_AspectClass(width, height));
	const int width43 = int(int64_t(width) * columns / 48);
	const int factor = std::max(1, std::min(width43 / 320, height / 200));
	CleanXfac = factor;
	CleanYfac = factor;
}

int V_AspectClass(int width, int height)
{
	if ((width == 320 && height == 200) || (width == 640 && height == 400))
		return 0;
	if (width <= 0 || height <= 0)
		return 0;
	const double ratio = double(width) / double(height);
	if (ratio >= 1.7)
		return 1;
	if (ratio >= 1.55)
		return 2;
	if (ratio >= 1.2 && ratio < 1.3)
		return 4;
	return 0;
}

int V_AspectColumns(int aspectClass)
{
	if (aspectClass < 0 || aspectClass >= int(sizeof(AspectShapes) / sizeof(AspectShapes[0])))
		return 48;
	return AspectShapes[aspectClass].Columns;
}

FAspectArea V_AspectArea(int width, int height, EAspectFit fit)
{
	const int aspect = V_AspectClass(width, height);
	if (aspect == TallAspectClass && fit == EAspectFit::Both)
	{
		const int areaHeight = int(std::min<int64_t>(int64_t(width) * 3 / 4, height));
		return {0, (height - areaHeight) / 2, width, areaHeight};
	}
	const int areaWidth = int(int64_t(width) * V_AspectColumns(aspect) / 48);
	return {(width - areaWidth) / 2, 0, areaWidth, height};
}

void V_InitScreen()
{
	I_AddTermFunction(V_Shutdown, "V_Shutdown");
	V_InitPaletteData();
	V_EnsureTextureRegistry();
	V_InitStdFonts();

	const int width = ScreenSide("-width", vid_defwidth, 320);
	const int height = ScreenSide("-height", vid_defheight, 240);
	const char *bitsText = ProgramArgs.SwitchValue("-bits");
	const int bits = bitsText != nullptr ? int(ParseIntegerText(bitsText)) : int(vid_defbits);
	if (bits != ScreenBits)
		C_Print("A screen depth of %d bits is not supported; 8 is taken\n", bits);

	ScreenFrameBuffer = new DFrameBuffer(width, height);
	ScreenFrameBuffer->SetFont(SmallFont);
	V_CalcCleanFactors(width, height);
}

void V_ChangeMode()
{
	int width = vid_defwidth;
	int height = vid_defheight;
	if (ScreenFrameBuffer != nullptr)
	{
		width = ScreenFrameBuffer->Width;
		height = ScreenFrameBuffer->Height;
		delete ScreenFrameBuffer;
		ScreenFrameBuffer = nullptr;
	}
	I_InitVideoDisplay();
	I_FindNearestVideoMode(&width, &height, ScreenBits);
	if (VideoObject == nullptr || !VideoObject->SetResolution(width, height, ScreenBits))
		I_DieWithError("Could not set resolution to %d x %d x %d", width, height, ScreenBits);
	C_Print("Resolution: %d x %d\n", ScreenFrameBuffer->Width, ScreenFrameBuffer->Height);

	ScreenFrameBuffer->SetGamma(Gamma);
	ScreenFrameBuffer->SetFont(SmallFont);
	C_AdjustConsoleToScreen();
	ViewBorderRefreshCount = ScreenFrameBuffer->NumPages();
	ViewSizeChangePending = true;
}

void V_Shutdown()
{
	delete ScreenFrameBuffer;
	ScreenFrameBuffer = nullptr;
}

bool IVideo::SetResolution(int width, int height, int bits)
{
	// An unlisted mode falls back to the current one; before the first
	// screen there is none, and the asked size stands.
	if (!I_VideoModeExists(width, height, bits) && ScreenFrameBuffer != nullptr)
	{
		width = CurrentModeWidth;
		height = CurrentModeHeight;
		bits = CurrentModeDepth;
	}
	// A new frame buffer starts without a font and at gamma 1; the text and
	// the brightness on screen must not change with the mode.
	FFont *font = ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->Font : SmallFont;
	DFrameBuffer *screen = I_CreateScreenFrameBuffer(width, height, ScreenFrameBuffer);
	ScreenFrameBuffer = screen;
	if (screen == nullptr)
		return false;
	screen->SetFont(font != nullptr ? font : SmallFont);
	screen->SetGamma(Gamma);
	CurrentModeWidth = screen->Width;
	CurrentModeHeight = screen->Height;
	CurrentModeDepth = bits;
	V_CalcCleanFactors(screen->Width, screen->Height);
	return true;
}
