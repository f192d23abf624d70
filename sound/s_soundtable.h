// The sound table: the one list of logical sounds. Everything else names a
// sound by its id, the index of its record; id 0 is "{ no sound }" once the
// definitions are loaded, and means no sound everywhere. Names become ids
// through S_SoundIdOf once the hash is built (S_RebuildSoundHash), and
// through S_FindSoundLinear while definitions are still being read.
#pragma once

#include <cstdint>
#include <vector>

#include "core/refstring.h"

class FScriptScanner;

// Ids are 16 bits inside the table's links and in actor fields, and 0xFFFF
// there is "no link", so no record may have a larger id than this.
constexpr uint32_t MaxSoundId = 65534;
constexpr uint16_t NoSoundLink = 0xFFFF;
// Near limit of a new record: at most this many instances play at once.
constexpr uint8_t DefaultNearLimit = 2;
// Random choices draw one byte, so only the first this many members play.
constexpr uint32_t ChoosableRandomMembers = 256;

enum ESoundFlags : uint8_t
{
	SNDF_Random = 0x02,        // Link is a random-list index
	SNDF_PlayerSound = 0x04,   // Link is a player-sound index
	SNDF_Raw11025 = 0x08,      // raw sample of an archive sound descriptor, 11025 Hz
	SNDF_Raw22050 = 0x10,      // the same at 22050 Hz
	SNDF_RawUnsigned = 0x20,   // raw unsigned 8-bit sample without header
	SNDF_PlayerCompat = 0x40,  // Link is the sound id of a player class's sound
	SNDF_16Bit = 0x80,         // set and cleared by the sound renderer
};

enum ESoundFlags2 : uint8_t
{
	SNDF2_Used = 0x01,         // marked for loading
	SNDF2_Singular = 0x02,     // no second instance while one plays
	SNDF2_Placeholder = 0x04,  // named before it was defined
};

struct FSoundInfo
{
	FRefString Name;
	int32_t Lump = -1;      // lump numbers have no 16-bit limit; -1 none
	uint8_t PitchMask = 0;  // 0 none, else (1 << n) - 1
	uint8_t NearLimit = DefaultNearLimit;
	void *Sample = nullptr;  // owned by the sound renderer
	uint8_t Flags = 0;
	uint8_t Flags2 = 0;
	uint16_t Link = NoSoundLink;
	uint32_t Length = 0;     // milliseconds, from the renderer
	uint32_t ChainNext = 0;  // next id of the same hash chain, 0 at the end
	uint32_t ChainHead = 0;  // first id of the chain of the bucket of this id
	uint32_t Rate = 0;
	uint32_t Samples = 0;

	bool IsRandom() const { return (Flags & SNDF_Random) != 0; }
	bool IsPlayerSound() const { return (Flags & SNDF_PlayerSound) != 0; }
	bool IsPlayerCompat() const { return (Flags & SNDF_PlayerCompat) != 0; }
	bool HasLink() const { return Link != NoSoundLink; }
};

// The members of one random sound.
struct FRandomSoundList
{
	std::vector<uint16_t> Members;
	uint16_t Owner = 0;
};

// The module's records, random lists and the pitch mask new records get.
struct FSoundTable
{
	std::vector<FSoundInfo> Records;
	std::vector<FRandomSoundList> RandomLists;
	uint8_t DefaultPitchMask = 0;

	uint32_t Count() const { return uint32_t(Records.size()); }
	// Null for an id outside the table.
	FSoundInfo *Record(uint32_t id) { return id < Records.size() ? &Records[id] : nullptr; }
	// The random list of a record, null when it is not random or its list
	// index is outside the lists.
	FRandomSoundList *RandomListOf(const FSoundInfo &record);
};

extern FSoundTable SoundTable;

// 0 for a null or unknown name, and while the table is empty.
uint32_t S_SoundIdOf(const char *name);
// A sound id goes into an archive by its name, since ids depend on the data
// loaded; a name not defined when read back gives 0.
class FArchive;
void S_SerializeSoundByName(FArchive &arc, uint16_t &sound);
// Records 1, 2, ... compared case-insensitively; 0 when absent.
uint32_t S_FindSoundLinear(const char *name);
// The first id from 1 that plays the lump; 0 for lump -1 or none.
uint32_t S_FindSoundByLump(int32_t lump);
// Appends a record without looking for the name or updating the hash. An id
// past MaxSoundId is refused with a recoverable error.
uint32_t S_AddSoundRecord(const char *name, int32_t lump);
// Makes the name a plain sound of the lump. A player sound cannot be
// redefined: a script error of the scanner, or a recoverable error without.
uint32_t S_DefineSound(const char *name, int32_t lump, FScriptScanner *scanner);
// The lump by full name, else by short name among the sounds.
uint32_t S_DefineSoundByLumpName(const char *name, const char *lumpName);
// The id of a name, appending a placeholder record when absent.
uint32_t S_ReserveSoundName(const char *name);
// Fits the records to their count and rebuilds every hash chain.
void S_RebuildSoundHash();
// One member of a random sound (id 0 when it has none); other ids unchanged.
uint32_t S_ChooseRandomMember(uint32_t id);
// Marks every member of a random sound used and has it loaded.
void S_CacheRandomSound(const FSoundInfo &record);
// Empties the whole sound module; also its exit function.
void S_ClearSoundData();
