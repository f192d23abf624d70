// The channel core against a recording renderer: priorities and the channel
// choice, silent and pickup sounds, stereo separation, the audible range,
// moving origins, released actors, the first-record query rule, and ids and
// link chains from data that must not play or loop.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/s_channels.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "tests/support/scopedstate.h"

// Plays sounds through the channel core and checks both what reaches a fake renderer and what the
// channel records hold afterwards. The fixture swaps the fake in, builds a small sound table and
// puts a listener at the map origin. A test then starts, moves or halts sounds, and the core's
// calls to PlayVoice, StopVoice and AdjustVoice are stored in lists. The index passed to PlayVoice
// leads back to the record in SoundChannels.Channels, so both sides of one sound can be compared.
// The sound table, channels, compatibility flags and settings are globals, so the fixture has to
// put them back.
EXTERN_CVAR(Int, snd_channels)
EXTERN_CVAR(Bool, snd_surround)
EXTERN_CVAR(Bool, snd_matrix)
EXTERN_CVAR(Bool, snd_flipstereo)

namespace
{
// One map unit in 16.16 fixed point. Whole coordinates times this fit 32 bits up to 32767 units.
constexpr fixed_t Unit = 65536;

struct FPlayCall
{
	// Voice is the index of the channel record, not the handle, which is one higher. Separation
	// goes from left to right, with -1 and -2 for sounds that get no side.
	int Volume, Separation, Voice;
	bool Looping, Pausable;
};

class FRecordingRenderer final : public SoundRenderer
{
public:
	void SetEffectsVolume(float) override {}
	int AllocateVoices(int count) override { return count; }
	// The address of the counter only makes Sample non-null; it is a marker and must not be read
	// as sample data.
	void LoadSample(FSoundInfo &entry) override { ++Loads, entry.Sample = &Loads; }
	void FreeSample(FSoundInfo &) override {}
	SoundStream *OpenCallbackStream(FSoundStreamFill, int, int, int, void *) override { return nullptr; }
	SoundStream *OpenFileStream(const char *, int, int, int) override { return nullptr; }
	int PlayVoice(FSoundInfo &, int volume, int separation, int, int voice, bool looping, bool pausable) override
	{
		Plays.push_back({volume, separation, voice, looping, pausable});
		// The handle is the record index plus one, so record 0 gets handle 1 and no voice gets 0.
		// The voice counts as active until it is stopped or a test clears the map.
		Active[voice + 1] = true;
		return voice + 1;
	}
	void StopVoice(int handle) override
	{
		Stops.push_back(handle);
		Active[handle] = false;
	}
	void StopAllVoices() override { Active.clear(); }
	void PauseEffects(bool) override {}
	// Subscripting the map adds an unknown handle as false, so after Active.clear() each voice
	// reads as ended.
	bool IsVoiceActive(int handle) override { return Active[handle]; }
	void AdjustVoice(int handle, int volume, int separation, int) override { Adjusts.push_back({handle, volume, separation}); }
	void CloseDevice() override {}
	void ReopenDevice() override {}
	bool IsOpen() override { return true; }
	void ReportStatus() override {}
	void ReportDrivers() override {}

	struct FAdjust
	{
		int Handle, Volume, Separation;
	};
	std::vector<FPlayCall> Plays;
	std::vector<int> Stops;
	std::vector<FAdjust> Adjusts;
	std::map<int, bool> Active;
	int Loads = 0;
};

class SoundChannelsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The globals are handed to State before anything below changes them, so that its exit
		// steps can restore what was there.
		State.Hold(SoundTable).Hold(SoundChannels).Hold(EffectiveCompatFlags, 0u).Keep(G_Players[0].viewTarget)
			.Keep(Game.ConsolePlayerNumber);
		Game.ConsolePlayerNumber = 0;
		SoundRenderer *old = I_ReplaceSoundRenderer(&Renderer);
		State.OnExit([old] { I_ReplaceSoundRenderer(old); });
		// The settings return to these fixed values, not to the ones found at the start. A test
		// that changes another setting needs it added here.
		State.OnExit([] {
			snd_surround = true;
			snd_matrix = false;
			snd_flipstereo = false;
			snd_channels = 12;
		});
		// Added before the audible sounds so that they get later ids; id 0 is one of those that
		// must not play.
		S_AddSoundRecord("{ no sound }", -1);
		Tone = Add("tone");
		Other = Add("other");
		Listener = NewActor(0, 0);
		G_Players[0].viewTarget = Listener;
		Channels(8);
	}
	void TearDown() override
	{
		// The records can point at the actors as source and as followed actor, so they go first,
		// before the actors are deleted.
		SoundChannels.Channels.clear();
		for (AActor *actor : Actors)
			delete actor;
	}
	int Add(const char *name, uint8_t nearLimit = 0)
	{
		// The count is taken before the record is added, which gives each sound a lump number of
		// its own.
		const int id = int(S_AddSoundRecord(name, 100 + int(SoundTable.Count())));
		SoundTable.Records[size_t(id)].NearLimit = nearLimit;
		SoundTable.Records[size_t(id)].Sample = &Renderer.Loads;
		return id;
	}
	void Channels(int count)
	{
		// The setting alone does not resize the list: S_Init reads it and sets up the records, so
		// it has to follow.
		snd_channels = count;
		S_Init();
	}
	AActor *NewActor(int x, int y)
	{
		AActor *actor = new AActor();
		actor->X = x * Unit;
		actor->Y = y * Unit;
		actor->Z = 0;
		actor->Angle = 0;
		actor->cursector = nullptr;
		Actors.push_back(actor);
		return actor;
	}
	int Busy() const
	{
		int busy = 0;
		for (const FSoundChannel &channel : SoundChannels.Channels)
			busy += channel.IsBusy();
		return busy;
	}
	// Finds the record behind the latest PlayVoice call. At least one sound must have played,
	// since back() on an empty list is undefined; tests assert that first where it is in doubt.
	const FSoundChannel &Last() const { return SoundChannels.Channels[size_t(Renderer.Plays.back().Voice)]; }

	FScopedState State;
	FRecordingRenderer Renderer;
	std::vector<AActor *> Actors;
	AActor *Listener = nullptr;
	int Tone = 0, Other = 0;
};

// At the listener's own position channel 0 gives 130 and channel 1 gives 180. At 100 units
// channels 2 and 3 drop to 75, while the two codes that ignore distance stay at 200.
TEST_F(SoundChannelsTest, BasePrioritiesFollowAttenuationChannelAndDistance)
{
	struct FCase
	{
		int Code, Channel, X;
		int Base;
	} cases[] = {
		{ATTN_NORM, 0, 0, 130}, {ATTN_NORM, 1, 0, 180}, {ATTN_IDLE, 1, 0, 180}, {ATTN_STATIC, 2, 100, 75},
		{ATTN_NORM, 3, 100, 75}, {ATTN_NONE, 1, 100, 200}, {ATTN_SURROUND, 4, 100, 200},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Code << "/" << c.Channel);
		AActor *source = NewActor(c.X, 0);
		S_PlayId(source, c.Channel, Tone, 1.0f, c.Code);
		ASSERT_FALSE(Renderer.Plays.empty());
		EXPECT_EQ(Last().BasePriority, c.Base);
		// Frees the records, so that no earlier case competes with the next one.
		S_HaltAllChannels();
	}
}

TEST_F(SoundChannelsTest, VolumeIsClampedAndNothingBelowZeroPlays)
{
	// A volume of 1.5 is cut to 1.0, which reaches the renderer as 255. Without attenuation there
	// is no side to compute, hence separation -2.
	S_LocalSoundID(1, Tone, 1.5f, ATTN_NONE);
	ASSERT_EQ(Renderer.Plays.size(), 1u);
	EXPECT_EQ(Renderer.Plays[0].Volume, 255);
	EXPECT_EQ(Renderer.Plays[0].Separation, -2);
	// Zero is refused just like a negative volume, so the count of plays stays at one.
	S_LocalSoundID(2, Tone, 0.0f, ATTN_NONE);
	S_LocalSoundID(2, Tone, -1.0f, ATTN_NONE);
	EXPECT_EQ(Renderer.Plays.size(), 1u);
}

TEST_F(SoundChannelsTest, NearLimitAndSingularSounds)
{
	// With a limit of 2, the third of three sources standing within 20 units of each other gets no
	// channel.
	const int limited = Add("limited", 2);
	for (int k = 0; k < 3; ++k)
		S_PlayId(NewActor(300, k * 10), 1, limited, 1.0f, ATTN_NORM);
	EXPECT_EQ(Busy(), 2);
	// Farther than 256 units from the others it does not count.
	S_PlayId(NewActor(900, 0), 1, limited, 1.0f, ATTN_NORM);
	EXPECT_EQ(Busy(), 3);

	S_HaltAllChannels();
	const int singular = Add("singular", 4);
	// The limit of 4 is not reached and the sources are 990 units apart, so only the singular flag
	// can refuse the second sound.
	SoundTable.Records[size_t(singular)].Flags2 |= SNDF2_Singular;
	S_PlayId(NewActor(10, 0), 1, singular, 1.0f, ATTN_NORM);
	S_PlayId(NewActor(1000, 0), 1, singular, 1.0f, ATTN_NORM);
	EXPECT_EQ(Busy(), 1);
}

TEST_F(SoundChannelsTest, SameSourceSameChannelReplaces)
{
	AActor *source = NewActor(10, 0);
	S_PlayId(source, 2, Tone, 1.0f, ATTN_NORM);
	const int first = Renderer.Plays.back().Voice;
	// The same source on the same channel takes over the record it already had: the old voice is
	// stopped first, and its handle is that index plus one.
	S_PlayId(source, 2, Other, 1.0f, ATTN_NORM);
	EXPECT_EQ(Renderer.Plays.back().Voice, first);
	EXPECT_EQ(Busy(), 1);
	EXPECT_EQ(Renderer.Stops, std::vector<int>{first + 1});
	S_PlayId(source, 3, Tone, 1.0f, ATTN_NORM);
	EXPECT_EQ(Busy(), 2);
}

TEST_F(SoundChannelsTest, AutomaticChannelsCountDownThenRunOut)
{
	// Twelve records leave some free after eight sounds, so the ninth is refused for want of a
	// channel number and not of a record.
	Channels(12);
	AActor *source = NewActor(10, 0);
	std::vector<int> numbers;
	for (int k = 0; k < 9; ++k)
	{
		const size_t before = Renderer.Plays.size();
		S_PlayId(source, 0, Tone, 1.0f, ATTN_NORM);
		if (Renderer.Plays.size() > before)
			numbers.push_back(Last().ChannelNumber);
	}
	EXPECT_EQ(numbers, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
	// The automatic choice takes the highest free record.
	EXPECT_TRUE(SoundChannels.Channels[11].IsBusy());
}

TEST_F(SoundChannelsTest, RotationReplacesOnlyAWeakerSound)
{
	// With two records both are taken at 600 units. A third sound of equal strength must not push
	// one out, but an unattenuated local sound with base priority 200 does.
	Channels(2);
	S_PlayId(NewActor(600, 0), 3, Tone, 1.0f, ATTN_NORM);
	S_PlayId(NewActor(600, 10), 3, Tone, 1.0f, ATTN_NORM);
	EXPECT_EQ(Busy(), 2);
	const size_t plays = Renderer.Plays.size();
	S_PlayId(NewActor(600, 20), 3, Other, 1.0f, ATTN_NORM);
	EXPECT_EQ(Renderer.Plays.size(), plays);
	S_LocalSoundID(1, Other, 1.0f, ATTN_NONE);
	EXPECT_EQ(Renderer.Plays.size(), plays + 1);
	EXPECT_EQ(Last().BasePriority, 200);
}

TEST_F(SoundChannelsTest, SoundSlotsCompatibilityUsesOneChannelPerSource)
{
	// Under this flag the requested channels 2 and 5 both become channel 1, so the second sound
	// replaces the first. Halting channel 6 is mapped the same way and stops it.
	EffectiveCompatFlags = 32;
	AActor *source = NewActor(10, 0);
	S_PlayId(source, 2, Tone, 1.0f, ATTN_NORM);
	S_PlayId(source, 5, Other, 1.0f, ATTN_NORM);
	EXPECT_EQ(Busy(), 1);
	EXPECT_EQ(Last().ChannelNumber, 1);
	S_HaltActorSound(source, 6);
	EXPECT_EQ(Busy(), 0);
}

TEST_F(SoundChannelsTest, SilentSectorsAndPickupsPlayNothing)
{
	FSector silent{};
	silent.MoreFlags = SECF_SilentOrigin;
	AActor *muted = NewActor(10, 0);
	muted->cursector = &silent;
	S_PlayId(muted, 1, Tone, 1.0f, ATTN_NORM);
	S_PlayNamed(muted, 1, "tone", 1.0f, ATTN_NORM);
	EXPECT_TRUE(Renderer.Plays.empty());

	// With this flag a pickup sound is heard only when its source is the listener. The channel
	// argument carries the number 3 and the flags together.
	EffectiveCompatFlags = 8;
	S_PlayId(NewActor(10, 0), 3 | SNDF_PICKUP, Tone, 1.0f, ATTN_NORM);
	EXPECT_TRUE(Renderer.Plays.empty());
	S_PlayId(Listener, 3 | SNDF_PICKUP, Tone, 1.0f, ATTN_NORM);
	EXPECT_EQ(Renderer.Plays.size(), 1u);
	S_PlayId(NewActor(10, 0), 3 | SNDF_PICKUP | SNDF_UNPAUSABLE, Tone, 1.0f, ATTN_NORM);
	EffectiveCompatFlags = 0;
	S_PlayId(NewActor(10, 0), 3 | SNDF_PICKUP | SNDF_UNPAUSABLE, Tone, 1.0f, ATTN_NORM);
	EXPECT_FALSE(Renderer.Plays.back().Pausable);
}

TEST_F(SoundChannelsTest, SeparationFollowsTheSideOfTheListener)
{
	// The listener faces along positive X, so positive Y is to the left. Centre is 128, with 32
	// and 224 lying 96 to either side, and flipping turns 32 into 255 - 32 = 223.
	struct FCase
	{
		const char *Name;
		int X, Y, Code;
		bool Matrix, Flip, Surround;
		int Separation;
		float Attenuation;
	} cases[] = {
		{"left", 0, 256, ATTN_NORM, false, false, true, 32, 1.0f},
		{"right", 0, -256, ATTN_NORM, false, false, true, 224, 1.0f},
		// Straight ahead the angle wraps to just below a full turn.
		{"ahead", 256, 0, ATTN_NORM, false, false, true, 129, 1.0f},
		{"behind", -256, 0, ATTN_NORM, false, false, true, 128, 1.0f},
		{"behind with matrix", -256, 0, ATTN_NORM, true, false, true, -1, -1.0f},
		{"left flipped", 0, 256, ATTN_NORM, false, true, true, 223, 1.0f},
		{"at the listener", 0, 0, ATTN_NORM, false, false, true, 128, 1.0f},
		{"surround", 0, 256, ATTN_SURROUND, false, false, true, -1, -1.0f},
		{"surround off", 0, 256, ATTN_SURROUND, false, false, false, -2, -1.0f},
		{"no attenuation", 0, 256, ATTN_NONE, false, false, true, -2, 0.0f},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// All three settings are written for each case, because the values of the previous case
		// would otherwise remain.
		snd_matrix = c.Matrix;
		snd_flipstereo = c.Flip;
		snd_surround = c.Surround;
		S_SoundAtPosition(c.X * Unit, c.Y * Unit, 0, 1, Tone, 1.0f, c.Code);
		ASSERT_FALSE(Renderer.Plays.empty());
		EXPECT_EQ(Renderer.Plays.back().Separation, c.Separation);
		EXPECT_EQ(Last().Attenuation, c.Attenuation);
		S_HaltAllChannels();
	}
}

TEST_F(SoundChannelsTest, AudibleRangeEndsAtTheCurveLength)
{
	// The range ends at 1200 units, where nothing starts. One unit nearer the sound does start,
	// although the curve already gives volume 0 there.
	S_SoundAtPosition(1200 * Unit, 0, 0, 1, Tone, 1.0f, ATTN_NORM);
	EXPECT_TRUE(Renderer.Plays.empty());
	fixed_t origin[3] = {1199 * Unit, 0, 0};
	S_SoundAtOrigin(origin, 1, Tone, 1.0f, ATTN_NORM);
	ASSERT_EQ(Renderer.Plays.size(), 1u);
	EXPECT_EQ(Renderer.Plays[0].Volume, 0);
	// A difference beyond 32767 units must not wrap round to near.
	Listener->X = -30000 * Unit;
	S_SoundAtPosition(30000 * Unit, 0, 0, 2, Tone, 1.0f, ATTN_NORM);
	EXPECT_EQ(Renderer.Plays.size(), 1u);
	Listener->X = 0;
	// The record keeps the address of the array, so moving it to 1300 units is enough for the next
	// refresh to drop the sound.
	origin[0] = 1300 * Unit;
	S_RefreshChannels(Listener);
	EXPECT_EQ(Busy(), 0);
}

TEST_F(SoundChannelsTest, AMovingOriginIsFollowedEachFrame)
{
	fixed_t origin[3] = {256 * Unit, 0, 0};
	S_SoundAtOrigin(origin, 1, Tone, 1.0f, ATTN_NORM);
	// The source goes from straight ahead to the left at the same distance. The refresh reads the
	// array again and sends separation 32 with the curve's volume for 256 units, 231.
	origin[0] = 0;
	origin[1] = 256 * Unit;
	S_RefreshChannels(Listener);
	ASSERT_EQ(Renderer.Adjusts.size(), 1u);
	EXPECT_EQ(Renderer.Adjusts[0].Separation, 32);
	EXPECT_EQ(Renderer.Adjusts[0].Volume, 231);
	EXPECT_TRUE(S_OriginHasSound(origin, Tone));
	S_HaltOriginSound(origin, 1);
	EXPECT_FALSE(S_OriginHasSound(origin, Tone));
	// A voice that ended frees its record at the next update.
	S_SoundAtOrigin(origin, 1, Tone, 1.0f, ATTN_NORM);
	Renderer.Active.clear();
	S_RefreshChannels(Listener);
	EXPECT_EQ(Busy(), 0);
}

TEST_F(SoundChannelsTest, ReleasedActorsLeaveTheirSoundsBehind)
{
	AActor *source = NewActor(100, 0);
	AActor *heir = NewActor(200, 0);
	S_PlayId(source, 1, Tone, 1.0f, ATTN_NORM);
	S_LoopedSoundID(source, 2, Other, 1.0f, ATTN_NORM);
	// A one-shot sound plays on from a copy of the actor's last position, with both actor pointers
	// cleared. The loop is stopped, as nothing would be left to end it.
	S_ReleaseActorSounds(source);
	ASSERT_EQ(Busy(), 1);
	const FSoundChannel *left = nullptr;
	for (const FSoundChannel &channel : SoundChannels.Channels)
		if (channel.IsBusy())
			left = &channel;
	EXPECT_EQ(left->FollowActor, nullptr);
	EXPECT_EQ(left->SourceActor, nullptr);
	EXPECT_EQ(left->OwnCopy[0], 100 * Unit);
	EXPECT_FALSE(S_IsActorPlayingSound(source, 0, -1));

	S_LoopedSoundID(heir, 2, Other, 1.0f, ATTN_NORM);
	AActor *next = NewActor(300, 0);
	// Given a successor, the release passes the loop on to it instead of stopping it.
	S_ReleaseActorSounds(heir, next);
	EXPECT_TRUE(S_IsActorPlayingSound(next, 2, Other));
	EXPECT_TRUE(S_ActorHasSound(next, Other));
	EXPECT_FALSE(S_ActorHasSound(heir, Other));
}

TEST_F(SoundChannelsTest, QueriesAnswerFromTheFirstRecordOnly)
{
	AActor *source = NewActor(10, 0);
	S_PlayId(source, 1, Tone, 1.0f, ATTN_NORM);
	S_PlayId(source, 2, Other, 1.0f, ATTN_NORM);
	// Channel 0 stands for any channel, but only the first record found is compared, so Other is
	// denied although it plays on channel 2. Sound -1 matches any sound.
	EXPECT_TRUE(S_IsActorPlayingSound(source, 0, Tone));
	EXPECT_FALSE(S_IsActorPlayingSound(source, 0, Other));
	EXPECT_TRUE(S_IsActorPlayingSound(source, 2, Other));
	EXPECT_TRUE(S_IsActorPlayingSound(source, 0, -1));
	EXPECT_FALSE(S_IsActorPlayingSound(NewActor(20, 0), 0, -1));
}

TEST_F(SoundChannelsTest, BadIdsAndEndlessLinksPlayAndMatchNothing)
{
	const int self = Add("self");
	SoundTable.Records[size_t(self)].Link = uint16_t(self);
	const int a = Add("a");
	const int b = Add("b");
	SoundTable.Records[size_t(a)].Link = uint16_t(b);
	SoundTable.Records[size_t(b)].Link = uint16_t(a);
	const int alias = Add("alias");
	SoundTable.Records[size_t(alias)].Link = uint16_t(Tone);
	AActor *source = NewActor(10, 0);
	// A link to itself, a ring of two, a negative id, the empty sound, the id one past the table
	// and an id too big for 16 bits.
	for (int id : {self, a, -5, 0, int(SoundTable.Count()), 70000})
	{
		SCOPED_TRACE(id);
		S_PlayId(source, 1, id, 1.0f, ATTN_NORM);
		EXPECT_TRUE(Renderer.Plays.empty());
		EXPECT_FALSE(S_IsActorPlayingSound(source, 0, id));
	}
	S_PlayId(source, 1, alias, 1.0f, ATTN_NORM);
	ASSERT_EQ(Renderer.Plays.size(), 1u);
	// The record keeps both ids: the link's target is what plays, and the alias is what a query
	// may still ask for.
	EXPECT_EQ(Last().SoundId, Tone);
	EXPECT_EQ(Last().RequestedId, alias);
	EXPECT_TRUE(S_IsActorPlayingSound(source, 1, alias));
}

TEST_F(SoundChannelsTest, InitClampsTheChannelCount)
{
	// The count is held between 1 and 256. The first element names std::pair so that the type of
	// the braced list can be deduced.
	for (auto [asked, granted] : {std::pair{0, 1}, {-3, 1}, {300, 256}, {12, 12}})
	{
		Channels(asked);
		EXPECT_EQ(SoundChannels.Channels.size(), size_t(granted)) << asked;
	}
	EXPECT_EQ(SoundChannels.CurveLength(), RuleCurveLength);
	EXPECT_EQ(SoundChannels.Curve[160], 255);
	EXPECT_EQ(SoundChannels.Curve[1199], 0);
}
}  // namespace
