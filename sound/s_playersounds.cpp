// Player sounds by class and gender. A player sound's record carries its
// index as its link; each class has up to three lists (male, female, other)
// from index to the sound that plays. Resolution falls back to the male list
// and then to the default class, but only once the classes are sorted: while
// SNDINFO is still being read, a missing sound may yet be defined and the
// fallbacks would pick the wrong one.
//
// Indexes, list numbers and ids come from data (SNDINFO, skins, saved skin
// sounds), so every one is checked against its array where it is used.
#include "sound/s_playersounds.h"

#include <algorithm>
#include <string>
#include <strings.h>

#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/m_error.h"
#include "core/sc_man.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/d_userinfotext.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "sound/s_channels.h"
#include "sound/s_soundtable.h"

// Maps a class, a gender and a player sound to the sound that plays. The SNDINFO readers share one
// header reader, which numbers new player sounds in order, and most of them then fill a list, made
// on first use like its class. S_FinishPlayerClasses sorts the classes, which switches lookup to
// binary search and turns the fallbacks on; adding a class switches both off until the next sort.
// Lookups by actor, class or name end in S_ResolvePlayerSoundIn. Sounds set from skins are also
// kept in Saved, to be applied again after a reset.
FPlayerSoundState PlayerSounds;

namespace
{
// Links and list numbers are 16 bits with 0xFFFF for none.
constexpr uint32_t MaxPlayerSoundIndex = 0xFFFE;
constexpr size_t MaxPlayerSoundLists = 0xFFFF;
// Resolution passes: the asked class and gender, male, the default class
// with either gender. More would mean a fault in the fallbacks.
constexpr int MaxResolvePasses = 6;
constexpr const char *GenderNames[NumPlayerSoundGenders] = {"male", "female", "other"};

int ValidGender(int gender)
{
	return gender >= PSG_Male && gender < NumPlayerSoundGenders ? gender : PSG_Male;
}

// The sort and the binary search share this order. If they differed, in letter case for instance,
// FindClass would miss classes that exist.
bool ClassNameLess(const FPlayerClassLookup &a, const FPlayerClassLookup &b)
{
	return strcasecmp(a.Name.GetChars(), b.Name.GetChars()) < 0;
}

// Index of the class, -1 when absent.
int FindClass(const char *className)
{
	const std::vector<FPlayerClassLookup> &classes = PlayerSounds.Classes;
	if (className == nullptr)
		return -1;
	// Binary search is right only after S_FinishPlayerClasses; before that the classes are
	// searched one by one. An index found here goes stale at the next sort.
	if (PlayerSounds.Sorted)
	{
		FPlayerClassLookup key;
		key.Name = className;
		const auto found = std::lower_bound(classes.begin(), classes.end(), key, ClassNameLess);
		if (found == classes.end() || strcasecmp(found->Name.GetChars(), className) != 0)
			return -1;
		return int(found - classes.begin());
	}
	for (size_t k = 0; k < classes.size(); ++k)
		if (strcasecmp(classes[k].Name.GetChars(), className) == 0)
			return int(k);
	return -1;
}

// The player-sound index of an id, or -1 when it is no player sound.
int64_t PlayerSoundIndexOf(uint32_t id)
{
	const FSoundInfo *record = SoundTable.Record(id);
	if (record == nullptr || !record->IsPlayerSound() || !record->HasLink())
		return -1;
	return record->Link;
}

// The class's list for the gender, made when it has none.
FPlayerSoundList &ListFor(const char *className, int gender)
{
	// The class may be appended here, which clears Sorted. The reference returned below is good
	// only until another list is made, since Lists may then move.
	FPlayerClassLookup &lookup = PlayerSounds.Classes[size_t(S_PlayerClassIndex(className))];
	uint16_t &list = lookup.Lists[ValidGender(gender)];
	if (list == NoPlayerSoundList || list >= PlayerSounds.Lists.size())
	{
		if (PlayerSounds.Lists.size() >= MaxPlayerSoundLists)
			I_RaiseError("Too many player sound lists for %s", className);
		list = uint16_t(PlayerSounds.Lists.size());
		PlayerSounds.Lists.emplace_back();
	}
	return PlayerSounds.Lists[list];
}

// A resolved sound that plays nothing counts as missing, so that the
// fallbacks can find one that does.
bool IsUsable(uint32_t id)
{
	const FSoundInfo *record = SoundTable.Record(id);
	if (id == 0 || record == nullptr)
		return false;
	// A linked record counts as usable without following the link; only an unlinked one is judged
	// by its lump.
	if (record->HasLink())
		return true;
	return record->Lump != -1 && record->Lump != SoundChannels.EmptyLump;
}

// The readers check the 16-bit limits before they create anything, so that
// the error names the SNDINFO line.
void CheckRoomForRecord(FScriptScanner &sc)
{
	if (SoundTable.Count() > MaxSoundId)
		sc.SC_RaiseScriptError("Too many sounds.");
}

void CheckRoomForList(FScriptScanner &sc, const char *className, int gender)
{
	// FindClass is used rather than S_PlayerClassIndex so that the check adds no class. A list
	// that exists already needs no room.
	const int index = FindClass(className);
	if (index >= 0 && PlayerSounds.Classes[size_t(index)].Lists[ValidGender(gender)] != NoPlayerSoundList)
		return;
	if (PlayerSounds.Lists.size() >= MaxPlayerSoundLists)
		sc.SC_RaiseScriptError("Too many player sound lists.");
}

const char *DefaultClassNameForGame()
{
	return GameProfile.GameType == GAME_Talvo ? "fighter" : "player";
}

void ActorClassAndGender(AActor *actor, const char *&className, int &gender)
{
	// The defaults come first: an actor that is no player pawn keeps both, and a pawn without a
	// player record keeps the male gender.
	className = DefaultClassNameForGame();
	gender = PSG_Male;
	if (actor == nullptr || !actor->GetClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		return;
	if (const char *soundClass = actor->GetSoundClass())
		className = soundClass;
	if (actor->playerrecord != nullptr)
		gender = actor->playerrecord->playerInfo.Gender;
}

// Follows a sound id to the record that plays, as playback would, but a
// random sound is compared as it is.
uint32_t FollowForMatch(AActor *actor, uint32_t id)
{
	for (int step = 0; step < MaxSoundLinkSteps; ++step)
	{
		const FSoundInfo *record = SoundTable.Record(id);
		if (record == nullptr || !record->HasLink() || record->IsRandom())
			return id;
		// A player sound's link is only an index, so it is resolved for this actor's class and
		// gender; any other link is the next record's id.
		id = record->IsPlayerSound() ? S_ResolveActorPlayerSound(actor, id) : record->Link;
	}
	// A cycle matches nothing but itself.
	return 0;
}
}  // namespace

uint32_t FPlayerSoundList::Find(uint32_t index) const
{
	for (const FNode &node : Buckets[index % PlayerSoundListBuckets])
		if (node.Index == index)
			return node.SoundId;
	return 0;
}

void FPlayerSoundList::Set(uint32_t index, uint32_t soundId)
{
	std::forward_list<FNode> &bucket = Buckets[index % PlayerSoundListBuckets];
	for (FNode &node : bucket)
		if (node.Index == index)
		{
			// An index appears at most once in its bucket, so a later definition replaces an
			// earlier one.
			node.SoundId = soundId;
			return;
		}
	bucket.push_front(FNode{index, soundId});
}

void FPlayerSoundList::Clear()
{
	for (std::forward_list<FNode> &bucket : Buckets)
		bucket.clear();
}

// Saved is not cleared: S_ApplySavedPlayerSounds needs it to put the skin sounds back into the
// emptied lists.
void FPlayerSoundState::Reset()
{
	Classes.clear();
	Classes.shrink_to_fit();
	Lists.clear();
	Lists.shrink_to_fit();
	Sorted = false;
	DefaultClass = -1;
	DefaultClassName = FRefString();
	Count = 0;
}

void S_ClearPlayerSounds()
{
	PlayerSounds.Reset();
}

uint32_t S_PlayerSoundCount()
{
	return PlayerSounds.Count;
}

int S_PlayerClassIndex(const char *className)
{
	const int found = FindClass(className);
	if (found >= 0)
		return found;
	FPlayerClassLookup &lookup = PlayerSounds.Classes.emplace_back();
	lookup.Name = className;
	PlayerSounds.Sorted = false;
	const int index = int(PlayerSounds.Classes.size() - 1);
	// The first class named becomes the default. Its name is kept along with its index because
	// sorting moves the classes, and S_FinishPlayerClasses finds the index again by name.
	if (PlayerSounds.DefaultClassName.IsEmpty())
	{
		PlayerSounds.DefaultClassName = className;
		PlayerSounds.DefaultClass = index;
	}
	return index;
}

// Reads class, gender and player sound, then one more token that it leaves in sc.TokenText for the
// caller, such as a lump or an alias target. The class itself is not created here.
void S_ReadPlayerSoundHeader(FScriptScanner &sc, FRefString &className, int &gender, uint32_t &playerSound)
{
	sc.SC_RequireString();
	className = sc.TokenText;
	sc.SC_RequireString();
	gender = ValidGender(D_GenderFromName(sc.TokenText));
	sc.SC_RequireString();
	playerSound = S_FindSoundLinear(sc.TokenText);
	if (playerSound == 0)
	{
		CheckRoomForRecord(sc);
		playerSound = S_DefineSound(sc.TokenText, -1, &sc);
		SoundTable.Records[playerSound].Flags2 |= SNDF2_Placeholder;
	}
	FSoundInfo &record = SoundTable.Records[playerSound];
	if (!record.IsPlayerSound() && (record.Flags2 & SNDF2_Placeholder) == 0)
		sc.SC_RaiseScriptError("%s has already been used for a non-player sound.", sc.TokenText);
	// Runs once for a record: it gets the next index, 0 for the first player sound, and stops
	// being a placeholder. The last index is 0xFFFE, as 0xFFFF would read as no link.
	if (!record.IsPlayerSound())
	{
		if (PlayerSounds.Count > MaxPlayerSoundIndex)
			sc.SC_RaiseScriptError("Too many player sounds.");
		record.Link = uint16_t(PlayerSounds.Count++);
		record.Flags2 &= uint8_t(~SNDF2_Placeholder);
		record.Flags |= SNDF_PlayerSound;
	}
	sc.SC_RequireString();
}

uint32_t S_SetPlayerSoundLump(const char *className, int gender, uint32_t playerSound, int32_t lump, bool fromSkin)
{
	const int64_t index = PlayerSoundIndexOf(playerSound);
	if (index < 0)
		return 0;
	gender = ValidGender(gender);
	// The record's name joins class, gender digit and player sound, so that combinations stay
	// apart: class player, gender 1 and *pain give player"1"*pain.
	const std::string name = std::string(className) + '"' + char('0' + gender) + '"' +
		SoundTable.Records[playerSound].Name.GetChars();
	// Fetched before the record is added, so that the error for too many lists leaves no stray
	// record behind.
	FPlayerSoundList &list = ListFor(className, gender);
	const uint32_t id = S_AddSoundRecord(name.c_str(), lump);
	list.Set(uint32_t(index), id);
	// The arguments are saved, not the new record's id, which a reload would make stale. A lump of
	// -1 survives the trip through uint32_t, as S_ApplySavedPlayerSounds casts it back.
	if (fromSkin)
		PlayerSounds.Saved.push_back(FSavedPlayerSound{FNameRef(className), gender, playerSound, uint32_t(lump), false});
	return id;
}

uint32_t S_SetPlayerSoundLumpByName(const char *className, int gender, uint32_t playerSound, const char *lumpName)
{
	// A null name still makes a record, with lump -1; once the classes are sorted IsUsable rejects
	// it and the fallbacks are tried.
	int lump = -1;
	if (lumpName != nullptr)
	{
		lump = W_FindFullName(lumpName);
		if (lump < 0)
			lump = W_FindLumpNum(lumpName, NSP_SOUNDS);
	}
	return S_SetPlayerSoundLump(className, gender, playerSound, lump, false);
}

uint32_t S_SetPlayerSoundAlias(const char *className, int gender, uint32_t playerSound, uint32_t soundId,
	bool fromSkin)
{
	const int64_t index = PlayerSoundIndexOf(playerSound);
	// Where S_SetPlayerSoundLump gives 0 for an id that is no player sound, this hands soundId
	// back and stores nothing.
	if (index < 0)
		return soundId;
	gender = ValidGender(gender);
	ListFor(className, gender).Set(uint32_t(index), soundId);
	if (fromSkin)
		PlayerSounds.Saved.push_back(FSavedPlayerSound{FNameRef(className), gender, playerSound, soundId, true});
	return soundId;
}

void S_FinishPlayerClasses()
{
	PlayerSounds.Lists.shrink_to_fit();
	PlayerSounds.Classes.shrink_to_fit();
	std::stable_sort(PlayerSounds.Classes.begin(), PlayerSounds.Classes.end(), ClassNameLess);
	// The flag goes up only after the sort, and the default class is looked up last, because
	// sorting has changed the indexes. List numbers stay valid, since Lists is not reordered.
	PlayerSounds.Sorted = true;
	PlayerSounds.DefaultClass = FindClass(PlayerSounds.DefaultClassName.GetChars());
}

void S_ApplySavedPlayerSounds()
{
	// Copied: applying appends nothing (not from skin), but stays safe if it did.
	const std::vector<FSavedPlayerSound> saved = PlayerSounds.Saved;
	for (const FSavedPlayerSound &entry : saved)
	{
		// An id may mean something else since it was saved, so it is skipped unless it is a player
		// sound now. The calls below may add a class, after which the classes need finishing
		// again.
		if (PlayerSoundIndexOf(entry.PlayerSound) < 0)
			continue;
		const char *className = entry.ClassName.GetText();
		if (!entry.Alias)
		{
			S_SetPlayerSoundLump(className, entry.Gender, entry.PlayerSound, int32_t(entry.Value), false);
			continue;
		}
		if (entry.Value < SoundTable.Count())
			S_SetPlayerSoundAlias(className, entry.Gender, entry.PlayerSound, entry.Value, false);
	}
}

void S_ParsePlayerSound(FScriptScanner &sc)
{
	FRefString className;
	int gender = 0;
	uint32_t playerSound = 0;
	S_ReadPlayerSoundHeader(sc, className, gender, playerSound);
	int lump = W_FindFullName(sc.TokenText);
	if (lump < 0)
		lump = W_FindLumpNum(sc.TokenText, NSP_SOUNDS);
	CheckRoomForRecord(sc);
	CheckRoomForList(sc, className.GetChars(), gender);
	S_SetPlayerSoundLump(className.GetChars(), gender, playerSound, lump, false);
}

void S_ParsePlayerSoundDup(FScriptScanner &sc)
{
	FRefString className;
	int gender = 0;
	uint32_t playerSound = 0;
	S_ReadPlayerSoundHeader(sc, className, gender, playerSound);
	const uint32_t target = S_FindSoundLinear(sc.TokenText);
	if (PlayerSoundIndexOf(target) < 0)
		sc.SC_RaiseScriptError("%s is not a player sound", sc.TokenText);
	CheckRoomForList(sc, className.GetChars(), gender);
	// Resolved at once, so a later change to the target does not reach this sound. A result of 0
	// reads as a missing sound afterwards, which leaves the choice to the fallbacks.
	const uint32_t resolved = S_ResolvePlayerSound(className.GetChars(), gender, target);
	S_SetPlayerSoundAlias(className.GetChars(), gender, playerSound, resolved, false);
}

void S_ParsePlayerAlias(FScriptScanner &sc)
{
	FRefString className;
	int gender = 0;
	uint32_t playerSound = 0;
	S_ReadPlayerSoundHeader(sc, className, gender, playerSound);
	// Only a new name needs room for a record. Unlike a duplicate, the target may be named before
	// it is defined: its id is reserved and stored unresolved.
	if (S_FindSoundLinear(sc.TokenText) == 0)
		CheckRoomForRecord(sc);
	CheckRoomForList(sc, className.GetChars(), gender);
	const uint32_t target = S_ReserveSoundName(sc.TokenText);
	S_SetPlayerSoundAlias(className.GetChars(), gender, playerSound, target, false);
}

void S_ParsePlayerCompat(FScriptScanner &sc)
{
	FRefString className;
	int gender = 0;
	uint32_t playerSound = 0;
	S_ReadPlayerSoundHeader(sc, className, gender, playerSound);
	if (S_FindSoundLinear(sc.TokenText) == 0)
		CheckRoomForRecord(sc);
	const uint32_t compat = S_DefineSound(sc.TokenText, -1, &sc);
	// Here the last token becomes the name that links to the player sound, not the other way
	// round. No list changes, and the link keeps today's result even if the list is altered later.
	const uint32_t resolved = S_ResolvePlayerSound(className.GetChars(), gender, playerSound);
	FSoundInfo &record = SoundTable.Records[compat];
	// An id past the 16-bit links would wrap onto another sound.
	record.Link = resolved < NoSoundLink ? uint16_t(resolved) : NoSoundLink;
	record.Flags |= SNDF_PlayerCompat;
}

// playerSound is the index from the record's link, not a sound id. Take a class with only a female
// list, asked for gender other, and nothing usable anywhere: pass one tries the female list and
// sets male, pass two finds the same list and moves on to the default class as female, pass three
// tries that and pass four its male list, whose result is returned as it is.
uint32_t S_ResolvePlayerSoundIn(int classIndex, int gender, uint32_t playerSound)
{
	int startGender = ValidGender(gender);
	for (int pass = 0; pass < MaxResolvePasses; ++pass)
	{
		// DefaultClass is itself -1 while no class exists, and the result is then 0.
		if (classIndex == -1)
			classIndex = PlayerSounds.DefaultClass;
		if (classIndex < 0 || size_t(classIndex) >= PlayerSounds.Classes.size())
			return 0;
		const FPlayerClassLookup &lookup = PlayerSounds.Classes[size_t(classIndex)];
		int listGender = startGender;
		if (lookup.Lists[startGender] == NoPlayerSoundList)
		{
			const uint16_t *withList = std::find_if(std::begin(lookup.Lists), std::end(lookup.Lists),
				[](uint16_t list) { return list != NoPlayerSoundList; });
			if (withList == std::end(lookup.Lists))
			{
				// The default class has nothing further to fall back to; without this test the
				// remaining passes would repeat the same search.
				if (classIndex == PlayerSounds.DefaultClass)
					return 0;
				classIndex = PlayerSounds.DefaultClass;
				continue;
			}
			listGender = int(withList - lookup.Lists);
		}
		const uint16_t list = lookup.Lists[listGender];
		const uint32_t result = list < PlayerSounds.Lists.size() ? PlayerSounds.Lists[list].Find(playerSound) : 0;
		// On unsorted classes the first result stands, even 0; the steps below run only after
		// S_FinishPlayerClasses.
		if (!PlayerSounds.Sorted || IsUsable(result))
			return result;
		if (startGender != PSG_Male)
		{
			startGender = PSG_Male;
			continue;
		}
		if (classIndex == PlayerSounds.DefaultClass)
			return result;
		classIndex = PlayerSounds.DefaultClass;
		// The default class is tried with the gender of the list just searched, which is not male
		// when the class had no male list.
		startGender = listGender;
	}
	return 0;
}

uint32_t S_ResolvePlayerSound(const char *className, int gender, uint32_t id)
{
	const int64_t index = PlayerSoundIndexOf(id);
	if (index < 0)
		return id;
	// An unknown class gives -1 and so the default class; resolving adds no class.
	return S_ResolvePlayerSoundIn(FindClass(className), gender, uint32_t(index));
}

uint32_t S_ResolvePlayerSoundByName(const char *className, int gender, const char *name)
{
	const uint32_t id = S_SoundIdOf(name);
	return id == 0 ? 0 : S_ResolvePlayerSound(className, gender, id);
}

uint32_t S_ResolveActorPlayerSound(AActor *actor, uint32_t id)
{
	const char *className = nullptr;
	int gender = PSG_Male;
	ActorClassAndGender(actor, className, gender);
	return S_ResolvePlayerSound(className, gender, id);
}

uint32_t S_FindPlayerSoundByName(AActor *actor, const char *name)
{
	const uint32_t id = S_SoundIdOf(name);
	return id == 0 ? 0 : S_ResolveActorPlayerSound(actor, id);
}

uint32_t S_FindActorSoundVariant(AActor *actor, const char *name, const char *suffix)
{
	if (name == nullptr)
		return 0;
	uint32_t id = 0;
	// The name *pain with the suffix fire tries *pain-fire first. The plain name is used only when
	// the longer one is no known sound, not when it resolves to nothing.
	if (suffix != nullptr)
		id = S_SoundIdOf((std::string(name) + '-' + suffix).c_str());
	if (id == 0)
		id = S_SoundIdOf(name);
	return S_ResolveActorPlayerSound(actor, id);
}

bool S_SoundsMatch(AActor *actor, uint32_t first, uint32_t second)
{
	if (first == second)
		return true;
	if (first == 0 || second == 0)
		return false;
	const uint32_t a = FollowForMatch(actor, first);
	const uint32_t b = FollowForMatch(actor, second);
	// 0 comes from a cycle or a missing sound, so two such results do not count as equal. The same
	// id given twice, 0 included, has matched already above.
	return a != 0 && a == b;
}

bool S_SoundsMatchByName(AActor *actor, const char *first, const char *second)
{
	return S_SoundsMatch(actor, S_SoundIdOf(first), S_SoundIdOf(second));
}

CONSOLE_COMMAND(playersounds)
{
	std::vector<const char *> names(PlayerSounds.Count, nullptr);
	uint32_t seen = 0;
	// Builds the names by index once, and stops when as many player sounds have been seen as were
	// numbered.
	for (uint32_t id = 0; id < SoundTable.Count() && seen < PlayerSounds.Count; ++id)
	{
		const int64_t index = PlayerSoundIndexOf(id);
		if (index < 0 || uint32_t(index) >= names.size())
			continue;
		names[size_t(index)] = SoundTable.Records[id].Name.GetChars();
		++seen;
	}
	const FSoundInfo *none = SoundTable.Record(0);
	for (const FPlayerClassLookup &lookup : PlayerSounds.Classes)
		for (int gender = PSG_Male; gender < NumPlayerSoundGenders; ++gender)
		{
			const uint16_t list = lookup.Lists[gender];
			// The number for no list, 0xFFFF, is never below the list count, so this one test
			// covers a missing list too.
			if (list >= PlayerSounds.Lists.size())
				continue;
			C_Print("\n%s, %s:\n", lookup.Name.GetChars(), GenderNames[gender]);
			for (uint32_t index = 0; index < names.size(); ++index)
			{
				const FSoundInfo *sound = SoundTable.Record(PlayerSounds.Lists[list].Find(index));
				if (sound == nullptr)
					sound = none;
				C_Print(" %-16s%s\n", names[index] != nullptr ? names[index] : "",
					sound != nullptr ? sound->Name.GetChars() : "");
			}
		}
}
