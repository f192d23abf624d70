// What the item tests share: a stack item (max 5), an auto-activated item
// (max 0, AUTOACTIVATE) whose use answers as the test says, a player body
// and a monster on a one-room map 300 units high, the pickup messages and
// sounds the items make, and everything put back when the test ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "tests/core/archive_support.h"
#include "tests/support/levelfixture.h"

class ATestStack : public AInventory
{
	DECLARE_OBJECT_CLASS(ATestStack, AInventory)
};

// Counts its uses; the answer is the test's.
class ATestTonic : public AInventory
{
	DECLARE_OBJECT_CLASS(ATestTonic, AInventory)
public:
	static inline bool UseAnswer = true;
	static inline int Uses = 0;
	static inline bool DestroysItself = false;  // the use destroys the item
	bool UseItem(bool atPickup) override;
};

class ATestPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(ATestPawn, APlayerPawn)
};

// One sound the items started, by id or by name.
struct FPlayedSound
{
	int Flags;
	int Id;
	std::string Name;
	int Attenuation;
};
// Filled while a test's world exists (tests/objects/inventory/sound_seam.cpp).
extern std::vector<FPlayedSound> PlayedSounds;
extern bool RecordSounds;

constexpr int16_t RoomCeiling = 300;

class InventoryWorld : public testing::Test
{
protected:
	InventoryWorld();
	~InventoryWorld() override;

	// A map item of the class at (x, y) on the floor, as a placed map thing
	// (not DROPPED).
	template <class T> T *Place(double x = 128, double y = 128)
	{
		T *item = World.Spawn<T>(x, y);
		item->flagword1 &= ~AActor::MF_DROPPED;
		item->spawnspotx = int16_t(x);
		item->spawnspoty = int16_t(y);
		return item;
	}
	// An item of the class carried by the owner with that amount.
	template <class T> T *Carry(AActor *owner, int32_t amount)
	{
		T *item = World.Spawn<T>(0, 0);
		item->Amount = amount;
		item->JoinOwner(owner);
		return item;
	}
	// The pickup messages printed since the world began.
	const std::vector<std::string> &Messages() const { return PrintedPickups; }
	// Everything printed, at any level.
	const std::vector<std::string> &Printed() const { return PrintedAll; }

	FLevelFixture World;
	ATestPawn *Body = nullptr;
	AActor *Monster = nullptr;

private:
	static int CapturePrint(int level, const char *text);
	static inline std::vector<std::string> PrintedPickups;
	static inline std::vector<std::string> PrintedAll;
};

// The item states by number.
inline FActorState *InventoryState(int32_t number)
{
	return &AInventoryClassInfo.OwnedStates[number];
}

// Whether the line is printinv's line for an item of that class name, amount
// and maximum: "<name> #<id> (<amount>/<max>) <<next>/<previous>>\n". The
// pointer texts are not compared.
inline bool IsInventoryLine(const std::string &line, const std::string &name, int amount, int maxAmount)
{
	const std::string head = name + " #";
	if (line.compare(0, head.size(), head) != 0)
		return false;
	size_t at = head.size();
	const size_t digits = line.find_first_not_of("0123456789", at);
	if (digits == at || digits == std::string::npos)
		return false;
	const std::string counts = " (" + std::to_string(amount) + "/" + std::to_string(maxAmount) + ") <";
	if (line.compare(digits, counts.size(), counts) != 0)
		return false;
	at = digits + counts.size();
	const size_t slash = line.find('/', at);
	return slash != std::string::npos && line.size() >= 2 && line.compare(line.size() - 2, 2, ">\n") == 0 &&
	       slash < line.size() - 2;
}

// The item written as the only object of an archive.
FBytes ArchivedItem(AInventory *item);
// The one item of such an archive read back, or null when it is no T.
template <class T> T *ItemReadBack(const FBytes &bytes)
{
	FArchiveReader reader(bytes);
	DObject *object = nullptr;
	reader->ArchiveObjectRef(object, &AInventory::StaticClass);
	return dynamic_cast<T *>(object);
}
