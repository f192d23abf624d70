// The saved input settings and the ranges their callbacks keep.
#include <gtest/gtest.h>

#include <cstring>

#include "console/c_cvars.h"
#include "platform/i_input.h"

namespace
{
// Looks settings up by name through C_LookupCVar and checks two things: the flags each one
// carries, and what its callback does to a new value. The second test writes through
// C_SetCVarByName and reads back both the stored text and the dead zone that I_JoystickDeadZone
// derives from it. Callbacks have to be enabled before those writes count.
TEST(InputSettings, AllAreSavedGlobally)
{
	const char *const names[] = {
		"use_mouse", "m_noprescale", "m_filter", "use_joystick", "joy_guid", "joy_xaxis", "joy_yaxis",
		"joy_zaxis", "joy_xrot", "joy_yrot", "joy_zrot", "joy_slider", "joy_dial", "joy_xthreshold",
		"joy_ythreshold", "joy_zthreshold", "joy_xrotthreshold", "joy_yrotthreshold", "joy_zrotthreshold",
		"joy_sliderthreshold", "joy_dialthreshold", "joy_speedmultiplier", "joy_yawspeed",
		"joy_pitchspeed", "joy_forwardspeed", "joy_sidespeed", "joy_upspeed",
	};
	for (const char *name : names)
	{
		const FBaseCVar *var = C_LookupCVar(name);
		ASSERT_NE(var, nullptr) << name;
		EXPECT_EQ(var->GetFlags() & (CVF_Saved | CVF_Global), CVF_Saved | CVF_Global) << name;
	}
	EXPECT_TRUE(C_LookupCVar("joy_guid")->GetFlags() & CVF_NoFirstCallback);
}

TEST(InputSettings, JoystickCallbacksKeepTheirRanges)
{
	if (!C_AreCVarCallbacksEnabled())
		C_EnableCVarCallbacks();
	// Read before the table below changes axis 0: 0.15 * 256 is 38.4, kept as 38.
	EXPECT_EQ(I_JoystickDeadZone(0), 38);  // the default 0.15

	struct FCase
	{
		const char *Name;
		const char *Value;
		const char *Stored;
		int Axis;
		int DeadZone;
	};
	// An axis setting outside 0 to 5 is itself rewritten to 0, while a threshold keeps its text
	// and only the derived dead zone is limited to 0 to 256: "3" stays "3" but gives 256. Axis -1
	// marks rows that have no dead zone to check.
	const FCase cases[] = {
		{"joy_yaxis", "5", "5", -1, 0},
		{"joy_yaxis", "6", "0", -1, 0},
		{"joy_dial", "-1", "0", -1, 0},
		{"joy_xthreshold", "0.5", "0.5", 0, 128},
		{"joy_zrotthreshold", "3", "3", 5, 256},
		{"joy_dialthreshold", "-2", "-2", 7, 0},
	};
	for (const FCase &c : cases)
	{
		C_SetCVarByName(c.Name, c.Value);
		EXPECT_STREQ(C_LookupCVar(c.Name)->GetText(), c.Stored) << c.Name << " " << c.Value;
		if (c.Axis >= 0)
		{
			EXPECT_EQ(I_JoystickDeadZone(c.Axis), c.DeadZone) << c.Name << " " << c.Value;
		}
	}
}
}  // namespace
