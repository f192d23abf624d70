// The status bar and the HUD, as the rest of the program sees them: the
// current bar with its timed HUD messages kept by id, the bar's place on the
// screen, the drawing operations every game bar shares, the overlay layer
// above the bar, the bars of the four games and the scripted bar, the
// alternative HUD and the multiplayer scoreboard.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"
#include "video/v_texture.h"

class AInventory;
class AWeapon;
class FArchive;
class FObjectClass;
class FTexture;
struct FPlayer;
struct FSkinRecord;

class DHUDMessage;

// Packs four characters into a message id, the first in the lowest byte.
constexpr uint32_t MakeHUDMessageId(char a, char b, char c, char d)
{
	return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
	       uint32_t(uint8_t(d)) << 24;
}

// Ids that may be held by any number of messages at once.
constexpr uint32_t HUDMSG_AnyId = 0;
constexpr uint32_t HUDMSG_AnyIdHigh = 0xFFFFFFFFu;
constexpr uint32_t HUDMSG_PlayerNameId = MakeHUDMessageId('P', 'N', 'A', 'M');

// How the frame display shows the bar this frame.
enum EStatusBarState
{
	SBS_BarShown = 0,       // the view is smaller than the screen, the bar under it
	SBS_FullScreenHud = 1,  // full-screen view with the full-screen HUD
	SBS_FullScreen = 2,     // full-screen view without HUD
};

// The virtual screen a scaled bar is drawn on, and the unscaled bar's width.
constexpr int SBAR_VirtualWidth = 320;
constexpr int SBAR_VirtualHeight = 200;

// The crosshair grows to this when an item is picked up, and shrinks back by
// the step each tic.
constexpr fixed_t SBAR_CrosshairPulse = 134712;
constexpr fixed_t SBAR_CrosshairShrink = 3640;

// Glyph positions of Pics that the number operations read.
enum EStatusBarGlyph
{
	SBG_WideLow = 0,        // PaintWideNumber's picture for values below -9
	SBG_WideMinus = 1,      // minus of PaintWideNumber and PaintShadowNumberSpaced
	SBG_SpacedDigits = 2,   // digits 0..9 of PaintShadowNumberSpaced
	SBG_RightMinus = 12,    // minus of PaintRightNumber and PaintShadowNumber
	SBG_RightDigits = 13,   // digits 0..9 of PaintRightNumber and PaintShadowNumber
	SBG_ShadowWidth = 16,   // its width gives PaintShadowNumber's places
	SBG_TinyDigits = 23,    // small digits 0..9
};

// The number operations' shadows: black at this alpha, offset right and down.
constexpr fixed_t SBAR_ShadowAlpha = 0x6800;
// PaintPicDark's black veil.
constexpr uint32_t SBAR_DarkColour = 0xAA000000u;

class FBaseStatusBar
{
public:
	// A bar reltop rows high in 320 x 200 units (0: no bar), placed by st_scale.
	explicit FBaseStatusBar(int reltop);
	virtual ~FBaseStatusBar();
	FBaseStatusBar(const FBaseStatusBar &) = delete;
	FBaseStatusBar &operator=(const FBaseStatusBar &) = delete;

	// Saves or loads the message list with the level; loading first deletes
	// the messages attached.
	virtual void Serialize(FArchive &arc);
	// Once per play tic: ticks the messages and deletes the finished ones.
	virtual void Tick();
	virtual void Draw(EStatusBarState state);
	// The console player used an item of that class.
	virtual void FlashUsedItem(const FObjectClass *itemClass);
	virtual void FollowPlayer(FPlayer *player);
	virtual void PulseCrosshair();
	// Stacks the followed player's colour blend over blend (red, green, blue,
	// alpha) and hands the result to the screen.
	virtual void SumScreenBlend(float blend[4]);
	virtual void UseSkinFace(const FSkinRecord *skin);
	virtual void ResetForNewGame();
	virtual void OnScreenResize();
	virtual void OnPlayersChanged();
	virtual void SetBarValue(int pname, int value);
	virtual void ShowPop(int popnum);
	virtual void NoteWeaponPickup(AWeapon *weapon);
	virtual bool AllowsPopLog(EStatusBarState state);

	// Places the bar: scaled to the virtual screen or 1:1 at the bottom centre.
	void ApplyScaling(bool scale);
	// Fills the screen beside a bar narrower than the screen.
	void FillBarSides();

	// Takes ownership of the message under id; a message already held under
	// that id (other than the shared ids) is deleted first.
	void AddMessage(DHUDMessage *message, uint32_t id);
	// Unlinks and hands out the first message with that id, or null.
	DHUDMessage *DetachMessageById(uint32_t id);
	// Unlinks the message when it is held; returns it, or null.
	DHUDMessage *UnlinkMessage(DHUDMessage *message);
	bool HoldsMessage(const DHUDMessage *message) const;
	// Deletes every message.
	void RemoveAllMessages();
	void PaintMessages(int bottom);
	DHUDMessage *FirstMessage() const { return MessageHead; }

	// The layer above the bar, drawn after Draw with the same state.
	void DrawOverlayLayer(EStatusBarState state);
	void PaintDesyncNotice();
	void PaintPopLog();
	void PaintCrosshair();
	// The followed player's map position, when fawnelk is on.
	void PaintPosition();
	// The automap's times, level name and counts.
	void PaintAutomapInfo();
	void PaintPowerupIcons();

	// The name of the followed player, faded out near the bottom of the view.
	void AnnounceViewedPlayer();
	int GetPlayerNumber() const;
	FPlayer *GetViewer() const { return Viewer; }
	// The ready weapon's ammunition: the first item null only when both are.
	void GetWeaponAmmo(AInventory *&ammo1, AInventory *&ammo2, int &amount1, int &amount2) const;
	// The first inventory item an inventory bar of that many boxes shows.
	AInventory *ClampInventoryFirst(int boxes);

	// Bar coordinates: the bar's place is added and the bar's scaling applies.
	void PaintPic(FTexture *picture, int x, int y) const;
	void PaintPicSlice(FTexture *picture, int left, int width) const;
	void PaintPicAlpha(FTexture *picture, int x, int y, fixed_t alpha) const;
	void PaintPicDark(FTexture *picture, int x, int y, bool dark) const;
	void PaintPicRemapped(FTexture *picture, int x, int y, const uint8_t *translation) const;
	void PaintTinyNumber(int value, int x, int y) const;
	void PaintRightNumber(int value, int x, int y, int width) const;
	void PaintWideNumber(int value, int x, int y, int base) const;
	// HUD coordinates.
	void PaintTinyNumberHud(int value, int x, int y, int hudRules) const;
	void PaintShadowNumber(int value, int x, int y, int width) const;
	void PaintShadowNumberSpaced(int value, int x, int y, int hudRules, int spacing) const;
	void PaintFontNumber(int value, int x, int y, int width) const;

	int BarLeft = 0;
	int BarTop = 0;
	int BarHeight = 0;
	bool IsScaled = false;
	fixed_t CrosshairGrowth = FRACUNIT;
	fixed_t ViewShift = 0;
	FImageSet Pics;
	FPlayer *Viewer = nullptr;
	DHUDMessage *MessageHead = nullptr;
	int PopupState = 0;

private:
	void PaintBarTextLine(const char *text, int y) const;
};

// The current status bar, or null.
extern FBaseStatusBar *StatusBar;
// The bar's left edge and its top row on the screen: HUD messages and the
// view end at ST_BarTop.
extern int ST_BarLeft;
extern int ST_BarTop;
// Frames for which the bar area is still to be redrawn in full.
extern int ST_RedrawCount;
// The out-of-sync note goes to the network debug file only once.
extern bool ST_DesyncLogged;

FBaseStatusBar *CreateTeskStatusBar();
FBaseStatusBar *CreateMorvaneStatusBar();
FBaseStatusBar *CreateTalvoStatusBar();
FBaseStatusBar *CreateVendilStatusBar();
FBaseStatusBar *CreateScriptedStatusBar();

// Parses an SBARINFO lump into the current status-bar script.
void ST_LoadSBarInfo(int lump);
// Frees the status-bar script; an exit function.
void FreeSBarInfoScript();

// Deletes every HUD message of the bar (none for a null bar).
void ST_RemoveAllHUDMessages(FBaseStatusBar *bar);
// Draws the layer above the bar (nothing for a null bar).
void ST_DrawOverlayLayer(FBaseStatusBar *bar, EStatusBarState state);
// Draws the alternative full-screen HUD, which hud_althud chooses.
void HUD_DrawAlternative();
// Draws the multiplayer score table.
void HU_DrawScoreboard(FPlayer *player);

// Chooses the alternative full-screen HUD.
EXTERN_CVAR(Bool, hud_althud)
// Scales bars to the screen.
EXTERN_CVAR(Bool, st_scale)
// Shows the followed player's map position.
EXTERN_CVAR(Bool, fawnelk)
