// The note engine of the OPL player: MUS channels, the choice of voices for
// new notes, and the GENMIDI bank the instruments come from.
//
// A new note takes the best voice by one score: free voices first, then a
// voice already playing the same note on the same channel, then one the
// sustain pedal holds, and among equals the one untouched the longest.
#include "sound/opl/oplplayer.h"

#include <algorithm>
#include <new>

#include "console/c_cvars.h"

CVAR(Bool, opl_singlevoice, false, 0)

namespace
{

constexpr int MaxVolume = 127;
constexpr int PanCentre = 64;
constexpr int ResetVolume = 127;
constexpr int ResetLastVolume = 64;
constexpr int ResetPitchWheel = 64;
// Modulation from this value on turns vibrato on.
constexpr int VibratoFrom = 40;
// The pedal holds notes from this value on.
constexpr int PedalDownFrom = 64;
// Percussion records follow the melodic ones; this note is played for
// percussion without a fixed pitch.
constexpr int PercussionRecordBase = GENMIDI_MELODIC - OPL_FIRSTPERCUSSION;
constexpr int PercussionNote = 60;
constexpr int NoFineTune = 128;
constexpr int Octave = 12;
constexpr int HighestNote = 127;

// The voice choice's score bits; the age fills the bits below them.
constexpr uint32_t ScoreFree = 1u << 31;
constexpr uint32_t ScoreSameNote = 1u << 30;
constexpr uint32_t ScoreHeld = 1u << 29;
constexpr uint32_t ScoreAgeMask = ScoreHeld - 1;

int EffectiveVolume(int channelVolume, int noteVolume)
{
	return std::min(MaxVolume, channelVolume * noteVolume / MaxVolume);
}

FGenMidiVoice ReadVoice(FBoundedReader &reader)
{
	FGenMidiVoice voice;
	uint8_t unused = 0;
	reader.ReadU8(voice.ModCharacter);
	reader.ReadU8(voice.ModAttack);
	reader.ReadU8(voice.ModSustain);
	reader.ReadU8(voice.ModWaveform);
	reader.ReadU8(voice.ModKeyScale);
	reader.ReadU8(voice.ModLevel);
	reader.ReadU8(voice.Feedback);
	reader.ReadU8(voice.CarCharacter);
	reader.ReadU8(voice.CarAttack);
	reader.ReadU8(voice.CarSustain);
	reader.ReadU8(voice.CarWaveform);
	reader.ReadU8(voice.CarKeyScale);
	reader.ReadU8(voice.CarLevel);
	reader.ReadU8(unused);
	reader.ReadS16(voice.NoteOffset);
	return voice;
}

// A record read from the reader; a record the lump cuts short is read from
// a zero-padded copy, so its missing bytes are zero.
FGenMidiInstrument ReadRecord(FBoundedReader &reader)
{
	uint8_t bytes[GENMIDI_RECORD_SIZE] = {};
	const size_t count = std::min<size_t>(reader.Remaining(), GENMIDI_RECORD_SIZE);
	reader.ReadBytes(bytes, count);
	FBoundedReader record(bytes, sizeof(bytes));
	FGenMidiInstrument instrument;
	record.ReadU16(instrument.Flags);
	record.ReadU8(instrument.FineTune);
	record.ReadU8(instrument.FixedNote);
	instrument.Voices[0] = ReadVoice(record);
	instrument.Voices[1] = ReadVoice(record);
	return instrument;
}

} // namespace

int FOplPlayer::ReadInstrumentBank(FBoundedReader &reader)
{
	char signature[GENMIDI_SIGNATURE_SIZE];
	if (!reader.ReadBytes(signature, sizeof(signature)) ||
		!std::equal(signature, signature + GENMIDI_SIGNATURE_SIZE, GENMIDI_SIGNATURE))
		return -2;
	std::vector<FGenMidiInstrument> bank;
	try
	{
		bank.resize(GENMIDI_RECORDS);
	}
	catch (const std::bad_alloc &)
	{
		return -3;
	}
	for (FGenMidiInstrument &record : bank)
		record = ReadRecord(reader);
	Bank = std::move(bank);
	return 0;
}

void FOplPlayer::ResetChannels()
{
	for (FOplMusChannel &channel : Channels)
	{
		channel.Volume = ResetVolume;
		channel.LastVolume = ResetLastVolume;
		channel.PitchWheel = ResetPitchWheel;
		channel.Sustain = 0;
	}
}

void FOplPlayer::SilenceAll()
{
	for (int voice = 0; voice < OPL_MAXVOICES; ++voice)
	{
		if (!Voices[voice].IsFree())
			KillVoice(voice);
	}
}

// Without the chips' registers (after reopening them, say) only the state.
void FOplPlayer::FreeAllVoices()
{
	for (FOplVoice &voice : Voices)
	{
		voice.Channel |= OPLVOICE_Free;
		voice.Flags = OPLVOICE_Free;
		voice.Time = Time;
	}
}

const FGenMidiInstrument *FOplPlayer::InstrumentFor(int channel, int note) const
{
	if (Bank.empty())
		return nullptr;
	if (channel == OPL_PERCUSSIONCHANNEL)
	{
		if (note < OPL_FIRSTPERCUSSION || note > OPL_LASTPERCUSSION)
			return nullptr;
		return &Bank[size_t(note + PercussionRecordBase)];
	}
	// A program is a byte in MUS; the records above 127 are percussion.
	return &Bank[Channels[channel].Instrument % GENMIDI_MELODIC];
}

int FOplPlayer::ChooseVoice(int channel, int note, bool freeOnly) const
{
	int best = -1;
	uint32_t bestScore = 0;
	for (int v = 0; v < Io->NumVoices; ++v)
	{
		const FOplVoice &voice = Voices[v];
		uint32_t score = (Time - voice.Time) & ScoreAgeMask;
		if (voice.IsFree())
			score |= ScoreFree;
		if (voice.Channel == channel && voice.Note == note)
			score |= ScoreSameNote;
		if (voice.Flags & OPLVOICE_Held)
			score |= ScoreHeld;
		if (best < 0 || score > bestScore)
		{
			best = v;
			bestScore = score;
		}
	}
	if (best >= 0 && freeOnly && !(bestScore & ScoreFree))
		return -1;
	return best;
}

void FOplPlayer::ReleaseVoice(int voice)
{
	FOplVoice &state = Voices[voice];
	if (voice < Io->NumVoices)
		Io->SetVoiceFrequency(voice, state.PlayedNote, state.Pitch, false);
	state.Channel |= OPLVOICE_Free;
	state.Flags = OPLVOICE_Free;
	state.Time = Time;
}

// A release that also cuts the sound at once, for a voice about to be
// reused or a score that stops.
void FOplPlayer::KillVoice(int voice)
{
	ReleaseVoice(voice);
	if (voice >= Io->NumVoices)
		return;
	Io->WriteOperatorPair(OPLREG_Sustain, voice, OPL_FASTRELEASE, OPL_FASTRELEASE);
	Io->WriteOperatorPair(OPLREG_Level, voice, OPL_SILENTLEVEL, OPL_SILENTLEVEL);
}

void FOplPlayer::WriteVibrato(int voice, bool on)
{
	const FGenMidiVoice *data = Voices[voice].Data;
	if (data == nullptr)
		return;
	if (!on)
	{
		Io->WriteOperatorPair(OPLREG_Character, voice, data->ModCharacter, data->CarCharacter);
		return;
	}
	// A modulator only trembles audibly where it is heard itself.
	const uint8_t modulator = data->IsAdditive() ? uint8_t(data->ModCharacter | OPL_VIBRATOBIT) : data->ModCharacter;
	Io->WriteOperatorPair(OPLREG_Character, voice, modulator, uint8_t(data->CarCharacter | OPL_VIBRATOBIT));
}

void FOplPlayer::StartVoice(int voice, int channel, int note, int volume, const FGenMidiInstrument &record,
	bool second)
{
	FOplMusChannel &chan = Channels[channel];
	FOplVoice &state = Voices[voice];
	state.Channel = uint8_t(channel);
	state.Flags = second ? OPLVOICE_Second : 0;
	state.Note = uint8_t(note);
	if (chan.Modulation >= VibratoFrom)
		state.Flags |= OPLVOICE_Vibrato;
	state.Time = Time;

	if (volume == -1)
		volume = chan.LastVolume;
	else
		chan.LastVolume = volume;
	state.NoteVolume = volume;
	state.Volume = EffectiveVolume(chan.Volume, volume);

	const bool fixed = (record.Flags & GENMIDI_FixedPitch) != 0;
	int played = note;
	if (fixed)
		played = record.FixedNote;
	else if (channel == OPL_PERCUSSIONCHANNEL)
		played = PercussionNote;

	const bool twoVoices = (record.Flags & GENMIDI_TwoVoices) != 0;
	state.FineTune = (second && twoVoices) ? (int(record.FineTune) - NoFineTune) >> 1 : 0;
	state.Data = &record.Voices[second ? 1 : 0];
	state.Pitch = chan.PitchWheel + state.FineTune;

	if (channel != OPL_PERCUSSIONCHANNEL && !fixed)
	{
		played += state.Data->NoteOffset;
		while (played < 0)
			played += Octave;
		while (played > HighestNote)
			played -= Octave;
	}
	state.PlayedNote = uint8_t(played);

	Io->LoadVoiceInstrument(voice, state.Data);
	if (state.Flags & OPLVOICE_Vibrato)
		WriteVibrato(voice, true);
	Io->SetVoicePan(voice, state.Data, chan.Pan);
	Io->SetVoiceVolume(voice, state.Data, state.Volume);
	Io->SetVoiceFrequency(voice, state.PlayedNote, state.Pitch, true);
}

void FOplPlayer::StartNote(int channel, int note, int volume)
{
	if (channel < 0 || channel >= OPL_MUSCHANNELS)
		return;
	if (volume == 0)
	{
		StopNote(channel, note);
		return;
	}
	const FGenMidiInstrument *record = InstrumentFor(channel, note);
	if (record == nullptr)
		return;
	const int first = ChooseVoice(channel, note, false);
	if (first < 0)
		return;
	KillVoice(first);
	StartVoice(first, channel, note, volume, *record, false);

	if (!(record->Flags & GENMIDI_TwoVoices) || opl_singlevoice)
		return;
	const int second = ChooseVoice(channel, note, true);
	if (second < 0)
		return;
	KillVoice(second);
	StartVoice(second, channel, note, volume, *record, true);
}

void FOplPlayer::StopNote(int channel, int note)
{
	if (channel < 0 || channel >= OPL_MUSCHANNELS)
		return;
	const bool pedalDown = Channels[channel].Sustain >= PedalDownFrom;
	for (int v = 0; v < OPL_MAXVOICES; ++v)
	{
		FOplVoice &voice = Voices[v];
		if (voice.IsFree() || voice.Channel != channel || voice.Note != note)
			continue;
		if (pedalDown)
			voice.Flags |= OPLVOICE_Held;
		else
			ReleaseVoice(v);
	}
}

void FOplPlayer::BendPitch(int channel, int value)
{
	if (channel < 0 || channel >= OPL_MUSCHANNELS)
		return;
	Channels[channel].PitchWheel = value / 2;
	for (int v = 0; v < OPL_MAXVOICES; ++v)
	{
		FOplVoice &voice = Voices[v];
		if (voice.IsFree() || voice.Channel != channel)
			continue;
		voice.Pitch = Channels[channel].PitchWheel + voice.FineTune;
		voice.Time = Time;
		if (v < Io->NumVoices)
			Io->SetVoiceFrequency(v, voice.PlayedNote, voice.Pitch, true);
	}
}

void FOplPlayer::SetController(int channel, int controller, int value)
{
	if (channel < 0 || channel >= OPL_MUSCHANNELS)
		return;
	FOplMusChannel &chan = Channels[channel];
	switch (controller)
	{
	case MUSCTRL_Instrument:
		chan.Instrument = uint32_t(value);
		return;
	case MUSCTRL_Modulation:
		chan.Modulation = value;
		break;
	case MUSCTRL_Volume:
		chan.Volume = value;
		break;
	case MUSCTRL_Pan:
		chan.Pan = value - PanCentre;
		break;
	case MUSCTRL_Sustain:
		chan.Sustain = value;
		break;
	default:
		return;
	}

	for (int v = 0; v < OPL_MAXVOICES; ++v)
	{
		FOplVoice &voice = Voices[v];
		if (voice.IsFree() || voice.Channel != channel)
			continue;
		voice.Time = Time;
		const bool written = v < Io->NumVoices;
		switch (controller)
		{
		case MUSCTRL_Modulation:
		{
			const bool on = value >= VibratoFrom;
			if (on == ((voice.Flags & OPLVOICE_Vibrato) != 0))
				break;
			voice.Flags ^= OPLVOICE_Vibrato;
			if (written)
				WriteVibrato(v, on);
			break;
		}
		case MUSCTRL_Volume:
			voice.Volume = EffectiveVolume(value, voice.NoteVolume);
			if (written)
				Io->SetVoiceVolume(v, voice.Data, voice.Volume);
			break;
		case MUSCTRL_Pan:
			if (written)
				Io->SetVoicePan(v, voice.Data, chan.Pan);
			break;
		case MUSCTRL_Sustain:
			if (value < PedalDownFrom && (voice.Flags & OPLVOICE_Held))
				ReleaseVoice(v);
			break;
		}
	}
}
