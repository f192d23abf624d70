// The base status bar: the one bar every game's bar builds on. It keeps the
// HUD messages in one list ordered by id, decides where a bar sits on the
// screen (stretched over a virtual 320 x 200 screen, or 1:1 at the bottom
// centre), fills the screen beside a narrow bar and draws the layer over the
// view that belongs to no game: the position readout, the out-of-sync note,
// the demo-version warning, the power-up icons and the pop-up log.
#include "ui/statusbar/sbar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/c_dispatch.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netgame.h"
#include "game/g_demo.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "sound/s_levelsound.h"
#include "ui/menus/am_automap.h"
#include "ui/statusbar/hudmessages.h"
#include "ui/statusbar/sbar_crosshair.h"
#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_modes.h"
#include "video/v_text.h"
#include "video/v_video.h"

// The bar works as a hub of shared state: ApplyScaling turns the screen size and st_scale into the
// bar's placement, and the painting methods read that placement, so it has to run again whenever
// either changes. Whatever alters the picture sets ST_RedrawCount to the number of screen pages,
// so that each page of a flipped display is painted anew. Messages are owned by the bar from
// AddMessage on; Tick ages and deletes them, and DrawOverlayLayer draws them. Draw paints the
// bar's own surroundings, while DrawOverlayLayer handles what lies over the view. Most methods
// accept a missing screen or viewer and then do nothing.
FBaseStatusBar *StatusBar;
int ST_BarLeft;
// This is a row of the real screen in both modes, whereas the bar's BarTop member is a row of the
// virtual 200 while the bar is scaled.
int ST_BarTop;
int ST_RedrawCount = 3;
// True while the out-of-sync line has yet to be written: PaintDesyncNotice writes it to the net
// debug file once and clears this, so that the file does not gain a line at each frame.
bool ST_DesyncLogged = true;

CUSTOM_CVAR(Bool, st_scale, true, CVF_Saved)
{
	// Without a bar the new value is merely kept; the constructor reads st_scale when a bar is
	// made.
	if (StatusBar == nullptr)
		return;
	StatusBar->ApplyScaling(self);
	ViewSizeChangePending = true;
}

CVAR(Bool, fawnelk, false, 0)

EXTERN_CVAR(Int, con_scaletext)
EXTERN_CVAR(Bool, plauk)
EXTERN_CVAR(Int, deathmatch)
EXTERN_CVAR(Bool, am_showsecrets)
EXTERN_CVAR(Bool, am_showmonsters)
EXTERN_CVAR(Bool, am_showitems)
EXTERN_CVAR(Bool, am_showtime)
EXTERN_CVAR(Bool, am_showtotaltime)

namespace
{
// Where the power-up icons start (from the top right) and how they repeat.
constexpr int PowerupFirstX = -20;
constexpr int PowerupFirstY = 17;
constexpr int PowerupStepX = 32;
// Five icons fill a row: x runs -20, -52, -84, -116, -148, and the next, -180, lies beyond this
// limit and wraps.
constexpr int PowerupRowEndX = -160;
constexpr int PowerupStepY = 64;

// The position readout's column, from the right edge, and that of the
// automap's times (in clean units).
constexpr int PositionColumnFromRight = 80;
constexpr int AutomapTimeColumnFromRight = 80;
// The automap's lines start this far from the top left.
constexpr int AutomapTextMargin = 8;
constexpr int TicsPerSecond = 35;
// The colour escape that turns the rest of a line gray.
constexpr char ColourEscape[] = "\034C";

// The pop-up log's box: its margin, and the text block of wide screens.
constexpr int PopLogWideLimit = 560;
// The widest text plus the padding on both sides: 560 + 2 * 20.
constexpr int PopLogWideBox = 600;
constexpr int PopLogPadX = 20;
constexpr int PopLogPadY = 10;
constexpr float PopLogDim = 0.5f;

constexpr char DemoVersionWarning[] =
	"Demo was recorded with a different version\nof Quorl. Expect it to go out of sync.";
constexpr int DemoWarningRowsAboveBar = 40;

// The viewed player's name: centred near the bottom of the view.
constexpr float PlayerNameX = 1.5f;
// An x of 1.5 is beyond 1, so the message centres its lines, and the 0.5 left over puts the block
// in the middle. The y of 0.92 is a share of the height that remains once the block's own height
// is taken off, so the name cannot run below the area.
constexpr float PlayerNameY = 0.92f;
constexpr float PlayerNameHoldSeconds = 2.0f;
constexpr float PlayerNameFadeSeconds = 0.35f;

// Refresh counters are set to this so that each page gets the change; without a screen it is 1,
// which still leaves a redraw pending.
int PageCount()
{
	return ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->NumPages() : 1;
}

// The body the bar follows, or null when it follows nobody or a player
// without one.
APlayerPawn *ViewerBody(const FPlayer *viewer)
{
	return viewer != nullptr ? viewer->body : nullptr;
}

// Null is allowed and does nothing, which AddMessage relies on when no message holds the id.
void DeleteMessage(DHUDMessage *message)
{
	delete message;
}

// Whether a list read from outside comes back on itself, which would keep
// every walk of it running for ever.
bool ListLoops(const DHUDMessage *head)
{
	// One pointer moves a link at a time and the other two. On a list that ends, the fast one
	// reaches null; on a loop it catches the slow one. For A, B and back to A, the pairs are (B,
	// A) and then (A, A), which reports the loop.
	const DHUDMessage *slow = head;
	const DHUDMessage *fast = head;
	while (fast != nullptr && fast->NextMsg != nullptr)
	{
		slow = slow->NextMsg;
		fast = fast->NextMsg->NextMsg;
		if (slow == fast)
			return true;
	}
	return false;
}
}  // namespace

FBaseStatusBar::FBaseStatusBar(int reltop) : BarHeight(reltop)
{
	ApplyScaling(*st_scale);
}

FBaseStatusBar::~FBaseStatusBar()
{
	RemoveAllMessages();
	Pics.Uninit();
}

// On loading, the held messages are deleted first, since reading the head overwrites the only
// pointer to them. Only the head is archived here, because each message archives its own NextMsg
// and so brings the rest of the chain along.
void FBaseStatusBar::Serialize(FArchive &arc)
{
	if (arc.IsLoading())
		RemoveAllMessages();
	arc.ArchiveObjectRef(MessageHead);
	if (!arc.IsLoading() || !ListLoops(MessageHead))
		return;
	// The archive's clean-up owns what it read; the bar keeps none of it.
	MessageHead = nullptr;
	// The head is already null at this point, so the bar is left with an empty list that can be
	// ticked and drawn after the error.
	I_RaiseError("The savegame's HUD messages link back on themselves\n");
}

void FBaseStatusBar::Tick()
{
	for (DHUDMessage *message = MessageHead, *next; message != nullptr; message = next)
	{
		// Read before the message ticks, because a finished message is deleted and its link goes
		// with it.
		next = message->NextMsg;
		if (message->Tick())
			DeleteMessage(UnlinkMessage(message));
	}
	// The growth falls by a fixed step each tic and stops exactly at FRACUNIT, the crosshair's
	// normal size.
	if (CrosshairGrowth > FRACUNIT)
		CrosshairGrowth = std::max(FRACUNIT, CrosshairGrowth - SBAR_CrosshairShrink);
}

void FBaseStatusBar::Draw(EStatusBarState state)
{
	if (state == SBS_BarShown && (ST_RedrawCount != 0 || ViewBorderRefreshCount != 0))
		FillBarSides();
	if (*fawnelk)
		PaintPosition();
	if (!AM_Active)
	{
		// The crosshair depends on what the viewer looks through: the view target when there is
		// one, otherwise the viewer's own body. A target with no player record, such as a plain
		// actor, gets no crosshair.
		const AActor *camera = Viewer != nullptr ? (Viewer->viewTarget != nullptr ? Viewer->viewTarget : Viewer->body)
		                                         : nullptr;
		if (camera != nullptr && camera->playerrecord != nullptr)
			PaintCrosshair();
	}
	else
		PaintAutomapInfo();
	if (*plauk)
		S_DrawChannelList();
}

void FBaseStatusBar::FlashUsedItem(const FObjectClass *) {}

void FBaseStatusBar::FollowPlayer(FPlayer *player)
{
	Viewer = player;
	ST_RedrawCount = PageCount();
}

void FBaseStatusBar::UseSkinFace(const FSkinRecord *) {}
void FBaseStatusBar::ResetForNewGame() {}

void FBaseStatusBar::OnScreenResize()
{
	// What the st_scale callback does for the current bar, done for this one.
	ApplyScaling(*st_scale);
	ViewSizeChangePending = true;
	// Start-up loaded the crosshair before the screen had its real size.
	ST_LoadCrosshair();
	ST_RedrawCount = PageCount();
	// Messages placed by fractions of the screen break their text again for the new width; those
	// with a virtual size keep their lines.
	for (DHUDMessage *message = MessageHead; message != nullptr; message = message->NextMsg)
		message->OnScreenResize();
}

void FBaseStatusBar::OnPlayersChanged() { ST_RedrawCount = PageCount(); }
void FBaseStatusBar::SetBarValue(int, int) {}

void FBaseStatusBar::ShowPop(int popnum)
{
	// Number 1 toggles the log: it opens a closed one and closes an open one. Any other number
	// closes it.
	PopupState = popnum == 1 && PopupState == 0 ? 1 : 0;
}

void FBaseStatusBar::NoteWeaponPickup(AWeapon *) {}
bool FBaseStatusBar::AllowsPopLog(EStatusBarState) { return true; }

// Without a usable screen size the placement is left as it was, so OnScreenResize must follow once
// the screen has its size.
void FBaseStatusBar::ApplyScaling(bool scale)
{
	const DCanvas *screen = ScreenFrameBuffer;
	if (screen == nullptr || screen->Width <= 0 || screen->Height <= 0)
		return;
	const int width = screen->Width;
	const int height = screen->Height;
	const int oldTop = ST_BarTop;
	if (BarHeight == 0 || width == SBAR_VirtualWidth || !scale)
	{
		// One to one at the bottom centre. A bar 32 high on 640 x 480 gets left 160 and top 448;
		// that top is row 186 of 200, so ViewShift becomes (186 + 32 - 200) / 32, or 0.5625 in
		// 16.16. On 320 x 200 the same sum gives 0. A height of 0 is kept out of the division.
		BarLeft = (width - SBAR_VirtualWidth) / 2;
		ST_BarTop = height - BarHeight;
		IsScaled = false;
		BarTop = ST_BarTop;
		// The view of an unscaled bar ends where the bar starts, which on a
		// screen of another shape is not where it ends on 320 x 200.
		ViewShift = BarHeight > 0
			? ((ST_BarTop * SBAR_VirtualHeight / height + BarHeight) * FRACUNIT - SBAR_VirtualHeight * FRACUNIT) /
			      BarHeight
			: 0;
	}
	else
	{
		BarLeft = 0;
		// From here on BarTop is a virtual row, and ST_BarTop is its real counterpart: 168 on a
		// screen 480 high becomes row 403.
		BarTop = SBAR_VirtualHeight - BarHeight;
		IsScaled = true;
		ViewShift = 0;
		if (V_AspectClass(width, height) == TallAspectClass)
		{
			// A 5:4 screen shows the virtual screen in its centred 4:3 band.
			const int64_t h = height;
			// For a 32-high bar on 1280 x 1024 this is 326 + 32 + 512 = 870. Virtual row 200 would
			// come to 480 + 32 + 512 = 1024, so the bar ends at the bottom of the screen.
			ST_BarTop = int((BarTop - SBAR_VirtualHeight / 2) * 3 * h / 640 + (h - 45 * h / 48) / 2 + h / 2);
		}
		else
			ST_BarTop = int(int64_t(BarTop) * height / SBAR_VirtualHeight);
	}
	ST_BarLeft = BarLeft;
	ST_RedrawCount = PageCount();
	// The renderer keeps its window until asked, so a view would otherwise
	// run on under a bar that grew.
	if (ST_BarTop != oldTop)
		ViewSizeChangePending = true;
}

void FBaseStatusBar::FillBarSides()
{
	DCanvas *screen = ScreenFrameBuffer;
	if (screen == nullptr || screen->Width <= SBAR_VirtualWidth)
		return;
	const int width = screen->Width;
	const int height = screen->Height;
	const int aspect = V_AspectClass(width, height);
	// The columns out of 48 that the 4:3 picture leaves unused, both sides together; dividing by
	// 96 below gives each side its half.
	const int sideColumns = 48 - V_AspectColumns(aspect);
	int left = BarLeft;
	int rightStart = BarLeft + SBAR_VirtualWidth;
	if ((aspect & 3) != 0 && IsScaled)
	{
		left = int(int64_t(width) * sideColumns / 96);
		// The right strip's width is rounded up where the left one is rounded down, so no column
		// is left unpainted. With 12 side columns on a width of 1366, left is 170 and the right
		// strip is 171 wide, starting at 1195.
		rightStart = width - int((int64_t(sideColumns) * width + 95) / 96);
	}
	// A scaled bar that spans the whole width keeps left at 0 and has no sides to fill.
	if (left <= 0)
		return;
	// Both branches give a real row: left equals BarLeft only for an unscaled bar, whose BarTop is
	// a real row too.
	const int top = left == BarLeft ? BarTop : ST_BarTop;
	R_FillBorderFlat(0, top, left, height);
	R_FillBorderFlat(rightStart, top, width, height);
	if (*screenblocks < 10 || GameProfile.Border == nullptr)
		return;
	FTexture *edge = R_BorderPicture(*GameProfile.Border, BP_Bottom);
	if (edge == nullptr)
		return;
	screen->FillWithTexture(0, top, left, top + edge->Height, edge);
	screen->FillWithTexture(rightStart, top, width, top + edge->Height, edge);
}

// Takes ownership of the message, which must not be in the list already. An ordinary id belongs to
// one message, so its previous holder is deleted; the two any-ids let messages pile up.
void FBaseStatusBar::AddMessage(DHUDMessage *message, uint32_t id)
{
	if (message == nullptr)
		return;
	if (id != HUDMSG_AnyId && id != HUDMSG_AnyIdHigh)
		DeleteMessage(DetachMessageById(id));
	// The list runs from the highest id to the lowest, and a new message goes ahead of those with
	// an equal id. Adding 5 to 9, 5, 2 first drops the old 5 and then links the new one between 9
	// and 2.
	DHUDMessage **link = &MessageHead;
	while (*link != nullptr && (*link)->MsgId > id)
		link = &(*link)->NextMsg;
	message->NextMsg = *link;
	message->MsgId = id;
	*link = message;
}

// Hands the first message with the id to the caller, who then owns it; null when there is none.
// Walking the links rather than the messages lets the head be removed like any other.
DHUDMessage *FBaseStatusBar::DetachMessageById(uint32_t id)
{
	for (DHUDMessage **link = &MessageHead; *link != nullptr; link = &(*link)->NextMsg)
	{
		if ((*link)->MsgId != id)
			continue;
		DHUDMessage *found = *link;
		*link = found->NextMsg;
		found->NextMsg = nullptr;
		ST_RedrawCount = PageCount();
		return found;
	}
	return nullptr;
}

// Returns the message for the caller to delete, or null when this bar does not hold it, so a
// message from elsewhere is not deleted by mistake.
DHUDMessage *FBaseStatusBar::UnlinkMessage(DHUDMessage *message)
{
	for (DHUDMessage **link = &MessageHead; *link != nullptr; link = &(*link)->NextMsg)
	{
		if (*link != message)
			continue;
		*link = message->NextMsg;
		message->NextMsg = nullptr;
		ST_RedrawCount = PageCount();
		return message;
	}
	return nullptr;
}

bool FBaseStatusBar::HoldsMessage(const DHUDMessage *message) const
{
	for (const DHUDMessage *held = MessageHead; held != nullptr; held = held->NextMsg)
	{
		if (held == message)
			return true;
	}
	return false;
}

void FBaseStatusBar::RemoveAllMessages()
{
	while (MessageHead != nullptr)
	{
		DHUDMessage *message = MessageHead;
		// The head moves on before the delete, so the list does not point at a message being
		// destroyed.
		MessageHead = message->NextMsg;
		DeleteMessage(message);
	}
}

void FBaseStatusBar::PaintMessages(int bottom)
{
	// Drawing starts at the head, so lower ids land on top of higher ones where they overlap.
	for (DHUDMessage *message = MessageHead; message != nullptr; message = message->NextMsg)
		message->Draw(bottom);
}

void FBaseStatusBar::PaintPosition()
{
	DCanvas *screen = ScreenFrameBuffer;
	const AActor *body = ViewerBody(Viewer);
	if (screen == nullptr || screen->Font == nullptr || body == nullptr)
		return;
	const int lineHeight = screen->Font->GetHeight();
	const int linesAboveBar = GameProfile.GameType == GAME_Vendil ? 5 : 1;
	// Listed from the bottom line upwards: y starts just above the bar and shrinks, which leaves X
	// on top and Z lowest.
	const struct
	{
		char Letter;
		fixed_t Value;
	} lines[] = {{'Z', body->Z}, {'Y', body->Y}, {'X', body->X}};
	int y = ST_BarTop - linesAboveBar * lineHeight;
	for (const auto &line : lines)
	{
		char text[32];
		// The shift drops the fraction downwards, so -0.5 shows as -1.
		snprintf(text, sizeof(text), "%c: %d", line.Letter, int(line.Value >> FRACBITS));
		V_DrawTextLine(screen, CR_Green, screen->Width - PositionColumnFromRight, y, text, DRAW_End);
		ViewBorderRefreshCount = PageCount();
		y -= lineHeight;
	}
}

namespace
{
void FormatTime(char *text, size_t size, int32_t tics)
{
	// Negative tics count as 0. For example, 128000 tics make 3657 whole seconds and print as
	// 01:00:57.
	const int seconds = std::max(0, tics) / TicsPerSecond;
	snprintf(text, size, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// How far above the usual place each game puts the level name.
int LevelNameLift(bool scaled, int width, int height)
{
	switch (GameProfile.GameType)
	{
	case GAME_Morvane:
		return width > SBAR_VirtualWidth && !scaled ? 8 : 0;
	case GAME_Talvo:
		if (!scaled)
			return width < 640 ? 11 : 26;
		// Ten virtual rows turned into real ones: 24 on a screen 480 high.
		return height * 10 / SBAR_VirtualHeight;
	case GAME_Vendil:
		return scaled ? height * 8 / SBAR_VirtualHeight : 8;
	default:
		return 0;
	}
}
}  // namespace

void FBaseStatusBar::PaintAutomapInfo()
{
	DCanvas *screen = ScreenFrameBuffer;
	if (screen == nullptr || screen->Font == nullptr || SmallFont == nullptr)
		return;
	const int colour = GameProfile.GameType == GAME_Tesk ? CR_Untranslated : CR_Yellow;
	const int width = screen->Width;
	const int cleanLine = CleanYfac * screen->Font->GetHeight();
	char text[160];

	int y = AutomapTextMargin;
	if (*am_showtime)
	{
		FormatTime(text, sizeof(text), LevelState.LevelTime);
		V_DrawTextLine(screen, CR_Gray, width - AutomapTimeColumnFromRight * CleanXfac, y, text, DRAW_CleanSize, 1,
			DRAW_End);
		// Moves the total time below the level time, to row 24 at a clean factor of 2. With the
		// level time off, the total keeps the top row.
		y = AutomapTextMargin * CleanYfac + AutomapTextMargin;
	}
	if (*am_showtotaltime)
	{
		FormatTime(text, sizeof(text), LevelState.TotalTime);
		V_DrawTextLine(screen, CR_Gray, width - AutomapTimeColumnFromRight * CleanXfac, y, text, DRAW_CleanSize, 1,
			DRAW_End);
	}

	// A map named by a whole path makes a long line; the buffer holds it.
	char name[sizeof(LevelState.MapName) + sizeof(LevelState.LevelName) + 8];
	// Levels of a hub cluster show their name alone, without the map name before it.
	if ((LevelState.ClusterFlags & CLUSTER_Hub) != 0)
		snprintf(name, sizeof(name), "%s%s", ColourEscape, LevelState.LevelName);
	else
		snprintf(name, sizeof(name), "%s: %s%s", LevelState.MapName, ColourEscape, LevelState.LevelName);
	const int nameX = (width - CleanXfac * V_TextWidth(SmallFont, name)) / 2;
	const int nameY = ST_BarTop - cleanLine - LevelNameLift(IsScaled, width, screen->Height);
	V_DrawTextLine(screen, colour, nameX, nameY, name, DRAW_CleanSize, 1, DRAW_End);

	if (*deathmatch != 0)
		return;
	const struct
	{
		bool Shown;
		const char *Label;
		int32_t Done, Total;
	} counts[] = {
		{*am_showmonsters, "MONSTERS:", LevelState.KilledMonsters, LevelState.TotalMonsters},
		{*am_showsecrets, "SECRETS:", LevelState.FoundSecrets, LevelState.TotalSecrets},
		{*am_showitems, "ITEMS:", LevelState.FoundItems, LevelState.TotalItems},
	};
	y = AutomapTextMargin;
	for (const auto &count : counts)
	{
		if (!count.Shown)
			continue;
		snprintf(text, sizeof(text), "%s%s %d/%d", count.Label, ColourEscape, int(count.Done), int(count.Total));
		V_DrawTextLine(screen, colour, AutomapTextMargin, y, text, DRAW_CleanSize, 1, DRAW_End);
		// Only a count that is shown takes up a line, so hidden ones leave no gap.
		y += cleanLine;
	}
}

void FBaseStatusBar::PaintPowerupIcons()
{
	AActor *body = ViewerBody(Viewer);
	if (body == nullptr)
		return;
	int x = PowerupFirstX;
	int y = PowerupFirstY;
	for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
	{
		// An item that draws no icon takes no place in the row.
		if (!item->DrawPowerupIcon(x, y))
			continue;
		x -= PowerupStepX;
		if (x < PowerupRowEndX)
		{
			y += PowerupStepY;
			x = PowerupFirstX;
		}
	}
}

// The order decides what covers what: the log comes last because it dims everything already drawn
// beneath it, messages included.
void FBaseStatusBar::DrawOverlayLayer(EStatusBarState state)
{
	DCanvas *screen = ScreenFrameBuffer;
	if (screen == nullptr)
		return;
	if (Game.DemoPlayback && DemoPlaybackVersion != DemoVersion)
		V_DrawTextLine(screen, CR_Tan, 0, BarTop - DemoWarningRowsAboveBar * CleanYfac, DemoVersionWarning,
			DRAW_CleanSize, 1, DRAW_End);
	PaintPowerupIcons();
	// With the bar shown, messages placed by fractions stay above it; otherwise they may use the
	// full height.
	PaintMessages(state == SBS_BarShown ? ST_BarTop : screen->Height);
	PaintDesyncNotice();
	if (PopupState != 0 && AllowsPopLog(state))
		PaintPopLog();
}

void FBaseStatusBar::PaintDesyncNotice()
{
	DCanvas *screen = ScreenFrameBuffer;
	if (!Game.NetworkGame || screen == nullptr)
		return;
	char text[64] = "Out of sync with:";
	int firstTic = 0;
	bool any = false;
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!G_PlayerInGame[i] || G_Players[i].outOfSync == 0)
			continue;
		// The tic reported is that of the lowest-numbered player out of sync, not necessarily the
		// earliest.
		if (!any)
			firstTic = G_Players[i].outOfSync;
		any = true;
		const size_t used = strlen(text);
		// Each number is added after the last within what is left of the buffer, so a long list is
		// cut short instead of overrunning it. Players are counted from 1 here.
		snprintf(text + used, sizeof(text) - used, " %d", i + 1);
	}
	if (!any)
		return;
	if (NetDebugFile != nullptr && ST_DesyncLogged)
	{
		ST_DesyncLogged = false;
		const int repeat = Net.TicRepeatFactor > 0 ? Net.TicRepeatFactor : 1;
		fprintf(NetDebugFile, "%s as of tic %d (%d)\n", text, firstTic, firstTic / repeat);
	}
	const int x = (screen->Width - CleanXfac * V_TextWidth(SmallFont, text)) / 2;
	screen->SetFont(SmallFont);
	V_DrawTextLine(screen, CR_Green, x, 0, text, DRAW_CleanSize, 1, DRAW_End);
	// The note sits at row 0, so the top border has to be redrawn to clear it away.
	ViewBorderTopRefreshCount = PageCount();
}

void FBaseStatusBar::PaintPopLog()
{
	DCanvas *screen = ScreenFrameBuffer;
	if (screen == nullptr || SmallFont == nullptr || Viewer == nullptr || Viewer->logMessage.IsEmpty())
		return;
	const int width = screen->Width;
	const int height = screen->Height;
	int w = width;
	int h = height;
	// The log is laid out on a smaller screen of w x h, and drawing stretches it back to the real
	// size.
	if (*con_scaletext == 1 && CleanXfac > 0 && CleanYfac > 0)
	{
		w = width / CleanXfac;
		h = height / CleanYfac;
	}
	else if (*con_scaletext == 2)
	{
		w = width / 2;
		h = height / 2;
	}
	if (w <= 0 || h <= 0)
		return;

	// A w of 320 gives 248 and a w of 639 gives 535, so a limit below 560 marks a narrow screen,
	// which is what the box placement tests further down.
	const int limit = w < 640 ? w * 9 / 10 - 40 : PopLogWideLimit;
	FSplitLine *lines = V_SplitLines(SmallFont, limit, Viewer->logMessage.GetChars());
	if (lines == nullptr)
		return;
	int count = 0;
	// A negative width marks the end of the split lines.
	while (lines[count].Width >= 0)
		++count;
	const int lineStep = SmallFont->GetHeight() + 1;
	const int boxHeight = 2 * PopLogPadY + lineStep * count;
	int boxX = w / 2 - PopLogWideBox / 2;
	// Centred at three tenths of the height, but not above the top edge when the text is long.
	int boxY = std::max(0, h * 3 / 10 - boxHeight / 2);
	int boxWidth = PopLogWideBox;
	if (limit < PopLogWideLimit)
	{
		boxX = w / 20;
		boxY = h / 8;
		// Leaves a twentieth free on each side: 288 for a w of 320, exactly the 248 of text plus
		// both paddings.
		boxWidth = w - 2 * (w / 20);
	}
	// DimRect takes real pixels, so the box is scaled back up, while the text below is drawn with
	// the virtual size instead.
	screen->DimRect(0, PopLogDim, int(int64_t(boxX) * width / w), int(int64_t(boxY) * height / h),
		int(int64_t(boxWidth) * width / w), int(int64_t(boxHeight) * height / h));
	screen->SetFont(SmallFont);
	for (int n = 0; n < count; ++n)
		V_DrawTextLine(screen, CR_Untranslated, boxX + PopLogPadX, boxY + PopLogPadY + n * lineStep, lines[n].Text,
			DRAW_VirtualWidth, w, DRAW_VirtualHeight, h, DRAW_NoWidescreenFix, 1, DRAW_End);
	V_FreeSplitLines(lines);
}

void FBaseStatusBar::AnnounceViewedPlayer()
{
	if (Viewer == nullptr)
		return;
	const int colour = Viewer == &G_Players[Game.ConsolePlayerNumber] ? CR_Gold : CR_Green;
	// The fixed id makes a quick change of view replace the name on show instead of stacking
	// another over it. The message copies the text.
	AddMessage(new DHUDMessageFadeOut(Viewer->playerInfo.Name, PlayerNameX, PlayerNameY, 0, 0, colour,
		PlayerNameHoldSeconds, PlayerNameFadeSeconds), HUDMSG_PlayerNameId);
}

int FBaseStatusBar::GetPlayerNumber() const
{
	// Subtracting pointers is meaningful only inside G_Players, so a viewer outside it, or none,
	// counts as the console player.
	if (Viewer == nullptr || Viewer < G_Players || Viewer >= G_Players + MAXPLAYERS)
		return Game.ConsolePlayerNumber;
	return int(Viewer - G_Players);
}

void FBaseStatusBar::GetWeaponAmmo(AInventory *&ammo1, AInventory *&ammo2, int &amount1, int &amount2) const
{
	ammo1 = ammo2 = nullptr;
	const AWeapon *weapon = Viewer != nullptr && Viewer->body != nullptr ? Viewer->activeWeapon : nullptr;
	if (weapon != nullptr)
	{
		ammo1 = weapon->Ammo1;
		ammo2 = weapon->Ammo2;
		// A lone second ammo moves to the first place, so callers may take a null ammo1 to mean
		// that there is no ammo at all.
		if (ammo1 == nullptr)
		{
			ammo1 = ammo2;
			ammo2 = nullptr;
		}
	}
	amount1 = ammo1 != nullptr ? ammo1->Amount : 0;
	amount2 = ammo2 != nullptr ? ammo2->Amount : 0;
}

// Picks the item the inventory bar starts with so that the selected one is visible. It also moves
// the body's invBarFirst back when too few items follow it, but the start chosen for the selection
// is only returned, not stored.
AInventory *FBaseStatusBar::ClampInventoryFirst(int boxes)
{
	APlayerPawn *body = ViewerBody(Viewer);
	if (body == nullptr)
		return nullptr;
	if (body->invBarFirst == nullptr)
		body->invBarFirst = body->FirstInvBarItem();
	if (body->invBarFirst == nullptr)
		return nullptr;

	int shown = 0;
	for (AInventory *item = body->invBarFirst; item != nullptr && shown < boxes; item = INV_NextInBar(item))
		++shown;
	// Fills empty boxes at the end by starting earlier. With items A to E, three boxes and D
	// first, two are shown, so the start moves back to C; it stops at the head of the inventory.
	for (int missing = boxes - shown; missing > 0; --missing)
	{
		AInventory *previous = INV_PrevInBar(body->invBarFirst);
		if (previous == nullptr)
			break;
		body->invBarFirst = previous;
	}

	AInventory *first = body->invBarFirst;
	AInventory *selected = body->invBarSelected;
	if (selected == nullptr)
		return first;
	// Where the selected item lies from the first one on, when at all.
	int index = 0;
	AInventory *item = first;
	while (item != nullptr && item != selected)
	{
		item = INV_NextInBar(item);
		++index;
	}
	// The selected item lies before the first one, so the row starts with it.
	if (item == nullptr)
		return selected;
	if (index < boxes)
		return first;
	AInventory *start = first;
	// Takes index - boxes + 1 steps, which puts the selected item in the last box: index 4 with
	// three boxes starts at item 2.
	for (int step = 0; step <= index - boxes && start != nullptr; ++step)
		start = INV_NextInBar(start);
	return start;
}

void ST_RemoveAllHUDMessages(FBaseStatusBar *bar)
{
	if (bar != nullptr)
		bar->RemoveAllMessages();
}

void ST_DrawOverlayLayer(FBaseStatusBar *bar, EStatusBarState state)
{
	if (bar != nullptr)
		bar->DrawOverlayLayer(state);
}

CONSOLE_COMMAND(showpop)
{
	if (args.ArgCount() != 2)
	{
		C_Print("Usage: showpop <popnumber>\n");
		return;
	}
	if (StatusBar == nullptr)
		return;
	// Text that is not a number reads as 0, which closes the log, and out-of-range values are
	// clamped before the conversion to int.
	const long number = strtol(args.Arg(1), nullptr, 10);
	StatusBar->ShowPop(number < 0 ? 0 : number > INT32_MAX ? INT32_MAX : int(number));
}
