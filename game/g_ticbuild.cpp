// The tic-command builder: turns the held buttons, the view changes gathered
// since the last tic and the mouse motion the view did not use into the
// console player's command for the tic being made, and sends the one-shot
// requests of console commands as net commands of that tic.
//
// Angles are 32-bit with a full turn at 2^32, and a command carries only their
// high 16 bits. The view steps work in 64 bits and store 32: yaw wraps like
// the angle it is, pitch stops short of straight up and down.
#include "game/g_ticbuild.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "console/c_buttons.h"
#include "core/m_misc.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_playercmds.h"
#include "objects/inventory/a_inventory.h"

int32_t PendingViewYaw;
int32_t PendingViewPitch;
bool ViewTurnedByKeys;
int TurnHeldTics;
int MouseMotionX;
int MouseMotionY;

bool LandRequested;
bool PauseRequested;
bool TurnAroundRequested;
bool SaveRequested;
AInventory *ItemToUse;
AInventory *ItemToDrop;
AInventory *const UseAllItemsMarker = reinterpret_cast<AInventory *>(uintptr_t(1));

float JoystickAxes[NUM_JOYAXES];

const float BaseForwardSpeeds[2] = {25.0f, 50.0f};
const float BaseSideSpeeds[2] = {24.0f, 40.0f};
// turbo's default scaling, for the tics before its callback first runs.
int ForwardSpeeds[2] = {25, 50};
int SideSpeeds[2] = {24, 40};
int TurnSpeeds[4] = {640, 1280, 320, 320};
const int FlySpeeds[2] = {256, 768};
const int LookSpeeds[2] = {450, 512};

namespace
{
constexpr int64_t AngleUnit = 65536;  // one step of a view change
constexpr int RunningSpeed = 1;
// Up to this many tics held, a running turn uses its slower step.
constexpr int SlowTurnTics = 5;
constexpr int16_t LandUpSpeed = -32768;
constexpr int MoveScale = 256;

// The two's-complement wrap of an angle, without signed overflow.
int32_t WrapAngle(int64_t angle) { return int32_t(uint32_t(uint64_t(angle))); }

// The high 16 bits of an angle change, which is what a command carries.
int16_t HighBits(int32_t angle) { return int16_t(uint16_t(uint32_t(angle) >> 16)); }

int16_t SaturateToShort(int64_t value)
{
	return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

bool InTitleLevel() { return Game.GameState == GS_TitleLevel; }

// The tic number's factor; 0 until the network layer is set up.
int RepeatFactor() { return Net.TicRepeatFactor > 0 ? Net.TicRepeatFactor : 1; }

void TurnViewByKeys(int64_t change)
{
	if (!InTitleLevel())
		PendingViewYaw = WrapAngle(PendingViewYaw + change);
	ViewTurnedByKeys = true;
}

// The pitch step, leaving ViewTurnedByKeys to the caller.
void StepViewPitch(int step)
{
	if (!G_FreelookAllowed())
	{
		PendingViewPitch = 0;
		return;
	}
	const int64_t pitch = int64_t(PendingViewPitch) + int64_t(step) * AngleUnit;
	if (step > 0)
		PendingViewPitch = int32_t(std::min<int64_t>(pitch, MaxPendingViewPitch));
	else if (step < 0)
		PendingViewPitch = int32_t(std::max<int64_t>(pitch, -MaxPendingViewPitch));
}

void WriteItemId(ENetCommand id, const AInventory *item)
{
	D_WriteNetCmdByte(id);
	D_WriteNetCmdLong(int32_t(item->inventoryid));
}

// The description field may be full, without a terminator of its own.
void WriteSaveRequest()
{
	char description[SaveDescriptionSize + 1] = {};
	memcpy(description, SaveDescription, SaveDescriptionSize);
	D_WriteNetCmdByte(NCMD_SAVEGAME);
	D_WriteNetCmdString(SaveFileName.GetChars());
	D_WriteNetCmdString(description);
	SaveFileName = "";
}

void SendRequests()
{
	if (PauseRequested)
	{
		PauseRequested = false;
		D_WriteNetCmdByte(NCMD_PAUSE);
	}
	if (SaveRequested)
	{
		SaveRequested = false;
		WriteSaveRequest();
	}
	if (ItemToUse == UseAllItemsMarker)
		D_WriteNetCmdByte(NCMD_USEALLITEMS);
	else if (ItemToUse != nullptr)
		WriteItemId(NCMD_USEITEM, ItemToUse);
	ItemToUse = nullptr;
	if (ItemToDrop != nullptr)
		WriteItemId(NCMD_DROPITEM, ItemToDrop);
	ItemToDrop = nullptr;
}

int ButtonBits()
{
	struct FButtonBit
	{
		const FActionButton *Button;
		uint8_t Bit;
	};
	static const FButtonBit bits[] = {
		{&ButtonAttack, 0x01}, {&ButtonAltAttack, 0x20}, {&ButtonUse, 0x02},
		{&ButtonJump, 0x04},   {&ButtonCrouch, 0x08},
	};
	int result = 0;
	for (const FButtonBit &b : bits)
	{
		if (b.Button->Down)
			result |= b.Bit;
	}
	return result;
}
}  // namespace

void G_AddViewYaw(int step)
{
	if (InTitleLevel())
		return;
	PendingViewYaw = WrapAngle(PendingViewYaw - int64_t(step) * AngleUnit);
	if (step != 0)
		ViewTurnedByKeys = smooth_mouse;
}

void G_AddViewPitch(int step)
{
	if (InTitleLevel())
		return;
	StepViewPitch(step);
	if (step != 0)
		ViewTurnedByKeys = smooth_mouse;
}

namespace
{
// The movement a command gathers. Wide enough that no sum of the
// contributions can overflow before the clamp to the running speed.
struct FMovement
{
	int64_t Side = 0;
	int64_t Forward = 0;
	int64_t Up = 0;
};

// The held buttons: turning or strafing, looking, flying, moving, and the
// action button bits.
void AddKeyContribution(FUserCmd &user, FMovement &move, bool strafe, int factor)
{
	const int speed = (ButtonSpeed.Down != 0) != bool(cl_run) ? RunningSpeed : 0;
	const bool right = ButtonRight.Down != 0;
	const bool left = ButtonLeft.Down != 0;

	if (right || left)
		TurnHeldTics += factor;
	else
		TurnHeldTics = 0;

	if (strafe)
	{
		if (right)
			move.Side += SideSpeeds[speed];
		if (left)
			move.Side -= SideSpeeds[speed];
	}
	else
	{
		const int turn = TurnHeldTics > SlowTurnTics ? speed : speed * 2;
		if (right)
			TurnViewByKeys(-int64_t(TurnSpeeds[turn]) * AngleUnit);
		if (left)
			TurnViewByKeys(int64_t(TurnSpeeds[turn]) * AngleUnit);
	}

	if (ButtonLookUp.Down)
		G_AddViewPitch(LookSpeeds[speed]);
	if (ButtonLookDown.Down)
		G_AddViewPitch(-LookSpeeds[speed]);

	if (ButtonMoveUp.Down)
		move.Up += FlySpeeds[speed];
	if (ButtonMoveDown.Down)
		move.Up -= FlySpeeds[speed];

	if (ButtonKLook.Down)
	{
		if (ButtonForward.Down)
			G_AddViewPitch(LookSpeeds[speed]);
		if (ButtonBack.Down)
			G_AddViewPitch(-LookSpeeds[speed]);
	}
	else
	{
		if (ButtonForward.Down)
			move.Forward += ForwardSpeeds[speed];
		if (ButtonBack.Down)
			move.Forward -= ForwardSpeeds[speed];
	}

	if (ButtonMoveRight.Down)
		move.Side += SideSpeeds[speed];
	if (ButtonMoveLeft.Down)
		move.Side -= SideSpeeds[speed];

	user.ButtonBits = uint8_t(ButtonBits());
}

// The joystick's axes: its view turns come after the keys', whose pitch
// clamp they continue from.
void AddJoystickContribution(FMovement &move)
{
	if (JoystickAxes[JOYAXIS_Pitch] != 0.0f)
	{
		if (!InTitleLevel())
			StepViewPitch(SaturateToInt32(JoystickAxes[JOYAXIS_Pitch] * 8.0f));
		ViewTurnedByKeys = true;
	}
	if (JoystickAxes[JOYAXIS_Yaw] != 0.0f)
		TurnViewByKeys(int64_t(SaturateToInt32(JoystickAxes[JOYAXIS_Yaw] * 5.0f)) * AngleUnit);

	const float runningForward = float(ForwardSpeeds[RunningSpeed]);
	move.Side += SaturateToInt32(runningForward * (JoystickAxes[JOYAXIS_Side] / 256.0f));
	move.Forward += SaturateToInt32(runningForward * (JoystickAxes[JOYAXIS_Forward] / 256.0f));
	move.Up += SaturateToInt32(JoystickAxes[JOYAXIS_Up] * 8.0f);
}

// The mouse motion the view did not use, which is then spent.
void AddMouseContribution(FMovement &move, bool strafe)
{
	if (!ButtonMLook.Down && !freelook)
		move.Forward += SaturateToInt32(float(MouseMotionY) * m_forward);
	if (strafe || lookstrafe)
		move.Side += SaturateToInt32(float(MouseMotionX) * m_side);
	MouseMotionX = 0;
	MouseMotionY = 0;
}

// The one-shot requests: a landing replaces every vertical speed, a turn
// around is a button bit, the rest leave as net commands of this tic.
void AddRequestContribution(FUserCmd &user, FMovement &move)
{
	if (LandRequested)
	{
		LandRequested = false;
		move.Up = LandUpSpeed;
	}
	if (TurnAroundRequested)
	{
		TurnAroundRequested = false;
		user.ButtonBits |= 0x10;
	}
	SendRequests();
}

// The view changes gathered since the last command go into this one.
void TakeViewChanges(FUserCmd &user)
{
	user.PitchDelta = HighBits(PendingViewPitch);
	user.YawDelta = HighBits(PendingViewYaw);
	PendingViewYaw = 0;
	PendingViewPitch = 0;
}

void WriteMovement(FUserCmd &user, FMovement move)
{
	const int64_t limit = ForwardSpeeds[RunningSpeed];
	move.Forward = std::clamp(move.Forward, -limit, limit);
	move.Side = std::clamp(move.Side, -limit, limit);
	user.UpSpeed = int16_t(uint16_t(uint64_t(move.Up)));
	// At turbo 256 the running speed times 256 is one past the 16-bit range,
	// which would wrap into full speed backwards.
	user.ForwardSpeed = SaturateToShort(move.Forward * MoveScale);
	user.SideSpeed = SaturateToShort(move.Side * MoveScale);
}
}  // namespace

void G_MakeTicCmd(FTicCmd *cmd)
{
	const int factor = RepeatFactor();
	*cmd = FTicCmd{};
	FUserCmd &user = cmd->UserCmd;
	cmd->Consistency = Net.ConsistencyValues[Game.ConsolePlayerNumber][(Net.BuildTicCount / factor) % TicRingSize];

	const bool strafe = ButtonStrafe.Down != 0;
	FMovement move;
	AddKeyContribution(user, move, strafe, factor);
	AddJoystickContribution(move);
	AddMouseContribution(move, strafe);
	AddRequestContribution(user, move);
	TakeViewChanges(user);
	WriteMovement(user, move);
}
