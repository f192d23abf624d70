/*
 * Builds the small world in which the item tests run and takes it down again. The constructor
 * first hands the globals it changes to World.State, then puts in a print sink that records the
 * text, then registers the classes, and last spawns the player's body and the monster, which need
 * those classes. Most of the clean-up is done by the exit steps given to World.State, not by the
 * destructor. The recorded lists are static or global and outlive a test, so the constructor
 * empties them.
 */
#include "tests/objects/inventory/inventory_support.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/m_print.h"
#include "game/d_gameflags.h"
#include "game/d_net.h"
#include "game/g_gamestate.h"
#include "play/actors/p_player.h"
#include "tests/support/mapwriter.h"

DEFINE_OBJECT_CLASS(ATestStack)
DEFINE_OBJECT_CLASS(ATestTonic)
DEFINE_OBJECT_CLASS(ATestPawn)

std::vector<FPlayedSound> PlayedSounds;
bool RecordSounds = false;

bool ATestTonic::UseItem(bool)
{
	++Uses;
	// UseAnswer is static, so returning it after Destroy reads nothing from the destroyed item.
	if (DestroysItself)
		Destroy();
	return UseAnswer;
}

namespace
{
FActorState StackStates[] = {NativeState("STAK", 'A', -1, nullptr, nullptr)};
FActorState TonicStates[] = {NativeState("TONI", 'A', -1, nullptr, nullptr)};

void ItemShape()
{
	SetDefaultInt(DP_Radius, 20 * FRACUNIT);
	SetDefaultInt(DP_Height, 16 * FRACUNIT);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_PICKUPITEM));
	// State 0 of the class's own list. An item without a spawn state of its own has the base
	// class's removal state, and drop_test.cpp expects such an item not to be thrown.
	SetDefaultInt(DP_SpawnState, 0);
}

void StackDefaults()
{
	ItemShape();
	SetDefaultInt(DP_ItemMaxAmount, 5);
}

void TonicDefaults()
{
	ItemShape();
	// Written through DP_ItemMaxAmount, so zero stays zero; DP_ItemDefMaxAmount would turn it into
	// the game's default maximum.
	SetDefaultInt(DP_ItemMaxAmount, 0);
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::AUTOACTIVATE));
}

void PawnDefaults()
{
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 100);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_TAKESITEMS));
}

FActorClassInfo StackInfo = {&ATestStack::StaticClass, StackStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1,
                             nullptr, nullptr, nullptr, StackDefaults};
FActorClassInfo TonicInfo = {&ATestTonic::StaticClass, TonicStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1,
                             nullptr, nullptr, nullptr, TonicDefaults};
FActorClassInfo PawnInfo = TestClassInfo(ATestPawn::StaticClass, PawnDefaults);

FMapFixture TallRoomMap()
{
	FMapPolygon room = TestRoom(0, 0, 256, 256, 0);
	// Set before room is copied into the list, as a later change would not reach the map.
	room.Sector.CeilingHeight = RoomCeiling;
	std::vector<FMapPolygon> rooms = {room};
	return {"tall room", rooms, MapFromPolygons(rooms, "WALL")};
}
}  // namespace

int InventoryWorld::CapturePrint(int level, const char *text)
{
	if (level == PL_PICKUP)
		PrintedPickups.emplace_back(text);
	PrintedAll.emplace_back(text);
	return 1;
}

InventoryWorld::InventoryWorld() : World(TallRoomMap())
{
	FScopedState &state = World.State;
	state.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game, FGameState{}).Hold(Net.GameTicCount);
	state.Hold(LastPickupMessage, FLastPickupMessage{});
	state.Hold(ATestTonic::UseAnswer, true).Hold(ATestTonic::Uses).Hold(ATestTonic::DestroysItself).Hold(RecordSounds, true);
	// Copied before they are zeroed, and captured by value because the exit step runs long after
	// this constructor's locals are gone.
	const int savedDmflags = dmflags, savedDmflags2 = dmflags2;
	state.OnExit([savedDmflags, savedDmflags2] {
		dmflags = savedDmflags;
		dmflags2 = savedDmflags2;
	});
	dmflags = 0;
	dmflags2 = 0;
	const FPrintSink savedSink = C_CurrentPrintSink();
	state.OnExit([savedSink] { C_SetPrintSink(savedSink); });
	FPrintSink sink;
	sink.Print = CapturePrint;
	sink.DebugEnabled = [] { return true; };
	C_SetPrintSink(sink);
	PrintedPickups.clear();
	PrintedAll.clear();
	PlayedSounds.clear();
	// Exit steps run before the state held earlier comes back, so the actors are destroyed while
	// the test's players and game state are still in place.
	state.OnExit([] { DThinker::ClearAllThinkers(); });

	for (FActorClassInfo *info : {&AInventoryClassInfo, &APickupFlashClassInfo, &StackInfo, &TonicInfo, &PawnInfo})
		World.UseClass(*info);
	World.UseClass(LevelWalkerInfo);

	Body = World.Spawn<ATestPawn>(64, 64);
	// The body and player 0 point at each other, and viewTarget makes the body that player's
	// camera, on which the lock messages in keys_test.cpp depend.
	Body->playerrecord = &G_Players[0];
	G_Players[0].body = Body;
	G_Players[0].viewTarget = Body;
	G_PlayerInGame[0] = 1;
	Monster = World.Spawn<ALevelWalker>(200, 200);
}

InventoryWorld::~InventoryWorld()
{
	PlayedSounds.clear();
}

FBytes ArchivedItem(AInventory *item)
{
	FArchiveWriter writer;
	// ArchiveObjectRef takes the pointer by reference, since the same call fills it in when
	// reading, so a DObject pointer variable is needed here.
	DObject *object = item;
	writer->ArchiveObjectRef(object, &AInventory::StaticClass);
	return writer.Bytes();
}
