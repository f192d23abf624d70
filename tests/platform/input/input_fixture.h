// The input tests' world: SDL under the dummy driver with a window (SDL's event
// queue works only once a video mode is set), the game's hooks and settings as
// the program registers them, the pad read from registers the test sets, the
// mouse from a motion the test sets, and every posted event collected instead
// of queued.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "game/d_event.h"
#include "game/d_platformhooks.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "platform/i_gp2xpad.h"
#include "platform/i_input.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"

struct FPadRegisters
{
	uint16_t R1184 = GP2X_IdleR1184;
	uint16_t R1186 = GP2X_IdleR1186;
	uint16_t R1198 = GP2X_IdleR1198;
};

// What an event carries, as a comparable record.
struct FEventFields
{
	int Kind, SubKind, Code, Character, Modifiers, X, Y;
	bool operator==(const FEventFields &) const = default;
};

inline FEventFields FieldsOf(const FInputEvent &event)
{
	return {event.Kind, event.SubKind, event.Code, event.Character, event.Modifiers, event.X, event.Y};
}

inline void PrintTo(const FEventFields &e, std::ostream *os)
{
	*os << "{kind " << e.Kind << " sub " << e.SubKind << " code " << e.Code << " char " << e.Character
		<< " mod " << e.Modifiers << " x " << e.X << " y " << e.Y << "}";
}

class InputTest : public testing::Test
{
public:
	static inline FPadRegisters Pad;
	static inline int MotionX;
	static inline int MotionY;
	static inline std::vector<FEventFields> Posted;

	static void SetUpTestSuite()
	{
		// The settings reach the input layer through their callbacks.
		if (!C_AreCVarCallbacksEnabled())
			C_EnableCVarCallbacks();
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
		ASSERT_NE(SDL_SetVideoMode(320, 200, 8, 0), nullptr) << SDL_GetError();
	}

	static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

protected:
	void SetUp() override
	{
		State.Keep(M_MenuOpen).Keep(ConsoleState).Keep(ChatMode);
		State.Keep(Game.Paused).Keep(Game.DemoPlayback).Keep(Game.GameState);
		D_InstallPlatformHooks();
		GP2X_SetPadRegisterReader([](uint16_t &a, uint16_t &b, uint16_t &c) {
			a = Pad.R1184;
			b = Pad.R1186;
			c = Pad.R1198;
		});
		I_SetMouseMotionReader([](int &x, int &y) {
			x = MotionX;
			y = MotionY;
			MotionX = MotionY = 0;
		});
		I_SetInputEventSink([](const FInputEvent *event) { Posted.push_back(FieldsOf(*event)); });
		SetGameInput();
		Posted.clear();
	}

	void TearDown() override
	{
		Pad = FPadRegisters();
		SetGameInput();
		GP2X_SetPadRegisterReader(nullptr);
		I_SetMouseMotionReader(nullptr);
		D_InstallPlatformHooks();
	}

	// In a level, nothing open: game input with the mouse grabbed. The pad is
	// read twice so that both pad words hold the current registers.
	void SetGameInput()
	{
		M_MenuOpen = 0;
		ConsoleState = CST_Hidden;
		ChatMode = 0;
		Game.Paused = 0;
		Game.DemoPlayback = false;
		Game.GameState = GS_Level;
		MotionX = MotionY = 0;
		I_UpdateInputMode();
		I_UpdateInputMode();
		Posted.clear();
	}

	void SetTextEntry()
	{
		ConsoleState = CST_Down;
		I_UpdateInputMode();
		Posted.clear();
	}

private:
	FScopedState State;
};
