// The intermission's flow: the start, the per-tic update, the statistics
// machines of single player, cooperative play and deathmatch with their
// counting, pauses and sounds, the buttons that speed them up, and the end.
// The first game counts its statistics up with gunfire; the others show them
// line by line, one second apart.
#include "ui/menus/wi_intermission.h"

#include <algorithm>
#include <cstring>

#include "console/c_cvars.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "game/g_mapinfo.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "sound/s_music.h"
#include "sound/s_sndseq.h"
#include "sound/s_sound.h"
#include "ui/menus/wi_screens.h"
#include "video/v_palette.h"

CVAR(Bool, wi_percents, true, CVF_Saved)
CVAR(Bool, wi_showtotaltime, true, CVF_Saved)
CVAR(Bool, wi_noautostartmap, false, CVF_Saved)

FIntermission Intermission;

namespace
{
// The game mode of game data whose maps are numbered MAPxx (one episode).
constexpr int NumberedMapsGameMode = 2;
// The local sounds' channel.
constexpr int IntermissionSoundChannel = 2;
// How much a counter grows per tic while the first game counts.
constexpr int CountStep = 2;
constexpr int TimeCountStep = 3;
// The counting gunfire sounds on tics whose low bits are clear.
constexpr int GunfireTicMask = 3;
// The pointer blinks: on for 20 of every 32 tics.
constexpr int PointerBlinkMask = 31;
constexpr int PointerOnTics = 20;

bool FirstGame() { return GameProfile.GameType == GAME_Tesk; }
bool NumberedMaps() { return GameMode == NumberedMapsGameMode; }
bool Deathmatch() { return deathmatch != 0; }

void PlaySound(const char *name) { S_LocalSound(IntermissionSoundChannel, name, 1.0f, ATTN_NONE); }

// A line's counting is over.
void PlayLineDone() { PlaySound(FirstGame() ? "weapons/rocklx" : "doors/dr1_clos"); }
// The statistics are left.
void PlayLeaving() { PlaySound(FirstGame() ? "weapons/shotgr" : "plats/pt1_stop"); }
void PlayGunfire()
{
	if ((Intermission.Tics & GunfireTicMask) == 0)
		PlaySound("weapons/pistol");
}

void CopyName(char (&target)[IntermissionNameSize], const char (&source)[8])
{
	memcpy(target, source, sizeof(source));
	target[IntermissionNameSize - 1] = '\0';
}

bool Present(int player) { return Intermission.Info.Players[player].InGame != 0; }

// Moves a counter towards its final value by a step; true once it is there.
bool CountTowards(int32_t &counter, int32_t final, int step)
{
	if (counter >= final)
	{
		counter = final;
		return true;
	}
	counter = counter + step >= final ? final : counter + step;
	return counter == final;
}

void StartMusic()
{
	const FLevelDef *finished = G_FindLevelDef(Intermission.Maps.Finished);
	if (finished->InterMusic != nullptr && finished->InterMusic[0] != '\0')
	{
		S_SwitchMusic(finished->InterMusic, finished->InterMusicOrder, true, false);
		return;
	}
	const char *name = NumberedMaps() ? "d_dm2int" : "d_inter";
	switch (GameProfile.GameType)
	{
	case GAME_Morvane: name = "mus_intr"; break;
	case GAME_Talvo: name = "hub"; break;
	case GAME_Vendil: name = "d_slide"; break;
	default: break;
	}
	S_SwitchMusic(name, 0, true, false);
}

// A button added to those held since the last tic is a press; a bot's
// buttons never are.
void WI_CheckButtons()
{
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!Present(i))
			continue;
		const uint16_t current = G_Players[i].ticCmd.UserCmd.ButtonBits;
		const uint16_t remembered = Intermission.Buttons[i];
		const bool added = current != remembered && (current & remembered) == remembered;
		if (added && !G_Players[i].botDriven)
			Intermission.Accelerate = true;
		Intermission.Buttons[i] = current;
	}
}

// An odd stage: one second, then the next stage.
void TickPause()
{
	if (--Intermission.PauseTics > 0)
		return;
	++Intermission.Stage;
	Intermission.PauseTics = IntermissionPauseTics;
}

// The statistics machines end alike: the last stage waits for a press and
// leaves, and every odd stage is a pause. True when that was this tic.
bool TickLastStageOrPause()
{
	FIntermission &wi = Intermission;
	if (wi.Stage == IntermissionLastStage)
	{
		if (wi.Accelerate)
		{
			PlayLeaving();
			WI_StartNextMap();
		}
		return true;
	}
	if ((wi.Stage & 1) != 0)
	{
		TickPause();
		return true;
	}
	return false;
}
void SetSingleFinals()
{
	FIntermission &wi = Intermission;
	const FLevelEndPlayer &me = wi.Info.Players[wi.Me];
	wi.KillCount[wi.Me] = me.Kills;
	wi.ItemCount[wi.Me] = me.Items;
	wi.SecretCount[wi.Me] = me.Secrets;
	wi.TimeCount = me.Time / TICRATE;
	wi.ParCount = wi.Info.ParTime / TICRATE;
	wi.TotalTimeCount = wi.Info.TotalTime / TICRATE;
}

void TickSingleCounter(int32_t &counter, int32_t final)
{
	PlayGunfire();
	if (!CountTowards(counter, final, CountStep))
		return;
	PlayLineDone();
	++Intermission.Stage;
}

void TickSingleTimes()
{
	FIntermission &wi = Intermission;
	PlayGunfire();
	const bool timeDone = CountTowards(wi.TimeCount, wi.Info.Players[wi.Me].Time / TICRATE, TimeCountStep);
	const bool parDone = CountTowards(wi.ParCount, wi.Info.ParTime / TICRATE, TimeCountStep);
	CountTowards(wi.TotalTimeCount, wi.Info.TotalTime / TICRATE, TimeCountStep);
	if (!timeDone || !parDone)
		return;
	wi.TotalTimeCount = wi.Info.TotalTime / TICRATE;
	PlayLineDone();
	++wi.Stage;
}

void WI_TickSingle()
{
	FIntermission &wi = Intermission;
	const bool counting = FirstGame() && !wi.Accelerate;
	if (!counting)
		SetSingleFinals();
	if (wi.Accelerate && wi.Stage != IntermissionLastStage)
	{
		wi.Accelerate = false;
		wi.Stage = IntermissionLastStage;
		PlayLineDone();
	}
	const FLevelEndPlayer &me = wi.Info.Players[wi.Me];
	if (TickLastStageOrPause())
		return;
	if (!counting)
	{
		// Outside the first game each line is shown whole when its stage comes.
		PlayLineDone();
		++wi.Stage;
		return;
	}
	switch (wi.Stage)
	{
	case 2: TickSingleCounter(wi.KillCount[wi.Me], me.Kills); break;
	case 4: TickSingleCounter(wi.ItemCount[wi.Me], me.Items); break;
	case 6: TickSingleCounter(wi.SecretCount[wi.Me], me.Secrets); break;
	case 8: TickSingleTimes(); break;
	default: ++wi.Stage; break;
	}
}

// Every present player's counter of that line towards its value; true while
// any is still counting.
bool CountPlayers(int32_t (&counters)[MAXPLAYERS], int32_t FLevelEndPlayer::*field, int step)
{
	bool counting = false;
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!Present(i))
			continue;
		const int32_t final = field != nullptr ? Intermission.Info.Players[i].*field : WI_PlayerFragCount(i);
		if (!CountTowards(counters[i], final, step))
			counting = true;
	}
	return counting;
}

void SetCoopFinals()
{
	FIntermission &wi = Intermission;
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!Present(i))
			continue;
		wi.KillCount[i] = wi.Info.Players[i].Kills;
		wi.ItemCount[i] = wi.Info.Players[i].Items;
		wi.SecretCount[i] = wi.Info.Players[i].Secrets;
		if (wi.ShowFrags)
			wi.FragCount[i] = WI_PlayerFragCount(i);
	}
}

void TickCoopLine(int32_t (&counters)[MAXPLAYERS], int32_t FLevelEndPlayer::*field)
{
	FIntermission &wi = Intermission;
	PlayGunfire();
	if (CountPlayers(counters, field, CountStep))
		return;
	PlayLineDone();
	// Without frags the secrets line goes on past the frag stage to the last
	// pause.
	wi.Stage += wi.Stage == 6 && !wi.ShowFrags ? 3 : 1;
}

void TickCoopFrags()
{
	PlayGunfire();
	if (CountPlayers(Intermission.FragCount, nullptr, 1))
		return;
	PlaySound("player/male/death1");
	++Intermission.Stage;
}

void WI_TickCoop()
{
	FIntermission &wi = Intermission;
	if (wi.Accelerate && wi.Stage != IntermissionLastStage)
	{
		wi.Accelerate = false;
		SetCoopFinals();
		PlayLineDone();
		wi.Stage = IntermissionLastStage;
	}
	if (TickLastStageOrPause())
		return;
	switch (wi.Stage)
	{
	case 2: TickCoopLine(wi.KillCount, &FLevelEndPlayer::Kills); break;
	case 4: TickCoopLine(wi.ItemCount, &FLevelEndPlayer::Items); break;
	case 6: TickCoopLine(wi.SecretCount, &FLevelEndPlayer::Secrets); break;
	case 8: TickCoopFrags(); break;
	default: ++wi.Stage; break;
	}
}

void WI_TickDeathmatch()
{
	FIntermission &wi = Intermission;
	WI_TickAnimations(Intermission.Tics);
	if (wi.Accelerate)
		wi.Stage = 4;
	if (wi.Stage == 4)
	{
		if (!wi.Accelerate)
			return;
		PlaySound("player/male/gibbed");
		if (!NumberedMaps())
		{
			WI_StartNextMap();
			return;
		}
		wi.State = WIS_Closing;
		wi.Accelerate = false;
		wi.StateTics = IntermissionClosingTics;
		return;
	}
	if ((wi.Stage & 1) != 0)
	{
		TickPause();
		return;
	}
	++wi.Stage;
}

void TickStats()
{
	if (Deathmatch())
	{
		WI_TickDeathmatch();
		return;
	}
	WI_TickAnimations(Intermission.Tics);
	if (Game.MultiplayerGame)
		WI_TickCoop();
	else
		WI_TickSingle();
}

void TickNextMap()
{
	FIntermission &wi = Intermission;
	WI_TickAnimations(Intermission.Tics);
	if (--wi.StateTics <= 0 || wi.Accelerate)
	{
		wi.State = WIS_Closing;
		wi.Accelerate = false;
		wi.StateTics = IntermissionClosingTics;
		return;
	}
	wi.PointerOn = (wi.StateTics & PointerBlinkMask) < PointerOnTics;
}

void TickClosing()
{
	FIntermission &wi = Intermission;
	WI_TickAnimations(Intermission.Tics);
	if (!wi_noautostartmap && !WI_Backdrop.NoAutostart)
		--wi.StateTics;
	if (wi.Accelerate)
		wi.StateTics = 0;
	if (wi.StateTics <= 0)
		WI_Conclude();
}

void InitStats()
{
	FIntermission &wi = Intermission;
	wi.Stage = 1;
	wi.PauseTics = IntermissionPauseTics;
	wi.State = WIS_Stats;
	if (Deathmatch())
	{
		std::fill(std::begin(wi.FragCount), std::end(wi.FragCount), 0);
		return;
	}
	if (Game.MultiplayerGame)
	{
		int32_t fragSum = 0;
		for (int i = 0; i < MAXPLAYERS; ++i)
		{
			if (!Present(i))
				continue;
			wi.KillCount[i] = wi.ItemCount[i] = wi.SecretCount[i] = wi.FragCount[i] = 0;
			fragSum += WI_PlayerFragCount(i);
		}
		wi.ShowFrags = fragSum != 0;
		return;
	}
	wi.KillCount[wi.Me] = wi.ItemCount[wi.Me] = wi.SecretCount[wi.Me] = wi.FragCount[wi.Me] = -1;
	wi.TimeCount = wi.ParCount = wi.TotalTimeCount = -1;
}
}  // namespace

int WI_PlayerFragCount(int player)
{
	if (player < 0 || player >= MAXPLAYERS)
		return 0;
	const FLevelEndPlayer &record = Intermission.Info.Players[player];
	int64_t count = 0;
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!Present(i))
			continue;
		count += i == player ? -int64_t(record.Frags[i]) : int64_t(record.Frags[i]);
	}
	return int(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX));
}

void WI_Begin(FLevelEndInfo *info)
{
	FIntermission &wi = Intermission;
	wi.Reset();
	V_SetScreenBlend(0, 0, 0, 0);
	if (info != nullptr)
		wi.Info = *info;
	wi.Me = std::clamp<int32_t>(wi.Info.ConsolePlayer, 0, MAXPLAYERS - 1);
	CopyName(wi.FinishedPicture, wi.Info.TitlePicture);
	CopyName(wi.NextPicture, wi.Info.NextTitlePicture);
	wi.Maps = FInterMaps::FromRecord(wi.Info);
	WI_Backdrop.NoAutostart = false;
	// A button held from the level into the intermission is no press.
	for (int i = 0; i < MAXPLAYERS; ++i)
		wi.Buttons[i] = G_Players[i].previousButtons;

	WI_LoadGraphics();
	InitStats();
	S_HaltAllChannels();
	SN_HaltAllSequences();
}

void WI_Tick()
{
	FIntermission &wi = Intermission;
	if (++wi.Tics == 1)
		StartMusic();
	WI_CheckButtons();
	switch (wi.State)
	{
	case WIS_Stats: TickStats(); break;
	case WIS_NextMap: TickNextMap(); break;
	case WIS_Closing: TickClosing(); break;
	case WIS_Done: break;
	}
}

void WI_StartNextMap()
{
	FIntermission &wi = Intermission;
	if (wi.Info.NextCluster == -1)
	{
		WI_Conclude();
		return;
	}
	wi.Accelerate = false;
	wi.StateTics = IntermissionNextMapTics;
	wi.State = WIS_NextMap;
	WI_LoadBackground(EInterScreen::NextMap, wi.Maps);
}

void WI_Conclude()
{
	Intermission.State = WIS_Done;
	if (Deathmatch())
		BotController.RemoveAllBots(Game.ConsolePlayerNumber != Net.ArbitratorPlayer);
	G_EndIntermission();
}
