// Ambient-sound emitters against recording stand-ins of the channel calls:
// when each timing plays and with what volume, attenuation and looping,
// switching emitters off, emitters whose number or sound is missing, a next
// time far behind the clock, and the distance to the next play kept across a
// savegame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/info.h"
#include "core/dobject.h"
#include "core/m_random.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "play/actors/actor.h"
#include "sound/a_ambientsound.h"
#include "sound/s_ambient.h"
#include "sound/s_channels.h"
#include "sound/s_sndinfo.h"
#include "sound/s_soundtable.h"
#include "tests/core/archive_support.h"
#include "tests/sound/recorders.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
using FLog = std::vector<std::string>;

// Numbers by purpose; each line is one "$ambient" definition.
const char *const AmbientDefinitions =
	"hum dshum\n"
	"$ambient 1 hum point 2 periodic 1.0 0.8\n"
	"$ambient 2 hum random 1.0 2.0 1.0\n"
	"$ambient 3 hum surround continuous 0.5\n"
	"$ambient 4 hum world periodic 0.5 1\n"
	"$ambient 5 hum point periodic 0.2 1.5\n"
	"$ambient 6 hum point 0 periodic 0.2 -1\n"
	"$ambient 7 hum point 3 steady 0.25\n"
	"$ambient 8 missing world steady 1\n";

class AmbientSoundTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		State.OnExit([] { Wads.Clear(); });
		State.Hold(SoundTable).Hold(AmbientSounds).Hold(GameProfile.GameType, GAME_Tesk);
		State.Keep(SoundChannels.EmptyLump).Hold(Net.GameTicCount, 100).Hold(SequenceCalls);
		State.OnExit([seed = AmbientSoundRandom.GetSeed()] { AmbientSoundRandom.SetSeed(seed); });
		SequenceCalls.Recording = true;
		SequenceCalls.Clock = [] { return Net.GameTicCount; };
		SequenceCalls.SourceName = [this](const void *source) {
			for (size_t i = 0; i < Emitters.size(); ++i)
				if (source == Emitters[i])
					return "thing" + std::to_string(i);
			return std::string("?");
		};
		State.OnExit([this] {
			for (AAmbientSound *emitter : Emitters)
				if ((emitter->ObjectFlags & OF_PendingDestroy) == 0)
					emitter->Destroy();
			DObject::DestroyPendingObjects();
		});
		LoadDefinitions();
	}

	void LoadDefinitions()
	{
		FWadWriter wad;
		wad.Lump("DSHUM", std::string("\x03\x00\x11\x2b\x01\x00\x00\x00\x80", 9));
		wad.Lump("SNDINFO", AmbientDefinitions);
		FOutputCapture loading(1);
		Wads.Clear();
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, Dir.Write("q.wad", wad.Build()).c_str());
		W_InitMultipleFiles(&list);
		S_LoadSoundDefs();
		loading.Finish();
	}

	// An emitter as a map would place it, not yet begun.
	AAmbientSound *NewEmitter(int number)
	{
		auto *emitter = static_cast<AAmbientSound *>(AAmbientSound::StaticClass.CreateObject());
		emitter->flagword1 |= AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP;
		emitter->curstate = &AActorStates[AActor::S_ActorNone];
		emitter->statetics = -1;
		emitter->args[0] = number;
		Emitters.push_back(emitter);
		return emitter;
	}

	static bool Gone(const AAmbientSound *emitter) { return (emitter->ObjectFlags & OF_PendingDestroy) != 0; }

	// Each tic: the clock moves on, then every live emitter ticks. Calls are
	// prefixed by the number of tics run so far.
	FLog RunTics(int count)
	{
		FLog log;
		for (int tic = 1; tic <= count; ++tic)
		{
			++Net.GameTicCount;
			SequenceCalls.Log.clear();
			for (AAmbientSound *emitter : Emitters)
				if (!Gone(emitter))
					emitter->Tick();
			for (const std::string &call : SequenceCalls.Log)
				log.push_back(std::to_string(tic) + " " + call);
		}
		return log;
	}

	// Declared before the state, whose exit steps destroy the emitters.
	std::vector<AAmbientSound *> Emitters;
	FScopedState State;
	FTempDir Dir;
};

struct FTimingCase
{
	int Number;
	int Tics;
	FLog Plays;
};

TEST_F(AmbientSoundTest, EachTimingPlaysOnChannelFourAsItsDefinitionSays)
{
	SequenceCalls.SoundLength = 10;
	const FTimingCase cases[] = {
		// Periodic: a period after beginning, then every period.
		{1, 70, {"35 play hum thing0 0.800 2.0 ch4", "70 play hum thing0 0.800 2.0 ch4"}},
		// World placement has attenuation 0; 0.5 s is 17 tics.
		{4, 34, {"17 play hum thing0 1.000 0.0 ch4", "34 play hum thing0 1.000 0.0 ch4"}},
		// Point without a number (and with 0) is 1.0; volumes are clamped.
		{5, 7, {"7 play hum thing0 1.000 1.0 ch4"}},
		{6, 7, {"7 play hum thing0 0.000 1.0 ch4"}},
		// Continuous: loops from the next tic, again only once channel 4
		// is free (the recorder lets a sound play 10 tics).
		{3, 22, {"1 loop hum thing0 0.500 -1.0 ch4", "11 loop hum thing0 0.500 -1.0 ch4",
			"21 loop hum thing0 0.500 -1.0 ch4"}},
	};
	for (const FTimingCase &test : cases)
	{
		SCOPED_TRACE(test.Number);
		AAmbientSound *emitter = NewEmitter(test.Number);
		emitter->BeginPlay();
		EXPECT_EQ(RunTics(test.Tics), test.Plays);
		emitter->Destroy();
		Emitters.clear();
		DObject::DestroyPendingObjects();
		SequenceCalls.Playing.clear();
	}
}

TEST_F(AmbientSoundTest, RandomIntervalsComeFromTheGamesOwnStream)
{
	auto playTics = [this](uint32_t seed) {
		AmbientSoundRandom.SetSeed(seed);
		AAmbientSound *emitter = NewEmitter(2);
		emitter->BeginPlay();
		std::vector<int> tics;
		const int start = Net.GameTicCount;
		for (const std::string &call : RunTics(400))
			tics.push_back(std::stoi(call));
		emitter->Destroy();
		Emitters.clear();
		DObject::DestroyPendingObjects();
		Net.GameTicCount = start;
		return tics;
	};
	const std::vector<int> first = playTics(1234);
	ASSERT_GE(first.size(), 5u);
	int previous = 0;
	for (int tic : first)
	{
		EXPECT_GE(tic - previous, 35);
		EXPECT_LT(tic - previous, 70);
		previous = tic;
	}
	EXPECT_EQ(playTics(1234), first);
	EXPECT_NE(playTics(99), first);
}

TEST_F(AmbientSoundTest, WithoutTimingTheSampleLengthIsThePeriodOfAtLeastOneTic)
{
	const uint32_t id = S_SoundIdOf("hum");
	ASSERT_NE(id, 0u);
	// A sound without timing plays on the first tic, then every period.
	const struct
	{
		uint32_t Milliseconds;
		int32_t Period;
		size_t PlaysIn36Tics;
	} cases[] = {{1000, 35, 2}, {0, 1, 36}, {50, 1, 36}};
	for (const auto &test : cases)
	{
		SCOPED_TRACE(test.Milliseconds);
		AmbientSounds.Find(7)->PeriodMin = 0;
		SoundTable.Record(id)->Length = test.Milliseconds;
		AAmbientSound *emitter = NewEmitter(7);
		emitter->BeginPlay();
		ASSERT_FALSE(Gone(emitter));
		EXPECT_EQ(AmbientSounds.Find(7)->PeriodMin, test.Period);
		const FLog log = RunTics(36);
		EXPECT_EQ(log.size(), test.PlaysIn36Tics);
		if (!log.empty())
		{
			EXPECT_EQ(log.front(), "1 play hum thing0 0.250 3.0 ch4");
		}
		emitter->Destroy();
		Emitters.clear();
		DObject::DestroyPendingObjects();
	}
}

TEST_F(AmbientSoundTest, EmittersWithoutADefinitionOrSoundRemoveThemselves)
{
	for (int number : {0, 9, 255, 256, -1, 1000000})
	{
		SCOPED_TRACE(number);
		AAmbientSound *emitter = NewEmitter(number);
		emitter->BeginPlay();
		EXPECT_TRUE(Gone(emitter));
	}
	AAmbientSound *unknownSound = NewEmitter(8);
	unknownSound->BeginPlay();
	EXPECT_TRUE(Gone(unknownSound));
	EXPECT_TRUE(RunTics(40).empty());
}

TEST_F(AmbientSoundTest, SwitchingOffCutsOnlyALoopAndADormantThingStillBegins)
{
	AAmbientSound *periodic = NewEmitter(1);
	AAmbientSound *continuous = NewEmitter(3);
	periodic->flagword2 |= AActor::MF2_DORMANT;
	periodic->BeginPlay();
	continuous->BeginPlay();
	EXPECT_EQ(periodic->Active, 1);
	EXPECT_EQ(RunTics(1), FLog{"1 loop hum thing1 0.500 -1.0 ch4"});
	SequenceCalls.Log.clear();
	periodic->Deactivate(nullptr);
	continuous->Deactivate(nullptr);
	continuous->Deactivate(nullptr);
	EXPECT_EQ(SequenceCalls.Log, FLog{"halt thing1"});
	EXPECT_TRUE(RunTics(80).empty());
	continuous->Activate(nullptr);
	EXPECT_EQ(RunTics(1), FLog{"1 loop hum thing1 0.500 -1.0 ch4"});
}

TEST_F(AmbientSoundTest, ANextTimeFarBehindRestartsFromNow)
{
	AAmbientSound *emitter = NewEmitter(1);
	emitter->BeginPlay();
	Net.GameTicCount += 1000;
	EXPECT_EQ(RunTics(36), (FLog{"1 play hum thing0 0.800 2.0 ch4", "36 play hum thing0 0.800 2.0 ch4"}));
}

TEST_F(AmbientSoundTest, ASavegameKeepsTheDistanceToTheNextPlay)
{
	AAmbientSound *emitter = NewEmitter(1);
	emitter->BeginPlay();
	RunTics(10);
	FArchiveWriter writer;
	emitter->Serialize(*writer);
	const FBytes bytes = writer.Bytes();

	Net.GameTicCount = 5000;
	AAmbientSound *loaded = NewEmitter(1);
	FArchiveReader reader(bytes);
	loaded->Serialize(*reader);
	EXPECT_EQ(loaded->Active, 1);
	EXPECT_EQ(loaded->NextTime, 5025);
	emitter->Destroy();
	EXPECT_EQ(RunTics(25), FLog{"25 play hum thing1 0.800 2.0 ch4"});

	// Distances past the 32-bit tic range saturate instead of wrapping into
	// the past, which would play every tic.
	loaded->NextTime = INT32_MAX;
	Net.GameTicCount = -1000;
	FArchiveWriter far;
	loaded->Serialize(*far);
	Net.GameTicCount = 1000;
	FArchiveReader farReader(far.Bytes());
	loaded->Serialize(*farReader);
	EXPECT_EQ(loaded->NextTime, INT32_MAX);
	EXPECT_TRUE(RunTics(5).empty());
}
}  // namespace
