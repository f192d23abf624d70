// The saved input settings: the mouse and joystick console variables. The
// input layer reads none of them; each change is pushed into its settings
// record (platform/i_input.h), so the input layer sees a value from the moment
// callbacks run (start-up enables them before the first input poll).
//
// The handheld has no joystick to read, but the joystick settings are kept
// and saved like any others, so that a configuration shared with other builds
// keeps its values; their callbacks only keep them in range.
#include "game/d_inputsettings.h"

#include "platform/i_input.h"

namespace
{
constexpr int AxisAssignments = 6;

void ClampAxisAssignment(FIntCVar &var)
{
	if (var < 0 || var >= AxisAssignments)
		var = 0;
}

void KeepDeadZone(int axis, float value)
{
	int &deadZone = I_InputSettings().JoystickDeadZones[axis];
	const float scaled = value * 256.0f;
	if (!(scaled > 0.0f))
	{
		deadZone = 0;
		return;
	}
	deadZone = scaled >= 256.0f ? 256 : int(scaled);
}
}  // namespace

constexpr uint32_t InputSettingFlags = CVF_Saved | CVF_Global;

CUSTOM_CVAR(Bool, use_mouse, true, InputSettingFlags) { I_InputSettings().UseMouse = self; }
CUSTOM_CVAR(Bool, m_noprescale, false, InputSettingFlags) { I_InputSettings().NoMousePrescale = self; }
CUSTOM_CVAR(Bool, m_filter, false, InputSettingFlags) { I_InputSettings().FilterMouse = self; }

CVAR(Bool, use_joystick, false, InputSettingFlags)
FGUIDCVar joy_guid("joy_guid", nullptr, InputSettingFlags | CVF_NoFirstCallback);

CUSTOM_CVAR(Int, joy_xaxis, 1, InputSettingFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_yaxis, 3, InputSettingFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_zaxis, 4, InputSettingFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_xrot, 0, InputSettingFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_yrot, 0, InputSettingFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_zrot, 2, InputSettingFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_slider, 0, InputSettingFlags) { ClampAxisAssignment(self); }
CUSTOM_CVAR(Int, joy_dial, 0, InputSettingFlags) { ClampAxisAssignment(self); }

CUSTOM_CVAR(Float, joy_xthreshold, 0.15f, InputSettingFlags) { KeepDeadZone(0, self); }
CUSTOM_CVAR(Float, joy_ythreshold, 0.15f, InputSettingFlags) { KeepDeadZone(1, self); }
CUSTOM_CVAR(Float, joy_zthreshold, 0.15f, InputSettingFlags) { KeepDeadZone(2, self); }
CUSTOM_CVAR(Float, joy_xrotthreshold, 0.15f, InputSettingFlags) { KeepDeadZone(3, self); }
CUSTOM_CVAR(Float, joy_yrotthreshold, 0.15f, InputSettingFlags) { KeepDeadZone(4, self); }
CUSTOM_CVAR(Float, joy_zrotthreshold, 0.15f, InputSettingFlags) { KeepDeadZone(5, self); }
CUSTOM_CVAR(Float, joy_sliderthreshold, 0.0f, InputSettingFlags) { KeepDeadZone(6, self); }
CUSTOM_CVAR(Float, joy_dialthreshold, 0.0f, InputSettingFlags) { KeepDeadZone(7, self); }

CVAR(Float, joy_speedmultiplier, 1.0f, InputSettingFlags)
CVAR(Float, joy_yawspeed, -1.0f, InputSettingFlags)
CVAR(Float, joy_pitchspeed, -0.75f, InputSettingFlags)
CVAR(Float, joy_forwardspeed, -1.0f, InputSettingFlags)
CVAR(Float, joy_sidespeed, 1.0f, InputSettingFlags)
CVAR(Float, joy_upspeed, -1.0f, InputSettingFlags)
