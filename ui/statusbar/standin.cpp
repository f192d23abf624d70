// Stand-ins for the parts of the status bar and the HUD not built yet: the
// games' bars and the scripted bar (none can be made, so the game flow uses
// the base bar), the status-bar script, the alternative HUD and the
// scoreboard, which draw nothing.
#include "console/c_cvars.h"
#include "ui/statusbar/sbar.h"

CVAR(Bool, hud_althud, false, 0)

FBaseStatusBar *CreateTeskStatusBar() { return nullptr; }  // STANDIN
FBaseStatusBar *CreateMorvaneStatusBar() { return nullptr; }  // STANDIN
FBaseStatusBar *CreateTalvoStatusBar() { return nullptr; }  // STANDIN
FBaseStatusBar *CreateVendilStatusBar() { return nullptr; }  // STANDIN
FBaseStatusBar *CreateScriptedStatusBar() { return nullptr; }  // STANDIN

void ST_LoadSBarInfo(int) {}  // STANDIN
void FreeSBarInfoScript() {}  // STANDIN
void HUD_DrawAlternative() {}  // STANDIN
void HU_DrawScoreboard(FPlayer *) {}  // STANDIN
