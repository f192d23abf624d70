// Stand-ins for the status bars and the HUD until they are built: no status
// bar exists, none can be made, and nothing is drawn. A bar constructed
// directly keeps no messages: each one attached to it is let go at once.
#include "console/c_cvars.h"
#include "core/m_misc.h"
#include "ui/statusbar/hudmessages.h"
#include "ui/statusbar/sbar.h"

FBaseStatusBar *StatusBar;
int StatusBarTopLine;
int StatusBarRedrawCount;

CVAR(Bool, hud_althud, false, 0)

FBaseStatusBar::FBaseStatusBar() {}  // STANDIN
FBaseStatusBar::~FBaseStatusBar() {}  // STANDIN
void FBaseStatusBar::Tick() {}  // STANDIN
void FBaseStatusBar::Draw(int) {}  // STANDIN
void FBaseStatusBar::AttachToPlayer(FPlayer *) {}  // STANDIN
int FBaseStatusBar::GetPlayerNumber() { return 0; }  // STANDIN
void FBaseStatusBar::SetFace(const char *) {}  // STANDIN
void FBaseStatusBar::NewGame() {}  // STANDIN
void FBaseStatusBar::Serialize(FArchive &) {}  // STANDIN
void FBaseStatusBar::BlendScreen(float[4]) {}  // STANDIN
void FBaseStatusBar::ScreenSizeChanged() {}  // STANDIN
void FBaseStatusBar::AttachMessage(DHUDMessage *message, uint32_t) { delete message; }  // STANDIN
DHUDMessage *FBaseStatusBar::DetachMessageById(uint32_t) { return nullptr; }  // STANDIN

FBaseStatusBar *CreateTeskStatusBar() { return nullptr; }  // STANDIN
FBaseStatusBar *CreateMorvaneStatusBar() { return nullptr; }  // STANDIN
FBaseStatusBar *CreateTalvoStatusBar() { return nullptr; }  // STANDIN
FBaseStatusBar *CreateVendilStatusBar() { return nullptr; }  // STANDIN
FBaseStatusBar *CreateScriptedStatusBar() { return nullptr; }  // STANDIN

void ST_LoadSBarInfo(int) {}  // STANDIN
void FreeSBarInfoScript() {}  // STANDIN
void ST_RemoveAllHUDMessages(FBaseStatusBar *) {}  // STANDIN
void ST_DrawOverlayLayer(FBaseStatusBar *, int) {}  // STANDIN
void HUD_DrawAlternative() {}  // STANDIN
void HU_DrawScoreboard(FPlayer *) {}  // STANDIN
