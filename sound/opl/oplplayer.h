// The OPL music player: reads a MUS score or a raw OPL capture (RAWADATA or
// ADLIB data), times its events in output samples and renders the emulated
// chips block by block for a sound stream. It also holds the note engine
// that turns MUS notes, pitch wheel and controllers into voice register
// writes with instruments from a GENMIDI bank.
//
// Threads: RenderBlock runs on the audio thread under the player's own
// mutex; ReopenChips takes that mutex from the main thread. SetLoop and
// Rewind are called under the audio-lock guard (FAudioLock), which keeps the
// audio callback out. The note engine itself does not lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/m_bytereader.h"
#include "sound/opl/oplio.h"

struct SDL_mutex;
class DiskWriterIO;
class FRefString;

inline constexpr int OPL_MUSCHANNELS = 16;
// MUS channel 15 plays percussion: notes 35-81, each its own record.
inline constexpr int OPL_PERCUSSIONCHANNEL = 15;
inline constexpr int OPL_FIRSTPERCUSSION = 35;
inline constexpr int OPL_LASTPERCUSSION = 81;

// The tick rate of a capture's clock divisor, and the divisor the capture
// writer stores (about 140 ticks a second, the MUS tick rate).
inline constexpr int OPL_DIVISORCLOCK = 1193180;
inline constexpr uint16_t OPL_MUSDIVISOR = 8522;
// ADLIB captures tick 700 times a second.
inline constexpr int OPL_ADLIBTICKRATE = 700;

// MUS controllers the engine follows.
enum EMusController : int
{
	MUSCTRL_Instrument = 0,
	MUSCTRL_Modulation = 2,
	MUSCTRL_Volume = 3,
	MUSCTRL_Pan = 4,
	MUSCTRL_Sustain = 8,
};

enum EOplVoiceFlags : uint8_t
{
	OPLVOICE_Second = 0x01,   // the second voice of a two-voice instrument
	OPLVOICE_Held = 0x02,     // released while the sustain pedal was down
	OPLVOICE_Vibrato = 0x04,
	OPLVOICE_Free = 0x80,
};

enum class EOplScoreKind
{
	Mus,
	RawData,
	Adlib,
};

struct FOplMusChannel
{
	uint32_t Instrument = 0;
	int Volume = 0;       // 0-127
	int LastVolume = 0;   // of the last note, for notes without a volume
	int Pan = 0;          // -64 to 63
	int PitchWheel = 0;   // 64 is the centre
	int Sustain = 0;      // the pedal, 0-127
	int Modulation = 0;
};

struct FOplVoice
{
	// The MUS channel; OPLVOICE_Free's bit is set with it while free.
	uint8_t Channel = 0;
	uint8_t Note = 0;        // as the score gave it
	uint8_t Flags = 0;
	uint8_t PlayedNote = 0;
	int FineTune = 0;
	int Pitch = 0;           // pitch wheel + fine tune
	int NoteVolume = 0;
	int Volume = 0;          // effective, 0-127
	const FGenMidiVoice *Data = nullptr;
	uint32_t Time = 0;       // MUS time of its last change

	bool IsFree() const { return (Flags & OPLVOICE_Free) != 0; }
};

class FOplPlayer
{
public:
	// A playing player: reads length bytes from the open file, or copies them
	// from memory, opens the chips and prepares to play. Valid when it keeps
	// a score.
	FOplPlayer(FILE *file, const uint8_t *memory, size_t length, int rate, int blockSamples);
	// The same over the given register interface instead of the chips (the
	// interface's OpenDevice is used as the chips' would be).
	FOplPlayer(std::unique_ptr<OPLio> io, FILE *file, const uint8_t *memory, size_t length, int rate,
		int blockSamples);
	// A note engine over an open interface, without a score or chips: what
	// the capture writer drives.
	explicit FOplPlayer(OPLio &io);
	~FOplPlayer();
	FOplPlayer(const FOplPlayer &) = delete;
	FOplPlayer &operator=(const FOplPlayer &) = delete;

	bool IsValid() const { return !Score.empty(); }
	EOplScoreKind ScoreKind() const { return Kind; }

	// Fills the buffer with bytes / 2 mono samples; false once the song has
	// ended (the stream then stops). On the audio thread.
	bool RenderBlock(int16_t *buffer, int bytes);
	void SetLoop(bool looping) { Looping = looping; }
	void Rewind();
	// After opl_onechip changes: sounding notes stop, the score goes on.
	void ReopenChips();

	// Performs the events up to the next delay and returns it in ticks; 0 at
	// the end of the song.
	uint32_t NextTick();
	// The MUS form of NextTick.
	uint32_t ReadScoreEvents();

	// The note engine.
	void StartNote(int channel, int note, int volume);  // volume -1: the channel's last
	void StopNote(int channel, int note);
	void BendPitch(int channel, int value);
	void SetController(int channel, int controller, int value);
	void SilenceAll();
	void ResetChannels();
	// 0, -2 for a wrong signature, -3 when memory runs out. Records the lump
	// does not reach stay zero.
	int ReadInstrumentBank(FBoundedReader &reader);
	void DropInstrumentBank() { Bank.clear(); }
	// The bank of the loaded data's GENMIDI lump; false when it is missing
	// or not a bank.
	bool ReadGenMidiLump();
	bool HasInstrumentBank() const { return !Bank.empty(); }

	// For the capture writer: a copy of another player's MUS score and bank.
	void CopyScoreFrom(const FOplPlayer &other);
	// Takes a MUS score (the whole file); false when it is not one (or its
	// start lies past its end).
	bool TakeMusScore(const uint8_t *data, size_t length);
	// Runs the whole MUS score through the capture: its register writes, the
	// delays between them and the end record.
	void WriteCapture(DiskWriterIO &capture);
	// The statistics page's colour groups, one per voice.
	FRefString VoiceStatusText();

	const FOplVoice &Voice(int voice) const { return Voices[voice]; }
	const FOplMusChannel &Channel(int channel) const { return Channels[channel]; }
	int VoiceCount() const { return Io->NumVoices; }
	uint32_t MusTime() const { return Time; }
	// The score moved on by that many ticks.
	void AdvanceTime(uint32_t ticks) { Time += ticks; }
	int SamplesPerTick() const { return TickSamples; }

	// The last player built from a MUS score; null when none.
	static FOplPlayer *CurrentMusPlayer();

private:
	void Build(FILE *file, const uint8_t *memory, size_t length, int blockSamples);
	bool ReadScore(FILE *file, const uint8_t *memory, size_t length);
	bool PrepareMus();
	bool PrepareRawData();
	bool PrepareAdlib();
	void SetDivisor(uint16_t divisor);
	uint32_t ReadRawDataEvents();
	uint32_t ReadAdlibEvents();
	bool ReadMusEvent();
	bool ReadMusDelay(uint32_t &delay);
	void RenderRun(int32_t *mix, int count);
	bool RunToNextEvent(bool &rewoundWithoutDelay);
	void FreeAllVoices();
	void ClearScore();
	void RewindScore();
	// Fresh channels, time 0 and the reader at the score's start; no writes.
	void RestartScore();

	// Note engine steps.
	const FGenMidiInstrument *InstrumentFor(int channel, int note) const;
	int ChooseVoice(int channel, int note, bool freeOnly) const;
	void KillVoice(int voice);
	void ReleaseVoice(int voice);
	void StartVoice(int voice, int channel, int note, int volume, const FGenMidiInstrument &record, bool second);
	void WriteVibrato(int voice, bool on);

	OPLio *Io = nullptr;
	std::unique_ptr<OPLio> OwnedIo;
	std::vector<FGenMidiInstrument> Bank;
	FOplMusChannel Channels[OPL_MUSCHANNELS];
	FOplVoice Voices[OPL_MAXVOICES];
	uint32_t Time = 0;

	int Rate = 0;
	int64_t SamplesToEvent = 0;
	int TickSamples = 0;
	bool TwoChips = false;
	bool Looping = false;
	EOplScoreKind Kind = EOplScoreKind::Mus;
	std::vector<uint8_t> Score;
	FBoundedReader Reader;   // over the score's playable bytes
	size_t ScoreStart = 0;   // where Rewind puts the reader
	std::vector<int32_t> Mix;
	SDL_mutex *Mutex = nullptr;
};
