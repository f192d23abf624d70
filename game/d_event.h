// The input events that the platform layer makes (platform/i_inputevent.h),
// handed in turn to the console, the menus and the game.
//
// Events wait in a ring until the main loop or the network layer dispatches
// them once per tic. Mouse motion is the exception: outside menus and the
// console it turns and tilts the local view as it is posted, so the view
// answers before the next tic command is built.
#pragma once

#include "platform/i_inputevent.h"

// Posts a copy of the event. Mouse motion may first be used up by the view
// (and then not queued at all). A full ring drops the new event.
void D_QueueInputEvent(const FInputEvent *event);
// Hands every queued event, oldest first, to the console, the menus and the
// game until one of them takes it. Events wait while a video-mode test runs.
void D_DispatchEvents();

// The receivers of dispatched events, in the order they are asked. Tests put
// their own in; each answers whether it took the event.
struct FEventResponders
{
	bool (*Console)(const FInputEvent *event);
	bool (*Menu)(const FInputEvent *event);
	bool (*Game)(const FInputEvent *event);
};

extern FEventResponders EventResponders;
