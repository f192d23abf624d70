/*
 * Carries a song's instruments from the reader's marks to loaded slots. Master banks are first
 * published to the reader as available; once it has marked slots, the song's banks are built from
 * those marks, and loading turns each marked slot into a loaded or an empty one. The order
 * matters, because building replaces the song's banks and drops whatever they held. Song banks
 * borrow their tone lists from the configuration, so those lists must outlive them.
 */
#include "sound/synth/songbanks.h"

#include "sound/synth/dlsinstrument.h"

namespace
{

ESynthStrip StripOf(int32_t configured, ESynthBankKind kind)
{
	if (configured != -1)
		return ESynthStrip(configured);
	// Drum hits play once: their loops and envelopes would only hold them.
	return kind == SYNTHBANK_Drum ? SYNTHSTRIP_Strip : SYNTHSTRIP_Decide;
}

FSynthPatchOptions OptionsFor(const FSynthTone &tone, ESynthBankKind kind, int slot)
{
	FSynthPatchOptions options;
	options.Pan = tone.Pan;
	options.Amp = tone.Amp;
	// A drum tone without a note of its own takes its slot number: slot 38 with Note -1 gives 38.
	// Melodic tones keep the -1.
	options.Note = (kind == SYNTHBANK_Drum && tone.Note == -1) ? slot : tone.Note;
	options.StripLoop = StripOf(tone.StripLoop, kind);
	options.StripEnvelope = StripOf(tone.StripEnvelope, kind);
	options.StripTail = ESynthStrip(tone.StripTail);
	return options;
}

}  // namespace

void Synth_NoteMasterBanks(FSynthSongBanks &banks)
{
	const FSynthConfig &config = Synth_Config();
	for (int n = 0; n < SynthBankCount; ++n)
	{
		banks.ToneBank[n] = config.ToneBanks[n] != nullptr;
		banks.DrumSet[n] = config.DrumSets[n] != nullptr;
	}
}

void Synth_MakeSongBanks(FSynthSongInstruments &song, const FSynthSongBanks &marks)
{
	const FSynthConfig &config = Synth_Config();
	for (int n = 0; n < SynthBankCount; ++n)
	{
		for (ESynthBankKind kind : {SYNTHBANK_Tone, SYNTHBANK_Drum})
		{
			const bool drums = kind == SYNTHBANK_Drum;
			auto &bank = (drums ? song.DrumSets : song.ToneBanks)[n];
			// Dropped even when no master bank exists, so a bank from an earlier build cannot
			// linger.
			bank.reset();
			const FSynthToneList *tones = config.Bank(kind, n);
			if (tones == nullptr)
				continue;
			bank = std::make_unique<FSynthSongBank>();
			bank->Tones = tones;
			for (int slot = 0; slot < SynthSlotCount; ++slot)
				if ((drums ? marks.DrumMark : marks.ToneMark)[n][slot])
					bank->Slots[slot].State = SYNTHSLOT_Marked;
		}
	}
}

int Synth_UseDefaultPatch(FSynthSongInstruments &song, const char *name)
{
	FSynthPatchOptions options;
	options.StripLoop = options.StripEnvelope = options.StripTail = SYNTHSTRIP_Keep;
	std::unique_ptr<FSynthInstrument> instrument = Synth_LoadPatch(song.Output, name, options);
	// A failed load returns before the song is touched, so the earlier default instrument and
	// program stay in force.
	if (instrument == nullptr)
		return -1;
	song.DefaultInstrument = std::move(instrument);
	song.DefaultProgram = SynthUseDefaultInstrument;
	return 0;
}

int Synth_LoadBankInstruments(FSynthSongInstruments &song, ESynthBankKind kind, int number)
{
	FSynthSongBank *bank = song.Bank(kind, number);
	if (bank == nullptr || bank->Tones == nullptr)
		return 0;
	int failures = 0;
	for (int slot = 0; slot < SynthSlotCount; ++slot)
	{
		FSynthSlot &entry = bank->Slots[slot];
		if (entry.State != SYNTHSLOT_Marked)
			continue;
		// Cleared before any attempt, so a slot that fails ends up empty and a repeated call does
		// not try it again.
		entry.State = SYNTHSLOT_Empty;
		if (song.Collection != nullptr)
		{
			entry.Instrument = Dls_BuildInstrument(song.Collection, song.Output, kind == SYNTHBANK_Drum, number, slot);
			if (entry.Instrument != nullptr)
			{
				entry.State = SYNTHSLOT_Loaded;
				continue;
			}
		}
		const FSynthTone &tone = (*bank->Tones)[size_t(slot)];
		if (!tone.Name.empty())
		{
			entry.Instrument = Synth_LoadPatch(song.Output, tone.Name.c_str(), OptionsFor(tone, kind, slot));
			if (entry.Instrument != nullptr)
				entry.State = SYNTHSLOT_Loaded;
			else
				++failures;
			continue;
		}
		++failures;
		// Only a tone without a name is passed on; a named patch that fails to load is not. For
		// example, unnamed slot 40 of bank 5 counts as a failure here and marks slot 40 of bank 0,
		// unless that is already marked or loaded.
		FSynthSongBank *fallback = number != 0 ? song.Bank(kind, 0) : nullptr;
		if (fallback != nullptr && fallback->Slots[slot].State == SYNTHSLOT_Empty)
			fallback->Slots[slot].State = SYNTHSLOT_Marked;
	}
	return failures;
}

// Downward, so that marks passed on to bank 0 are loaded when it is reached.
int Synth_LoadMarkedInstruments(FSynthSongInstruments &song)
{
	int failures = 0;
	for (int n = SynthBankCount - 1; n >= 0; --n)
	{
		failures += Synth_LoadBankInstruments(song, SYNTHBANK_Tone, n);
		failures += Synth_LoadBankInstruments(song, SYNTHBANK_Drum, n);
	}
	return failures;
}

void Synth_ReleaseInstruments(FSynthSongInstruments &song)
{
	// Banks and their tone lists stay, as does the default instrument; only the slots are emptied.
	for (int n = 0; n < SynthBankCount; ++n)
		for (ESynthBankKind kind : {SYNTHBANK_Tone, SYNTHBANK_Drum})
			if (FSynthSongBank *bank = song.Bank(kind, n))
				for (FSynthSlot &slot : bank->Slots)
				{
					slot.Instrument.reset();
					slot.State = SYNTHSLOT_Empty;
				}
}
