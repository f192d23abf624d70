// The event queue: a ring of posted input events, and their dispatch to the
// console, the menus and the game, once per tic.
//
// Mouse motion that turns or tilts the view is used as it is posted, so the
// view follows the mouse between tics; only what the view did not use waits
// in the ring.
#include "game/d_event.h"

#include <climits>
#include <cmath>

#include "console/c_buttons.h"
#include "console/c_console.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/g_ticbuild.h"
#include "platform/i_system.h"
#include "render/r_polytest.h"
#include "ui/menus/m_menu.h"

FEventResponders EventResponders = {C_HandleConsoleEvent, M_HandleMenuEvent, G_HandleGameEvent};

namespace
{
// One slot always stays free, so head == tail means empty and the ring holds
// at most 127 events.
constexpr int RingSize = 128;

FInputEvent Ring[RingSize];
int Head;  // the next free slot
int Tail;  // the next event to dispatch

constexpr double PitchScale = 16.0;
constexpr double YawScale = 8.0;

// Symmetric, so that the result can be negated; a value that is not a number
// gives no motion.
int ClampToInt(double value)
{
	if (std::isnan(value))
		return 0;
	if (value >= double(INT_MAX))
		return INT_MAX;
	if (value <= -double(INT_MAX))
		return -INT_MAX;
	return int(value);
}

// The products are taken in single precision, as the settings are floats.
int ScaledMotion(int32_t motion, float setting, double scale)
{
	const float product = float(motion) * setting * float(mouse_sensitivity);
	return ClampToInt(double(product) * scale);
}

// The view takes mouse motion only while nothing else wants it.
bool ViewTakesMouse()
{
	return !PolyTestActive && !Game.Paused && M_MenuOpen == 0 && ConsoleState != CST_Down &&
	       ConsoleState != CST_Opening;
}

// Turns and tilts the view by the motion it uses and clears that part of the
// event; true when some motion is left for the queue.
bool UseMouseForView(FInputEvent &event)
{
	if (ButtonMLook.Down || freelook)
	{
		int pitch = ScaledMotion(event.Y, m_pitch, PitchScale);
		if (invertmouse)
			pitch = -pitch;
		G_AddViewPitch(pitch);
		event.Y = 0;
	}
	if (!ButtonStrafe.Down && !lookstrafe)
	{
		G_AddViewYaw(ScaledMotion(event.X, m_yaw, YawScale));
		event.X = 0;
	}
	return event.X != 0 || event.Y != 0;
}

// While a video-mode test runs, nothing is dispatched: the events wait until
// the test is over. True while that is so.
bool ModeTestHoldsEvents()
{
	if (M_ModeTestState == 0)
		return false;
	if (M_ModeTestState == 1)
	{
		M_KeepTestedVideoMode();
		return true;
	}
	if (I_GetTimeTics(false) < M_ModeTestState)
		return true;
	M_RevertTestedVideoMode();
	return true;
}

void DispatchEvent(FInputEvent &event)
{
	if (EventResponders.Console(&event) || EventResponders.Menu(&event))
		return;
	if (PolyTestActive)
		R_PolyTestResponder(&event);
	EventResponders.Game(&event);
}
}  // namespace

void D_QueueInputEvent(const FInputEvent *event)
{
	FInputEvent &slot = Ring[Head];
	slot = *event;
	if (slot.Kind == IEV_MouseMotion && ViewTakesMouse() && !UseMouseForView(slot))
		return;

	const int next = (Head + 1) % RingSize;
	// Full: the events already waiting keep their order and the new one goes.
	if (next == Tail)
		return;
	Head = next;
}

void D_DispatchEvents()
{
	if (ModeTestHoldsEvents())
		return;
	while (Tail != Head)
	{
		// Taken off the ring before it is handed on: a responder that raises
		// an error must not see the same event again at the next dispatch.
		FInputEvent event = Ring[Tail];
		Tail = (Tail + 1) % RingSize;
		DispatchEvent(event);
	}
}
