// Drawing surfaces: the canvas, the canvas with its own pixel memory, and the
// frame buffer that is the screen.
//
// Every frame is drawn into an 8-bit paletted canvas. The frame buffer adds the
// operations that put it on the display (presentation, gamma, flash blend,
// wipes) and the entry into the 3D view; the platform's frame buffer derives
// from it and overrides the virtual operations.
#pragma once

#include <cstdint>
#include <cstdio>

class FFont;
class FTexture;
struct FPlayer;

class DCanvas
{
public:
	DCanvas(int width, int height);
	virtual ~DCanvas() = default;

	// True when the canvas has pixel memory.
	virtual bool HasBuffer();
	// Counts a lock; the first one publishes the pixel memory as Buffer.
	virtual bool Lock();
	virtual void Unlock();
	virtual bool IsLocked();
	// Locks for drawing; true when the previous screen contents were lost.
	virtual bool LockBuffered(bool buffered);

	// Fills the bars outside the 4:3 area with the texture, or black for null.
	void FillAspectBars(FTexture *texture);
	// Fills a rectangle; a palette index of -1 matches the 0xRRGGBB colour.
	void ClearRect(int left, int top, int right, int bottom, int palIndex, uint32_t color);
	// Darkens a rectangle towards a colour by amount (0..1).
	void DimRect(uint32_t color, float amount, int x, int y, int width, int height);
	// Makes the font current for the following text draws.
	void SetFont(FFont *font);

	// Locks the canvas and hands out its pixels (kind 0 paletted, 1 three and
	// 2 four bytes per pixel), or a null buffer.
	void GetScreenshotBuffer(const uint8_t *&buffer, int &pitch, int &kind);
	void ReleaseScreenshotBuffer();

	int Width = 0;
	int Height = 0;
	int Pitch = 0;
	uint8_t *Buffer = nullptr;
	int LockCount = 0;
	FFont *Font = nullptr;
};

class DSimpleCanvas : public DCanvas
{
public:
	DSimpleCanvas(int width, int height);
	~DSimpleCanvas() override;

	uint8_t *MemBuffer = nullptr;
};

class DFrameBuffer : public DSimpleCanvas
{
public:
	DFrameBuffer(int width, int height);

	// Hooks of the frame display: the 3D view window, and the start of 2D
	// drawing (true when 2D drawing is accelerated).
	virtual void SetBlendArea(int left, int top, int right, int bottom);
	virtual bool Start2DDrawing(bool viewActive);
	virtual void RenderPlayerView(FPlayer *player);

	// A screen wipe: start picture (true when a wipe will run), end picture,
	// steps (true when done) and release of the pictures.
	virtual bool WipeBegin(int type);
	virtual void WipeEnd();
	virtual bool WipeStep(int ticks);
	virtual void WipeFinish();

	virtual void Present();
	virtual bool SetGamma(float gamma);
	virtual bool SetFlashBlend(uint32_t color, int amount);
	virtual void GetFlashBlend(uint32_t &color, int &amount);
	virtual bool IsFullScreenMode();
	// Display pages cycled through; borders are redrawn that many times.
	virtual int NumPages();
	virtual void DrawFrameRateOverlay();
	// Renders the player's view at width x height and writes it to the open
	// file as the PNG picture of a savegame.
	virtual void WriteSavePicture(int player, FILE *file, int width, int height);
	// The palette as shown: 256 entries of blue, green, red and an unused byte.
	virtual void GetBlendedPalette(uint8_t *palette);

	// Set while the frame buffer cannot be drawn into.
	bool Busy = false;
};

// The current frame buffer; null before the video start-up.
extern DFrameBuffer *ScreenFrameBuffer;

// Integer factors for drawing 320 x 200 pictures on the current screen.
extern int CleanScaleX;
extern int CleanScaleY;
