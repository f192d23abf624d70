// Input from the pad and from SDL, turned into engine events: the pad's
// start-up, the per-tic mode decision and poll, and the table from SDL key
// codes to key numbers.
//
// The input layer knows nothing of the console, the menus or the game. What
// it needs from them reaches it through the hooks below, which the game
// registers at start-up (game/d_platformhooks.cpp), and through the settings,
// which the input console variables push in (game/d_inputsettings.cpp).
#pragma once

#include "platform/i_inputevent.h"

union SDL_Event;

// Maps the pad's registers and reads the pad once.
void GP2X_InputInit();

// Decides text-entry mode and mouse grab, then polls; the events it makes go
// to the event sink.
void I_UpdateInputMode();
// Builds the table from SDL key codes to engine key numbers once.
void I_BuildSDLKeyTable();

// The pad, then every event in SDL's queue, then the mouse.
void I_PollInputSources();
// Posts the engine events of one SDL event.
void I_TranslateSDLEvent(const SDL_Event &event);

// The input mode as last decided.
bool I_IsTextEntryMode();
bool I_IsMouseGrabbed();

// ---- Settings ------------------------------------------------------------------

// Joystick axes: x, y, z, x rotation, y rotation, z rotation, slider, dial.
constexpr int JoystickAxisCount = 8;

// The saved input settings as their owner last pushed them; until then each
// has its setting's default (a dead zone is 0 until its first push).
struct FInputSettings
{
	bool UseMouse = true;
	// Motion is taken as read instead of scaled by 3 across and 2 up.
	bool NoMousePrescale = false;
	// Each motion is averaged with the one before it.
	bool FilterMouse = false;
	// Dead zones in 256ths, 0..256. No joystick is read on this platform; the
	// values are kept for the settings that are shared with other builds.
	int JoystickDeadZones[JoystickAxisCount] = {};
};

// The one settings record; its owner writes it, the input layer reads it.
FInputSettings &I_InputSettings();

// The dead zone of an axis in 256ths; 0 for an axis out of range.
int I_JoystickDeadZone(int axis);

// ---- Hooks registered by the engine above -----------------------------------------

// Where posted events go; null drops them. The game registers its event queue.
using FInputEventSink = void (*)(const FInputEvent *event);
void I_SetInputEventSink(FInputEventSink sink);

// What the engine above is doing, as far as the input mode cares.
struct FInputModeState
{
	// A menu, the console or chat takes typed text.
	bool WantsText = false;
	// A level is played live, unpaused and not from a demo: the mouse steers,
	// so a window keeps it.
	bool MouseSteers = false;
};
// Asked at every mode decision; with none registered nothing wants text and
// the mouse steers nothing.
using FInputModeQuery = FInputModeState (*)();
void I_SetInputModeQuery(FInputModeQuery query);

// What gaining (true) or losing the input focus does; null does nothing.
using FInputFocusHandler = void (*)(bool gained);
void I_SetInputFocusHandler(FInputFocusHandler handler);

// ---- Seams for tests -------------------------------------------------------------

// Reads the mouse's relative motion since the last reading; null goes back to
// SDL's.
using FMouseMotionReader = void (*)(int &x, int &y);
void I_SetMouseMotionReader(FMouseMotionReader reader);
// What SDL's quit request does; null goes back to exit(0), which runs the
// exit handler and so the exit functions.
using FQuitHandler = void (*)();
void I_SetQuitHandler(FQuitHandler handler);
