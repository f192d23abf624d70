// The automap: whether it is shown, its drawing and ticking, its key handler
// and the marks saved with the level.
#pragma once

class FArchive;
struct FInputEvent;

extern bool AM_Active;
// Called by the frame display when the screen size changes; may be null.
extern void (*AutomapScreenSizeHook)();
// False while the automap covers the whole view.
extern bool G_ViewShown;
// The automap cheat step, 0 to 2.
extern int am_cheat;

void AM_DrawMap();
void AM_Tick();
void AM_OpenOrClose();
// Sets the automap up for a new level: marks cleared, bounds computed.
void AM_PrepareLevel();
void AM_Close();
// True when the automap took the event.
bool AM_HandleKey(const FInputEvent *event);
// Writes or reads the automap marks.
void AM_SerializeMarks(FArchive &arc);
