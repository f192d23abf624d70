/*
 * Loads one map of the generated game data for a test and puts back the engine state it touched.
 * The constructor first registers with State the globals it will change and the clean-up to run,
 * then chooses the game profile, opens the two data files, runs the optional start-up, parses the
 * map definitions, enters player 0 and prepares the level. Place and PressUse act on that player,
 * so they need the finished map.
 */
#include "tests/support/generatedmap.h"

#include <gtest/gtest.h>

#include "actordefs/info.h"
#include "console/c_console.h"
#include "console/c_cvars.h"
#include "core/w_wad.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_skill.h"
#include "maps/p_level.h"
#include "maps/p_setup.h"
#include "objects/inventory/a_keys.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "play/world/p_slidingdoors.h"
#include "play/world/p_specials.h"
#include "play/world/p_switches.h"
#include "render/r_anim.h"
#include "render/r_interpolate.h"
#include "render/r_main.h"
#include "render/r_particles.h"
#include "render/r_sprites.h"
#include "sound/s_ambient.h"
#include "sound/s_sndinfo.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"
#include "tests/support/objectclasses.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"
#include "video/v_texture.h"

namespace
{
// The play start-up of P_InitPlaySim but for the lock definitions: the
// package's locks name its key classes, which its actor definitions make,
// and those are not read here. The table is left read and empty, so every
// lock refuses, as it did before the package had locks.
void InitPlaySimWithoutLocks()
{
	R_InitParticles();
	P_InitParticleColors();
	P_InitAnimDefs();
	P_LoadSwitchTable();
	P_ReadTerrainDefinitions();
	P_ClearLockDefs();
	LockDefs().MarkRead();
	R_InitSprites();
	R_InitSkins();
}
}  // namespace

FGeneratedMap::FGeneratedMap(const char *map, const FGeneratedMapOptions &options)
{
	RegisterClassesOnce();
	// The static's initialiser runs on the first map built in the process; later maps reuse the
	// actor records it made.
	static const bool prepared = [] {
		InitActorInfo();
		return true;
	}();
	(void)prepared;
	State.Hold(Level).Hold(G_Players).Hold(G_PlayerInGame).Hold(LevelState).Hold(Game, FGameState{});
	State.Keep(GameProfile).Keep(AActor::TIDHash).Keep(SpawnIDClasses);
	State.Keep(MapDefinitionSet).Keep(GameMode).Keep(GameDataSet);
	State.Hold(M_MenuOpen).Hold(ConsoleState, CST_Hidden).Hold(StatusBar, nullptr);
	State.Hold(BotController.freezeFlags).Keep(NoViewInterpolation);
	State.Hold(SwitchTable).Hold(SlidingDoorDefs).Hold(SoundTable).Hold(AmbientSounds);
	State.Hold(SoundDefinitions.MusicVolumes);
	State.OnExit([wasDeveloper = bool(developer)] { developer = wasDeveloper; });
	// Copies the one flag by value: options may be a temporary that is gone when this runs. The
	// level is released first and the lump directory cleared last, and the texture manager is shut
	// down only if this map started it.
	State.OnExit([textures = options.PlayStartup] {
		P_ReleaseLevelData();
		R_ClearInterpolations();
		G_UnloadMapInfo();
		G_FreeSkillDefs();
		if (textures)
			R_ShutdownTextureManager();
		Wads.Clear();
	});
	if (options.DataSetProfile)
		D_ApplyDataSet(D_ClassifyDataFile(QUORL_GAMEDATA_PATH));
	else
		GameProfile.GameType = GAME_Tesk;
	FWadListNode *files = nullptr;
	W_AppendFileList(&files, QUORL_PACKAGE_PATH);
	W_AppendFileList(&files, QUORL_GAMEDATA_PATH);
	W_InitMultipleFiles(&files);
	// Capture starts once the files are open, so Loading leaves out what opening them printed but
	// takes in play start-up and map-info parsing.
	FOutputCapture quiet(1);
	if (options.PlayStartup)
	{
		R_InitTextureManager();
		S_LoadSoundDefs();
		InitPlaySimWithoutLocks();
	}
	else if (options.SoundDefinitions)
		S_LoadSoundDefs();
	G_ParseMapInfo();
	InitActorNumbers();
	// Must precede P_PrepareLevel, so that the level set-up finds player 0 in the game and waiting
	// to enter.
	G_PlayerInGame[0] = 1;
	G_Players[0].lifeState = PST_Entering;
	if (options.BeforeLevel)
		options.BeforeLevel();
	P_PrepareLevel(map, 0);
	Loading = quiet.Finish();
	Game.GameState = GS_Level;
}

AActor *PlaceFirstPlayer(double x, double y, angle_t angle)
{
	AActor *body = G_Players[0].body;
	// EXPECT_NE records the failure but does not leave the function, so null still has to be
	// handled here.
	EXPECT_NE(body, nullptr);
	if (body == nullptr)
		return nullptr;
	// The height passed is the floor of the old spot. Z is read from FloorZ again after the move,
	// so that the body stands on the floor of the new one.
	P_MoveThingTo(body, Units(x), Units(y), body->FloorZ);
	body->Z = body->FloorZ;
	body->Angle = angle;
	body->MomX = body->MomY = body->MomZ = 0;
	return body;
}

AActor *FGeneratedMap::Place(double x, double y, angle_t angle)
{
	return PlaceFirstPlayer(x, y, angle);
}

void FGeneratedMap::PressUse()
{
	G_Players[0].ticCmd.UserCmd = FUserCmd{};
	P_AdvanceWorldTic();
	G_Players[0].ticCmd.UserCmd.ButtonBits = BT_Use;
	P_AdvanceWorldTic();
	G_Players[0].ticCmd.UserCmd = FUserCmd{};
}
