// The boss death: when the last of a class the level names dies, the map's
// special actions for it run, and the level's boss flags lower a floor,
// open a door, kill the remaining monsters or end the level. A class and
// the class it replaces both count as the boss, so a replacement keeps the
// map working.
#include "play/actors/p_monsteractions.h"

#include "core/dthinker.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "actordefs/info.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "game/g_mapinfo.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"
#include "play/world/p_doors.h"
#include "play/world/p_floors.h"
#include "play/world/p_lnspec.h"

namespace
{
// A thinker walk over every stat list from the first thinking one on.
constexpr int EveryActorStat = MAX_STATNUM + 1;

// The sectors the boss actions move, and how fast.
constexpr int32_t BossFloorTag = 666;
constexpr int32_t BossRaiseTag = 667;
constexpr fixed_t BossFloorSpeed = FRACUNIT;
constexpr fixed_t BossDoorSpeed = 8 * FRACUNIT;

// Which monster each boss flag belongs to.
struct FBossFlag
{
	uint32_t Flag;
	EPredefinedName Monster;
};
constexpr FBossFlag BossFlags[] = {
	{LEVEL_Map07Special, NAME_Fatso},
	{LEVEL_Map07Special, NAME_Arachnotron},
	{LEVEL_BaronSpecial, NAME_BaronOfHell},
	{LEVEL_CyberdemonSpecial, NAME_Cyberdemon},
	{LEVEL_SpiderMastermindSpecial, NAME_SpiderMastermind},
	{LEVEL_IronlichSpecial, NAME_Ironlich},
	{LEVEL_MinotaurSpecial, NAME_Minotaur},
	{LEVEL_DSparilSpecial, NAME_Sorcerer2},
};

bool AnyPlayerAlive()
{
	for (int player = 0; player < MAXPLAYERS; ++player)
		if (G_PlayerInGame[player] && G_Players[player].health > 0)
			return true;
	return false;
}

// The name of the class the actor's class stands in for; its own when it
// replaces nothing.
FNameRef ReplacedClassName(AActor *actor)
{
	FActorClassInfo *info = actor->FetchClass()->ActorInfo;
	if (info == nullptr)
		return actor->FetchClass()->TypeName;
	FActorClassInfo *replacee = info->GetReplacee();
	return replacee != nullptr && replacee->Class != nullptr ? replacee->Class->TypeName
	                                                         : actor->FetchClass()->TypeName;
}

// A special action's number is one byte: every value has a table row.
static_assert(LineSpecialCount > 255);

void RunSpecialAction(AActor *actor, const FSpecialAction &action)
{
	if (LineSpecialHandlers[action.Special] == nullptr)
		return;
	LineSpecialHandlers[action.Special](nullptr, actor, false, action.Args[0], action.Args[1], action.Args[2],
	                                    action.Args[3], action.Args[4]);
}

// The map's special actions for the boss; false when one was due but the
// boss was not the last of its kind, which stops the boss death there.
bool RunSpecialActions(AActor *actor, FNameRef original, FNameRef own)
{
	const FLevelDef *definition = LevelState.LevelDef;
	if (definition == nullptr)
		return true;
	bool checked = false;
	for (const FSpecialAction *action = definition->SpecialActions; action != nullptr; action = action->Next)
	{
		if (action->MonsterClass != original && action->MonsterClass != own)
			continue;
		if (!checked && !P_CheckBossDeath(actor))
			return false;
		checked = true;
		RunSpecialAction(actor, *action);
	}
	return true;
}

bool BossFlagApplies(uint32_t flags, FNameRef original)
{
	for (const FBossFlag &boss : BossFlags)
		if ((flags & boss.Flag) != 0 && original == FNameRef(boss.Monster))
			return true;
	return false;
}

bool ExitForbidden()
{
	return sv_noexit && (deathmatch != 0 || alwaysapplydmflags);
}

void EndLevel()
{
	if (!ExitForbidden())
		G_LeaveLevel(0, false);
}

void StartBossFloor(EFloorType type, int32_t tag)
{
	EV_StartFloor(type, nullptr, tag, BossFloorSpeed, 0, -1, 0);
}
}  // namespace

bool P_CheckBossDeath(AActor *actor)
{
	if (!AnyPlayerAlive())
		return false;
	FThinkerWalker walker(&AActor::StaticClass, EveryActorStat);
	while (DThinker *thinker = walker.Next())
	{
		auto *other = static_cast<AActor *>(thinker);
		if (other == actor || other->FetchClass() != actor->FetchClass())
			continue;
		// A frozen boss has not shattered yet: it still counts.
		if (other->health > 0 || (other->flagword1 & AActor::MF_ICECORPSE) != 0)
			return false;
	}
	return true;
}

void A_BossDeath(AActor *actor)
{
	const FNameRef own = actor->FetchClass()->TypeName;
	const FNameRef original = ReplacedClassName(actor);
	if (!RunSpecialActions(actor, original, own))
		return;
	const uint32_t flags = LevelState.Flags;
	if (!BossFlagApplies(flags, original) || !P_CheckBossDeath(actor))
		return;
	if ((flags & LEVEL_SpecialKillMonsters) != 0)
		P_KillAllMonsters();
	if ((flags & LEVEL_Map07Special) != 0)
	{
		if (original == FNameRef(NAME_Fatso))
			return StartBossFloor(FLOOR_LowerToLowest, BossFloorTag);
		if (original == FNameRef(NAME_Arachnotron))
			return StartBossFloor(FLOOR_RaiseByTexture, BossRaiseTag);
		return EndLevel();
	}
	switch (flags & LEVEL_SpecialActionMask)
	{
	case LEVEL_SpecialLowerFloor:
		return StartBossFloor(FLOOR_LowerToLowest, BossFloorTag);
	case LEVEL_SpecialOpenDoor:
		EV_StartDoor(DOOR_Open, nullptr, nullptr, BossFloorTag, BossDoorSpeed, 0, 0, 0);
		return;
	default:
		return EndLevel();
	}
}
