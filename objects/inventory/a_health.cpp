// Healing: the rule every healer goes through (items, specials, cheats,
// regeneration), the map health items that heal at once, and the carried
// ones that heal when used. Amounts come from definitions and may be as
// large as an int32 holds, so sums and percentages are taken in 64 bits and
// clamped before they are stored.
#include "objects/inventory/a_inventory.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_misc.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"

DEFINE_OBJECT_CLASS(AHealth)
DEFINE_OBJECT_CLASS(AHealthPickup)

namespace
{
// A morphed player's body is small: it heals no further than this.
constexpr int32_t MorphedMaxHealth = 30;
// A carried heal stacks this high in the second game, else the other.
constexpr int32_t HealthPickupStackMorvane = 16;
constexpr int32_t HealthPickupStackOther = 25;

void SetHealthDefaults()
{
	SetDefaultInt(DP_ItemAmount, 1);
	SetDefaultInt(DP_ItemMaxAmount, 0);
	SetDefaultString(DP_ItemPickupSound, "misc/health_pkup");
}

void SetHealthPickupDefaults()
{
	const bool morvane = GameProfile.GameType == GAME_Morvane;
	SetDefaultInt(DP_ItemMaxAmount, morvane ? HealthPickupStackMorvane : HealthPickupStackOther);
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::INVBAR));
}

FActorClassInfo HealthInfo = {&AHealth::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                              nullptr, nullptr, nullptr, SetHealthDefaults};
FActorClassInfo HealthPickupInfo = {&AHealthPickup::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                                    0, -1, nullptr, nullptr, nullptr, SetHealthPickupDefaults};
FNativeActorClassInfo HealthInfoEntry(&HealthInfo);
FNativeActorClassInfo HealthPickupInfoEntry(&HealthPickupInfo);

// Only a player's pawn reads the player record's health: another actor
// that merely points at a player record heals as a monster would.
FPlayer *PlayerOfPawn(AActor *actor)
{
	if (actor->playerrecord == nullptr || !actor->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		return nullptr;
	return actor->playerrecord;
}

int32_t PlayerMaxHealth(AActor *body, const FPlayer *player)
{
	if (player->morphTimeLeft != 0)
		return MorphedMaxHealth;
	return ClampToInt32(int64_t(P_MaxHealthOf(body)) + player->stamina);
}

DEFAULTS_ACCESS int32_t SpawnHealthOf(AActor *actor)
{
	const auto *defaults = reinterpret_cast<const AActor *>(actor->FetchClass()->Defaults);
	return defaults != nullptr ? defaults->health : actor->health;
}

// The health a heal of that amount leads to from current, or current when
// it does nothing: a negative amount asks for that share of the maximum.
int32_t HealedValue(int32_t current, int32_t max, int32_t amount)
{
	if (amount < 0)
	{
		const int32_t target = ClampToInt32(-int64_t(amount) * max / 100);
		return current >= target ? current : target;
	}
	if (current >= max)
		return current;
	return std::min(max, ClampToInt32(int64_t(current) + amount));
}

void SetPlayerHealth(FPlayer *player, AActor *body, int32_t health)
{
	player->health = health;
	body->health = health;
}
}  // namespace

bool P_AddHealth(AActor *actor, int32_t amount)
{
	if (actor == nullptr)
		return false;
	if (FPlayer *player = PlayerOfPawn(actor))
	{
		const int32_t current = player->health;
		const int32_t healed = HealedValue(current, PlayerMaxHealth(actor, player), amount);
		if (healed == current)
			return false;
		SetPlayerHealth(player, actor, healed);
		return true;
	}
	const int32_t current = actor->health;
	const int32_t healed = HealedValue(current, SpawnHealthOf(actor), amount);
	if (healed == current)
		return false;
	actor->health = healed;
	return true;
}

bool AHealth::PickUpBy(AActor *toucher)
{
	bool healed = false;
	if (FPlayer *player = PlayerOfPawn(toucher))
	{
		PrevHealth = player->health;
		const int32_t limit = MaxAmount != 0 ? MaxAmount : PlayerMaxHealth(toucher, player);
		if (player->health < limit)
		{
			SetPlayerHealth(player, toucher, std::min(limit, ClampToInt32(int64_t(player->health) + Amount)));
			healed = true;
		}
	}
	else
	{
		PrevHealth = INT32_MAX;
		healed = P_AddHealth(toucher, Amount);
	}
	if (!healed && (ItemFlags & ALWAYSPICKUP) == 0)
		return false;
	VanishAfterPickup();
	return true;
}

const char *AHealth::GetPickupText()
{
	const FObjectClass *type = FetchClass();
	const char *lowMessage = type->Meta.GetString(AIMETA_LowHealthMessage);
	if (lowMessage != nullptr && PrevHealth < type->Meta.GetInt(AIMETA_LowHealth, 0))
		return lowMessage;
	return Super::GetPickupText();
}

AInventory *AHealthPickup::CopyForToucher(AActor *toucher)
{
	AInventory *copy = Super::CopyForToucher(toucher);
	if (copy != nullptr)
		copy->health = health;
	return copy;
}

AInventory *AHealthPickup::CreateDropCopy()
{
	AInventory *drop = Super::CreateDropCopy();
	if (drop != nullptr)
		drop->health = health;
	return drop;
}

bool AHealthPickup::MergePickup(AInventory *offered)
{
	if (offered->FetchClass() == FetchClass() && offered->health == health)
		return Super::MergePickup(offered);
	return invchain != nullptr && invchain->MergePickup(offered);
}

bool AHealthPickup::UseItem(bool)
{
	return P_AddHealth(Owner, health);
}
