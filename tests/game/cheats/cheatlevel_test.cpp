// The cheats' effects on a player's body standing on a level: each numbered
// cheat of the first game's table, flying, resurrection and the armour the
// give cheats hand out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actordefs/d_dehacked.h"
#include "actordefs/defaults.h"
#include "console/c_cvars.h"
#include "core/dthinker.h"
#include "game/d_gameprofile.h"
#include "game/g_cheatgive.h"
#include "game/g_cheats.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/a_powerupkinds.h"
#include "objects/inventory/a_powerupvisibility.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "render/r_translate.h"
#include "tests/console/console_support.h"
#include "tests/support/actorrecords.h"
#include "tests/support/levelfixture.h"
#include "tests/support/playerclasses.h"

// Spawns a bare player pawn in a one-room level, applies cheats to player 0 through G_ApplyCheat
// or G_CheatGive, and checks the printed text, the body, the player record and the level flags.
// The fixture's constructor registers globals with World.State before changing them, then prepares
// the classes and spawns the body. Items given by a cheat hang on the body's invchain, which the
// loops over several cases empty so that one case cannot satisfy the next.
class ACheatPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(ACheatPawn, APlayerPawn)
};
DEFINE_OBJECT_CLASS(ACheatPawn)

namespace
{
constexpr int32_t PawnHealth = 100;

// The resurrection test expects this health, this height and these four flag words back, so a
// change here has to be made there too.
void PawnDefaults()
{
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, PawnHealth);
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_DROPOFF));
	SetDefaultInt(DP_Flags2, int32_t(AActor::MF2_WINDTHRUST | AActor::MF2_SLIDESONWALLS));
	SetDefaultInt(DP_Flags3, int32_t(AActor::MF3_NOBLOCKMONST));
	SetDefaultInt(DP_Flags4, int32_t(AActor::MF4_NOSKIN));
}

using namespace CheatItems;

FActorClassInfo PawnInfo = TestClassInfo(ACheatPawn::StaticClass, PawnDefaults);

FMapFixture OneRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 512, 256, 0)};
	return {"room", rooms, MapFromPolygons(rooms, "WALL")};
}

template <typename T>
T *Carried(AActor *owner)
{
	// The body's invchain is the first item and each item's invchain the next. A subclass of T
	// counts as well, and null means nothing of that kind is carried.
	for (AInventory *item = owner->invchain; item != nullptr; item = item->invchain)
	{
		if (item->FetchClass()->IsDescendantOf(&T::StaticClass))
			return static_cast<T *>(item);
	}
	return nullptr;
}

class CheatsOnALevel : public testing::Test
{
protected:
	CheatsOnALevel() : World(OneRoom())
	{
		FScopedState &state = World.State;
		state.Hold(G_Players).Hold(G_PlayerInGame).Keep(Game.ConsolePlayerNumber).Keep(Game.GameState);
		state.Keep(GameProfile.GameType).Keep(LevelState.Flags2);
		HoldOnePlayerClass(state);
		state.OnExit([] { DThinker::ClearAllThinkers(); });
		World.UseClass(PawnInfo);
		// Classes a cheat may create have to be built, ancestors included, before the cheat runs.
		for (FObjectClass *type : {&ABasicArmor::StaticClass, &ABasicArmorPickup::StaticClass,
		                           &ABasicArmorBonus::StaticClass, &ATalvoArmor::StaticClass,
		                           &APowerInvulnerable::StaticClass, &APowerStrength::StaticClass,
		                           &APowerInvisibility::StaticClass, &APowerIronFeet::StaticClass,
		                           &APowerLightAmp::StaticClass})
			BuildWithAncestors(state, type);
		// Player 0 is the player at this machine, so the messages come without the "is a cheater"
		// prefix that other players' cheats get.
		Game.ConsolePlayerNumber = 0;
		Game.GameState = GS_Level;
		GameProfile.GameType = GAME_Tesk;
		LevelState.Flags2 = 0;
		G_PlayerInGame[0] = 1;
		Body = World.Spawn<ACheatPawn>(128, 128);
		Body->invchain = nullptr;
		// Body and record point at each other: a cheat finds the body from the player number, and
		// code holding the body gets back to the record. Health is kept in both.
		Body->playerrecord = &G_Players[0];
		G_Players[0].body = Body;
		G_Players[0].health = Body->health;
		G_Players[0].lifeState = PST_Live;
		G_Players[0].stateFlags = 0;
	}

	// What the cheat printed for this machine's player.
	static std::string Apply(int cheat)
	{
		return Printed([cheat] { G_ApplyCheat(0, cheat); });
	}

	FLevelFixture World;
	ACheatPawn *Body = nullptr;
};
}  // namespace

TEST_F(CheatsOnALevel, EachCheatOfTheFirstGamesTableTakesEffect)
{
	using FCheck = std::function<void(ACheatPawn *body, FPlayer &player)>;
	auto carries = [](const FObjectClass *type) {
		// The class is captured by value because the check runs after carries has returned. It
		// asks for the exact class, unlike Carried, which takes subclasses too.
		return [type](ACheatPawn *body, FPlayer &) {
			bool found = false;
			for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
				found = found || item->FetchClass() == type;
			EXPECT_TRUE(found) << type->TypeName.GetText();
		};
	};
	auto wearsGreenArmor = [](ACheatPawn *body, FPlayer &) {
		const ABasicArmor *armor = Carried<ABasicArmor>(body);
		// A failed ASSERT leaves only this lambda, which keeps the null armour from being read
		// while the case loop goes on.
		ASSERT_NE(armor, nullptr);
		EXPECT_EQ(armor->Amount, 100 * DehackedMiscValues.GreenArmorClass);
		EXPECT_EQ(armor->SaveFraction, FRACUNIT / 2);
	};
	struct FCase
	{
		ECheat Cheat;
		const char *Message;
		FCheck Check;
	};
	// The checks look where a cheat leaves its mark: state flags for god mode and no-clip, a
	// carried item for the powers and armour, a level flag for the revealed map.
	const FCase cases[] = {
		{CHT_GodAndHealth, "STSTR_DQDON\n",
		 [](ACheatPawn *body, FPlayer &player) {
			 EXPECT_EQ(body->health, DehackedMiscValues.GodHealth);
			 EXPECT_EQ(player.health, DehackedMiscValues.GodHealth);
			 EXPECT_NE(player.stateFlags & PLF_GODMODE, 0u);
		 }},
		{CHT_GiveAllAndKeys, "STSTR_KFAADDED\n", wearsGreenArmor},
		{CHT_GiveAll, "STSTR_FAADDED\n", wearsGreenArmor},
		{CHT_NoClip, "STSTR_NCON\n",
		 [](ACheatPawn *, FPlayer &player) { EXPECT_NE(player.stateFlags & PLF_NOCLIP, 0u); }},
		{CHT_PowerInvulnerable, "STSTR_BEHOLDX\n", carries(&APowerInvulnerable::StaticClass)},
		{CHT_PowerStrength, "STSTR_BEHOLDX\n", carries(&APowerStrength::StaticClass)},
		{CHT_PowerInvisibility, "STSTR_BEHOLDX\n", carries(&APowerInvisibility::StaticClass)},
		{CHT_PowerIronFeet, "STSTR_BEHOLDX\n", carries(&APowerIronFeet::StaticClass)},
		{CHT_RevealMap, "STSTR_BEHOLDX\n",
		 [](ACheatPawn *, FPlayer &) { EXPECT_NE(LevelState.Flags2 & LEVEL2_MapRevealed, 0u); }},
		{CHT_PowerLightAmp, "STSTR_BEHOLDX\n", carries(&APowerLightAmp::StaticClass)},
		// The first game's package gives the saw; without it only the message.
		{CHT_Chainsaw, "STSTR_CHOPPERS\n", [](ACheatPawn *body, FPlayer &) { EXPECT_EQ(body->invchain, nullptr); }},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(int(c.Cheat));
		// Health starts at 50 and the flags clear, so the values found afterwards come from this
		// cheat and not from an earlier case.
		Body->health = 50;
		G_Players[0].health = 50;
		G_Players[0].stateFlags = 0;
		LevelState.Flags2 = 0;
		EXPECT_EQ(Apply(c.Cheat), c.Message);
		c.Check(Body, G_Players[0]);
		// Destroy has to unlink the item from the body, or this loop would not end. Leftover
		// armour would satisfy the second armour case, and any leftover item would fail the
		// chainsaw case.
		while (Body->invchain != nullptr)
			Body->invchain->Destroy();
	}
}

TEST_F(CheatsOnALevel, FlyingLiftsTheBodyOffGravityAndBack)
{
	EXPECT_EQ(Apply(CHT_Fly), "You feel lighter\n");
	EXPECT_NE(Body->flagword1 & AActor::MF_NOGRAVITY, 0u);
	EXPECT_NE(Body->flagword2 & AActor::MF2_FLIGHTMODE, 0u);
	// Nothing is reset in between: the cheat toggles, and the second call relies on the flags the
	// first one set.
	EXPECT_EQ(Apply(CHT_Fly), "Gravity weighs you down\n");
	EXPECT_EQ(Body->flagword1 & AActor::MF_NOGRAVITY, 0u);
	EXPECT_EQ(Body->flagword2 & AActor::MF2_FLIGHTMODE, 0u);
}

TEST_F(CheatsOnALevel, ResurrectionRestoresTheBodyAsItsClassMadeIt)
{
	FPlayer &player = G_Players[0];
	player.lifeState = PST_Dead;
	player.eyeHeight = 0;
	Body->health = -20;
	player.health = -20;
	// MF_DROPOFF is in the defaults and MF_CORPSE is not. The whole words are compared below, so
	// restoring has to replace them, not just add the missing bits.
	Body->flagword1 = AActor::MF_CORPSE | AActor::MF_DROPOFF;
	Body->flagword2 = 0;
	Body->flagword3 = 0;
	Body->flagword4 = 0;
	Body->height = 12 * FRACUNIT;
	Body->damagetype = NAME_Fire;
	Body->translation = 0;

	EXPECT_EQ(Apply(CHT_Resurrect), "");
	EXPECT_EQ(player.lifeState, PST_Live);
	EXPECT_EQ(Body->health, PawnHealth);
	EXPECT_EQ(player.health, PawnHealth);
	EXPECT_EQ(player.eyeHeight, P_ClassViewHeight(&ACheatPawn::StaticClass));
	EXPECT_EQ(Body->flagword1, AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_DROPOFF);
	EXPECT_EQ(Body->flagword2, AActor::MF2_WINDTHRUST | AActor::MF2_SLIDESONWALLS);
	EXPECT_EQ(Body->flagword3, AActor::MF3_NOBLOCKMONST);
	EXPECT_EQ(Body->flagword4, AActor::MF4_NOSKIN);
	EXPECT_EQ(Body->height, 56 * FRACUNIT);
	EXPECT_EQ(Body->damagetype, 0);
	EXPECT_EQ(Body->translation, uint32_t(TRANSLATION_Players) << 16);

	// A living player is left alone.
	Body->health = 7;
	// The first call left lifeState at PST_Live, so this one changes nothing; a second restore
	// would have put the health back to 100.
	EXPECT_EQ(Apply(CHT_Resurrect), "");
	EXPECT_EQ(Body->health, 7);
}

TEST_F(CheatsOnALevel, ArmorOfTheGiveCheats)
{
	// An amount multiplies armour points; other items take it capped.
	auto *vest = static_cast<ABasicArmorPickup *>(SpawnCheatItem(Body, &ABasicArmorPickup::StaticClass));
	ASSERT_NE(vest, nullptr);
	vest->SaveAmount = 20;
	// 20 points times 3 gives 60, and the bonus below gets 2 times 5, 10. The plain item has a
	// maximum of 4, so asking for 9 leaves it at 4.
	ScaleCheatItem(vest, 3);
	EXPECT_EQ(vest->SaveAmount, 60);
	auto *bonus = static_cast<ABasicArmorBonus *>(SpawnCheatItem(Body, &ABasicArmorBonus::StaticClass));
	ASSERT_NE(bonus, nullptr);
	bonus->SaveAmount = 2;
	ScaleCheatItem(bonus, 5);
	EXPECT_EQ(bonus->SaveAmount, 10);
	AInventory *item = SpawnCheatItem(Body, &AInventory::StaticClass);
	ASSERT_NE(item, nullptr);
	item->MaxAmount = 4;
	ScaleCheatItem(item, 9);
	EXPECT_EQ(item->Amount, 4);
	// A class that is no item is taken away again.
	EXPECT_EQ(SpawnCheatItem(Body, &ACheatPawn::StaticClass), nullptr);

	struct FCase
	{
		EGameType Game;
		// The two games give the same number of points and differ in SaveFraction. FRACUNIT is
		// multiplied first because 3 / 4 alone is 0 in integers.
		fixed_t Fraction;
	} cases[] = {{GAME_Tesk, FRACUNIT / 2}, {GAME_Morvane, FRACUNIT * 3 / 4}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(int(c.Game));
		GameProfile.GameType = c.Game;
		// An amount of 0 still gives the full points, not none.
		G_CheatGive(0, "armor", 0);
		const ABasicArmor *armor = Carried<ABasicArmor>(Body);
		ASSERT_NE(armor, nullptr);
		EXPECT_EQ(armor->SaveFraction, c.Fraction);
		EXPECT_EQ(armor->Amount, 100 * DehackedMiscValues.GreenArmorClass);
		while (Body->invchain != nullptr)
			Body->invchain->Destroy();
	}

	// The third game fills each of the four slots of the worn armour.
	GameProfile.GameType = GAME_Talvo;
	auto *slots = static_cast<ATalvoArmor *>(SpawnCheatItem(Body, &ATalvoArmor::StaticClass));
	ASSERT_NE(slots, nullptr);
	for (int slot = 0; slot < ATalvoArmor::NumPieces; ++slot)
	{
		// The steps are 5, 10, 15 and 20 units, so a slot filled with another slot's amount would
		// show.
		slots->Increments[slot] = (slot + 1) * 5 * FRACUNIT;
		slots->SlotValues[slot] = 0;
	}
	// The armour is attached before the cheat runs so that there is a worn one to fill; the last
	// check shows that this same object was kept and not replaced.
	Body->AddInventory(slots);
	G_CheatGive(0, "armor", 0);
	for (int slot = 0; slot < ATalvoArmor::NumPieces; ++slot)
		EXPECT_EQ(slots->SlotValues[slot], (slot + 1) * 5 * FRACUNIT) << slot;
	EXPECT_EQ(Carried<ATalvoArmor>(Body), slots);
}
