// Power-ups and their givers: the countdown and its end, durations as they
// run, repeated pickups, the blinking of the closing tics, what a giver
// does when its power-up is refused or it has none to give, the archive form
// and the fading speed trail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_powerup.h"
#include "play/actors/p_player.h"
#include "render/r_blendstyle.h"
#include "sound/s_soundtable.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/objects/inventory/inventory_support.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/testtexture.h"
#include "video/v_picture.h"
#include "video/v_video.h"

// Notes each start and stop of its effect with the owner it saw.
class APowerTestGlow : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerTestGlow, APowerup)
public:
	// The owner is noted at the time of the call, since the power-up may have left the chain by
	// the time a test looks.
	struct FCall
	{
		bool Start;
		AActor *Owner;
	};
	// Shared by all glows, so a start on any second glow shows up in the count as well.
	static inline std::vector<FCall> Calls;
	void StartEffect() override { Calls.push_back({true, Owner}); }
	void StopEffect() override { Calls.push_back({false, Owner}); }
};
// A second kind, for the chain walk of a merge.
class APowerTestHaze : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerTestHaze, APowerup)
};
class ATestGlowGiver : public APowerupGiver
{
	DECLARE_OBJECT_CLASS(ATestGlowGiver, APowerupGiver)
};
DEFINE_OBJECT_CLASS(APowerTestGlow)
DEFINE_OBJECT_CLASS(APowerTestHaze)
DEFINE_OBJECT_CLASS(ATestGlowGiver)

namespace
{
// Differs from the giver's 700, so a test can tell whose duration a power-up ended up with.
constexpr int32_t GlowTics = 300;
constexpr uint32_t GlowColor = 0x40FF8000;
// Not a colour to blend: a power-up with this value sets the player's fixed colormap to
// GoldColormap, and its ScreenBlend is 0.
constexpr uint32_t GoldMarker = 0x009ABCDE;
constexpr int32_t GoldColormap = 33;

void GlowDefaults()
{
	SetDefaultInt(DP_PowerupDuration, GlowTics);
	SetDefaultInt(DP_PowerupColor, int32_t(GlowColor));
}

void HazeDefaults()
{
	SetDefaultInt(DP_PowerupDuration, 50);
}

// The type is given by name, without the leading A of the C++ class, and ends up as a class
// pointer in the defaults.
void GlowGiverDefaults()
{
	SetDefaultString(DP_PowerupGiverType, "PowerTestGlow");
	SetDefaultInt(DP_PowerupDuration, 700);
	SetDefaultInt(DP_PowerupColor, int32_t(GoldMarker));
}

FActorClassInfo GlowInfo = TestClassInfo(APowerTestGlow::StaticClass, GlowDefaults);
FActorClassInfo HazeInfo = TestClassInfo(APowerTestHaze::StaticClass, HazeDefaults);
FActorClassInfo GlowGiverInfo = TestClassInfo(ATestGlowGiver::StaticClass, GlowGiverDefaults);

bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// Every test gets a world in the second game with the power-up classes ready and the call list
// held.
class Powerups : public InventoryWorld
{
protected:
	Powerups()
	{
		// The second game, whose giver stack differs from the others.
		World.State.Hold(APowerTestGlow::Calls);
		// Set before the classes are put to use, because the giver's default maximum of 16 depends
		// on the game.
		GameProfile.GameType = GAME_Morvane;
		// Base classes stand before the classes derived from them, and the glow before the giver
		// that names it.
		for (FActorClassInfo *info : {&APowerupClassInfo, &APowerupGiverClassInfo, &APlayerSpeedTrailClassInfo,
		                              &GlowInfo, &HazeInfo, &GlowGiverInfo})
			World.UseClass(*info);
	}

	// A new power-up of the class offered to the body, as a giver offers it.
	template <class T> T *Offer(int32_t tics)
	{
		// The duration is set before the pickup, which turns it into the one that runs: -5 comes
		// out as 5. A refused power-up is returned all the same, without an owner.
		T *power = World.Spawn<T>(0, 0);
		power->EffectTics = tics;
		power->PickUpBy(Body);
		return power;
	}
	// A giver of the class carried by the body.
	template <class T> T *CarryGiver()
	{
		return Carry<T>(Body, 1);
	}
	// The cast relies on the lookup being by this very class; with no glow carried the result is
	// null.
	APowerTestGlow *CarriedGlow() { return static_cast<APowerTestGlow *>(Body->FindInventory(&APowerTestGlow::StaticClass)); }
};
}  // namespace

TEST_F(Powerups, TheCountdownEndsTheEffectOnTheOwnerOnce)
{
	APowerTestGlow *power = Offer<APowerTestGlow>(3);
	ASSERT_EQ(CarriedGlow(), power);
	ASSERT_EQ(APowerTestGlow::Calls.size(), 1u);
	EXPECT_TRUE(APowerTestGlow::Calls[0].Start);
	EXPECT_EQ(APowerTestGlow::Calls[0].Owner, Body) << "the effect starts on the toucher";
	EXPECT_EQ(power->Owner, Body) << "and the pickup joins it to the toucher's chain";

	// Of 3 tics two are used up here, leaving 1; the next tic reaches 0 and destroys the power-up.
	power->Tick();
	power->Tick();
	EXPECT_EQ(power->EffectTics, 1);
	EXPECT_FALSE(IsDestroyed(power));
	power->Tick();
	EXPECT_TRUE(IsDestroyed(power));
	EXPECT_EQ(CarriedGlow(), nullptr);
	power->Destroy();
	ASSERT_EQ(APowerTestGlow::Calls.size(), 2u) << "a second destroy stops nothing";
	EXPECT_FALSE(APowerTestGlow::Calls[1].Start);
	// The stop still saw its owner, so the effect ends before the power-up is taken off the body.
	EXPECT_EQ(APowerTestGlow::Calls[1].Owner, Body);
}

TEST_F(Powerups, AnUnownedPowerupGoesWithoutStoppingAnything)
{
	APowerTestGlow *power = World.Spawn<APowerTestGlow>(0, 0);
	// One tic left, so a single Tick ends it.
	power->EffectTics = 1;
	power->Tick();
	EXPECT_TRUE(IsDestroyed(power));
	EXPECT_TRUE(APowerTestGlow::Calls.empty()) << "it never started, and it has no owner to stop on";
}

// The duration runs for its absolute value; 0 never counts down.
TEST_F(Powerups, DurationsRunAsTheyAreTaken)
{
	// INT32_MIN has no positive counterpart in 32 bits and becomes INT32_MAX, one less than its
	// true absolute value.
	struct FCase
	{
		int32_t Given, Runs;
	} const cases[] = {{300, 300}, {-5, 5}, {INT32_MIN, INT32_MAX}, {0, 0}};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Given);
		APowerTestGlow *power = Offer<APowerTestGlow>(c.Given);
		EXPECT_EQ(power->EffectTics, c.Runs);
		power->Tick();
		EXPECT_EQ(power->EffectTics, c.Runs == 0 ? 0 : c.Runs - 1);
		EXPECT_FALSE(IsDestroyed(power));
		// Otherwise the next offer would meet a carried glow and count as a repeat.
		P_DestroyAllInventory(Body);
	}
}

// A repeat is taken only in the last 128 tics or with ALWAYSPICKUP, and its
// duration counts by absolute value.
TEST_F(Powerups, ARepeatIsTakenOnlyNearTheEnd)
{
	// 129 tics left refuse and 128 accept. When a repeat is taken, the longer duration wins and
	// brings its colour along: 100 left and 300 offered give 300 in the new colour, 100 left and
	// 50 offered keep 100 and the old one. An offer of 0 is taken even with 200 left, but changes
	// neither.
	struct FCase
	{
		int32_t Left, Offered;
		uint32_t Flags;
		bool Taken;
		int32_t LeftAfter;
		uint32_t ColorAfter;
	} const cases[] = {
		{200, 300, 0, false, 200, GlowColor},
		{129, 300, 0, false, 129, GlowColor},
		{128, 300, 0, true, 300, 0x80000080},
		{100, 300, 0, true, 300, 0x80000080},
		{200, 300, AInventory::ALWAYSPICKUP, true, 300, 0x80000080},
		{100, 50, 0, true, 100, GlowColor},
		{100, -300, 0, true, 300, 0x80000080},
		{100, INT32_MIN, 0, true, INT32_MAX, 0x80000080},
		{200, 0, 0, true, 200, GlowColor},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Left << " left, " << c.Offered << " offered");
		Offer<APowerTestHaze>(50);
		APowerTestGlow *carried = Offer<APowerTestGlow>(c.Left);
		Carry<ATestStack>(Body, 1);  // the merge walks past other items
		// Drops the start noted for the carried glow, so anything found later comes from the
		// repeat.
		APowerTestGlow::Calls.clear();
		APowerTestGlow *offered = World.Spawn<APowerTestGlow>(0, 0);
		offered->EffectTics = c.Offered;
		// Unlike the class's own colour, to show whether the merge took it over.
		offered->BlendColor = 0x80000080;
		offered->ItemFlags |= c.Flags;
		EXPECT_EQ(offered->PickUpBy(Body), c.Taken);
		EXPECT_EQ(CarriedGlow(), carried) << "the repeat never joins the chain";
		EXPECT_EQ(carried->EffectTics, c.LeftAfter);
		EXPECT_EQ(carried->BlendColor, c.ColorAfter);
		EXPECT_TRUE(APowerTestGlow::Calls.empty()) << "a merge starts no second effect";
		P_DestroyAllInventory(Body);
		// It never joined the body's chain, so clearing the inventory does not reach it.
		offered->Destroy();
	}
}

// Tics above 128 show everything; below, blend and colormap show in the tics
// with 8 set and the icon hides in those with 16 set.
TEST_F(Powerups, TheClosingTicsBlink)
{
	// 120 is 64+32+16+8: 8 is set, so the blend shows, and 16 is set, so the icon hides. In 119
	// the 8 is gone and neither shows; 104 is 64+32+8 and shows both. 128 has neither bit, so the
	// blend is off and the icon on.
	struct FCase
	{
		int32_t Tics;
		bool Blend, Icon;
	} const cases[] = {
		{129, true, true}, {128, false, true}, {127, true, false}, {120, true, false}, {119, false, false},
		{104, true, true}, {103, false, true}, {24, true, false}, {16, false, false}, {8, true, true},
		{7, false, true}, {1, false, true},
	};
	APowerTestGlow *power = Offer<APowerTestGlow>(GlowTics);
	FPlayer &player = G_Players[0];
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Tics);
		power->EffectTics = c.Tics;
		power->BlendColor = GlowColor;
		EXPECT_EQ(power->ScreenBlend(), c.Blend ? GlowColor : 0u);
		EXPECT_EQ(power->IconShown(), c.Icon);

		power->BlendColor = GoldMarker;
		EXPECT_EQ(power->ScreenBlend(), 0u) << "a marker is no blend";
		// Three starting values cover the colormap. Its own 33 is kept in a shown tic and cleared
		// to 0 in a hidden one; 0 becomes 33 only when shown; a foreign 32 is replaced when shown
		// but left alone when hidden.
		player.fixedLightmap = GoldColormap;
		power->TickEffect();
		EXPECT_EQ(player.fixedLightmap, c.Blend ? GoldColormap : 0);
		player.fixedLightmap = 0;
		power->TickEffect();
		EXPECT_EQ(player.fixedLightmap, c.Blend ? GoldColormap : 0);
		player.fixedLightmap = 32;
		power->TickEffect();
		EXPECT_EQ(player.fixedLightmap, c.Blend ? GoldColormap : 32) << "another colormap is not taken back";
	}

	// Tic 129 always shows and adds 1. Of the tics 128 to 1, 64 have the 8 set and 64 have the 16
	// clear, so both sums come to 65.
	int blendTics = 0, iconTics = 0;
	for (int32_t tics = 129; tics >= 1; --tics)
	{
		power->EffectTics = tics;
		blendTics += power->BlendShown();
		iconTics += power->IconShown();
	}
	EXPECT_EQ(blendTics, 65) << "half of the last 128 tics blink off";
	EXPECT_EQ(iconTics, 65);

	// Without a countdown or without a player nothing changes the colormap.
	for (int32_t tics : {0, -1})
	{
		// The power-up still has the gold marker from the loop above, so only the missing
		// countdown keeps the colormap at 0.
		power->EffectTics = tics;
		player.fixedLightmap = 0;
		power->TickEffect();
		EXPECT_EQ(player.fixedLightmap, 0) << tics;
	}
	// 500 tics would show the effect, which leaves the missing player as the reason nothing
	// happens.
	power->EffectTics = 500;
	Body->playerrecord = nullptr;
	power->TickEffect();
	EXPECT_EQ(player.fixedLightmap, 0);
	// Gives the body its player back before the fixture takes the world down.
	Body->playerrecord = &G_Players[0];
}

TEST_F(Powerups, TheIconDrawsUnderTheHudRules)
{
	// Registered before any texture is added, so the registry is emptied even when an assertion
	// ends the test early.
	World.State.OnExit([] { V_ClearTextureRegistry(); });
	V_ClearTextureRegistry();
	// Takes the first number, so the icon gets a later one.
	TextureRegistry.Add(new FTestTexture(8, 8));
	const int icon = TextureRegistry.Add(new FTestTexture(16, 16));
	FRecordingScreen screen;
	World.State.Hold(ScreenFrameBuffer, &screen);

	APowerTestGlow *power = Offer<APowerTestGlow>(GlowTics);
	EXPECT_FALSE(power->DrawPowerupIcon(10, 20)) << "no icon";
	power->Icon = icon;
	EXPECT_TRUE(power->DrawPowerupIcon(-30, 20));
	ASSERT_EQ(screen.Draws.size(), 1u);
	const FRecordedDraw &draw = screen.Draws[0];
	EXPECT_EQ(draw.Texture, TextureRegistry[icon]);
	EXPECT_EQ(draw.X, -30);
	EXPECT_EQ(draw.Y, 20);
	EXPECT_TRUE(draw.HasTag(DRAW_HudRules));
	// The fallback of -1 differs from the expected 0, so a missing tag cannot pass.
	EXPECT_EQ(draw.TagValue(DRAW_HudRules, -1), 0);

	// 16 has its own bit set and 8 clear, a tic in which the icon hides. The call still returns
	// true, but the number of recorded draws stays at 1.
	power->EffectTics = 16;
	EXPECT_TRUE(power->DrawPowerupIcon(10, 20)) << "a blinking icon still counts as drawn";
	EXPECT_EQ(screen.Draws.size(), 1u);
}

TEST_F(Powerups, PowerupsCannotBeThrownAndEndWithTheirOwner)
{
	APowerTestGlow *glow = Offer<APowerTestGlow>(GlowTics);
	APowerTestHaze *haze = Offer<APowerTestHaze>(40);
	ATestStack *stack = Carry<ATestStack>(Body, 1);
	// A refused throw returns null and leaves the item with its owner.
	EXPECT_EQ(Body->DropInventory(glow), nullptr);
	EXPECT_EQ(glow->Owner, Body);

	Body->Die(nullptr, nullptr);
	ASSERT_FALSE(IsDestroyed(Body)) << "the body stays, so its chain is not what went";
	EXPECT_TRUE(IsDestroyed(glow));
	EXPECT_TRUE(IsDestroyed(haze));
	EXPECT_EQ(Body->invchain, stack) << "other items stay with the body";
	// One start and one stop, both from the glow; the haze notes nothing.
	ASSERT_EQ(APowerTestGlow::Calls.size(), 2u);
	EXPECT_FALSE(APowerTestGlow::Calls[1].Start);
	EXPECT_EQ(APowerTestGlow::Calls[1].Owner, Body);
}

TEST_F(Powerups, AGiverHandsOverItsPowerupWithItsOwnSettings)
{
	ATestGlowGiver *giver = CarryGiver<ATestGlowGiver>();
	giver->Mode = FNameRef("Ghost");
	giver->ItemFlags |= AInventory::ALWAYSPICKUP;
	// The giver's 700 tics, marker, mode and flag all replace what the glow's class would have
	// set.
	EXPECT_TRUE(Body->UseInventory(giver));
	EXPECT_TRUE(IsDestroyed(giver)) << "used up";
	APowerTestGlow *power = CarriedGlow();
	ASSERT_NE(power, nullptr);
	EXPECT_EQ(power->EffectTics, 700);
	EXPECT_EQ(power->BlendColor, GoldMarker);
	EXPECT_STREQ(power->Mode.GetText(), "Ghost");
	EXPECT_NE(power->ItemFlags & AInventory::ALWAYSPICKUP, 0u);
	// The carried glow has 700 tics left, so without this the next giver, which lacks
	// ALWAYSPICKUP, would be refused.
	P_DestroyAllInventory(Body);

	// Zero settings keep the power-up class's own.
	giver = CarryGiver<ATestGlowGiver>();
	giver->EffectTics = 0;
	giver->BlendColor = 0;
	EXPECT_TRUE(Body->UseInventory(giver));
	power = CarriedGlow();
	ASSERT_NE(power, nullptr);
	EXPECT_EQ(power->EffectTics, GlowTics);
	EXPECT_EQ(power->BlendColor, GlowColor);
	EXPECT_EQ(power->Mode.GetIndex(), 0);
	EXPECT_EQ(power->ItemFlags & AInventory::ALWAYSPICKUP, 0u);
}

TEST_F(Powerups, ARefusedOrTypelessGiverStays)
{
	Offer<APowerTestGlow>(200);
	ATestGlowGiver *giver = CarryGiver<ATestGlowGiver>();
	// More than one, so that a use wrongly charged would show as 2 while the giver still exists.
	giver->Amount = 3;
	EXPECT_FALSE(Body->UseInventory(giver)) << "the carried one has more than 128 tics left";
	EXPECT_FALSE(IsDestroyed(giver));
	EXPECT_EQ(giver->Amount, 3);
	EXPECT_EQ(CarriedGlow()->EffectTics, 200);

	// The refused power-up goes with the next tic of the world.
	std::vector<APowerTestGlow *> glows;
	// The refused glow is in no inventory, so it has to be looked up among the thinkers.
	FThinkerWalker walker(&APowerTestGlow::StaticClass, MAX_STATNUM + 1);
	while (DThinker *thinker = walker.Next())
		glows.push_back(static_cast<APowerTestGlow *>(thinker));
	ASSERT_EQ(glows.size(), 2u);
	// The walker's order is not relied on: whichever of the two is not carried is the refused one.
	APowerTestGlow *refused = glows[0] == CarriedGlow() ? glows[1] : glows[0];
	EXPECT_EQ(refused->Owner, nullptr);
	// A single tic ends it, although the giver's duration is 700.
	refused->Tick();
	EXPECT_TRUE(IsDestroyed(refused));

	// No type, a type that is no power-up, a power-up class without a record.
	const FObjectClass *const types[] = {nullptr, &ATestStack::StaticClass, &APowerWeaponLevel2::StaticClass};
	for (const FObjectClass *type : types)
	{
		SCOPED_TRACE(type != nullptr ? type->TypeName.GetText() : "none");
		APowerupGiver *plain = Carry<APowerupGiver>(Body, 1);
		plain->PowerupType = type;
		EXPECT_FALSE(Body->UseInventory(plain));
		EXPECT_FALSE(IsDestroyed(plain));
	}
}

TEST_F(Powerups, NumberedDefaultsWriteByMeaning)
{
	// The class's defaults are a block laid out like an object, so they can be read through a
	// pointer of the class without spawning one.
	auto *giver = reinterpret_cast<const APowerupGiver *>(ATestGlowGiver::StaticClass.Defaults);
	EXPECT_EQ(giver->PowerupType, &APowerTestGlow::StaticClass);
	EXPECT_EQ(giver->EffectTics, 700);
	EXPECT_EQ(giver->BlendColor, GoldMarker);
	EXPECT_EQ(giver->MaxAmount, 16) << "the second game's stack";
	// Compared as a whole, so an extra flag fails as well as a missing one.
	EXPECT_EQ(giver->ItemFlags, AInventory::INVBAR | AInventory::FANCYPICKUPSOUND);
	auto *glow = reinterpret_cast<const APowerup *>(APowerTestGlow::StaticClass.Defaults);
	EXPECT_EQ(glow->EffectTics, GlowTics);
	EXPECT_EQ(glow->BlendColor, GlowColor);
}

namespace
{
// Whether the colour's bytes appear alpha first.
bool HoldsColorBytes(const FBytes &bytes, uint32_t color)
{
	// Shifting gives the same order on any machine: 0x4A3B2C1D becomes 4A 3B 2C 1D. The search
	// accepts it anywhere in the archive, so it checks the byte order and not the position.
	const FBytes want = {uint8_t(color >> 24), uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)};
	return std::search(bytes.begin(), bytes.end(), want.begin(), want.end()) != bytes.end();
}
}  // namespace

TEST_F(Powerups, BothClassesComeBackFromTheArchive)
{
	World.State.OnExit([] { S_ClearSoundData(); });
	// The pickup already turns this into 1234, which is what the archive returns. The giver's -60
	// below is not a running duration and comes back with its sign.
	APowerTestGlow *power = Offer<APowerTestGlow>(-1234);
	// Four different bytes, so that a swapped order cannot match by accident.
	power->BlendColor = 0x4A3B2C1D;
	power->Mode = FNameRef("Reflective");
	const FBytes powerBytes = ArchivedItem(power);
	EXPECT_TRUE(HoldsColorBytes(powerBytes, 0x4A3B2C1D));

	ATestGlowGiver *giver = CarryGiver<ATestGlowGiver>();
	giver->EffectTics = -60;
	giver->BlendColor = 0x5E6F7081;
	giver->Mode = FNameRef("Ghost");
	const FBytes giverBytes = ArchivedItem(giver);
	EXPECT_TRUE(HoldsColorBytes(giverBytes, 0x5E6F7081));
	// Empties the list before reading, so that a start made by loading would be seen.
	APowerTestGlow::Calls.clear();

	auto *readPower = ItemReadBack<APowerTestGlow>(powerBytes);
	ASSERT_NE(readPower, nullptr);
	EXPECT_EQ(readPower->EffectTics, 1234);
	EXPECT_EQ(readPower->BlendColor, 0x4A3B2C1Du);
	EXPECT_STREQ(readPower->Mode.GetText(), "Reflective");
	ASSERT_NE(readPower->Owner, nullptr);
	EXPECT_TRUE(APowerTestGlow::Calls.empty()) << "a loaded effect is not started again";

	auto *readGiver = ItemReadBack<ATestGlowGiver>(giverBytes);
	ASSERT_NE(readGiver, nullptr);
	EXPECT_EQ(readGiver->PowerupType, &APowerTestGlow::StaticClass);
	EXPECT_EQ(readGiver->EffectTics, -60);
	EXPECT_EQ(readGiver->BlendColor, 0x5E6F7081u);
	EXPECT_STREQ(readGiver->Mode.GetText(), "Ghost");

	// A giver without a type must also survive the round trip, coming back as null and not as an
	// error.
	giver->PowerupType = nullptr;
	auto *typeless = ItemReadBack<ATestGlowGiver>(ArchivedItem(giver));
	ASSERT_NE(typeless, nullptr);
	EXPECT_EQ(typeless->PowerupType, nullptr);
}

TEST_F(Powerups, AGiverOfSomethingElseRefusesTheSavegame)
{
	ATestGlowGiver *giver = CarryGiver<ATestGlowGiver>();
	// Writing such a giver succeeds; it is the reading that raises the error.
	giver->PowerupType = &ATestStack::StaticClass;
	const FBytes bytes = ArchivedItem(giver);
	FArchiveReader reader(bytes);
	const std::string message = RaisedMessage([&] {
		DObject *object = nullptr;
		reader->ArchiveObjectRef(object, &AInventory::StaticClass);
	});
	// The error cut the read short, so the objects it had already made are destroyed here.
	reader->DestroyObjectsRead();
	// The message has to name both the giver and the class it wrongly gives.
	EXPECT_NE(message.find("TestGlowGiver"), std::string::npos) << message;
	EXPECT_NE(message.find("TestStack"), std::string::npos) << message;
}

TEST_F(Powerups, TheSpeedTrailFadesOut)
{
	auto *trail = World.Spawn<APlayerSpeedTrail>(100, 100);
	EXPECT_EQ(trail->alpha, 0x9999);
	EXPECT_EQ(trail->renderstyle, STYLE_Translucent);
	EXPECT_NE(trail->flagword1 & AActor::MF_NOGRAVITY, 0u);
	EXPECT_NE(trail->flagword1 & AActor::MF_NOBLOCKMAP, 0u);
	const fixed_t x = trail->X, z = trail->Z;
	// Without momentum, an unchanged position would prove nothing.
	trail->MomX = 5 * FRACUNIT;
	int tics = 0;
	// The bound of 20 turns a trail that never fades into a failed check instead of an endless
	// loop.
	while (!IsDestroyed(trail) && tics < 20)
	{
		trail->Tick();
		++tics;
	}
	EXPECT_EQ(tics, 9) << "eight fading tics from 0x9999, gone in the ninth";
	// 0x9999 is 39321 and 0x1333 is 4915, so eight steps take off 39320 and leave 1. The ninth tic
	// cannot take another step and destroys the trail, with its alpha still at 1.
	EXPECT_EQ(trail->alpha, 0x9999 - 8 * 0x1333);
	EXPECT_EQ(trail->X, x) << "an after-image does not move";
	EXPECT_EQ(trail->Z, z);
}
