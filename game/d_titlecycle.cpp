// The title cycle: the title page, the advisory, the game's demos and the
// credit pages shown in turn while no game runs, the fourth game's logos and
// story panels instead, and a playable title level replacing all of it when
// the data holds one. The page timer counts down in the game tic; the main
// loop advances when the flag asks for it.
#include "game/d_title.h"

#include <cstdio>
#include <cstring>

#include "console/c_console.h"
#include "console/c_dispatch.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "sound/s_music.h"
#include "sound/s_sound.h"
#include "ui/menus/m_menu.h"
#include "video/v_draw.h"
#include "video/v_palette.h"
#include "video/v_text.h"
#include "video/v_texture.h"
#include "video/v_video.h"

// Picks and draws what the screen shows between games. D_AdvanceTitlePage is the one state
// machine: TitlePageIndex says which step comes next, and each step loads its picture, sets
// TitlePageTimer and stores the index to follow. D_TickTitlePage or D_RequestTitleAdvance raises
// TitleAdvancePending, and the advance clears it. D_DrawTitlePage only reads the pictures and
// flags left behind, so a step must set them all before it returns.
bool TitleAdvancePending;
int TitlePageTimer;
int TitleDemoNumber;
int TitleCreditToggle;
FTexture *TitlePagePicture;
FTexture *TitleAdvisoryPicture;
char TitlePageName[9];
bool TitleBlackPage;

namespace
{
constexpr int TextColorPageMissing = 9;
constexpr int TitleSoundChannel = 2;

// Index 1 and 9 depend on the edition; the table holds what does not.
const FVendilTitleStep VendilSteps[] = {
	{210, "TITLEPIC", 0},  // any index outside the table
	{10, nullptr, 0},
	{140, "KVNLOGO", 0},
	{245, "PANEL1", 1},
	{315, "PANEL2", 2},
	{420, "PANEL3", 3},
	{385, "PANEL4", 4},
	{350, "PANEL5", 5},
	{560, "PANEL6", 6},
	{210, "WOBLOGO", 0},
	{420, "CREDIT", 0},
};
// The table has 11 entries, so this is 10, the credit page; adding a step moves it, but the
// literal indices in AdvanceVendilTitlePage must be moved by hand.
constexpr int VendilLastIndex = int(sizeof(VendilSteps) / sizeof(VendilSteps[0])) - 1;

// TitlePageName is emptied before name is read, so name must not point into that buffer. Names are
// cut to 8 characters; null or empty leaves no picture.
void SetPage(const char *name)
{
	if (TitlePagePicture != nullptr)
		TitlePagePicture->Unload();
	TitlePagePicture = nullptr;
	TitlePageName[0] = '\0';
	if (name == nullptr || name[0] == '\0')
		return;
	snprintf(TitlePageName, sizeof(TitlePageName), "%s", name);
	TitlePagePicture = R_GetTexture(R_LookupTextureWarn(TitlePageName, USE_Graphic));
}

void ShowTitlePage()
{
	Game.GameState = GS_TitlePages;
	TitlePageTimer = D_TitleSecondsToTics(GameProfile.TitleTime);
	S_PlayMusicOnce(GameProfile.TitleMusic);
	TitleCreditToggle = 0;
	// Not a page number but the next case in D_AdvanceTitlePage: 3 tries the advisory, 1 the next
	// demo, 2 a credit page.
	TitlePageIndex = 3;
	C_HideConsoleNow();
	SetPage(GameProfile.TitlePage);
}

// True when a demo was queued; otherwise the cycle starts over at the title.
bool QueueNextDemo()
{
	// Returns before the demo number changes, so the cycle later resumes with the same demo.
	if (M_HoldDemos)
		return false;
	if (ScreenFrameBuffer != nullptr)
		ViewBorderRefreshCount = ScreenFrameBuffer->NumPages();
	++TitleDemoNumber;
	char lumpName[16];
	snprintf(lumpName, sizeof(lumpName), "DEMO%d", TitleDemoNumber);
	if (W_FindLumpNum(lumpName, NSP_GLOBAL) < 0)
	{
		// With DEMO1 to DEMO3 present, the fourth request finds no DEMO4, and the count restarts
		// so that DEMO1 follows the next title page.
		TitleDemoNumber = 0;
		TitlePageIndex = 0;
		return false;
	}
	G_RequestDemoPlayback(lumpName);
	TitlePageIndex = 2;
	return true;
}

// The index is read once at the top, since the sound, music and follow-up choices all concern the
// step now shown, while TitlePageIndex is rewritten near the end.
void AdvanceVendilTitlePage()
{
	Game.GameState = GS_TitlePages;
	TitleBlackPage = false;
	const int index = TitlePageIndex;
	const FVendilTitleStep &step = D_VendilTitleStep(index);
	const bool teaser = (GameProfile.Flags & GPF_Teaser) != 0;
	TitlePageTimer = step.Tics;
	if (step.Voice != 0)
		S_LocalSound(TitleSoundChannel, D_VendilVoiceName(step.Voice, GameProfile.Flags), 1.0f, ATTN_NONE);

	switch (index)
	{
	case 1:
		TitleBlackPage = true;
		S_LocalSound(TitleSoundChannel, "bishop/active", 1.0f, ATTN_NONE);
		break;
	case 3:
		S_PlayMusicOnce("d_intro");
		break;
	case 9:
	case 10:
		D_WipedGameState = -2;
		break;
	default:
		if (index < 1 || index > VendilLastIndex)
		{
			S_PlayMusicOnce(W_FindLumpNum("d_logo", NSP_MUSIC) >= 0 ? "d_logo" : "");
			C_HideConsoleNow();
		}
		break;
	}

	// Only teaser editions see index 9; the others go from the last panel straight to the credits
	// at 10.
	if (index == 8)
		TitlePageIndex = teaser ? 9 : 10;
	else if (index > VendilLastIndex)
		TitlePageIndex = 0;
	else
		TitlePageIndex = index + 1;
	SetPage(step.Page);
}
}  // namespace

// The fraction of a tic is cut off, not rounded.
int D_TitleSecondsToTics(float seconds)
{
	return int(seconds * float(TICRATE));
}

const FVendilTitleStep &D_VendilTitleStep(int index)
{
	if (index < 1 || index > VendilLastIndex)
		return VendilSteps[0];
	return VendilSteps[index];
}

const char *D_VendilVoiceName(int voice, uint32_t profileFlags)
{
	static const char *const FullVoices[] = {
		"svox/pro1", "svox/pro2", "svox/pro3", "svox/pro4", "svox/pro5", "svox/pro6"};
	static const char *const TeaserVoices[] = {
		"svox/voc91", "svox/voc92", "svox/voc93", "svox/voc94", "svox/voc95", "svox/voc96"};
	if (voice < 1 || voice > 6)
		return "";
	return (profileFlags & GPF_Teaser) ? TeaserVoices[voice - 1] : FullVoices[voice - 1];
}

void D_RequestTitleAdvance()
{
	TitleAdvancePending = true;
}

// The test follows the decrement, so a timer of 10 raises the flag on the 11th tick, and again on
// each later tick until a step reloads the timer.
void D_TickTitlePage()
{
	if (--TitlePageTimer < 0)
		TitleAdvancePending = true;
}

void D_AdvanceTitlePage()
{
	V_SetScreenBlend(0, 0, 0, 0);
	Game.PendingAction = GA_Nothing;
	G_Players[Game.ConsolePlayerNumber].lifeState = PST_Live;
	// Cleared ahead of the early returns below; left set, it would make the main loop advance
	// again at once.
	TitleAdvancePending = false;
	Game.GameInProgress = false;
	Game.Paused = 0;

	if (G_MapExists("TITLEMAP"))
	{
		G_BeginNewGame("TITLEMAP", true);
		return;
	}
	if (GameProfile.GameType == GAME_Vendil)
	{
		AdvanceVendilTitlePage();
		return;
	}

	switch (TitlePageIndex)
	{
	case 2:
		Game.GameState = GS_TitlePages;
		TitlePageTimer = D_TitleSecondsToTics(GameProfile.PageTime);
		SetPage(TitleCreditToggle == 0 ? GameProfile.CreditPage1 : GameProfile.CreditPage2);
		// Flips between 0 and 1, so successive demos are followed by alternate credit pages until
		// ShowTitlePage resets it.
		TitleCreditToggle ^= 1;
		TitlePageIndex = 1;
		return;
	case 3:
		if (GameProfile.AdvisoryTime != 0.0f)
		{
			// SetPage is not called here, so the title picture stays up beneath the advisory.
			TitleAdvisoryPicture = R_GetTexture(R_LookupTextureWarn("ADVISOR", USE_Graphic));
			TitlePageIndex = 1;
			TitlePageTimer = D_TitleSecondsToTics(GameProfile.AdvisoryTime);
			return;
		}
		[[fallthrough]];
	case 1:
		TitleAdvisoryPicture = nullptr;
		if (QueueNextDemo())
			return;
		break;
	default:
		break;
	}
	ShowTitlePage();
}

void D_DrawTitlePage()
{
	DFrameBuffer *screen = ScreenFrameBuffer;
	if (screen == nullptr)
		return;
	if (TitlePagePicture != nullptr)
	{
		// The virtual size is the picture's own size, so a picture of any resolution fills the
		// page area.
		V_DrawTagged(screen, TitlePagePicture, 0, 0, DRAW_VirtualWidth, uint32_t(TitlePagePicture->Width),
			DRAW_VirtualHeight, uint32_t(TitlePagePicture->Height), DRAW_Masked, 0u, DRAW_End);
		screen->FillAspectBars(nullptr);
	}
	else
	{
		screen->ClearRect(0, 0, screen->Width, screen->Height, 0, 0);
		if (!TitleBlackPage)
			V_DrawTextLine(screen, TextColorPageMissing, 0, 0, "Page graphic goes here", DRAW_End);
	}
	if (TitleAdvisoryPicture != nullptr)
		V_DrawTagged(screen, TitleAdvisoryPicture, 4, 160, DRAW_Virtual320, 1u, DRAW_End);
}

void D_ReleaseTitlePage()
{
	SetPage(nullptr);
}

CONSOLE_COMMAND(endgame)
{
	if (Game.NetworkGame)
		return;
	Game.PendingAction = GA_FullConsole;
	// No case matches -1, so the next advance starts from the title page whichever step was due.
	TitlePageIndex = -1;
}
