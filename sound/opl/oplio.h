// The OPL register interface: every register write of OPL music goes
// through an OPLio. The plain one drives the emulated chips; a subclass
// appends the writes to a raw capture file instead, and tests record them.
//
// Voices are two-operator FM voices, nine per chip: voice v lives on chip
// v / 9, channel v % 9. Register numbers carry the chip above bit 7 (0x1A0
// is register 0xA0 of chip 1), so the voice writers can add one offset per
// voice and let WriteRegister split it.
//
// Instruments come from GENMIDI records (36 bytes each: flags, the second
// voice's fine tune, the fixed note and two 16-byte voices), read into the
// structures below field by field so that nothing depends on the host's
// byte order or packing.
#pragma once

#include <cstdint>

// Voices per chip, and the most the interface drives (two chips).
inline constexpr int OPL_VOICESPERCHIP = 9;
inline constexpr int OPL_MAXVOICES = 18;

// One voice of a GENMIDI record: modulator and carrier register values.
struct FGenMidiVoice
{
	uint8_t ModCharacter = 0;  // register 0x20: AM, vibrato, sustain, KSR, multiplier
	uint8_t ModAttack = 0;     // register 0x60: attack, decay
	uint8_t ModSustain = 0;    // register 0x80: sustain level, release
	uint8_t ModWaveform = 0;   // register 0xE0
	uint8_t ModKeyScale = 0;   // key-scale bits, already in bits 6-7
	uint8_t ModLevel = 0;      // output level 0-63
	uint8_t Feedback = 0;      // register 0xC0: feedback, bit 0 set = additive
	uint8_t CarCharacter = 0;
	uint8_t CarAttack = 0;
	uint8_t CarSustain = 0;
	uint8_t CarWaveform = 0;
	uint8_t CarKeyScale = 0;
	uint8_t CarLevel = 0;
	int16_t NoteOffset = 0;    // added to the played note of melodic voices

	bool IsAdditive() const { return (Feedback & 1) != 0; }
};

// Record flags.
enum EGenMidiFlags : uint16_t
{
	GENMIDI_FixedPitch = 0x0001,
	GENMIDI_TwoVoices = 0x0004,
};

struct FGenMidiInstrument
{
	uint16_t Flags = 0;
	uint8_t FineTune = 128;  // of the second voice; 128 is none
	uint8_t FixedNote = 0;   // played when the pitch is fixed
	FGenMidiVoice Voices[2];
};

// The GENMIDI lump: its signature, then the records. Records 0-127 are the
// melodic programs, the rest the percussion notes from 35 up.
inline constexpr char GENMIDI_SIGNATURE[] = "#OPL_II#";
inline constexpr int GENMIDI_SIGNATURE_SIZE = 8;
inline constexpr int GENMIDI_RECORDS = 175;
inline constexpr int GENMIDI_RECORD_SIZE = 36;
inline constexpr int GENMIDI_VOICE_SIZE = 16;
inline constexpr int GENMIDI_MELODIC = 128;

// Register bases: operator registers take a voice's modulator offset (the
// carrier's is 3 above), channel registers its channel offset.
enum EOplRegister : int
{
	OPLREG_Test = 0x01,
	OPLREG_Control = 0x0B,  // set up as on the hardware; the emulated chip ignores it
	OPLREG_Character = 0x20,
	OPLREG_Level = 0x40,
	OPLREG_Attack = 0x60,
	OPLREG_Sustain = 0x80,
	OPLREG_FrequencyLow = 0xA0,
	OPLREG_FrequencyHigh = 0xB0,
	OPLREG_Rhythm = 0xBD,
	OPLREG_Feedback = 0xC0,
	OPLREG_Waveform = 0xE0,
};

// An operator at this output level is silent; this release is the fastest.
inline constexpr uint8_t OPL_SILENTLEVEL = 63;
inline constexpr uint8_t OPL_FASTRELEASE = 0x0F;
// The vibrato bit of the 0x20 registers.
inline constexpr uint8_t OPL_VIBRATOBIT = 0x40;

// Pitch positions: 32 per semitone; the table holds one octave from 284 on
// (and the notes below it), so higher positions fold into it with a block.
inline constexpr int OPL_PITCHSTEPS = 32;
inline constexpr int OPL_FREQUENCIES = 668;
inline constexpr int OPL_OCTAVESTART = 284;
inline constexpr int OPL_OCTAVESTEPS = 384;
inline constexpr int OPL_MAXBLOCK = 7;

// The F-number of a pitch position (0 to OPL_FREQUENCIES - 1).
uint16_t OPL_FrequencyAt(int position);
// The loudness factor 0-127 of a MIDI volume 0-127.
uint8_t OPL_VolumeCurve(int volume);

class OPLio
{
public:
	OPLio() = default;
	virtual ~OPLio();
	OPLio(const OPLio &) = delete;
	OPLio &operator=(const OPLio &) = delete;

	// Opens that many chips (1 or 2) at the output rate, sets them up for
	// music and silences every voice. 0, or -1 when the chips cannot open.
	virtual int OpenDevice(int chips, int rate);
	virtual void CloseDevice();
	// Register is the chip's own register number (0-255).
	virtual void WriteRegister(int chip, int reg, uint8_t value);
	// Adds count samples of every open chip into buffer (cleared by the
	// caller). A capture has nothing to render.
	virtual void RenderChips(int32_t *buffer, int count);

	// Base + the voice's modulator offset, and the carrier's (3 above).
	void WriteOperatorPair(int base, int voice, uint8_t modulator, uint8_t carrier);
	// Base + the voice's channel offset.
	void SetChannelRegister(int base, int voice, uint8_t value);
	void SetVoiceFrequency(int voice, int note, int pitch, bool keyOn);
	void SetVoiceVolume(int voice, const FGenMidiVoice *data, int volume);
	void SetVoicePan(int voice, const FGenMidiVoice *data, int pan);
	void LoadVoiceInstrument(int voice, const FGenMidiVoice *data);
	void SilenceVoices();

	// Nine per open chip; 0 while closed.
	int NumVoices = 0;

protected:
	// The set-up writes of one chip, shared with the capture writer.
	void WriteChipSetup(int chip);

private:
	// Register number with the chip above bit 7.
	void WriteVoiceRegister(int reg, uint8_t value);
};
