// The actor record: the actor class's default instance, where new actors and
// copies start, what the end-of-tic clean-up clears, the TID hash and the
// fast-monster test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/dthinker.h"
#include "core/name.h"
#include "maps/p_setup.h"
#include "play/actors/p_inter.h"
#include "tests/maps/maps_support.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/capture.h"

namespace
{
class ActorRecord : public ::testing::Test
{
protected:
	FActorFixture World;
};

// The actor class's defaults are the listed values and zero elsewhere: the
// listed fields are zeroed in a copy, which must then be all zero bytes.
DEFAULTS_ACCESS std::vector<uint8_t> DefaultsWithoutListedFields()
{
	const FObjectClass &type = AActor::StaticClass;
	std::vector<uint8_t> bytes(type.Defaults, type.Defaults + type.Size);
	AActor *copy = reinterpret_cast<AActor *>(bytes.data());
	copy->xscale = copy->yscale = 0;
	copy->health = copy->reactiontime = copy->radius = copy->height = copy->mass = 0;
	copy->renderstyle = 0;
	copy->alpha = 0;
	copy->minmissilechance = 0;
	copy->meleerange = copy->maxdropoffheight = copy->maxstepheight = 0;
	copy->bouncefactor = copy->bouncecount = copy->floatspeed = copy->gravity = 0;
	copy->spawnlabelstate = nullptr;
	return bytes;
}

TEST_F(ActorRecord, TheActorClassDefaultsAreTheListedValuesAndZeroElsewhere)
{
	const FObjectClass &actor = AActor::StaticClass;
	ASSERT_NE(actor.Defaults, nullptr);
	struct FCase
	{
		const char *Field;
		int64_t Value, Expected;
	};
	const FCase cases[] = {
		{"xscale", DefaultField(actor, &AActor::xscale), FRACUNIT},
		{"yscale", DefaultField(actor, &AActor::yscale), FRACUNIT},
		{"health", DefaultField(actor, &AActor::health), 1000},
		{"reactiontime", DefaultField(actor, &AActor::reactiontime), 8},
		{"radius", DefaultField(actor, &AActor::radius), 20 * FRACUNIT},
		{"height", DefaultField(actor, &AActor::height), 16 * FRACUNIT},
		{"mass", DefaultField(actor, &AActor::mass), 100},
		{"renderstyle", DefaultField(actor, &AActor::renderstyle), RenderStyleTable[1]},
		{"alpha", DefaultField(actor, &AActor::alpha), FRACUNIT},
		{"minmissilechance", DefaultField(actor, &AActor::minmissilechance), 200},
		{"meleerange", DefaultField(actor, &AActor::meleerange), 44 * FRACUNIT},
		{"maxdropoffheight", DefaultField(actor, &AActor::maxdropoffheight), 24 * FRACUNIT},
		{"maxstepheight", DefaultField(actor, &AActor::maxstepheight), 24 * FRACUNIT},
		{"bouncefactor", DefaultField(actor, &AActor::bouncefactor), 45875},
		{"bouncecount", DefaultField(actor, &AActor::bouncecount), -1},
		{"floatspeed", DefaultField(actor, &AActor::floatspeed), 4 * FRACUNIT},
		{"gravity", DefaultField(actor, &AActor::gravity), FRACUNIT},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(c.Value, c.Expected) << c.Field;
	EXPECT_EQ(DefaultField(actor, &AActor::spawnlabelstate), &AActorStates[AActor::S_ActorSpawn]);
	EXPECT_EQ(AActorClassInfo.FindState(NAME_Spawn), &AActorStates[AActor::S_ActorSpawn]);

	const std::vector<uint8_t> rest = DefaultsWithoutListedFields();
	EXPECT_EQ(rest, std::vector<uint8_t>(rest.size(), 0));

	// A class built on it starts from the same values.
	EXPECT_EQ(DefaultField(ATestBarrel::StaticClass, &AActor::gravity), FRACUNIT);
	EXPECT_EQ(DefaultField(ATestBarrel::StaticClass, &AActor::health), 20);
}

TEST_F(ActorRecord, NewActorsAndCopiesStartInStat127sFreshList)
{
	for (int stat = 0; stat <= MAX_STATNUM; ++stat)
		ASSERT_EQ(DThinker::FirstInStatList(stat), nullptr) << stat;
	AActor *actor = World.Spawn<ATestImp>();
	EXPECT_EQ(DThinker::FirstInStatList(MAX_STATNUM), actor);
	EXPECT_NE(actor->ObjectFlags & OF_FreshThinker, 0u);
	EXPECT_EQ(actor->health, 60) << "the class's defaults";

	AActor *copy = new AActor(*actor);
	EXPECT_NE(copy->ObjectFlags & OF_FreshThinker, 0u);
	FThinkerWalker walker(&AActor::StaticClass, MAX_STATNUM);
	EXPECT_EQ(walker.Next(), actor);
	EXPECT_EQ(walker.Next(), copy);
	EXPECT_EQ(walker.Next(), nullptr);
}

// The copy takes the source's values but none of its places in the world's
// lists; destroying it leaves the source where it was.
TEST_F(ActorRecord, ACopyTakesNoneOfTheSourcesLinks)
{
	AActor *source = World.Spawn<ATestImp>();
	AActor *neighbour = World.Spawn<ATestImp>();
	AActor *enemy = World.Spawn<ATestBarrel>();
	source->X = 5 * FRACUNIT;
	source->target = enemy;
	source->TID = 9;
	source->LinkToTIDHash();
	source->sectornext = neighbour;
	source->sectorprevlink = &neighbour->sectornext;
	source->blocklinks = reinterpret_cast<FBlockLink *>(neighbour);
	source->touchlist = reinterpret_cast<FSecnode *>(neighbour);
	ATestKeepsake *item = World.Spawn<ATestKeepsake>();
	item->Owner = source;
	source->invchain = item;

	AActor *copy = new AActor(*source);
	EXPECT_EQ(copy->X, 5 * FRACUNIT);
	EXPECT_EQ(copy->health, 60);
	EXPECT_EQ(copy->target, enemy);
	EXPECT_EQ(copy->TID, 9);
	EXPECT_EQ(copy->sectornext, nullptr);
	EXPECT_EQ(copy->sectorprevlink, nullptr);
	EXPECT_EQ(copy->blocklinks, nullptr);
	EXPECT_EQ(copy->touchlist, nullptr);
	EXPECT_EQ(copy->tidnext, nullptr);
	EXPECT_EQ(copy->tidprevlink, nullptr);
	EXPECT_EQ(copy->invchain, nullptr);
	EXPECT_EQ(AActor::TIDHash[9], source);

	copy->Destroy();
	DObject::DestroyPendingObjects();
	EXPECT_EQ(AActor::TIDHash[9], source);
	EXPECT_EQ(source->TID, 9);
	EXPECT_EQ(source->invchain, item);
	EXPECT_EQ(item->ObjectFlags & OF_PendingDestroy, 0u);
	EXPECT_EQ(source->sectornext, neighbour);
	// The source's made-up block and sector-node links are no records the
	// unlink at its destruction could follow.
	source->blocklinks = nullptr;
	source->touchlist = nullptr;
}

// The clean-up nulls every field that names an actor for game reasons, and
// leaves the list links alone: nulling one would cut its list.
TEST_F(ActorRecord, TheCleanUpClearsActorFieldsButNotListLinks)
{
	AActor *monster = World.Spawn<ATestImp>();
	AActor *victim = World.Spawn<ATestBarrel>();
	AActor *AActor::*const cleared[] = {&AActor::target,     &AActor::previoustarget, &AActor::alerttarget,
	                                    &AActor::seektarget, &AActor::summoner,       &AActor::patrolgoal};
	for (AActor *AActor::*field : cleared)
		monster->*field = victim;
	monster->TIDtoHate = 3;
	monster->lastlookat.Actor = victim;
	monster->lastlookat.Player = 2;
	monster->sectornext = victim;
	monster->tidnext = victim;

	victim->Destroy();
	DObject::DestroyPendingObjects();
	for (AActor *AActor::*field : cleared)
		EXPECT_EQ(monster->*field, nullptr);
	EXPECT_EQ(monster->lastlookat.Actor, nullptr);
	EXPECT_EQ(monster->lastlookat.Player, 2) << "a player number is no pointer";
	EXPECT_EQ(monster->sectornext, victim) << "list links are their owners' to unlink";
	EXPECT_EQ(monster->tidnext, victim);
	monster->sectornext = monster->tidnext = nullptr;
}

TEST_F(ActorRecord, TheUnlinkedSectorMarkIsComparedNeverFollowed)
{
	AActor *actor = World.Spawn<ATestBarrel>();
	EXPECT_FALSE(actor->IsInSectorList());
	actor->sectorprevlink = reinterpret_cast<AActor **>(AActor::UnlinkedSectorLink);
	EXPECT_FALSE(actor->IsInSectorList());
	AActor *head = nullptr;
	actor->sectorprevlink = &head;
	EXPECT_TRUE(actor->IsInSectorList());
	actor->sectorprevlink = nullptr;
}

TEST_F(ActorRecord, FastMonstersByFlagsAndSkill)
{
	struct FCase
	{
		uint32_t Flags5;
		bool Fast;
	};
	// The skill asks for no fast monsters here.
	const FCase cases[] = {
		{0, false},
		{AActor::MF5_ALWAYSFAST, true},
		{AActor::MF5_NEVERFAST, false},
		{AActor::MF5_ALWAYSFAST | AActor::MF5_NEVERFAST, true},
	};
	AActor *actor = World.Spawn<ATestImp>();
	for (const FCase &c : cases)
	{
		actor->flagword5 = c.Flags5;
		EXPECT_EQ(P_IsFastActor(actor), c.Fast) << c.Flags5;
	}
}

// Both bounce bits make the full bounce; either alone matches a bit test
// but not the whole mask.
TEST_F(ActorRecord, TheFullBounceIsBothBits)
{
	struct FCase
	{
		uint32_t Flags2;
		bool AnyBounce, FullBounce;
	};
	const FCase cases[] = {
		{AActor::MF2_MORVANEBOUNCE, true, false},
		{AActor::MF2_TALVOBOUNCE, true, false},
		{AActor::MF2_TESKBOUNCE, true, true},
		{0, false, false},
	};
	for (const FCase &c : cases)
	{
		EXPECT_EQ((c.Flags2 & AActor::MF2_TESKBOUNCE) != 0, c.AnyBounce) << c.Flags2;
		EXPECT_EQ((c.Flags2 & AActor::MF2_TESKBOUNCE) == AActor::MF2_TESKBOUNCE, c.FullBounce) << c.Flags2;
	}
}

class TidHash : public ::testing::Test
{
protected:
	// The actors of the TID's chain that carry that TID, head first.
	static std::vector<AActor *> Find(int16_t tid)
	{
		std::vector<AActor *> found;
		for (AActor *a = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; a != nullptr; a = a->tidnext)
			if (a->TID == tid)
				found.push_back(a);
		return found;
	}
	AActor *WithTID(int16_t tid)
	{
		AActor *actor = World.Spawn<ATestBarrel>();
		actor->TID = tid;
		actor->LinkToTIDHash();
		return actor;
	}

	FActorFixture World;
};

TEST_F(TidHash, TidsOfOneChainStayFindableWhenEitherGoes)
{
	for (const bool removeFirst : {true, false})
	{
		AActor *five = WithTID(5);
		AActor *other = WithTID(133);
		EXPECT_EQ(AActor::TIDHash[5], other) << "insertion is at the head";
		EXPECT_EQ(Find(5), std::vector<AActor *>{five});
		EXPECT_EQ(Find(133), std::vector<AActor *>{other});

		AActor *gone = removeFirst ? five : other;
		AActor *kept = removeFirst ? other : five;
		gone->Destroy();
		EXPECT_EQ(gone->TID, 0);
		EXPECT_EQ(Find(kept->TID), std::vector<AActor *>{kept}) << removeFirst;
		EXPECT_TRUE(Find(removeFirst ? 5 : 133).empty());
		kept->UnlinkFromTIDHash();
		EXPECT_EQ(AActor::TIDHash[5], nullptr);
		DObject::DestroyPendingObjects();
	}
}

TEST_F(TidHash, UnlinkClearsTheTidAndARelinkFollowsTheNewOne)
{
	AActor *first = WithTID(7);
	AActor *second = WithTID(7);
	AActor *third = WithTID(7);
	second->UnlinkFromTIDHash();
	EXPECT_EQ(second->TID, 0);
	EXPECT_EQ(second->tidnext, nullptr);
	EXPECT_EQ(second->tidprevlink, nullptr);
	EXPECT_EQ(Find(7), (std::vector<AActor *>{third, first}));

	second->UnlinkFromTIDHash();  // twice does nothing more
	second->TID = 300;            // chain 44
	second->LinkToTIDHash();
	EXPECT_EQ(Find(300), std::vector<AActor *>{second});
	EXPECT_EQ(AActor::TIDHash[300 & 127], second);

	// Linking again, as a change of TID without the unlink would, leaves the
	// old chain first.
	first->TID = 44;
	first->LinkToTIDHash();
	EXPECT_EQ(Find(7), std::vector<AActor *>{third});
	EXPECT_EQ(Find(44), std::vector<AActor *>{first});
	EXPECT_EQ(Find(300), std::vector<AActor *>{second});

	AActor *none = WithTID(0);
	EXPECT_EQ(none->tidnext, nullptr);
	EXPECT_EQ(none->tidprevlink, nullptr);
}

// A level start empties the hash: an actor that outlives the old level (a
// travelling body waits in stat 4) keeps no place in the new one's chains.
TEST_F(TidHash, ALevelStartEmptiesTheHash)
{
	World.State.Hold(Level);
	FTempDir dir;
	LoadMapWad(dir, "MAP01", TwoRoomsWithDoorMap().Map);
	AActor *traveller = WithTID(12);
	traveller->MoveToStatList(STAT_TRAVELLING);
	WithTID(140);
	FOutputCapture quiet(1);  // the fixture map's textures are not loaded
	P_PrepareLevel("MAP01", 0);
	quiet.Finish();
	for (AActor *head : AActor::TIDHash)
		EXPECT_EQ(head, nullptr);
	EXPECT_EQ(traveller->tidprevlink, nullptr) << "its link no longer points into a chain";
	EXPECT_EQ(traveller->TID, 12) << "it relinks itself when it arrives";

	// A later link puts it into the new level's chain without disturbing it.
	AActor *local = WithTID(12);
	traveller->LinkToTIDHash();
	EXPECT_EQ(Find(12), (std::vector<AActor *>{traveller, local}));
	traveller->Destroy();
	EXPECT_EQ(Find(12), std::vector<AActor *>{local});
	P_ReleaseLevelData();

	AActor *a = WithTID(3);
	AActor *b = WithTID(131);
	AActor::ClearTIDHash();
	EXPECT_TRUE(Find(3).empty());
	EXPECT_EQ(a->tidprevlink, nullptr);
	EXPECT_EQ(b->tidnext, nullptr);
}
}  // namespace
