// Drawing surfaces: the canvas, the canvas with its own pixel memory, and the
// frame buffer that is the screen.
//
// Every frame is drawn into an 8-bit paletted canvas. The frame buffer adds the
// operations that put it on the display (presentation, gamma, flash blend,
// wipes) and the entry into the 3D view; the platform's frame buffer derives
// from it and overrides the virtual operations.
//
// The drawing operations are virtual so that a canvas that records what is
// drawn can stand in for pixels (the console's tests use one); the pixel loops
// behind them never make a virtual call per pixel or column.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/dobject.h"

class FFont;
class FTexture;
struct FDrawTagItem;
struct FPlayer;

// Canvas classes are registered objects; the registry's in-place construction
// uses the default constructors, which make an empty canvas.
class DCanvas : public DObject
{
	DECLARE_OBJECT_CLASS(DCanvas, DObject)
public:
	DCanvas();
	DCanvas(int width, int height);
	~DCanvas() override = default;

	// True when the canvas has pixel memory.
	virtual bool HasBuffer();
	// Counts a lock; the first one publishes the pixel memory as Buffer.
	virtual bool Lock();
	virtual void Unlock();
	virtual bool IsLocked();
	// Locks for drawing; true when the previous screen contents were lost
	// (never here: the pixels are the canvas's own).
	virtual bool LockBuffered(bool buffered);

	// Draws a texture as the tag list (ended by DRAW_End) says; nothing for a
	// null texture. V_DrawTagged in video/v_draw.h builds the list.
	virtual void DrawTextureV(FTexture *texture, int x, int y, const FDrawTagItem *tags);
	// Fills a rectangle (right and bottom exclusive); a palette index of -1
	// matches the 0xRRGGBB colour.
	virtual void ClearRect(int left, int top, int right, int bottom, int palIndex, uint32_t color);
	// Darkens a rectangle towards a colour by amount (0..1).
	virtual void DimRect(uint32_t color, float amount, int x, int y, int width, int height);
	// Dims the whole canvas by dimcolor and dimamount; a non-zero extra colour
	// is used instead of dimcolor.
	virtual void DimScreen(uint32_t extraColor = 0);
	// Tiles the texture over a rectangle, aligned to the local origin.
	virtual void FillWithTexture(int left, int top, int right, int bottom, FTexture *texture,
		int originX = 0, int originY = 0);
	// Fills the bars outside the 4:3 area with the texture, or black for null.
	virtual void FillAspectBars(FTexture *texture = nullptr);
	// Copies a block of pixels out of or into the canvas, clipped.
	virtual void GetBlock(int x, int y, int width, int height, uint8_t *dest);
	virtual void PutBlock(int x, int y, int width, int height, const uint8_t *source);
	// A line or a pixel in screen pixels; a palette index of -1 matches the colour.
	virtual void DrawLine(int x1, int y1, int x2, int y2, int palIndex, uint32_t color);
	virtual void DrawPixel(int x, int y, int palIndex, uint32_t color);

	// Converts a rectangle on a virtual screen (usually 320 x 200) to this
	// canvas's pixels. Aspect-corrected maps the virtual screen onto the 4:3
	// area, centred; on a screen taller than 4:3, bottom-aligned puts that
	// area at the bottom instead (the status bar stays at the bottom edge).
	void ScaleVirtualRect(int &x, int &y, int &width, int &height, int virtualWidth,
		int virtualHeight, bool bottomAligned, bool aspectCorrected) const;

	// Makes the font current for the following text draws.
	void SetFont(FFont *font);

	// Locks the canvas and hands out its pixels (kind 0 paletted, 1 three and
	// 2 four bytes per pixel), or a null buffer.
	virtual void GetScreenshotBuffer(const uint8_t *&buffer, int &pitch, int &kind);
	virtual void ReleaseScreenshotBuffer();

	int Width = 0;
	int Height = 0;
	int Pitch = 0;
	int Bits = 8;
	uint8_t *Buffer = nullptr;
	int LockCount = 0;
	FFont *Font = nullptr;
};

// A canvas that owns its pixel memory and sits on the list of canvases.
class DSimpleCanvas : public DCanvas
{
	DECLARE_OBJECT_CLASS(DSimpleCanvas, DCanvas)
public:
	DSimpleCanvas();
	DSimpleCanvas(int width, int height);
	~DSimpleCanvas() override;

	bool HasBuffer() override;
	bool Lock() override;
	void Unlock() override;

	uint8_t *MemBuffer = nullptr;
	DSimpleCanvas *NextCanvas = nullptr;
};

class DFrameBuffer : public DSimpleCanvas
{
	DECLARE_OBJECT_CLASS(DFrameBuffer, DSimpleCanvas)
public:
	DFrameBuffer();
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
	// The palette the frame buffer shows before gamma and flash, 256 entries
	// of blue, green, red and alpha; the base has none and gives the game's.
	virtual const uint8_t *GetPalette();
	// The game palette changed: the next presentation sends it again.
	virtual void MarkPaletteChanged();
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
extern int CleanXfac;
extern int CleanYfac;

// Marks part of the screen as changed; nothing needs the record here.
void V_MarkDirtyRect(int x, int y, int width, int height);
