// The sound definitions. A load empties the sound table, makes id 0, turns
// RFF sound descriptors and voice lumps into sounds and reads every SNDINFO
// lump in lump order; only then is the hash built, so the readers look names
// up linearly. Every id the table hands out must fit the 16-bit links, so a
// definition that would need one more record or random list than they hold
// is a script error rather than a wrapped link.
#include "sound/s_sndinfo.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/m_bytereader.h"
#include "core/m_exitlist.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/name.h"
#include "core/sc_man.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_levelflags.h"
#include "game/g_mapinfo.h"
#include "sound/s_ambient.h"
#include "sound/s_channels.h"
#include "sound/s_playersounds.h"
#include "sound/s_soundtable.h"

FSoundDefinitionData SoundDefinitions;

namespace
{
constexpr const char *SndInfoLumpName = "SNDINFO";
constexpr const char *NoSoundName = "{ no sound }";
constexpr const char *EmptySoundLump = "DSEMPTY";
constexpr const char *VoicePrefix = "svox/";
constexpr const char *DescriptorSuffix = ".SFX";

// An RFF sound descriptor: the rate word at byte 12, the raw sample's name
// from byte 20 on; shorter descriptors name no sample.
constexpr size_t DescriptorRateOffset = 12;
constexpr size_t DescriptorSampleOffset = 20;
constexpr size_t DescriptorMinLength = DescriptorSampleOffset + 1;
constexpr size_t DescriptorNameLength = 8;
constexpr uint32_t DescriptorRate22050 = 5;

constexpr int MaxNearLimit = 255;
// "$pitchshift 7" and above give every bit a mask of 7 bits holds.
constexpr int FullPitchShift = 7;
constexpr uint8_t FullPitchMask = 127;
// Level names are 8 characters; a longer "MAP%02d" names no level.
constexpr size_t MaxMapNameLength = 8;

struct FSndInfoReader
{
	FScriptScanner &Sc;
	std::vector<uint16_t> RandomMembers;  // members of the "$random" being read
	bool Skipping = false;                // inside a failed "$if" until "$endif"
};

using FCommandReader = void (*)(FSndInfoReader &);

struct FCommandRow
{
	const char *Name;
	FCommandReader Read;
};

int FindSoundLump(const char *name)
{
	const int lump = W_FindFullName(name);
	return lump >= 0 ? lump : W_FindLumpNum(name, NSP_SOUNDS);
}

// A new name needs a record whose id the links can hold.
void RequireRoomFor(FScriptScanner &sc, const char *name)
{
	if (SoundTable.Count() <= MaxSoundId || S_FindSoundLinear(name) != 0)
		return;
	sc.SC_RaiseScriptError("Too many sounds: %s would be sound %u", name, SoundTable.Count());
}

uint32_t DefineLumpless(FScriptScanner &sc, const char *name)
{
	RequireRoomFor(sc, name);
	return S_DefineSound(name, -1, &sc);
}

uint32_t Reserve(FScriptScanner &sc, const char *name)
{
	RequireRoomFor(sc, name);
	return S_ReserveSoundName(name);
}

// The sound named by the next token, a placeholder when it is new.
uint32_t RequireReservedName(FScriptScanner &sc)
{
	sc.SC_RequireString();
	return Reserve(sc, sc.TokenText);
}

uint8_t PitchMaskFor(int shift)
{
	if (shift < 1)
		return 0;
	if (shift >= FullPitchShift)
		return FullPitchMask;
	return uint8_t((1 << shift) - 1);
}

void ReadPlainDefinition(FSndInfoReader &reader)
{
	FScriptScanner &sc = reader.Sc;
	const FRefString name(sc.TokenText);
	sc.SC_RequireString();
	RequireRoomFor(sc, name.GetChars());
	S_DefineSound(name.GetChars(), FindSoundLump(sc.TokenText), nullptr);
}

void ReadAmbient(FSndInfoReader &reader)
{
	S_ParseAmbientSound(reader.Sc);
}

void MakeRandomGroup(const FScriptScanner &sc, uint32_t group, const std::vector<uint16_t> &members)
{
	if (members.empty())
		return;
	if (members.size() == 1)
	{
		SoundTable.Records[group].Link = members[0];
		return;
	}
	if (SoundTable.RandomLists.size() >= NoSoundLink)
		sc.SC_RaiseScriptError("Too many random sounds: %s would be list %u", SoundTable.Records[group].Name.GetChars(),
		                       unsigned(SoundTable.RandomLists.size()));
	FSoundInfo &record = SoundTable.Records[group];
	record.Link = uint16_t(SoundTable.RandomLists.size());
	record.Flags |= SNDF_Random;
	SoundTable.RandomLists.push_back({members, uint16_t(group)});
}

void ReadRandom(FSndInfoReader &reader)
{
	FScriptScanner &sc = reader.Sc;
	sc.SC_RequireString();
	const uint32_t group = DefineLumpless(sc, sc.TokenText);
	sc.SC_ExpectString("{");
	reader.RandomMembers.clear();
	while (sc.SC_NextString() && !sc.SC_TokenIs("}"))
	{
		const uint32_t member = Reserve(sc, sc.TokenText);
		if (member == group)
		{
			C_Print("Definition of random sound '%s' refers to itself recursively.\n", sc.TokenText);
			continue;
		}
		reader.RandomMembers.push_back(uint16_t(member));
	}
	MakeRandomGroup(sc, group, reader.RandomMembers);
}

void ReadPlayerSound(FSndInfoReader &reader)
{
	S_ParsePlayerSound(reader.Sc);
}

void ReadPlayerSoundDup(FSndInfoReader &reader)
{
	S_ParsePlayerSoundDup(reader.Sc);
}

void ReadPlayerCompat(FSndInfoReader &reader)
{
	S_ParsePlayerCompat(reader.Sc);
}

void ReadPlayerAlias(FSndInfoReader &reader)
{
	S_ParsePlayerAlias(reader.Sc);
}

void ReadAlias(FSndInfoReader &reader)
{
	FScriptScanner &sc = reader.Sc;
	sc.SC_RequireString();
	uint32_t changed = DefineLumpless(sc, sc.TokenText);
	// A player-compat alias stands for its class's sound: that one links on.
	if (SoundTable.Records[changed].IsPlayerCompat())
		changed = SoundTable.Records[changed].Link;
	const uint32_t target = RequireReservedName(sc);
	if (FSoundInfo *record = SoundTable.Record(changed))
		record->Link = uint16_t(target);
}

void ReadLimit(FSndInfoReader &reader)
{
	FScriptScanner &sc = reader.Sc;
	const uint32_t id = RequireReservedName(sc);
	sc.SC_RequireNumber();
	SoundTable.Records[id].NearLimit = uint8_t(std::clamp(sc.IntValue, 0, MaxNearLimit));
}

void ReadSingular(FSndInfoReader &reader)
{
	const uint32_t id = RequireReservedName(reader.Sc);
	SoundTable.Records[id].Flags2 |= SNDF2_Singular;
}

void ReadPitchShift(FSndInfoReader &reader)
{
	FScriptScanner &sc = reader.Sc;
	const uint32_t id = RequireReservedName(sc);
	sc.SC_RequireNumber();
	SoundTable.Records[id].PitchMask = PitchMaskFor(sc.IntValue);
}

void ReadPitchShiftRange(FSndInfoReader &reader)
{
	reader.Sc.SC_RequireNumber();
	SoundTable.DefaultPitchMask = PitchMaskFor(reader.Sc.IntValue);
}

void ReadMapMusic(FSndInfoReader &reader)
{
	FScriptScanner &sc = reader.Sc;
	sc.SC_RequireNumber();
	char mapName[16];
	const int length = snprintf(mapName, sizeof(mapName), "MAP%02d", int(sc.IntValue));
	sc.SC_RequireString();
	if (length < 0 || size_t(length) > MaxMapNameLength)
		return;
	FLevelDef *level = G_FindLevelDef(mapName);
	if (level->MapName[0] == '\0' || (level->Flags2 & LEVEL2_MusicGiven) != 0)
		return;
	ReassignString(&level->Music, sc.TokenText);
}

void ReadRegistered(FSndInfoReader &)
{
}

void ReadArchivePath(FSndInfoReader &reader)
{
	reader.Sc.SC_RequireString();
}

void ReadMusicVolume(FSndInfoReader &reader)
{
	FScriptScanner &sc = reader.Sc;
	sc.SC_RequireString();
	FMusicVolume entry;
	entry.MusicName = sc.TokenText;
	sc.SC_RequireFloat();
	entry.Volume = float(sc.FloatValue);
	SoundDefinitions.MusicVolumes.push_back(entry);
}

struct FMidiDeviceWord
{
	const char *Word;
	EMidiDevice Device;
};

constexpr FMidiDeviceWord MidiDeviceWords[] = {
	{"timidity", MDEV_Timidity},
	{"standard", MDEV_Standard},
	{"opl", MDEV_OPL},
	{"default", MDEV_Default},
};

void ReadMidiDevice(FSndInfoReader &reader)
{
	FScriptScanner &sc = reader.Sc;
	sc.SC_RequireString();
	const FNameRef music(sc.TokenText);
	sc.SC_RequireString();
	const FMidiDeviceWord *found = nullptr;
	for (const FMidiDeviceWord &word : MidiDeviceWords)
		if (sc.SC_TokenIs(word.Word))
			found = &word;
	if (found == nullptr)
		sc.SC_RaiseScriptError("Unknown MIDI device %s\n", sc.TokenText);
	FNameMap &devices = SoundDefinitions.MidiDevices;
	const uint32_t key = uint32_t(music.GetIndex());
	FNameMap::FNode *node = devices.Find(key);
	if (node == nullptr)
		node = devices.Insert(key);
	node->Value = uint32_t(int32_t(found->Device));
}

template <EGameType Game>
void ReadIfGame(FSndInfoReader &reader)
{
	if (GameProfile.GameType != Game)
		reader.Skipping = true;
}

// In the order of the commands' numbers.
constexpr FCommandRow Commands[] = {
	{"$ambient", ReadAmbient},
	{"$random", ReadRandom},
	{"$playersound", ReadPlayerSound},
	{"$playersounddup", ReadPlayerSoundDup},
	{"$playercompat", ReadPlayerCompat},
	{"$playeralias", ReadPlayerAlias},
	{"$alias", ReadAlias},
	{"$limit", ReadLimit},
	{"$singular", ReadSingular},
	{"$pitchshift", ReadPitchShift},
	{"$pitchshiftrange", ReadPitchShiftRange},
	{"$map", ReadMapMusic},
	{"$registered", ReadRegistered},
	{"$archivepath", ReadArchivePath},
	{"$musicvolume", ReadMusicVolume},
	{"$mididevice", ReadMidiDevice},
	{"$iftesk", ReadIfGame<GAME_Tesk>},
	{"$ifmorvane", ReadIfGame<GAME_Morvane>},
	{"$iftalvo", ReadIfGame<GAME_Talvo>},
	{"$ifvendil", ReadIfGame<GAME_Vendil>},
};

const FCommandRow *FindCommand(const FScriptScanner &sc)
{
	for (const FCommandRow &row : Commands)
		if (sc.SC_TokenIs(row.Name))
			return &row;
	return nullptr;
}

// The descriptor's raw sample, from the same archive, as the sound
// "NAME.SFX"; a descriptor too short to name one, or naming none there,
// defines nothing.
void DefineDescriptorSound(int lump)
{
	if (W_LumpLength(lump) < int32_t(DescriptorMinLength))
		return;
	const FLumpData data = W_LoadWholeLump(lump);
	const FBoundedReader descriptor(data.GetChars(), data.Len());
	char sampleName[DescriptorNameLength + 1] = {};
	for (size_t k = 0; k < DescriptorNameLength && descriptor.Has(DescriptorSampleOffset + k, 1); ++k)
	{
		const char c = char(descriptor.U8At(DescriptorSampleOffset + k));
		if (c == '\0')
			break;
		sampleName[k] = c;
	}
	const int raw = W_FindLumpNumInFile(sampleName, NSP_RFFRAW, W_LumpFile(lump), true);
	if (raw < 0)
		return;
	char shortName[DescriptorNameLength + 1] = {};
	W_LumpName(shortName, lump);
	FRefString name(shortName, strnlen(shortName, DescriptorNameLength));
	name += DescriptorSuffix;
	const uint32_t id = S_DefineSound(name.GetChars(), raw, nullptr);
	const bool fast = descriptor.LE32At(DescriptorRateOffset) == DescriptorRate22050;
	SoundTable.Records[id].Flags |= uint8_t((fast ? SNDF_Raw22050 : SNDF_Raw11025) | SNDF_RawUnsigned);
}

void DefineVoiceSound(int lump)
{
	char shortName[DescriptorNameLength + 1] = {};
	W_LumpName(shortName, lump);
	FRefString name(VoicePrefix);
	name += FRefString(shortName, strnlen(shortName, DescriptorNameLength));
	S_DefineSound(name.GetChars(), lump, nullptr);
}

void ReadLumpByNamespace(int lump)
{
	switch (W_LumpNamespace(lump))
	{
	case NSP_RFFSFX:
		DefineDescriptorSound(lump);
		return;
	case NSP_VOICES:
		DefineVoiceSound(lump);
		return;
	case NSP_GLOBAL:
		if (W_LumpNameIs(lump, SndInfoLumpName))
			S_ReadSndInfoLump(lump);
		return;
	default:
		return;
	}
}

// The end of every load: the hash, and the arrays fitted to what they hold.
void FinishTable()
{
	S_RebuildSoundHash();
	SoundTable.RandomLists.shrink_to_fit();
	S_FinishPlayerClasses();
}
}  // namespace

void S_LoadSoundDefs()
{
	M_AddExitFunction(S_ClearSoundData, "S_ClearSoundData");
	S_ClearSoundData();
	SoundTable.DefaultPitchMask = 0;
	S_DefineSound(NoSoundName, FindSoundLump(EmptySoundLump), nullptr);
	const int count = W_LumpCount();
	for (int lump = 0; lump < count; ++lump)
		ReadLumpByNamespace(lump);
	S_ApplySavedPlayerSounds();
	FinishTable();
	SoundChannels.EmptyLump = W_FindLumpNum(EmptySoundLump, NSP_SOUNDS);
}

void S_ReadSndInfoLump(int lump)
{
	FScriptScanner sc(lump, SndInfoLumpName);
	FSndInfoReader reader{sc, {}, false};
	while (sc.SC_NextString())
	{
		if (reader.Skipping)
		{
			if (sc.SC_TokenIs("$endif"))
				reader.Skipping = false;
			continue;
		}
		if (sc.TokenText[0] != '$')
		{
			ReadPlainDefinition(reader);
			continue;
		}
		// An unknown word (a stray "$endif" among them) stands alone.
		if (const FCommandRow *command = FindCommand(sc))
			command->Read(reader);
	}
}

void S_AddLevelSndInfo(int lump)
{
	S_ReadSndInfoLump(lump);
	FinishTable();
}

float S_MusicVolumeFor(const char *musicName)
{
	if (musicName == nullptr)
		return 1.0f;
	const std::vector<FMusicVolume> &volumes = SoundDefinitions.MusicVolumes;
	for (auto entry = volumes.rbegin(); entry != volumes.rend(); ++entry)
		if (strcasecmp(entry->MusicName.GetChars(), musicName) == 0)
			return entry->Volume;
	return 1.0f;
}

void S_ClearMusicVolumes()
{
	SoundDefinitions.MusicVolumes.clear();
	SoundDefinitions.MusicVolumes.shrink_to_fit();
}
