// What the menu tests share: a recording 320 x 200 screen with the test font
// as every font, the menu sounds and console lines heard, two small classic
// menus, and the menus, game state and profile put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/inputevents.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"

struct FMenuTestLog
{
	std::vector<std::string> Sounds;
	std::vector<std::string> Calls;  // routines and handlers, with their argument
	std::string Printed;
};
extern FMenuTestLog MenuLog;

// The items joined by single spaces.
inline std::string Joined(const std::vector<std::string> &items)
{
	std::string text;
	for (const std::string &item : items)
		text += (text.empty() ? "" : " ") + item;
	return text;
}

class MenuTest : public testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	static bool Send(const FInputEvent &event) { return M_HandleMenuEvent(&event); }
	// Opens the menus on the main menu as the open key does; the sounds of
	// opening are forgotten.
	void OpenMainMenu();
	// Registers a picture of that name for the menus to find.
	FTexture *AddPicture(const char *name, int width = 8, int height = 8);

	FScopedState State;
	FRecordingScreen Screen;
	FTestFont Font;
	// Rows: 0 "M_NGAME" (choose, 'n'), 1 empty and skipped, 2 "MNU_OPTIONS"
	// text (change, 'o'), 3 "M_QUITG" (inert, 'q'), 4 "M_RDTHIS" (choose, 'r').
	FClassicMenuItem MainItems[5];
	FClassicMenu MainMenu{};
	// One choosable row, for pushing a second menu.
	FClassicMenuItem SubItems[1];
	FClassicMenu SubMenu{};
};
