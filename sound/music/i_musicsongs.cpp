// The song classes: CD songs over the platform's CD calls, renderer streams
// and modules, and the MIDI song that feeds the software synthesizer from the
// MIDI bytes it keeps in memory (never through a scratch file, which would
// overwrite a user's file, fail in a read-only directory and race other
// processes).
#include "sound/music/i_musicsongs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/c_cvars.h"
#include "core/m_bytereader.h"
#include "core/m_print.h"
#include "platform/i_cd.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/music/mus2midi.h"
#include "sound/s_audiolock.h"

// Plays CD audio, renderer streams, tracker modules and MIDI through a common set of song calls.
// Constructors open the source, Play starts it, and the status then decides what Pause, Resume and
// Stop may do. IsPlaying does more than report: for CDs, streams and modules it polls the device
// and can stop or restart the song. MIDI takes another path: its bytes become a synthesizer song
// that the audio thread renders through FillStream, so that thread shares the status and the
// looping flag, and Play and Stop hold FAudioLock.
EXTERN_CVAR(Float, snd_musicvolume)

namespace
{
// What I_CDGetStatus reports while the drive plays.
constexpr int CDStatusPlaying = 3;
// OpenFileStream's flags for a music stream.
constexpr int MusicFileStreamFlags = 4;

FSynthCalls Synth = {Synth_OpenMemoryStream, Synth_CloseStream, Synth_LoadSong, Synth_StartSong, Synth_RenderSong,
	Synth_FreeSong};
}  // namespace

// TimiditySong copies the stereo, 8-bit and frequency settings when it is built, so a change
// reaches only songs created later.
CVAR(Bool, timidity_stereo, true, CVF_Saved | CVF_Global)
CVAR(Bool, timidity_8bit, false, CVF_Saved | CVF_Global)
CUSTOM_CVAR(Int, timidity_frequency, 22050, CVF_Saved | CVF_Global)
{
	if (self < MinMidiFrequency)
		self = MinMidiFrequency;
	else if (self > MaxMidiFrequency)
		self = MaxMidiFrequency;
}
CUSTOM_CVAR(Float, timidity_mastervolume, 1.0f, CVF_Saved | CVF_Global)
{
	// NaN fails every comparison, so without its own test it would pass both range checks.
	if (std::isnan(float(self)) || self < 0.0f)
	{
		self = 0.0f;
		return;
	}
	if (self > MaxMidiMasterVolume)
	{
		self = MaxMidiMasterVolume;
		return;
	}
	// The playing song's SetVolume multiplies by this setting again, so the change is heard
	// without restarting the song.
	I_ApplyMusicVolume();
}
CUSTOM_CVAR(Int, timidity_pipe, 60, CVF_Saved | CVF_Global)
{
	if (self < 0)
		self = 0;
}
CVAR(String, timidity_exe, "timidity", CVF_Saved | CVF_Global)
CVAR(String, timidity_extargs, "", CVF_Saved | CVF_Global)
CVAR(String, timidity_chorus, "0", CVF_Saved | CVF_Global)
CVAR(String, timidity_reverb, "0", CVF_Saved | CVF_Global)
CVAR(Bool, timidity_byteswap, false, CVF_Saved | CVF_Global)

FSynthCalls I_SetSynthCalls(const FSynthCalls &calls)
{
	// Swap the table only while no TimiditySong exists: a live song would be rendered and freed
	// through the new functions although the old ones loaded it.
	const FSynthCalls old = Synth;
	Synth = calls;
	return old;
}

CDSong::CDSong(int track, unsigned discId) : Track(track)
{
	const bool opened = discId != 0 ? I_CDOpenDriveById(discId) != 0 : I_CDOpenDrive(-1) != 0;
	if (!opened)
		return;
	// Track 0 stands for the whole disc, which Play starts with I_CDPlayDisc, so there is no
	// single track to look up.
	Initialised = track == 0 || I_CDHasTrack(track) != 0;
}

CDSong::~CDSong()
{
	// Stop does nothing for a song already stopped, so deleting an idle song leaves the drive
	// alone.
	Stop();
	Initialised = false;
}

bool CDSong::Play(bool looping)
{
	SetStatus(MUS_Stopped);
	Looping = looping;
	const bool started = Track != 0 ? I_CDPlayTrack(Track, looping) != 0 : I_CDPlayDisc(looping) != 0;
	if (started)
		SetStatus(MUS_Playing);
	return started;
}

void CDSong::Pause()
{
	if (GetStatus() != MUS_Playing)
		return;
	I_CDPause();
	SetStatus(MUS_Paused);
}

void CDSong::Resume()
{
	// A failed resume leaves the status paused, so it can be tried again.
	if (GetStatus() == MUS_Paused && I_CDResume() != 0)
		SetStatus(MUS_Playing);
}

void CDSong::Stop()
{
	if (GetStatus() == MUS_Stopped)
		return;
	SetStatus(MUS_Stopped);
	I_CDStop();
}

bool CDSong::IsPlaying()
{
	// A disc that ends by itself is noticed only here. A paused song skips the drive query and
	// still counts as playing.
	if (GetStatus() == MUS_Playing && I_CDGetStatus() != CDStatusPlaying)
		Stop();
	return GetStatus() != MUS_Stopped;
}

CDDAFile::CDDAFile(const uint8_t *data, size_t size)
{
	// Chunks from offset 12: an id and a size each; "fmt " holds the track
	// and the disc id after its size and a 16-bit field.
	FBoundedReader reader(data, size);
	if (!reader.Seek(12))
		return;
	// Eight bytes are enough for the id and the size, so the two reads after this check cannot run
	// short. With "fmt " at offset 12, the field is at 20, the track at 22 and the disc id at 24.
	while (reader.Remaining() >= 8)
	{
		const uint8_t *id = reader.Here();
		uint32_t chunkSize = 0;
		reader.Skip(4);
		reader.ReadU32(chunkSize);
		if (memcmp(id, "fmt ", 4) != 0)
		{
			// A chunk size beyond the data ends the search without opening a drive.
			if (!reader.Skip(chunkSize))
				return;
			continue;
		}
		uint16_t field = 0, track = 0;
		uint32_t discId = 0;
		if (!reader.ReadU16(field) || !reader.ReadU16(track) || !reader.ReadU32(discId))
			return;
		Track = track;
		Initialised = I_CDOpenDriveById(discId) != 0 && I_CDHasTrack(track) != 0;
		return;
	}
}

StreamSong::StreamSong(const FSongSource &source)
{
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer == nullptr)
		return;
	// One argument carries either the data itself or a file name; for data in memory, I_CreateSong
	// has set Offset to SongDataInMemory.
	const char *nameOrData =
		source.Memory != nullptr ? reinterpret_cast<const char *>(source.Memory) : source.FileName;
	Stream = renderer->OpenFileStream(nameOrData, MusicFileStreamFlags, source.Offset, source.Length);
}

void StreamSong::CloseStream()
{
	{
		// The lock covers the stop and the status change together, and is released before the
		// stream is deleted.
		FAudioLock lock;
		if (GetStatus() != MUS_Stopped && Stream != nullptr)
			Stream->Stop();
		SetStatus(MUS_Stopped);
	}
	delete Stream;
	Stream = nullptr;
}

StreamSong::~StreamSong()
{
	// After TimiditySong's destructor has called CloseStream, Stream is null and nothing is left
	// to do here.
	if (Stream != nullptr && GetStatus() != MUS_Stopped)
		Stream->Stop();
	delete Stream;
	Stream = nullptr;
}

void StreamSong::SetVolume(float volume)
{
	if (Stream != nullptr)
		Stream->SetVolume(volume);
}

bool StreamSong::Play(bool looping)
{
	SetStatus(MUS_Stopped);
	Looping = looping;
	if (Stream == nullptr || !Stream->Play(looping, snd_musicvolume))
		return false;
	// A position left from an earlier play would make the first poll look like a wrap.
	LastPosition = 0;
	SetStatus(MUS_Playing);
	return true;
}

void StreamSong::Pause()
{
	if (GetStatus() == MUS_Playing && Stream != nullptr && Stream->SetPaused(true))
		SetStatus(MUS_Paused);
}

void StreamSong::Resume()
{
	if (GetStatus() == MUS_Paused && Stream != nullptr && Stream->SetPaused(false))
		SetStatus(MUS_Playing);
}

void StreamSong::Stop()
{
	if (GetStatus() == MUS_Stopped)
		return;
	if (Stream != nullptr)
		Stream->Stop();
	SetStatus(MUS_Stopped);
}

bool StreamSong::IsPlaying()
{
	if (GetStatus() == MUS_Stopped)
		return false;
	if (Looping || Stream == nullptr)
		return true;
	// Polls reading 5000, 9000 and then 200 end the song at the third. A wrap goes unseen if the
	// position has already passed the last one again by the next poll.
	const int position = Stream->GetPosition();
	// A smaller position: the stream wrapped around, the song is over.
	if (position < LastPosition)
	{
		Stop();
		return false;
	}
	LastPosition = position;
	return true;
}

TimiditySong::TimiditySong(const uint8_t *data, size_t size)
{
	Options.Rate = timidity_frequency;
	Options.Format = timidity_8bit ? SYNTH_Signed8 : SYNTH_Signed16;
	Options.Channels = timidity_stereo ? 2 : 1;
	Options.BufferSamples = MidiRenderSamples;
	// These flags must describe the same sample format as Options, since the stream plays the very
	// bytes the synthesizer writes. The default settings give signed 16-bit stereo and no flags.
	StreamFlags = (timidity_8bit ? SSF_Bits8 : 0) | (timidity_stereo ? 0 : SSF_Mono);
	if (!BuildMidi(data, size))
		return;
	// The synthesizer song is ready before the stream exists, so the audio
	// thread never sees it half made.
	LoadSynthSong();
	OpenStream();
}

TimiditySong::~TimiditySong()
{
	// The stream goes first: once it is unlinked the audio thread cannot
	// reach the synthesizer song.
	CloseStream();
	if (Song != nullptr)
		Synth.FreeSong(Song);
	Song = nullptr;
}

bool TimiditySong::BuildMidi(const uint8_t *data, size_t size)
{
	// The song factory admits only "MThd" and "MUS" data here, so the second byte, T or U, tells
	// MIDI from MUS.
	if (size >= 2 && data[1] == 'T')
	{
		Midi.assign(data, data + size);
		return true;
	}
	if (MUS_ConvertToMIDI(data, size, Midi))
		return true;
	Midi.clear();
	return false;
}

void TimiditySong::LoadSynthSong()
{
	// If opening or loading fails, Song stays null and Fill delivers silence.
	FSynthStream *stream = Synth.OpenMemoryStream(Midi.data(), Midi.size(), false);
	if (stream == nullptr)
		return;
	Song = Synth.LoadSong(stream, Options);
	Synth.CloseStream(stream);
	if (Song != nullptr)
		Synth.StartSong(Song);
}

void TimiditySong::OpenStream()
{
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer != nullptr)
		Stream = renderer->OpenCallbackStream(FillStream, MidiStreamBufferBytes, StreamFlags, Options.Rate, this);
	if (Stream == nullptr)
		C_PrintAtLevel(PL_WARNING, "Could not create music stream.\n");
}

void TimiditySong::SetVolume(float volume)
{
	// The audio thread may be mixing this stream. A music volume of 0.3 and a master volume of 0.5
	// give 0.15.
	FAudioLock lock;
	if (Stream != nullptr)
		Stream->SetVolume(volume * timidity_mastervolume);
}

bool TimiditySong::Play(bool looping)
{
	// Fill reads the status and Looping on the audio thread. If it ran between the stream's start
	// and the status change, it would still see a stopped song and write silence.
	FAudioLock lock;
	Looping = looping;
	if (Stream == nullptr)
	{
		// Without a stream nothing calls Fill, so even a song played once counts as playing until
		// it is stopped.
		SetStatus(MUS_Playing);
		return true;
	}
	// The stream always loops: the fill callback ends a song played once.
	if (!Stream->Play(true, timidity_mastervolume * snd_musicvolume))
		return false;
	SetStatus(MUS_Playing);
	return true;
}

void TimiditySong::Stop()
{
	FAudioLock lock;
	if (GetStatus() != MUS_Stopped && Stream != nullptr)
		Stream->Stop();
	SetStatus(MUS_Stopped);
}

bool TimiditySong::IsPlaying()
{
	// No position poll is needed, because Fill itself marks a song played once as stopped.
	return GetStatus() == MUS_Playing;
}

bool TimiditySong::FillStream(SoundStream *, void *buffer, int length, void *user)
{
	// Returning true even after the song's end keeps the mixer from stopping the stream; it goes
	// on mixing silence.
	static_cast<TimiditySong *>(user)->Fill(static_cast<uint8_t *>(buffer), length);
	return true;
}

void TimiditySong::Fill(uint8_t *buffer, int length)
{
	// Whatever the synthesizer leaves is silence (signed samples: zero), so
	// an ended song never repeats the buffer's old contents.
	int done = 0;
	if (GetStatus() == MUS_Playing && Song != nullptr)
	{
		// The clamp keeps a negative or oversized result from moving the write position outside
		// the buffer.
		done = std::clamp(Synth.RenderSong(Song, buffer, length), 0, length);
		if (done < length && Looping)
		{
			// One restart per buffer: a song that renders nothing after it
			// gets silence rather than endless restarts.
			Synth.StartSong(Song);
			// With a length of 4096 and 1000 bytes rendered first, this asks for 3096 at offset
			// 1000; if 500 come back, the last 2596 bytes are cleared.
			done += std::clamp(Synth.RenderSong(Song, buffer + done, length - done), 0, length - done);
		}
	}
	if (done < length)
	{
		memset(buffer + done, 0, size_t(length - done));
		// A song that ends exactly at a buffer's end is marked stopped at the next fill, which
		// renders nothing.
		if (GetStatus() == MUS_Playing && !Looping)
			SetStatus(MUS_Stopped);
	}
}

MODSong::MODSong(const FSongSource &source)
{
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer == nullptr)
		return;
	const char *nameOrData =
		source.Memory != nullptr ? reinterpret_cast<const char *>(source.Memory) : source.FileName;
	Module = renderer->OpenTrackerModule(nameOrData, source.Offset, source.Length);
}

MODSong::~MODSong()
{
	if (Module != nullptr && GetStatus() != MUS_Stopped)
		Module->Stop();
	delete Module;
	Module = nullptr;
}

void MODSong::SetVolume(float volume)
{
	if (Module != nullptr)
		Module->SetVolume(volume);
}

bool MODSong::Play(bool looping)
{
	SetStatus(MUS_Stopped);
	Looping = looping;
	if (Module == nullptr || !Module->Play(looping))
		return false;
	// This sets the plain music volume; I_SongPlay applies the song's relative volume afterwards.
	Module->SetVolume(snd_musicvolume);
	SetStatus(MUS_Playing);
	return true;
}

void MODSong::Pause()
{
	if (GetStatus() == MUS_Playing && Module != nullptr && Module->SetPaused(true))
		SetStatus(MUS_Paused);
}

void MODSong::Resume()
{
	if (GetStatus() == MUS_Paused && Module != nullptr && Module->SetPaused(false))
		SetStatus(MUS_Playing);
}

void MODSong::Stop()
{
	if (GetStatus() == MUS_Stopped)
		return;
	if (Module != nullptr)
		Module->Stop();
	SetStatus(MUS_Stopped);
}

bool MODSong::IsPlaying()
{
	if (GetStatus() == MUS_Stopped || Module == nullptr)
		return false;
	if (!Module->IsPlaying())
	{
		if (!Looping)
			return false;
		// A looping module that ran out is restarted by this poll. If that fails, Play has left
		// the status stopped and the result is false.
		Play(true);
		return GetStatus() != MUS_Stopped;
	}
	if (Looping)
		return true;
	// A module may start over by itself; for a song played once, that counts as its end.
	if (Module->HasWrapped())
	{
		Stop();
		return false;
	}
	return true;
}

bool MODSong::JumpToOrder(int order)
{
	return Module != nullptr && Module->JumpToOrder(order);
}
