// The lock table: numbered rules read from LOCKDEFS that say which keys open
// a lock, what a refused actor is told, which sound it hears and in which
// colour the automap draws the lock's lines. Key classes are numbered on
// their defaults in the order the definitions first name them; status bars
// and the give-all cheat read those numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AActor;
class FObjectClass;
class FScriptScanner;

// One lock. Every key group must be satisfied, a group by carrying an item
// of exactly one of its classes; a lock without groups opens to any key.
struct FLock
{
	// The sound a refused actor hears unless the lock names another.
	static constexpr const char *DefaultLockedSound = "misc/keytry";

	std::vector<std::vector<const FObjectClass *>> KeyGroups;
	std::string Message;        // direct use refused; empty for none
	std::string RemoteMessage;  // remote use refused; empty for none
	uint32_t LockedSound = 0;
	uint32_t MapColor = 0;      // 0xRRGGBB, 0 for none

	// Whether the actor (may be null) carries what the lock asks for.
	bool Opens(const AActor *actor) const;
};

class FLockTable
{
public:
	// Lock numbers run 1..MaxLocks - 1; the last one cannot be defined, and
	// key numbers are one byte with 0 for "no key".
	static constexpr int MaxLocks = 256;
	static constexpr int LastDefinableLock = MaxLocks - 2;
	static constexpr int MaxKeys = 255;
	// The scanner's name for every LOCKDEFS lump in messages.
	static constexpr const char *LumpName = "LOCKDEFS";

	// Frees every lock, sets every key class's number to 0, clears the read
	// flag and the key counter.
	void Reset();
	// Reads every LOCKDEFS lump in lump order after a reset.
	void ReadAllLumps(uint32_t gameType);
	// Reads one text of lock definitions for the game bit; errors are
	// script errors in the scanner's form naming the text.
	void ReadText(const char *name, const char *text, size_t length, uint32_t gameType);
	void MarkRead() { Read = true; }

	bool IsRead() const { return Read; }
	int KeyCount() const { return Keys; }
	// The lock of that number, null when it is not defined.
	const FLock *Find(int number) const;

private:
	void ReadCommands(FScriptScanner &sc, uint32_t gameType);
	void ReadLockCommand(FScriptScanner &sc, uint32_t gameType);
	void ReadLockBody(FScriptScanner &sc, FLock &lock);
	void ReadKeyGroup(FScriptScanner &sc, FLock &lock);
	void AddKey(FScriptScanner &sc, const FObjectClass *type, std::vector<const FObjectClass *> &group);
	void NumberKey(FScriptScanner &sc, const FObjectClass *type);

	std::unique_ptr<FLock> Locks[MaxLocks];
	bool Read = false;
	int Keys = 0;
	bool Numbering = true;  // off while a discarded lock is parsed
};

// The program's lock table.
FLockTable &LockDefs();

// (Re)reads every LOCKDEFS lump.
void P_ReadLockDefs();
// Frees every lock definition and every key number.
void P_ClearLockDefs();
// The key classes whose default key number is not 0, in number order.
std::vector<FObjectClass *> P_NumberedKeyClasses();
// The map colour of a defined lock 1..255 that has one, else -1.
int32_t P_LockColor(int lock);

// Whether the activator (may be null) may open lock number lock; when not,
// the lock's message and sound go to the activator when it is the console
// player's camera. remote: the lock is opened from afar (a tagged door),
// which changes the message.
bool P_TryLock(AActor *activator, int lock, bool remote);
