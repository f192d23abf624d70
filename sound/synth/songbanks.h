// A song's own instrument banks: one per master bank, sharing the master's
// tone list, with a slot per program or drum note that is empty, marked for
// loading by the MIDI reader, or holding the loaded instrument. Only what a
// song's notes need is ever loaded.
#pragma once

#include <memory>

#include "sound/synth/config.h"
#include "sound/synth/dls.h"
#include "sound/synth/midifile.h"
#include "sound/synth/patch.h"

enum ESynthSlotState : uint8_t
{
	SYNTHSLOT_Empty,
	SYNTHSLOT_Marked,
	SYNTHSLOT_Loaded,
};

struct FSynthSlot
{
	ESynthSlotState State = SYNTHSLOT_Empty;
	std::unique_ptr<FSynthInstrument> Instrument;
};

struct FSynthSongBank
{
	const FSynthToneList *Tones = nullptr;
	FSynthSlot Slots[SynthSlotCount];
};

// Set for the song: a default program of this value plays the default
// instrument.
constexpr int32_t SynthUseDefaultInstrument = -1;

struct FSynthSongInstruments
{
	FSynthOutput Output;
	std::unique_ptr<FSynthSongBank> ToneBanks[SynthBankCount];
	std::unique_ptr<FSynthSongBank> DrumSets[SynthBankCount];
	std::unique_ptr<FSynthInstrument> DefaultInstrument;
	int32_t DefaultProgram = 0;
	// Asked before the configured patches when set; the MIDI song loads its
	// songs without one.
	const FDlsCollection *Collection = nullptr;

	FSynthSongBank *Bank(ESynthBankKind kind, int number) const
	{
		return (kind == SYNTHBANK_Drum ? DrumSets : ToneBanks)[number].get();
	}
};

// The banks the reader may switch to are the master banks that exist.
void Synth_NoteMasterBanks(FSynthSongBanks &banks);
// One song bank per master bank, its slots marked where the reader marked them.
void Synth_MakeSongBanks(FSynthSongInstruments &song, const FSynthSongBanks &marks);

// 0 when the patch loads and becomes the song's default instrument, else -1.
int Synth_UseDefaultPatch(FSynthSongInstruments &song, const char *name);
// Loads every marked slot; the number that stayed without an instrument. A
// program that another bank lacks is marked in bank 0 for its place.
int Synth_LoadMarkedInstruments(FSynthSongInstruments &song);
int Synth_LoadBankInstruments(FSynthSongInstruments &song, ESynthBankKind kind, int number);
void Synth_ReleaseInstruments(FSynthSongInstruments &song);
