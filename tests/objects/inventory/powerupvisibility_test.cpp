// The invisibility kinds on a player and on a monster: their look while they
// last and after they end, one ending under another, the shadow's stacking;
// the weapon-sprite answers of the family and of the ghost invulnerability;
// and the invulnerability's colour per game.
#include <gtest/gtest.h>

#include <cstdint>

#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_powerupkinds.h"
#include "objects/inventory/a_powerupvisibility.h"
#include "render/r_blendstyle.h"
#include "tests/objects/inventory/inventory_support.h"

// An item that answers the weapon-sprite hook as the test says, standing for
// the rest of the chain.
class ATestLookItem : public AInventory
{
	DECLARE_OBJECT_CLASS(ATestLookItem, AInventory)
public:
	static inline EWeaponSpriteAnswer Answer = WSA_NoChange;
	EWeaponSpriteAnswer AdjustWeaponSprite(FWeaponSpriteLook &) override { return Answer; }
};
DEFINE_OBJECT_CLASS(ATestLookItem)

namespace
{
FActorClassInfo LookItemInfo = TestClassInfo(ATestLookItem::StaticClass, nullptr);

// What the renderer would hand in: a look no kind gives, so that every
// change shows.
constexpr FWeaponSpriteLook DrawnLook{STYLE_Add, 0x1234, 0};

class PowerupVisibility : public InventoryWorld
{
protected:
	PowerupVisibility()
	{
		World.State.Hold(ATestLookItem::Answer);
		for (FActorClassInfo *info : {&APowerupClassInfo, &APowerInvisibilityClassInfo, &APowerGhostClassInfo,
		                              &APowerShadowClassInfo, &APowerInvulnerableClassInfo, &LookItemInfo})
			World.UseClass(*info);
	}

	APowerup *Give(FObjectClass &type, AActor *owner, int32_t tics)
	{
		auto *power = static_cast<APowerup *>(World.Spawn(type, 0, 0));
		power->EffectTics = tics;
		EXPECT_TRUE(power->PickUpBy(owner));
		return power;
	}

	static void Disturb(AActor *owner)
	{
		owner->renderstyle = STYLE_Normal;
		owner->alpha = FRACUNIT;
		owner->flagword1 &= ~AActor::MF_SHADOW;
		owner->flagword3 &= ~AActor::MF3_GHOST;
	}
};

// The owner's look as the tests compare it.
struct FOwnerLook
{
	uint32_t Style;
	fixed_t Alpha;
	bool Shadow;
	bool Ghost;
	bool operator==(const FOwnerLook &) const = default;
};
FOwnerLook LookOf(const AActor *owner)
{
	return {owner->renderstyle, owner->alpha, (owner->flagword1 & AActor::MF_SHADOW) != 0,
	        (owner->flagword3 & AActor::MF3_GHOST) != 0};
}
std::ostream &operator<<(std::ostream &out, const FOwnerLook &look)
{
	return out << std::hex << "{style " << look.Style << ", alpha " << look.Alpha << std::dec << ", shadow "
	           << look.Shadow << ", ghost " << look.Ghost << "}";
}
constexpr FOwnerLook Visible{STYLE_Normal, FRACUNIT, false, false};

const char *NameOf(const FObjectClass &type)
{
	return type.TypeName.GetText();
}
}  // namespace

TEST_F(PowerupVisibility, DefaultsGiveEachKindItsDurationAndHubFlag)
{
	struct FCase
	{
		FObjectClass *Type;
		int32_t Duration;
		bool Hub;
	} const cases[] = {
		{&APowerInvisibility::StaticClass, 2100, false},
		{&APowerGhost::StaticClass, 2100, false},
		{&APowerShadow::StaticClass, 1925, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(NameOf(*c.Type));
		auto *power = static_cast<APowerup *>(World.Spawn(*c.Type, 0, 0));
		EXPECT_EQ(power->EffectTics, c.Duration);
		EXPECT_EQ(power->BlendColor, 0u);
		EXPECT_EQ((power->ItemFlags & AInventory::HUBPOWER) != 0, c.Hub);
	}
}

TEST_F(PowerupVisibility, EachKindHoldsItsLookEveryTicAndLeavesTheOwnerVisible)
{
	struct FCase
	{
		FObjectClass *Type;
		FOwnerLook Look;
	} const cases[] = {
		{&APowerInvisibility::StaticClass, {STYLE_OptFuzzy, 0x3333, true, false}},
		{&APowerGhost::StaticClass, {STYLE_Translucent, 0x6800, true, true}},
		{&APowerShadow::StaticClass, {STYLE_Translucent, 0x4000, true, false}},
	};
	for (const FCase &c : cases)
	{
		for (AActor *owner : {static_cast<AActor *>(Body), Monster})
		{
			SCOPED_TRACE(NameOf(*c.Type));
			SCOPED_TRACE(owner == Body ? "player" : "monster");
			APowerup *power = Give(*c.Type, owner, 100);
			EXPECT_EQ(LookOf(owner), c.Look) << "at the start";
			Disturb(owner);
			power->TickEffect();
			EXPECT_EQ(LookOf(owner), c.Look) << "put on again by the tick";
			power->Destroy();
			EXPECT_EQ(LookOf(owner), Visible) << "after the end";
		}
	}
}

// The one that ends first gives the owner back to the other's look at once;
// only the last one's end makes the owner visible.
TEST_F(PowerupVisibility, AnotherInvisibilityKeepsItsLookWhenOneEnds)
{
	for (AActor *owner : {static_cast<AActor *>(Body), Monster})
	{
		SCOPED_TRACE(owner == Body ? "player" : "monster");
		APowerup *invisible = Give(APowerInvisibility::StaticClass, owner, 3);
		APowerup *ghost = Give(APowerGhost::StaticClass, owner, 1);
		EXPECT_EQ(LookOf(owner), (FOwnerLook{STYLE_Translucent, 0x6800, true, true})) << "the later start";
		ghost->Tick();
		ASSERT_EQ(owner->FindInventory(&APowerGhost::StaticClass), nullptr);
		EXPECT_EQ(LookOf(owner), (FOwnerLook{STYLE_OptFuzzy, 0x3333, true, false})) << "the ghost ended";
		invisible->Tick();
		invisible->Tick();
		EXPECT_EQ(LookOf(owner), (FOwnerLook{STYLE_OptFuzzy, 0x3333, true, false}));
		invisible->Tick();
		ASSERT_EQ(owner->FindInventory(&APowerInvisibility::StaticClass), nullptr);
		EXPECT_EQ(LookOf(owner), Visible);
	}
}

// A second shadow stacks with the longer duration and the newer blend; the
// owner vanishes from the next tic. Stacked, a further shadow is taken only
// as any power-up repeat is, in the last tics.
TEST_F(PowerupVisibility, ShadowsStackOnceAndThenMergeAsUsual)
{
	for (AActor *owner : {static_cast<AActor *>(Body), Monster})
	{
		SCOPED_TRACE(owner == Body ? "player" : "monster");
		auto *shadow = static_cast<APowerShadow *>(Give(APowerShadow::StaticClass, owner, 300));
		EXPECT_FALSE(shadow->IsStacked());

		auto *second = static_cast<APowerShadow *>(World.Spawn(APowerShadow::StaticClass, 0, 0));
		second->EffectTics = 50;
		second->BlendColor = 0x40112233;
		EXPECT_TRUE(second->PickUpBy(owner)) << "taken although far from the end";
		EXPECT_TRUE(shadow->IsStacked());
		EXPECT_EQ(shadow->EffectTics, 300) << "the longer duration";
		EXPECT_EQ(shadow->BlendColor, 0x40112233u);
		EXPECT_EQ(owner->alpha, APowerShadow::LookAlpha) << "not before the next tic";
		shadow->TickEffect();
		EXPECT_EQ(LookOf(owner), (FOwnerLook{STYLE_Translucent, 0, true, false}));

		auto *third = static_cast<APowerShadow *>(World.Spawn(APowerShadow::StaticClass, 0, 0));
		third->EffectTics = 900;
		EXPECT_FALSE(third->PickUpBy(owner)) << "stacked: refused while far from the end";
		EXPECT_EQ(shadow->EffectTics, 300);
		shadow->EffectTics = 100;
		auto *fourth = static_cast<APowerShadow *>(World.Spawn(APowerShadow::StaticClass, 0, 0));
		fourth->EffectTics = 900;
		EXPECT_TRUE(fourth->PickUpBy(owner)) << "stacked: taken in the last tics";
		EXPECT_EQ(shadow->EffectTics, 900);
		EXPECT_EQ(owner->FindInventory(&APowerShadow::StaticClass), shadow);
		shadow->Destroy();
		EXPECT_EQ(LookOf(owner), Visible);
	}
}

// The rest of the chain answers first: "drawn normally" puts on the kind's
// look, "handled" is kept; with nothing said, the weapon keeps the drawn look
// except in the off tics of the closing blink (bit 8 clear in the last 128),
// where it is drawn plainly.
TEST_F(PowerupVisibility, InvisibilityAnswersTheWeaponSpriteHook)
{
	struct FCase
	{
		FObjectClass *Type;
		EWeaponSpriteAnswer Rest;
		int32_t Tics;
		bool Stacked;
		EWeaponSpriteAnswer Answer;
		FWeaponSpriteLook Look;
	} const cases[] = {
		{&APowerInvisibility::StaticClass, WSA_NoChange, 1000, false, WSA_Handled, DrawnLook},
		{&APowerInvisibility::StaticClass, WSA_NoChange, 128, false, WSA_Handled, DrawnLook},
		{&APowerInvisibility::StaticClass, WSA_NoChange, 120, false, WSA_Handled, DrawnLook},
		{&APowerInvisibility::StaticClass, WSA_NoChange, 112, false, WSA_DrawNormally, {STYLE_Normal, 0x1234, 0}},
		{&APowerInvisibility::StaticClass, WSA_DrawNormally, 1000, false, WSA_Handled, {STYLE_OptFuzzy, 0x3333, 0}},
		{&APowerInvisibility::StaticClass, WSA_DrawNormally, 112, false, WSA_Handled, {STYLE_OptFuzzy, 0x3333, 0}},
		{&APowerInvisibility::StaticClass, WSA_Handled, 112, false, WSA_Handled, DrawnLook},
		{&APowerGhost::StaticClass, WSA_DrawNormally, 1000, false, WSA_Handled, {STYLE_Translucent, 0x6800, 0}},
		{&APowerGhost::StaticClass, WSA_NoChange, 7, false, WSA_DrawNormally, {STYLE_Normal, 0x1234, 0}},
		{&APowerShadow::StaticClass, WSA_DrawNormally, 1000, false, WSA_Handled, {STYLE_Translucent, 0x4000, 0}},
		{&APowerShadow::StaticClass, WSA_NoChange, 1000, false, WSA_Handled, DrawnLook},
		{&APowerShadow::StaticClass, WSA_NoChange, 1000, true, WSA_Handled, {STYLE_Add, 0x4000, 32}},
		{&APowerShadow::StaticClass, WSA_Handled, 1000, true, WSA_Handled, {STYLE_Add, 0x4000, 32}},
		{&APowerShadow::StaticClass, WSA_DrawNormally, 1000, true, WSA_Handled, {STYLE_Translucent, 0x4000, 32}},
		{&APowerShadow::StaticClass, WSA_NoChange, 112, true, WSA_DrawNormally, {STYLE_Normal, 0x1234, 0}},
	};
	Carry<ATestLookItem>(Body, 1);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(NameOf(*c.Type));
		SCOPED_TRACE(testing::Message() << "rest " << c.Rest << ", tics " << c.Tics << ", stacked " << c.Stacked);
		ATestLookItem::Answer = c.Rest;
		APowerup *power = Give(*c.Type, Body, c.Tics);
		power->counter1 = c.Stacked ? 1 : 0;
		ASSERT_EQ(Body->invchain, power);
		FWeaponSpriteLook look = DrawnLook;
		EXPECT_EQ(power->AdjustWeaponSprite(look), c.Answer);
		EXPECT_EQ(look.Style, c.Look.Style);
		EXPECT_EQ(look.Alpha, c.Look.Alpha);
		EXPECT_EQ(look.Colormap, c.Look.Colormap);
		power->Destroy();
	}
}

// Two kinds in one chain: the older one in its off tics draws the weapon
// normally, so the newer one above it puts its own look on.
TEST_F(PowerupVisibility, AnInvisibilityAboveAnotherInItsBlinkShowsItsOwnLook)
{
	Give(APowerInvisibility::StaticClass, Body, 112);
	APowerup *shadow = Give(APowerShadow::StaticClass, Body, 1000);
	FWeaponSpriteLook look = DrawnLook;
	EXPECT_EQ(Body->invchain->AdjustWeaponSprite(look), WSA_Handled);
	EXPECT_EQ(look.Style, STYLE_Translucent);
	EXPECT_EQ(look.Alpha, APowerShadow::LookAlpha);
	shadow->Destroy();
	look = DrawnLook;
	EXPECT_EQ(Body->invchain->AdjustWeaponSprite(look), WSA_DrawNormally);
	EXPECT_EQ(look.Style, STYLE_Normal);
}

// A ghost's weapon is three quarters of the owner's alpha plus a quarter, at
// most opaque; a shadow owner, or another mode, leaves it as the chain has it.
TEST_F(PowerupVisibility, GhostInvulnerabilityFadesTheWeaponWithItsOwner)
{
	struct FCase
	{
		const char *Mode;
		fixed_t OwnerAlpha;
		bool Shadow;
		fixed_t WeaponAlpha;
	} const cases[] = {
		{"Ghost", FRACUNIT, false, FRACUNIT},
		{"Ghost", 0x9800, false, 0xB200},
		{"Ghost", 0x6800, false, 0x8E00},
		{"Ghost", 0, false, 0x4000},
		{"Ghost", 0x6800, true, 0x1234},
		{"Reflective", 0x6800, false, 0x1234},
		{nullptr, 0x6800, false, 0x1234},
	};
	Carry<ATestLookItem>(Body, 1);
	ATestLookItem::Answer = WSA_DrawNormally;
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << (c.Mode != nullptr ? c.Mode : "none") << ", alpha " << c.OwnerAlpha
		                                << ", shadow " << c.Shadow);
		auto *power = World.Spawn<APowerInvulnerable>(0, 0);
		if (c.Mode != nullptr)
			power->Mode = FNameRef(c.Mode);
		ASSERT_TRUE(power->PickUpBy(Body));
		Body->alpha = c.OwnerAlpha;
		Body->flagword1 = c.Shadow ? Body->flagword1 | AActor::MF_SHADOW : Body->flagword1 & ~AActor::MF_SHADOW;
		FWeaponSpriteLook look = DrawnLook;
		EXPECT_EQ(power->AdjustWeaponSprite(look), WSA_DrawNormally) << "the chain's answer";
		EXPECT_EQ(look.Alpha, c.WeaponAlpha);
		EXPECT_EQ(look.Style, DrawnLook.Style);
		power->Destroy();
	}
	Body->flagword1 &= ~AActor::MF_SHADOW;
}

// The game's set-up gives the native invulnerability the inverse map in the
// first and fourth games, the gold map in the second and no colour in the third.
TEST_F(PowerupVisibility, InvulnerabilityColourFollowsTheGame)
{
	struct FCase
	{
		EGameType Game;
		uint32_t Blend;
		int32_t Colormap;
	} const cases[] = {
		{GAME_Tesk, 0x00345678, 32},
		{GAME_Morvane, 0x009ABCDE, 33},
		{GAME_Talvo, 0, 0},
		{GAME_Vendil, 0x00345678, 32},
	};
	World.State.Keep(GameProfile.GameType);
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Game);
		GameProfile.GameType = c.Game;
		ApplyGameDefaults();
		auto *power = World.Spawn<APowerInvulnerable>(0, 0);
		EXPECT_EQ(power->BlendColor, c.Blend);
		EXPECT_EQ(APowerup::ColormapOfMarker(power->BlendColor), c.Colormap);
		EXPECT_EQ(INV_InvulnerableBlendForGame(c.Game), c.Blend);
	}
}
