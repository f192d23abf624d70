// The power-up kinds: what each does to a player and to a monster that
// carries it, the strength blend, the damage hooks with their saturation,
// and the player flags of the flag kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "game/g_level.h"
#include "objects/inventory/a_powerupkinds.h"
#include "play/actors/p_player.h"
#include "render/r_blendstyle.h"
#include "sound/namemap.h"
#include "tests/objects/inventory/inventory_support.h"

// A protection whose class halves fire only.
class APowerTestFireShield : public APowerProtection
{
	DECLARE_OBJECT_CLASS(APowerTestFireShield, APowerProtection)
};
// A damage kind whose class scales every other type by a tiny factor.
class APowerTestWeakDamage : public APowerDamage
{
	DECLARE_OBJECT_CLASS(APowerTestWeakDamage, APowerDamage)
};
DEFINE_OBJECT_CLASS(APowerTestFireShield)
DEFINE_OBJECT_CLASS(APowerTestWeakDamage)

namespace
{
FActorClassInfo FireShieldInfo = TestClassInfo(APowerTestFireShield::StaticClass, nullptr);
FActorClassInfo WeakDamageInfo = TestClassInfo(APowerTestWeakDamage::StaticClass, nullptr);

// Reads the mark that destruction leaves on the object. The tests ask through a pointer they
// already hold, so the object must still be in memory when the question comes.
bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// Registers the power-up classes in the inventory world and holds the steps the tests share. Body
// belongs to player record 0 and Monster to no player, so running both through one table shows
// which effects need a player.
class PowerupKinds : public InventoryWorld
{
protected:
	PowerupKinds()
	{
		// The tests move the level clock by hand, so the level state is kept first and put back
		// when the world goes.
		World.State.Keep(LevelState);
		for (FActorClassInfo *info :
		     {&APowerupClassInfo, &APowerStrengthClassInfo, &APowerIronFeetClassInfo, &APowerMaskClassInfo,
		      &APowerLightAmpClassInfo, &APowerMinotaurClassInfo, &APowerScannerClassInfo,
		      &APowerFrightenerClassInfo, &APowerDrainClassInfo, &APowerRegenerationClassInfo,
		      &APowerHighJumpClassInfo, &APowerDamageClassInfo, &APowerProtectionClassInfo, &FireShieldInfo,
		      &WeakDamageInfo, &APowerInvulnerableClassInfo})
			World.UseClass(*info);
		// The table names fire alone. Any other type finds no entry and falls back to the quarter
		// that a protection applies by default, so 8 points of slime become 2.
		SetFactors(FireShieldInfo, {{NAME_Fire, FRACUNIT / 2}});
		// The entry under NAME_None serves the types without one of their own. A factor of 1 is
		// 1/65536 in fixed point, so an ordinary hit scales to 0 before the minimum applies.
		SetFactors(WeakDamageInfo, {{NAME_None, 1}});
		Player().stateFlags = 0;
		Player().fixedLightmap = 0;
	}

	// Gives a class info a new factor table for the length of one test. The infos are globals that
	// outlive the fixture, so a table left in place would leak into the next test.
	void SetFactors(FActorClassInfo &info, std::vector<std::pair<EPredefinedName, fixed_t>> factors)
	{
		auto *table = new FNameMap;
		for (const auto &[name, factor] : factors)
			table->Insert(uint32_t(name))->Value = uint32_t(factor);
		FNameMap *saved = info.DamageFactors;
		info.DamageFactors = table;
		// The info is captured by reference, which holds because callers pass objects of static
		// storage. The old pointer goes back before the table is deleted, so the info never points
		// at freed memory.
		World.State.OnExit([&info, table, saved] {
			info.DamageFactors = saved;
			delete table;
		});
	}

	FPlayer &Player() { return G_Players[0]; }

	// A new power-up of the class picked up by the owner, as a giver offers it.
	template <class T> T *Give(AActor *owner, int32_t tics)
	{
		T *power = World.Spawn<T>(0, 0);
		// The count has to be set before the pickup, since the pickup starts the effect or merges
		// the item into one already carried.
		power->EffectTics = tics;
		// A function that returns a value cannot use the ASSERT macros, so a refused pickup is
		// reported here and the test runs on.
		EXPECT_TRUE(power->PickUpBy(owner));
		return power;
	}
};
}  // namespace

TEST_F(PowerupKinds, DefaultsGiveEachKindItsDurationBlendAndHubFlag)
{
	struct FCase
	{
		FObjectClass *Type;
		int32_t Duration;
		uint32_t Blend;
		bool Hub;
	};
	// Blend values carry alpha in the top byte: 0x2000FF00 is green at alpha 0x20, and 0 is no
	// blend. Strength starts at 1 because it counts up, and high jump at 0 because it has no
	// countdown.
	const FCase cases[] = {
		{&APowerStrength::StaticClass, 1, 0x80FF0000, true},
		{&APowerIronFeet::StaticClass, 2100, 0x2000FF00, false},
		{&APowerMask::StaticClass, 2800, 0, true},
		{&APowerLightAmp::StaticClass, 4200, 0, false},
		{&APowerMinotaur::StaticClass, 875, 0, false},
		{&APowerScanner::StaticClass, 2800, 0, true},
		{&APowerFrightener::StaticClass, 2100, 0, false},
		{&APowerDrain::StaticClass, 2100, 0, false},
		{&APowerRegeneration::StaticClass, 4200, 0, false},
		{&APowerHighJump::StaticClass, 0, 0, false},
		{&APowerDamage::StaticClass, 875, 0, false},
		{&APowerProtection::StaticClass, 875, 0, false},
	};
	for (const FCase &c : cases)
	{
		auto *power = static_cast<APowerup *>(World.Spawn(*c.Type, 0, 0));
		SCOPED_TRACE(c.Type->TypeName.GetText());
		EXPECT_EQ(power->EffectTics, c.Duration);
		EXPECT_EQ(power->BlendColor, c.Blend);
		EXPECT_EQ((power->ItemFlags & AInventory::HUBPOWER) != 0, c.Hub);
	}
}

TEST_F(PowerupKinds, FlagKindsSetTheirPlayerBitWhileCarriedAndLeaveMonstersAlone)
{
	struct FCase
	{
		FObjectClass *Type;
		uint32_t Flag;
	};
	const FCase cases[] = {
		{&APowerFrightener::StaticClass, PLF_FRIGHTENER},
		{&APowerDrain::StaticClass, PLF_DRAIN},
		{&APowerRegeneration::StaticClass, PLF_REGENERATION},
		{&APowerHighJump::StaticClass, PLF_HIGHJUMP},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Type->TypeName.GetText());
		// An unrelated bit is set beforehand, so a start that overwrites the whole word or a stop
		// that clears it would show.
		Player().stateFlags = PLF_CHASECAM;
		auto *power = static_cast<APowerup *>(World.Spawn(*c.Type, 0, 0));
		// Two tics give a check while the effect runs and then its end: the second Tick brings the
		// count to 0 and destroys the item.
		power->EffectTics = 2;
		ASSERT_TRUE(power->PickUpBy(Body));
		EXPECT_EQ(Player().stateFlags, PLF_CHASECAM | c.Flag);
		power->Tick();
		power->Tick();
		EXPECT_TRUE(IsDestroyed(power));
		EXPECT_EQ(Player().stateFlags, uint32_t(PLF_CHASECAM)) << "only its own bit goes";

		// A monster has no player; a stray record must not be touched.
		Monster->playerrecord = &G_Players[1];
		G_Players[1].stateFlags = 0;
		auto *onMonster = static_cast<APowerup *>(World.Spawn(*c.Type, 0, 0));
		// One tic is enough to run both the start and the stop on the monster, and neither may
		// write to the record lent to it.
		onMonster->EffectTics = 1;
		ASSERT_TRUE(onMonster->PickUpBy(Monster));
		onMonster->Tick();
		EXPECT_EQ(G_Players[1].stateFlags, 0u);
		Monster->playerrecord = nullptr;
	}
}

TEST_F(PowerupKinds, HighJumpNeverRunsOut)
{
	// A count of 0 means no countdown, so ticking neither lowers it nor ends the item. The same
	// kind given 2 tics does end, as the flag test shows.
	auto *power = Give<APowerHighJump>(Body, 0);
	for (int tic = 0; tic < 10; ++tic)
		power->Tick();
	EXPECT_FALSE(IsDestroyed(power));
	EXPECT_NE(Player().stateFlags & PLF_HIGHJUMP, 0u);
}

TEST_F(PowerupKinds, StrengthCountsUpForeverAndFadesItsBlendInTwoSteps)
{
	// Duration is 1 and each Tick adds one, so five tics lead to 6.
	auto *power = Give<APowerStrength>(Body, APowerStrength::Duration);
	for (int tic = 0; tic < 5; ++tic)
		power->Tick();
	EXPECT_EQ(power->EffectTics, 6);
	EXPECT_FALSE(IsDestroyed(power));

	struct FCase
	{
		int32_t Tics;
		uint32_t Blend;
	};
	// Alpha 0x80 x 255 x 2 / 9 keeps its low byte 85; one step keeps 42.
	const FCase cases[] = {{0, 0x55FF0000}, {255, 0x55FF0000}, {256, 0x2AFF0000}, {767, 0x2AFF0000}, {768, 0}};
	for (const FCase &c : cases)
	{
		power->EffectTics = c.Tics;
		EXPECT_EQ(power->ScreenBlend(), c.Blend) << "at tic " << c.Tics;
	}

	// One more step past INT32_MAX would overflow a signed count. Two tics are run to show that
	// the value holds rather than creeping up by one.
	power->EffectTics = INT32_MAX - 1;
	power->Tick();
	power->Tick();
	EXPECT_EQ(power->EffectTics, INT32_MAX - 1) << "the count stops short of the limit";
	EXPECT_FALSE(IsDestroyed(power));

	power->EffectTics = 500;
	// The second item is merged into the carried one and does not join the chain, so the first
	// pointer must still be what the inventory finds. The count restarts at 0, not at Duration.
	auto *again = World.Spawn<APowerStrength>(0, 0);
	EXPECT_TRUE(again->PickUpBy(Body));
	EXPECT_EQ(power->EffectTics, 0) << "a new strength restarts the fade";
	EXPECT_EQ(Body->FindInventory(&APowerStrength::StaticClass), power);
}

TEST_F(PowerupKinds, SuitAndMaskAbsorbTheirDamageTypesAndEndTheChain)
{
	struct FCase
	{
		bool Mask;
		EPredefinedName Type;
		int32_t Expected;
		bool Gasps;
	};
	// Drowning is absorbed by both kinds and also renews the player's air. Fire stops at the mask
	// alone and leaves the air as it was, and slime passes through both at the full 10.
	const FCase cases[] = {
		{false, NAME_Drowning, 0, true}, {false, NAME_Fire, 10, false}, {false, NAME_Slime, 10, false},
		{true, NAME_Drowning, 0, true},  {true, NAME_Fire, 0, false},   {true, NAME_Slime, 10, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(int(c.Type));
		SCOPED_TRACE(c.Mask);
		for (AActor *owner : {static_cast<AActor *>(Body), Monster})
		{
			// The two branches have unrelated pointer types, so each is cast to the common base
			// for the conditional to compile.
			APowerup *power = c.Mask ? static_cast<APowerup *>(Give<APowerMask>(owner, 100))
			                         : static_cast<APowerup *>(Give<APowerIronFeet>(owner, 100));
			// The value -1 is a marker: any other value after the hit means the air was renewed.
			// It is set for the monster too, whose hit must not reach player 0.
			Player().airRunsOut = -1;
			int32_t damage = 10;
			power->ReduceDamage(10, FNameRef(c.Type), damage);
			EXPECT_EQ(damage, c.Expected);
			EXPECT_EQ(Player().airRunsOut != -1, c.Gasps && owner == Body) << "only a player breathes again";
			// Without this the next item of the same class would merge into the one still carried,
			// and the test would call an item that has no owner.
			power->Destroy();
		}
	}
}

TEST_F(PowerupKinds, MaskBreathesEvery64LevelTics)
{
	auto *power = Give<APowerMask>(Monster, 1000);
	// Drops whatever the pickup played, so the count below covers the breathing alone.
	PlayedSounds.clear();
	// The sound needs a level time divisible by 64. Of these four, 64 and 128 qualify, while 63
	// and 65 guard both sides of the step.
	for (int32_t time : {63, 64, 65, 128})
	{
		LevelState.HubTime = time;
		power->TickEffect();
	}
	ASSERT_EQ(PlayedSounds.size(), 2u);
	EXPECT_EQ(PlayedSounds[0].Name, "misc/mask");
	EXPECT_EQ(PlayedSounds[0].Attenuation, 3);
}

TEST_F(PowerupKinds, LightAmpLightsUntilItsLastTicsAndSparesSpecialColormaps)
{
	struct FCase
	{
		int32_t Tics;
		int32_t Before;
		int32_t After;
	};
	// Above 128 tics the light is steady; from 128 down it is on while bit 8 of the count is set.
	// So 120 (0x78) lights and 119 (0x77) does not. Colormap 31 is replaced, while 32 and above
	// belong to other effects and stay.
	const FCase cases[] = {
		{129, 0, 1}, {128, 1, 0}, {120, 0, 1}, {119, 1, 0}, {8, 0, 1}, {7, 1, 0}, {500, 31, 1}, {500, 32, 32},
	};
	auto *power = Give<APowerLightAmp>(Body, 4200);
	for (const FCase &c : cases)
	{
		Player().fixedLightmap = c.Before;
		power->EffectTics = c.Tics;
		power->TickEffect();
		EXPECT_EQ(Player().fixedLightmap, c.After) << "tics " << c.Tics << " from " << c.Before;
	}
	Player().fixedLightmap = 33;
	power->Destroy();
	EXPECT_EQ(Player().fixedLightmap, 33) << "the stop leaves a special colormap";

	auto *second = Give<APowerLightAmp>(Body, 10);
	second->TickEffect();
	// The stop resets an ordinary colormap to 0, the counterpart of the 33 it had to leave alone
	// above.
	Player().fixedLightmap = 1;
	second->Destroy();
	EXPECT_EQ(Player().fixedLightmap, 0);

	Monster->playerrecord = &G_Players[1];
	G_Players[1].fixedLightmap = 0;
	auto *onMonster = Give<APowerLightAmp>(Monster, 500);
	onMonster->TickEffect();
	EXPECT_EQ(G_Players[1].fixedLightmap, 0) << "a monster has no view to light";
	Monster->playerrecord = nullptr;
}

TEST_F(PowerupKinds, DamageKindsScaleTheirSideOfTheHit)
{
	struct FCase
	{
		FObjectClass *Type;
		bool Passive;
		EPredefinedName DamageType;
		int32_t Damage;
		int32_t Expected;
	};
	// Passive marks a hit taken, which protection scales by default to a quarter; otherwise the
	// hit is dealt, which damage scales by four. Each ignores the other side. Halving 7 gives 3
	// because the fraction is dropped, and the minimum of 1 does not turn a hit of 0 into one.
	const FCase cases[] = {
		// The defaults of classes without factors.
		{&APowerProtection::StaticClass, true, NAME_Fire, 8, 2},
		{&APowerProtection::StaticClass, false, NAME_Fire, 8, 8},
		{&APowerDamage::StaticClass, false, NAME_Fire, 8, 32},
		{&APowerDamage::StaticClass, true, NAME_Fire, 8, 8},
		// A class's factor for the type, and its default for the others.
		{&APowerTestFireShield::StaticClass, true, NAME_Fire, 7, 3},
		{&APowerTestFireShield::StaticClass, true, NAME_Slime, 8, 2},
		// A dealt hit scaled to nothing still hurts.
		{&APowerTestWeakDamage::StaticClass, false, NAME_Slime, 7, 1},
		// Large hits saturate instead of wrapping.
		{&APowerDamage::StaticClass, false, NAME_None, 1000000, 4000000},
		{&APowerDamage::StaticClass, false, NAME_None, INT32_MAX, INT32_MAX},
		// Nothing to scale.
		{&APowerDamage::StaticClass, false, NAME_None, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Type->TypeName.GetText());
		SCOPED_TRACE(c.Damage);
		for (AActor *owner : {static_cast<AActor *>(Body), Monster})
		{
			auto *power = static_cast<APowerup *>(World.Spawn(*c.Type, 0, 0));
			ASSERT_TRUE(power->PickUpBy(owner));
			int32_t damage = c.Damage;
			// The hit enters at the head of the chain. The third argument starts as the full
			// damage, so a hit that no item scales comes out unchanged.
			owner->invchain->ScaleDamage(c.Damage, FNameRef(c.DamageType), damage, c.Passive);
			EXPECT_EQ(damage, c.Expected);
			power->Destroy();
		}
	}
}

TEST_F(PowerupKinds, DamageKindsPassTheScaledHitDownTheChain)
{
	Give<APowerProtection>(Body, 100);
	Give<APowerDamage>(Body, 100);
	Give<APowerTestFireShield>(Body, 100);
	int32_t damage = 64;
	// The fire shield halves 64 to 32, the damage kind ignores a hit taken, and the plain
	// protection quarters 32 to 8. Scaling the original 64 at each item would end at 16 instead.
	Body->invchain->ScaleDamage(64, FNameRef(NAME_Fire), damage, true);
	EXPECT_EQ(damage, 8) << "a half, then a quarter";
}

TEST_F(PowerupKinds, DamageKindsSoundOnStartHitAndStop)
{
	auto *power = World.Spawn<APowerProtection>(0, 0);
	// Three different ids let the order of the sounds show which event played each one.
	power->seesound = 11;
	power->activesound = 12;
	power->deathsound = 13;
	PlayedSounds.clear();
	ASSERT_TRUE(power->PickUpBy(Monster));
	int32_t damage = 8;
	power->ScaleDamage(8, FNameRef(NAME_None), damage, true);
	power->ScaleDamage(8, FNameRef(NAME_None), damage, false);
	power->Destroy();
	std::vector<int> ids;
	for (const FPlayedSound &sound : PlayedSounds)
	{
		ids.push_back(sound.Id);
		EXPECT_EQ(sound.Flags, 5);
		EXPECT_EQ(sound.Attenuation, 4);
	}
	EXPECT_EQ(ids, (std::vector<int>{11, 12, 13})) << "a hit it does not scale is silent";
}

TEST_F(PowerupKinds, InvulnerabilityModesAreUndoneWhenItEnds)
{
	struct FCase
	{
		const char *Mode;
		bool Shadow;
		bool Reflective;
		uint32_t StyleAfter;
		fixed_t AlphaAfter;
	};
	// Ending the ghost mode resets style and alpha to normal, unless the owner is a shadow, whose
	// look is its own. The other modes leave the look as they find it.
	const FCase cases[] = {
		{nullptr, false, false, STYLE_Translucent, 0x6800},
		{"Reflective", false, true, STYLE_Translucent, 0x6800},
		{"Ghost", false, false, STYLE_Normal, FRACUNIT},
		{"Ghost", true, false, STYLE_Translucent, 0x6800},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Mode != nullptr ? c.Mode : "none");
		SCOPED_TRACE(c.Shadow);
		for (AActor *owner : {static_cast<AActor *>(Body), Monster})
		{
			owner->effectbits |= APowerInvulnerable::RespawnProtectionMarker;
			owner->flagword1 = c.Shadow ? owner->flagword1 | AActor::MF_SHADOW : owner->flagword1 & ~AActor::MF_SHADOW;
			auto *power = World.Spawn<APowerInvulnerable>(0, 0);
			EXPECT_EQ(power->EffectTics, APowerInvulnerable::Duration);
			// The mode is chosen before the pickup, because the start already acts on it: the
			// reflective flag is expected right after.
			if (c.Mode != nullptr)
				power->Mode = FNameRef(c.Mode);
			ASSERT_TRUE(power->PickUpBy(owner));
			EXPECT_NE(owner->flagword2 & AActor::MF2_INVULNERABLE, 0u);
			EXPECT_EQ(owner->effectbits & APowerInvulnerable::RespawnProtectionMarker, 0u);
			EXPECT_EQ((owner->flagword2 & AActor::MF2_REFLECTIVE) != 0, c.Reflective);

			// These values are set by hand once the effect has started, so the stop has something
			// to undo whatever the mode did itself.
			owner->renderstyle = STYLE_Translucent;
			owner->alpha = 0x6800;
			owner->flagword2 |= AActor::MF2_NONSHOOTABLE;
			owner->effectbits |= APowerInvulnerable::RespawnProtectionMarker;
			Player().fixedLightmap = 32;
			power->Destroy();
			const uint32_t gone = AActor::MF2_INVULNERABLE | AActor::MF2_REFLECTIVE;
			EXPECT_EQ(owner->flagword2 & gone, 0u);
			EXPECT_EQ(owner->effectbits & APowerInvulnerable::RespawnProtectionMarker, 0u);
			// Comparing through std::string compares the text; two char pointers would compare
			// addresses.
			const bool ghost = c.Mode != nullptr && std::string(c.Mode) == "Ghost";
			EXPECT_EQ((owner->flagword2 & AActor::MF2_NONSHOOTABLE) != 0, !ghost);
			EXPECT_EQ(owner->renderstyle, c.StyleAfter);
			EXPECT_EQ(owner->alpha, c.AlphaAfter);
			EXPECT_EQ(Player().fixedLightmap, owner == Body ? 0 : 32);
			// The owners are reused by later rows, so the flags a row may leave behind are removed
			// here.
			owner->flagword1 &= ~AActor::MF_SHADOW;
			owner->flagword2 &= ~AActor::MF2_NONSHOOTABLE;
		}
	}
}

TEST_F(PowerupKinds, GhostInvulnerabilityFlickersWithTheLevelTics)
{
	struct FCase
	{
		int32_t Time;
		fixed_t Before;
		fixed_t After;
		bool Unshootable;
	};
	// At multiples of 8 the alpha falls from 0x9800 to 0x6800 and then to 0, where the owner
	// becomes unshootable. At multiples of 32 it comes back: full goes to 0x9800, and both 0 and
	// 0x6800 end at 0x6800. Full alpha at tic 8 and any alpha at tic 33 stay put.
	const FCase cases[] = {
		{8, FRACUNIT, FRACUNIT, false}, {32, FRACUNIT, 0x9800, false}, {40, 0x9800, 0x6800, false},
		{48, 0x6800, 0, true},          {56, 0, 0, false},            {64, 0, 0x6800, false},
		{33, 0x6800, 0x6800, false},    {32, 0x6800, 0x6800, false},
	};
	for (AActor *owner : {static_cast<AActor *>(Body), Monster})
	{
		auto *power = World.Spawn<APowerInvulnerable>(0, 0);
		power->Mode = FNameRef("Ghost");
		ASSERT_TRUE(power->PickUpBy(owner));
		for (const FCase &c : cases)
		{
			owner->alpha = c.Before;
			// Cleared before each row so that a set flag can only come from this one call.
			owner->flagword2 &= ~AActor::MF2_NONSHOOTABLE;
			LevelState.HubTime = c.Time;
			power->TickEffect();
			EXPECT_EQ(owner->alpha, c.After) << "at " << c.Time;
			EXPECT_EQ((owner->flagword2 & AActor::MF2_NONSHOOTABLE) != 0, c.Unshootable) << "at " << c.Time;
			EXPECT_EQ(owner->renderstyle, STYLE_Translucent);
		}
		owner->flagword1 |= AActor::MF_SHADOW;
		owner->renderstyle = STYLE_OptFuzzy;
		owner->flagword2 |= AActor::MF2_NONSHOOTABLE;
		power->TickEffect();
		EXPECT_EQ(owner->flagword2 & AActor::MF2_NONSHOOTABLE, 0u) << "a shadow is never unshootable for it";
		EXPECT_EQ(owner->renderstyle, STYLE_OptFuzzy);
		power->Destroy();
		owner->flagword1 &= ~AActor::MF_SHADOW;
	}
}
