// Reverb environments: the built-in presets, the SNDEAX reader and the id
// lookups zones and savegames use. Every value a lump gives is clamped into
// the range of its property, and an id part outside a byte is refused so that
// two different definitions can never land on one id.
#include "sound/s_environment.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "core/farchive.h"
#include "core/m_exitlist.h"
#include "core/sc_man.h"
#include "core/w_wad.h"

// Constructing this object runs Reset(), so the preset list is ready before main starts. Presets()
// keeps its records in function statics, which are built on first use and therefore exist in time;
// they also outlive this object at exit.
FReverbEnvironments ReverbEnvironments;

namespace
{
constexpr const char *SndEaxLumpName = "SNDEAX";
constexpr int EnvironmentIdPartMax = 255;

// One row of the built-in table: the values that differ between presets.
struct FPresetRow
{
	const char *Name;
	uint16_t Id;
	uint32_t Environment;
	float Size, EnvironmentDiffusion;
	int32_t Room, RoomHF;
	float DecayTime, DecayHFRatio;
	int32_t Reflections;
	float ReflectionsDelay;
	int32_t Reverb;
	float ReverbDelay, EchoTime, EchoDepth, ModulationTime, ModulationDepth, Diffusion, Density;
	uint32_t Flags;
};

// Row order matters twice. Reset() copies it straight into List, whose binary searches need
// ascending ids, and S_PresetEnvironment() turns an environment number into a row position. A new
// row out of id order, or one inserted in the middle, breaks one or both.
constexpr FPresetRow PresetRows[] = {
	{"Off", 0, 0, 7.5f, 1.0f, -10000, -10000, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0x33F},
	{"Generic", 1, 0, 7.5f, 1.0f, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Padded Cell", 256, 1, 1.4f, 1.0f, -1000, -6000, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Room", 512, 2, 1.9f, 1.0f, -1000, -454, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Bathroom", 768, 3, 1.4f, 1.0f, -1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 60.0f, 0x3F},
	{"Living Room", 1024, 4, 2.5f, 1.0f, -1000, -6000, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Stone Room", 1280, 5, 11.6f, 1.0f, -1000, -300, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Auditorium", 1536, 6, 21.6f, 1.0f, -1000, -476, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Concert Hall", 1792, 7, 19.6f, 1.0f, -1000, -500, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Cave", 2048, 8, 14.6f, 1.0f, -1000, 0, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x1F},
	{"Arena", 2304, 9, 36.2f, 1.0f, -1000, -698, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Hangar", 2560, 10, 50.3f, 1.0f, -1000, -1000, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Carpetted Hallway", 2816, 11, 1.9f, 1.0f, -1000, -4000, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Hallway", 3072, 12, 1.8f, 1.0f, -1000, -300, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Stone Corridor", 3328, 13, 13.5f, 1.0f, -1000, -237, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Alley", 3584, 14, 7.5f, 0.3f, -1000, -270, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 0.125f, 0.95f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Forest", 3840, 15, 38.0f, 0.3f, -1000, -3300, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 0.125f, 1.0f, 0.25f, 0.0f, 79.0f, 100.0f, 0x3F},
	{"City", 4096, 16, 7.5f, 0.5f, -1000, -800, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.0f, 0.25f, 0.0f, 50.0f, 100.0f, 0x3F},
	{"Mountains", 4352, 17, 100.0f, 0.27f, -1000, -2500, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 0.25f, 1.0f, 0.25f, 0.0f, 27.0f, 100.0f, 0x1F},
	{"Quarry", 4608, 18, 17.5f, 1.0f, -1000, -1000, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 0.125f, 0.7f, 0.25f, 0.0f, 100.0f, 100.0f, 0x3F},
	{"Plain", 4864, 19, 42.5f, 0.21f, -1000, -2000, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 0.25f, 1.0f, 0.25f, 0.0f, 21.0f, 100.0f, 0x3F},
	{"Parking Lot", 5120, 20, 8.3f, 1.0f, -1000, 0, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.0f, 0.25f, 0.0f, 100.0f, 100.0f, 0x1F},
	{"Sewer Pipe", 5376, 21, 1.7f, 0.8f, -1000, -1000, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.0f, 0.25f, 0.0f, 80.0f, 60.0f, 0x3F},
	{"Underwater", 5632, 22, 1.8f, 1.0f, -1000, -4000, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 0.25f, 0.0f, 1.18f, 0.348f, 100.0f, 100.0f, 0x3F},
	{"Drugged", 5888, 23, 1.9f, 0.5f, -1000, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 0.25f, 0.0f, 0.25f, 1.0f, 100.0f, 100.0f, 0x1F},
	{"Dizzy", 6144, 24, 1.8f, 0.6f, -1000, -400, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 0.25f, 1.0f, 0.81f, 0.31f, 100.0f, 100.0f, 0x1F},
	{"Psychotic", 6400, 25, 1.0f, 0.5f, -1000, -151, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 0.25f, 0.0f, 4.0f, 1.0f, 100.0f, 100.0f, 0x1F},
};
constexpr size_t PresetCount = sizeof(PresetRows) / sizeof(PresetRows[0]);

// Expands a row into a full record. Properties without a column either get the same constant in
// every preset, such as DecayLFRatio, or keep the zero from their initializer, such as RoomLF, the
// pan vectors and RoomRolloffFactor.
FReverbEnvironment MakePreset(const FPresetRow &row)
{
	FReverbEnvironment record;
	record.Name = row.Name;
	record.Id = row.Id;
	record.Builtin = 1;
	FReverbProperties &p = record.Properties;
	p.Environment = row.Environment;
	p.EnvironmentSize = row.Size;
	p.EnvironmentDiffusion = row.EnvironmentDiffusion;
	p.Room = row.Room;
	p.RoomHF = row.RoomHF;
	p.DecayTime = row.DecayTime;
	p.DecayHFRatio = row.DecayHFRatio;
	p.DecayLFRatio = 1.0f;
	p.Reflections = row.Reflections;
	p.ReflectionsDelay = row.ReflectionsDelay;
	p.Reverb = row.Reverb;
	p.ReverbDelay = row.ReverbDelay;
	p.EchoTime = row.EchoTime;
	p.EchoDepth = row.EchoDepth;
	p.ModulationTime = row.ModulationTime;
	p.ModulationDepth = row.ModulationDepth;
	p.AirAbsorptionHF = -5.0f;
	p.HFReference = 5000.0f;
	p.LFReference = 250.0f;
	p.Diffusion = row.Diffusion;
	p.Density = row.Density;
	p.Flags = row.Flags;
	return record;
}

// The built-in records, never freed: their addresses are what zones hold.
FReverbEnvironment *Presets()
{
	static FReverbEnvironment records[PresetCount] = {};
	// The initializer of this static runs once, on the first call, so later calls return the same
	// filled records. A change made to a record through the returned pointer therefore lasts, and
	// Reset() does not undo it.
	static const bool filled = [] {
		for (size_t i = 0; i < PresetCount; ++i)
			records[i] = MakePreset(PresetRows[i]);
		return true;
	}();
	(void)filled;
	return records;
}

// Tells which of a key's accessors is filled in: Unsigned, Integer, Float or the Flag bit. The
// others are null or 0, so code must switch on the kind before using one.
enum EReverbKeyKind
{
	KEY_Unsigned,
	KEY_Integer,
	KEY_Float,
	KEY_Flag,
};

// One SNDEAX key: where it is stored and its range (floats in thousandths).
struct FReverbKey
{
	const char *Name;
	EReverbKeyKind Kind;
	int32_t Min, Max;
	uint32_t FReverbProperties::*Unsigned;
	int32_t FReverbProperties::*Integer;
	// A function rather than a member pointer, because C++ has no pointer to member for a single
	// array element such as ReflectionsPan[0]. It needs a non-const property set even when the
	// caller only reads.
	float *(*Float)(FReverbProperties &);
	uint32_t Flag;
};

// The unsigned and integer macros turn the field name into the key word, so renaming such a field
// in FReverbProperties also changes what a lump has to write.
#define REVERB_UNSIGNED(name, lo, hi) {#name, KEY_Unsigned, lo, hi, &FReverbProperties::name, nullptr, nullptr, 0}
#define REVERB_INTEGER(name, lo, hi) {#name, KEY_Integer, lo, hi, nullptr, &FReverbProperties::name, nullptr, 0}
#define REVERB_FLOAT(key, field, lo, hi) \
	{key, KEY_Float, lo, hi, nullptr, nullptr, [](FReverbProperties &p) { return &p.field; }, 0}
#define REVERB_FLAG(key, bit) {key, KEY_Flag, 0, 1, nullptr, nullptr, nullptr, bit}

// The position of a key here is also its index in KeyWords() and in FDefinition::Set. Environment
// has to stay first, since ReadDefinition() tests Set[0] for it. Float limits are in thousandths:
// DecayTime's 100 and 20000 mean 0.1 to 20.0.
const FReverbKey ReverbKeys[] = {
	REVERB_UNSIGNED(Environment, 0, 25),
	REVERB_FLOAT("EnvironmentSize", EnvironmentSize, 1000, 100000),
	REVERB_FLOAT("EnvironmentDiffusion", EnvironmentDiffusion, 0, 1000),
	REVERB_INTEGER(Room, -10000, 0),
	REVERB_INTEGER(RoomHF, -10000, 0),
	REVERB_INTEGER(RoomLF, -10000, 0),
	REVERB_FLOAT("DecayTime", DecayTime, 100, 20000),
	REVERB_FLOAT("DecayHFRatio", DecayHFRatio, 100, 2000),
	REVERB_FLOAT("DecayLFRatio", DecayLFRatio, 100, 2000),
	REVERB_INTEGER(Reflections, -10000, 1000),
	REVERB_FLOAT("ReflectionsDelay", ReflectionsDelay, 0, 300),
	REVERB_FLOAT("ReflectionsPanX", ReflectionsPan[0], -2000000, 2000000),
	REVERB_FLOAT("ReflectionsPanY", ReflectionsPan[1], -2000000, 2000000),
	REVERB_FLOAT("ReflectionsPanZ", ReflectionsPan[2], -2000000, 2000000),
	REVERB_INTEGER(Reverb, -10000, 2000),
	REVERB_FLOAT("ReverbDelay", ReverbDelay, 0, 100),
	REVERB_FLOAT("ReverbPanX", ReverbPan[0], -2000000, 2000000),
	REVERB_FLOAT("ReverbPanY", ReverbPan[1], -2000000, 2000000),
	REVERB_FLOAT("ReverbPanZ", ReverbPan[2], -2000000, 2000000),
	REVERB_FLOAT("EchoTime", EchoTime, 75, 250),
	REVERB_FLOAT("EchoDepth", EchoDepth, 0, 1000),
	REVERB_FLOAT("ModulationTime", ModulationTime, 40, 4000),
	REVERB_FLOAT("ModulationDepth", ModulationDepth, 0, 1000),
	REVERB_FLOAT("AirAbsorptionHF", AirAbsorptionHF, -100000, 0),
	REVERB_FLOAT("HFReference", HFReference, 1000000, 20000000),
	REVERB_FLOAT("LFReference", LFReference, 20000, 1000000),
	REVERB_FLOAT("RoomRolloffFactor", RoomRolloffFactor, 0, 10000),
	REVERB_FLOAT("Diffusion", Diffusion, 0, 100000),
	REVERB_FLOAT("Density", Density, 0, 100000),
	REVERB_FLAG("bReflectionsScale", REVERBF_ReflectionsScale),
	REVERB_FLAG("bReflectionsDelayScale", REVERBF_ReflectionsDelayScale),
	REVERB_FLAG("bDecayTimeScale", REVERBF_DecayTimeScale),
	REVERB_FLAG("bDecayHFLimit", REVERBF_DecayHFLimit),
	REVERB_FLAG("bReverbScale", REVERBF_ReverbScale),
	REVERB_FLAG("bReverbDelayScale", REVERBF_ReverbDelayScale),
	REVERB_FLAG("bEchoTimeScale", REVERBF_EchoTimeScale),
	REVERB_FLAG("bModulationTimeScale", REVERBF_ModulationTimeScale),
};
#undef REVERB_UNSIGNED
#undef REVERB_INTEGER
#undef REVERB_FLOAT
#undef REVERB_FLAG
constexpr size_t ReverbKeyCount = sizeof(ReverbKeys) / sizeof(ReverbKeys[0]);

// The key names followed by "}", for the scanner's matcher.
const char *const *KeyWords()
{
	// Two entries more than there are keys: one for the closing brace and a last one that stays
	// null from the initializer and ends the list.
	static const char *words[ReverbKeyCount + 2] = {};
	static const bool filled = [] {
		for (size_t i = 0; i < ReverbKeyCount; ++i)
			words[i] = ReverbKeys[i].Name;
		words[ReverbKeyCount] = "}";
		return true;
	}();
	(void)filled;
	return words;
}

const char *const BooleanWords[] = {"False", "True", nullptr};

// What a definition gave: the values, which keys it set, and the flag values.
struct FDefinition
{
	FReverbProperties Values;
	// Needed because the values start at zero: without it, a key explicitly given as 0 or False
	// would look the same as one left out and be overwritten by the preset.
	bool Set[ReverbKeyCount] = {};
};

// Stores one value in the definition and leaves marking the key as set to the caller. A key that
// appears twice is simply stored again, so the last value wins.
void ReadKeyValue(FScriptScanner &sc, const FReverbKey &key, FDefinition &definition)
{
	FReverbProperties &values = definition.Values;
	switch (key.Kind)
	{
	case KEY_Unsigned:
	{
		sc.SC_RequireNumber();
		// Environment is the one number that is refused rather than quietly clamped, because it
		// selects the preset that supplies the defaults. 26 clamps to 25, differs from what was
		// read and raises the error.
		const int32_t clamped = std::clamp(sc.IntValue, key.Min, key.Max);
		if (clamped != sc.IntValue)
			sc.SC_RaiseScriptError("The Environment field is out of range.");
		values.*key.Unsigned = uint32_t(clamped);
		return;
	}
	case KEY_Integer:
		sc.SC_RequireNumber();
		// Out-of-range numbers are pulled to the nearest limit without a message: a Room of 500 is
		// stored as 0, and -20000 as -10000.
		values.*key.Integer = std::clamp(sc.IntValue, key.Min, key.Max);
		return;
	case KEY_Float:
		sc.SC_RequireFloat();
		*key.Float(values) = float(std::clamp(sc.FloatValue, key.Min / 1000.0, key.Max / 1000.0));
		return;
	case KEY_Flag:
		sc.SC_RequireString();
		// The bit is cleared first so that a later False undoes an earlier True for the same key.
		// The match returns the index in BooleanWords, where 1 is "True".
		values.Flags &= ~key.Flag;
		if (sc.SC_RequireMatch(BooleanWords) == 1)
			values.Flags |= key.Flag;
		return;
	}
}

// Every key the definition left unset takes the preset's value.
void FillDefaults(FDefinition &definition, FReverbProperties preset)
{
	FReverbProperties &values = definition.Values;
	// Bits no key names (the "Off" record has two) always come from the preset.
	uint32_t keyBits = 0;
	// The eight flag keys together cover 0xFF, and keys of other kinds add 0. For "Off", 0x33F &
	// ~0xFF leaves 0x300, which is merged whatever the definition says.
	for (const FReverbKey &key : ReverbKeys)
		keyBits |= key.Flag;
	values.Flags |= preset.Flags & ~keyBits;
	for (size_t i = 0; i < ReverbKeyCount; ++i)
	{
		if (definition.Set[i])
			continue;
		const FReverbKey &key = ReverbKeys[i];
		switch (key.Kind)
		{
		case KEY_Unsigned:
			values.*key.Unsigned = preset.*key.Unsigned;
			break;
		case KEY_Integer:
			values.*key.Integer = preset.*key.Integer;
			break;
		case KEY_Float:
			*key.Float(values) = *key.Float(preset);
			break;
		case KEY_Flag:
			// OR is enough here because an unset flag is still 0 in the definition. A flag set to
			// False was skipped above, so the preset cannot switch it back on.
			values.Flags |= preset.Flags & key.Flag;
			break;
		}
	}
}

int32_t ReadIdPart(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	// Without the upper limit, parts 0 and 256 would combine to 256, the same id as parts 1 and 0.
	if (sc.IntValue < 0 || sc.IntValue > EnvironmentIdPartMax)
		sc.SC_RaiseScriptError("Bad environment id");
	return sc.IntValue;
}

void ReadDefinition(FScriptScanner &sc)
{
	auto record = std::make_unique<FReverbEnvironment>();
	// The current token, fetched by ReadLump(), is the name. It is copied now because reading the
	// id parts moves the scanner on.
	record->Name = sc.TokenText;
	const int32_t high = ReadIdPart(sc);
	const int32_t low = ReadIdPart(sc);
	// The first part is the high byte: 2 and 0 give 512, the id of the built-in "Room".
	record->Id = uint16_t((high << 8) | low);
	sc.SC_ExpectString("{");
	FDefinition definition;
	// Keys may come in any order, since defaults are filled in only after the closing brace, when
	// the Environment value is final. The brace is the word after the last key, so its index
	// equals ReverbKeyCount.
	for (;;)
	{
		sc.SC_RequireString();
		const int index = sc.SC_RequireMatch(KeyWords());
		if (size_t(index) == ReverbKeyCount)
			break;
		ReadKeyValue(sc, ReverbKeys[index], definition);
		definition.Set[index] = true;
	}
	if (!definition.Set[0])
		sc.SC_RaiseScriptError("Sound %s is missing an Environment field.", record->Name.c_str());
	// The preset pointer is used without a null test: ReadKeyValue() accepts only 0 to 25, and
	// each of those has a preset.
	FillDefaults(definition, S_PresetEnvironment(int(definition.Values.Environment))->Properties);
	record->Properties = definition.Values;
	S_AddEnvironment(std::move(record));
}

void ReadLump(int lump)
{
	FScriptScanner sc(lump, SndEaxLumpName);
	while (sc.SC_NextString())
		ReadDefinition(sc);
}
}  // namespace

FReverbEnvironments::FReverbEnvironments()
{
	Reset();
}

// Frees the loaded records, so pointers to them held elsewhere must be dropped or looked up again.
// Pointers to built-in records stay valid, because only their addresses are listed anew.
void FReverbEnvironments::Reset()
{
	Loaded.clear();
	FReverbEnvironment *presets = Presets();
	List.clear();
	for (size_t i = 0; i < PresetCount; ++i)
		List.push_back(&presets[i]);
}

FReverbEnvironment *S_PresetEnvironment(int environment)
{
	if (environment < 0 || environment >= ReverbPresetCount)
		return nullptr;
	// Number 0 is "Off", not "Generic": the table skips the second record.
	FReverbEnvironment *presets = Presets();
	// Number 1 gives index 2, "Padded Cell", and 25 gives index 26, "Psychotic". "Generic" is
	// reached only by its id or name.
	return environment == 0 ? &presets[0] : &presets[environment + 1];
}

FReverbEnvironment *S_FindEnvironment(int id)
{
	const std::vector<FReverbEnvironment *> &list = ReverbEnvironments.List;
	// Finds the first record whose id is not below the wanted one, so the test after it must still
	// check for equality. An id outside 16 bits, such as -1 or 70000, matches nothing and gives
	// null.
	auto at = std::lower_bound(list.begin(), list.end(), id,
	                           [](const FReverbEnvironment *record, int wanted) { return record->Id < wanted; });
	if (at == list.end() || (*at)->Id != id)
		return nullptr;
	return *at;
}

FReverbEnvironment *S_FindEnvironmentByName(const char *name)
{
	if (name == nullptr)
		return nullptr;
	// List is in id order, so when several records share a name the one with the lowest id is
	// returned.
	for (FReverbEnvironment *record : ReverbEnvironments.List)
		if (strcasecmp(record->Name.c_str(), name) == 0)
			return record;
	return nullptr;
}

// Takes ownership of a record that must not be null. List has to stay sorted with one record per
// id, as both lookups by id depend on it. Callers should go on with the returned pointer, since
// their own record may have been discarded.
FReverbEnvironment *S_AddEnvironment(std::unique_ptr<FReverbEnvironment> environment)
{
	std::vector<FReverbEnvironment *> &list = ReverbEnvironments.List;
	std::vector<std::unique_ptr<FReverbEnvironment>> &loaded = ReverbEnvironments.Loaded;
	const uint16_t id = environment->Id;
	auto at = std::lower_bound(list.begin(), list.end(), id,
	                           [](const FReverbEnvironment *record, uint16_t wanted) { return record->Id < wanted; });
	if (at != list.end() && (*at)->Id == id)
	{
		// The rejected record is still owned by the parameter, which frees it on return.
		if ((*at)->Builtin)
			return *at;
		// The list entry is redirected before the old record is erased from Loaded, which frees
		// it; pointers to the old record held elsewhere end here.
		FReverbEnvironment *old = *at;
		*at = environment.get();
		std::erase_if(loaded, [old](const std::unique_ptr<FReverbEnvironment> &record) { return record.get() == old; });
		loaded.push_back(std::move(environment));
		return *at;
	}
	// The iterator is taken again from insert(), because growing the vector can invalidate the old
	// one.
	at = list.insert(at, environment.get());
	loaded.push_back(std::move(environment));
	return *at;
}

void S_SerializeEnvironment(FArchive &arc, FReverbEnvironment *&environment)
{
	// Null is written as 0, which is also the id of "Off", so it loads as that record. An id not
	// in List loads as null, so SNDEAX definitions have to be read before an archive that refers
	// to them.
	uint16_t id = environment ? environment->Id : 0;
	arc.SerializeInt16(id);
	if (arc.IsLoading())
		environment = S_FindEnvironment(id);
}

void S_ReadSndEax()
{
	// Registered before any lump is read, so records added ahead of a script error are also
	// released at exit.
	M_AddExitFunction(S_UnloadSndEax, "S_UnloadSndEax");
	int cursor = 0;
	// The cursor carries the search position from one call to the next, and a negative lump number
	// ends the loop. Nothing is reset first: records from an earlier read stay unless a definition
	// with the same id replaces them.
	for (int lump; (lump = W_NextMatch(SndEaxLumpName, &cursor, false)) >= 0;)
		ReadLump(lump);
}

void S_UnloadSndEax()
{
	ReverbEnvironments.Reset();
}
