// Tests between actors and the game's rules for them: fast monsters, team
// mates, allies and enemies, and whose view an actor is.
#include "play/actors/p_inter.h"

#include "game/d_userinfo.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"

namespace
{
bool IsFriendly(const AActor *actor)
{
	return (actor->flagword1 & AActor::MF_FRIENDLY) != 0;
}

bool IsPlayerBody(const AActor *actor)
{
	return actor->playerrecord != nullptr;
}
}  // namespace

bool P_IsFastActor(const AActor *actor)
{
	if ((actor->flagword5 & AActor::MF5_ALWAYSFAST) != 0)
		return true;
	if ((actor->flagword5 & AActor::MF5_NEVERFAST) != 0)
		return false;
	return G_GetSkillValue(SKILLP_FastMonsters) != 0;
}

bool P_IsTeammate(AActor *a, AActor *b)
{
	if (!IsPlayerBody(a) || !IsPlayerBody(b))
		return false;
	if (!deathmatch)
		return true;
	const uint8_t team = a->playerrecord->playerInfo.Team;
	return teamplay && team != NoTeam && team == b->playerrecord->playerInfo.Team;
}

bool P_AreAllies(AActor *a, AActor *b)
{
	if (!IsFriendly(a) || !IsFriendly(b))
		return false;
	if (!deathmatch)
		return true;
	return a->allyplayer == 0 || a->allyplayer == b->allyplayer || b->allyplayer == 0;
}

bool P_AreEnemies(AActor *a, AActor *b)
{
	if (!IsFriendly(a) && !IsFriendly(b))
		return false;
	if (IsFriendly(a) != IsFriendly(b))
		return true;
	return deathmatch && a->allyplayer != 0 && a->allyplayer != b->allyplayer && b->allyplayer != 0;
}

// A body watching through something that is neither a player nor a monster
// (a camera) still counts as its own player's view.
bool P_IsPlayerViewActor(const AActor *actor, int player)
{
	if (player < 0 || player >= MAXPLAYERS)
		return false;
	const FPlayer &who = G_Players[player];
	const AActor *view = who.viewTarget;
	if (actor == view)
		return true;
	if (actor != who.body || view == nullptr)
		return false;
	return !IsPlayerBody(view) && (view->flagword3 & AActor::MF3_ISMONSTER) == 0;
}
