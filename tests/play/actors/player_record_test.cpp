// The player record: its reset, what a respawn keeps, pointer substitution,
// the savegame form and taking over a stored record, the log text and the
// impact-decal count a thinker archive starts over.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "console/c_console.h"
#include "core/dthinker.h"
#include "core/m_error.h"
#include "core/w_wad.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "maps/p_saveg.h"
#include "objects/decals.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_blendstyle.h"
#include "play/actors/p_playerclasses.h"
#include "tests/core/archive_support.h"
#include "tests/support/playerclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace {

// Fake addresses: the records only compare and store them.
template <class T>
T *Fake(uintptr_t address)
{
	// Nothing may read through such an address. Two different numbers stand for two different
	// objects, which is all a comparison needs.
	return reinterpret_cast<T *>(address);
}

// A record with every archived field set to a value of its own. Object
// pointers stay null (an archive writes the objects they name) except the
// no-change marker, which the archive carries as a code.
FPlayer FilledRecord(bool bot)
{
	// Built on a default record, so a field left out here keeps its default. The tests below count
	// on some of these numbers, such as 31 monsters, -3 frags and health 87, so a change here has
	// to be followed there.
	FPlayer p;
	p.bodyClass = &APlayerPawn::StaticClass;
	p.lifeState = PST_Dead;
	p.ticCmd.Consistency = 0xBEEF;
	p.ticCmd.UserCmd = {0x05, -12, 300, 7, 6400, -2560, 512};
	strcpy(p.playerInfo.Name, "Ruth");
	p.playerInfo.Team = 2;
	p.wantedFov = 100.5f;
	p.currentFov = 95.25f;
	p.eyeZ = 0x123456;
	p.eyeHeight = 41 * FRACUNIT;
	p.eyeHeightSpeed = -0x1000;
	p.bobAmount = 3 * FRACUNIT;
	p.bobVelX = 0x1111;
	p.bobVelY = -0x2222;
	p.flightEndedAloft = 1;
	p.health = 87;
	p.inventoryBarTics = 35;
	p.weaponPieces = 0x5;
	p.fragScore = -3;
	p.fragStreak = 4;
	p.multiFragCount = 2;
	p.lastFragTime = 7000;
	p.nextWeapon = NoWeaponChange;
	p.stateFlags = PLF_GODMODE | PLF_FROZEN | PLF_HIGHJUMP;
	p.refireCount = 9;
	p.outOfSync = 12;
	p.monstersKilled = 31;
	p.itemsFound = 32;
	p.secretsFound = 33;
	p.painFlashCount = 40;
	p.pickupFlashCount = 6;
	p.hazardTics = 20;
	p.poisonLeft = 15;
	p.gunLight = 2;
	p.fixedLightmap = 32;
	p.morphTimeLeft = 1200;
	p.peckTics = 18;
	p.jumpDelayTics = 17;
	p.respawnTime = 3000;
	p.airRunsOut = 4000;
	p.quickTurnTics = 5;
	p.previousButtons = 0x21;
	p.botDriven = bot ? 1 : 0;
	p.blendRed = 0.25f;
	p.blendGreen = 0.5f;
	p.blendBlue = 0.75f;
	p.blendAlpha = 0.125f;
	p.accuracy = 60;
	p.stamina = 20;
	p.logMessage = "Find the sigil";
	// Slot 3 therefore holds 13 and slot 7 holds 17. The respawn test looks for the 13, and the
	// reset test checks that the 17 becomes 0.
	for (int i = 0; i < MAXPLAYERS; ++i)
		p.frags[i] = 10 + i;
	// The numbers differ from layer to layer and from field to field, so layers stored in the
	// wrong order, or tics swapped with an offset, would show in the round trip.
	for (int i = 0; i < NUMWEAPONLAYERS; ++i)
		p.weaponLayers[i] = {nullptr, 100 + i, (i + 1) * FRACUNIT, WEAPONTOP + i};
	p.classIndex = 0;
	// 0x8000 is half of FRACUNIT, a player halfway down. The eye offset that goes with it is left
	// unset on purpose, because a load has to work it out again.
	p.crouchScale = 0x8000;
	p.crouchToggle = -1;
	p.crouchMotion = 1;
	p.crouchEyeDelta = -0x148000;
	// The bot fields are filled for a human record too. Only botDriven differs between the two, so
	// the round trip can show that a human's archive leaves this block out.
	p.botAngle = 0x20000000;
	p.botSkill = {1, 2, 3, 4};
	p.botWaitTics = 51;
	p.botRespawnDelay = 52;
	p.botStrafeTics = 53;
	p.botReactionTics = 54;
	p.botFightTics = 55;
	p.botRoamTics = 56;
	p.botRocketTics = 57;
	p.botFirstShot = 1;
	p.botStrafeLeft = 1;
	p.botLookAround = 1;
	p.botLastX = 0x10000;
	p.botLastY = -0x20000;
	return p;
}

// Serialize works in both directions, so it takes the record by plain reference even when it only
// writes. The returned bytes serve both for loading and for comparing two records whole.
FBytes Archived(FPlayer &player)
{
	FArchiveWriter out;
	player.Serialize(*out);
	return out.Bytes();
}

// The target record is not reset first. Whatever it held before the call is still there when
// Serialize starts, and the tests use this to tell fields that a load overwrites from fields that
// it leaves alone.
void ReadInto(FPlayer &player, const FBytes &bytes)
{
	FArchiveReader in(bytes);
	player.Serialize(*in);
}

// Base of the tests that touch global state. It sets up a class list with a single entry, so class
// index 0 is valid and 1 is the first one past the end, and it guards the global player table that
// the respawn and level tests write by index.
class PlayerRecord : public testing::Test
{
protected:
	void SetUp() override
	{
		HoldOnePlayerClass(State);
		// The functions under test take a player number and find the record in G_Players
		// themselves, so the tests have to write to the real table and not to a local record.
		State.Hold(G_Players).Hold(G_PlayerInGame).Keep(Game);
	}

	// googletest makes a new fixture object for each test, so what is held here lasts for one test
	// and does not reach the next.
	FScopedState State;
};

TEST_F(PlayerRecord, ResetClearsEveryFieldAndFreesNothing)
{
	// Filled as a bot, so the bot fields start with values and their clearing can be seen.
	FPlayer player = FilledRecord(true);
	// No object lives at these addresses. Reset may only forget the pointers, since an attempt to
	// delete or follow them would crash the test.
	player.body = Fake<APlayerPawn>(0x1000);
	player.botGoal = Fake<AActor>(0x2000);
	player.lastHurtType = FNameRef("Fire");
	player.eyeZ = 1;

	player.Reset();

	EXPECT_EQ(player.body, nullptr);
	EXPECT_EQ(player.botGoal, nullptr);
	// The filled record held the no-change marker here. A reset leaves plain null, which is a
	// different value.
	EXPECT_EQ(player.nextWeapon, nullptr);
	EXPECT_EQ(player.lifeState, PST_Live);
	EXPECT_EQ(player.stateFlags, 0u);
	EXPECT_EQ(player.crouchScale, 0);
	EXPECT_EQ(player.eyeZ, 0);
	EXPECT_EQ(player.health, 0);
	EXPECT_EQ(player.frags[7], 0);
	// The bot skill and the last hurt type need checks of their own. A record that is not a bot's
	// leaves the bot block out of its archive, and the hurt type is not archived at all, so the
	// comparison of bytes below would miss both.
	EXPECT_EQ(player.botSkill.Isp, 0);
	EXPECT_EQ(player.lastHurtType, FNameRef());
	EXPECT_STREQ(player.playerInfo.Name, "");
	EXPECT_TRUE(player.logMessage.IsEmpty());
	for (const FPlayerSprite &layer : player.weaponLayers)
	{
		EXPECT_EQ(layer.state, nullptr);
		EXPECT_EQ(layer.tics, 0);
	}
	// A record is its reset: a default record compares field by field.
	const FBytes reset = Archived(player);
	FPlayer fresh;
	// Comparing the two archives covers the archived fields without naming them, including those
	// added later.
	EXPECT_EQ(Archived(fresh), reset);
}

TEST_F(PlayerRecord, RespawnKeepsItsSurvivorsAndClearsTheRest)
{
	// A reference into the table, so the checks after the call see the record that the function
	// changed through its number.
	FPlayer &player = G_Players[2];
	player = FilledRecord(false);
	player.body = nullptr;  // no body: nothing to give start items to
	// Added to the god mode, frozen and high jump flags of the filled record. Of these four only
	// the chase camera may come through the respawn.
	player.stateFlags |= PLF_CHASECAM;
	// Different from the 1 to 4 of the filled record. The first value is Aiming and the last is
	// Isp, the two that are checked below.
	player.botSkill = {7, 8, 9, 10};
	player.classIndex = 0;

	G_ResetPlayerForRespawn(2);

	EXPECT_EQ(player.frags[3], 13);
	EXPECT_EQ(player.fragScore, -3);
	EXPECT_EQ(player.monstersKilled, 31);
	EXPECT_EQ(player.itemsFound, 32);
	EXPECT_EQ(player.secretsFound, 33);
	EXPECT_EQ(player.botSkill.Aiming, 7);
	EXPECT_EQ(player.botSkill.Isp, 10);
	EXPECT_STREQ(player.playerInfo.Name, "Ruth");
	EXPECT_EQ(player.bodyClass, &APlayerPawn::StaticClass);
	EXPECT_STREQ(player.logMessage.GetChars(), "Find the sigil");
	EXPECT_EQ(player.stateFlags, uint32_t(PLF_CHASECAM));
	// All eight button bits count as held and fire counts as held too, so a button still down from
	// the moment of the respawn is not taken for a new press.
	EXPECT_EQ(player.previousButtons, 255);
	EXPECT_EQ(player.fireHeld, 1);
	// The filled record was PST_Dead, so this value comes from the respawn.
	EXPECT_EQ(player.lifeState, PST_Live);
	// What belongs to the life that ended goes.
	EXPECT_EQ(player.health, 0);
	EXPECT_EQ(player.painFlashCount, 0);
	EXPECT_EQ(player.poisonLeft, 0);
	EXPECT_EQ(player.morphTimeLeft, 0);
	// Crouch scale and eye height are left at 0 and not at a standing player's values. Whoever
	// gives the player a body has to set them.
	EXPECT_EQ(player.crouchScale, 0);
	EXPECT_EQ(player.eyeHeight, 0);
}

TEST_F(PlayerRecord, LeavingTheLevelClearsWhatBelongsToIt)
{
	// The bodies made in the loop are thinkers created with plain new, and this exit step is what
	// removes them, also when a check fails.
	State.OnExit([] { DThinker::ClearAllThinkers(); });
	for (const bool resetInventory : {false, true})
	{
		SCOPED_TRACE(resetInventory ? "inventory reset" : "inventory kept");
		FPlayer &player = G_Players[1];
		player = FilledRecord(false);
		// A real body is needed here because the function writes through the pointer, unlike the
		// tests that only compare addresses.
		player.body = new APlayerPawn;
		// The look of a half-visible player: translucent style, the shadow flag and a quarter
		// alpha. MF_SOLID is set beside the shadow flag to show that only the shadow bit is taken
		// away.
		player.body->renderstyle = STYLE_Translucent;
		player.body->flagword1 = AActor::MF_SHADOW | AActor::MF_SOLID;
		player.body->alpha = FRACUNIT / 4;
		// The pointer is only compared with null and with itself, so a made-up address is enough.
		player.weaponBeforeMorph = Fake<AWeapon>(0x1000);
		// The filled record already carries the no-change marker. Starting from null makes it
		// visible whether the call writes the marker.
		player.nextWeapon = nullptr;

		G_PlayerLeaveLevel(1, 0, resetInventory);

		// The body arrives seen as it normally is.
		EXPECT_EQ(player.body->renderstyle, STYLE_Normal);
		EXPECT_EQ(player.body->flagword1, uint32_t(AActor::MF_SOLID));
		EXPECT_EQ(player.body->alpha, FRACUNIT);

		// The filled record gave each of these six a value above 0, and they are cleared whether
		// or not the inventory is reset.
		EXPECT_EQ(player.inventoryBarTics, 0);
		EXPECT_EQ(player.painFlashCount, 0);
		EXPECT_EQ(player.pickupFlashCount, 0);
		EXPECT_EQ(player.gunLight, 0);
		EXPECT_EQ(player.fixedLightmap, 0);
		EXPECT_EQ(player.poisonLeft, 0);
		// Counters of the whole game stay.
		EXPECT_EQ(player.monstersKilled, 31);
		EXPECT_EQ(player.fragScore, -3);
		// These three depend on the inventory reset. With it the pending weapon becomes the
		// marker, the pieces go to 0 and the remembered weapon is dropped; without it all three
		// pass through unchanged.
		EXPECT_EQ(player.nextWeapon, resetInventory ? NoWeaponChange : nullptr);
		EXPECT_EQ(player.weaponPieces, resetInventory ? 0u : 0x5u);
		EXPECT_EQ(player.weaponBeforeMorph, resetInventory ? nullptr : Fake<AWeapon>(0x1000));
		// The made-up address is taken out before the exit step clears the thinkers, so that
		// nothing can come across it then.
		player.weaponBeforeMorph = nullptr;
	}
}

// Each object pointer of the record, named for the failure message.
struct FPointerField
{
	const char *Name;
	// Both functions deal in void pointers, so one table can serve fields of different classes.
	void (*Set)(FPlayer &, void *);
	const void *(*Get)(const FPlayer &);
};

// The type has to be the field's own pointer type, since the setter casts back to it from void.
// The lambdas capture nothing, which is what lets them turn into the plain function pointers of
// the struct.
#define POINTER_FIELD(field, type)                                                             \
	FPointerField                                                                              \
	{                                                                                          \
		#field, [](FPlayer &p, void *v) { p.field = static_cast<type *>(v); },                 \
			[](const FPlayer &p) -> const void * { return p.field; }                           \
	}

// The substitution test knows only the fields listed here. A new object pointer in the record
// needs a row, or nothing checks that it is replaced.
const FPointerField PointerFields[] = {
	POINTER_FIELD(body, APlayerPawn),         POINTER_FIELD(poisonSource, AActor),
	POINTER_FIELD(lastAttacker, AActor),      POINTER_FIELD(viewTarget, AActor),
	POINTER_FIELD(botGoal, AActor),           POINTER_FIELD(botPrevGoal, AActor),
	POINTER_FIELD(botEnemy, AActor),          POINTER_FIELD(botThreat, AActor),
	POINTER_FIELD(botAlly, AActor),           POINTER_FIELD(botLastAlly, AActor),
	POINTER_FIELD(activeWeapon, AWeapon),     POINTER_FIELD(nextWeapon, AWeapon),
	POINTER_FIELD(weaponBeforeMorph, AWeapon),
};

TEST_F(PlayerRecord, SubstitutionReachesEveryObjectPointerAlone)
{
	void *const oldObject = Fake<void>(0x1000);
	void *const newObject = Fake<void>(0x2000);
	void *const other = Fake<void>(0x3000);
	// Each round puts the old object into one field and a bystander into all the others. This
	// catches both a field that is missed and a field that is changed without cause.
	for (const FPointerField &target : PointerFields)
	{
		SCOPED_TRACE(target.Name);
		// The null needs its cast, because the two values of the braced list must have one type.
		// Null is the replacement when an object goes away with nothing in its place.
		for (void *replacement : {newObject, static_cast<void *>(nullptr)})
		{
			FPlayer player;
			for (const FPointerField &field : PointerFields)
				field.Set(player, other);
			target.Set(player, oldObject);

			player.FixPointers(oldObject, replacement);

			// Rows are told apart by their address in the table. Both loops therefore have to take
			// them by reference, as a copy would never equal the target.
			for (const FPointerField &field : PointerFields)
				EXPECT_EQ(field.Get(player), &field == &target ? replacement : other) << field.Name;
		}
	}
}

TEST_F(PlayerRecord, SubstitutionLeavesTheNoChangeMarkerAndEmptyFieldsAlone)
{
	FPlayer player;
	// The marker is not an object, but it sits in a field that the substitution looks at. It must
	// come through both calls as it is.
	player.nextWeapon = NoWeaponChange;
	// Two fields name the same object, so one call has to replace both and may not stop at the
	// first match.
	player.lastAttacker = Fake<AActor>(0x1000);
	player.poisonSource = Fake<AActor>(0x1000);

	player.FixPointers(Fake<void>(0x1000), Fake<void>(0x2000));
	// A null "old object" names nothing: the empty fields stay empty.
	player.FixPointers(nullptr, Fake<void>(0x3000));

	EXPECT_EQ(player.nextWeapon, NoWeaponChange);
	EXPECT_EQ(player.lastAttacker, Fake<AActor>(0x2000));
	EXPECT_EQ(player.poisonSource, Fake<AActor>(0x2000));
	EXPECT_EQ(player.body, nullptr);
	EXPECT_EQ(player.botGoal, nullptr);
}

// Compares what an archive carries for every player; the bot block has its own function. The
// checks are EXPECT and not ASSERT, so one run shows all the fields that differ. A newly archived
// field needs a line here and a value in FilledRecord.
void ExpectArchivedFieldsEqual(const FPlayer &got, const FPlayer &want)
{
	EXPECT_EQ(got.bodyClass, want.bodyClass);
	EXPECT_EQ(got.lifeState, want.lifeState);
	EXPECT_EQ(got.ticCmd.Consistency, want.ticCmd.Consistency);
	EXPECT_EQ(got.ticCmd.UserCmd, want.ticCmd.UserCmd);
	EXPECT_STREQ(got.playerInfo.Name, want.playerInfo.Name);
	EXPECT_EQ(got.playerInfo.Team, want.playerInfo.Team);
	// Exact comparison is right for these floats. 100.5 and 95.25 have an exact binary form and
	// are only stored and read back, and the same goes for the blend values.
	EXPECT_EQ(got.wantedFov, want.wantedFov);
	EXPECT_EQ(got.currentFov, want.currentFov);
	EXPECT_EQ(got.eyeZ, want.eyeZ);
	EXPECT_EQ(got.eyeHeight, want.eyeHeight);
	EXPECT_EQ(got.eyeHeightSpeed, want.eyeHeightSpeed);
	EXPECT_EQ(got.bobAmount, want.bobAmount);
	EXPECT_EQ(got.bobVelX, want.bobVelX);
	EXPECT_EQ(got.bobVelY, want.bobVelY);
	EXPECT_EQ(got.flightEndedAloft, want.flightEndedAloft);
	EXPECT_EQ(got.health, want.health);
	EXPECT_EQ(got.inventoryBarTics, want.inventoryBarTics);
	EXPECT_EQ(got.weaponPieces, want.weaponPieces);
	EXPECT_EQ(got.fragScore, want.fragScore);
	EXPECT_EQ(got.fragStreak, want.fragStreak);
	EXPECT_EQ(got.multiFragCount, want.multiFragCount);
	EXPECT_EQ(got.lastFragTime, want.lastFragTime);
	EXPECT_EQ(got.nextWeapon, want.nextWeapon);
	EXPECT_EQ(got.stateFlags, want.stateFlags);
	EXPECT_EQ(got.refireCount, want.refireCount);
	EXPECT_EQ(got.outOfSync, want.outOfSync);
	EXPECT_EQ(got.monstersKilled, want.monstersKilled);
	EXPECT_EQ(got.itemsFound, want.itemsFound);
	EXPECT_EQ(got.secretsFound, want.secretsFound);
	EXPECT_EQ(got.painFlashCount, want.painFlashCount);
	EXPECT_EQ(got.pickupFlashCount, want.pickupFlashCount);
	EXPECT_EQ(got.hazardTics, want.hazardTics);
	EXPECT_EQ(got.poisonLeft, want.poisonLeft);
	EXPECT_EQ(got.gunLight, want.gunLight);
	EXPECT_EQ(got.fixedLightmap, want.fixedLightmap);
	EXPECT_EQ(got.morphTimeLeft, want.morphTimeLeft);
	EXPECT_EQ(got.peckTics, want.peckTics);
	EXPECT_EQ(got.jumpDelayTics, want.jumpDelayTics);
	EXPECT_EQ(got.respawnTime, want.respawnTime);
	EXPECT_EQ(got.airRunsOut, want.airRunsOut);
	EXPECT_EQ(got.quickTurnTics, want.quickTurnTics);
	EXPECT_EQ(got.previousButtons, want.previousButtons);
	EXPECT_EQ(got.botDriven, want.botDriven);
	EXPECT_EQ(got.blendRed, want.blendRed);
	EXPECT_EQ(got.blendGreen, want.blendGreen);
	EXPECT_EQ(got.blendBlue, want.blendBlue);
	EXPECT_EQ(got.blendAlpha, want.blendAlpha);
	EXPECT_EQ(got.accuracy, want.accuracy);
	EXPECT_EQ(got.stamina, want.stamina);
	EXPECT_STREQ(got.logMessage.GetChars(), want.logMessage.GetChars());
	for (int i = 0; i < MAXPLAYERS; ++i)
		EXPECT_EQ(got.frags[i], want.frags[i]) << i;
	for (int i = 0; i < NUMWEAPONLAYERS; ++i)
	{
		EXPECT_EQ(got.weaponLayers[i].state, want.weaponLayers[i].state) << i;
		EXPECT_EQ(got.weaponLayers[i].tics, want.weaponLayers[i].tics) << i;
		EXPECT_EQ(got.weaponLayers[i].offsetX, want.weaponLayers[i].offsetX) << i;
		EXPECT_EQ(got.weaponLayers[i].offsetY, want.weaponLayers[i].offsetY) << i;
	}
	EXPECT_EQ(got.classIndex, want.classIndex);
	EXPECT_EQ(got.crouchScale, want.crouchScale);
	EXPECT_EQ(got.crouchToggle, want.crouchToggle);
	EXPECT_EQ(got.crouchMotion, want.crouchMotion);
	EXPECT_EQ(got.crouchEyeDelta, want.crouchEyeDelta);
}

// Only meaningful for a record saved with botDriven set. The bot's object pointers are not
// compared here, because the round trip checks two of them against null.
void ExpectBotBlockEqual(const FPlayer &got, const FPlayer &want)
{
	EXPECT_EQ(got.botAngle, want.botAngle);
	EXPECT_EQ(got.botSkill.Aiming, want.botSkill.Aiming);
	EXPECT_EQ(got.botSkill.Perfection, want.botSkill.Perfection);
	EXPECT_EQ(got.botSkill.Reaction, want.botSkill.Reaction);
	EXPECT_EQ(got.botSkill.Isp, want.botSkill.Isp);
	EXPECT_EQ(got.botWaitTics, want.botWaitTics);
	EXPECT_EQ(got.botRespawnDelay, want.botRespawnDelay);
	EXPECT_EQ(got.botStrafeTics, want.botStrafeTics);
	EXPECT_EQ(got.botReactionTics, want.botReactionTics);
	EXPECT_EQ(got.botFightTics, want.botFightTics);
	EXPECT_EQ(got.botRoamTics, want.botRoamTics);
	EXPECT_EQ(got.botRocketTics, want.botRocketTics);
	EXPECT_EQ(got.botFirstShot, want.botFirstShot);
	EXPECT_EQ(got.botStrafeLeft, want.botStrafeLeft);
	EXPECT_EQ(got.botLookAround, want.botLookAround);
	EXPECT_EQ(got.botLastX, want.botLastX);
	EXPECT_EQ(got.botLastY, want.botLastY);
}

TEST_F(PlayerRecord, RoundTripBringsBackTheArchivedFields)
{
	for (const bool bot : {false, true})
	{
		SCOPED_TRACE(bot ? "bot" : "human");
		FPlayer saved = FilledRecord(bot);
		const FBytes bytes = Archived(saved);

		// The live record held bot targets and state that is never stored.
		FPlayer loaded;
		// Stale values that a load has to get rid of. The two pointers must become null for a
		// human as well as for a bot, and the eye offset must be computed anew.
		loaded.botGoal = Fake<AActor>(0x1000);
		loaded.botLastAlly = Fake<AActor>(0x2000);
		loaded.crouchEyeOffset = 0x777;
		ReadInto(loaded, bytes);

		// A copy, because the load changes one field on purpose: the saved 0x21 comes back as
		// 0xFFFF.
		FPlayer want = saved;
		// Nothing held when the game was saved counts as newly pressed.
		want.previousButtons = 0xFFFF;
		ExpectArchivedFieldsEqual(loaded, want);
		// Half crouched, with the class's 41-unit eyes.
		EXPECT_EQ(loaded.crouchEyeOffset, -0x148000);
		EXPECT_EQ(loaded.botGoal, nullptr);
		EXPECT_EQ(loaded.botLastAlly, nullptr);
		// The saved human record did have an Aiming of 1. Reading back 0 shows that the block was
		// not in the archive.
		if (bot)
			ExpectBotBlockEqual(loaded, saved);
		else
			EXPECT_EQ(loaded.botSkill.Aiming, 0);
	}
}

TEST_F(PlayerRecord, FieldsOutsideTheArchiveStayAsTheyWere)
{
	// Each of these four gets a value that differs from the default, so a field that slipped into
	// the archive would show up in the loaded record.
	FPlayer saved = FilledRecord(false);
	saved.lastHurtType = FNameRef("Ice");
	saved.botViewAngle = 0x1234;
	saved.botViewPitch = 0x5678;
	saved.playerInfo.MoveBob = 0x4000;
	// A fresh record, so staying as it was means keeping the default. The name and team of
	// playerInfo are archived, but the bob setting beside them is not.
	FPlayer loaded;
	ReadInto(loaded, Archived(saved));
	EXPECT_EQ(loaded.lastHurtType, FNameRef());
	EXPECT_EQ(loaded.botViewAngle, 0u);
	EXPECT_EQ(loaded.botViewPitch, 0u);
	EXPECT_EQ(loaded.playerInfo.MoveBob, 0);
}

TEST_F(PlayerRecord, UnknownClassLifeStateOrEndlessLayerIsARecoverableErrorNamingThePlayer)
{
	// One row is one bad value in an otherwise good record. For the class, the life state and the
	// layer tics both a value just past the limit and one at the far end of the type are tried.
	struct FCase
	{
		const char *Name;
		uint8_t ClassIndex;
		uint8_t LifeState;
		FObjectClass *BodyClass;
		int32_t LayerTics = 0;  // 0 keeps the filled record's
	} const cases[] = {
		{"class past the list", 1, PST_Live, nullptr},
		{"class far past the list", 255, PST_Live, nullptr},
		{"life state past enter anew", 0, 4, nullptr},
		{"largest life state", 0, 255, nullptr},
		{"a body that is no player body", 0, PST_Live, &AActor::StaticClass},
		{"a weapon layer counting down without end", 0, PST_Live, nullptr, -2},
		{"a weapon layer at the lowest tics", 0, PST_Live, nullptr, INT32_MIN},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FPlayer saved = FilledRecord(false);
		saved.classIndex = c.ClassIndex;
		saved.lifeState = c.LifeState;
		// Null means that the row does not concern the body class and the filled record's class
		// stays.
		if (c.BodyClass != nullptr)
			saved.bodyClass = c.BodyClass;
		// The bad tics go into the last layer, so a check that stops before the end of the layers
		// would be noticed.
		if (c.LayerTics != 0)
			saved.weaponLayers[NUMWEAPONLAYERS - 1].tics = c.LayerTics;
		// Written outside the try block, since saving does not check the values. Only the load may
		// refuse them.
		const FBytes bytes = Archived(saved);
		FPlayer loaded;
		try
		{
			ReadInto(loaded, bytes);
			ADD_FAILURE() << "loaded";
		}
		catch (const CRecoverableError &error)
		{
			// The loaded record starts without a name, so the name in the message can only come
			// from the archive. It has to be read before the bad value is reported.
			EXPECT_NE(std::string(error.GetMessage()).find("Ruth"), std::string::npos) << error.GetMessage();
		}
	}
	// The last valid values load.
	FPlayer saved = FilledRecord(false);
	// The highest valid life state and the lowest valid tics: -1 loads, while the -2 above is
	// refused.
	saved.lifeState = PST_Entering;
	saved.weaponLayers[0].tics = -1;
	FPlayer loaded;
	ReadInto(loaded, Archived(saved));
	EXPECT_EQ(loaded.lifeState, PST_Entering);
	EXPECT_EQ(loaded.weaponLayers[0].tics, -1);
}

TEST_F(PlayerRecord, ClassSpawnMaskIsTheClassesInsideTheListAndZeroOutside)
{
	State.OnExit([] { DThinker::ClearAllThinkers(); });
	// Stands in for the class defaults, from which the mask is read. It is a thinker like any
	// other body, so the exit step above clears it.
	APlayerPawn *defaults = new APlayerPawn;
	defaults->spawnclass = 0x4;
	State.Hold(APlayerPawn::StaticClass.Defaults, reinterpret_cast<uint8_t *>(defaults));
	FPlayer player;
	// A default record has class index 0, the one entry of the list.
	EXPECT_EQ(player.GetClassSpawnMask(), 0x4u);
	// 1 is the first index past the list and 200 lies far beyond it. Both have to give 0 without
	// reading outside the list.
	for (const uint8_t index : {uint8_t(1), uint8_t(200)})
	{
		player.classIndex = index;
		EXPECT_EQ(player.GetClassSpawnMask(), 0u) << int(index);
	}
	// Held without a value the list is empty, so even index 0 is outside it now.
	State.Hold(PlayerClassList);
	player.classIndex = 0;
	EXPECT_EQ(player.GetClassSpawnMask(), 0u);
}

TEST_F(PlayerRecord, TakingOverAStoredRecordKeepsTheLiveSettingsUnlessItWasABot)
{
	for (const bool bot : {false, true})
	{
		SCOPED_TRACE(bot ? "bot" : "human");
		for (const bool liveChaseCamera : {false, true})
		{
			FPlayer live;
			strcpy(live.playerInfo.Name, "Live");
			live.playerInfo.Color = 0x112233;
			// The live flag is tried both ways because the chase camera is the one state flag that
			// the live record adds to the stored ones.
			live.stateFlags = liveChaseCamera ? uint32_t(PLF_CHASECAM) : 0u;
			const FPlayer stored = FilledRecord(bot);

			live.AssignFromArchive(stored, "Ruth");

			// A human keeps the name and colour of the live session. A bot has no settings of its
			// own to keep, so it takes the given name and the stored colour.
			EXPECT_STREQ(live.playerInfo.Name, bot ? "Ruth" : "Live");
			EXPECT_EQ(live.playerInfo.Color, bot ? stored.playerInfo.Color : 0x112233u);
			// The stored flags do not include the chase camera, so that bit can only come from the
			// live record.
			EXPECT_EQ(live.stateFlags, stored.stateFlags | (liveChaseCamera ? PLF_CHASECAM : 0u));
			EXPECT_EQ(live.health, 87);
			EXPECT_EQ(live.nextWeapon, NoWeaponChange);
			EXPECT_EQ(live.botDriven, bot ? 1 : 0);
		}
	}
}

// Adds a wad of its own to the fixture, for the tests that look up log lumps by number.
class PlayerRecordLog : public PlayerRecord
{
protected:
	// The wad is written to the temporary directory first, because the loader takes file names and
	// not bytes. The lump directory is cleared again when the test ends.
	void LoadWad(const FWadWriter &wad)
	{
		FWadListNode *files = nullptr;
		W_AppendFileList(&files, Dir.Write("log.wad", wad.Build()).c_str());
		W_InitMultipleFiles(&files);
		State.OnExit([] { Wads.Clear(); });
	}

	// An empty console gives an empty string, which avoids asking for line -1.
	static std::string LastConsoleLine()
	{
		const int count = C_ConsoleLineCount();
		return count > 0 ? C_ConsoleLineText(count - 1) : "";
	}

	FTempDir Dir;
};

TEST_F(PlayerRecordLog, LogNumberTakesTheLumpTextAndShowsItOnlyWhenTheLumpExists)
{
	// LOG1 is also the beginning of LOG12, so a lookup by prefix would be caught. The percent sign
	// catches a text used as a print format, where "% c" would be read as a conversion.
	LoadWad(FWadWriter("IWAD").Lump("LOG1", "Meet the % contact").Lump("LOG12", "twelve"));
	FPlayer player;
	player.SetLogText("old text");
	// Counted after the old text is set, so only what SetLogNumber prints makes a difference.
	const int lines = C_ConsoleLineCount();

	// There is no LOG2. The old text has to stay and the console must not get a line.
	player.SetLogNumber(2);
	EXPECT_STREQ(player.logMessage.GetChars(), "old text");
	EXPECT_EQ(C_ConsoleLineCount(), lines);

	player.SetLogNumber(1);
	EXPECT_STREQ(player.logMessage.GetChars(), "Meet the % contact");
	// Searched for and not compared whole, since the console may put something around the text.
	EXPECT_NE(LastConsoleLine().find("Meet the % contact"), std::string::npos) << LastConsoleLine();

	player.SetLogNumber(12);
	EXPECT_STREQ(player.logMessage.GetChars(), "twelve");
}

TEST_F(PlayerRecord, LoadingTheThinkersStartsTheImpactDecalCountOver)
{
	// Any number other than 0 would do. It shows that writing leaves the count alone and that
	// reading changes it.
	State.Hold(ImpactDecalCount, 17);
	// Cleared before writing, so the archive brings back no thinkers and the count after the load
	// is the bare starting value.
	DThinker::ClearAllThinkers();
	FArchiveWriter out;
	P_SerializeThinkersAndDecals(*out, false);
	EXPECT_EQ(ImpactDecalCount, 17);

	FArchiveReader in(out.Bytes());
	P_SerializeThinkersAndDecals(*in, false);
	EXPECT_EQ(ImpactDecalCount, 0);
}

}  // namespace
