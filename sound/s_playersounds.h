// Player sounds: logical sounds whose sample depends on who makes them. Each
// player sound class keeps one list per gender that maps a player sound's
// index to a concrete sound id; SNDINFO's "$player" commands and skins fill
// the lists, and playback resolves a "*" name for an actor through them.
//
// Everything here is main-thread data, emptied by S_ClearSoundData except the
// sounds skins set, which are applied again after every load of the table.
#pragma once

#include <cstdint>
#include <forward_list>
#include <vector>

#include "core/name.h"
#include "core/refstring.h"

class AActor;
class FScriptScanner;

// Genders of the lists; text goes through D_GenderFromName.
enum EPlayerSoundGender : int
{
	PSG_Male = 0,
	PSG_Female = 1,
	PSG_Other = 2,
	NumPlayerSoundGenders = 3,
};

// Buckets of one class-and-gender list.
constexpr uint32_t PlayerSoundListBuckets = 23;
// "No list" in a class's list indexes.
constexpr uint16_t NoPlayerSoundList = 0xFFFF;

// One class's lists by gender; NoPlayerSoundList where it has none.
struct FPlayerClassLookup
{
	FRefString Name;
	uint16_t Lists[NumPlayerSoundGenders] = {NoPlayerSoundList, NoPlayerSoundList, NoPlayerSoundList};
};

// Player-sound index to sound id for one class and gender.
class FPlayerSoundList
{
public:
	// 0 when the index has no sound here.
	uint32_t Find(uint32_t index) const;
	void Set(uint32_t index, uint32_t soundId);
	void Clear();

private:
	struct FNode
	{
		uint32_t Index;
		uint32_t SoundId;
	};
	std::forward_list<FNode> Buckets[PlayerSoundListBuckets];
};

// A player sound a skin set, kept to be applied again after each load.
struct FSavedPlayerSound
{
	FNameRef ClassName;
	int32_t Gender = 0;
	uint32_t PlayerSound = 0;
	uint32_t Value = 0;  // a lump number, or a sound id for an alias
	bool Alias = false;
};

struct FPlayerSoundState
{
	std::vector<FPlayerClassLookup> Classes;
	std::vector<FPlayerSoundList> Lists;
	bool Sorted = false;
	int32_t DefaultClass = -1;
	FRefString DefaultClassName;
	uint32_t Count = 0;  // player sounds defined; the next one gets this index
	// Not emptied by Reset: skins set these once.
	std::vector<FSavedPlayerSound> Saved;

	void Reset();
};

extern FPlayerSoundState PlayerSounds;

// The index of the class of that name, appending it when absent; the first
// class named after a clear becomes the default class.
int S_PlayerClassIndex(const char *className);
// Reads class, gender and logical name and makes the name a player sound;
// leaves the fourth token current. A name already used for a plain sound is
// a script error.
void S_ReadPlayerSoundHeader(FScriptScanner &sc, FRefString &className, int &gender, uint32_t &playerSound);

// Appends a record "class"gender"name for the lump and stores it in the
// class's list for the gender. fromSkin keeps it for re-applying after
// every load. Returns the new id.
uint32_t S_SetPlayerSoundLump(const char *className, int gender, uint32_t playerSound, int32_t lump,
	bool fromSkin = false);
// The same with a lump name: full name, else short name among the sounds.
uint32_t S_SetPlayerSoundLumpByName(const char *className, int gender, uint32_t playerSound,
	const char *lumpName);
// Stores an existing sound id in the class's list for the gender.
uint32_t S_SetPlayerSoundAlias(const char *className, int gender, uint32_t playerSound, uint32_t soundId,
	bool fromSkin = false);
// Ends a load: fits the arrays, sorts the classes by name and finds the
// default class again. Until then lookups use no fallbacks.
void S_FinishPlayerClasses();
// Applies the sounds skins set again, by their ids; entries that no longer
// name a player sound of the table are skipped.
void S_ApplySavedPlayerSounds();

// The four SNDINFO commands, each with the scanner just past its keyword.
void S_ParsePlayerSound(FScriptScanner &sc);
void S_ParsePlayerSoundDup(FScriptScanner &sc);
void S_ParsePlayerAlias(FScriptScanner &sc);
void S_ParsePlayerCompat(FScriptScanner &sc);

// The concrete sound of a player sound for a class index (-1 the default
// class) and gender; 0 when there is none.
uint32_t S_ResolvePlayerSoundIn(int classIndex, int gender, uint32_t playerSound);
// Ids that are not player sounds come back unchanged.
uint32_t S_ResolvePlayerSound(const char *className, int gender, uint32_t id);
uint32_t S_ResolvePlayerSoundByName(const char *className, int gender, const char *name);
// With the actor's sound class and its player's gender; other actors use the
// default class name and male.
uint32_t S_ResolveActorPlayerSound(AActor *actor, uint32_t id);
uint32_t S_FindPlayerSoundByName(AActor *actor, const char *name);
// name-suffix when that sound exists, else name; resolved for the actor.
uint32_t S_FindActorSoundVariant(AActor *actor, const char *name, const char *suffix);
// Whether both ids end at the same sound for the actor.
bool S_SoundsMatch(AActor *actor, uint32_t first, uint32_t second);
bool S_SoundsMatchByName(AActor *actor, const char *first, const char *second);

// Empties the player sounds, the player classes and their sound lists.
void S_ClearPlayerSounds();
// The number of player sounds the table defines.
uint32_t S_PlayerSoundCount();
