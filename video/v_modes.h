// Video start-up and display modes: the video interface that lists modes and
// makes frame buffers, the pending mode change and the current mode.
#pragma once

// The video back end. The platform implements it.
class IVideo
{
public:
	virtual ~IVideo() = default;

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
int V_AspectClass(int width, int height);
