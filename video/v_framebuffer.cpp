// The frame buffer base: the screen's own canvas in memory with the hooks the
// frame display calls, the wipe entry points, the palette as shown, the
// frame-rate overlay and the savegame picture.
//
// The platform's frame buffer derives from this and gives presentation,
// gamma and flash their real bodies. Used as it is, the base is the screen of
// start-up and of runs without a display: everything draws, nothing is shown.
#include <cstdio>
#include <cstring>

#include "console/c_cvars.h"
#include "core/m_png.h"
#include "platform/i_system.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "ui/menus/f_wipe.h"
#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_modes.h"
#include "video/v_palette.h"
#include "video/v_text.h"
#include "video/v_video.h"

DEFINE_OBJECT_CLASS(DFrameBuffer)

DFrameBuffer *ScreenFrameBuffer;
int CleanXfac = 1;
int CleanYfac = 1;

// Shows the time each frame took and the frame rate.
CVAR(Bool, vid_fps, false, 0)

void V_MarkDirtyRect(int, int, int, int) {}

namespace
{
// The most tic marks the developer display draws.
constexpr int MaxTicMarks = 20;

struct FFrameRateState
{
	uint32_t LastFrameTime = 0;
	uint32_t Second = 0;
	int FramesThisSecond = 0;
	int FramesLastSecond = 0;
	int LastTic = 0;
};

FFrameRateState FrameRate;

void DrawTicMarks(DFrameBuffer &screen)
{
	const int now = I_GetTimeTics(false);
	int tics = now - FrameRate.LastTic;
	FrameRate.LastTic = now;
	tics = tics < 0 ? 0 : tics > MaxTicMarks ? MaxTicMarks : tics;
	const int y = screen.Height - 1;
	for (int i = 0; i < MaxTicMarks; ++i)
		screen.DrawPixel(i * 2, y, i < tics ? 255 : GamePalette.BlackIndex, 0);
}
}  // namespace

DFrameBuffer::DFrameBuffer() {}

DFrameBuffer::DFrameBuffer(int width, int height) : DSimpleCanvas(width, height) {}

void DFrameBuffer::SetBlendArea(int, int, int, int) {}

bool DFrameBuffer::Start2DDrawing(bool)
{
	return false;
}

bool DFrameBuffer::WipeBegin(int type)
{
	return Wipe_CaptureStart(type);
}

void DFrameBuffer::WipeEnd()
{
	Wipe_CaptureEnd();
}

bool DFrameBuffer::WipeStep(int ticks)
{
	return Wipe_Run(ticks);
}

void DFrameBuffer::WipeFinish()
{
	Wipe_Finish();
}

void DFrameBuffer::Present() {}

const uint8_t *DFrameBuffer::GetPalette()
{
	return GamePalette.BaseColors;
}

void DFrameBuffer::MarkPaletteChanged() {}

bool DFrameBuffer::SetGamma(float)
{
	return false;
}

bool DFrameBuffer::SetFlashBlend(uint32_t, int)
{
	return false;
}

void DFrameBuffer::GetFlashBlend(uint32_t &color, int &amount)
{
	color = 0;
	amount = 0;
}

bool DFrameBuffer::IsFullScreenMode()
{
	return false;
}

int DFrameBuffer::NumPages()
{
	return 1;
}

void DFrameBuffer::GetBlendedPalette(uint8_t *palette)
{
	memcpy(palette, GetPalette(), 256 * 4);
	uint32_t color;
	int amount;
	GetFlashBlend(color, amount);
	if (amount != 0)
		V_BlendPalette(palette, palette, 256, int((color >> 16) & 0xFF), int((color >> 8) & 0xFF),
			int(color & 0xFF), amount);
}

void DFrameBuffer::DrawFrameRateOverlay()
{
	const uint32_t now = I_GetMilliseconds();
	if (vid_fps)
	{
		const uint32_t frameTime = now - FrameRate.LastFrameTime;
		if (now / 1000 != FrameRate.Second)
		{
			FrameRate.Second = now / 1000;
			FrameRate.FramesLastSecond = FrameRate.FramesThisSecond;
			FrameRate.FramesThisSecond = 0;
		}
		++FrameRate.FramesThisSecond;
		char text[48];
		snprintf(text, sizeof(text), "%d ms (%d fps)", int(frameTime), FrameRate.FramesLastSecond);
		FFont *const saved = Font;
		if (ConsoleFont != nullptr)
			SetFont(ConsoleFont);
		V_DrawTextLine(this, CR_Gray, Width - V_TextWidth(Font, text), 0, text, DRAW_End);
		SetFont(saved);
	}
	FrameRate.LastFrameTime = now;
	if (dasken)
		DrawTicMarks(*this);
}

void DFrameBuffer::WriteSavePicture(int player, FILE *file, int width, int height)
{
	if (player < 0 || player >= MAXPLAYERS || width <= 0 || height <= 0)
	{
		M_PngWriteStub(file);
		return;
	}
	DSimpleCanvas picture(width, height);
	picture.Lock();
	picture.ClearRect(0, 0, width, height, GamePalette.BlackIndex, 0);
	DCanvas *const savedTarget = RenderTargetCanvas;
	RenderTargetCanvas = &picture;
	RenderPlayerView(&G_Players[player]);
	RenderTargetCanvas = savedTarget;
	M_PngWriteHeader(file, picture.Buffer, GamePalette.BaseColors, PNG_Paletted, width, height, picture.Pitch);
	picture.Unlock();
}
