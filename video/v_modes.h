// Video start-up and display modes: the video interface that lists modes and
// makes frame buffers, the pending mode change and the current mode.
#pragma once

class DFrameBuffer;

// The video back end. The platform implements it.
class IVideo
{
public:
	virtual ~IVideo() = default;

	// 0 windowed only, 1 full screen only, 2 either.
	virtual int DisplayKind() = 0;
	virtual void SetWindowedScale(float scale) = 0;
	// A frame buffer of that size and state; may return the old one.
	virtual DFrameBuffer *CreateFrameBuffer(int width, int height, bool fullScreen,
		DFrameBuffer *old) = 0;
	// Starts the list of modes of that depth and full-screen state.
	virtual void BeginModeList(int bits, bool fullScreen) = 0;
	// The next mode of the list; false at its end. The letterbox flag is
	// always false here.
	virtual bool NextMode(int *width, int *height, bool *letterbox) = 0;

	// Sets the mode (falling back to the current one when it is not listed)
	// and makes the frame buffer for it; true on success.
	virtual bool SetResolution(int width, int height, int bits);
};

// A mode change asked for by the settings, carried out by the frame display.
struct FVideoModeRequest
{
	bool Pending = false;
	int Width = 0;
	int Height = 0;
	int Bits = 0;
};

extern FVideoModeRequest PendingVideoMode;

// The video back end once the real display is up; null before.
extern IVideo *VideoObject;

extern int CurrentModeWidth;
extern int CurrentModeHeight;
extern int CurrentModeDepth;

// Developer display, set at video start-up from "-devparm".
extern bool dasken;

// Start-up with a temporary canvas in memory, then the real display.
void V_InitScreen();
void V_ChangeMode();
void V_Shutdown();

// Aspect class of a size: 0 4:3, 1 16:9, 2 16:10, 4 5:4.
constexpr int TallAspectClass = 4;  // taller than 4:3
int V_AspectClass(int width, int height);
// Width of the 4:3 area in 48ths of the screen width, by aspect class.
int V_AspectColumns(int aspectClass);
// The 4:3 area of a screen, centred: narrower than a wide screen, shorter
// than a 5:4 one, the whole of a 4:3 one. Full-screen pictures keep their
// aspect in it; DCanvas::FillAspectBars fills what lies outside it.
struct FAspectArea
{
	int Left, Top, Width, Height;
};
enum class EAspectFit
{
	Both,     // narrower or shorter, whichever the shape needs
	Columns,  // only ever narrower (the centred 320-wide screen)
};
FAspectArea V_AspectArea(int width, int height, EAspectFit fit = EAspectFit::Both);
// Sets CleanXfac and CleanYfac for a screen of that size: both
// max(1, min(W43 / 320, H / 200)), W43 being the width of its 4:3 area.
void V_CalcCleanFactors(int width, int height);
