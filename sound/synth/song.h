// A song being rendered: the MIDI file's events played on 16 channels and
// their notes on a fixed table of voices, each with its own pitch, amplitude
// and envelope. Internal to the synthesizer: the MIDI song only sees the
// calls of synth.h; the mixer (mix.h) and the tests reach in here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/synth/midifile.h"
#include "sound/synth/patch.h"
#include "sound/synth/songbanks.h"
#include "sound/synth/synth.h"

constexpr int SynthChannelCount = 16;
constexpr int SynthVoiceSlots = 48;
constexpr int SynthVoicesInUse = 32;
// Channels 9 and 15, counting from 0.
constexpr uint32_t SynthDrumChannels = 0x8200;
constexpr int SynthVibratoSlots = 32;
constexpr int SynthTextSlots = 8;
constexpr int32_t SynthDefaultAmplification = 70;
constexpr int32_t SynthMaxAmplification = 800;
constexpr int32_t SynthMaxControlRatio = 255;
// A mix level has 12 fraction bits and stays below 2.
constexpr int32_t SynthMaxMix = 8191;
constexpr int32_t SynthBendCentre = 8192;
constexpr int32_t SynthMaxBend = 16383;
constexpr int32_t SynthDefaultBendRange = 2;
constexpr int32_t SynthDefaultVolume = 90;
constexpr int32_t SynthDefaultExpression = 127;
constexpr int32_t SynthNoPan = -1;
// Tremolo and vibrato sweeps grow to this, then stop.
constexpr int32_t SynthSweepEnd = 1 << 16;
// Tremolo and vibrato depth bytes scale up by this shift.
constexpr int SynthDepthShift = 7;

enum ESynthVoiceStatus : uint8_t
{
	SYNTHVOICE_Free,
	SYNTHVOICE_On,
	SYNTHVOICE_Sustained,
	SYNTHVOICE_Off,
	SYNTHVOICE_Dying,
};

enum ESynthPanMode : uint8_t
{
	SYNTHPAN_Stereo,
	SYNTHPAN_Left,
	SYNTHPAN_Right,
	SYNTHPAN_Centre,
};

enum ESynthEncoding : uint8_t
{
	SYNTHENC_Mono = 1,
	SYNTHENC_Signed = 2,
	SYNTHENC_16Bit = 4,
};

struct FSynthChannel
{
	// The drum set on a drum channel.
	int32_t Bank = 0;
	int32_t Program = 0;
	int32_t Volume = SynthDefaultVolume;
	int32_t Sustain = 0;
	int32_t Pan = SynthNoPan;
	int32_t PitchBend = SynthBendCentre;
	int32_t Expression = SynthDefaultExpression;
	int32_t BendRange = SynthDefaultBendRange;
	// 0 until the next bend needs it.
	float BendFactor = 0.0f;
};

struct FSynthVoice
{
	ESynthVoiceStatus Status = SYNTHVOICE_Free;
	uint8_t Channel = 0;
	uint8_t Note = 0;
	uint8_t Velocity = 0;
	const FSynthSample *Sample = nullptr;
	// Thousandths of a hertz.
	int32_t BaseFrequency = 0;
	int32_t Frequency = 0;
	// Data entries << 12; the increment's sign is the playing direction.
	int32_t Position = 0;
	int32_t Increment = 0;
	// 0 to 255 << 22.
	int32_t EnvelopeVolume = 0;
	int32_t EnvelopeTarget = 0;
	int32_t EnvelopeIncrement = 0;
	int32_t EnvelopeStage = 0;
	int32_t ControlCounter = 0;
	int32_t TremoloSweep = 0;
	int32_t TremoloSweepPosition = 0;
	int32_t TremoloPhase = 0;
	int32_t TremoloPhaseIncrement = 0;
	float TremoloFactor = 1.0f;
	int32_t VibratoSweep = 0;
	int32_t VibratoSweepPosition = 0;
	int32_t VibratoPhase = 0;
	int32_t VibratoControlRatio = 0;
	int32_t VibratoControlCounter = 0;
	int32_t VibratoIncrement[SynthVibratoSlots] = {};
	float LeftAmplitude = 0.0f;
	float RightAmplitude = 0.0f;
	// 0 to 8191, 12 fraction bits.
	int32_t LeftMix = 0;
	int32_t RightMix = 0;
	uint8_t Pan = 64;
	ESynthPanMode PanMode = SYNTHPAN_Centre;
};

// Converts count mix entries into output bytes.
using FSynthWriter = void (*)(void *output, const int32_t *mix, int32_t count);

struct FSynthSong
{
	bool Playing = false;
	int32_t Rate = 0;
	uint8_t Encoding = 0;
	int32_t BytesPerFrame = 0;
	float MasterVolume = 0.0f;
	int32_t Amplification = SynthDefaultAmplification;
	// Banks, default instrument and default program.
	FSynthSongInstruments Instruments;
	FSynthWriter Writer = nullptr;
	int32_t BufferSize = 0;
	std::vector<int16_t> ResampleBuffer;
	std::vector<int32_t> MixBuffer;
	FSynthChannel Channels[SynthChannelCount];
	FSynthVoice Voices[SynthVoiceSlots];
	int32_t VoiceCount = SynthVoicesInUse;
	uint32_t DrumChannels = SynthDrumChannels;
	int32_t ControlRatio = 1;
	int32_t NotesLost = 0;
	int32_t NotesCut = 0;
	uint32_t Samples = 0;
	std::vector<FSynthEvent> Events;
	size_t CurrentEvent = 0;
	uint32_t CurrentSample = 0;
	std::string Text[SynthTextSlots];

	bool IsDrumChannel(int channel) const { return (DrumChannels >> channel) & 1; }
	bool IsMono() const { return Encoding & SYNTHENC_Mono; }
};

// Rate, encoding, writer, buffers and control ratio for the options.
void Synth_SetSongOutput(FSynthSong &song, const FSynthOptions &options);
// The song's state change for one event.
void Synth_PerformEvent(FSynthSong &song, const FSynthEvent &event);

// The voice's steps, as events and control steps run them. A new frequency
// may cache the channel's bend factor.
void Synth_RecomputeFrequency(FSynthSong &song, FSynthVoice &voice);
void Synth_RecomputeAmplitude(const FSynthSong &song, FSynthVoice &voice);
void Synth_ApplyGain(FSynthVoice &voice);
void Synth_FinishVoice(FSynthVoice &voice);
// Moves to the next envelope stage; true when the voice has been freed.
bool Synth_NextEnvelopeStage(FSynthVoice &voice);
// One control step of the envelope and tremolo; true when the voice has been
// freed.
bool Synth_ControlStep(FSynthVoice &voice);

// The playing increment for the voice's frequency (0 when the sample cannot
// be played at this rate), truncated from single precision.
float Synth_PlayingIncrement(const FSynthSong &song, const FSynthVoice &voice);
// fine[(i >> 5) & 0xFF] * coarse[i >> 13]: 2^((i >> 5) / 3072).
double Synth_BendFactor(int32_t i);
double Synth_EnvelopeGain(int32_t volume);
