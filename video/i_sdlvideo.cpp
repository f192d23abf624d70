// The SDL video object: its mode lists, the nearest-mode search, frame-buffer
// creation with its fallbacks, the video start-up and shut-down, and the
// display settings and commands.
#include "video/i_sdlvideo.h"

#include <new>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/m_argv.h"
#include "core/stats.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "video/i_video.h"
#include "video/v_palette.h"

namespace
{
struct FModeSize
{
	int Width;
	int Height;
};

// Ordered by width, then height, and walked by index in NextMode. It serves windows, and also full
// screen when SDL names no particular sizes.
constexpr FModeSize WindowedModes[] = {
	{320, 200}, {320, 240}, {400, 225}, {400, 300}, {480, 270}, {480, 360}, {512, 288}, {512, 384},
	{640, 360}, {640, 400}, {640, 480}, {720, 480}, {720, 540}, {800, 450}, {800, 500}, {800, 600},
	{848, 480}, {960, 600}, {960, 720}, {1024, 576}, {1024, 640}, {1024, 768}, {1088, 612},
	{1152, 648}, {1152, 720}, {1152, 864}, {1280, 720}, {1280, 800}, {1280, 960}, {1360, 768},
	{1400, 787}, {1400, 875}, {1400, 1050}, {1600, 900}, {1600, 1000}, {1600, 1200},
};
constexpr int WindowedModeCount = int(sizeof(WindowedModes) / sizeof(WindowedModes[0]));

// SDL's answer when any size will do.
SDL_Rect **const AnyModeSize = reinterpret_cast<SDL_Rect **>(-1);

// The full-screen state whose mode list counts: the screen's, or the setting
// before there is a screen.
bool ListFullScreen();

// The nearest mode of that list; false when it lists none.
bool FindNearestMode(int &width, int &height, int bits, bool fullScreen)
{
	if (VideoObject == nullptr)
		return false;
	bool found = false;
	// The first pass takes only modes at least as large as asked both ways; the second takes any
	// mode and runs only if the first found none. From the windowed table, 1000x700 gives 1024x768
	// in the first pass, while 1920x1080 fits in nothing and gets 1600x1000 in the second.
	for (int pass = 0; pass < 2 && !found; ++pass)
	{
		uint32_t bestDistance = UINT32_MAX;
		int bestWidth = 0;
		int bestHeight = 0;
		int modeWidth, modeHeight;
		bool letterbox;
		// The walk's position lives in the video object, so each pass must restart it, and two
		// walks cannot be interleaved.
		VideoObject->BeginModeList(bits, fullScreen);
		while (VideoObject->NextMode(&modeWidth, &modeHeight, &letterbox))
		{
			if (modeWidth == width && modeHeight == height)
				return true;
			if (pass == 0 && (modeWidth < width || modeHeight < height))
				continue;
			const int dw = modeWidth - width;
			const int dh = modeHeight - height;
			// Squaring as unsigned keeps negative differences right, since the wrap-around
			// cancels: a dw of -320 still gives 102400.
			const uint32_t distance = uint32_t(dw) * uint32_t(dw) + uint32_t(dh) * uint32_t(dh);
			// The strict comparison keeps the earlier of two equally near modes.
			if (!found || distance < bestDistance)
			{
				found = true;
				bestDistance = distance;
				bestWidth = modeWidth;
				bestHeight = modeHeight;
			}
		}
		if (found)
		{
			width = bestWidth;
			height = bestHeight;
		}
	}
	return found;
}

// Changes nothing at once: it leaves a request for the present size and depth in PendingVideoMode.
// Without a screen there is no size to ask for, so no request is made.
void RequestModeChange()
{
	if (ScreenFrameBuffer == nullptr)
		return;
	PendingVideoMode.Pending = true;
	PendingVideoMode.Width = ScreenFrameBuffer->Width;
	PendingVideoMode.Height = ScreenFrameBuffer->Height;
	PendingVideoMode.Bits = CurrentModeDepth;
}
}  // namespace

CUSTOM_CVAR(Bool, fullscreen, true, CVF_Saved | CVF_Global) { RequestModeChange(); }

CUSTOM_CVAR(Float, vid_winscale, 1.0f, CVF_Saved | CVF_Global)
{
	// A smaller value is replaced by 1 and this run stops, so no scale below 1 is passed on from
	// here.
	if (self < 1.0f)
	{
		self = 1.0f;
		return;
	}
	// A value set before the video object exists is not lost: I_InitVideoDisplay passes it on.
	if (VideoObject == nullptr)
		return;
	VideoObject->SetWindowedScale(self);
	RequestModeChange();
}

// Read when an SDLFB sets its mode, so a change takes effect with the next frame buffer made.
CVAR(Int, vid_displaybits, 8, CVF_Saved | CVF_Global)

namespace
{
// Which channel changed does not matter: SetGamma only marks the gamma as changed, and the next
// Present rebuilds all three tables from the current settings.
void ApplyChannelGamma(FFloatCVar &)
{
	if (ScreenFrameBuffer != nullptr)
		ScreenFrameBuffer->SetGamma(Gamma);
}

bool ListFullScreen()
{
	// The screen's real state can differ from the setting, because CreateFrameBuffer may have
	// fallen back to the opposite one.
	if (ScreenFrameBuffer != nullptr)
		return ScreenFrameBuffer->IsFullScreenMode();
	return fullscreen;
}
}  // namespace

CUSTOM_CVAR(Float, rgamma, 1.0f, CVF_Saved | CVF_Global) { ApplyChannelGamma(self); }
CUSTOM_CVAR(Float, ggamma, 1.0f, CVF_Saved | CVF_Global) { ApplyChannelGamma(self); }
CUSTOM_CVAR(Float, bgamma, 1.0f, CVF_Saved | CVF_Global) { ApplyChannelGamma(self); }

// ---- The video object --------------------------------------------------------

int SDLVideo::DisplayKind() { return 2; }

void SDLVideo::SetWindowedScale(float) {}

void SDLVideo::BeginModeList(int bits, bool fullScreen)
{
	ModeIndex = 0;
	ModeBits = bits;
	ModeFullScreen = fullScreen;
	FullScreenModes = nullptr;
	// Other depths list nothing, as NextMode checks the depth too; a windowed list leaves
	// FullScreenModes null, which selects the fixed table.
	if (bits != 8 || !fullScreen)
		return;
	// "Any size" (the dummy driver's answer, or a window system's) is taken as
	// the windowed list; it must never be indexed.
	SDL_Rect **modes = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_HWSURFACE);
	FullScreenModes = modes == AnyModeSize ? nullptr : modes;
	// A null answer means SDL has no full-screen mode at all. Starting past the table's end keeps
	// NextMode from offering windowed sizes instead.
	if (modes == nullptr)
		ModeIndex = WindowedModeCount;
}

bool SDLVideo::NextMode(int *width, int *height, bool *letterbox)
{
	if (ModeBits != 8)
		return false;
	if (letterbox != nullptr)
		*letterbox = false;
	if (ModeFullScreen && FullScreenModes != nullptr)
	{
		// SDL ends its list with a null pointer. The index stays on it, so further calls keep
		// returning false.
		const SDL_Rect *mode = FullScreenModes[ModeIndex];
		if (mode == nullptr)
			return false;
		++ModeIndex;
		*width = mode->w;
		*height = mode->h;
		return true;
	}
	if (ModeIndex >= WindowedModeCount)
		return false;
	*width = WindowedModes[ModeIndex].Width;
	*height = WindowedModes[ModeIndex].Height;
	++ModeIndex;
	return true;
}

// Takes over the old frame buffer: it is either returned or deleted, so the caller must go on with
// the returned pointer only.
DFrameBuffer *SDLVideo::CreateFrameBuffer(int width, int height, bool fullScreen, DFrameBuffer *old)
{
	uint32_t flashColor = 0;
	int flashAmount = 0;
	if (old != nullptr)
	{
		if (old->Width == width && old->Height == height)
		{
			if (old->IsFullScreenMode() == fullScreen)
				return old;
			// A refused toggle (as in most window systems, and the dummy
			// driver) falls through to a new frame buffer in the new state.
			if (SDL_WM_ToggleFullScreen(SDL_GetVideoSurface()) != 0)
				return old;
		}
		// Read before the deletion, so that a flash in progress carries over to the new frame
		// buffer.
		old->GetFlashBlend(flashColor, flashAmount);
		// The screen pointer must not outlive the frame buffer: a fatal error
		// below runs the shut-down, which deletes the screen.
		if (ScreenFrameBuffer == old)
			ScreenFrameBuffer = nullptr;
		delete old;
	}

	struct FAttempt
	{
		int Width;
		int Height;
		bool FullScreen;
	};
	// The asked state comes first, at the exact size and then the nearest listed one; then the
	// opposite state in the same order. Where no mode is listed, the nearest-size attempt just
	// repeats the asked size.
	FAttempt attempts[4] = {{width, height, fullScreen}, {width, height, fullScreen},
		{width, height, !fullScreen}, {width, height, !fullScreen}};
	FindNearestMode(attempts[1].Width, attempts[1].Height, 8, attempts[1].FullScreen);
	FindNearestMode(attempts[3].Width, attempts[3].Height, 8, attempts[3].FullScreen);

	for (const FAttempt &attempt : attempts)
	{
		SDLFB *frameBuffer = new SDLFB(attempt.Width, attempt.Height, attempt.FullScreen);
		// A refused mode or too small a surface shows up here, not as an exception, and the failed
		// object is deleted before the next attempt.
		if (frameBuffer->HasBuffer())
		{
			frameBuffer->SetFlashBlend(flashColor, flashAmount);
			return frameBuffer;
		}
		delete frameBuffer;
	}
	I_DieWithError("Could not create new screen (%d x %d)", width, height);
}

// ---- Start-up, shut-down and the mode routines ---------------------------------

void I_InitVideoDisplay()
{
	dasken = ProgramArgs.FindSwitch("-devparm") != 0;
	// The non-throwing form gives null on failure, so the error below is reached.
	VideoObject = new (std::nothrow) SDLVideo;
	if (VideoObject == nullptr)
		I_DieWithError("Failed to initialize display");
	I_AtTerm(I_ShutdownGraphics);
	VideoObject->SetWindowedScale(vid_winscale);
}

void I_ShutdownGraphics()
{
	// Clearing both pointers lets this run twice: the second time it deletes only null.
	delete ScreenFrameBuffer;
	ScreenFrameBuffer = nullptr;
	delete VideoObject;
	VideoObject = nullptr;
}

DFrameBuffer *I_CreateScreenFrameBuffer(int width, int height, DFrameBuffer *old)
{
	const int kind = VideoObject->DisplayKind();
	// Kind 1 forces full screen, kind 2 leaves it to the setting, and any other kind means a
	// window.
	const bool fullScreen = kind == 1 || (kind == 2 && fullscreen);
	return VideoObject->CreateFrameBuffer(width, height, fullScreen, old);
}

bool I_VideoModeExists(int width, int height, int bits)
{
	if (VideoObject == nullptr)
		return false;
	int modeWidth, modeHeight;
	bool letterbox;
	VideoObject->BeginModeList(bits, ListFullScreen());
	while (VideoObject->NextMode(&modeWidth, &modeHeight, &letterbox))
	{
		if (modeWidth == width && modeHeight == height)
			return true;
	}
	return false;
}

void I_FindNearestVideoMode(int *width, int *height, int bits)
{
	// The size stays as it was when no mode is listed.
	FindNearestMode(*width, *height, bits, ListFullScreen());
}

// ---- Commands and the statistics page ----------------------------------------

namespace
{
// Indexed by aspect class; classes without a note of their own have an empty text.
const char *const AspectTexts[] = {"", " - 16:9", " - 16:10", "", " - 5:4"};

const char *AspectText(int aspectClass)
{
	if (aspectClass < 0 || aspectClass >= int(sizeof(AspectTexts) / sizeof(AspectTexts[0])))
		return "";
	return AspectTexts[aspectClass];
}

class FBlitStat : public FStat
{
public:
	FBlitStat() : FStat("blit") {}

	FRefString PageText() override
	{
		// A cycle is 10 ns, so 250000 cycles show as 02.5 ms.
		constexpr double MillisecondsPerCycle = 1e-8 * 1000.0;
		FRefString text;
		text.Printf("blit=%04.1f ms  flip=%04.1f ms", double(I_BlitCycles()) * MillisecondsPerCycle,
			double(I_FlipCycles()) * MillisecondsPerCycle);
		return text;
	}
};

FBlitStat BlitStat;
}  // namespace

CONSOLE_COMMAND(vid_listmodes)
{
	if (VideoObject == nullptr)
		return;
	const bool fullScreen = ListFullScreen();
	for (int bits = 1; bits <= 32; ++bits)
	{
		int width, height;
		bool letterbox;
		VideoObject->BeginModeList(bits, fullScreen);
		while (VideoObject->NextMode(&width, &height, &letterbox))
		{
			const int aspectClass = V_AspectClass(width, height);
			const bool current =
				width == CurrentModeWidth && height == CurrentModeHeight && bits == CurrentModeDepth;
			// Classes 0 and 4 have both low bits clear and get no prefix, nor does the current
			// mode. The literal is split because F is a hex digit and would otherwise be read as
			// part of the escape.
			const char *prefix = (current || (aspectClass & 3) == 0) ? "" : "\x1C" "F";
			C_PrintAtLevel(current ? PL_WARNING : PL_GENERAL, "%s%4d x%5d x%3d%s%s\n", prefix, width, height,
				bits, AspectText(aspectClass), "");
		}
	}
}

CONSOLE_COMMAND(vid_currentmode)
{
	if (VideoObject == nullptr)
		return;
	C_Print("%dx%dx%d\n", CurrentModeWidth, CurrentModeHeight, CurrentModeDepth);
}
