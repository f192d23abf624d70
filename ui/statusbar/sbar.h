// The status bar and the HUD, as the rest of the program sees them: the
// current bar, the timed HUD messages it keeps by id, the bars of the four
// games and the scripted bar, the overlay layer, the alternative HUD and the
// multiplayer scoreboard.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"

class FArchive;
struct FPlayer;

class DHUDMessage;

// Packs four characters into a message id, the first in the lowest byte.
constexpr uint32_t MakeHUDMessageId(char a, char b, char c, char d)
{
	return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
	       uint32_t(uint8_t(d)) << 24;
}

class FBaseStatusBar
{
public:
	FBaseStatusBar();
	virtual ~FBaseStatusBar();
	FBaseStatusBar(const FBaseStatusBar &) = delete;
	FBaseStatusBar &operator=(const FBaseStatusBar &) = delete;

	// Once per play tic.
	virtual void Tick();
	// state 0, 1 or 2.
	virtual void Draw(int state);
	virtual void AttachToPlayer(FPlayer *player);
	virtual int GetPlayerNumber();
	// Rebuilds the face graphics from a skin's prefix.
	virtual void SetFace(const char *skinPrefix);
	virtual void NewGame();
	// Saves or loads the HUD-message list with the level.
	virtual void Serialize(FArchive &arc);
	// Adds the bar's palette blend (red, green, blue, amount) to blend.
	virtual void BlendScreen(float blend[4]);
	virtual void ScreenSizeChanged();
	// Takes ownership of the message under id, first destroying one that has
	// the same id.
	virtual void AttachMessage(DHUDMessage *message, uint32_t id);
	// Unlinks the message with that id and hands it to the caller, or null.
	virtual DHUDMessage *DetachMessageById(uint32_t id);
};

// The current status bar, or null.
extern FBaseStatusBar *StatusBar;
// The bar's top line on screen.
extern int StatusBarTopLine;
// Frames for which the bar's top area is still to be redrawn.
extern int StatusBarRedrawCount;

FBaseStatusBar *CreateTeskStatusBar();
FBaseStatusBar *CreateMorvaneStatusBar();
FBaseStatusBar *CreateTalvoStatusBar();
FBaseStatusBar *CreateVendilStatusBar();
FBaseStatusBar *CreateScriptedStatusBar();

// Parses an SBARINFO lump into the current status-bar script.
void ST_LoadSBarInfo(int lump);
// Frees the status-bar script; an exit function.
void FreeSBarInfoScript();

// Detaches every HUD message of the bar.
void ST_RemoveAllHUDMessages(FBaseStatusBar *bar);
// Draws the layer above the bar.
void ST_DrawOverlayLayer(FBaseStatusBar *bar, int state);
// Draws the alternative full-screen HUD, which hud_althud chooses.
void HUD_DrawAlternative();
// Draws the multiplayer score table.
void HU_DrawScoreboard(FPlayer *player);

// Chooses the alternative full-screen HUD.
EXTERN_CVAR(Bool, hud_althud)
