// The invisibility kinds of a_powerupvisibility.h, the ghost invulnerability's
// weapon look, and the invulnerability's colour per game. The owner's look is
// an actor's (style, alpha, flags), so the same power-up on a monster changes
// it as on a player; the weapon look is asked only for a camera's weapon.
#include "objects/inventory/a_powerupvisibility.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "play/actors/actor.h"
#include "render/r_blendstyle.h"

DEFINE_OBJECT_CLASS(APowerInvisibility)
DEFINE_OBJECT_CLASS(APowerGhost)
DEFINE_OBJECT_CLASS(APowerShadow)

namespace
{
void SetShadowDefaults()
{
	SetDefaultInt(DP_PowerupDuration, APowerShadow::Duration);
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::HUBPOWER));
}

template <int32_t Tics> void SetDuration()
{
	SetDefaultInt(DP_PowerupDuration, Tics);
}

FNativeActorClassInfo InvisibilityEntry(&APowerInvisibilityClassInfo);
FNativeActorClassInfo GhostEntry(&APowerGhostClassInfo);
FNativeActorClassInfo ShadowEntry(&APowerShadowClassInfo);

constexpr bool SameWord(const char *a, const char *b)
{
	for (; *a != '\0' && *a == *b; ++a, ++b)
	{
	}
	return *a == *b;
}

// The blend colour that stands for the special colormap of that word.
constexpr uint32_t MarkerColor(const char *word)
{
	for (const APowerup::FColormapMarker &marker : APowerup::ColormapMarkers)
	{
		if (SameWord(marker.Word, word))
			return marker.Color;
	}
	return 0;
}

// The invulnerability's screen per game: the inverse map in the first and
// fourth games, the gold map in the second, none in the third.
struct FInvulnerableBlend
{
	EGameType Game;
	uint32_t Blend;
};
constexpr FInvulnerableBlend InvulnerableBlends[] = {
	{GAME_Tesk, MarkerColor("INVERSEMAP")},
	{GAME_Morvane, MarkerColor("GOLDMAP")},
	{GAME_Talvo, 0},
	{GAME_Vendil, MarkerColor("INVERSEMAP")},
};
static_assert(InvulnerableBlends[0].Blend != 0 && InvulnerableBlends[1].Blend != 0);

// Run once the game is known; definitions are read before, so only the
// native class takes the game's colour.
DEFAULTS_ACCESS void SetInvulnerableBlendForGame()
{
	auto *defaults = reinterpret_cast<APowerInvulnerable *>(APowerInvulnerable::StaticClass.Defaults);
	if (defaults != nullptr)
		defaults->BlendColor = INV_InvulnerableBlendForGame(GameProfile.GameType);
}
FGameSetFunction InvulnerableBlendEntry(SetInvulnerableBlendForGame);

bool IsInvisibilityKind(AInventory *item)
{
	return item->FetchClass()->IsDescendantOf(&APowerInvisibility::StaticClass);
}
}  // namespace

#define POWERUP_CLASS_INFO(type, defaults)                                                                  \
	FActorClassInfo type##ClassInfo = {&type::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1, \
	                                   nullptr, nullptr, nullptr, defaults};

POWERUP_CLASS_INFO(APowerInvisibility, SetDuration<APowerInvisibility::Duration>)
POWERUP_CLASS_INFO(APowerGhost, SetDuration<APowerGhost::Duration>)
POWERUP_CLASS_INFO(APowerShadow, SetShadowDefaults)
#undef POWERUP_CLASS_INFO

uint32_t INV_InvulnerableBlendForGame(uint32_t gameType)
{
	for (const FInvulnerableBlend &entry : InvulnerableBlends)
	{
		if ((gameType & entry.Game) != 0)
			return entry.Blend;
	}
	return 0;
}

// ---- Invisibility ----------------------------------------------------------------

APowerInvisibility::FLook APowerInvisibility::Look() const
{
	return {STYLE_OptFuzzy, LookAlpha, false};
}

fixed_t APowerInvisibility::OwnerAlpha() const
{
	return Look().Alpha;
}

// A power-up that never counts down never reaches its closing blink.
bool APowerInvisibility::WeaponLookShown() const
{
	return EffectTics <= 0 || EffectTics >= BlinkTics || (EffectTics & BlendShownMask) != 0;
}

void APowerInvisibility::StartEffect()
{
	if (Owner == nullptr)
		return;
	const FLook look = Look();
	Owner->renderstyle = look.Style;
	Owner->alpha = OwnerAlpha();
	Owner->flagword1 |= AActor::MF_SHADOW;
	if (look.Ghost)
		Owner->flagword3 |= AActor::MF3_GHOST;
}

void APowerInvisibility::TickEffect()
{
	Super::TickEffect();
	StartEffect();
}

// Another invisibility still carried puts its own look back at once, so the
// owner does not flash visible for a tic.
void APowerInvisibility::StopEffect()
{
	if (Owner == nullptr)
		return;
	Owner->renderstyle = STYLE_Normal;
	Owner->alpha = FRACUNIT;
	Owner->flagword1 &= ~AActor::MF_SHADOW;
	Owner->flagword3 &= ~AActor::MF3_GHOST;
	for (AInventory *item = Owner->invchain; item != nullptr; item = item->invchain)
	{
		if (item != this && IsInvisibilityKind(item))
			static_cast<APowerInvisibility *>(item)->StartEffect();
	}
}

// The rest of the chain speaks first. Nothing said: the weapon keeps the
// owner's own look (the body's style), except in the off tics of the blink,
// when it is drawn plainly. Drawn normally below: this kind's look is put
// on it.
EWeaponSpriteAnswer APowerInvisibility::AdjustWeaponSprite(FWeaponSpriteLook &look)
{
	const EWeaponSpriteAnswer rest = Super::AdjustWeaponSprite(look);
	if (rest == WSA_NoChange)
	{
		if (WeaponLookShown())
			return WSA_Handled;
		look.Style = STYLE_Normal;
		return WSA_DrawNormally;
	}
	if (rest == WSA_DrawNormally)
	{
		const FLook own = Look();
		look.Alpha = own.Alpha;
		look.Style = own.Style;
	}
	return WSA_Handled;
}

// ---- Ghost ---------------------------------------------------------------------

APowerInvisibility::FLook APowerGhost::Look() const
{
	return {STYLE_Translucent, LookAlpha, true};
}

// ---- Shadow --------------------------------------------------------------------

APowerInvisibility::FLook APowerShadow::Look() const
{
	return {STYLE_Translucent, LookAlpha, false};
}

fixed_t APowerShadow::OwnerAlpha() const
{
	return IsStacked() ? StackedOwnerAlpha : LookAlpha;
}

// The stacked look shows from the next tic, when the tick puts it on.
bool APowerShadow::MergePickup(AInventory *offered)
{
	if (IsStacked() || offered->FetchClass() != FetchClass())
		return Super::MergePickup(offered);
	const auto *power = static_cast<const APowerup *>(offered);
	EffectTics = std::max(EffectTics, DurationOf(power->EffectTics));
	BlendColor = power->BlendColor;
	counter1 = 1;
	offered->ItemFlags |= PICKUPGOOD;
	return true;
}

EWeaponSpriteAnswer APowerShadow::AdjustWeaponSprite(FWeaponSpriteLook &look)
{
	const EWeaponSpriteAnswer answer = Super::AdjustWeaponSprite(look);
	if (answer == WSA_Handled && IsStacked())
	{
		look.Colormap = StackedWeaponColormap;
		look.Alpha = LookAlpha;
	}
	return answer;
}

// ---- The ghost invulnerability's weapon ---------------------------------------------

// The weapon fades with the flickering owner but never below a quarter.
EWeaponSpriteAnswer APowerInvulnerable::AdjustWeaponSprite(FWeaponSpriteLook &look)
{
	const EWeaponSpriteAnswer answer = Super::AdjustWeaponSprite(look);
	if (Owner == nullptr || Mode != FNameRef("Ghost") || (Owner->flagword1 & AActor::MF_SHADOW) != 0)
		return answer;
	const int64_t alpha = int64_t(Owner->alpha) * 3 / 4 + FRACUNIT / 4;
	look.Alpha = fixed_t(std::min<int64_t>(alpha, FRACUNIT));
	return answer;
}
