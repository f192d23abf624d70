// The sound table. The hash has one bucket per record, its chain heads kept
// in the records themselves; an empty table has no buckets, so every lookup
// by hash gives 0 until the table is filled and hashed. Links, list indices
// and member ids are checked against their tables wherever they are
// followed, so a record that points outside counts as having no link.
#include "sound/s_soundtable.h"

#include <strings.h>

#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/farchive.h"
#include "core/m_random.h"
#include "core/namehash.h"
#include "core/sc_man.h"
#include "core/w_wad.h"
#include "platform/i_error.h"
#include "sound/i_sound.h"
#include "sound/s_sndinfo.h"

FSoundTable SoundTable;

namespace
{
constexpr const char *PlayerSoundRedefined = "Sounds that are reserved for players cannot be reassigned";

bool SameName(const FSoundInfo &record, const char *name)
{
	return strcasecmp(record.Name.GetChars(), name) == 0;
}

// The linked record of a plain or player-compat alias, null when its link
// leads outside the table.
const FSoundInfo *LinkedRecord(const FSoundInfo &record)
{
	// Random and player sounds use Link as an index into other tables, so reading it as a sound id
	// would name an unrelated record.
	if (!record.HasLink() || record.IsRandom() || record.IsPlayerSound())
		return nullptr;
	return SoundTable.Record(record.Link);
}

// The list is emptied but its slot in RandomLists stays, because random records name their list by
// index and erasing a slot would shift the lists after it.
void ClearRandomList(FSoundInfo &record)
{
	if (FRandomSoundList *list = SoundTable.RandomListOf(record))
	{
		list->Members.clear();
		list->Members.shrink_to_fit();
		list->Owner = 0;
	}
}

void PrintSoundLine(uint32_t id, const FSoundInfo &record)
{
	const char *name = record.Name.GetChars();
	if (record.IsRandom())
	{
		C_Print("%3d. %s -> #%d {", int(id), name, int(record.Link));
		if (const FRandomSoundList *list = SoundTable.RandomListOf(record))
			for (uint16_t member : list->Members)
				if (const FSoundInfo *memberRecord = SoundTable.Record(member))
					C_Print(" %s ", memberRecord->Name.GetChars());
		C_Print("}\n");
		return;
	}
	if (record.IsPlayerSound())
	{
		C_Print("%3d. %s <<player sound %d>>\n", int(id), name, int(record.Link));
		return;
	}
	if (record.Lump == -1)
	{
		if (const FSoundInfo *linked = LinkedRecord(record))
			C_Print("%3d. %s -> %s\n", int(id), name, linked->Name.GetChars());
		else
			C_Print("%3d. %s **not present**\n", int(id), name);
		return;
	}
	// A lump name of eight characters has no terminator.
	char lumpName[8];
	W_LumpName(lumpName, record.Lump);
	C_Print("%3d. %s (%.8s)\n", int(id), name, lumpName);
}
}  // namespace

FRandomSoundList *FSoundTable::RandomListOf(const FSoundInfo &record)
{
	if (!record.IsRandom() || record.Link >= RandomLists.size())
		return nullptr;
	return &RandomLists[record.Link];
}

void S_SerializeSoundByName(FArchive &arc, uint16_t &sound)
{
	FRefString name;
	if (arc.IsStoring())
	{
		const FSoundInfo *record = sound != 0 ? SoundTable.Record(sound) : nullptr;
		if (record != nullptr)
			name = record->Name;
	}
	// One call serves both directions: storing has filled the name by now, loading fills it here.
	// Loading needs the hash built first, because S_SoundIdOf finds names only through the chains.
	arc.SerializeString(name);
	if (arc.IsLoading())
		sound = uint16_t(name.GetChars()[0] != '\0' ? S_SoundIdOf(name.GetChars()) : 0);
}

uint32_t S_SoundIdOf(const char *name)
{
	const uint32_t count = SoundTable.Count();
	if (name == nullptr || count == 0)
		return 0;
	// The bucket depends on the record count, which must be the one S_RebuildSoundHash used. With
	// 100 records a hash of 257 falls in bucket 57; after one more record it would fall in 55, so
	// appended records call for a rebuild before names are looked up here.
	const uint32_t bucket = MakeNameHash(name) % count;
	for (uint32_t id = SoundTable.Records[bucket].ChainHead; id != 0 && id < count;
	     id = SoundTable.Records[id].ChainNext)
		if (SameName(SoundTable.Records[id], name))
			return id;
	return 0;
}

uint32_t S_FindSoundLinear(const char *name)
{
	if (name == nullptr)
		return 0;
	// Of records with equal names this finds the lowest id, whereas the hash finds the highest,
	// since the rebuild puts later ids at the front of their chain.
	for (uint32_t id = 1; id < SoundTable.Count(); ++id)
		if (SameName(SoundTable.Records[id], name))
			return id;
	return 0;
}

uint32_t S_FindSoundByLump(int32_t lump)
{
	if (lump == -1)
		return 0;
	for (uint32_t id = 1; id < SoundTable.Count(); ++id)
		if (SoundTable.Records[id].Lump == lump)
			return id;
	return 0;
}

uint32_t S_AddSoundRecord(const char *name, int32_t lump)
{
	const uint32_t id = SoundTable.Count();
	if (id > MaxSoundId)
		I_RaiseError("Too many sounds: %s would be sound %u", name, id);
	if (SoundTable.Records.capacity() == 0)
		SoundTable.Records.reserve(128);
	// Appending can move the records, so pointers and references to them taken before this call
	// must not be used after it.
	FSoundInfo &record = SoundTable.Records.emplace_back();
	record.Name = name;
	record.Lump = lump;
	record.PitchMask = SoundTable.DefaultPitchMask;
	return id;
}

uint32_t S_DefineSound(const char *name, int32_t lump, FScriptScanner *scanner)
{
	const uint32_t id = S_FindSoundLinear(name);
	if (id == 0)
		return S_AddSoundRecord(name, lump);
	FSoundInfo *record = &SoundTable.Records[id];
	if (record->IsPlayerSound())
	{
		if (scanner != nullptr)
			scanner->SC_RaiseScriptError("%s", PlayerSoundRedefined);
		I_RaiseError("%s", PlayerSoundRedefined);
	}
	// A player-compat alias stands for the player class's sound: that one
	// changes, the alias keeps pointing at it.
	if (record->IsPlayerCompat())
	{
		// The id returned at the end is still the alias's own, though the record changed is the
		// one it links to.
		record = SoundTable.Record(record->Link);
		if (record == nullptr)
			return id;
	}
	// Has to come before the random flag is cleared: RandomListOf gives null for a record without
	// it, and the old members would stay.
	if (record->IsRandom())
		ClearRandomList(*record);
	// Pitch mask, near limit and the singular flag are left as they were, so a redefinition
	// changes the lump but keeps those settings.
	record->Flags &= uint8_t(~SNDF_Random);
	record->Flags2 &= uint8_t(~SNDF2_Placeholder);
	record->Lump = lump;
	record->Link = NoSoundLink;
	return id;
}

uint32_t S_DefineSoundByLumpName(const char *name, const char *lumpName)
{
	int lump = W_FindFullName(lumpName);
	if (lump < 0)
		lump = W_FindLumpNum(lumpName, NSP_SOUNDS);
	return S_DefineSound(name, lump, nullptr);
}

uint32_t S_ReserveSoundName(const char *name)
{
	const uint32_t found = S_FindSoundLinear(name);
	if (found != 0)
		return found;
	const uint32_t id = S_AddSoundRecord(name, -1);
	// A later S_DefineSound for this name finds the same record, sets its lump and clears the
	// mark, so an id given out early stays good.
	SoundTable.Records[id].Flags2 |= SNDF2_Placeholder;
	return id;
}

void S_RebuildSoundHash()
{
	std::vector<FSoundInfo> &records = SoundTable.Records;
	records.shrink_to_fit();
	const uint32_t count = SoundTable.Count();
	for (FSoundInfo &record : records)
		record.ChainHead = 0;
	// Each id goes to the front of its chain. If ids 3 and 7 both fall in bucket 5, record 5 first
	// gets ChainHead 3, then ChainHead 7 with record 7's ChainNext at 3. Id 0 is left out because
	// 0 marks the end of a chain.
	for (uint32_t id = 1; id < count; ++id)
	{
		FSoundInfo &head = records[MakeNameHash(records[id].Name.GetChars()) % count];
		records[id].ChainNext = head.ChainHead;
		head.ChainHead = id;
	}
}

uint32_t S_ChooseRandomMember(uint32_t id)
{
	const FSoundInfo *record = SoundTable.Record(id);
	if (record == nullptr || !record->IsRandom())
		return id;
	const FRandomSoundList *list = SoundTable.RandomListOf(*record);
	if (list == nullptr || list->Members.empty())
		return 0;
	// Found when first needed, so that a run without random sounds keeps the
	// saved stream list as it was.
	static FRandomStream *const randSound = FRandomStream::FindStream("RandSound");
	// A byte of 200 with three members gives 200 % 3 = 2, the third member. A member that is
	// itself random is returned as it is, not resolved further.
	const uint16_t member = list->Members[uint32_t(randSound->NextByte()) % list->Members.size()];
	return member < SoundTable.Count() ? member : 0;
}

void S_CacheRandomSound(const FSoundInfo &record)
{
	const FRandomSoundList *list = SoundTable.RandomListOf(record);
	if (list == nullptr)
		return;
	for (uint16_t member : list->Members)
	{
		FSoundInfo *memberRecord = SoundTable.Record(member);
		if (memberRecord == nullptr)
			continue;
		memberRecord->Flags2 |= SNDF2_Used;
		S_LoadSoundData(member);
	}
}

void S_ClearSoundData()
{
	// The records hold the Sample pointers, so the samples are released while the records still
	// exist.
	I_ReleaseAllSamples();
	SoundTable.Records.clear();
	S_ClearAmbientSounds();
	S_ClearMusicVolumes();
	SoundTable.RandomLists.clear();
	S_ClearPlayerSounds();
}

CONSOLE_COMMAND(soundlist)
{
	for (uint32_t id = 0; id < SoundTable.Count(); ++id)
		PrintSoundLine(id, SoundTable.Records[id]);
}

CONSOLE_COMMAND(soundlinks)
{
	for (const FSoundInfo &record : SoundTable.Records)
		if (const FSoundInfo *linked = LinkedRecord(record))
			C_Print("%s -> %s\n", record.Name.GetChars(), linked->Name.GetChars());
}
