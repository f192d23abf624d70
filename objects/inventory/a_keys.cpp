// Keys and the lock table. Locks are read once at start-up (and again when
// a cleared table is asked), so P_TryLock only walks small arrays. The text
// comes from game data: every number it gives is checked before it indexes
// anything, and messages are shown as text, never used as formats.
#include "objects/inventory/a_keys.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_print.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "core/stringtable.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_player.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

// Builds a table of numbered locks from LOCKDEFS text and answers whether an actor's inventory
// opens one. ReadAllLumps feeds each lump through ReadCommands, ReadLockCommand and ReadLockBody,
// which fill an FLock with groups of item classes. Along the way NumberKey writes a number into
// the defaults of each key class it meets, so the table and those defaults are shared state that
// Reset clears together. P_TryLock reads the table first if it is unread, then asks FLock::Opens
// and, on refusal, shows the lock's message and plays its sound.
DEFINE_OBJECT_CLASS(AKey)

namespace
{
// The refused actor's voice channel.
constexpr int LockedSoundChannel = 2;
const char *const NoLockMessage = "That doesn't seem to work";
// The number that parses a lock only to throw it away.
constexpr int DiscardedLockNumber = -1;
constexpr int MaxColorComponent = 255;

// The position of a word here is the value SC_MatchAny returns, so this list and the enum below
// must keep the same order.
const char *const CommandWords[] = {"CLEARLOCKS", "LOCK", nullptr};
enum
{
	CMD_ClearLocks,
	CMD_Lock,
};

// Runs parallel to GameOfWord: the index of the matched word picks the game bit.
const char *const GameWords[] = {"TESK", "MORVANE", "TALVO", "VENDIL", nullptr};
constexpr EGameType GameOfWord[] = {GAME_Tesk, GAME_Morvane, GAME_Talvo, GAME_Vendil};

const char *const BodyWords[] = {"ANY", "MESSAGE", "REMOTEMESSAGE", "MAPCOLOR", "LOCKEDSOUND", nullptr};
enum
{
	BODY_Any,
	BODY_Message,
	BODY_RemoteMessage,
	BODY_MapColor,
	BODY_LockedSound,
};

void SetKeyDefaults()
{
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::INTERHUBSTRIP));
	SetDefaultString(DP_ItemPickupSound, "misc/k_pkup");
}

FActorClassInfo KeyInfo = {&AKey::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                           nullptr, nullptr, nullptr, SetKeyDefaults};
FNativeActorClassInfo KeyInfoEntry(&KeyInfo);

// The default of a key class, or null for a class without a key's defaults.
// A defaults block is an image, not a constructed object, hence the
// attribute on every reader of one.
DEFAULTS_ACCESS AKey *KeyDefaultsOf(const FObjectClass *type)
{
	// The size test keeps the cast below from reaching past the end of a defaults block too small
	// to hold an AKey.
	if (type == nullptr || !type->IsDescendantOf(&AKey::StaticClass) || type->Defaults == nullptr ||
	    type->Size < sizeof(AKey))
		return nullptr;
	return reinterpret_cast<AKey *>(type->Defaults);
}

DEFAULTS_ACCESS void ClearKeyNumbers()
{
	// Numbers live in class defaults rather than in the table, so clearing them means visiting
	// every class.
	for (FObjectClass *type : FObjectClass::AllClasses())
	{
		if (AKey *key = KeyDefaultsOf(type))
			key->KeyNumber = 0;
	}
}

bool CarriesItemOf(const AActor *actor, const FObjectClass *type)
{
	for (AInventory *item = actor->invchain; item != nullptr; item = item->invchain)
	{
		// The class must match exactly: an item of a derived class does not satisfy a lock that
		// names its parent.
		if (item->FetchClass() == type)
			return true;
	}
	return false;
}

bool CarriesAnyKey(const AActor *actor)
{
	for (AInventory *item = actor->invchain; item != nullptr; item = item->invchain)
	{
		// Unlike CarriesItemOf, this accepts derived classes, since any kind of key will do.
		if (item->FetchClass()->IsDescendantOf(&AKey::StaticClass))
			return true;
	}
	return false;
}

bool SatisfiesGroup(const AActor *actor, const std::vector<const FObjectClass *> &group)
{
	for (const FObjectClass *type : group)
	{
		if (CarriesItemOf(actor, type))
			return true;
	}
	return false;
}

bool IsConsoleCamera(const AActor *actor)
{
	const int player = Game.ConsolePlayerNumber;
	return actor != nullptr && player >= 0 && player < MAXPLAYERS && G_Players[player].viewTarget == actor;
}

void TellRefused(AActor *actor, const std::string &message, uint32_t sound)
{
	// Message and sound are both limited to the actor the console player is viewing through; a
	// null actor also ends here.
	if (!IsConsoleCamera(actor))
		return;
	if (!message.empty())
	{
		const char *text = message.c_str();
		// A leading '$' marks a string table name: "$NOKEY" looks up "NOKEY", and other text is
		// shown as written.
		C_ShowCenterMessage(text[0] == '$' ? LANG_Lookup(text + 1) : text);
	}
	S_PlayId(actor, LockedSoundChannel, int(sound), 1.0f, ATTN_NORM);
}
}  // namespace

bool AKey::StaysAfterPickup()
{
	return Game.MultiplayerGame;
}

// Answering true with PICKUPGOOD takes the offered key; nothing changes.
bool AKey::MergePickup(AInventory *offered)
{
	// A different key class, even a derived one, is no duplicate and goes on to the parent's
	// handling.
	if (Game.MultiplayerGame || offered->FetchClass() != FetchClass())
		return Super::MergePickup(offered);
	offered->ItemFlags |= PICKUPGOOD;
	return true;
}

bool FLock::Opens(const AActor *actor) const
{
	if (actor == nullptr)
		return false;
	// A lock that names no keys still needs one: any key at all opens it.
	if (KeyGroups.empty())
		return CarriesAnyKey(actor);
	// Every group must be satisfied, each by any one of its members. With the groups {A} and {B,
	// C}, carrying A and C opens the lock, while B and C do not.
	for (const std::vector<const FObjectClass *> &group : KeyGroups)
	{
		if (!SatisfiesGroup(actor, group))
			return false;
	}
	return true;
}

FLockTable &LockDefs()
{
	static FLockTable table;
	return table;
}

void FLockTable::Reset()
{
	// This frees the locks, so pointers obtained from Find are invalid afterwards.
	for (std::unique_ptr<FLock> &lock : Locks)
		lock.reset();
	// A leftover number would make NumberKey skip its class while the count restarts from 0, and
	// two keys could then share a number.
	ClearKeyNumbers();
	Read = false;
	Keys = 0;
	Numbering = true;
}

const FLock *FLockTable::Find(int number) const
{
	if (number < 0 || number >= MaxLocks)
		return nullptr;
	return Locks[number].get();
}

void FLockTable::ReadAllLumps(uint32_t gameType)
{
	Reset();
	int cursor = 0;
	for (int lump; (lump = W_NextMatch(LumpName, &cursor, false)) >= 0;)
	{
		FScriptScanner sc(lump, LumpName);
		ReadCommands(sc, gameType);
	}
	// This has to follow the last lump, because a CLEARLOCKS command calls Reset, which marks the
	// table unread again.
	MarkRead();
}

void FLockTable::ReadText(const char *name, const char *text, size_t length, uint32_t gameType)
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory(name, text, length);
	// The text adds to the table as it stands; nothing is reset first.
	ReadCommands(sc, gameType);
}

void FLockTable::ReadCommands(FScriptScanner &sc, uint32_t gameType)
{
	while (sc.SC_NextString())
	{
		switch (sc.SC_MatchAny(CommandWords))
		{
		case CMD_ClearLocks: Reset(); break;
		case CMD_Lock: ReadLockCommand(sc, gameType); break;
		default: sc.SC_RaiseScriptError("Unknown command %s in LockDef", sc.TokenText);
		}
	}
}

void FLockTable::ReadLockCommand(FScriptScanner &sc, uint32_t gameType)
{
	sc.SC_RequireNumber();
	const int number = sc.IntValue;
	bool otherGame = false;
	sc.SC_RequireString();
	// The game word is optional. If the token is something else, normally the opening brace, it is
	// pushed back for the code below.
	const int game = sc.SC_MatchAny(GameWords);
	if (game >= 0)
		otherGame = (gameType & GameOfWord[game]) == 0;
	else
		sc.SC_PushBack();

	FLock scratch;
	if (otherGame || number == DiscardedLockNumber)
	{
		// A discarded lock must not take key numbers from the locks that stay.
		Numbering = false;
		// The body is still parsed in full, so the scanner ends up past its closing brace and
		// errors in it are still reported.
		sc.SC_ExpectString("{");
		ReadLockBody(sc, scratch);
		Numbering = true;
		return;
	}
	if (number < 1 || number > LastDefinableLock)
		sc.SC_RaiseScriptError("Lock index %d out of range", number);
	auto lock = std::make_unique<FLock>();
	lock->LockedSound = S_SoundIdOf(FLock::DefaultLockedSound);
	sc.SC_ExpectString("{");
	ReadLockBody(sc, *lock);
	// The lock is stored only once its body is complete, and it replaces any earlier lock of the
	// same number.
	Locks[number] = std::move(lock);
}

void FLockTable::ReadLockBody(FScriptScanner &sc, FLock &lock)
{
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("}"))
			break;
		switch (sc.SC_MatchAny(BodyWords))
		{
		case BODY_Any: ReadKeyGroup(sc, lock); break;
		case BODY_Message:
			sc.SC_RequireString();
			lock.Message = sc.TokenText;
			break;
		case BODY_RemoteMessage:
			sc.SC_RequireString();
			lock.RemoteMessage = sc.TokenText;
			break;
		case BODY_MapColor:
		{
			uint32_t color = 0;
			for (int i = 0; i < 3; ++i)
			{
				sc.SC_RequireNumber();
				// A component out of range would spill into its neighbours.
				if (sc.IntValue < 0 || sc.IntValue > MaxColorComponent)
					sc.SC_RaiseScriptError("MAPCOLOR component %d out of range 0..%d", sc.IntValue,
					                       MaxColorComponent);
				// The first component ends up highest: 255 128 0 gives 0xFF8000. Black gives 0,
				// which P_LockColor treats as no colour.
				color = color << 8 | uint32_t(sc.IntValue);
			}
			lock.MapColor = color;
			break;
		}
		case BODY_LockedSound:
			sc.SC_RequireString();
			lock.LockedSound = S_SoundIdOf(sc.TokenText);
			break;
		default:
		{
			// A lone word that names no class is passed over.
			const FObjectClass *type = FObjectClass::FindClassNamed(sc.TokenText);
			if (type == nullptr)
				break;
			// A class named outside ANY forms a group of its own, so that item is required.
			std::vector<const FObjectClass *> group;
			AddKey(sc, type, group);
			lock.KeyGroups.push_back(std::move(group));
			break;
		}
		}
	}
	// Either message stands in for a missing other. If both are missing they stay empty, and a
	// refusal only plays the sound.
	if (lock.Message.empty())
		lock.Message = lock.RemoteMessage;
	if (lock.RemoteMessage.empty())
		lock.RemoteMessage = lock.Message;
}

void FLockTable::ReadKeyGroup(FScriptScanner &sc, FLock &lock)
{
	std::vector<const FObjectClass *> group;
	sc.SC_ExpectString("{");
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("}"))
			break;
		const FObjectClass *type = FObjectClass::FindClassNamed(sc.TokenText);
		// Inside ANY an unknown name is an error, whereas ReadLockBody passes over a lone one.
		if (type == nullptr)
			sc.SC_RaiseScriptError("Unknown item '%s'", sc.TokenText);
		AddKey(sc, type, group);
	}
	// An empty group could never be satisfied and would keep the lock shut for good, so it is
	// dropped.
	if (!group.empty())
		lock.KeyGroups.push_back(std::move(group));
}

void FLockTable::AddKey(FScriptScanner &sc, const FObjectClass *type, std::vector<const FObjectClass *> &group)
{
	if (!type->IsDescendantOf(&AInventory::StaticClass))
		sc.SC_RaiseScriptError("'%s' is not an inventory item", sc.TokenText);
	NumberKey(sc, type);
	group.push_back(type);
}

DEFAULTS_ACCESS void FLockTable::NumberKey(FScriptScanner &sc, const FObjectClass *type)
{
	AKey *key = KeyDefaultsOf(type);
	// Items that are not keys may open locks but get no number, and a key named again keeps its
	// first one.
	if (key == nullptr || !Numbering || key->KeyNumber != 0)
		return;
	// Key numbers are one byte and 0 means no key: a 256th key would
	// collide with the others.
	if (Keys >= MaxKeys)
		sc.SC_RaiseScriptError("Too many keys in LOCKDEFS (at most %d)", MaxKeys);
	// Counting up before storing gives the first key 1, leaving 0 to mean unnumbered.
	key->KeyNumber = uint8_t(++Keys);
}

void P_ReadLockDefs()
{
	LockDefs().ReadAllLumps(GameProfile.GameType);
}

void P_ClearLockDefs()
{
	LockDefs().Reset();
}

DEFAULTS_ACCESS std::vector<FObjectClass *> P_NumberedKeyClasses()
{
	std::vector<FObjectClass *> keys(size_t(LockDefs().KeyCount()), nullptr);
	for (FObjectClass *type : FObjectClass::AllClasses())
	{
		const AKey *key = KeyDefaultsOf(type);
		// Key number n goes to slot n - 1, so the result follows the order in which the locks
		// first named the keys. The upper bound guards the index.
		if (key != nullptr && key->KeyNumber != 0 && key->KeyNumber <= keys.size())
			keys[key->KeyNumber - 1] = type;
	}
	// Numbers that no class holds leave null slots, which are removed so callers get only real
	// classes.
	std::erase(keys, nullptr);
	return keys;
}

int32_t P_LockColor(int number)
{
	if (number < 1 || number >= FLockTable::MaxLocks)
		return -1;
	const FLock *lock = LockDefs().Find(number);
	// A lock without a colour has none: only a negative answer gives its
	// lines the automap's locked-door colour.
	if (lock == nullptr || lock->MapColor == 0)
		return -1;
	return int32_t(lock->MapColor);
}

bool P_TryLock(AActor *actor, int number, bool remote)
{
	// Numbers outside the table count as no lock and let the actor through, while a number inside
	// it with no definition refuses everyone.
	if (number < 1 || number >= FLockTable::MaxLocks)
		return true;
	FLockTable &table = LockDefs();
	// Reset leaves the table unread, so the first try after P_ClearLockDefs reads the lumps again.
	if (!table.IsRead())
		P_ReadLockDefs();
	const FLock *lock = table.Find(number);
	if (lock == nullptr)
	{
		TellRefused(actor, NoLockMessage, S_SoundIdOf(FLock::DefaultLockedSound));
		return false;
	}
	if (lock->Opens(actor))
		return true;
	TellRefused(actor, remote ? lock->RemoteMessage : lock->Message, lock->LockedSound);
	return false;
}
