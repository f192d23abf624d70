// The SDL video back end: the video object that lists modes and makes frame
// buffers, and the frame buffer that puts the paletted canvas on SDL's surface.
//
// SDL owns the surface: a new video mode invalidates it, so a frame buffer is
// always deleted before the next mode is set, and nothing here frees it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "video/v_modes.h"
#include "video/v_pixelformat.h"
#include "video/v_video.h"

class SDLVideo : public IVideo
{
public:
	int DisplayKind() override;
	void SetWindowedScale(float scale) override;
	DFrameBuffer *CreateFrameBuffer(int width, int height, bool fullScreen, DFrameBuffer *old) override;
	void BeginModeList(int bits, bool fullScreen) override;
	bool NextMode(int *width, int *height, bool *letterbox) override;

private:
	int ModeIndex = 0;
	int ModeBits = 0;
	bool ModeFullScreen = false;
	// SDL's full-screen list while one is walked, else null.
	SDL_Rect **FullScreenModes = nullptr;
};

class SDLFB : public DFrameBuffer
{
	DECLARE_OBJECT_CLASS(SDLFB, DFrameBuffer)
public:
	SDLFB();
	SDLFB(int width, int height, bool fullScreen);
	~SDLFB() override;

	// True only with pixel memory and a surface at least the canvas's size.
	bool HasBuffer() override;
	bool LockBuffered(bool buffered) override;
	void Unlock() override;
	void Present() override;
	const uint8_t *GetPalette() override;
	void GetBlendedPalette(uint8_t *palette) override;
	void MarkPaletteChanged() override;
	bool SetGamma(float gamma) override;
	bool SetFlashBlend(uint32_t color, int amount) override;
	void GetFlashBlend(uint32_t &color, int &amount) override;
	int NumPages() override;
	bool IsFullScreenMode() override;

	SDL_Surface *GetSurface() const { return Surface; }

private:
	void SendColors();
	void CopyToSurface();

	uint8_t Palette[256 * 4];  // blue, green, red, alpha
	uint8_t GammaTable[3][256];  // red, green, blue
	uint32_t FlashColor;  // 0xRRGGBB
	int FlashAmount;  // 0..256
	float GammaValue;
	bool UpdatePending;
	SDL_Surface *Surface;
	bool PaletteChanged;
	bool GammaChanged;
	bool ConvertedOutput;
	FPixelConverter Converter;
};

// Copies height rows of width bytes between buffers of those pitches.
void I_CopyPalettedRows(const uint8_t *source, int sourcePitch, uint8_t *dest, int destPitch, int width,
	int height);

// Tests make the next count video-mode sets fail as if SDL refused them.
void I_FailNextVideoModeSets(int count);
// Time of the last presentation's copy and flip, in cycles.
uint32_t I_BlitCycles();
uint32_t I_FlipCycles();
