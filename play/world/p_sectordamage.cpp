// The harm and reward of the sector under a player's body, once a tic: the
// classic damaging types, the generalised damage bits, the damage amount a
// script or line gave the sector, the exit floor and secrets. Each type's
// rule is one row of a table so that the timing, the amount and how iron
// feet protect are read in one place.
#include "play/world/p_sectordamage.h"

#include <cmath>
#include <span>

#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_actortic.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"
#include "play/world/p_specials.h"
#include "sound/s_sound.h"

CVAR(String, secretmessage, "A Secret is revealed!", CVF_Saved)

namespace
{
void ForceWaterInHeightSectors(bool water)
{
	for (FSector &sector : Level.Sectors)
	{
		FSector *control = sector.HeightSector;
		if (control == nullptr || (sector.MoreFlags & (SECF_IgnoreHeightSec | SECF_UnderWater)) != 0)
			continue;
		if (water)
			control->MoreFlags |= SECF_ForcedUnderWater;
		else
			control->MoreFlags &= uint16_t(~SECF_ForcedUnderWater);
	}
}
}  // namespace

// The level set-up applies it to the height transfers of a new level; here
// only a change during play needs passing on.
CUSTOM_CVAR(Bool, forcewater, false, CVF_Saved | CVF_ServerInfo)
{
	if (Game.GameState == GS_Level)
		ForceWaterInHeightSectors(self);
}

namespace
{
FRandomStream SectorHazardRandom("PlayerInSpecialSector");

constexpr uint16_t SecretBit = 0x400;
constexpr uint16_t GeneralisedDamageMask = 0x300;
constexpr int32_t FirstClassicType = 65, LastClassicType = 255;
constexpr int32_t ExitFloorType = 75;
constexpr int32_t ExitHealth = 10;
// A draw above this lets iron feet keep the damage off for the tic.
constexpr int IronFeetLeakLimit = 4;
constexpr int32_t EveryTic = 0, Every16Tics = 15, Every32Tics = 31;
// Damage amounts: from this on every tic whatever the feet; from the leak
// amount on iron feet may let it through.
constexpr int32_t ConstantDamageAmount = 50, LeakingDamageAmount = 20;

// How iron feet meet a floor's harm.
enum EIronFeetRule : uint8_t
{
	FEET_Ignored,  // hurts with or without
	FEET_Protect,  // no harm with them
	FEET_Leak,     // with them a draw decides each tic whether the harm comes
};

enum ESectorEffect : uint8_t
{
	EFFECT_Damage,
	EFFECT_DamageSplash,  // damage and the floor's splash
	EFFECT_Hazard,        // hazardTics grow by the amount
	EFFECT_Heal,
	EFFECT_ExitFloor,
};

struct FSectorHarm
{
	int32_t Type;
	ESectorEffect Effect;
	int32_t Mask;  // the effect comes when level time & Mask is 0
	int32_t Amount;
	EPredefinedName DamageType;
	EIronFeetRule Feet;
};

constexpr FSectorHarm ClassicHarms[] = {
	{68, EFFECT_Damage, Every32Tics, 20, NAME_Slime, FEET_Leak},
	{80, EFFECT_Damage, Every32Tics, 20, NAME_Slime, FEET_Leak},
	{69, EFFECT_Damage, Every32Tics, 10, NAME_Slime, FEET_Protect},
	{71, EFFECT_Damage, Every32Tics, 5, NAME_Slime, FEET_Protect},
	{104, EFFECT_Damage, Every32Tics, 5, NAME_Slime, FEET_Protect},
	{ExitFloorType, EFFECT_ExitFloor, Every32Tics, 20, NAME_None, FEET_Ignored},
	{82, EFFECT_DamageSplash, Every16Tics, 5, NAME_Fire, FEET_Ignored},
	{84, EFFECT_DamageSplash, Every16Tics, 5, NAME_Fire, FEET_Ignored},
	{83, EFFECT_DamageSplash, Every16Tics, 8, NAME_Fire, FEET_Ignored},
	{105, EFFECT_Hazard, EveryTic, 2, NAME_None, FEET_Protect},
	{115, EFFECT_Damage, EveryTic, 999, NAME_None, FEET_Ignored},
	{116, EFFECT_Hazard, EveryTic, 4, NAME_None, FEET_Protect},
	{196, EFFECT_Heal, Every32Tics, 1, NAME_None, FEET_Ignored},
};

// By the generalised damage bits (special & 0x300), from 0x100 on.
constexpr FSectorHarm GeneralisedHarms[] = {
	{0x100, EFFECT_Damage, Every32Tics, 5, NAME_Fire, FEET_Protect},
	{0x200, EFFECT_Damage, Every32Tics, 10, NAME_Slime, FEET_Protect},
	{0x300, EFFECT_Damage, Every32Tics, 20, NAME_Slime, FEET_Leak},
};

struct FDamageCode
{
	int32_t Code;
	EPredefinedName Type;
};

constexpr FDamageCode DamageCodes[] = {
	{9, NAME_BFGSplash}, {12, NAME_Drowning}, {13, NAME_Slime}, {14, NAME_Fire}, {15, NAME_Crush},
	{16, NAME_Telefrag}, {17, NAME_Falling}, {18, NAME_Suicide}, {20, NAME_Exit}, {22, NAME_Melee},
	{23, NAME_Railgun}, {24, NAME_Ice}, {25, NAME_Disintegrate}, {26, NAME_Poison}, {27, NAME_Electric},
	{1000, NAME_Massacre},
};

const FSectorHarm *FindHarm(std::span<const FSectorHarm> table, int32_t type)
{
	for (const FSectorHarm &harm : table)
	{
		if (harm.Type == type)
			return &harm;
	}
	return nullptr;
}

bool StandsOnFloor(const AActor *body)
{
	const FSector *sector = body->cursector;
	return body->Z == sector->FloorPlane.HeightAt(body->X, body->Y) || body->WaterLevel != 0;
}

bool WearsIronFeet(const AActor *body)
{
	const FObjectClass *ironFeet =
		FObjectClass::FindClassByName(FNameRef("PowerIronFeet", ENameLookup::NoCreate));
	if (ironFeet == nullptr)
		return false;
	for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
	{
		if (item->FetchClass()->IsDescendantOf(ironFeet))
			return true;
	}
	return false;
}

bool OnRhythm(int32_t mask)
{
	return (LevelState.HubTime & mask) == 0;
}

// Whether the feet let the harm through this tic; a leak draws whatever the
// tic, so that the stream moves the same in every game.
bool HarmPasses(EIronFeetRule rule, bool ironFeet)
{
	if (!ironFeet || rule == FEET_Ignored)
		return true;
	if (rule == FEET_Protect)
		return false;
	return SectorHazardRandom.NextByte() <= IronFeetLeakLimit;
}

void Hurt(AActor *body, int32_t amount, FNameRef type)
{
	P_InflictDamage(body, nullptr, nullptr, amount, type, 0);
}

bool ExitForbidden()
{
	return deathmatch != 0 && sv_noexit;
}

void ApplyHarm(FPlayer *player, const FSectorHarm &harm, bool ironFeet)
{
	AActor *body = player->body;
	if (harm.Effect == EFFECT_ExitFloor)
		player->stateFlags &= ~PLF_GODMODE;
	if (HarmPasses(harm.Feet, ironFeet) && OnRhythm(harm.Mask))
	{
		switch (harm.Effect)
		{
		case EFFECT_Damage:
		case EFFECT_ExitFloor:
			Hurt(body, harm.Amount, FNameRef(harm.DamageType));
			break;
		case EFFECT_DamageSplash:
			Hurt(body, harm.Amount, FNameRef(harm.DamageType));
			P_FloorImpactSplash(body);
			break;
		case EFFECT_Hazard:
			player->hazardTics += harm.Amount;
			break;
		case EFFECT_Heal:
			P_AddHealth(body, harm.Amount);
			break;
		}
	}
	if (harm.Effect == EFFECT_ExitFloor && player->health <= ExitHealth && !ExitForbidden())
		G_LeaveLevel(0, false);
}

void ApplySpecial(FPlayer *player, int32_t type, bool ironFeet)
{
	const bool classic = type >= FirstClassicType && type <= LastClassicType;
	const FSectorHarm *harm = classic ? FindHarm(ClassicHarms, type)
	                                  : FindHarm(GeneralisedHarms, type & GeneralisedDamageMask);
	if (harm != nullptr)
		ApplyHarm(player, *harm, ironFeet);
}

// A negative amount would heal past every maximum through the damage code:
// only a positive amount hurts.
void ApplyDamageAmount(FPlayer *player, const FSector &sector, bool ironFeet)
{
	const int32_t amount = sector.DamageAmount;
	if (amount <= 0)
		return;
	const FNameRef type = P_DamageTypeOfCode(sector.DamageCode);
	if (amount >= ConstantDamageAmount)
	{
		Hurt(player->body, amount, type);
		return;
	}
	const EIronFeetRule rule = amount >= LeakingDamageAmount ? FEET_Leak : FEET_Protect;
	if (HarmPasses(rule, ironFeet) && OnRhythm(Every32Tics))
		Hurt(player->body, amount, type);
}

void FindSecret(FPlayer *player, FSector &sector)
{
	if ((sector.Special & SecretBit) == 0)
		return;
	player->secretsFound += 1;
	sector.Special &= uint16_t(~SecretBit);
	LevelState.FoundSecrets += 1;
	if (!P_IsPlayerViewActor(player->body, Game.ConsolePlayerNumber))
		return;
	C_ShowCenterMessage(*secretmessage);
	S_LocalSound(0, "misc/secret", 1.0f, ATTN_NORM);
}
}  // namespace

FNameRef P_DamageTypeOfCode(int32_t code)
{
	for (const FDamageCode &entry : DamageCodes)
	{
		if (entry.Code == code)
			return FNameRef(entry.Type);
	}
	return FNameRef(NAME_None);
}

void P_ApplySectorToPlayer(FPlayer *player)
{
	AActor *body = player->body;
	FSector *sector = body->cursector;
	if (!StandsOnFloor(body))
		return;
	const bool ironFeet = WearsIronFeet(body);
	const int32_t type = int16_t(sector->Special & uint16_t(~SecretBit));
	ApplySpecial(player, type, ironFeet);
	ApplyDamageAmount(player, *sector, ironFeet);
	FindSecret(player, *sector);
}

int32_t P_TimeLimitTics(float minutes)
{
	// NaN fails the test, and a negative limit would end every level at once.
	if (!(minutes > 0.0f))
		return 0;
	return SaturateToInt32(double(minutes * TimeLimitTicsPerMinute));
}

void P_CheckTimeLimit()
{
	if (deathmatch == 0)
		return;
	const int32_t limit = P_TimeLimitTics(timelimit);
	if (limit == 0 || LevelState.LevelTime < limit)
		return;
	C_Print("%s\n", LANG_Lookup("TXT_TIMELIMIT"));
	G_LeaveLevel(0, false);
}
