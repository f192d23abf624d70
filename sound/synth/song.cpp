// Songs: loading a MIDI file with the instruments its notes need, performing
// its events on the channels and voices, and rendering it in runs between
// events. Pitch, amplitude and envelope changes happen only at events and at
// control steps, so that the mixer's per-sample work stays integer.
#include "sound/synth/song.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "sound/synth/config.h"
#include "sound/synth/mix.h"

namespace
{

// Envelope volumes are byte levels << 22, so a shift by 23 maps them to 0 to 127: level 255 gives
// index 127 and level 128 gives 64.
constexpr int EnvelopeGainEntries = 128;
constexpr int EnvelopeGainShift = 23;
constexpr int BendFineEntries = 256;
constexpr int BendCoarseEntries = 128;
// The tremolo phase counts sine steps << 5; it repeats after this.
constexpr uint32_t TremoloPhaseMask = (1024u << 5) - 1;
constexpr int32_t MillisecondsPerSecond = 1000;

// Amplitude scales for 16-bit velocity × volume × expression products.
const double CentreScale = std::ldexp(1.0, -21);
// Twice the centre scale, for a voice that sounds on one side only.
const double SideScale = std::ldexp(1.0, -20);
// Takes the pan value as one more 7-bit factor. A pan of 64 adds 2^6, which brings this to the
// centre scale, and 127 comes close to the side scale.
const double StereoScale = std::ldexp(1.0, -27);
const double TremoloScale = std::ldexp(1.0, -17);
constexpr int CentrePanLow = 61;
constexpr int CentrePanHigh = 67;
constexpr int LeftPanBelow = 5;
constexpr int RightPanAbove = 123;
constexpr int PanRight = 127;

// Power curves worked out once so that control steps and bends need only lookups. Gain runs from
// 1/64 at index 0 to 1 at index 127, so an envelope volume of 0 is quiet but not silent. Fine
// splits a semitone into 256 parts, and Coarse counts whole semitones.
struct FSynthTables
{
	std::array<double, EnvelopeGainEntries> Gain{};
	std::array<double, BendFineEntries> Fine{};
	std::array<double, BendCoarseEntries> Coarse{};

	FSynthTables()
	{
		for (int i = 0; i < EnvelopeGainEntries; ++i)
			Gain[size_t(i)] = std::pow(2.0, 6.0 * (double(i) / 127.0 - 1.0));
		for (int i = 0; i < BendFineEntries; ++i)
			Fine[size_t(i)] = std::pow(2.0, double(i) / 3072.0);
		for (int i = 0; i < BendCoarseEntries; ++i)
			Coarse[size_t(i)] = std::pow(2.0, double(i) / 12.0);
	}
};

const FSynthTables &Tables()
{
	// Built on the first call and shared by all songs; nothing changes the tables afterwards.
	static const FSynthTables tables;
	return tables;
}

// Converting an out-of-range double to an integer is undefined in C++, so the ends are pinned and
// a value that is not a number becomes 0.
int32_t Truncated(double value)
{
	if (!(value > double(INT32_MIN)))
		return value != value ? 0 : INT32_MIN;
	if (value >= double(INT32_MAX))
		return INT32_MAX;
	return int32_t(value);
}

// ---- Channels and voices ----

void ResetChannel(FSynthChannel &channel, int32_t program)
{
	channel = FSynthChannel{};
	channel.Program = program;
}

void ResetChannels(FSynthSong &song)
{
	for (FSynthChannel &channel : song.Channels)
		ResetChannel(channel, song.Instruments.DefaultProgram);
}

void FreeVoices(FSynthSong &song)
{
	for (FSynthVoice &voice : song.Voices)
		voice.Status = SYNTHVOICE_Free;
}

// A voice that has not been given a sample yet counts as having no envelope.
bool HasEnvelope(const FSynthVoice &voice)
{
	return voice.Sample != nullptr && (voice.Sample->Modes & SYNTHMODE_Envelope);
}

// The order matters: Synth_ApplyGain derives the mix levels from the amplitudes that the first
// call writes.
void UpdateAmplitude(const FSynthSong &song, FSynthVoice &voice)
{
	Synth_RecomputeAmplitude(song, voice);
	Synth_ApplyGain(voice);
}

// Holding the key only matters while the pedal is up.
void ReleaseVoice(const FSynthChannel &channel, FSynthVoice &voice)
{
	if (channel.Sustain != 0)
	{
		// The note keeps sounding as if held, until a sustain event with value 0 finishes it.
		voice.Status = SYNTHVOICE_Sustained;
		return;
	}
	Synth_FinishVoice(voice);
}

// The voice scans run from the highest voice number down.
template <typename F>
void ForVoicesOfChannel(FSynthSong &song, int channel, F &&action)
{
	for (int v = song.VoiceCount - 1; v >= 0; --v)
	{
		FSynthVoice &voice = song.Voices[v];
		if (voice.Status != SYNTHVOICE_Free && voice.Channel == channel)
			action(voice);
	}
}

FSynthVoice *FirstVoiceOn(FSynthSong &song, int channel, int note)
{
	for (int v = song.VoiceCount - 1; v >= 0; --v)
	{
		FSynthVoice &voice = song.Voices[v];
		// Only a voice whose key is still down matches, so a second note-off can't release a voice
		// that is already sustained or off.
		if (voice.Status == SYNTHVOICE_On && voice.Channel == channel && voice.Note == note)
			return &voice;
	}
	return nullptr;
}

const FSynthInstrument *SlotInstrument(const FSynthSongBank *bank, int slot)
{
	if (bank == nullptr || slot < 0 || slot >= SynthSlotCount)
		return nullptr;
	return bank->Slots[slot].Instrument.get();
}

const FSynthInstrument *BankInstrument(const FSynthSong &song, ESynthBankKind kind, int bank, int slot)
{
	const FSynthSongInstruments &banks = song.Instruments;
	// A bank number outside the table is treated like a bank without the instrument: the lookup
	// falls back to bank 0, and only if that fails too is the result null.
	const FSynthSongBank *own = bank >= 0 && bank < SynthBankCount ? banks.Bank(kind, bank) : nullptr;
	if (const FSynthInstrument *instrument = SlotInstrument(own, slot))
		return instrument;
	return SlotInstrument(banks.Bank(kind, 0), slot);
}

const FSynthInstrument *NoteInstrument(const FSynthSong &song, int channel, int note)
{
	const FSynthChannel &c = song.Channels[channel];
	// On a drum channel the note itself picks the slot and the channel's bank picks the drum set;
	// elsewhere the program picks the slot.
	if (song.IsDrumChannel(channel))
		return BankInstrument(song, SYNTHBANK_Drum, c.Bank, note);
	if (c.Program == SynthUseDefaultInstrument)
		return song.Instruments.DefaultInstrument.get();
	return BankInstrument(song, SYNTHBANK_Tone, c.Bank, c.Program);
}

// Takes the first sample whose velocity and frequency ranges hold the note, or else the one with
// the nearest root frequency, the earlier one on a tie. The instrument must have at least one
// sample.
const FSynthSample *ChooseSample(const FSynthInstrument &instrument, int velocity, int32_t frequency, bool drum)
{
	const std::vector<FSynthSample> &samples = instrument.Samples;
	if (drum || samples.size() == 1)
		return &samples.front();
	for (const FSynthSample &sample : samples)
		if (sample.LowVelocity <= velocity && velocity <= sample.HighVelocity && sample.LowFrequency <= frequency &&
			frequency <= sample.HighFrequency)
			return &sample;
	const FSynthSample *closest = &samples.front();
	int64_t nearest = INT64_MAX;
	for (const FSynthSample &sample : samples)
	{
		const int64_t distance = std::abs(int64_t(sample.RootFrequency) - frequency);
		if (distance < nearest)
		{
			nearest = distance;
			closest = &sample;
		}
	}
	return closest;
}

// A free voice for the note, cutting the quietest releasing one when all are
// taken; null when the note is lost.
FSynthVoice *VoiceForNote(FSynthSong &song, int channel, int note)
{
	FSynthVoice *free = nullptr;
	for (int v = song.VoiceCount - 1; v >= 0; --v)
	{
		// The same scan does two jobs. It remembers a free voice, ending with the lowest-numbered
		// one, and sets any voice already playing this note on this channel to dying, so that a
		// repeated note does not pile up on itself.
		FSynthVoice &voice = song.Voices[v];
		if (voice.Status == SYNTHVOICE_Free)
			free = &voice;
		else if (voice.Channel == channel && voice.Note == note)
			voice.Status = SYNTHVOICE_Dying;
	}
	if (free != nullptr)
		return free;
	FSynthVoice *quietest = nullptr;
	int32_t lowest = INT32_MAX;
	for (int v = song.VoiceCount - 1; v >= 0; --v)
	{
		FSynthVoice &voice = song.Voices[v];
		// Voices with their key down are not taken, nor are dying ones, which leaves sustained and
		// released voices as candidates.
		if (voice.Status == SYNTHVOICE_On || voice.Status == SYNTHVOICE_Dying)
			continue;
		// Outside stereo the whole level is in LeftMix and RightMix may be stale, so the right
		// side is only compared for stereo voices.
		int32_t level = voice.LeftMix;
		if (voice.PanMode == SYNTHPAN_Stereo)
			level = std::max(level, voice.RightMix);
		if (level < lowest)
		{
			lowest = level;
			quietest = &voice;
		}
	}
	if (quietest == nullptr)
	{
		++song.NotesLost;
		return nullptr;
	}
	quietest->Status = SYNTHVOICE_Free;
	++song.NotesCut;
	return quietest;
}

void StartVoice(FSynthSong &song, FSynthVoice &voice, const FSynthEvent &event)
{
	const int channel = event.Channel;
	const bool drum = song.IsDrumChannel(channel);
	const FSynthInstrument *instrument = NoteInstrument(song, channel, event.A);
	// An instrument without samples has nothing to play.
	if (instrument == nullptr || instrument->Samples.empty())
		return;
	// A sample with its own note plays at that pitch whatever key was struck. Only the first
	// sample is asked, before one is chosen, because the choice needs the frequency.
	const uint8_t noteToUse = instrument->Samples.front().NoteToUse;
	const int32_t base = Synth_NoteFrequency(noteToUse != 0 ? noteToUse : event.A & 0x7F);
	const FSynthSample *sample = ChooseSample(*instrument, event.B, base, drum);

	// Clears everything left from the voice's earlier note. This happens only once an instrument
	// is found; otherwise the voice stays free.
	voice = FSynthVoice{};
	voice.Status = SYNTHVOICE_On;
	voice.Channel = uint8_t(channel);
	voice.Note = event.A;
	voice.Velocity = event.B;
	voice.Sample = sample;
	voice.BaseFrequency = base;
	voice.TremoloSweep = sample->TremoloSweepIncrement;
	voice.TremoloPhaseIncrement = sample->TremoloPhaseIncrement;
	voice.VibratoSweep = sample->VibratoSweepIncrement;
	voice.VibratoControlRatio = sample->VibratoControlRatio;
	const int32_t pan = song.Channels[channel].Pan;
	// A pan set on the channel overrides the sample's own.
	voice.Pan = pan == SynthNoPan ? sample->Pan : uint8_t(pan & 0x7F);

	Synth_RecomputeFrequency(song, voice);
	Synth_RecomputeAmplitude(song, voice);
	if (sample->Modes & SYNTHMODE_Envelope)
	{
		// The status must already be On here, because Synth_NextEnvelopeStage looks at it to
		// decide whether to hold. The envelope starts at volume 0 and the call sets its first
		// target and step.
		voice.EnvelopeStage = 0;
		voice.EnvelopeVolume = 0;
		voice.ControlCounter = 0;
		Synth_NextEnvelopeStage(voice);
	}
	else
		voice.EnvelopeIncrement = 0;
	Synth_ApplyGain(voice);
}

void NoteOn(FSynthSong &song, const FSynthEvent &event)
{
	FSynthVoice *voice = VoiceForNote(song, event.Channel, event.A);
	if (voice != nullptr)
		StartVoice(song, *voice, event);
}

void NoteOff(FSynthSong &song, int channel, int note)
{
	if (FSynthVoice *voice = FirstVoiceOn(song, channel, note))
		ReleaseVoice(song.Channels[channel], *voice);
}

void SetPitchWheel(FSynthChannel &channel, const FSynthEvent &event)
{
	// The event carries two 7-bit halves, low one first: A = 0 and B = 64 give 8192.
	channel.PitchBend = event.A + 128 * event.B;
	// Zero means not worked out yet. Synth_RecomputeFrequency fills the factor in when a voice
	// needs it, so each change of bend or range has to clear it.
	channel.BendFactor = 0.0f;
}

void ResetControllers(FSynthChannel &channel)
{
	channel.Volume = SynthDefaultVolume;
	channel.Expression = SynthDefaultExpression;
	channel.Sustain = 0;
	channel.PitchBend = SynthBendCentre;
	channel.BendFactor = 0.0f;
}

// The channel settings an event makes; true when it was one of them. Seeking
// performs only these.
bool SetChannel(FSynthSong &song, const FSynthEvent &event)
{
	FSynthChannel &channel = song.Channels[event.Channel];
	switch (event.Type)
	{
	case SYNTHEV_MainVolume: channel.Volume = event.A; return true;
	case SYNTHEV_Pan: channel.Pan = event.A; return true;
	case SYNTHEV_Sustain: channel.Sustain = event.A; return true;
	case SYNTHEV_Expression: channel.Expression = event.A; return true;
	case SYNTHEV_PitchWheel: SetPitchWheel(channel, event); return true;
	// On a drum channel a program change picks the drum set, so it goes to the bank.
	case SYNTHEV_Program:
		(song.IsDrumChannel(event.Channel) ? channel.Bank : channel.Program) = event.A;
		return true;
	case SYNTHEV_PitchSens:
		channel.BendRange = event.A;
		channel.BendFactor = 0.0f;
		return true;
	case SYNTHEV_ResetControllers: ResetControllers(channel); return true;
	case SYNTHEV_ToneBank: channel.Bank = event.A; return true;
	default: return false;
	}
}

void PerformChannelEvent(FSynthSong &song, const FSynthEvent &event)
{
	const int c = event.Channel;
	const FSynthChannel &channel = song.Channels[c];
	switch (event.Type)
	{
	case SYNTHEV_NoteOn:
		// By MIDI convention a note-on with velocity 0 is a note-off.
		if (event.B == 0)
			NoteOff(song, c, event.A);
		else
			NoteOn(song, event);
		return;
	case SYNTHEV_NoteOff: NoteOff(song, c, event.A); return;
	case SYNTHEV_KeyPressure:
		if (FSynthVoice *voice = FirstVoiceOn(song, c, event.A))
		{
			voice->Velocity = event.B;
			UpdateAmplitude(song, *voice);
		}
		return;
	case SYNTHEV_MainVolume:
	case SYNTHEV_Expression:
		SetChannel(song, event);
		// The setting is stored first because the voices read it back from the channel. Released
		// and dying voices keep the level they had.
		ForVoicesOfChannel(song, c, [&](FSynthVoice &voice) {
			if (voice.Status == SYNTHVOICE_On || voice.Status == SYNTHVOICE_Sustained)
				UpdateAmplitude(song, voice);
		});
		return;
	case SYNTHEV_Sustain:
		SetChannel(song, event);
		// Pressing the pedal only records it. Letting go finishes the voices whose keys came up in
		// the meantime; keys still down play on.
		if (event.A != 0)
			return;
		ForVoicesOfChannel(song, c, [](FSynthVoice &voice) {
			if (voice.Status == SYNTHVOICE_Sustained)
				Synth_FinishVoice(voice);
		});
		return;
	case SYNTHEV_PitchWheel:
		SetChannel(song, event);
		ForVoicesOfChannel(song, c, [&](FSynthVoice &voice) { Synth_RecomputeFrequency(song, voice); });
		return;
	case SYNTHEV_AllSoundsOff:
		// Cuts every voice whatever the pedal says, through the short ramp of a dying voice.
		ForVoicesOfChannel(song, c, [](FSynthVoice &voice) { voice.Status = SYNTHVOICE_Dying; });
		return;
	case SYNTHEV_AllNotesOff:
		// Acts as a note-off for each key still down, so a pressed pedal keeps those notes
		// sounding.
		ForVoicesOfChannel(song, c, [&](FSynthVoice &voice) {
			if (voice.Status == SYNTHVOICE_On)
				ReleaseVoice(channel, voice);
		});
		return;
	default: SetChannel(song, event); return;
	}
}

// Everything before the target changes channel settings only; an end on the
// way stops there.
void SeekEvents(FSynthSong &song, uint32_t target)
{
	while (song.CurrentEvent < song.Events.size())
	{
		const FSynthEvent &event = song.Events[song.CurrentEvent];
		// Events are in time order, so the first one at or after the target ends the scan. One
		// exactly at the target is left for rendering, which performs it in full.
		if (event.Time >= target)
			break;
		if (event.Type == SYNTHEV_EndOfSong)
		{
			// CurrentEvent stays on the end event, so the next render performs it and stops the
			// song.
			song.CurrentSample = event.Time;
			return;
		}
		if (event.Channel < SynthChannelCount)
			SetChannel(song, event);
		++song.CurrentEvent;
	}
	if (song.CurrentEvent != 0)
		--song.CurrentEvent;
	song.CurrentSample = target;
}

uint32_t SamplesToMilliseconds(uint32_t samples, int32_t rate)
{
	if (rate <= 0)
		return 0;
	const uint32_t r = uint32_t(rate);
	// Whole seconds and the rest are converted separately, the rest in 64 bits, because samples *
	// 1000 would overflow 32 bits. At 44100 Hz, 66150 samples give 1000 + 500 = 1500.
	return (samples / r) * MillisecondsPerSecond + uint32_t(uint64_t(samples % r) * MillisecondsPerSecond / r);
}

// Mixes the voices over count samples from the song's current sample into
// output; count is at most the buffer size.
void MixRun(FSynthSong &song, uint8_t *output, int32_t count)
{
	const int32_t channels = song.IsMono() ? 1 : 2;
	// The voices add to what is there, so the part this run uses has to start at zero.
	std::fill_n(song.MixBuffer.begin(), size_t(count) * size_t(channels), 0);
	for (int v = 0; v < song.VoiceCount; ++v)
		if (song.Voices[v].Status != SYNTHVOICE_Free)
			Synth_AccumulateVoice(song, song.MixBuffer.data(), song.Voices[v], count);
	song.CurrentSample += uint32_t(count);
	// The writer counts single values, not frames, so a stereo run passes twice its sample count.
	song.Writer(output, song.MixBuffer.data(), count * channels);
}

bool ValidOptions(const FSynthOptions &options)
{
	// Later code relies on these limits. A buffer of 0 samples, for instance, would let
	// Synth_RenderSong loop without moving forward.
	return options.Rate > 0 && (options.Channels == 1 || options.Channels == 2) && options.BufferSamples > 0;
}

}  // namespace

// ---- Voice steps ----

void Synth_SetSongOutput(FSynthSong &song, const FSynthOptions &options)
{
	const uint16_t format = options.Format;
	const int32_t bytes = Synth_WriterBytes(format);
	song.Rate = options.Rate;
	// The encoding follows the writer, so that the frame size is what it writes.
	song.Encoding = uint8_t((bytes == 2 ? SYNTHENC_16Bit : 0) | ((format & 0x8000) ? SYNTHENC_Signed : 0) |
		(options.Channels == 1 ? SYNTHENC_Mono : 0));
	song.Writer = Synth_WriterFor(format);
	song.BufferSize = options.BufferSamples;
	song.ResampleBuffer.assign(size_t(song.BufferSize), 0);
	// Always has room for two channels, so it also covers mono.
	song.MixBuffer.assign(size_t(song.BufferSize) * 2, 0);
	song.BytesPerFrame = bytes * options.Channels;
	// Aims at about one control step per millisecond: 44100 Hz gives 44. Rates under 1000 Hz would
	// give 0, which the clamp raises to 1.
	song.ControlRatio = std::clamp(song.Rate / 1000, 1, SynthMaxControlRatio);
	song.Instruments.Output = FSynthOutput{song.Rate, song.ControlRatio};
}


double Synth_BendFactor(int32_t i)
{
	const FSynthTables &t = Tables();
	// The input is the bend distance times the range, 8192 units to a semitone. Bits 5 to 12 pick
	// the fine part and the bits above them whole semitones. A distance of 8192 with a range of 2
	// gives 16384, so Coarse[2] * Fine[0] = 1.122, two semitones up.
	return t.Fine[size_t((i >> 5) & 0xFF)] * t.Coarse[size_t(std::clamp(i >> 13, 0, BendCoarseEntries - 1))];
}

double Synth_EnvelopeGain(int32_t volume)
{
	return Tables().Gain[size_t(std::clamp(volume >> EnvelopeGainShift, 0, EnvelopeGainEntries - 1))];
}

// Data entries per output sample, with 12 fraction bits. A 22050 Hz sample with a 440 Hz root,
// played at 880 Hz into a 44100 Hz song, steps exactly one entry, 4096. The voice must have a
// sample; a root frequency of 0 gives 0 instead of a division by zero.
float Synth_PlayingIncrement(const FSynthSong &song, const FSynthVoice &voice)
{
	const FSynthSample &sample = *voice.Sample;
	const double divisor = double(sample.RootFrequency) * double(song.Rate);
	if (!(divisor > 0))
		return 0.0f;
	const double a = (double(sample.SampleRate) * double(voice.Frequency)) / divisor * SynthFractionOne;
	// Positions could not hold a larger step.
	return float(std::min(a, double(SynthMaxSampleEntries) * SynthFractionOne));
}

void Synth_RecomputeFrequency(FSynthSong &song, FSynthVoice &voice)
{
	// Retuned samples advance one entry per output sample, so bends do not reach them.
	if (voice.Sample == nullptr || voice.Sample->SampleRate == 0)
		return;
	// The stored vibrato increments are cleared so that none from the earlier frequency stays in
	// use.
	if (voice.VibratoControlRatio != 0)
		std::fill(std::begin(voice.VibratoIncrement), std::end(voice.VibratoIncrement), 0);
	FSynthChannel &channel = song.Channels[voice.Channel];
	const int32_t bend = channel.PitchBend;
	voice.Frequency = voice.BaseFrequency;
	// A centred wheel, or one out of range, leaves the base frequency as it is.
	if (bend != SynthBendCentre && bend >= 0 && bend <= SynthMaxBend)
	{
		const int32_t d = bend - SynthBendCentre;
		// Worked out once per channel and shared by its voices until the wheel or the range
		// changes. It comes from the distance alone and is at least 1, so bends above the centre
		// multiply by it and bends below divide.
		if (channel.BendFactor == 0.0f)
			channel.BendFactor = float(Synth_BendFactor(std::abs(d) * channel.BendRange));
		const double base = voice.BaseFrequency;
		voice.Frequency = Truncated(d > 0 ? base * channel.BendFactor : base / channel.BendFactor);
	}
	const int32_t increment = Truncated(Synth_PlayingIncrement(song, voice));
	// A negative increment means the voice is running backwards, and that direction has to survive
	// a change of pitch.
	voice.Increment = voice.Increment < 0 ? -increment : increment;
}

// Turns velocity, volume and expression into amplitudes, and picks the pan mode that tells the
// mixer which levels to use. Velocity 100, volume 100 and expression 127 multiply to 1270000,
// which is about 0.61 at the centre scale before the sample and song volumes.
void Synth_RecomputeAmplitude(const FSynthSong &song, FSynthVoice &voice)
{
	if (voice.Sample == nullptr)
		return;
	const FSynthChannel &channel = song.Channels[voice.Channel];
	const double t = double(voice.Velocity) * channel.Volume * channel.Expression;
	const double scale = t * voice.Sample->Volume * song.MasterVolume;
	voice.RightAmplitude = 0.0f;
	// Outside stereo, LeftAmplitude holds the one level whatever the side, even for
	// SYNTHPAN_Right.
	if (song.IsMono() || (voice.Pan >= CentrePanLow && voice.Pan <= CentrePanHigh))
	{
		voice.PanMode = SYNTHPAN_Centre;
		voice.LeftAmplitude = float(scale * CentreScale);
		return;
	}
	if (voice.Pan < LeftPanBelow)
	{
		voice.PanMode = SYNTHPAN_Left;
		voice.LeftAmplitude = float(scale * SideScale);
		return;
	}
	if (voice.Pan > RightPanAbove)
	{
		voice.PanMode = SYNTHPAN_Right;
		voice.LeftAmplitude = float(scale * SideScale);
		return;
	}
	voice.PanMode = SYNTHPAN_Stereo;
	const double b = scale * StereoScale;
	// The pan value splits the level: pan 100 gives the right 100 parts and the left 27.
	voice.RightAmplitude = float(b * voice.Pan);
	voice.LeftAmplitude = float(b * (PanRight - voice.Pan));
}

// Applies tremolo and envelope to copies, so the stored amplitudes stay clean and repeated calls
// do not compound. The results are fixed point with 12 fraction bits: 0.5 becomes 2048. They are
// limited to 0 to SynthMaxMix.
void Synth_ApplyGain(FSynthVoice &voice)
{
	double left = voice.LeftAmplitude;
	double right = voice.RightAmplitude;
	if (voice.TremoloPhaseIncrement != 0)
	{
		left *= voice.TremoloFactor;
		right *= voice.TremoloFactor;
	}
	if (HasEnvelope(voice))
	{
		const double gain = Synth_EnvelopeGain(voice.EnvelopeVolume);
		left *= gain;
		right *= gain;
	}
	auto level = [](double a) { return std::clamp(Truncated(a * SynthFractionOne), 0, SynthMaxMix); };
	voice.LeftMix = level(left);
	if (voice.PanMode == SYNTHPAN_Stereo)
		voice.RightMix = level(right);
}

void Synth_FinishVoice(FSynthVoice &voice)
{
	// Has to come before the stage change, since Synth_NextEnvelopeStage would still hold an On or
	// Sustained voice at stage 3. Without an envelope the voice simply plays on to the end of its
	// data.
	voice.Status = SYNTHVOICE_Off;
	if (!HasEnvelope(voice))
		return;
	voice.EnvelopeStage = 3;
	Synth_NextEnvelopeStage(voice);
	Synth_ApplyGain(voice);
}

// Moves the voice to its next envelope stage that changes the volume. Returns true when the stages
// have run out and the voice was freed. EnvelopeStage names the stage to start next, not the one
// running.
bool Synth_NextEnvelopeStage(FSynthVoice &voice)
{
	for (;;)
	{
		const int32_t stage = voice.EnvelopeStage;
		if (stage >= SynthEnvelopeStages)
		{
			voice.Status = SYNTHVOICE_Free;
			return true;
		}
		const bool held = voice.Status == SYNTHVOICE_On || voice.Status == SYNTHVOICE_Sustained;
		// While the note is held, stages 0 to 2 run and then the volume stands still. A zero
		// increment also makes Synth_ControlStep skip the envelope until the voice is finished.
		if (HasEnvelope(voice) && held && stage > 2)
		{
			voice.EnvelopeIncrement = 0;
			return false;
		}
		voice.EnvelopeStage = stage + 1;
		const int32_t level = voice.Sample->EnvelopeLevel[stage];
		// A stage that is already at its level is skipped. The stage number has been raised by
		// now, so the loop always comes to an end.
		if (voice.EnvelopeVolume == level)
			continue;
		voice.EnvelopeTarget = level;
		voice.EnvelopeIncrement = voice.Sample->EnvelopeRate[stage];
		// The patch rates carry no direction, so a falling stage negates its own.
		if (level < voice.EnvelopeVolume)
			voice.EnvelopeIncrement = -voice.EnvelopeIncrement;
		return false;
	}
}

namespace
{

bool StepEnvelope(FSynthVoice &voice)
{
	// Added in 64 bits, because a saturated rate on top of a high volume would overflow 32.
	const int64_t moved = int64_t(voice.EnvelopeVolume) + voice.EnvelopeIncrement;
	const bool rising = voice.EnvelopeIncrement > 0;
	const bool reached = rising ? moved >= voice.EnvelopeTarget : moved <= voice.EnvelopeTarget;
	if (!reached)
	{
		voice.EnvelopeVolume = int32_t(moved);
		return false;
	}
	// Lands exactly on the target, so that the equality test in Synth_NextEnvelopeStage works for
	// a following stage of the same level.
	voice.EnvelopeVolume = voice.EnvelopeTarget;
	return Synth_NextEnvelopeStage(voice);
}

void StepTremolo(FSynthVoice &voice)
{
	const FSynthSample &sample = *voice.Sample;
	int64_t depth = int64_t(sample.TremoloDepth) << SynthDepthShift;
	// The sweep fades the tremolo in, scaling the depth by a position with 16 fraction bits. At
	// the end TremoloSweep becomes 0 and the full depth applies from then on.
	if (voice.TremoloSweep != 0)
	{
		voice.TremoloSweepPosition += voice.TremoloSweep;
		if (voice.TremoloSweepPosition >= SynthSweepEnd)
			voice.TremoloSweep = 0;
		else
			depth = (depth * voice.TremoloSweepPosition) >> 16;
	}
	// Only the phase's place in the sine's period matters.
	voice.TremoloPhase = int32_t((uint32_t(voice.TremoloPhase) + uint32_t(voice.TremoloPhaseIncrement)) & TremoloPhaseMask);
	const double angle = 2.0 * std::numbers::pi * double(voice.TremoloPhase >> 5) / 1024.0;
	// Swings between 1 and 1 - depth / 65536, so tremolo only ever lowers the level. A phase of
	// 8192 is step 256 of 1024, a quarter turn, where the sine is 1 and the voice is quietest.
	voice.TremoloFactor = float(1.0 - (std::sin(angle) + 1.0) * double(depth) * TremoloScale);
}

}  // namespace

// Advances envelope and tremolo by one control step, then works out the mix levels once from both.
// True means that the envelope ended and the voice is free, so there is nothing more to mix.
bool Synth_ControlStep(FSynthVoice &voice)
{
	if (voice.EnvelopeIncrement != 0 && StepEnvelope(voice))
		return true;
	if (voice.TremoloPhaseIncrement != 0)
		StepTremolo(voice);
	Synth_ApplyGain(voice);
	return false;
}

// ---- Events ----

void Synth_PerformEvent(FSynthSong &song, const FSynthEvent &event)
{
	// Tested first because the end of a song belongs to no channel.
	if (event.Type == SYNTHEV_EndOfSong)
	{
		song.Playing = false;
		return;
	}
	// Tempo events keep their tempo where the channel would be.
	if (event.Type == SYNTHEV_Tempo || event.Channel >= SynthChannelCount)
		return;
	PerformChannelEvent(song, event);
}

// ---- Songs ----

FSynthSong *Synth_LoadSong(FSynthStream *stream, const FSynthOptions &options)
{
	// Nothing has been created yet at this point, and from here on the unique_ptr frees the song
	// on a failure. The finished song belongs to the caller, who gives it back to Synth_FreeSong.
	if (stream == nullptr || !ValidOptions(options))
		return nullptr;
	auto song = std::make_unique<FSynthSong>();
	// Comes first because the MIDI parser and the instrument loader both need the rates it sets.
	Synth_SetSongOutput(*song, options);
	FSynthMidiSong midi;
	midi.Rate = song->Rate;
	// The master banks are noted before parsing, and the song's own banks are then made from the
	// same list after it.
	Synth_NoteMasterBanks(midi.Banks);
	if (!Synth_ParseMidiStream(stream, midi))
		return nullptr;
	song->Events = std::move(midi.Events);
	song->Samples = midi.Samples;
	for (size_t t = 0; t < std::size(midi.Text); ++t)
		song->Text[t] = std::move(midi.Text[t]);
	Synth_MakeSongBanks(song->Instruments, midi.Banks);
	song->Instruments.DefaultInstrument.reset();
	song->Instruments.DefaultProgram = 0;
	const std::string &defaultPatch = Synth_Config().DefaultPatch;
	if (!defaultPatch.empty())
		Synth_UseDefaultPatch(song->Instruments, defaultPatch.c_str());
	// An instrument that does not load only leaves its notes silent.
	Synth_LoadMarkedInstruments(song->Instruments);
	return song.release();
}

void Synth_StartSong(FSynthSong *song)
{
	if (song == nullptr)
		return;
	// Rendering returns 0 until this is set. Starting again also rewinds: channels go back to
	// their defaults and all voices fall silent.
	song->Playing = true;
	song->MasterVolume = float(song->Amplification * 0.01);
	song->CurrentSample = 0;
	ResetChannels(*song);
	FreeVoices(*song);
	song->CurrentEvent = 0;
}

// Alternates between performing the events that are due and mixing up to the next one, so events
// take effect on their exact sample. For 1000 frames with an event 300 in and a buffer of 512, the
// runs are 300, 512 and 188. Returns the bytes written, fewer than asked when the song ends on the
// way.
int Synth_RenderSong(FSynthSong *song, void *buffer, int bytes)
{
	if (song == nullptr || buffer == nullptr || bytes <= 0 || !song->Playing)
		return 0;
	uint8_t *output = static_cast<uint8_t *>(buffer);
	// Bytes that do not fill a whole frame are left untouched and not counted.
	const int32_t frames = bytes / song->BytesPerFrame;
	const uint64_t target = uint64_t(song->CurrentSample) + uint64_t(frames);
	int32_t produced = 0;
	while (song->CurrentSample < target)
	{
		// Takes everything up to and including the current sample, so several events at the same
		// time are all performed before the next mixing.
		while (song->CurrentEvent < song->Events.size() && song->Events[song->CurrentEvent].Time <= song->CurrentSample)
		{
			Synth_PerformEvent(*song, song->Events[song->CurrentEvent++]);
			if (!song->Playing)
				return produced * song->BytesPerFrame;
		}
		// Once the events have run out, mixing goes on to the target so that voices can ring out.
		uint64_t end = target;
		if (song->CurrentEvent < song->Events.size())
			end = std::min<uint64_t>(end, song->Events[song->CurrentEvent].Time);
		while (song->CurrentSample < end)
		{
			// A run may not be longer than the buffers allocated for the song.
			const int32_t run = int32_t(std::min<uint64_t>(end - song->CurrentSample, uint64_t(song->BufferSize)));
			MixRun(*song, output, run);
			output += size_t(run) * size_t(song->BytesPerFrame);
			produced += run;
		}
	}
	return frames * song->BytesPerFrame;
}

void Synth_FreeSong(FSynthSong *song)
{
	if (song == nullptr)
		return;
	// The instruments are released while the song that holds them still exists.
	Synth_ReleaseInstruments(song->Instruments);
	delete song;
}

void Synth_SeekSong(FSynthSong *song, uint32_t milliseconds)
{
	if (song == nullptr)
		return;
	// The product is formed in 64 bits and pinned to the 32-bit range. At 44100 Hz, 1000 ms gives
	// 1000 * 441 / 10 = 44100.
	const uint32_t target = uint32_t(std::min<uint64_t>(uint64_t(milliseconds) * uint64_t(song->Rate / 100) / 10, UINT32_MAX));
	// Seeking replays the settings from the start, so channels, voices and position are reset
	// first, even for a later target. Whether the song is playing does not change.
	ResetChannels(*song);
	FreeVoices(*song);
	song->CurrentEvent = 0;
	song->CurrentSample = 0;
	if (target == 0)
		return;
	SeekEvents(*song, target);
}

void Synth_SetSongVolume(FSynthSong *song, int32_t percent)
{
	if (song == nullptr)
		return;
	song->Amplification = std::clamp(percent, 0, SynthMaxAmplification);
	song->MasterVolume = float(song->Amplification * 0.01);
	// Sounding voices keep their own amplitudes, so each has to be worked out again, released and
	// dying ones included.
	for (int v = 0; v < song->VoiceCount; ++v)
		if (song->Voices[v].Status != SYNTHVOICE_Free)
			UpdateAmplitude(*song, song->Voices[v]);
}

uint32_t Synth_SongLength(const FSynthSong *song)
{
	return song == nullptr ? 0 : SamplesToMilliseconds(song->Samples, song->Rate);
}

uint32_t Synth_SongPosition(const FSynthSong *song)
{
	return song == nullptr ? 0 : SamplesToMilliseconds(song->CurrentSample, song->Rate);
}

const char *Synth_SongText(const FSynthSong *song, int slot)
{
	// An empty text counts as no text. The pointer returned belongs to the song and ends with it.
	if (song == nullptr || slot < 0 || slot >= SynthTextSlots || song->Text[slot].empty())
		return nullptr;
	return song->Text[slot].c_str();
}
