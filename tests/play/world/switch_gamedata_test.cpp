// The switch of the generated data's first map, pressed the way a player
// presses it: the game data's SWITCHES record read at play start-up, the
// classic lift line translated at load, the body placed before the wall and
// use held for one tic through the tic command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/info.h"
#include "console/c_console.h"
#include "core/dthinker.h"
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
#include "play/actors/b_bot.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "play/world/p_switches.h"
#include "render/r_interpolate.h"
#include "sound/s_ambient.h"
#include "sound/s_sndinfo.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "tests/play/world/sequence_recorders.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"
#include "video/v_texture.h"

namespace
{
// The package and the generated data as start-up loads them, play start-up
// run, MAP01 set up as a game would with player 0 in it.
class FGeneratedFirstMap
{
public:
	FGeneratedFirstMap()
	{
		RegisterClassesOnce();
		static const bool prepared = [] {
			InitActorInfo();
			return true;
		}();
		(void)prepared;
		State.Hold(Level).Hold(G_Players).Hold(G_PlayerInGame).Hold(LevelState).Hold(Game, FGameState{});
		State.Keep(GameProfile).Keep(AActor::TIDHash).Keep(SpawnIDClasses);
		State.Keep(MapDefinitionSet).Keep(GameMode).Keep(GameDataSet);
		State.Hold(M_MenuOpen).Hold(ConsoleState, CST_Hidden).Hold(StatusBar, nullptr);
		State.Hold(BotController.FreezeFlags).Keep(NoViewInterpolation);
		State.Hold(SwitchTable).Hold(SoundTable).Hold(AmbientSounds).Hold(SoundDefinitions.MusicVolumes);
		State.OnExit([wasDeveloper = bool(developer)] { developer = wasDeveloper; });
		State.OnExit([] {
			P_ReleaseLevelData();
			R_ClearInterpolations();
			G_UnloadMapInfo();
			G_FreeSkillDefs();
			R_ShutdownTextureManager();
			Wads.Clear();
		});
		// The profile start-up picks for the file, whose game filter the
		// SWITCHES record must pass.
		D_ApplyDataSet(D_ClassifyDataFile(QUORL_GAMEDATA_PATH));
		FWadListNode *files = nullptr;
		W_AppendFileList(&files, QUORL_PACKAGE_PATH);
		W_AppendFileList(&files, QUORL_GAMEDATA_PATH);
		W_InitMultipleFiles(&files);
		FOutputCapture quiet(1);
		R_InitTextureManager();
		S_LoadSoundDefs();
		P_InitPlaySim();
		G_ParseMapInfo();
		InitActorNumbers();
		G_PlayerInGame[0] = 1;
		G_Players[0].lifeState = PST_Entering;
		P_PrepareLevel("MAP01", 0);
		quiet.Finish();
		Game.GameState = GS_Level;
	}

	// Player 0's body at map units on the floor, facing angle.
	AActor *Place(double x, double y, angle_t angle)
	{
		AActor *body = G_Players[0].body;
		EXPECT_NE(body, nullptr);
		if (body == nullptr)
			return nullptr;
		P_MoveThingTo(body, Units(x), Units(y), body->FloorZ);
		body->Z = body->FloorZ;
		body->Angle = angle;
		body->MomX = body->MomY = body->MomZ = 0;
		return body;
	}

	// One tic with nothing pressed (a level counts every button as held when
	// it starts), then one with use held.
	static void PressUse()
	{
		G_Players[0].ticCmd.UserCmd = FUserCmd{};
		P_AdvanceWorldTic();
		G_Players[0].ticCmd.UserCmd.ButtonBits = BT_Use;
		P_AdvanceWorldTic();
		G_Players[0].ticCmd.UserCmd = FUserCmd{};
	}

	FScopedState State;
};

int ButtonCount()
{
	FThinkerWalker walker(&DActiveButton::StaticClass, 128);
	int count = 0;
	while (walker.Next() != nullptr)
		++count;
	return count;
}
}  // namespace

TEST(SwitchInTheGeneratedData, TheYardSwitchLowersTheLiftAndTurnsBack)
{
	FGeneratedFirstMap map;
	const int off = R_LookupTexture("QSWTCH0", USE_Wall);
	const int on = R_LookupTexture("QSWTCH1", USE_Wall);
	ASSERT_GT(off, 0);
	ASSERT_GT(on, 0);
	const int click = int(S_SoundIdOf("switches/normbutn"));
	ASSERT_NE(click, 0);
	FLine &line = FLevelFixture::LineBetween(1056, 320, 1056, 192);
	FSide &side = Level.Sides[size_t(line.SideFront)];
	ASSERT_EQ(side.MidTexture, off);
	FSector &lift = FLevelFixture::SectorAt(800, 544);
	ASSERT_EQ(lift.FloorPlane.HeightAt(0, 0), Units(64));
	ASSERT_NE(map.Place(1000, 256, 0), nullptr);

	developer = true;
	FSequenceRecordingScope recording;
	FOutputCapture output(1);
	FGeneratedFirstMap::PressUse();
	const std::string text = output.Finish();
	EXPECT_NE(text.find("Line special 206 activated"), std::string::npos) << text;
	EXPECT_EQ(side.MidTexture, on);
	ASSERT_NE(lift.FloorMover, nullptr);
	EXPECT_LT(lift.FloorPlane.HeightAt(0, 0), Units(64));
	EXPECT_EQ(ButtonCount(), 1);

	// The button counted its first tic in the tic of the press.
	for (int tic = 2; tic <= 35; ++tic)
	{
		EXPECT_EQ(side.MidTexture, on) << "tic " << tic;
		P_AdvanceWorldTic();
	}
	EXPECT_EQ(side.MidTexture, off);
	EXPECT_EQ(ButtonCount(), 0);
	const FOriginSound atTheLinesMiddle = {
		click, SwitchSoundChannel | SNDF_LISTENER_HEIGHT | SNDF_FIXED_POSITION, ATTN_STATIC, Units(1056), Units(256), 0};
	EXPECT_EQ(SequenceRecorder.OriginSounds, (std::vector<FOriginSound>{atTheLinesMiddle, atTheLinesMiddle}));
}
