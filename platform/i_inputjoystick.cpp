// Joystick settings. The handheld has no joystick to read, but the settings are
// kept and saved like any others, so that a configuration shared with other
// builds keeps its values; their callbacks only keep them in range.
#include "console/c_cvars.h"
#include "platform/i_input.h"

namespace
{
// Also the bound of the lookup at the end; the threshold callbacks below use the indices 0 to 7.
constexpr int AxisCount = 8;
// Exclusive bound: valid assignments are 0 to 5.
constexpr int AxisAssignments = 6;

// The dead zones in 256ths, 0..256.
int DeadZones[AxisCount];

// An out-of-range value becomes 0, not the nearest bound: 6 and -1 both end as 0. Since 0 passes
// the test, setting it again changes nothing.
void ClampAxisAssignment(FIntCVar &var)
{
	if (var < 0 || var >= AxisAssignments)
		var = 0;
}

// Takes the value by copy, so only the table entry is limited: a threshold of 2.0 keeps that value
// in its setting while the entry becomes 256.
void KeepDeadZone(int axis, float value)
{
	const float scaled = value * 256.0f;
	// Written as a negated comparison so that NaN, which fails every ordering test, also ends as
	// 0.
	if (!(scaled > 0.0f))
	{
		DeadZones[axis] = 0;
		return;
	}
	// The upper limit is tested before the conversion, because converting a float too large for
	// int is undefined. Fractions are cut off: 0.15 gives 38.4, stored as 38.
	DeadZones[axis] = scaled >= 256.0f ? 256 : int(scaled);
}
}  // namespace

constexpr uint32_t JoystickFlags = CVF_Saved | CVF_Global;

CVAR(Bool, use_joystick, false, JoystickFlags)
FGUIDCVar joy_guid("joy_guid", nullptr, JoystickFlags | CVF_NoFirstCallback);

CUSTOM_CVAR(Int, joy_xaxis, 1, JoystickFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_yaxis, 3, JoystickFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_zaxis, 4, JoystickFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_xrot, 0, JoystickFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_yrot, 0, JoystickFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_zrot, 2, JoystickFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_slider, 0, JoystickFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_dial, 0, JoystickFlags) { ClampAxisAssignment(self); }

// Each index must match the axis order listed at JoystickAxisCount, which callers of
// I_JoystickDeadZone use.
CUSTOM_CVAR(Float, joy_xthreshold, 0.15f, JoystickFlags) { KeepDeadZone(0, self); }
CUSTOM_CVAR(Float, joy_ythreshold, 0.15f, JoystickFlags) { KeepDeadZone(1, self); }
CUSTOM_CVAR(Float, joy_zthreshold, 0.15f, JoystickFlags) { KeepDeadZone(2, self); }
CUSTOM_CVAR(Float, joy_xrotthreshold, 0.15f, JoystickFlags) { KeepDeadZone(3, self); }
CUSTOM_CVAR(Float, joy_yrotthreshold, 0.15f, JoystickFlags) { KeepDeadZone(4, self); }
CUSTOM_CVAR(Float, joy_zrotthreshold, 0.15f, JoystickFlags) { KeepDeadZone(5, self); }
CUSTOM_CVAR(Float, joy_sliderthreshold, 0.0f, JoystickFlags) { KeepDeadZone(6, self); }
CUSTOM_CVAR(Float, joy_dialthreshold, 0.0f, JoystickFlags) { KeepDeadZone(7, self); }

CVAR(Float, joy_speedmultiplier, 1.0f, JoystickFlags)
CVAR(Float, joy_yawspeed, -1.0f, JoystickFlags)
CVAR(Float, joy_pitchspeed, -0.75f, JoystickFlags)
CVAR(Float, joy_forwardspeed, -1.0f, JoystickFlags)
CVAR(Float, joy_sidespeed, 1.0f, JoystickFlags)
CVAR(Float, joy_upspeed, -1.0f, JoystickFlags)

int I_JoystickDeadZone(int axis)
{
	if (axis < 0 || axis >= AxisCount)
		return 0;
	return DeadZones[axis];
}
