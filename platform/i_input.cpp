// SDL's events and the mouse turned into engine events, and the choice between
// game input and text entry.
//
// What the console, the menus and the game are doing arrives through the mode
// query, and the mouse settings through the settings record, so that nothing
// here reads their state.
//
// Game input posts key numbers (PC scan-code order, so that bindings read the
// same everywhere); text entry posts the keys' text-entry codes and the typed
// characters, with SDL's key repeat on. The pad's buttons arrive here as SDL
// key events that the pad poll pushed first.
#include "platform/i_input.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/i_gp2xpad.h"

namespace
{
FInputSettings Settings;

// SDL 1.2 key codes run from 0 to 322 (SDLK_LAST is 323).
constexpr int SDLKeyCount = SDLK_LAST;
static_assert(SDLKeyCount == 323);

// ---- Key numbers -----------------------------------------------------------

// Runs of key numbers whose SDL keys are consecutive too.
struct FKeyRun
{
	uint8_t FirstKey;
	uint16_t FirstSDLKey;
	uint8_t Count;
};

constexpr FKeyRun KeyRuns[] = {
	{1, SDLK_ESCAPE, 1}, {2, SDLK_1, 9}, {11, SDLK_0, 1}, {14, SDLK_BACKSPACE, 1},
	{15, SDLK_TAB, 1}, {28, SDLK_RETURN, 1}, {29, SDLK_LCTRL, 1}, {42, SDLK_LSHIFT, 1},
	{43, SDLK_BACKSLASH, 1}, {54, SDLK_RSHIFT, 1}, {55, SDLK_KP_MULTIPLY, 1}, {56, SDLK_LALT, 1},
	{57, SDLK_SPACE, 1}, {58, SDLK_CAPSLOCK, 1}, {59, SDLK_F1, 10}, {69, SDLK_NUMLOCK, 1},
	{70, SDLK_SCROLLOCK, 1}, {71, SDLK_KP7, 3}, {74, SDLK_KP_MINUS, 1}, {75, SDLK_KP4, 3},
	{78, SDLK_KP_PLUS, 1}, {79, SDLK_KP1, 3}, {82, SDLK_KP0, 1}, {83, SDLK_KP_PERIOD, 1},
	{87, SDLK_F11, 2}, {100, SDLK_F13, 3}, {141, SDLK_KP_EQUALS, 1}, {156, SDLK_KP_ENTER, 1},
	{157, SDLK_RCTRL, 1}, {181, SDLK_KP_DIVIDE, 1}, {183, SDLK_SYSREQ, 1}, {184, SDLK_RALT, 1},
	{199, SDLK_HOME, 1}, {200, SDLK_UP, 1}, {201, SDLK_PAGEUP, 1}, {203, SDLK_LEFT, 1},
	{205, SDLK_RIGHT, 1}, {207, SDLK_END, 1}, {208, SDLK_DOWN, 1}, {209, SDLK_PAGEDOWN, 1},
	{210, SDLK_INSERT, 1}, {211, SDLK_DELETE, 1}, {219, SDLK_LSUPER, 1}, {220, SDLK_RSUPER, 1},
	{221, SDLK_MENU, 1}, {222, SDLK_POWER, 1}, {255, SDLK_PAUSE, 1},
};

// Key numbers whose SDL keys are characters, one key number after another.
struct FKeyCharacters
{
	uint8_t FirstKey;
	const char *Characters;
};

constexpr FKeyCharacters KeyCharacterRows[] = {
	{12, "-="}, {16, "qwertyuiop[]"}, {30, "asdfghjkl;'`"}, {44, "zxcvbnm,./"}, {145, "@:"},
};

// The right-hand modifiers act as the left-hand ones.
constexpr FKeyRun ModifierAliases[] = {
	{56, SDLK_RALT, 1}, {42, SDLK_RSHIFT, 1}, {29, SDLK_RCTRL, 1},
};

uint8_t SDLKeyToKeyNumber[SDLKeyCount];

void SetKeyRun(const FKeyRun &run)
{
	for (int i = 0; i < run.Count; ++i)
		SDLKeyToKeyNumber[run.FirstSDLKey + i] = uint8_t(run.FirstKey + i);
}

// ---- Text entry --------------------------------------------------------------

// Text-entry codes of the keys that have no character of their own.
struct FTextEntryCode
{
	uint16_t SDLKey;
	int16_t Code;
};

constexpr FTextEntryCode TextEntryCodes[] = {
	{SDLK_ESCAPE, TEK_Escape}, {SDLK_DELETE, TEK_Delete}, {SDLK_KP_ENTER, TEK_KeypadEnter},
	{SDLK_UP, TEK_Up}, {SDLK_DOWN, TEK_Down}, {SDLK_RIGHT, TEK_Right}, {SDLK_LEFT, TEK_Left},
	{SDLK_HOME, TEK_Home}, {SDLK_END, TEK_End}, {SDLK_PAGEUP, TEK_PageUp},
	{SDLK_PAGEDOWN, TEK_PageDown},
};

// The code of a key in text entry; -1 for the keys that post no key event.
int TextEntryCode(int sdlKey)
{
	for (const FTextEntryCode &entry : TextEntryCodes)
	{
		if (entry.SDLKey == sdlKey)
			return entry.Code;
	}
	if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
		return TEK_F1 + (sdlKey - SDLK_F1);
	if (sdlKey < 128)
		return sdlKey;
	if (sdlKey < 256)
		return -1;
	return 0;
}

uint8_t TextEntryKeyDown[SDLKeyCount];
bool TextEntryMode;
bool MouseReleased = true;
int PreviousMouseX;
int PreviousMouseY;

// ---- Seams ---------------------------------------------------------------------

FInputEventSink EventSink;
FInputModeQuery ModeQuery;
FInputFocusHandler FocusHandler;
FMouseMotionReader MouseMotionReader;
FQuitHandler QuitHandler;

void PostEvent(const FInputEvent &event)
{
	if (EventSink != nullptr)
		EventSink(&event);
}

FInputModeState QueryMode()
{
	if (ModeQuery == nullptr)
		return {};
	return ModeQuery();
}

void ReadMouseMotion(int &x, int &y)
{
	if (MouseMotionReader != nullptr)
	{
		MouseMotionReader(x, y);
		return;
	}
	SDL_GetRelativeMouseState(&x, &y);
}

void Quit()
{
	if (QuitHandler != nullptr)
	{
		QuitHandler();
		return;
	}
	exit(0);
}

// ---- Translation -------------------------------------------------------------

int TextEntryModifiers(SDLMod mod)
{
	int modifiers = 0;
	if (mod & KMOD_SHIFT)
		modifiers |= TEM_Shift;
	if (mod & KMOD_CTRL)
		modifiers |= TEM_Ctrl;
	if (mod & KMOD_ALT)
		modifiers |= TEM_Alt;
	return modifiers;
}

void TranslateTextEntryKey(const SDL_KeyboardEvent &key)
{
	const int sdlKey = key.keysym.sym;
	const bool down = key.type == SDL_KEYDOWN;

	int subKind = IEVS_KeyUp;
	if (down)
		subKind = TextEntryKeyDown[sdlKey] != 0 ? IEVS_KeyRepeat : IEVS_KeyDown;
	TextEntryKeyDown[sdlKey] = down ? uint8_t(subKind) : 0;

	// Only the Latin-1 part of Unicode has a character here; cutting a wider
	// value to its low byte would type a different letter.
	const int character = key.keysym.unicode <= 0xFF ? key.keysym.unicode : 0;

	const int code = TextEntryCode(sdlKey);
	if (code >= 0)
	{
		FInputEvent event{};
		event.Kind = IEV_TextEntry;
		event.SubKind = uint8_t(subKind);
		event.Code = int16_t(toupper(code));
		event.Character = int16_t(character);
		event.Modifiers = int16_t(TextEntryModifiers(key.keysym.mod));
		PostEvent(event);
	}

	if (!down || iscntrl(character))
		return;
	FInputEvent typed{};
	typed.Kind = IEV_TextEntry;
	typed.SubKind = IEVS_Char;
	typed.Code = int16_t(character);
	typed.Character = int16_t(key.keysym.mod & (KMOD_LALT | KMOD_RALT));
	PostEvent(typed);
}

void TranslateGameKey(const SDL_KeyboardEvent &key)
{
	const int sdlKey = key.keysym.sym;
	const int keyNumber = SDLKeyToKeyNumber[sdlKey];
	if (keyNumber == 0)
		return;
	FInputEvent event{};
	event.Kind = key.type == SDL_KEYDOWN ? IEV_KeyDown : IEV_KeyUp;
	event.Code = int16_t(keyNumber);
	event.Character = int16_t(sdlKey < 256 ? sdlKey : 0);
	PostEvent(event);
}

// Key numbers of the mouse buttons, by SDL button number.
constexpr int16_t MouseButtonKeys[] = {0, 256, 258, 257, 408, 409, 259};

void TranslateMouseButton(const SDL_MouseButtonEvent &button)
{
	FInputEvent event{};
	event.Kind = button.type == SDL_MOUSEBUTTONDOWN ? IEV_KeyDown : IEV_KeyUp;
	if (button.button < sizeof(MouseButtonKeys) / sizeof(MouseButtonKeys[0]))
		event.Code = MouseButtonKeys[button.button];
	PostEvent(event);
}

void TranslateFocusChange(const SDL_ActiveEvent &active)
{
	if (!(active.state & SDL_APPINPUTFOCUS) || FocusHandler == nullptr)
		return;
	FocusHandler(active.gain != 0);
}

// ---- Mouse -----------------------------------------------------------------------

void WarpMouseToCentre()
{
	const SDL_Surface *surface = SDL_GetVideoSurface();
	if (surface == nullptr)
		return;
	SDL_WarpMouse(Uint16(surface->w / 2), Uint16(surface->h / 2));
	SDL_GetRelativeMouseState(nullptr, nullptr);
}

void PollMouse()
{
	if (!Settings.UseMouse || MouseReleased)
		return;
	int x = 0;
	int y = 0;
	ReadMouseMotion(x, y);
	if (!Settings.NoMousePrescale)
	{
		x *= 3;
		y *= 2;
	}
	if (x == 0 && y == 0)
		return;
	WarpMouseToCentre();

	FInputEvent event{};
	event.Kind = IEV_MouseMotion;
	event.X = x;
	event.Y = -y;
	if (Settings.FilterMouse)
	{
		event.X = (x + PreviousMouseX) / 2;
		event.Y = (-y + PreviousMouseY) / 2;
	}
	PreviousMouseX = x;
	PreviousMouseY = -y;
	if (event.X != 0 || event.Y != 0)
		PostEvent(event);
}

// ---- Input mode --------------------------------------------------------------------

bool WantsMouseReleased(const FInputModeState &state)
{
	const Uint8 appState = SDL_GetAppState();
	if (!(appState & SDL_APPMOUSEFOCUS) || !(appState & SDL_APPINPUTFOCUS) || !Settings.UseMouse)
		return true;
	const SDL_Surface *surface = SDL_GetVideoSurface();
	if (surface != nullptr && (surface->flags & SDL_FULLSCREEN))
		return false;
	return TextEntryMode || !state.MouseSteers;
}

void SetTextEntryMode(bool on)
{
	if (on == TextEntryMode)
		return;
	TextEntryMode = on;
	if (on)
	{
		memset(TextEntryKeyDown, 0, sizeof(TextEntryKeyDown));
		SDL_EnableKeyRepeat(500, 30);
		SDL_EnableUNICODE(1);
		return;
	}
	SDL_EnableKeyRepeat(0, 0);
	SDL_EnableUNICODE(0);
}

void SetMouseReleased(bool released)
{
	if (released == MouseReleased)
		return;
	MouseReleased = released;
	SDL_ShowCursor(SDL_DISABLE);
	if (released)
	{
		SDL_WM_GrabInput(SDL_GRAB_OFF);
		return;
	}
	SDL_WM_GrabInput(SDL_GRAB_ON);
	WarpMouseToCentre();
}
}  // namespace

void I_BuildSDLKeyTable()
{
	if (SDLKeyToKeyNumber[SDLK_BACKSPACE] != 0)
		return;
	for (const FKeyRun &run : KeyRuns)
		SetKeyRun(run);
	for (const FKeyCharacters &row : KeyCharacterRows)
	{
		for (int i = 0; row.Characters[i] != '\0'; ++i)
			SDLKeyToKeyNumber[uint8_t(row.Characters[i])] = uint8_t(row.FirstKey + i);
	}
	for (const FKeyRun &alias : ModifierAliases)
		SetKeyRun(alias);
}

void I_TranslateSDLEvent(const SDL_Event &event)
{
	I_BuildSDLKeyTable();
	switch (event.type)
	{
	case SDL_ACTIVEEVENT:
		TranslateFocusChange(event.active);
		return;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		if (event.key.keysym.sym >= SDLKeyCount)
			return;
		if (TextEntryMode)
			TranslateTextEntryKey(event.key);
		else
			TranslateGameKey(event.key);
		return;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		TranslateMouseButton(event.button);
		return;
	case SDL_QUIT:
		Quit();
		return;
	default:
		return;
	}
}

void I_PollInputSources()
{
	GP2X_PollPad();
	GP2X_PadToKeys(GP2X_PreviousPadWord(), GP2X_CurrentPadWord());
	// Everything waiting is taken every poll, pad keys included: a full event
	// ring refuses what does not fit rather than SDL's queue filling up.
	SDL_Event event;
	while (SDL_PollEvent(&event))
		I_TranslateSDLEvent(event);
	PollMouse();
}

void I_UpdateInputMode()
{
	const FInputModeState state = QueryMode();
	SetTextEntryMode(state.WantsText);
	SetMouseReleased(WantsMouseReleased(state));
	I_PollInputSources();
}

void GP2X_InputInit()
{
	GP2X_MapPadRegisters();
	GP2X_PollPad();
}

bool I_IsTextEntryMode() { return TextEntryMode; }
bool I_IsMouseGrabbed() { return !MouseReleased; }

FInputSettings &I_InputSettings() { return Settings; }

int I_JoystickDeadZone(int axis)
{
	if (axis < 0 || axis >= JoystickAxisCount)
		return 0;
	return Settings.JoystickDeadZones[axis];
}

void I_SetInputEventSink(FInputEventSink sink) { EventSink = sink; }
void I_SetInputModeQuery(FInputModeQuery query) { ModeQuery = query; }
void I_SetInputFocusHandler(FInputFocusHandler handler) { FocusHandler = handler; }
void I_SetMouseMotionReader(FMouseMotionReader reader) { MouseMotionReader = reader; }
void I_SetQuitHandler(FQuitHandler handler) { QuitHandler = handler; }
