// The music front end, the song factory and the song classes over a renderer
// without a device and recording synthesizer calls: what S_SwitchMusic makes,
// stops and seeks; which id makes which song; the MIDI bytes the synthesizer
// is handed; the fill callback's silence and status; the volume path; the
// music commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/farchive.h"
#include "core/fcompressedfile.h"
#include "core/m_argv.h"
#include "core/stringtable.h"
#include "core/w_wad.h"
#include "game/d_bytestream.h"
#include "game/d_gameprofile.h"
#include "game/d_netcmd.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "maps/p_saveg.h"
#include "sound/music/i_music.h"
#include "sound/music/i_musicsongs.h"
#include "sound/music/i_musinfo.h"
#include "sound/music/i_playlist.h"
#include "sound/music/i_sdlsound.h"
#include "sound/music/mus2midi.h"
#include "sound/opl/opl_mus.h"
#include "sound/s_channels.h"
#include "sound/s_levelsound.h"
#include "sound/s_music.h"
#include "sound/s_sound.h"
#include "tests/sound/music/cdrecorder.h"
#include "tests/support/capture.h"
#include "tests/support/muswriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

// Tests change these three settings, so SetUp copies their values and gives them back on exit.
EXTERN_CVAR(Float, snd_musicvolume)
EXTERN_CVAR(Float, timidity_mastervolume)
EXTERN_CVAR(Int, timidity_frequency)

namespace
{
// A score: instrument 5 on channel 0, then a note; and a small MIDI file.
const std::string MusScore = BuildMus(FMusScore(std::string("\x40\x00\x05\x90\xBC\x64\x23\x00\x3C\x60", 10)));
// The explicit length of 26 is needed because the literal holds zero bytes, at which a plain
// conversion would stop. It counts a 14-byte header, 8 bytes of track id and length, and the 4
// bytes of a delay and the end-of-track event.
const std::string MidiFile = std::string("MThd\0\0\0\6\0\0\0\1\0\x46MTrk\0\0\0\4\0\xFF\x2F\0", 26);

// Turns text into the byte type the recorder stores, so that expected data compares directly with
// what was handed over.
std::vector<uint8_t> Bytes(const std::string &text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

// The synthesizer calls, recorded: what each song was handed and how much a
// render produces.
struct FSynthRecorder
{
	// One full copy for each block opened, so that a test can compare the bytes after the song
	// that supplied them is gone.
	std::vector<std::vector<uint8_t>> Handed;
	// Calls in the order they came. Opening and rendering leave no entry here: Handed and
	// NextRender show those.
	std::vector<std::string> Log;
	bool MakesSongs = true;
	// Bytes each render produces, in turn; 0 once the list is used up.
	std::vector<int> Renders;
	// Index of the next entry of Renders. Tests that set Renders put this back to 0, and one reads
	// it to show that no render took place.
	size_t NextRender = 0;
};
// The recording functions receive only the synthesizer's own arguments, so they share this one
// recorder. SetUp replaces it for each test, and some tests replace it again between cases.
FSynthRecorder Synth;
// Only the addresses matter: they serve as non-null handles for a stream and a song. No recording
// function reads through them, and the real synthesizer must never be given them.
char StreamTag, SongTag;

FSynthStream *RecordOpen(const void *block, size_t size, bool)
{
	const uint8_t *bytes = static_cast<const uint8_t *>(block);
	Synth.Handed.emplace_back(bytes, bytes + size);
	return reinterpret_cast<FSynthStream *>(&StreamTag);
}
void RecordClose(FSynthStream *) { Synth.Log.push_back("close"); }
FSynthSong *RecordLoad(FSynthStream *, const FSynthOptions &options)
{
	// The entry lists rate, format, channels and buffer samples in that order, which the expected
	// "load" text has to follow.
	Synth.Log.push_back("load " + std::to_string(options.Rate) + " " + std::to_string(options.Format) + " " +
		std::to_string(options.Channels) + " " + std::to_string(options.BufferSamples));
	// Null plays the part of a synthesizer that cannot make a song of the data.
	return Synth.MakesSongs ? reinterpret_cast<FSynthSong *>(&SongTag) : nullptr;
}
void RecordStart(FSynthSong *) { Synth.Log.push_back("start"); }
// Renders the smaller of the request and the next planned amount. With Renders {10, 20} and a
// 64-byte buffer the first call makes 10 bytes, the second 20 and later ones 0. Bytes past the
// returned count stay untouched, so silence there has to come from the caller.
int RecordRender(FSynthSong *, void *buffer, int bytes)
{
	const int made = Synth.NextRender < Synth.Renders.size() ? std::min(bytes, Synth.Renders[Synth.NextRender++]) : 0;
	// The value differs from both the zeros of silence and the 0xAA that tests fill buffers with
	// beforehand, so each byte shows who wrote it.
	memset(buffer, 0x55, size_t(made));
	return made;
}
void RecordFree(FSynthSong *) { Synth.Log.push_back("free"); }
// The entries are positional and must keep the order of the members of FSynthCalls.
const FSynthCalls RecordingCalls = {RecordOpen, RecordClose, RecordLoad, RecordStart, RecordRender, RecordFree};

// A song the front end is given directly: it logs its calls and seeks as told.
struct FFakeSong final : MusInfo
{
	// The log is held by reference and written to even by the destructor, so it must outlive the
	// song.
	explicit FFakeSong(std::vector<std::string> &log, bool seeks = true) : Log(log), Seeks(seeks) {}
	~FFakeSong() override { Log.push_back("deleted"); }
	void SetVolume(float volume) override { Log.push_back("volume " + std::to_string(volume)); }
	bool Play(bool) override
	{
		// Playing leaves no log entry; expected logs list only pauses, resumes, stops, seeks,
		// volumes and deletion.
		SetStatus(MUS_Playing);
		return true;
	}
	void Pause() override
	{
		Log.push_back("pause");
		SetStatus(MUS_Paused);
	}
	void Resume() override
	{
		Log.push_back("resume");
		SetStatus(MUS_Playing);
	}
	void Stop() override
	{
		Log.push_back("stop");
		SetStatus(MUS_Stopped);
	}
	// A paused song still counts as playing; only a stopped one does not.
	bool IsPlaying() override { return GetStatus() != MUS_Stopped; }
	bool IsValid() override { return true; }
	bool JumpToOrder(int order) override
	{
		Log.push_back("seek " + std::to_string(order));
		// The attempt is logged even when it is refused, so a test can tell a refused seek from
		// one never made.
		return Seeks;
	}
	std::vector<std::string> &Log;
	bool Seeks;
};

// Gives each test a renderer without a device, the recording synthesizer calls and two small
// archives. Shared front end state is saved first and restored afterwards. Members are destroyed
// in reverse order, so State goes before Dir, whose directory holds the loaded files.
class MusicTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The volume and clamping tests assign to settings and expect the effect at once, which
		// needs the settings' callbacks to run.
		C_EnableCVarCallbacks();
		State.Hold(MusicFrontEnd).Hold(MusicLayer, FMusicLayer{}).Keep(SoundChannels.MusicPaused).Keep(SoundChannels.EffectsPaused);
		// The full console is not a level, so by default "*" finds no level music. Tests that need
		// a level set the state themselves.
		State.Hold(Game.GameState, int(GS_FullConsole)).Keep(LevelState.Music).Keep(LevelState.MusicOrder);
		State.Keep(GameProfile.Flags);
		const float volume = snd_musicvolume, master = timidity_mastervolume;
		const int frequency = timidity_frequency;
		// The values are captured by copy, because by the time this runs the settings hold
		// whatever the test left in them.
		State.OnExit([volume, master, frequency] {
			snd_musicvolume = volume;
			timidity_mastervolume = master;
			timidity_frequency = frequency;
		});
		State.OnExit([] { Wads.Clear(); });
		MusicLayer.MusicOff = false;
		SoundChannels.MusicPaused = false;
		Synth = FSynthRecorder();
		// The earlier calls are kept for TearDown and for the test that runs the real synthesizer.
		OldSynth = I_SetSynthCalls(RecordingCalls);
		// The rate given here is the 22050 that turns up in the recorded "load" entry.
		Renderer = std::make_unique<SdlSoundRenderer>(false, 22050);
		OldRenderer = I_ReplaceSoundRenderer(Renderer.get());
		// The lumps cover a playable score, a playable MIDI file and three kinds of unusable data:
		// none at all, an unknown id, and a score without its last three bytes. The pk3 adds
		// members reached through short or full names.
		LoadFiles({Dir.Write("m.wad", FWadWriter()
			.Lump("QMUS", MusScore)
			.Lump("QMID", MidiFile)
			.Lump("QEMPTY")
			.Lump("QJUNK", "JUNKJUNK")
			.Lump("QCUT", MusScore.substr(0, MusScore.size() - 3))
			.Build()),
			Dir.Write("m.pk3", Package())});
	}

	// The order matters. A song owns a stream in the renderer, so it has to go while the renderer
	// still exists, and the renderer must no longer be the current one when it is destroyed. The
	// synthesizer calls change back last, so that a handle made by the recorder is also freed by
	// it.
	void TearDown() override
	{
		S_EndPlaylist();
		S_HaltMusic(true);
		I_ReplaceSoundRenderer(OldRenderer);
		Renderer.reset();
		I_SetSynthCalls(OldSynth);
	}

	// Holds one stored and one deflated member, so both ways of reading a pk3 are used. The short
	// names the tests ask for, such as QSTORED, come from the file names without folder and
	// extension.
	static std::string Package()
	{
		FZipWriter zip;
		zip.Add("music/qstored.mid", MidiFile);
		zip.Add("music/qpacked.mus", MusScore, FZipWriter::Deflated);
		return zip.Build();
	}

	void LoadFiles(const std::vector<std::string> &paths)
	{
		// Keeps the messages printed while loading out of the test's own output.
		FOutputCapture loading(1);
		FWadListNode *list = nullptr;
		for (const std::string &path : paths)
			W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
		loading.Finish();
	}

	// Makes a fake song the current one under the name.
	FFakeSong *GiveFakeSong(const char *name, int order, bool seeks = true)
	{
		// The front end owns the song and deletes it on stopping, so the returned pointer must not
		// be used after a halt or a successful change.
		auto *song = new FFakeSong(SongLog, seeks);
		// Set directly instead of through Play, since the front end never started this song
		// itself.
		song->SetStatus(MUS_Playing);
		MusicFrontEnd.CurrentSong = song;
		MusicFrontEnd.CurrentName = name;
		MusicFrontEnd.CurrentOrder = order;
		return song;
	}

	// The first stream in the renderer's list, which is the current song's because tests keep one
	// song at a time. Null when no song has a stream.
	SdlSoundStream *CurrentStream() { return Renderer->Streams; }

	FTempDir Dir;
	FScopedState State;
	std::unique_ptr<SdlSoundRenderer> Renderer;
	SoundRenderer *OldRenderer = nullptr;
	FSynthCalls OldSynth{};
	std::vector<std::string> SongLog;
};

// Each case with a current song starts from a fake one at order 2, then asks for another name or
// order. The checks cover the result, the front end's fields and the calls the old song received.
TEST_F(MusicTest, SwitchingMakesStopsAndSeeksSongs)
{
	struct FCase
	{
		const char *What;
		const char *Current;  // a fake song's name, or null for none
		bool Seeks;
		const char *Name;
		int Order;
		bool Result;
		const char *NameAfter;  // "" when no music plays
		int OrderAfter;         // kept when the music stops, for resuming
		std::vector<std::string> SongLog;
	};
	// Asking for the same name, in any letter case, seeks instead of making a new song: from order
	// 2 to 4 the log holds only "seek 4". When the song refuses, the order falls back to 0. A name
	// that is not found leaves the old song playing, but a lump that is found and cannot be played
	// has already stopped it.
	const FCase cases[] = {
		{"same name, other order", "QMUS", true, "qmus", 4, true, "QMUS", 4, {"seek 4"}},
		{"seek refused", "QMUS", false, "QMUS", 4, true, "QMUS", 0, {"seek 4"}},
		{"same name and order", "QMUS", true, "QMUS", 2, true, "QMUS", 2, {}},
		{"a new lump", "QMUS", true, "QMID", 0, true, "QMID", 0, {"stop", "deleted"}},
		{"a stored pk3 member", nullptr, true, "QSTORED", 0, true, "QSTORED", 0, {}},
		{"a deflated pk3 member", nullptr, true, "QPACKED", 0, true, "QPACKED", 0, {}},
		{"a full lump name", nullptr, true, "music/qstored.mid", 0, true, "music/qstored.mid", 0, {}},
		{"null", "QMUS", true, nullptr, 0, false, "", 2, {"stop", "deleted"}},
		{"empty", "QMUS", true, "", 0, false, "", 2, {"stop", "deleted"}},
		{"* outside a level", "QMUS", true, "*", 0, false, "", 2, {"stop", "deleted"}},
		{"not found", "QMUS", true, "QNOSUCH", 0, false, "QMUS", 2, {}},
		{"an empty lump", "QMUS", true, "QEMPTY", 0, false, "", 2, {"stop", "deleted"}},
		{"unknown data", "QMUS", true, "QJUNK", 0, false, "", 2, {"stop", "deleted"}},
		{"a score cut off", "QMUS", true, "QCUT", 0, false, "", 2, {"stop", "deleted"}},
		{"a CD track", "QMUS", true, ",CD,3,1a2b", 0, false, "", 2, {"stop", "deleted"}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		// Halting at the end of the previous case logged entries that do not belong to this one.
		SongLog.clear();
		if (c.Current != nullptr)
			GiveFakeSong(c.Current, 2, c.Seeks);
		FOutputCapture output(1);
		EXPECT_EQ(S_SwitchMusic(c.Name, c.Order, true, false), c.Result);
		const std::string text = output.Finish();
		EXPECT_EQ(MusicFrontEnd.CurrentName, c.NameAfter);
		EXPECT_EQ(MusicFrontEnd.CurrentOrder, c.OrderAfter);
		// The name and the song go together: there is no song exactly when the name is empty.
		EXPECT_EQ(MusicFrontEnd.CurrentSong == nullptr, c.NameAfter[0] == '\0');
		// Unusable data fails without the "not found" text; only a name without a lump prints it.
		EXPECT_EQ(text.find("not found") != std::string::npos, std::string(c.What) == "not found") << text;
		// Compared before the halt below, which would add "stop" and "deleted" for a fake song
		// that is still playing.
		EXPECT_EQ(SongLog, c.SongLog);
		S_HaltMusic(true);
	}
}

TEST_F(MusicTest, LevelMusicStandsForTheStarInALevel)
{
	// Both states count as being in a level, so each must resolve the star.
	for (int state : {int(GS_Level), int(GS_TitleLevel)})
	{
		Game.GameState = state;
		LevelState.Music = "QMID";
		LevelState.MusicOrder = 0;
		EXPECT_TRUE(S_SwitchMusic("*", 5, true, false));
		EXPECT_EQ(MusicFrontEnd.CurrentName, "QMID");
		LevelState.Music = nullptr;
		// A level without music of its own turns the star into a request for silence: the call
		// returns false and the song from before is stopped.
		EXPECT_FALSE(S_SwitchMusic("*", 0, true, false));
		EXPECT_EQ(MusicFrontEnd.CurrentSong, nullptr);
	}
}

TEST_F(MusicTest, APlaylistRefusesAllButForcedChanges)
{
	GiveFakeSong("QMUS", 0);
	// The front end takes ownership; ending the playlist clears its pointer.
	MusicFrontEnd.Playlist = new FMusicPlaylist;
	EXPECT_FALSE(S_SwitchMusic("QMID", 0, true, false));
	// An unforced halt is refused as well, so the song that was playing stays.
	S_HaltMusic(false);
	EXPECT_EQ(MusicFrontEnd.CurrentName, "QMUS");
	// The last argument forces the change past the playlist.
	EXPECT_TRUE(S_SwitchMusic("QMID", 0, true, true));
	EXPECT_EQ(MusicFrontEnd.CurrentName, "QMID");
	// changemus ends the playlist first.
	C_RunCommand("changemus QMUS", 0);
	EXPECT_EQ(MusicFrontEnd.Playlist, nullptr);
	EXPECT_EQ(MusicFrontEnd.CurrentName, "QMUS");
	MusicFrontEnd.Playlist = new FMusicPlaylist;
	C_RunCommand("stopmus", 0);
	EXPECT_EQ(MusicFrontEnd.Playlist, nullptr);
	EXPECT_EQ(MusicFrontEnd.CurrentSong, nullptr);
}

TEST_F(MusicTest, HaltAndResumeBringBackTheLastSong)
{
	// Started without looping, so the later check shows that resuming brings back the looping
	// choice along with the name.
	ASSERT_TRUE(S_SwitchMusic("QMUS", 0, false, false));
	S_HaltMusic(false);
	EXPECT_EQ(MusicFrontEnd.CurrentSong, nullptr);
	EXPECT_EQ(MusicFrontEnd.LastName, "QMUS");
	// Resuming uses up the remembered name, which is why LastName is empty afterwards.
	S_ResumeLastMusic();
	EXPECT_EQ(MusicFrontEnd.CurrentName, "QMUS");
	EXPECT_FALSE(MusicFrontEnd.CurrentLooping);
	EXPECT_TRUE(MusicFrontEnd.LastName.empty());
	char *name = nullptr;
	EXPECT_EQ(S_GetMusicState(&name), 0);
	EXPECT_STREQ(name, "QMUS");
	// The name comes back as an array the caller has to delete, even when no music plays.
	delete[] name;
	S_HaltMusic(true);
	EXPECT_EQ(S_GetMusicState(&name), 0);
	EXPECT_STREQ(name, "");
	delete[] name;

	// A paused song is resumed before it stops, and the pause is over.
	GiveFakeSong("QFAKE", 0)->Pause();
	// The front end's own flag has to be set by hand here, because the song was paused directly
	// and not through S_PauseAudio.
	SoundChannels.MusicPaused = true;
	SongLog.clear();
	S_HaltMusic(true);
	EXPECT_EQ(SongLog, (std::vector<std::string>{"resume", "stop", "deleted"}));
	EXPECT_FALSE(SoundChannels.MusicPaused);
}

TEST_F(MusicTest, OnlyTheLocalUserNamesFiles)
{
	const std::string path = Dir.Write("song.mid", MidiFile);
	FOutputCapture output(1);
	// The file exists and is playable, so the refusal comes from its being a path and not a lump
	// name.
	EXPECT_FALSE(S_SwitchMusic(path.c_str(), 0, true, false));
	EXPECT_FALSE(S_SwitchMusic("/dev/zero", 0, true, false));
	const std::string text = output.Finish();
	EXPECT_NE(text.find("Music \"" + path + "\" not found\n"), std::string::npos) << text;
	EXPECT_NE(text.find("Music \"/dev/zero\" not found\n"), std::string::npos) << text;
	C_RunCommand(("changemus " + path).c_str(), 0);
	EXPECT_EQ(MusicFrontEnd.CurrentName, path);
	// Exactly one block was handed over, which shows that the refused requests above never reached
	// the synthesizer.
	ASSERT_EQ(Synth.Handed.size(), 1u);
	EXPECT_EQ(Synth.Handed[0], Bytes(MidiFile));
	// A device is not a music file, even for the local user.
	FOutputCapture refused(1);
	// This device delivers bytes without end, so reading it whole would never finish. The refusal
	// also leaves the song from before playing.
	C_RunCommand("changemus /dev/zero", 0);
	EXPECT_NE(refused.Finish().find("not found"), std::string::npos);
	EXPECT_EQ(MusicFrontEnd.CurrentName, path);
}

TEST_F(MusicTest, ANetCommandNamesOnlyLumps)
{
	struct FCase
	{
		const char *Name;
		const char *Playing;
	};
	for (const FCase &c : {FCase{"/etc/hostname", ""}, FCase{"qmid", "qmid"}})
	{
		SCOPED_TRACE(c.Name);
		// The appended zero ends the name inside the payload and is counted in its size.
		const std::string payload = std::string(c.Name) + '\0';
		FByteReader reader(reinterpret_cast<const uint8_t *>(payload.data()), payload.size());
		FOutputCapture output(1);
		D_ExecuteNetCommand(NCMD_MUSIC, reader, 0);
		const std::string text = output.Finish();
		EXPECT_EQ(text.find("not found") != std::string::npos, c.Playing[0] == '\0') << text;
		// A lump is found whatever the letter case, and the front end keeps the name as it was
		// sent.
		EXPECT_EQ(MusicFrontEnd.CurrentName, c.Playing);
	}
}

TEST_F(MusicTest, TheFactoryTellsDataApartByItsId)
{
	struct FCase
	{
		const char *What;
		std::string Data;
		bool Song;
		const char *Printed;
		bool Opl = false;  // a raw OPL capture's song
	};
	// Data of at least this size without a known id is offered to the module player and then the
	// stream player, whose lines the output shows. Smaller unknown data is given up without trying
	// either.
	const std::string large(MinTrackerBytes, 'x');
	const FCase cases[] = {
		{"MUS", MusScore, true, ""},
		{"MIDI", MidiFile, true, ""},
		{"short", "MUS", false, ""},
		{"raw OPL capture", "RAWADATA" + std::string(8, '\0'), true, "", true},
		{"ADLIB capture", std::string("ADLIB\x01", 6) + std::string(8, '\0'), true, "", true},
		{"CD audio in memory", "RIFF\0\0\0\0CDDAfmt " + std::string(20, '\0'), false, ""},
		{"small unknown data", "JUNKJUNK", false, ""},
		{"large unknown data", large, false, "MOD\nStream\n"},
		{"large FLAC data", "fLaC" + large, false, "MOD\nStream\n"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		FOutputCapture output(1);
		MusInfo *song = I_CreateSong(nullptr, reinterpret_cast<const uint8_t *>(c.Data.data()), SongDataInMemory,
			int(c.Data.size()));
		EXPECT_EQ(output.Finish(), c.Printed);
		EXPECT_EQ(song != nullptr, c.Song);
		// A null song passes here, since the check above has already compared it with what the
		// case expects.
		EXPECT_TRUE(song == nullptr || (c.Opl ? dynamic_cast<OPLMUSSong *>(song) != nullptr
		                                      : dynamic_cast<TimiditySong *>(song) != nullptr));
		delete song;
	}

	// Music off, or no renderer: no song from the same data.
	const auto *mus = reinterpret_cast<const uint8_t *>(MusScore.data());
	MusicLayer.MusicOff = true;
	EXPECT_EQ(I_CreateSong(nullptr, mus, SongDataInMemory, int(MusScore.size())), nullptr);
	MusicLayer.MusicOff = false;
	// With no renderer even large data makes no song, and the empty output below shows that the
	// module and stream players are not tried.
	I_ReplaceSoundRenderer(nullptr);
	EXPECT_EQ(I_CreateSong(nullptr, mus, SongDataInMemory, int(MusScore.size())), nullptr);
	FOutputCapture output(1);
	EXPECT_EQ(I_CreateSong(nullptr, reinterpret_cast<const uint8_t *>(large.data()), SongDataInMemory,
		int(large.size())), nullptr);
	EXPECT_EQ(output.Finish(), "");
	// Put back so that TearDown finds the renderer it expects to replace.
	I_ReplaceSoundRenderer(Renderer.get());

	// A file: the whole of it, or a part at an offset; a part past its end
	// and a missing file make none.
	const std::string path = Dir.Write("two.bin", "JUNK" + MusScore);
	// Read from the start, the file begins with JUNK and so has no known id, although a score
	// follows.
	MusInfo *whole = I_CreateSong(path.c_str(), nullptr, 0, 0);
	EXPECT_EQ(whole, nullptr);
	// The offset of 4 skips JUNK, so the part is exactly the score.
	MusInfo *part = I_CreateSong(path.c_str(), nullptr, 4, int(MusScore.size()));
	EXPECT_NE(part, nullptr);
	delete part;
	// Starting at 8 with the score's full length asks for 4 bytes more than the file has.
	EXPECT_EQ(I_CreateSong(path.c_str(), nullptr, 8, int(MusScore.size())), nullptr);
	EXPECT_EQ(I_CreateSong(Dir.File("none").c_str(), nullptr, 0, 0), nullptr);
}

TEST_F(MusicTest, TheMidiSongHandsTheSynthesizerMidiBytes)
{
	// The expected bytes come from the converter itself, so this test checks that its output is
	// handed over whole, not that the conversion is right.
	std::vector<uint8_t> converted;
	ASSERT_TRUE(MUS_ConvertToMIDI(reinterpret_cast<const uint8_t *>(MusScore.data()), MusScore.size(), converted));
	struct FCase
	{
		const char *Lump;
		std::vector<uint8_t> Handed;
	};
	const FCase cases[] = {{"QMID", Bytes(MidiFile)}, {"QMUS", converted}, {"QPACKED", converted}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Lump);
		Synth = FSynthRecorder();
		ASSERT_TRUE(S_SwitchMusic(c.Lump, 0, true, false));
		ASSERT_EQ(Synth.Handed.size(), 1u);
		EXPECT_EQ(Synth.Handed[0], c.Handed);
		// The stream is closed as soon as the song is loaded, before it starts: the synthesizer
		// needs the data only while loading.
		EXPECT_EQ(Synth.Log, (std::vector<std::string>{"load 22050 32784 2 128", "close", "start"}));
		S_HaltMusic(true);
		EXPECT_EQ(Synth.Log.back(), "free");
	}

	// Without a synthesizer song the song is still valid, owns a stream and
	// plays silence.
	Synth = FSynthRecorder();
	Synth.MakesSongs = false;
	auto *song = new TimiditySong(converted.data(), converted.size());
	EXPECT_TRUE(song->IsValid());
	EXPECT_TRUE(song->HasStream());
	EXPECT_FALSE(song->HasSynthSong());
	delete song;
	// Deleting the song also takes its stream out of the renderer's list.
	EXPECT_EQ(Renderer->Streams, nullptr);
}

TEST_F(MusicTest, TheFillCallbackWritesSilenceWhereTheSynthesizerStops)
{
	constexpr int Length = 64;
	struct FCase
	{
		const char *What;
		bool Looping;
		std::vector<int> Renders;
		int Filled;  // bytes the synthesizer's 0x55 fills, the rest silence
		bool Playing;
		int Restarts;
	};
	// With renders of 10 and 20 bytes, a looping song fills 10, restarts once, fills 20 more and
	// leaves 34 bytes silent. A render of nothing after a restart ends the attempt, so an empty
	// song cannot loop forever inside one buffer. A song played once stops at its first short
	// render; a full buffer does not yet tell that the end was reached.
	const FCase cases[] = {
		{"looping, a whole buffer", true, {Length}, Length, true, 0},
		{"looping, the end inside the buffer", true, {10, 20}, 30, true, 1},
		{"looping, nothing after the restart", true, {10}, 10, true, 1},
		{"once, the end inside the buffer", false, {10}, 10, false, 0},
		{"once, a whole buffer", false, {Length}, Length, true, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		ASSERT_TRUE(S_SwitchMusic("QMID", 0, c.Looping, false));
		// Switching to the song has already logged a "start", which would otherwise count as a
		// restart.
		Synth.Log.clear();
		Synth.Renders = c.Renders;
		Synth.NextRender = 0;
		SdlSoundStream *stream = CurrentStream();
		ASSERT_NE(stream, nullptr);
		// Filled with a value that is neither silence nor rendered sound, so a byte the callback
		// skips is noticed.
		std::vector<uint8_t> buffer(Length, 0xAA);
		// The callback returns true even when the song ends in this buffer; the end shows in the
		// song's status instead.
		EXPECT_TRUE(stream->Fill(stream, buffer.data(), Length, stream->User));
		for (int i = 0; i < Length; ++i)
			ASSERT_EQ(buffer[size_t(i)], i < c.Filled ? 0x55 : 0) << i;
		EXPECT_EQ(I_SongIsPlaying(MusicFrontEnd.CurrentSong), c.Playing);
		EXPECT_EQ(std::count(Synth.Log.begin(), Synth.Log.end(), "start"), c.Restarts);
		S_HaltMusic(true);
	}

	// A stopped song renders nothing and fills silence.
	ASSERT_TRUE(S_SwitchMusic("QMID", 0, true, false));
	SdlSoundStream *stream = CurrentStream();
	MusicFrontEnd.CurrentSong->Stop();
	Synth.Renders = {Length};
	Synth.NextRender = 0;
	std::vector<uint8_t> buffer(Length, 0xAA);
	EXPECT_TRUE(stream->Fill(stream, buffer.data(), Length, stream->User));
	EXPECT_EQ(buffer, std::vector<uint8_t>(Length, 0));
	// No planned render was used up, so the silence did not come from asking the synthesizer.
	EXPECT_EQ(Synth.NextRender, 0u);
}

// The real synthesizer makes a song of the score; without instruments its
// notes are silent, and the song plays on until its end.
TEST_F(MusicTest, WithoutInstrumentsSynthesizerSongsPlaySilence)
{
	// Goes back to the real synthesizer calls that SetUp replaced.
	I_SetSynthCalls(OldSynth);
	for (bool looping : {true, false})
	{
		SCOPED_TRACE(looping);
		ASSERT_TRUE(S_SwitchMusic("QMUS", 0, looping, false));
		const auto *song = dynamic_cast<const TimiditySong *>(MusicFrontEnd.CurrentSong);
		ASSERT_NE(song, nullptr);
		EXPECT_TRUE(song->HasSynthSong());
		// Two samples per frame for stereo, preset to 1 so that zeros afterwards prove the mixer
		// wrote them.
		std::vector<int16_t> out(2 * DeviceFramesAsked, 1);
		// The length is in bytes, two for each 16-bit sample.
		I_AudioMixCallback(Renderer.get(), reinterpret_cast<uint8_t *>(out.data()), int(out.size() * 2));
		EXPECT_EQ(out, std::vector<int16_t>(out.size(), 0));
		EXPECT_TRUE(I_SongIsPlaying(MusicFrontEnd.CurrentSong));
		S_HaltMusic(true);
	}
}

TEST_F(MusicTest, VolumeFollowsTheSettingTheSongAndTheScale)
{
	ASSERT_TRUE(S_SwitchMusic("QMID", 0, true, false));
	SdlSoundStream *stream = CurrentStream();
	// A master volume of 1 leaves the other factors as the only influence until the last case.
	timidity_mastervolume = 1.0f;
	struct FCase
	{
		const char *What;
		std::function<void()> Change;
		int StreamVolume;
	};
	// Full volume is 256, multiplied by the setting, the relative volume and the master volume.
	// Relative 0.25 gives 64; with the scale capped at 2 it gives 128; relative 0.5 with master
	// 1.5 gives 192. The cases run in order and build on each other, such as the setting of 1 made
	// by the fourth.
	const FCase cases[] = {
		{"the setting", [] { snd_musicvolume = 0.5f; }, 128},
		{"above 1", [] { snd_musicvolume = 3.0f; }, 256},
		{"not a number", [] { snd_musicvolume = NAN; }, 0},
		{"the relative volume", [] { snd_musicvolume = 1.0f; C_RunCommand("testmusicvol 0.25", 0); }, 64},
		{"a scale of 3 acts as 2", [] { MusicLayer.SavedRelativeVolume = 0.25f; I_SetMusicVolumeScale(3); }, 128},
		{"a negative scale", [] { I_SetMusicVolumeScale(-1); }, 0},
		{"a scale that is not a number", [] { I_SetMusicVolumeScale(NAN); }, 0},
		{"a relative volume that is not a number", [] { C_RunCommand("testmusicvol nan", 0); }, 0},
		{"the synthesizer's master volume", [] { C_RunCommand("testmusicvol 0.5", 0); timidity_mastervolume = 1.5f; }, 192},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		c.Change();
		EXPECT_EQ(stream->Volume, c.StreamVolume);
	}
	// The command and the scale act on the relative volume and leave the user's setting alone.
	EXPECT_EQ(float(snd_musicvolume), 1.0f);

	struct FClamp
	{
		float Set, Becomes;
	};
	// The master volume is kept within 0 and 4, and a value that is not a number becomes 0.
	for (const FClamp &c : {FClamp{5, 4}, FClamp{-1, 0}, FClamp{NAN, 0}, FClamp{2.5f, 2.5f}})
	{
		timidity_mastervolume = c.Set;
		EXPECT_EQ(float(timidity_mastervolume), c.Becomes);
	}
	// The frequency is kept within 4000 and 65000, so 3000 becomes 4000 and 70000 becomes 65000.
	for (const auto &[set, becomes] : {std::pair{3000, 4000}, std::pair{70000, 65000}, std::pair{22050, 22050}})
	{
		timidity_frequency = set;
		EXPECT_EQ(int(timidity_frequency), becomes);
	}
}

TEST_F(MusicTest, PausingAudioPausesTheCurrentSong)
{
	GiveFakeSong("QFAKE", 0);
	// With true the music is left playing while the rest of the audio pauses.
	S_PauseAudio(true);
	EXPECT_TRUE(SongLog.empty());
	S_PauseAudio(false);
	// Pausing again must not reach the song a second time: the log below holds a single "pause".
	S_PauseAudio(false);
	EXPECT_TRUE(SoundChannels.MusicPaused);
	S_ResumeAudio();
	EXPECT_FALSE(SoundChannels.MusicPaused);
	EXPECT_EQ(SongLog, (std::vector<std::string>{"pause", "resume"}));

	// The MIDI song's stream pauses with it.
	ASSERT_TRUE(S_SwitchMusic("QMID", 0, true, false));
	S_PauseAudio(false);
	EXPECT_TRUE(CurrentStream()->Paused);
	S_ResumeAudio();
	EXPECT_FALSE(CurrentStream()->Paused);
}

TEST_F(MusicTest, GebroPlaysTheMusicOfAMap)
{
	// The archives from SetUp are dropped so that only this test's MAPINFO is found.
	Wads.Clear();
	LoadFiles({Dir.Write("i.wad", FWadWriter()
		.Lump("QMID", MidiFile)
		.Lump("MAPINFO", "map MAP15 \"a\" music QMID\nmap MAP03 \"b\"\nmap E1M2 \"c\" music QMID\n")
		.Build())});
	G_UnloadMapInfo();
	State.OnExit([] { G_UnloadMapInfo(); });
	G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
	const std::string mus = std::string(LANG_Lookup("STSTR_MUS")) + "\n";
	const std::string nomus = std::string(LANG_Lookup("STSTR_NOMUS")) + "\n";
	struct FCase
	{
		bool Numbered;
		const char *Line;
		const char *Printed;
		bool Plays;
	};
	// With numbered maps 15 means MAP15. Otherwise the two digits are episode and map, so 12 means
	// E1M2, a single digit is not enough, and 15 asks for E1M5, which has no definition. The
	// printed texts point into the two strings above, which must live as long as the table.
	const FCase cases[] = {
		{true, "gebro 15", mus.c_str(), true},
		{true, "gebro 150", nomus.c_str(), false},
		{true, "gebro 0", nomus.c_str(), false},
		{true, "gebro -3", nomus.c_str(), false},
		{true, "gebro x", nomus.c_str(), false},
		{true, "gebro 4", nomus.c_str(), false},  // no definition of its own
		{true, "gebro 3", "", false},             // a definition without music
		{true, "gebro", nomus.c_str(), false},
		{false, "gebro 12", mus.c_str(), true},
		{false, "gebro 1", nomus.c_str(), false},
		{false, "gebro 1x", nomus.c_str(), false},
		{false, "gebro 15", nomus.c_str(), false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Line);
		GameProfile.Flags = c.Numbered ? uint32_t(GPF_NumberedMaps) : 0u;
		FOutputCapture output(1);
		C_RunCommand(c.Line, 0);
		EXPECT_EQ(output.Finish(), c.Printed);
		EXPECT_EQ(MusicFrontEnd.CurrentName, c.Plays ? "QMID" : "");
		S_HaltMusic(true);
	}
}

// The notes of a type-0 MIDI file in order: absolute tick, on or off,
// channel and note (a note-on of velocity 0 counts as off).
std::vector<std::string> MidiNotes(const std::vector<uint8_t> &midi)
{
	std::vector<std::string> notes;
	size_t at = 22;  // after the header and the track's id and length
	uint32_t tick = 0;
	uint8_t status = 0;
	while (at < midi.size())
	{
		uint32_t delay = 0;
		// Each byte of a delay carries 7 bits, and a set high bit means another byte follows. The
		// bytes 0x81 0x48 leave 1 after this loop and give 128 + 72 = 200 below.
		while (at < midi.size() && (midi[at] & 0x80) != 0)
			delay = (delay << 7) | (midi[at++] & 0x7F);
		if (at >= midi.size())
			break;
		tick += (delay << 7) | midi[at++];
		// A byte without the high bit is already data, and the event reuses the previous status
		// (running status).
		if (at < midi.size() && (midi[at] & 0x80) != 0)
			status = midi[at++];
		if (status == 0xFF)
		{
			if (at + 1 >= midi.size())
				break;
			// Skips the type byte, the length byte and the data. An end-of-track event has length
			// 0, so this moves on by 2.
			at += 2 + midi[at + 1];
			continue;
		}
		const uint8_t kind = status & 0xF0;
		// Program changes and channel pressure carry one data byte, the other channel messages
		// two. A wrong length here would put every later event out of step.
		const size_t length = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
		if (at + length > midi.size())
			break;
		if (kind == 0x80 || kind == 0x90)
		{
			const bool on = kind == 0x90 && midi[at + 1] != 0;
			notes.push_back(std::to_string(tick) + (on ? " on " : " off ") + std::to_string(status & 0x0F) + " " +
				std::to_string(midi[at]));
		}
		at += length;
	}
	return notes;
}

TEST_F(MusicTest, TheGeneratedSongsPlayOneTune)
{
	Wads.Clear();
	LoadFiles({QUORL_GAMEDATA_PATH});
	// Kept outside the recorder, which is replaced before each song.
	std::vector<std::vector<uint8_t>> handed;
	for (const char *name : {"QSONG01", "QSONG02"})
	{
		SCOPED_TRACE(name);
		Synth = FSynthRecorder();
		ASSERT_TRUE(S_SwitchMusic(name, 0, true, false));
		ASSERT_EQ(Synth.Handed.size(), 1u);
		handed.push_back(Synth.Handed[0]);
		S_HaltMusic(true);
	}
	const std::vector<std::string> mus = MidiNotes(handed[0]);
	// Guards the comparison below, which two empty lists would pass as well.
	EXPECT_GT(mus.size(), 32u);
	// Only notes and their ticks are compared, so the two songs may differ in other events or in
	// how their bytes are encoded.
	EXPECT_EQ(mus, MidiNotes(handed[1]));
}

TEST_F(MusicTest, CDNamesAskForTracksThatNeverPlayHere)
{
	CDSongsAskedFor.clear();
	GiveFakeSong("QFAKE", 0);
	EXPECT_FALSE(S_SwitchMusic(",cd,3,1a2b", 0, true, false));
	// Asking for a CD track stops the current song even though nothing starts in its place.
	EXPECT_EQ(MusicFrontEnd.CurrentSong, nullptr);
	GiveFakeSong("QFAKE", 0);
	C_RunCommand("cd_play 7", 0);
	EXPECT_EQ(MusicFrontEnd.CurrentSong, nullptr);
	C_RunCommand("cd_play", 0);
	EXPECT_FALSE(S_PlayCDTrack(2, 0x1A2B, true));
	EXPECT_FALSE(S_PlayCDTrack(0x10, 0, true));
	EXPECT_FALSE(S_SwitchMusic(",CD,0x11,zz", 0, true, false));
	// Each entry is the track in decimal and the disc id in hexadecimal. A track may be given as
	// hexadecimal, so 0x11 is logged as 17, and a disc id that is no number, such as zz, becomes
	// 0.
	EXPECT_EQ(CDSongsAskedFor, (std::vector<std::string>{"3 1a2b", "7 0", "0 0", "2 1a2b", "16 0", "17 0"}));
	// Nothing is checked after these: they only have to return without a drive.
	for (const char *line : {"cd_stop", "cd_eject", "cd_close", "cd_pause", "cd_resume"})
		C_RunCommand(line, 0);
	// A track file names its track and disc; with no drive it is never valid.
	CDDAFile file(reinterpret_cast<const uint8_t *>("RIFF\0\0\0\0CDDAfmt \x0a\0\0\0\0\0\3\0\x2b\x1a\0\0"), 28);
	EXPECT_FALSE(file.IsValid());
}

TEST_F(MusicTest, SavegamesKeepTheMusicThatPlays)
{
	// A script changed the music from the level's own.
	LevelState.Music = "QMID";
	// Differs from the level's music, so restoring the level's own song by mistake would fail the
	// last check.
	ASSERT_TRUE(S_SwitchMusic("QMUS", 0, true, false));
	FCompressedMemFile file;
	file.Open(nullptr, FFile::EWriting);
	{
		FArchive arc(file);
		P_ArchiveSoundsAndMusic(arc);
		// The archive has to be finished before the file can be reopened for reading.
		arc.Close();
	}
	// Stops the song so that the name checked at the end can only come from the savegame.
	S_HaltMusic(true);
	ASSERT_TRUE(file.ReopenToRead());
	{
		FArchive arc(file);
		// The same function reads and writes; the state the file is in decides which.
		P_ArchiveSoundsAndMusic(arc);
	}
	EXPECT_EQ(MusicFrontEnd.CurrentName, "QMUS");
}

TEST_F(MusicTest, TheCommandLineTurnsMusicOff)
{
	// Copied as strings because the cases below replace the program's arguments.
	std::vector<std::string> saved;
	for (int i = 0; i < ProgramArgs.ArgCount(); ++i)
		saved.push_back(ProgramArgs.ArgAt(i));
	// Captured by copy, since State is a fixture member and outlives this test's local variables.
	State.OnExit([saved] {
		std::vector<const char *> argv;
		for (const std::string &arg : saved)
			argv.push_back(arg.c_str());
		ProgramArgs.SetFromArgv(int(argv.size()), argv.data());
	});
	struct FCase
	{
		std::vector<const char *> Args;
		bool Off;
	};
	// Turning off all sound includes the music, while turning off only the effects does not.
	const FCase cases[] = {{{"quorl"}, false}, {{"quorl", "-nomusic"}, true}, {{"quorl", "-nosound"}, true},
		{{"quorl", "-nosfx"}, false}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Args.back());
		ProgramArgs.SetFromArgv(int(c.Args.size()), c.Args.data());
		I_InitMusicSystem();
		EXPECT_EQ(MusicLayer.MusicOff, c.Off);
		EXPECT_FALSE(MusicLayer.ShutDown);
		EXPECT_EQ(S_SwitchMusic("QMID", 0, true, false), !c.Off);
		S_HaltMusic(true);
	}
}

TEST_F(MusicTest, ShuttingMusicDownStopsTheSongAndKeepsItsName)
{
	ASSERT_TRUE(S_SwitchMusic("QMID", 0, true, false));
	// Cleared first so that the check at the end shows closing the device set it.
	MusicLayer.ShutDown = false;
	Renderer->CloseDevice();
	EXPECT_EQ(MusicFrontEnd.CurrentSong, nullptr);
	// The name is remembered, as after a halt, which is what S_ResumeLastMusic works from.
	EXPECT_EQ(MusicFrontEnd.LastName, "QMID");
	EXPECT_TRUE(MusicLayer.ShutDown);
}
}  // namespace

namespace
{
// Runs a console command and returns what it printed.
std::string Command(const std::string &line)
{
	FOutputCapture output(1);
	C_RunCommand(line.c_str(), 0);
	return output.Finish();
}
}  // namespace

TEST_F(MusicTest, PlaylistCommandsMoveThroughTheEntries)
{
	const std::string list = Dir.Write("p.m3u", "QMUS\nQMID\nQSTORED\nQPACKED\n");
	struct FCase
	{
		std::vector<std::string> Commands;
		const char *Playing;
		int Position;
	};
	// Stepping wraps at both ends of the four entries: back from 0 goes to 3, and on from 3 goes
	// to 0. A position out of range does not stop at the nearest end but goes to the first entry.
	const FCase cases[] = {
		{{"playlist " + list}, "QMUS", 0},
		// The command's position counts from 0, playlistpos from 1.
		{{"playlist " + list + " 2"}, "QSTORED", 2},
		{{"playlist " + list, "playlistpos 2"}, "QMID", 1},
		// Beyond the list, or not above 0, is the first entry.
		{{"playlist " + list + " 9"}, "QMUS", 0},
		{{"playlist " + list + " 2", "playlistpos 9"}, "QMUS", 0},
		{{"playlist " + list + " 2", "playlistpos 0"}, "QMUS", 0},
		{{"playlist " + list + " 2", "playlistpos -3"}, "QMUS", 0},
		// A missing argument keeps the song and says how to use the command.
		{{"playlist " + list + " 2", "playlistpos"}, "QSTORED", 2},
		{{"playlist " + list, "playlistprev"}, "QPACKED", 3},
		{{"playlist " + list + " 3", "playlistnext"}, "QMUS", 0},
		{{"playlist " + list, "playlistnext", "playlistnext"}, "QSTORED", 2},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Commands.back());
		for (const std::string &line : c.Commands)
			Command(line);
		ASSERT_NE(MusicFrontEnd.Playlist, nullptr);
		EXPECT_EQ(MusicFrontEnd.CurrentName, c.Playing);
		EXPECT_EQ(MusicFrontEnd.Playlist->GetPosition(), c.Position);
		// Playlist songs play once, so that they end.
		EXPECT_FALSE(MusicFrontEnd.CurrentLooping);
		S_EndPlaylist();
	}
	Command("playlist " + list + " 1");
	EXPECT_EQ(Command("playlistpos"), "playlistpos <position>\n");
	// The status counts from 1, so position 1 is reported as song 2.
	EXPECT_EQ(Command("playliststatus"), "Song 2 of 4:\nQMID\n");
}

TEST_F(MusicTest, PlaylistFilesSkipCommentsAndUnplayableEntries)
{
	// Were this line split into pieces, QMID would be reported with a higher number than 2 of 2.
	const std::string longName(300, 'x');
	struct FCase
	{
		const char *What;
		std::string Text;
		const char *Command;
		const char *Status;  // null when the playlist ends
		const char *Printed;  // a text the commands printed
	};
	const FCase cases[] = {
		{"comments and tags", "# c\n \t#EXTINF:1,x\n\n   QMID\n", "", "Song 1 of 1:\nQMID\n", ""},
		{"unplayable skipped forward", "nosuch.mid\n# c\n  #EXTINF:1\nQMUS\n", "", "Song 2 of 2:\nQMUS\n",
		 "Music \"nosuch.mid\" not found\n"},
		{"unplayable skipped backward", "QMUS\nQNOSUCH\nQMID\n", "playlistprev", "Song 1 of 3:\nQMUS\n", ""},
		{"backslashes", "music\\qstored.mid\n", "", "Song 1 of 1:\nmusic/qstored.mid\n", ""},
		{"a long line is one entry", longName + "\nQMID\n", "", "Song 2 of 2:\nQMID\n", ""},
		{"nothing playable", "QNOSUCH\nQEMPTY\n", "", nullptr, "Cannot play anything in the playlist.\n"},
		{"only comments", "# c\n\n  \n", "", nullptr, ""},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.What);
		const std::string path = Dir.Write("q.m3u", c.Text);
		// Cases with a command of their own start at position 2, the third entry. Going back from
		// QMID there meets QNOSUCH, which cannot be played, and carries on to QMUS.
		std::string printed = Command("playlist " + path + (c.Command[0] ? " 2" : ""));
		if (c.Command[0])
			printed += Command(c.Command);
		EXPECT_NE(printed.find(c.Printed), std::string::npos) << printed;
		if (c.Status == nullptr)
		{
			EXPECT_EQ(MusicFrontEnd.Playlist, nullptr);
			EXPECT_EQ(Command("playliststatus"), "No playlist is playing.\n");
			continue;
		}
		EXPECT_EQ(Command("playliststatus"), c.Status);
		S_EndPlaylist();
	}
	// A missing file prints nothing to the captured output and starts no playlist.
	EXPECT_EQ(Command("playlist " + Dir.File("none.m3u")), "");
	EXPECT_EQ(MusicFrontEnd.Playlist, nullptr);
	EXPECT_EQ(Command("playlist"), "playlist <playlist.m3u> [<position>|shuffle]\n");
}

TEST_F(MusicTest, PlaylistShuffleKeepsEveryEntry)
{
	const std::string list = Dir.Write("p.m3u", "a\nb\nc\nd\ne\n");
	FMusicPlaylist playlist(list.c_str());
	// A fixed seed makes rand() give the same sequence on every run.
	srand(7);
	// Moves off the first entry, so the position of 0 checked below shows that shuffling starts
	// the list over.
	playlist.StepForward();
	playlist.Shuffle();
	EXPECT_EQ(playlist.GetPosition(), 0);
	std::vector<std::string> entries;
	for (int i = 0; i < playlist.GetNumSongs(); ++i)
		entries.push_back(playlist.GetSong(i));
	// Sorting removes the shuffled order, so the comparison finds entries that were lost or
	// doubled.
	std::sort(entries.begin(), entries.end());
	EXPECT_EQ(entries, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
	// Valid positions run from 0 to 4; one past either end gives null.
	EXPECT_EQ(playlist.GetSong(5), nullptr);
	EXPECT_EQ(playlist.GetSong(-1), nullptr);
}

TEST_F(MusicTest, PlaylistStepsOnWhenTheSongEnds)
{
	Command("playlist " + Dir.Write("p.m3u", "QMUS\nQMID\n"));
	ASSERT_EQ(MusicFrontEnd.CurrentName, "QMUS");
	// While the song is still playing an update changes nothing.
	S_UpdatePlaylist();
	EXPECT_EQ(MusicFrontEnd.CurrentName, "QMUS");
	// Stopping the song stands in for its reaching the end, which the next update notices.
	I_SongStop(MusicFrontEnd.CurrentSong);
	S_UpdatePlaylist();
	EXPECT_EQ(MusicFrontEnd.CurrentName, "QMID");
	EXPECT_EQ(MusicFrontEnd.Playlist->GetPosition(), 1);
	// The game's own music requests wait while the playlist plays.
	EXPECT_FALSE(S_SwitchMusic("QMUS", 0, true, false));
	EXPECT_EQ(MusicFrontEnd.CurrentName, "QMID");
	// A playlist left without entries ends instead of playing nothing.
	S_EndPlaylist();
	S_HaltMusic(true);
	MusicFrontEnd.Playlist = new FMusicPlaylist;
	S_UpdatePlaylist();
	EXPECT_EQ(MusicFrontEnd.Playlist, nullptr);
}
