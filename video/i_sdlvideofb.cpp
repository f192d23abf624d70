// The SDL frame buffer: the 8-bit canvas with an SDL surface, its palette with
// per-channel gamma and a flash blend, and the presentation that copies (or
// converts) the canvas to the surface and flips it.
//
// Palette and gamma work is done only when a flag says something changed, and
// it is sent after the flip: a change shows from the next frame on.
#include "video/i_sdlvideo.h"

#include <chrono>
#include <cstring>

#include "console/c_cvars.h"
#include "video/v_palette.h"

EXTERN_CVAR(Int, vid_displaybits)
EXTERN_CVAR(Float, rgamma)
EXTERN_CVAR(Float, ggamma)
EXTERN_CVAR(Float, bgamma)

DEFINE_OBJECT_CLASS(SDLFB)

namespace
{
constexpr Uint32 ModeFlags = SDL_HWSURFACE | SDL_ANYFORMAT | SDL_HWPALETTE | SDL_DOUBLEBUF;

int FailingModeSets;
uint32_t BlitCycles;
uint32_t FlipCycles;

// Cycles of 10 ns, the unit the statistics pages read.
uint32_t ReadCycles()
{
	const auto now = std::chrono::steady_clock::now().time_since_epoch();
	return uint32_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 10);
}

SDL_Surface *SetVideoMode(int width, int height, int bits, Uint32 flags)
{
	if (FailingModeSets > 0)
	{
		--FailingModeSets;
		return nullptr;
	}
	return SDL_SetVideoMode(width, height, bits, flags);
}
}  // namespace

void I_FailNextVideoModeSets(int count) { FailingModeSets = count; }
uint32_t I_BlitCycles() { return BlitCycles; }
uint32_t I_FlipCycles() { return FlipCycles; }

// Rows of width bytes. With equal pitches one block does: it ends at the last
// row's last pixel, so the padding of the rows above comes along but nothing
// past the end of either buffer is touched.
void I_CopyPalettedRows(const uint8_t *source, int sourcePitch, uint8_t *dest, int destPitch, int width,
	int height)
{
	if (height <= 0 || width <= 0)
		return;
	if (sourcePitch == destPitch)
	{
		memcpy(dest, source, size_t(sourcePitch) * size_t(height - 1) + size_t(width));
		return;
	}
	for (int y = 0; y < height; ++y)
	{
		memcpy(dest + size_t(y) * size_t(destPitch), source + size_t(y) * size_t(sourcePitch),
			size_t(width));
	}
}

SDLFB::SDLFB() {}

SDLFB::SDLFB(int width, int height, bool fullScreen) : DFrameBuffer(width, height)
{
	memset(Palette, 0, sizeof(Palette));
	FlashColor = 0;
	FlashAmount = 0;
	GammaValue = 1.0f;
	UpdatePending = false;
	PaletteChanged = false;
	GammaChanged = false;
	ConvertedOutput = false;
	for (int channel = 0; channel < 3; ++channel)
	{
		for (int i = 0; i < 256; ++i)
			GammaTable[channel][i] = uint8_t(i);
	}

	Surface = SetVideoMode(width, height, vid_displaybits, ModeFlags | (fullScreen ? SDL_FULLSCREEN : 0));
	if (Surface == nullptr)
		return;
	// The copy writes the whole canvas; a smaller surface is as good as none,
	// and the creation goes on to its next attempt.
	if (Surface->w < width || Surface->h < height)
	{
		Surface = nullptr;
		return;
	}

	const SDL_PixelFormat *format = Surface->format;
	if (format->palette == nullptr)
	{
		ConvertedOutput = true;
		V_InitPixelConversion(&Converter, format->BitsPerPixel, format->Rmask, format->Gmask, format->Bmask);
	}
	memcpy(Palette, GamePalette.BaseColors, sizeof(Palette));
	SendColors();
}

// The surface is SDL's; the next mode set or SDL's shut-down frees it.
SDLFB::~SDLFB() = default;

bool SDLFB::HasBuffer() { return DSimpleCanvas::HasBuffer() && Surface != nullptr; }

bool SDLFB::LockBuffered(bool) { return DSimpleCanvas::Lock(); }

void SDLFB::Unlock()
{
	if (UpdatePending && LockCount == 1)
	{
		Present();
		return;
	}
	if (LockCount-- <= 1)
	{
		Buffer = nullptr;
		LockCount = 0;
	}
}

void SDLFB::Present()
{
	if (LockCount != 1)
	{
		if (LockCount > 0)
		{
			--LockCount;
			UpdatePending = true;
		}
		return;
	}

	DrawFrameRateOverlay();
	LockCount = 0;
	Buffer = nullptr;
	UpdatePending = false;
	BlitCycles = 0;
	FlipCycles = 0;

	if (SDL_LockSurface(Surface) != 0)
		return;
	const uint32_t blitStart = ReadCycles();
	CopyToSurface();
	SDL_UnlockSurface(Surface);
	const uint32_t flipStart = ReadCycles();
	BlitCycles = flipStart - blitStart;
	SDL_Flip(Surface);
	FlipCycles = ReadCycles() - flipStart;

	if (GammaChanged)
	{
		GammaChanged = false;
		V_FillGammaTable(this, GammaValue * rgamma, GammaTable[0]);
		V_FillGammaTable(this, GammaValue * ggamma, GammaTable[1]);
		V_FillGammaTable(this, GammaValue * bgamma, GammaTable[2]);
		PaletteChanged = true;
	}
	if (PaletteChanged)
	{
		PaletteChanged = false;
		SendColors();
	}
}

// From the canvas's own memory: Present has already withdrawn the published
// buffer pointer.
void SDLFB::CopyToSurface()
{
	if (ConvertedOutput)
	{
		Converter.ConvertRows(MemBuffer, Pitch, Surface->pixels, Surface->pitch, Width, Height, FRACUNIT,
			FRACUNIT, 0, 0);
		return;
	}
	I_CopyPalettedRows(MemBuffer, Pitch, static_cast<uint8_t *>(Surface->pixels), Surface->pitch, Width, Height);
}

void SDLFB::SendColors()
{
	uint8_t corrected[256 * 4];
	for (int i = 0; i < 256; ++i)
	{
		corrected[i * 4 + 0] = GammaTable[2][Palette[i * 4 + 0]];
		corrected[i * 4 + 1] = GammaTable[1][Palette[i * 4 + 1]];
		corrected[i * 4 + 2] = GammaTable[0][Palette[i * 4 + 2]];
		corrected[i * 4 + 3] = Palette[i * 4 + 3];
	}
	uint8_t shown[256 * 4];
	memcpy(shown, corrected, sizeof(shown));
	if (FlashAmount != 0)
	{
		V_BlendPalette(shown, corrected, 256, GammaTable[0][(FlashColor >> 16) & 0xFF],
			GammaTable[1][(FlashColor >> 8) & 0xFF], GammaTable[2][FlashColor & 0xFF], FlashAmount);
	}

	if (ConvertedOutput)
	{
		Converter.SetPalette(shown);
		return;
	}
	SDL_Color colors[256];
	for (int i = 0; i < 256; ++i)
	{
		colors[i].r = shown[i * 4 + 2];
		colors[i].g = shown[i * 4 + 1];
		colors[i].b = shown[i * 4 + 0];
		colors[i].unused = 0;
	}
	SDL_SetPalette(Surface, SDL_LOGPAL | SDL_PHYSPAL, colors, 0, 256);
}

const uint8_t *SDLFB::GetPalette() { return Palette; }

void SDLFB::GetBlendedPalette(uint8_t *palette)
{
	if (FlashAmount == 0)
	{
		memcpy(palette, Palette, sizeof(Palette));
		return;
	}
	V_BlendPalette(palette, Palette, 256, (FlashColor >> 16) & 0xFF, (FlashColor >> 8) & 0xFF, FlashColor & 0xFF,
		FlashAmount);
}

void SDLFB::MarkPaletteChanged() { PaletteChanged = true; }

bool SDLFB::SetGamma(float gamma)
{
	GammaValue = gamma;
	GammaChanged = true;
	return true;
}

bool SDLFB::SetFlashBlend(uint32_t color, int amount)
{
	FlashColor = color;
	FlashAmount = amount;
	PaletteChanged = true;
	return true;
}

void SDLFB::GetFlashBlend(uint32_t &color, int &amount)
{
	color = FlashColor;
	amount = FlashAmount;
}

int SDLFB::NumPages() { return 1; }

bool SDLFB::IsFullScreenMode() { return Surface != nullptr && (Surface->flags & SDL_FULLSCREEN) != 0; }
