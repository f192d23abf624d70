// The level's sound set-up, the preload of the sounds a level's actors use
// and the cachesound command against a recording renderer, pausing, and the
// channel debug table on a recording screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/c_dispatch.h"
#include "core/m_error.h"
#include "core/w_wad.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/s_channels.h"
#include "sound/s_levelsound.h"
#include "sound/s_playersounds.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "tests/support/capture.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/sound/recorders.h"

namespace
{
// Runs the level's sound set-up, the preload, the cachesound command, pausing and the debug table,
// and compares the calls they make with expected lists. Renderer calls go to the Log of this
// class, while calls into definitions, sequences and music go to SoundRecorder. The fixture puts
// both in place and offers helpers that build sound records by hand, so a test controls the links
// and samples it starts with. TakeLog and TakeCalls empty their list as they return it, which lets
// a test check one step at a time. Some steps build on the state left by the step before, so their
// order matters.
class FLoggingRenderer final : public SoundRenderer
{
public:
	void SetEffectsVolume(float) override {}
	int AllocateVoices(int count) override { return count; }
	void LoadSample(FSoundInfo &entry) override
	{
		// Each call is logged, even for a sound that already has a sample, so the log shows what
		// was asked for and not what was missing.
		Log.push_back("load " + std::string(entry.Name.GetChars()));
		entry.Sample = this;
	}
	void FreeSample(FSoundInfo &entry) override
	{
		// Only a sound that holds a sample is logged, which keeps records without one out of the
		// expected lists.
		if (entry.Sample != nullptr)
			Log.push_back("free " + std::string(entry.Name.GetChars()));
		entry.Sample = nullptr;
	}
	SoundStream *OpenCallbackStream(FSoundStreamFill, int, int, int, void *) override { return nullptr; }
	SoundStream *OpenFileStream(const char *, int, int, int) override { return nullptr; }
	int PlayVoice(FSoundInfo &, int, int, int, int voice, bool, bool) override { return voice + 1; }
	void StopVoice(int handle) override { Log.push_back("stop " + std::to_string(handle)); }
	void StopAllVoices() override {}
	void PauseEffects(bool paused) override { Log.push_back(paused ? "pause" : "resume"); }
	bool IsVoiceActive(int) override { return true; }
	void AdjustVoice(int, int, int, int) override {}
	void CloseDevice() override {}
	void ReopenDevice() override {}
	bool IsOpen() override { return true; }
	void ReportStatus() override {}
	void ReportDrivers() override {}

	std::vector<std::string> Log;
};

using FLog = std::vector<std::string>;

class LevelSoundTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The globals are handed to State before they are changed, so that a test can fill them
		// freely and leave nothing behind.
		State.Hold(SoundTable).Hold(SoundChannels).Hold(PlayerSounds).Hold(LevelSound)
			.Keep(LevelState.LevelDef).Keep(GameFlow.LoadingSavegame).Hold(Game.GameState, GS_FullConsole);
		SoundRenderer *old = I_ReplaceSoundRenderer(&Renderer);
		State.OnExit([old] { I_ReplaceSoundRenderer(old); });
		S_AddSoundRecord("{ no sound }", -1);
		// Four free records; Busy fills them by index, so a test that needs more has to assign a
		// longer list first.
		SoundChannels.Channels.assign(4, FSoundChannel{});
		// The definitions, sequences and music are only recorded: the
		// table each test builds stays as it is.
		State.Hold(SoundRecorder);
		SoundRecorder.Recording = true;
	}

	// A plain sound with a sample loaded.
	uint32_t Loaded(const char *name)
	{
		const uint32_t id = S_AddSoundRecord(name, 10 + int32_t(SoundTable.Count()));
		SoundTable.Records[id].Sample = &Renderer;
		return id;
	}
	uint32_t Plain(const char *name) { return S_AddSoundRecord(name, 10 + int32_t(SoundTable.Count())); }
	// Makes a record without a lump of its own whose Link is the id of the sound to play instead.
	// The id is cut to 16 bits.
	uint32_t Alias(const char *name, uint32_t target)
	{
		const uint32_t id = S_AddSoundRecord(name, -1);
		SoundTable.Records[id].Link = uint16_t(target);
		return id;
	}
	uint32_t Random(const char *name, std::vector<uint16_t> members)
	{
		const uint32_t id = S_AddSoundRecord(name, -1);
		SoundTable.Records[id].Flags |= SNDF_Random;
		// For a random sound Link is an index into RandomLists and not a sound id. It has to be
		// taken before push_back, while the size still equals the index of the new list.
		SoundTable.Records[id].Link = uint16_t(SoundTable.RandomLists.size());
		SoundTable.RandomLists.push_back({std::move(members), uint16_t(id)});
		return id;
	}
	void Busy(size_t channel, int handle, uint32_t id, bool looping = false)
	{
		FSoundChannel &record = SoundChannels.Channels[channel];
		record.Sound = &SoundTable.Records[id];
		record.SoundId = int32_t(id);
		record.Handle = handle;
		record.Looping = looping;
		// Origin points into the record itself, so a test places the sound by writing OwnCopy. A
		// record copied elsewhere would still point at the old one, so the list must have its
		// final size before this.
		record.Origin = record.OwnCopy;
	}
	static std::string Run(const char *command)
	{
		FOutputCapture output(1);
		// The command runner wants a writable buffer, so the text is copied out of the constant
		// first.
		std::string line = command;
		C_RunCommand(line.data(), 0);
		return output.Finish();
	}
	FLog TakeLog()
	{
		FLog log;
		log.swap(Renderer.Log);
		return log;
	}

	FScopedState State;
	FLoggingRenderer Renderer;
};

// Builds a level with everything else zero. At most eight characters are copied, and strncpy adds
// no terminator to a name that fills all eight; the names used here are shorter.
FLevelDef LevelNaming(const char *soundInfo, const char *sequence = "")
{
	FLevelDef definition{};
	strncpy(definition.SoundInfo, soundInfo, 8);
	strncpy(definition.SoundSequence, sequence, 8);
	return definition;
}

TEST_F(LevelSoundTest, DefinitionsReloadOnlyWhenTheLevelNamesOthers)
{
	FLevelDef named = LevelNaming("X", "SEQ1");
	FLevelDef sameOtherSequence = LevelNaming("x", "SEQ2");
	FLevelDef none = LevelNaming("");
	struct FStep
	{
		FLevelDef *Definition;
		bool Reloads;
		const char *SoundInfo, *Sequence;
	};
	// Names are compared without regard to case, so "x" after "X" reloads nothing, yet the new
	// spelling is stored. A null level reloads even though the names before it were already empty.
	const FStep steps[] = {
		{&named, true, "X", "SEQ1"},
		{&named, false, "X", "SEQ1"},
		{&sameOtherSequence, false, "x", "SEQ2"},
		{&none, true, "", ""},
		{&none, false, "", ""},
		// No level at all: the standard table again.
		{nullptr, true, "", ""},
	};
	for (const FStep &step : steps)
	{
		// A reload rebuilds the table from the resource files, which define
		// nothing here: each step starts from the two loaded sounds again.
		SoundTable = FSoundTable{};
		S_AddSoundRecord("{ no sound }", -1);
		Loaded("a");
		Loaded("b");
		// The first record has lump -1 and gets no sample, so a reload shows up as exactly "free
		// a" and "free b".
		for (FSoundInfo &record : SoundTable.Records)
			record.Sample = record.Lump >= 0 ? &Renderer : nullptr;
		// Drops what building the table may have logged, leaving only the calls of the set-up.
		TakeLog();
		LevelState.LevelDef = step.Definition;
		S_LevelSoundSetup();
		EXPECT_EQ(TakeLog(), step.Reloads ? FLog({"free a", "free b"}) : FLog()) << step.SoundInfo;
		EXPECT_STREQ(LevelSound.SoundInfo, step.SoundInfo);
		EXPECT_STREQ(LevelSound.SoundSequence, step.Sequence);
	}
}

// Records the calls into definitions, sequences and music, with a WAD that
// holds a level's own definitions "OWNSND" and sequences "SEQ1".
class LevelSoundCallsTest : public LevelSoundTest
{
protected:
	void SetUp() override
	{
		// The base set-up has to come first, as it starts the recording and puts the globals under
		// State's care.
		LevelSoundTest::SetUp();
		const std::string wad = Dir.Write("level.wad", FWadWriter().Lump("OWNSND", "x").Lump("SEQ1", "y").Build());
		// Swallows the messages printed while the resource file is opened.
		FOutputCapture loading(1);
		FWadListNode *list = nullptr;
		W_AppendFileList(&list, wad.c_str());
		W_InitMultipleFiles(&list);
		loading.Finish();
		State.OnExit([] { Wads.Clear(); });
	}
	FLog TakeCalls()
	{
		FLog log;
		log.swap(SoundRecorder.Log);
		return log;
	}

	FTempDir Dir;
};

TEST_F(LevelSoundCallsTest, EachLevelReadsWhatChangedAndStartsItsMusic)
{
	FLevelDef own = LevelNaming("OWNSND", "SEQ1");
	// A writable array, because Music is not a pointer to constant characters.
	char run[] = "D_RUN";
	own.Music = run;
	own.MusicOrder = 1;
	FLevelDef ownNoSequence = LevelNaming("ownsnd");
	ownNoSequence.Music = run;
	FLevelDef disc = LevelNaming("");
	disc.CdTrack = 3;
	FLevelDef discWithId = LevelNaming("");
	discWithId.CdTrack = 3;
	discWithId.CdId = 0xbeef;
	char other[] = "D_X";
	discWithId.Music = other;
	struct FStep
	{
		FLevelDef *Definition;
		bool MusicStarts, Savegame;
		FLog Calls;
	};
	// Each step is judged against the names stored by the one before. The second repeats the first
	// level and so only starts music, and the third spells OWNSND in small letters, which counts
	// as the same definitions.
	const FStep steps[] = {
		{&own, false, false,
			{"load definitions", "level definitions", "sequences and level's", "music D_RUN 1 looping"}},
		{&own, false, false, {"music D_RUN 1 looping"}},
		// Only the sequences changed.
		{&ownNoSequence, false, false, {"sequences", "music D_RUN 0 looping"}},
		// No level definitions any more: the standard table again; the
		// disc's track plays.
		{&disc, true, false, {"load definitions", "sequences", "music ,CD,3 0 looping"}},
		// The track does not play: the level's music instead.
		{&discWithId, false, false, {"music ,CD,3,beef 0 looping", "music D_X 0 looping"}},
		// A savegame brings its own music.
		{&discWithId, false, true, {}},
	};
	for (const FStep &step : steps)
	{
		LevelState.LevelDef = step.Definition;
		// Decides what the recorder answers when asked to start music. On false the set-up goes on
		// from the disc track to the level's own music; on true it stops there.
		SoundRecorder.MusicStarts = step.MusicStarts;
		GameFlow.LoadingSavegame = step.Savegame;
		S_LevelSoundSetup();
		EXPECT_EQ(TakeCalls(), step.Calls) << step.Definition->SoundInfo << " " << step.Definition->CdId;
	}
}

TEST_F(LevelSoundCallsTest, AScriptErrorInTheLevelsDefinitionsLeavesAWorkingTable)
{
	// Present and hashed before the failure, to show that the error does not cost the sounds that
	// were already there.
	Plain("early");
	S_RebuildSoundHash();
	// Stands in for reading the level's definitions: it adds a sound and a player class, then
	// fails as a script with bad syntax would, with the table half changed.
	SoundRecorder.LevelSndInfo = [](int) {
		S_AddSoundRecord("late", 20);
		S_PlayerClassIndex("player");
		I_RaiseError("Script error, \"OWNSND\" line 2:\nBad syntax.\n");
	};
	FLevelDef own = LevelNaming("OWNSND");
	LevelState.LevelDef = &own;
	// The error reaches the caller, but the name hash and the player sounds are put in order
	// first, so both "early" and "late" can be found by name.
	EXPECT_THROW(S_LevelSoundSetup(), CRecoverableError);
	EXPECT_NE(S_SoundIdOf("late"), 0u);
	EXPECT_NE(S_SoundIdOf("early"), 0u);
	EXPECT_TRUE(PlayerSounds.Sorted);
	EXPECT_EQ(PlayerSounds.DefaultClass, 0);
	// The name is stored only after a successful read. Were it kept here, the next set-up would
	// take the definitions for loaded and skip them.
	EXPECT_STREQ(LevelSound.SoundInfo, "");
	// The same level again reads its definitions again.
	TakeCalls();
	SoundRecorder.LevelSndInfo = nullptr;
	S_LevelSoundSetup();
	// The level names no music, so the empty name leaves two spaces in the last entry.
	EXPECT_EQ(TakeCalls(), FLog({"load definitions", "level definitions", "sequences", "music  0 looping"}));
}

using SoundPauseTest = LevelSoundCallsTest;

TEST_F(SoundPauseTest, MusicPausesUnlessOnlyEffectsAre)
{
	SoundRecorder.SongPlaying = true;
	// True spares the music: the renderer pauses its effects and the song is not touched.
	S_PauseAudio(true);
	EXPECT_EQ(TakeCalls(), FLog());
	EXPECT_EQ(TakeLog(), FLog({"pause"}));
	// The effects are already paused, so only the song is new. The second call finds both paused
	// and does nothing.
	S_PauseAudio(false);
	S_PauseAudio(false);
	EXPECT_EQ(TakeCalls(), FLog({"song paused"}));
	EXPECT_EQ(TakeLog(), FLog());
	// One resume undoes both kinds of pause, and the repeated call has nothing left to resume.
	S_ResumeAudio();
	S_ResumeAudio();
	EXPECT_EQ(TakeCalls(), FLog({"song resumed"}));
	EXPECT_EQ(TakeLog(), FLog({"resume"}));
}

TEST_F(LevelSoundTest, SetUpStopsEveryChannelAndClearsPausing)
{
	// This sound has no sample, so nothing is freed and the log holds only the two stops.
	const uint32_t a = Plain("a");
	Busy(1, 7, a);
	Busy(3, 9, a, true);
	SoundChannels.EffectsPaused = true;
	SoundChannels.MusicPaused = true;
	FLevelDef level = LevelNaming("");
	LevelState.LevelDef = &level;
	S_LevelSoundSetup();
	// The handles 7 and 9 come in the order of the records, and the loop is stopped like the other
	// sound.
	EXPECT_EQ(TakeLog(), FLog({"stop 7", "stop 9"}));
	for (const FSoundChannel &channel : SoundChannels.Channels)
		EXPECT_FALSE(channel.IsBusy());
	EXPECT_FALSE(SoundChannels.EffectsPaused);
	EXPECT_FALSE(SoundChannels.MusicPaused);
}

TEST_F(LevelSoundTest, PreloadLoadsWhatActorsUseAndFreesTheRest)
{
	const uint32_t see = Plain("see");
	Loaded("unused");
	// The actor will name the alias, but the sample has to be loaded for the sound it leads to.
	const uint32_t alias = Alias("alias", see);
	const uint32_t m1 = Plain("m1");
	const uint32_t m2 = Plain("m2");
	const uint32_t group = Random("group", {uint16_t(m1), uint16_t(m2)});
	Loaded("kept");
	const uint32_t player = S_AddSoundRecord("*pain", -1);
	// A player sound has no lump, and which sound it means depends on the player, so the preload
	// is expected to ask for nothing here.
	SoundTable.Records[player].Flags |= SNDF_PlayerSound;
	SoundTable.Records[player].Link = 0;
	SoundTable.Records[alias].Sample = nullptr;

	// Constructing the actor is enough for the preload to find it; it is not passed to the call
	// below.
	AActor *actor = new AActor();
	State.OnExit([actor] { delete actor; });
	actor->seesound = uint16_t(alias);
	actor->painsound = uint16_t(group);
	actor->deathsound = uint16_t(player);
	actor->activesound = 9999;  // outside the table: skipped
	AActor *other = new AActor();
	State.OnExit([other] { delete other; });
	other->usesound = uint16_t(S_FindSoundLinear("kept"));

	S_LoadLevelSounds();
	// Loads come in table order, with both members of the random group, and frees follow after the
	// last load: "unused" stands before "m1" in the table but is logged at the end.
	EXPECT_EQ(TakeLog(), FLog({"load see", "load m1", "load m2", "load kept", "free unused"}));
	EXPECT_NE(SoundTable.Records[see].Flags2 & SNDF2_Used, 0);

	// Without a renderer the preload has to return without calling one.
	I_ReplaceSoundRenderer(nullptr);
	S_LoadLevelSounds();
	I_ReplaceSoundRenderer(&Renderer);
	EXPECT_EQ(TakeLog(), FLog());
}

TEST_F(LevelSoundTest, CacheSoundLoadsNamedSoundsAndEndsCycles)
{
	const uint32_t plain = Plain("plain");
	// The target's id is not known yet, so the link starts as 0 and is set once loop/b exists,
	// closing the ring.
	const uint32_t loopA = Alias("loop/a", 0);
	const uint32_t loopB = Alias("loop/b", loopA);
	SoundTable.Records[loopA].Link = uint16_t(loopB);
	// Two random groups naming each other, and one naming itself.
	const uint32_t first = Random("first", {});
	const uint32_t second = Random("second", {uint16_t(first), uint16_t(plain)});
	SoundTable.RandomLists[SoundTable.Records[first].Link].Members = {uint16_t(second)};
	// The 0 only holds the place of the group's own id, which is known after the record has been
	// added.
	const uint32_t self = Random("self", {0, uint16_t(plain)});
	SoundTable.RandomLists[SoundTable.Records[self].Link].Members[0] = uint16_t(self);
	// The command looks sounds up by name, and records added by hand are not found until the hash
	// is rebuilt.
	S_RebuildSoundHash();

	// A ring of aliases leads to no sound and an unknown name is skipped; neither prints a
	// message.
	EXPECT_EQ(Run("cachesound loop/a nosuch"), "");
	EXPECT_EQ(TakeLog(), FLog());
	// The path goes from first to second, which names first again and then plain. The visit to
	// first must end there, so plain is loaded exactly once.
	Run("cachesound first");
	EXPECT_EQ(TakeLog(), FLog({"load plain"}));
	Run("cachesound self");
	EXPECT_EQ(TakeLog(), FLog({"load plain"}));
	EXPECT_EQ(Run("cachesound"), "Usage: cachesound <sound> ...\n");
}

TEST(SoundPause, EffectsPauseOnceAndResumeOnce)
{
	FScopedState state;
	state.Hold(SoundChannels);
	FLoggingRenderer renderer;
	SoundRenderer *old = I_ReplaceSoundRenderer(&renderer);
	state.OnExit([old] { I_ReplaceSoundRenderer(old); });
	S_PauseAudio(true);
	// The effects were paused by the call before, so the renderer must not hear a second "pause".
	S_PauseAudio(false);
	EXPECT_TRUE(SoundChannels.EffectsPaused);
	S_ResumeAudio();
	S_ResumeAudio();
	EXPECT_EQ(renderer.Log, FLog({"pause", "resume"}));
	EXPECT_FALSE(SoundChannels.EffectsPaused);

	// Without a renderer nothing is paused that would need resuming.
	I_ReplaceSoundRenderer(nullptr);
	S_PauseAudio(false);
	// If the flag were set here, a renderer put in later would be resumed without having been
	// paused.
	EXPECT_FALSE(SoundChannels.EffectsPaused);
}

using SoundDebugTest = LevelSoundTest;

TEST_F(SoundDebugTest, TableShowsEveryChannelThatFitsAboveTheBottom)
{
	FTempDir dir;
	// The sounds need real lumps because the table prints the lump's name, DSHUM, and not the
	// sound's name, hum.
	const std::string wad = dir.Write("s.wad", FWadWriter().Lump("DSHUM", "\x03").Lump("DSPOP", "\x03").Build());
	FOutputCapture loading(1);
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, wad.c_str());
	W_InitMultipleFiles(&list);
	loading.Finish();
	State.OnExit([] { Wads.Clear(); });

	// With rows 8 pixels high and the first at 32, this screen has room for the title, the header
	// and two channels.
	FRecordingScreen screen(320, 80);
	FTestFont font;
	screen.Font = &font;
	State.Keep(ScreenFrameBuffer).Keep(CleanYfac).Keep(ViewBorderRefreshCount).Keep(G_Players[0].viewTarget)
		.Keep(Game.ConsolePlayerNumber);
	ScreenFrameBuffer = &screen;
	CleanYfac = 1;
	ViewBorderRefreshCount = 0;
	Game.ConsolePlayerNumber = 0;
	AActor *camera = new AActor();
	State.OnExit([camera] { delete camera; });
	camera->X = 10 * FRACUNIT;
	camera->Y = 0;
	G_Players[0].viewTarget = camera;

	const uint32_t hum = S_AddSoundRecord("hum", W_FindLumpNum("DSHUM"));
	const uint32_t pop = S_AddSoundRecord("pop", W_FindLumpNum("DSPOP"));
	SoundChannels.Channels.assign(6, FSoundChannel{});
	Busy(0, 1, hum, true);
	// The whole part is rounded down, not towards zero, so -30.5 is shown as -31.
	SoundChannels.Channels[0].OwnCopy[0] = -(FRACUNIT / 2) - 30 * FRACUNIT;  // -30.5
	SoundChannels.Channels[0].OwnCopy[1] = 40 * FRACUNIT;
	SoundChannels.Channels[0].Attenuation = 1;
	SoundChannels.Channels[0].Volume = 0.5f;
	SoundChannels.Channels[0].Priority = 12;
	Busy(2, 3, pop);
	SoundChannels.Channels[2].Attenuation = 0;  // no position: the camera's
	SoundChannels.Channels[2].Volume = 1;

	S_DrawChannelList();
	EXPECT_EQ(TextOnRow(screen, font, 32), "*** SOUND DEBUG INFO ***");
	EXPECT_EQ(TextOnRow(screen, font, 40), "namexyvolpridistchan");
	// dx 40.5, dy 40: 80.5 - 20 = 60 map units.
	EXPECT_EQ(TextOnRow(screen, font, 48), "DSHUM-31400.512600");
	// A free record still gets its row, shown as dashes, so the rows keep matching the channel
	// numbers.
	EXPECT_EQ(TextOnRow(screen, font, 56), "------");
	// Row 64 is at the 16-pixel stop of an 80-pixel screen: not drawn.
	EXPECT_EQ(TextOnRow(screen, font, 64), "");
	const std::vector<FDrawnGlyph> glyphs = DrawnGlyphs(screen, font);
	struct FColumn
	{
		int Y, X, Color;
	};
	const FColumn columns[] = {
		{32, 0, CR_Yellow}, {40, 0, CR_Gold}, {40, 70, CR_Gold}, {40, 280, CR_Gold},
		{48, 0, CR_Brown}, {48, 70, CR_Brown}, {48, 120, CR_Brown}, {48, 170, CR_Brown}, {48, 200, CR_Brown},
		{48, 240, CR_Brown}, {48, 280, CR_Brown}, {56, 0, CR_Gray},
	};
	for (const FColumn &column : columns)
	{
		// Without this flag a column with no glyph at its position would pass, as the colour check
		// inside the loop would not run.
		bool found = false;
		for (const FDrawnGlyph &glyph : glyphs)
			if (glyph.X == column.X && glyph.Y == column.Y)
			{
				found = true;
				EXPECT_EQ(glyph.Color, column.Color) << column.X << "," << column.Y;
			}
		EXPECT_TRUE(found) << column.X << "," << column.Y;
	}
	// Drawing the table has to ask for the view border to be redrawn, since the text may lie over
	// it.
	EXPECT_GT(ViewBorderRefreshCount, 0);

	// A taller screen shows the pop channel at the camera, distance 0.
	FRecordingScreen tall(320, 200);
	tall.Font = &font;
	ScreenFrameBuffer = &tall;
	S_DrawChannelList();
	// Read as x 10 and y 0 from the camera, volume 1, priority 0, distance 0, channel 2.
	EXPECT_EQ(TextOnRow(tall, font, 64), "DSPOP1001002");
	// The sixth and last record is at 48 + 5 * 8 = 88, so the row after it stays empty although
	// the screen has room.
	EXPECT_EQ(TextOnRow(tall, font, 88), "------");
	EXPECT_EQ(TextOnRow(tall, font, 96), "");
}
}  // namespace
