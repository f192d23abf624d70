// The song classes the factory builds: CD audio (a track or a track file),
// renderer file streams, tracker modules and MIDI songs rendered by the
// software synthesizer into a callback stream. Internal to the music
// modules; the tests build songs directly.
//
// On this platform only the MIDI song can play: the CD calls always fail and
// the SDL renderer opens neither file streams nor modules, so those songs are
// never valid and the factory deletes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/music/i_musinfo.h"
#include "sound/synth/synth.h"

class SoundStream;
class SoundTrackerModule;

class CDSong : public MusInfo
{
public:
	// Track 0 is the whole disc; a disc id of 0 takes any disc.
	CDSong(int track, unsigned discId);
	~CDSong() override;

	void SetVolume(float) override {}
	bool Play(bool looping) override;
	void Pause() override;
	void Resume() override;
	void Stop() override;
	bool IsPlaying() override;
	bool IsValid() override { return Initialised; }

protected:
	CDSong() = default;

	int Track = 0;
	bool Initialised = false;
};

// A CD-audio track file ("RIFF" ... "CDDA"): its format chunk names the track
// and the disc.
class CDDAFile : public CDSong
{
public:
	CDDAFile(const uint8_t *data, size_t size);
};

// Where a renderer stream or module reads its data: a file at an offset, or
// memory (offset SongDataInMemory).
struct FSongSource
{
	const char *FileName = nullptr;
	const uint8_t *Memory = nullptr;
	int Offset = 0;
	int Length = 0;
};

class StreamSong : public MusInfo
{
public:
	explicit StreamSong(const FSongSource &source);
	~StreamSong() override;

	void SetVolume(float volume) override;
	bool Play(bool looping) override;
	void Pause() override;
	void Resume() override;
	void Stop() override;
	bool IsPlaying() override;
	bool IsValid() override { return Stream != nullptr; }

protected:
	StreamSong() = default;
	// Stops the stream under the audio lock and deletes it; a song whose
	// stream reads from data of its own calls it before freeing that data.
	void CloseStream();

	SoundStream *Stream = nullptr;
	int LastPosition = 0;
};

// Output settings of MIDI songs: samples per render call, and the stream's
// buffer in bytes.
constexpr uint16_t MidiRenderSamples = 128;
constexpr int MidiStreamBufferBytes = 128;
// Where timidity_frequency and timidity_mastervolume are held.
constexpr int MinMidiFrequency = 4000;
constexpr int MaxMidiFrequency = 65000;
constexpr float MaxMidiMasterVolume = 4.0f;

class TimiditySong : public StreamSong
{
public:
	// A MIDI file ("MThd") is taken as it is; anything else is converted as
	// a MUS score. The song keeps the MIDI bytes for the synthesizer.
	TimiditySong(const uint8_t *data, size_t size);
	~TimiditySong() override;

	void SetVolume(float volume) override;
	bool Play(bool looping) override;
	void Stop() override;
	bool IsPlaying() override;
	// Without a synthesizer song or a stream it still plays (silence); a
	// score that does not convert is not music.
	bool IsValid() override { return !Midi.empty(); }

	// What the synthesizer was handed.
	const std::vector<uint8_t> &MidiBytes() const { return Midi; }
	bool HasSynthSong() const { return Song != nullptr; }
	bool HasStream() const { return Stream != nullptr; }

	// The stream's fill callback, on the audio thread.
	static bool FillStream(SoundStream *stream, void *buffer, int length, void *user);

private:
	bool BuildMidi(const uint8_t *data, size_t size);
	void LoadSynthSong();
	void OpenStream();
	void Fill(uint8_t *buffer, int length);

	std::vector<uint8_t> Midi;
	FSynthSong *Song = nullptr;
	FSynthOptions Options;
	int StreamFlags = 0;
};

class MODSong : public MusInfo
{
public:
	explicit MODSong(const FSongSource &source);
	~MODSong() override;

	void SetVolume(float volume) override;
	bool Play(bool looping) override;
	void Pause() override;
	void Resume() override;
	void Stop() override;
	bool IsPlaying() override;
	bool IsValid() override { return Module != nullptr; }
	bool JumpToOrder(int order) override;

private:
	SoundTrackerModule *Module = nullptr;
};

// The synthesizer calls the MIDI song makes; tests put recorders in.
struct FSynthCalls
{
	FSynthStream *(*OpenMemoryStream)(const void *block, size_t size, bool freeWithStream);
	void (*CloseStream)(FSynthStream *stream);
	FSynthSong *(*LoadSong)(FSynthStream *stream, const FSynthOptions &options);
	void (*StartSong)(FSynthSong *song);
	int (*RenderSong)(FSynthSong *song, void *buffer, int bytes);
	void (*FreeSong)(FSynthSong *song);
};
// Installs calls and returns the ones they replace.
FSynthCalls I_SetSynthCalls(const FSynthCalls &calls);
