/*
 * Sets up a playable level inside the test process and gives tests a small set of calls to act on
 * it. The constructor registers what must be restored, loads the two archives, defines the actor
 * classes, reads the remaining definitions and then enters the map with player 1. The spawn, touch
 * and tic calls work on the engine's globals, so they need a constructed world that is still
 * alive. Class definition happens once per process, while the other loading is repeated for each
 * world.
 */
#include "tests/package/package_world.h"

#include <gtest/gtest.h>

#include "actordefs/info.h"
#include "console/c_console.h"
#include "console/c_cvars.h"
#include "game/d_gamedata.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_skill.h"
#include "maps/p_level.h"
#include "maps/p_setup.h"
#include "objects/decals.h"
#include "objects/inventory/a_keys.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerclasses.h"
#include "play/actors/p_tick.h"
#include "play/world/p_slidingdoors.h"
#include "play/world/p_switches.h"
#include "render/r_interpolate.h"
#include "sound/s_ambient.h"
#include "sound/s_sndinfo.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/generatedmap.h"
#include "tests/support/levelfixture.h"
#include "tests/support/objectclasses.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"
#include "video/v_texture.h"

namespace
{
// Kept outside the world because start-up runs only once: later worlds return the text captured
// for the first.
std::string ActorStartupText;

void LoadPackageAndData()
{
	FWadListNode *files = nullptr;
	W_AppendFileList(&files, QUORL_PACKAGE_PATH);
	W_AppendFileList(&files, QUORL_GAMEDATA_PATH);
	W_InitMultipleFiles(&files);
}

// The actor start-up as the program runs it on the first game's data: the
// native records, then the package's definitions. The definitions take their
// sounds' numbers from the sound definitions read before them, as in the
// program.
void DefineClassesOnce()
{
	// The static's initializer runs on the first call only, so the archives must already be loaded
	// by then.
	static const bool defined = [] {
		FOutputCapture capture(1);
		S_LoadSoundDefs();
		InitActorInfo();
		ActorStartupText = capture.Finish();
		return true;
	}();
	(void)defined;
}
}  // namespace

FPackageWorld::FPackageWorld(const char *map)
{
	RegisterClassesOnce();
	// Registered before anything below changes these globals, so the values put back are those
	// from before this world.
	State.Hold(Level).Hold(G_Players).Hold(G_PlayerInGame).Hold(LevelState).Hold(Game, FGameState{});
	State.Keep(GameProfile).Keep(AActor::TIDHash).Keep(SpawnIDClasses).Keep(PlayerClassList);
	State.Keep(MapDefinitionSet).Keep(GameMode).Keep(GameDataSet);
	State.Hold(M_MenuOpen).Hold(ConsoleState, CST_Hidden).Hold(StatusBar, nullptr);
	State.Hold(BotController.freezeFlags).Keep(NoViewInterpolation);
	State.Hold(SwitchTable).Hold(SlidingDoorDefs).Hold(SoundTable).Hold(AmbientSounds);
	State.Hold(SoundDefinitions.MusicVolumes);
	State.OnExit([] { LANG_FreeLanguageStrings(GlobalLanguageTable); });
	// The init-capture copies the setting now, not when the exit action runs.
	State.OnExit([wasDeveloper = bool(developer)] { developer = wasDeveloper; });
	State.OnExit([] {
		P_ReleaseLevelData();
		R_ClearInterpolations();
		G_UnloadMapInfo();
		G_FreeSkillDefs();
		P_ClearLockDefs();
		R_ShutdownTextureManager();
		Wads.Clear();
	});
	GameProfile.GameType = GAME_Tesk;
	LoadPackageAndData();
	LANG_ReloadAll();
	DefineClassesOnce();
	// Started after the class definitions, whose own capture has finished, so start-up output
	// stays out of Loading.
	FOutputCapture quiet(1);
	PlayerClassList.clear();
	P_SetupBuiltinPlayerClasses();
	R_InitTextureManager();
	// Needed even though the class definitions read the sounds too: from the second world on, that
	// one-time step is skipped.
	S_LoadSoundDefs();
	P_InitPlaySim();
	// The decal library, read once the classes its generators name exist.
	State.OnExit([] { FDecalCatalog::Clear(); });
	FDecalCatalog::Clear();
	FDecalCatalog::ReadDecalDefinitions();
	G_ParseMapInfo();
	InitActorNumbers();
	// Player 1 is marked present and entering before the level is prepared, since the check below
	// expects a body afterwards.
	G_PlayerInGame[0] = 1;
	G_Players[0].lifeState = PST_Entering;
	P_PrepareLevel(map, 0);
	Loading = quiet.Finish();
	Game.GameState = GS_Level;
	// This doesn't stop the test, so callers check Body() themselves before using it.
	EXPECT_NE(G_Players[0].body, nullptr) << Loading;
}

FPackageWorld::~FPackageWorld() = default;

AActor *FPackageWorld::Spawn(const char *className, double x, double y)
{
	const FObjectClass *type = FObjectClass::FindClassNamed(className);
	if (type == nullptr || type->ActorInfo == nullptr)
	{
		ADD_FAILURE() << "the package defines no class " << className;
		return nullptr;
	}
	AActor *actor = P_CreateActor(type, Units(x), Units(y), FloorSpawnZ, false);
	EXPECT_NE(actor, nullptr) << className;
	return actor;
}

void FPackageWorld::Touch(AActor *item)
{
	// A failed assertion leaves only this function; the calling test carries on.
	ASSERT_NE(item, nullptr);
	ASSERT_NE(Body(), nullptr);
	P_TryTouchItem(item, Body());
}

AActor *FPackageWorld::Place(double x, double y, angle_t angle)
{
	return PlaceFirstPlayer(x, y, angle);
}

void FPackageWorld::RunTics(int count)
{
	for (int tic = 0; tic < count; ++tic)
	{
		// Cleared on each pass, so a button set by an earlier tic isn't still held.
		G_Players[0].ticCmd.UserCmd = FUserCmd{};
		P_AdvanceWorldTic();
	}
}

FPlayer &FPackageWorld::Player()
{
	return G_Players[0];
}

APlayerPawn *FPackageWorld::Body()
{
	return G_Players[0].body;
}

const std::string &FPackageWorld::StartupText()
{
	return ActorStartupText;
}
