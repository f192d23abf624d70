// Stand-ins for the video subsystem until it is built: no canvas owns pixel
// memory, nothing is drawn and look-ups find nothing. Start-up still gets a
// screen of the asked size and two fonts of empty 8x8 cells, which it keeps
// for good, since the frame display and the statistics pages rely on them.
#include <cstring>

#include "core/m_argv.h"
#include "core/m_misc.h"
#include "core/m_png.h"

#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_modes.h"
#include "video/v_palette.h"
#include "video/v_pixelformat.h"
#include "video/v_text.h"
#include "video/v_texture.h"
#include "video/v_video.h"

DFrameBuffer *ScreenFrameBuffer;
int CleanXfac = 1;
int CleanYfac = 1;
void V_MarkDirtyRect(int, int, int, int) {}

DEFINE_OBJECT_CLASS(DCanvas)
DEFINE_OBJECT_CLASS(DSimpleCanvas)
DEFINE_OBJECT_CLASS(DFrameBuffer)

DCanvas::DCanvas() {}  // STANDIN
DCanvas::DCanvas(int width, int height) : Width(width), Height(height) {}  // STANDIN
bool DCanvas::HasBuffer() { return false; }  // STANDIN
bool DCanvas::Lock() { return false; }  // STANDIN
void DCanvas::Unlock() {}  // STANDIN
bool DCanvas::IsLocked() { return false; }  // STANDIN
bool DCanvas::LockBuffered(bool) { return false; }  // STANDIN
void DCanvas::DrawTextureV(FTexture *, int, int, const FDrawTagItem *) {}  // STANDIN
void DCanvas::DimScreen(uint32_t) {}  // STANDIN
void DCanvas::FillWithTexture(int, int, int, int, FTexture *, int, int) {}  // STANDIN
void DCanvas::GetBlock(int, int, int, int, uint8_t *) {}  // STANDIN
void DCanvas::PutBlock(int, int, int, int, const uint8_t *) {}  // STANDIN
void DCanvas::DrawLine(int, int, int, int, int, uint32_t) {}  // STANDIN
void DCanvas::DrawPixel(int, int, int, uint32_t) {}  // STANDIN
void DCanvas::ScaleVirtualRect(int &, int &, int &, int &, int, int, bool, bool) const {}  // STANDIN
void DCanvas::FillAspectBars(FTexture *) {}  // STANDIN
void DCanvas::ClearRect(int, int, int, int, int, uint32_t) {}  // STANDIN
void DCanvas::DimRect(uint32_t, float, int, int, int, int) {}  // STANDIN
void DCanvas::SetFont(FFont *) {}  // STANDIN

void DCanvas::GetScreenshotBuffer(const uint8_t *&buffer, int &pitch, int &kind)  // STANDIN
{
	buffer = nullptr;
	pitch = 0;
	kind = 0;
}

void DCanvas::ReleaseScreenshotBuffer() {}  // STANDIN

DSimpleCanvas::DSimpleCanvas() {}  // STANDIN
DSimpleCanvas::DSimpleCanvas(int width, int height) : DCanvas(width, height) {}  // STANDIN
DSimpleCanvas::~DSimpleCanvas() { MemBuffer = nullptr; }  // STANDIN
bool DSimpleCanvas::HasBuffer() { return false; }  // STANDIN
bool DSimpleCanvas::Lock() { return false; }  // STANDIN
void DSimpleCanvas::Unlock() {}  // STANDIN

DFrameBuffer::DFrameBuffer() {}  // STANDIN
DFrameBuffer::DFrameBuffer(int width, int height) : DSimpleCanvas(width, height) {}  // STANDIN
const uint8_t *DFrameBuffer::GetPalette() { return GamePalette.BaseColors; }  // STANDIN
void DFrameBuffer::MarkPaletteChanged() {}  // STANDIN
void DFrameBuffer::SetBlendArea(int, int, int, int) {}  // STANDIN
bool DFrameBuffer::Start2DDrawing(bool) { return false; }  // STANDIN
void DFrameBuffer::RenderPlayerView(FPlayer *) {}  // STANDIN
bool DFrameBuffer::WipeBegin(int) { return false; }  // STANDIN
void DFrameBuffer::WipeEnd() {}  // STANDIN
bool DFrameBuffer::WipeStep(int) { return true; }  // STANDIN
void DFrameBuffer::WipeFinish() {}  // STANDIN
void DFrameBuffer::Present() {}  // STANDIN
bool DFrameBuffer::SetGamma(float) { return false; }  // STANDIN
bool DFrameBuffer::SetFlashBlend(uint32_t, int) { return false; }  // STANDIN

void DFrameBuffer::GetFlashBlend(uint32_t &color, int &amount)  // STANDIN
{
	color = 0;
	amount = 0;
}

bool DFrameBuffer::IsFullScreenMode() { return false; }  // STANDIN
int DFrameBuffer::NumPages() { return 1; }  // STANDIN
void DFrameBuffer::DrawFrameRateOverlay() {}  // STANDIN
// Without a picture a savegame is no PNG file, so the stand-in writes the stub.
void DFrameBuffer::WriteSavePicture(int, FILE *file, int, int) { M_PngWriteStub(file); }  // STANDIN
void DFrameBuffer::GetBlendedPalette(uint8_t *) {}  // STANDIN

bool IVideo::SetResolution(int, int, int) { return false; }  // STANDIN

FVideoModeRequest PendingVideoMode;
IVideo *VideoObject;
int CurrentModeWidth;
int CurrentModeHeight;
int CurrentModeDepth;
bool dasken;

namespace
{
constexpr int DefaultScreenWidth = 320;
constexpr int DefaultScreenHeight = 200;

int ScreenSizeSwitch(const char *name, int fallback)
{
	const char *value = ProgramArgs.SwitchValue(name);
	const int size = value != nullptr ? ParseIntegerText(value) : 0;
	return size > 0 ? size : fallback;
}

class FCellFont : public FFont
{
public:
	FCellFont() { FontHeight = 8; }
	int GlyphWidth(int) override { return 8; }  // STANDIN
};

FCellFont StandinSmallFont;
FCellFont StandinConsoleFont;
}  // namespace

void V_InitScreen()  // STANDIN
{
	ScreenFrameBuffer = new DFrameBuffer(ScreenSizeSwitch("-width", DefaultScreenWidth),
		ScreenSizeSwitch("-height", DefaultScreenHeight));
	SmallFont = &StandinSmallFont;
	ConsoleFont = &StandinConsoleFont;
}

// The start-up screen stays the screen: there is no display to replace it.
void V_ChangeMode() {}  // STANDIN
void V_Shutdown() {}  // STANDIN
int V_AspectClass(int, int) { return 0; }  // STANDIN
int V_AspectColumns(int) { return 48; }  // STANDIN

void FPixelConverter::SetPalette(const uint8_t *) {}  // STANDIN
void FPixelConverter::ConvertRows(const uint8_t *, int, void *, int, int, int, fixed_t, fixed_t,
	int, int) {}  // STANDIN
void V_InitPixelConversion(FPixelConverter *, int, uint32_t, uint32_t, uint32_t) {}  // STANDIN

FGamePalette GamePalette;
float Gamma = 1.0f;
FColormap *BaseColormap;

void V_InitPaletteData() {}  // STANDIN
void V_FillGammaTable(DFrameBuffer *, float, uint8_t[256]) {}  // STANDIN
void V_BlendPalette(uint8_t *, const uint8_t *, int, int, int, int, int) {}  // STANDIN
void V_SetScreenBlend(int, int, int, int) {}  // STANDIN
void V_ForceScreenBlend(int, int, int, int) {}  // STANDIN

void V_RGBtoHSV(float, float, float, float *hue, float *saturation, float *value)  // STANDIN
{
	*hue = 0.0f;
	*saturation = 0.0f;
	*value = 0.0f;
}

void V_HSVtoRGB(float *red, float *green, float *blue, float, float, float)  // STANDIN
{
	*red = *green = *blue = 0.0f;
}

uint32_t V_ParseColorName(FScriptScanner *, const char *) { return 0; }  // STANDIN

void V_LookupColorName(char *out, size_t outSize, const char *)  // STANDIN
{
	if (outSize > 0)
		out[0] = '\0';
}

FColormap *GetSpecialLights(uint32_t, uint32_t, int) { return nullptr; }  // STANDIN
void V_SetBaseColormapColors(FColormap *&, uint32_t, int) {}  // STANDIN
void V_SetBaseColormapFade(FColormap *&, uint32_t) {}  // STANDIN

void V_DrawTaggedList(DCanvas *, FTexture *, int, int, const FDrawTagItem *) {}  // STANDIN

FFont *SmallFont;
FFont *SmallFont2;
FFont *BigFont;
FFont *ConsoleFont;

FTexture *FFont::GlyphFor(int, int *width)  // STANDIN
{
	if (width != nullptr)
		*width = GlyphWidth(0);
	return nullptr;
}
int FFont::GlyphWidth(int) { return 0; }  // STANDIN
const uint8_t *FFont::GetColorTranslation(int) const { return nullptr; }  // STANDIN
void V_InitStdFonts() {}  // STANDIN
FFont *V_FindFont(const char *) { return nullptr; }  // STANDIN
FFont *V_GetExistingFont(const char *) { return nullptr; }  // STANDIN
void V_SerializeFont(FArchive &, FFont *&) {}  // STANDIN
int V_TextColorByName(const char *) { return 11; }  // STANDIN
int V_ParseColorEscape(const char *&, int, int) { return -1; }  // STANDIN

void V_DrawTextList(DCanvas *, int, int, int, const char *, const FDrawTagItem *) {}  // STANDIN
void V_DrawGlyphList(DCanvas *, int, int, int, int, const FDrawTagItem *) {}  // STANDIN
int V_TextWidth(FFont *, const char *) { return 0; }  // STANDIN
// Without fonts nothing can be measured, so a text stays one line.
FSplitLine *V_SplitLines(FFont *, int, const char *text)  // STANDIN
{
	if (text == nullptr)
		return nullptr;
	size_t length = strlen(text);
	if (length > 0 && text[length - 1] == '\n')
		--length;
	char *copy = new char[length + 1];
	memcpy(copy, text, length);
	copy[length] = '\0';
	return new FSplitLine[2]{{0, copy}, {-1, nullptr}};
}

void V_FreeSplitLines(FSplitLine *lines)  // STANDIN
{
	if (lines == nullptr)
		return;
	for (FSplitLine *line = lines; line->Width >= 0; ++line)
		delete[] line->Text;
	delete[] lines;
}

FTexture::FTexture() : Name{}, UseType(0), Flags(0), WidthBits(0), HeightBits(0), LeftOffset(0),
	TopOffset(0), Width(0), Height(0), WidthMask(0), Rotations(0xFFFF), ScaleX(FRACUNIT),
	ScaleY(FRACUNIT) {}  // STANDIN
FTexture::~FTexture() {}  // STANDIN
void FTexture::Unload() {}  // STANDIN
bool FTexture::HasChanged() { return false; }  // STANDIN
bool FTexture::TrueColorMode() { return false; }  // STANDIN
void FTexture::KillNative() {}  // STANDIN
void FTexture::CopyToBlock(uint8_t *, int, int, int, int, const uint8_t *) {}  // STANDIN
void FTexture::CalcBitSize() {}  // STANDIN
FTextureRegistry TextureRegistry;
FTexture *FTextureRegistry::operator[](int) const { return nullptr; }  // STANDIN
FTexture *FTextureRegistry::Translated(int) const { return nullptr; }  // STANDIN
int FTextureRegistry::Add(FTexture *) { return -1; }  // STANDIN
void R_InitTextureManager() {}  // STANDIN
void R_ShutdownTextureManager() {}  // STANDIN
int R_LookupTexture(const char *, int, int) { return -1; }  // STANDIN
FTexture *R_GetTexture(int) { return nullptr; }  // STANDIN
FTexture *R_FindTexture(const char *, int, int) { return nullptr; }  // STANDIN
int R_LookupTextureWarn(const char *, int, int) { return 0; }  // STANDIN
int R_AddPatchByName(const char *, int, int) { return -1; }  // STANDIN
int R_AddTextureFromLump(int, int) { return -1; }  // STANDIN
FTexture *R_CreateTextureFromLump(int, int) { return nullptr; }  // STANDIN
void R_SaveTextureRef(FArchive &, int) {}  // STANDIN
int R_LoadTextureRef(FArchive &) { return 0; }  // STANDIN
void FImageSet::Init(const char *const *, int, int) {}  // STANDIN
void FImageSet::Uninit() {}  // STANDIN
FTexture *FImageSet::operator[](int) const { return nullptr; }  // STANDIN
