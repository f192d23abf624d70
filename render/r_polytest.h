// The polygon test renderer: while active, the frame display calls its drawer
// and the event dispatch offers it events.
#pragma once

struct FInputEvent;

extern bool PolyTestActive;

void R_PolyTestDrawer();
bool R_PolyTestResponder(FInputEvent *event);
