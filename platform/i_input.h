// Input from the pad and from SDL, turned into engine events: the pad's
// start-up, the per-tic mode decision and poll, and the table from SDL key
// codes to key numbers.
#pragma once

#include <cstdint>

struct FInputEvent;
union SDL_Event;

// Maps the pad's registers and reads the pad once.
void GP2X_InputInit();

// Decides text-entry mode and mouse grab, then polls; the events it makes go
// to the event queue.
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

// Joystick dead zone of an axis variable (0 x through 7 dial) in 256ths,
// as its callback last kept it. No joystick is read on this platform.
int I_JoystickDeadZone(int axis);

// ---- Seams for tests -------------------------------------------------------

// Where posted events go; null goes back to D_QueueInputEvent.
using FInputEventSink = void (*)(const FInputEvent *event);
void I_SetInputEventSink(FInputEventSink sink);
// Reads the mouse's relative motion since the last reading; null goes back to
// SDL's.
using FMouseMotionReader = void (*)(int &x, int &y);
void I_SetMouseMotionReader(FMouseMotionReader reader);
// What SDL's quit request does; null goes back to exit(0), which runs the
// exit handler and so the exit functions.
using FQuitHandler = void (*)();
void I_SetQuitHandler(FQuitHandler handler);
