// The game data's OPL instrument bank (GENMIDI): a handful of plain
// two-operator timbres, one per family of eight melodic programs, and
// fixed-pitch drums for the percussion notes 35-81, so that MUS scores have
// instruments when no game's data brings its own bank.
#include "tools/mkdata/mkdata.h"

#include <cstdint>

namespace
{
constexpr char GenmidiSignature[] = "#OPL_II#";
constexpr int MelodicRecords = 128;
constexpr int FirstPercussionNote = 35;
constexpr int LastPercussionNote = 81;
constexpr int ProgramsPerFamily = 8;
constexpr uint16_t FlagFixedPitch = 0x0001;
constexpr uint8_t NoFineTune = 128;

// One voice as the bank stores it: the operator register values in the
// order of the record.
struct FTimbre
{
	uint8_t Mod20, Mod60, Mod80, ModE0, ModKeyScale, ModLevel;
	uint8_t Feedback;
	uint8_t Car20, Car60, Car80, CarE0, CarKeyScale, CarLevel;
	int16_t NoteOffset;
};

// Registers 0x20: bit 5 holds the level while the key is down, bits 0-3 the
// multiple; 0x60 attack and decay; 0x80 sustain level and release; 0xC0
// feedback in bits 1-3, bit 0 additive.
constexpr FTimbre Piano = {0x01, 0xF2, 0x74, 0, 0x40, 0x1A, 0x0A, 0x01, 0xF2, 0x75, 0, 0x00, 0x00, 0};
constexpr FTimbre Bell = {0x07, 0xF3, 0x35, 0, 0x00, 0x1E, 0x00, 0x01, 0xF2, 0x45, 0, 0x00, 0x00, 0};
constexpr FTimbre Organ = {0x21, 0xF0, 0x07, 0, 0x00, 0x10, 0x01, 0x22, 0xF0, 0x07, 0, 0x00, 0x00, 0};
constexpr FTimbre Pluck = {0x01, 0xF3, 0x55, 0, 0x00, 0x1D, 0x08, 0x01, 0xF3, 0x56, 0, 0x00, 0x00, 0};
constexpr FTimbre Bass = {0x01, 0xF5, 0x35, 0, 0x00, 0x14, 0x0C, 0x01, 0xF4, 0x45, 0, 0x00, 0x00, -12};
constexpr FTimbre Pad = {0x21, 0x71, 0x16, 0, 0x00, 0x1C, 0x06, 0x21, 0x62, 0x16, 0, 0x00, 0x00, 0};
constexpr FTimbre Brass = {0x21, 0x91, 0x16, 0, 0x00, 0x17, 0x0A, 0x21, 0x81, 0x16, 0, 0x00, 0x00, 0};
constexpr FTimbre Lead = {0x21, 0xF1, 0x07, 1, 0x00, 0x12, 0x0E, 0x21, 0xF1, 0x07, 0, 0x00, 0x00, 0};

// The timbre of each family of eight programs.
constexpr const FTimbre *FamilyTimbres[MelodicRecords / ProgramsPerFamily] = {
    &Piano, &Bell, &Organ, &Pluck, &Bass, &Pad, &Pad, &Brass, &Lead, &Lead, &Lead, &Pad, &Pad, &Pluck, &Bell, &Pluck,
};

// Drums: a pitched thump for kicks and toms, noise from full feedback for
// snares, hats and cymbals, a short click for the rest.
constexpr FTimbre Thump = {0x00, 0xF6, 0xF6, 0, 0x00, 0x0C, 0x0C, 0x00, 0xF6, 0xF6, 0, 0x00, 0x00, 0};
constexpr FTimbre Noise = {0x0F, 0xF8, 0xF8, 0, 0x00, 0x00, 0x0E, 0x00, 0xF8, 0xF8, 0, 0x00, 0x00, 0};
constexpr FTimbre Cymbal = {0x0F, 0xF4, 0xF4, 0, 0x00, 0x00, 0x0E, 0x0F, 0xF5, 0xF5, 0, 0x00, 0x02, 0};
constexpr FTimbre Click = {0x05, 0xF8, 0xF8, 0, 0x00, 0x10, 0x06, 0x01, 0xF8, 0xF9, 0, 0x00, 0x00, 0};

struct FDrum
{
	const FTimbre *Timbre;
	uint8_t Note;  // the pitch it always plays at
};

FDrum DrumOf(int note)
{
	switch (note)
	{
	case 35:
	case 36: return {&Thump, 24};
	case 41: case 43: case 45: case 47: case 48: case 50: return {&Thump, uint8_t(note - 8)};
	case 37: case 38: case 39: case 40: return {&Noise, 60};
	case 42: case 44: return {&Noise, 96};
	case 46: return {&Cymbal, 96};
	case 49: case 51: case 52: case 53: case 55: case 57: case 59: return {&Cymbal, 84};
	default: return {&Click, uint8_t(note)};
	}
}

void AppendLE16(std::string &out, uint16_t value)
{
	out += char(value & 0xFF);
	out += char(value >> 8);
}

void AppendVoice(std::string &out, const FTimbre &t)
{
	const uint8_t bytes[14] = {t.Mod20, t.Mod60, t.Mod80, t.ModE0,    t.ModKeyScale, t.ModLevel, t.Feedback,
	                           t.Car20, t.Car60, t.Car80, t.CarE0, t.CarKeyScale, t.CarLevel, 0};
	for (uint8_t b : bytes)
		out += char(b);
	AppendLE16(out, uint16_t(t.NoteOffset));
}

void AppendRecord(std::string &out, uint16_t flags, uint8_t fixedNote, const FTimbre &timbre)
{
	AppendLE16(out, flags);
	out += char(NoFineTune);
	out += char(fixedNote);
	AppendVoice(out, timbre);
	AppendVoice(out, timbre);  // one voice only: the second is never played
}
}  // namespace

std::string BuildGenmidiLump()
{
	std::string out(GenmidiSignature, sizeof(GenmidiSignature) - 1);
	for (int program = 0; program < MelodicRecords; program++)
		AppendRecord(out, 0, 0, *FamilyTimbres[program / ProgramsPerFamily]);
	for (int note = FirstPercussionNote; note <= LastPercussionNote; note++)
	{
		const FDrum drum = DrumOf(note);
		AppendRecord(out, FlagFixedPitch, drum.Note, *drum.Timbre);
	}
	return out;
}
