// The generated data's MAP86 as a game sets it up: its ambient thing takes
// number 1 of the data's own "$ambient" definitions and plays on its period,
// and its archived form brought back later keeps the distance to the next
// play.
#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

#include "actordefs/info.h"
#include "console/c_console.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_skill.h"
#include "maps/p_level.h"
#include "maps/p_setup.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "render/r_interpolate.h"
#include "sound/a_ambientsound.h"
#include "sound/s_ambient.h"
#include "sound/s_channels.h"
#include "sound/s_sndinfo.h"
#include "sound/s_soundtable.h"
#include "tests/core/archive_support.h"
#include "tests/sound/recorders.h"
#include "tests/support/capture.h"
#include "tests/support/generatedmap.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

namespace
{
class AmbientGeneratedMap : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Keep(SoundChannels.EmptyLump).Hold(Net.GameTicCount, 0).Hold(SequenceCalls);
		FGeneratedMapOptions options;
		options.SoundDefinitions = true;
		options.BeforeLevel = [] {
			SequenceCalls.Recording = true;
			SequenceCalls.Clock = [] { return Net.GameTicCount; };
			SequenceCalls.SourceName = [](const void *) { return std::string("thing"); };
		};
		Map.emplace("MAP86", options);
		Loading = Map->Loading;
	}

	// The tics of the run (from 1) on which the ambient sound started.
	std::vector<int> PlayTics(int count)
	{
		std::vector<int> tics;
		for (int tic = 1; tic <= count; ++tic)
		{
			SequenceCalls.Log.clear();
			++Net.GameTicCount;
			P_AdvanceWorldTic();
			for (const std::string &call : SequenceCalls.Log)
				if (call == "play qambient thing 0.800 2.0 ch4")
					tics.push_back(tic);
		}
		return tics;
	}

	// Put back last: the map goes first.
	FScopedState State;
	std::optional<FGeneratedMap> Map;
	std::string Loading;
};

TEST_F(AmbientGeneratedMap, TheRoomsAmbientSoundPlaysEvery35Tics)
{
	EXPECT_EQ(Loading.find("Bad ambient index"), std::string::npos) << Loading;
	EXPECT_EQ(Loading.find("Unknown ambient type"), std::string::npos) << Loading;
	const std::vector<int> tics = PlayTics(140);
	ASSERT_EQ(tics.size(), 4u);
	for (size_t i = 1; i < tics.size(); ++i)
		EXPECT_EQ(tics[i] - tics[i - 1], 35);
}

TEST_F(AmbientGeneratedMap, AnArchivedEmitterLoadedLaterKeepsTheDistanceToTheNextPlay)
{
	ASSERT_FALSE(PlayTics(40).empty());
	ASSERT_FALSE(SequenceCalls.Playing.empty());
	// The recorder keeps the playing actor as its source.
	auto *source = static_cast<AActor *>(const_cast<void *>(SequenceCalls.Playing.front().Source));
	ASSERT_TRUE(source->GetClass()->IsDescendantOf(&AAmbientSound::StaticClass));
	auto *emitter = static_cast<AAmbientSound *>(source);
	const int distance = emitter->NextTime - Net.GameTicCount;
	FArchiveWriter writer;
	emitter->Serialize(*writer);
	const FBytes bytes = writer.Bytes();

	Net.GameTicCount += 10;
	FArchiveReader reader(bytes);
	emitter->Serialize(*reader);
	EXPECT_EQ(emitter->NextTime - Net.GameTicCount, distance);
	const std::vector<int> tics = PlayTics(35);
	ASSERT_EQ(tics.size(), 1u);
	EXPECT_EQ(tics[0], distance);
}
}  // namespace
