// The torch, flight, speed, targeter and time-freezer power-ups: what each
// does to a player and to a monster that carries it, over the tics and level
// times that change it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/m_random.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_powerup.h"
#include "objects/inventory/a_powerupmovement.h"
#include "play/actors/p_player.h"
#include "render/r_things.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/objects/inventory/audio_seam.h"
#include "tests/objects/inventory/inventory_support.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/testtexture.h"
#include "video/v_picture.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
// The mark outlives the call that set it, which lets a test stop ticking an item as soon as it has
// ended, and lets Trails pass over dead trails.
bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// Adds to the inventory world a recorded list of audio calls, a teammate for player 0 and a lent
// record for the monster. The level clock, level flags and player flags start at zero, so a test
// sets just what it needs.
class PowerupMovement : public InventoryWorld
{
protected:
	PowerupMovement()
	{
		World.State.Keep(LevelState).Hold(AudioCalls);
		const int savedDeathmatch = deathmatch;
		// The old value is captured by copy and its return registered before the change, so it
		// comes back however the test ends.
		World.State.OnExit([savedDeathmatch] { deathmatch = savedDeathmatch; });
		deathmatch = 0;
		for (FActorClassInfo *info :
		     {&APowerupClassInfo, &APlayerSpeedTrailClassInfo, &APowerLightAmpClassInfo, &APowerTorchClassInfo,
		      &APowerFlightClassInfo, &APowerSpeedClassInfo, &APowerTargeterClassInfo,
		      &APowerTimeFreezerClassInfo})
			World.UseClass(*info);
		LevelState.HubTime = 0;
		LevelState.Flags2 = 0;
		Player().stateFlags = 0;
		Player().fixedLightmap = 0;

		// A second player's body, the owner's teammate outside deathmatch.
		Mate = World.Spawn<ATestPawn>(160, 64);
		// Record and body point at each other, and the slot is marked as in the game, so effects
		// that go over the players can find the mate.
		Mate->playerrecord = &G_Players[1];
		G_Players[1].body = Mate;
		G_PlayerInGame[1] = 1;
	}

	FPlayer &Player() { return G_Players[0]; }

	// Gives the monster a player record that no effect may touch; the
	// monster goes with the level.
	FPlayer &StrayRecord()
	{
		// Slot 2 is used because Body and Mate hold 0 and 1; a write through the monster then
		// cannot be confused with an effect on them.
		Monster->playerrecord = &G_Players[2];
		return G_Players[2];
	}

	// A new power-up of the class picked up by the owner, as a giver offers it.
	template <class T> T *Give(AActor *owner, int32_t tics)
	{
		T *power = World.Spawn<T>(0, 0);
		// Set before the pickup, since a start may build on it: the time freezer turns 420 into
		// 421 or 422. If the owner already carries the class, the pointer returned is the merged
		// item, not the carried one.
		power->EffectTics = tics;
		EXPECT_TRUE(power->PickUpBy(owner));
		return power;
	}

	// The speed trails standing in the owner's sector.
	std::vector<APlayerSpeedTrail *> Trails(AActor *owner)
	{
		// A trail is left at its owner's own position, so the list of the owner's sector is enough
		// to find it. Destroyed trails are skipped because they may still be linked.
		std::vector<APlayerSpeedTrail *> found;
		for (AActor *thing = owner->cursector->ThingList; thing != nullptr; thing = thing->sectornext)
		{
			if (auto *trail = dynamic_cast<APlayerSpeedTrail *>(thing); trail != nullptr && !IsDestroyed(trail))
				found.push_back(trail);
		}
		return found;
	}

	ATestPawn *Mate = nullptr;
};

}  // namespace

TEST_F(PowerupMovement, DefaultsGiveEachKindItsDurationAndHubFlag)
{
	struct FCase
	{
		FObjectClass *Type;
		int32_t Duration;
		bool Hub;
	};
	const FCase cases[] = {
		{&APowerTorch::StaticClass, 4200, false},    {&APowerFlight::StaticClass, 2100, true},
		{&APowerSpeed::StaticClass, 1575, false},    {&APowerTargeter::StaticClass, 5600, true},
		{&APowerTimeFreezer::StaticClass, 420, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Type->TypeName.GetText());
		auto *power = static_cast<APowerup *>(World.Spawn(*c.Type, 0, 0));
		EXPECT_EQ(power->EffectTics, c.Duration);
		EXPECT_EQ(power->BlendColor, 0u);
		EXPECT_EQ((power->ItemFlags & AInventory::HUBPOWER) != 0, c.Hub);
	}
	// Three halves of FRACUNIT is a factor of 1.5.
	EXPECT_EQ(World.Spawn<APowerSpeed>(0, 0)->speed, 3 * FRACUNIT / 2);
	EXPECT_TRUE(APowerTorch::StaticClass.IsDescendantOf(&APowerLightAmp::StaticClass));
}

// ---- Torch ---------------------------------------------------------------------

namespace
{
// A seed whose first two draws of a stream make the torch head for these
// colormaps.
uint32_t SeedForTargets(int first, int second)
{
	// Tries seeds in turn on a private stream and repeats the torch's own draw: the low three bits
	// of a byte plus one, which gives 1 to 8. Both arguments must lie in that range or the search
	// finds nothing. A change to how the torch draws has to be made here too.
	FRandomStream probe;
	for (uint32_t seed = 1;; ++seed)
	{
		probe.SetSeed(seed);
		const int a = (probe.NextByte() & 7) + 1;
		const int b = (probe.NextByte() & 7) + 1;
		if (a == first && b == second)
			return seed;
	}
}

void SeedTorch(FScopedState &state, uint32_t seed)
{
	// The torch takes its draws from a named stream shared by the whole program, so the old seed
	// is put back when the test ends.
	FRandomStream *torch = FRandomStream::FindStream("Torch");
	const uint32_t saved = torch->GetSeed();
	state.OnExit([torch, saved] { torch->SetSeed(saved); });
	torch->SetSeed(seed);
}
}  // namespace

TEST_F(PowerupMovement, TorchWalksItsColormapTowardDrawnTargets)
{
	SeedTorch(World.State, SeedForTargets(3, 1));
	auto *power = Give<APowerTorch>(Body, 1000);
	// Level tics with bit 16 set pause the walk; the others step it.
	struct FCase
	{
		int32_t Time;
		int32_t Colormap;
		int32_t Target;
	};
	// Choosing a target takes one tic without movement, and noticing that it was reached takes
	// another, which sets the target to 0. Times 32 to 39 have bit 16 clear and so all count. The
	// second draw, 1, lies below 3, so the step turns to -1.
	const FCase steps[] = {
		{0, 0, 3},   // heads for 3
		{16, 0, 3},  // paused
		{32, 1, 3}, {33, 2, 3}, {34, 3, 3},
		{35, 3, 0},  // reached: chooses again next time
		{36, 3, 1},  // heads down for 1
		{37, 2, 1}, {38, 1, 1},
		{39, 1, 0},
	};
	for (const FCase &c : steps)
	{
		LevelState.HubTime = c.Time;
		power->TickEffect();
		EXPECT_EQ(Player().fixedLightmap, c.Colormap) << "at " << c.Time;
		EXPECT_EQ(power->FlickerTarget, c.Target) << "at " << c.Time;
	}
	// The direction stays from the last walk; a target of 0 alone says that a new one is due.
	EXPECT_EQ(power->FlickerStep, -1);
}

TEST_F(PowerupMovement, TorchStopsAtTheBrightEndAndActsAsLightAmpNearItsEnd)
{
	auto *power = Give<APowerTorch>(Body, 1000);
	// A target of 8 can be drawn but not reached, as 7 is the last colormap of the walk. From 6
	// the first tic reaches 7, and the next drops the target instead of going on.
	power->FlickerTarget = 8;
	power->FlickerStep = 1;
	Player().fixedLightmap = 6;
	power->TickEffect();
	EXPECT_EQ(Player().fixedLightmap, 7);
	power->TickEffect();
	EXPECT_EQ(Player().fixedLightmap, 7) << "8 lies past the brightest flicker";
	EXPECT_EQ(power->FlickerTarget, 0);

	struct FCase
	{
		int32_t Tics;
		int32_t Before;
		int32_t After;
	};
	// As light amplification: lit, or dark in the off phase, never over a
	// special colormap.
	const FCase cases[] = {{128, 4, 0}, {127, 4, 1}, {1000, 32, 32}, {100, 33, 33}};
	for (const FCase &c : cases)
	{
		// Set again for each row, so a walk that ran when it should not would move the colormap or
		// lose the target.
		power->FlickerTarget = 5;
		power->FlickerStep = 1;
		power->EffectTics = c.Tics;
		Player().fixedLightmap = c.Before;
		power->TickEffect();
		EXPECT_EQ(Player().fixedLightmap, c.After) << "tics " << c.Tics << " from " << c.Before;
		EXPECT_EQ(power->FlickerTarget, 5) << "the walk waits";
	}

	FPlayer &stray = StrayRecord();
	stray.fixedLightmap = 0;
	auto *onMonster = Give<APowerTorch>(Monster, 1000);
	onMonster->TickEffect();
	EXPECT_EQ(stray.fixedLightmap, 0) << "a monster has no view to light";
	EXPECT_EQ(onMonster->FlickerTarget, 0);
}

TEST_F(PowerupMovement, TorchAndFlightKeepTheirFieldsInTheArchive)
{
	auto *torch = Give<APowerTorch>(Body, 1000);
	torch->FlickerTarget = 5;
	torch->FlickerStep = -1;
	auto *flight = Give<APowerFlight>(Body, 1000);
	flight->IconResting = 1;
	const FBytes torchBytes = ArchivedItem(torch);
	const FBytes flightBytes = ArchivedItem(flight);

	auto *readTorch = ItemReadBack<APowerTorch>(torchBytes);
	ASSERT_NE(readTorch, nullptr);
	EXPECT_EQ(readTorch->EffectTics, 1000);
	EXPECT_EQ(readTorch->FlickerTarget, 5);
	EXPECT_EQ(readTorch->FlickerStep, -1);
	auto *readFlight = ItemReadBack<APowerFlight>(flightBytes);
	ASSERT_NE(readFlight, nullptr);
	EXPECT_EQ(readFlight->IconResting, 1);

	// Writing does not check the step, so a bad value can be archived. Reading it back must raise
	// an error that names both the torch and the number.
	torch->FlickerStep = INT32_MAX;
	const FBytes badBytes = ArchivedItem(torch);
	FArchiveReader reader(badBytes);
	const std::string message = RaisedMessage([&] {
		DObject *object = nullptr;
		reader->ArchiveObjectRef(object, &AInventory::StaticClass);
	});
	// The failed read leaves objects behind that nothing else owns, so the reader is told to
	// destroy them.
	reader->DestroyObjectsRead();
	EXPECT_NE(message.find("torch"), std::string::npos) << message;
	EXPECT_NE(message.find("2147483647"), std::string::npos) << message;
}

// ---- Flight --------------------------------------------------------------------

TEST_F(PowerupMovement, FlightLiftsItsOwnerAndLandsItUnlessTheFlyCheatHolds)
{
	struct FCase
	{
		const char *Why;
		bool OnMonster;
		fixed_t Height;  // above the floor
		fixed_t Fall;
		bool FlyCheat;
		fixed_t MomZAfterStart;
		bool Halted;
		bool FlyingAfterStop;
		bool Aloft;
	};
	// The start lifts an owner on the floor at 4 units a tic and leaves momentum in the air alone.
	// A player falling at 35 or faster also has a sound halted; 34 is just too slow. A stop in the
	// air is noted on the player, not for a monster, and the fly cheat keeps the player flying.
	const FCase cases[] = {
		{"on the floor", false, 0, 0, false, 4 * FRACUNIT, false, false, false},
		{"falling fast", false, 64 * FRACUNIT, -40 * FRACUNIT, false, -40 * FRACUNIT, true, false, true},
		{"falling at the limit", false, 64 * FRACUNIT, -35 * FRACUNIT, false, -35 * FRACUNIT, true, false, true},
		{"falling slowly", false, 64 * FRACUNIT, -34 * FRACUNIT, false, -34 * FRACUNIT, false, false, true},
		{"fly cheat", false, 64 * FRACUNIT, 0, true, 0, false, true, false},
		{"a monster aloft", true, 64 * FRACUNIT, 0, false, 0, false, false, false},
		{"a monster on the floor", true, 0, 0, false, 4 * FRACUNIT, false, false, false},
	};
	FPlayer &stray = StrayRecord();
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Why);
		AActor *owner = c.OnMonster ? Monster : static_cast<AActor *>(Body);
		FPlayer &player = c.OnMonster ? stray : Player();
		player.stateFlags = c.FlyCheat ? uint32_t(PLF_FLYCHEAT) : 0u;
		player.flightEndedAloft = 0;
		// Heights are measured from the owner's own floor, so 0 stands exactly on it wherever the
		// owner was spawned.
		owner->Z = owner->FloorZ + c.Height;
		owner->MomZ = c.Fall;
		AudioCalls.clear();

		auto *power = Give<APowerFlight>(owner, 10);
		EXPECT_NE(owner->flagword2 & AActor::MF2_FLIGHTMODE, 0u);
		EXPECT_NE(owner->flagword1 & AActor::MF_NOGRAVITY, 0u);
		EXPECT_EQ(owner->MomZ, c.MomZAfterStart);
		EXPECT_EQ(AudioCalls, c.Halted ? std::vector<std::string>{"halt 2"} : std::vector<std::string>{});

		power->Destroy();
		EXPECT_EQ((owner->flagword2 & AActor::MF2_FLIGHTMODE) != 0, c.FlyingAfterStop);
		EXPECT_EQ((owner->flagword1 & AActor::MF_NOGRAVITY) != 0, c.FlyingAfterStop);
		EXPECT_EQ(player.flightEndedAloft, c.Aloft ? 1 : 0);
		// The fly cheat row ends with both flags still set, and the next row must start from the
		// ground state.
		owner->flagword1 &= ~AActor::MF_NOGRAVITY;
		owner->flagword2 &= ~AActor::MF2_FLIGHTMODE;
	}
}

TEST_F(PowerupMovement, FlightIsUnlimitedOnlyAloneOnAnUnlimitedLevel)
{
	struct FCase
	{
		bool Multiplayer;
		bool Unlimited;
		bool Lasts;
	};
	// Flight lasts in one row alone: a single-player game on a level with the flag. Either
	// condition by itself still lets the count run out.
	const FCase cases[] = {{false, false, false}, {false, true, true}, {true, true, false}, {true, false, false}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Multiplayer);
		SCOPED_TRACE(c.Unlimited);
		Game.MultiplayerGame = c.Multiplayer;
		LevelState.Flags2 = c.Unlimited ? uint32_t(LEVEL2_InfiniteFlight) : 0u;
		for (AActor *owner : {static_cast<AActor *>(Body), Monster})
		{
			auto *power = Give<APowerFlight>(owner, 3);
			// Five tics are more than the count of 3, so a limited flight is sure to end; the loop
			// stops there so that a destroyed item is not ticked.
			for (int tic = 0; tic < 5 && !IsDestroyed(power); ++tic)
				power->Tick();
			EXPECT_EQ(IsDestroyed(power), !c.Lasts);
			if (c.Lasts)
			{
				EXPECT_EQ(power->EffectTics, 3);
				// An endless flight is still carried at this point and would swallow the next one
				// given to the same owner.
				power->Destroy();
			}
		}
	}
	Game.MultiplayerGame = false;
	LevelState.Flags2 = LEVEL2_InfiniteFlight;
	auto *endless = Give<APowerFlight>(Body, 0);
	for (int tic = 0; tic < 5; ++tic)
		endless->Tick();
	EXPECT_FALSE(IsDestroyed(endless)) << "a flight without a countdown never starts one";
	EXPECT_EQ(endless->EffectTics, 0);
}

TEST_F(PowerupMovement, FlightIconAnimatesFromItsFirstFrameAndRestsOnTheLast)
{
	// The registry is global. Registering the cleanup first means that a failed assertion cannot
	// leave the test icons for later tests to find.
	World.State.OnExit([] { V_ClearTextureRegistry(); });
	V_ClearTextureRegistry();
	FRecordingScreen screen;
	World.State.Hold(ScreenFrameBuffer, &screen);
	auto *power = Give<APowerFlight>(Body, 1000);
	EXPECT_FALSE(power->DrawPowerupIcon(10, 20)) << "no \"SPFLY0\", no icon";

	auto *first = new FTestTexture(8, 8);
	// The name is a field of eight bytes, so the text is padded with zeros to fill it exactly.
	memcpy(first->Name, "SPFLY0\0\0", 8);
	first->UseType = USE_Graphic;
	const int firstId = TextureRegistry.Add(first);
	// The icon finds its first frame by name and the others by counting up from that number, so
	// these textures need no name but must follow it directly.
	for (int frame = 1; frame <= APowerFlight::IconRestFrame; ++frame)
		TextureRegistry.Add(new FTestTexture(8, 8));

	struct FCase
	{
		bool Flying;
		uint8_t RestingBefore;
		int32_t Time;  // the animation frame is time / 3 & 15
		int32_t Drawn;
		uint8_t RestingAfter;
	};
	// Moving between animation and rest happens just at frames 0 and 15, which are neighbours in
	// the cycle, so the icon does not jump. Time 15 is frame 5: a stopped flight still animates
	// there, and a resumed one still rests. Time 48 is frame 16 & 15 = 0, where a resumed flight
	// starts to move again.
	const FCase cases[] = {
		{false, 0, 15, 5, 0},  {false, 0, 0, 15, 1},  {false, 0, 45, 15, 1}, {false, 1, 15, 15, 1},
		{true, 1, 15, 15, 1},  {true, 1, 48, 0, 0},   {true, 1, 45, 15, 0},  {true, 0, 21, 7, 0},
		{true, 0, 0, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Time);
		SCOPED_TRACE(c.Flying);
		Body->flagword2 = c.Flying ? Body->flagword2 | AActor::MF2_FLIGHTMODE : Body->flagword2 & ~AActor::MF2_FLIGHTMODE;
		power->IconResting = c.RestingBefore;
		LevelState.HubTime = c.Time;
		screen.Draws.clear();
		EXPECT_TRUE(power->DrawPowerupIcon(10, 20));
		ASSERT_EQ(screen.Draws.size(), 1u);
		EXPECT_EQ(screen.Draws[0].Texture, TextureRegistry[firstId + c.Drawn]);
		EXPECT_TRUE(screen.Draws[0].HasTag(DRAW_HudRules));
		EXPECT_EQ(power->IconResting, c.RestingAfter);
	}

	screen.Draws.clear();
	// The count of 16 falls in the dark phase of the blink. The call still returns true, so the
	// icon keeps its place although nothing is drawn.
	power->EffectTics = 16;
	EXPECT_TRUE(power->DrawPowerupIcon(10, 20)) << "a blinking icon still counts";
	EXPECT_TRUE(screen.Draws.empty());

	// A registry that ends before the frame draws nothing there.
	V_ClearTextureRegistry();
	auto *alone = new FTestTexture(8, 8);
	memcpy(alone->Name, "SPFLY0\0\0", 8);
	alone->UseType = USE_Graphic;
	TextureRegistry.Add(alone);
	power->EffectTics = 1000;
	// Resting without flight asks for frame 15, but this registry holds the first frame alone. The
	// lookup must stop at its end and not read past it.
	power->IconResting = 1;
	Body->flagword2 &= ~AActor::MF2_FLIGHTMODE;
	EXPECT_TRUE(power->DrawPowerupIcon(10, 20));
	EXPECT_TRUE(screen.Draws.empty());
}

// ---- Speed ---------------------------------------------------------------------

TEST_F(PowerupMovement, SpeedFactorsMultiplyAlongTheChain)
{
	EXPECT_EQ(INV_SpeedFactor(Body), FRACUNIT) << "nothing carried";
	for (AActor *owner : {static_cast<AActor *>(Body), Monster})
	{
		// An item that is no speed source counts as a factor of one, so it must not disturb the
		// product.
		Carry<ATestStack>(owner, 1);
		EXPECT_EQ(INV_SpeedFactor(owner), FRACUNIT);
		auto *first = Give<APowerSpeed>(owner, 100);
		EXPECT_EQ(INV_SpeedFactor(owner), 3 * FRACUNIT / 2);
		Give<APowerSpeed>(owner, 100);
		EXPECT_EQ(owner->FindInventory(&APowerSpeed::StaticClass), first);
		EXPECT_EQ(INV_SpeedFactor(owner), 3 * FRACUNIT / 2) << "a repeat merges";
		auto *faster = World.Spawn<APowerSpeed>(0, 0);
		faster->speed = 2 * FRACUNIT;
		// JoinOwner puts the item straight into the chain, where a pickup would merge it. With two
		// sources carried the factors multiply: 1.5 x 2 = 3.
		faster->JoinOwner(owner);
		EXPECT_EQ(INV_SpeedFactor(owner), 3 * FRACUNIT);
		P_DestroyAllInventory(owner);
	}
}

TEST_F(PowerupMovement, SpeedScalesItsPlayersMoves)
{
	// Unit factors in both slots pass the input through unchanged, as the first call confirms, so
	// any later difference comes from the power-up.
	Body->forwardmove[0] = Body->forwardmove[1] = FRACUNIT;
	Body->sidemove[0] = Body->sidemove[1] = FRACUNIT;
	Body->runhealth = 0;
	int32_t forward = 0x1000, side = -0x800;
	Body->ScaleMoveInput(forward, side);
	EXPECT_EQ(forward, 0x1000);
	EXPECT_EQ(side, -0x800);

	auto *power = Give<APowerSpeed>(Body, 100);
	Body->ScaleMoveInput(forward, side);
	// The call scales its arguments in place: 0x1000 x 1.5 is 0x1800, and -0x800 x 1.5 is -0xC00.
	// The last call starts from these results and must leave them as they are.
	EXPECT_EQ(forward, 0x1800);
	EXPECT_EQ(side, -0xC00);
	power->Destroy();
	Body->ScaleMoveInput(forward, side);
	EXPECT_EQ(forward, 0x1800) << "gone with the power-up";
}

TEST_F(PowerupMovement, SpeedLeavesATrailBehindAFastOwner)
{
	struct FCase
	{
		const char *Why;
		bool OnMonster;
		int32_t Time;
		fixed_t MomX, MomY;
		uint32_t PlayerFlags;
		int ConsolePlayer;
		bool FasterAfter;  // another speed source later in the chain
		bool Trail;
		bool Invisible;
	};
	constexpr fixed_t F = FRACUNIT;
	// A trail needs an even level tic and a speed above 12, with 12 itself too slow. The diagonal
	// (10, -6) is truly about 11.7 long, so its trail relies on an approximate distance; the
	// larger part plus half the smaller gives 13. The trail is hidden from a player who looks out
	// of the owner's own eyes.
	const FCase cases[] = {
		{"fast, seen from its own eyes", false, 2, 13 * F, 0, 0, 0, false, true, true},
		{"fast, diagonally", false, 2, 10 * F, -6 * F, 0, 0, false, true, true},
		{"in chase view", false, 2, 13 * F, 0, PLF_CHASECAM, 0, false, true, false},
		{"watched by another player", false, 2, 13 * F, 0, 0, 1, false, true, false},
		{"odd level tic", false, 3, 13 * F, 0, 0, 0, false, false, false},
		{"at the limit", false, 2, 12 * F, 0, 0, 0, false, false, false},
		{"predicted", false, 2, 13 * F, 0, PLF_PREDICTING, 0, false, false, false},
		{"another source draws it", false, 2, 13 * F, 0, 0, 0, true, false, false},
		{"a fast monster", true, 2, 20 * F, 0, 0, 0, false, true, false},
	};
	G_Players[1].viewTarget = Mate;
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Why);
		AActor *owner = c.OnMonster ? Monster : static_cast<AActor *>(Body);
		Player().stateFlags = c.PlayerFlags;
		Game.ConsolePlayerNumber = c.ConsolePlayer;
		LevelState.HubTime = c.Time;
		// This source is given first and so ends up behind the tested one in the chain. The tested
		// item then leaves the trail to it, which keeps two sources from drawing two trails in one
		// tic.
		if (c.FasterAfter)
			Give<APowerSpeed>(owner, 100);
		auto *power = World.Spawn<APowerSpeed>(0, 0);
		power->EffectTics = 100;
		// Joined directly, since a pickup would merge into the source already carried and leave
		// nothing to test at the head.
		power->JoinOwner(owner);
		ASSERT_EQ(owner->invchain, power);
		owner->MomX = c.MomX;
		owner->MomY = c.MomY;
		// Unusual values, so that a field the trail fails to copy cannot match by chance.
		owner->Angle = 0x40000000;
		owner->spriteindex = 7;
		owner->frameindex = 3;
		owner->translation = 0x20005;
		owner->footclip = 10 * F;
		owner->xscale = F / 2;
		owner->yscale = 2 * F;

		power->TickEffect();
		const std::vector<APlayerSpeedTrail *> trails = Trails(owner);
		ASSERT_EQ(trails.size(), c.Trail ? 1u : 0u);
		if (c.Trail)
		{
			const APlayerSpeedTrail *trail = trails[0];
			EXPECT_EQ(trail->target, owner);
			EXPECT_EQ(trail->X, owner->X);
			EXPECT_EQ(trail->Y, owner->Y);
			EXPECT_EQ(trail->Z, owner->Z);
			EXPECT_EQ(trail->Angle, owner->Angle);
			EXPECT_EQ(trail->spriteindex, 7);
			EXPECT_EQ(trail->frameindex, 3);
			EXPECT_EQ(trail->translation, 0x20005u);
			EXPECT_EQ(trail->footclip, 10 * F);
			EXPECT_EQ(trail->xscale, F / 2);
			EXPECT_EQ(trail->yscale, 2 * F);
			EXPECT_EQ((trail->drawflags & RF_Invisible) != 0, c.Invisible);
			// The next row counts the trails in the same sector and would otherwise find this one.
			trails[0]->Destroy();
		}
		P_DestroyAllInventory(owner);
	}
}

// ---- Targeter ------------------------------------------------------------------

TEST_F(PowerupMovement, TargeterLayersCloseInWithAccuracyAndBlinkAtTheEnd)
{
	struct FCase
	{
		int16_t Accuracy;
		int32_t LeftX, RightX;
	};
	// Each side mark stands 100 units from the centre at accuracy 0 and one unit nearer for each
	// point. At 40 that is 157 - 60 = 97 and 157 + 60 = 217; at 100 all three meet at 157.
	const FCase cases[] = {{0, 57, 257}, {100, 157, 157}, {40, 97, 217}};
	FPlayer &player = Player();
	const auto state = [&player](int32_t layer) { return player.weaponLayers[layer].state; };
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Accuracy);
		player.accuracy = c.Accuracy;
		auto *power = Give<APowerTargeter>(Body, 1000);
		EXPECT_EQ(state(2), TargeterState(APowerTargeter::S_Centre));
		EXPECT_EQ(state(3), TargeterState(APowerTargeter::S_Left));
		EXPECT_EQ(state(4), TargeterState(APowerTargeter::S_Right));
		EXPECT_EQ(player.weaponLayers[2].offsetX, 157 * FRACUNIT);
		EXPECT_EQ(player.weaponLayers[2].offsetY, 97 * FRACUNIT);
		EXPECT_EQ(player.weaponLayers[3].offsetX, c.LeftX * FRACUNIT);
		EXPECT_EQ(player.weaponLayers[4].offsetX, c.RightX * FRACUNIT);
		for (int32_t layer : {3, 4})
			EXPECT_EQ(player.weaponLayers[layer].offsetY, 97 * FRACUNIT);
		power->Destroy();
		for (int32_t layer : {2, 3, 4})
			EXPECT_EQ(state(layer), nullptr);
	}

	player.accuracy = 0;
	auto *power = Give<APowerTargeter>(Body, 1000);
	// The accuracy changes after the start has already placed the marks, so the new positions can
	// only come from TickEffect.
	player.accuracy = 100;
	power->TickEffect();
	EXPECT_EQ(player.weaponLayers[3].offsetX, 157 * FRACUNIT) << "the sides follow the accuracy";
	EXPECT_EQ(player.weaponLayers[4].offsetX, 157 * FRACUNIT);

	struct FBlink
	{
		int32_t Tics;
		bool Left, Right;
	};
	// 174 has bit 32 set, 144 bit 16 only, 128 neither, 175 is too early.
	const FBlink blinks[] = {{175, true, true}, {174, true, false}, {144, false, true}, {128, false, true},
	                         {160, true, false}};
	for (const FBlink &b : blinks)
	{
		power->EffectTics = b.Tics;
		power->TickEffect();
		EXPECT_EQ(state(3), b.Left ? TargeterState(APowerTargeter::S_Left) : nullptr) << b.Tics;
		EXPECT_EQ(state(4), b.Right ? TargeterState(APowerTargeter::S_Right) : nullptr) << b.Tics;
		EXPECT_EQ(state(2), TargeterState(APowerTargeter::S_Centre)) << b.Tics;
	}

	for (int32_t layer : {2, 3, 4})
		P_SetWeaponSprite(&player, layer, nullptr);
	// The count is still 160 here, which hides the right mark on a tic, yet the return after
	// travel shows all three layers again.
	power->AfterTravel();
	EXPECT_EQ(state(2), TargeterState(APowerTargeter::S_Centre)) << "a new level shows it again";
	EXPECT_EQ(state(4), TargeterState(APowerTargeter::S_Right));
}

TEST_F(PowerupMovement, TargeterOnAMonsterTouchesNoLayers)
{
	FPlayer &stray = StrayRecord();
	auto *power = Give<APowerTargeter>(Monster, 100);
	power->TickEffect();
	power->AfterTravel();
	for (const FPlayerSprite &layer : stray.weaponLayers)
	{
		EXPECT_EQ(layer.state, nullptr);
		EXPECT_EQ(layer.offsetX, 0);
	}
	power->Destroy();
}

// ---- Time freezer --------------------------------------------------------------

TEST_F(PowerupMovement, TimeFreezerThawsMoreOftenInItsLastTics)
{
	struct FStretch
	{
		int32_t From, To;
		int Thawed;
	};
	// One tic in 16, then 8, 4 and 2.
	const FStretch stretches[] = {{129, 1000, 0}, {97, 128, 2}, {65, 96, 4}, {33, 64, 8}, {1, 32, 16}};
	for (const FStretch &s : stretches)
	{
		int thawed = 0;
		for (int32_t tics = s.From; tics <= s.To; ++tics)
			thawed += !APowerTimeFreezer::FreezesAt(tics);
		EXPECT_EQ(thawed, s.Thawed) << s.From << ".." << s.To;
	}
	for (int32_t tics : {127, 111, 95, 71, 63, 35, 31, 1})
		EXPECT_FALSE(APowerTimeFreezer::FreezesAt(tics)) << tics;
	for (int32_t tics : {128, 126, 96, 88, 64, 62, 32, 2, 0})
		EXPECT_TRUE(APowerTimeFreezer::FreezesAt(tics)) << tics;

	auto *power = Give<APowerTimeFreezer>(Body, 420);
	struct FCase
	{
		int32_t Time;
		int32_t Tics;
		bool FrozenBefore;
		bool FrozenAfter;
	};
	// Odd level tics leave the flag as it is.
	const FCase cases[] = {
		{10, 300, false, true}, {10, 127, true, false}, {11, 126, false, false}, {12, 126, false, true},
		{13, 31, true, true},   {14, 31, true, false},  {14, 2, false, true},
	};
	for (const FCase &c : cases)
	{
		LevelState.HubTime = c.Time;
		power->EffectTics = c.Tics;
		LevelState.Flags2 = c.FrozenBefore ? uint32_t(LEVEL2_TimeFreeze) : 0u;
		power->TickEffect();
		EXPECT_EQ((LevelState.Flags2 & LEVEL2_TimeFreeze) != 0, c.FrozenAfter) << c.Time << " " << c.Tics;
	}
}

TEST_F(PowerupMovement, TimeFreezerStopsTheWorldButForItsTakerAndTeammates)
{
	struct FCase
	{
		const char *Why;
		int32_t Deathmatch;
		int32_t Time;
		int32_t Tics;
		int32_t TicsAfterStart;
		bool FrozenAtOnce;
		bool MateMoves;
	};
	// Thawing counts are odd, and the flag is updated on even level tics, so the two must line up
	// or the world would never thaw. The start therefore adds one or two: 420 becomes 421 at tic
	// 100 but 422 at tic 101, which has dropped to 421 by tic 102.
	const FCase cases[] = {
		{"even level tic", 0, 100, 420, 421, true, true},
		{"odd level tic", 0, 101, 420, 422, false, true},
		{"odd count, odd tic", 0, 101, 421, 422, false, true},
		{"deathmatch without teams", 1, 100, 420, 421, true, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Why);
		deathmatch = c.Deathmatch;
		LevelState.HubTime = c.Time;
		LevelState.Flags2 = 0;
		AudioCalls.clear();
		auto *power = Give<APowerTimeFreezer>(Body, c.Tics);
		EXPECT_EQ(power->EffectTics, c.TicsAfterStart);
		EXPECT_EQ((LevelState.Flags2 & LEVEL2_TimeFreeze) != 0, c.FrozenAtOnce);
		EXPECT_NE(Player().stateFlags & PLF_TIMEFREEZE, 0u);
		EXPECT_EQ((G_Players[1].stateFlags & PLF_TIMEFREEZE) != 0, c.MateMoves);
		EXPECT_EQ(AudioCalls, std::vector<std::string>{"pause"});

		// A start on an odd level tic has not frozen the world yet, so the flag is set by hand to
		// give the stop something to lift in every row.
		LevelState.Flags2 |= LEVEL2_TimeFreeze;
		power->Destroy();
		EXPECT_EQ(LevelState.Flags2 & LEVEL2_TimeFreeze, 0u);
		EXPECT_EQ(Player().stateFlags & PLF_TIMEFREEZE, 0u);
		EXPECT_EQ(G_Players[1].stateFlags & PLF_TIMEFREEZE, 0u);
		EXPECT_EQ(AudioCalls, (std::vector<std::string>{"pause", "resume"}));
	}
}

// A monster's freezer has no player to exempt: it would stop every player
// until it ran out, and its end would lift a player's own freeze.
TEST_F(PowerupMovement, TimeFreezerOnAMonsterFreezesNothing)
{
	FPlayer &stray = StrayRecord();
	LevelState.HubTime = 100;
	auto *power = Give<APowerTimeFreezer>(Monster, 420);
	// The count is not even adjusted to the level time, which shows that the start does nothing at
	// all for an owner without a player.
	EXPECT_EQ(power->EffectTics, 420);
	EXPECT_EQ(LevelState.Flags2 & LEVEL2_TimeFreeze, 0u);
	power->TickEffect();
	EXPECT_EQ(LevelState.Flags2 & LEVEL2_TimeFreeze, 0u);

	LevelState.Flags2 = LEVEL2_TimeFreeze;  // a player's freeze
	power->Destroy();
	EXPECT_NE(LevelState.Flags2 & LEVEL2_TimeFreeze, 0u);
	EXPECT_EQ(stray.stateFlags, 0u);
	EXPECT_EQ(Player().stateFlags & PLF_TIMEFREEZE, 0u);
	EXPECT_TRUE(AudioCalls.empty());
}
