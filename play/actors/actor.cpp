// The actor record: its class record and pointer list, its two constructors,
// its destruction and the TID hash.
#include "play/actors/actor.h"

#include <cstring>

#include "objects/inventory/a_inventory.h"
#include "play/actors/p_map.h"
#include "sound/s_sound.h"

// Only the fields that point at other actors for game reasons are cleared by
// the end-of-tic clean-up. The list links (sector, TID, blockmap, touched
// sectors, inventory) are left out: nulling one would cut its list, and their
// owners unlink them before an actor goes.
DEFINE_OBJECT_CLASS(AActor, target, previoustarget, alerttarget, seektarget, summoner, patrolgoal,
                    lastlookat.Actor)
DEFINE_OBJECT_CLASS(APlayerPawn, invBarFirst, invBarSelected)
DEFINE_OBJECT_CLASS(APlayerChunk)

AActor *AActor::TIDHash[AActor::NumTIDChains];

void AActor::LeaveEveryList()
{
	sectornext = nullptr;
	sectorprevlink = nullptr;
	blocklinks = nullptr;
	touchlist = nullptr;
	tidnext = nullptr;
	tidprevlink = nullptr;
}

// A new actor is in no list yet, whatever its class's defaults image holds
// in the link fields.
AActor::AActor() : DThinker(MAX_STATNUM)
{
	LeaveEveryList();
}

// A copy is a new actor in no list: taking the source's links would make it
// claim the source's places, and its destruction would unlink the source's
// neighbours. So it starts outside the sector, blockmap, touched-sector and
// TID lists and with no inventory; its TID value stays for the caller to
// link.
AActor::AActor(const AActor &other) : DThinker(MAX_STATNUM)
{
	const char *first = reinterpret_cast<const char *>(&other.X);
	const char *end = reinterpret_cast<const char *>(&other.ticstartz + 1);
	memcpy(static_cast<void *>(&X), first, size_t(end - first));
	LeaveEveryList();
	invchain = nullptr;
}

AActor::~AActor() = default;

// An actor that outlives the level (a travelling body) drops out with its
// links cleared: a link left pointing at a chain head would later unlink
// whatever the next level put there.
void AActor::ClearTIDHash()
{
	for (AActor *&head : TIDHash)
	{
		for (AActor *actor = head, *next; actor != nullptr; actor = next)
		{
			next = actor->tidnext;
			actor->tidnext = nullptr;
			actor->tidprevlink = nullptr;
		}
		head = nullptr;
	}
}

// An actor linked already leaves its chain first, so a second link cannot
// put it into two chains or loop one.
void AActor::LinkToTIDHash()
{
	RemoveFromTIDChain();
	if (TID == 0)
	{
		tidnext = nullptr;
		tidprevlink = nullptr;
		return;
	}
	AActor **head = &TIDHash[TID & (NumTIDChains - 1)];
	tidnext = *head;
	if (tidnext != nullptr)
		tidnext->tidprevlink = &tidnext;
	tidprevlink = head;
	*head = this;
}

void AActor::RemoveFromTIDChain()
{
	if (tidprevlink == nullptr)
		return;
	*tidprevlink = tidnext;
	if (tidnext != nullptr)
		tidnext->tidprevlink = tidprevlink;
	tidnext = nullptr;
	tidprevlink = nullptr;
}

void AActor::UnlinkFromTIDHash()
{
	if (TID != 0)
		RemoveFromTIDChain();
	TID = 0;
}

// An item's own invchain is the next item of its owner's chain, not an
// inventory of its own: destroying an item never follows it.
void AActor::DestroyInventoryChain()
{
	if (FetchClass()->IsDescendantOf(&AInventory::StaticClass))
		return;
	P_DestroyAllInventory(this);
}

// A second call finds the actor out of every list already and does nothing.
void AActor::Destroy()
{
	if ((ObjectFlags & OF_PendingDestroy) != 0)
		return;
	DestroyInventoryChain();
	UnlinkFromTIDHash();
	P_UnlinkThing(this);
	flagword1 |= MF_NOSECTOR | MF_NOBLOCKMAP;
	P_FreeSavedSectorList();
	S_ReleaseActorSounds(this);
	DThinker::Destroy();
}
