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
#include "tests/support/generatedmap.h"
#include "tests/support/levelfixture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"
#include "video/v_texture.h"

namespace
{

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
	// The profile start-up picks for the file, whose game filter the SWITCHES
	// record must pass, and play start-up run before the level.
	FGeneratedMapOptions options;
	options.DataSetProfile = true;
	options.PlayStartup = true;
	FGeneratedMap map("MAP01", options);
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
	FGeneratedMap::PressUse();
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
