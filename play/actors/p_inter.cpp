// Tests between actors and the game's rules for them.
#include "play/actors/p_inter.h"

#include "game/g_skill.h"
#include "play/actors/actor.h"

bool P_IsFastActor(const AActor *actor)
{
	if ((actor->flagword5 & AActor::MF5_ALWAYSFAST) != 0)
		return true;
	if ((actor->flagword5 & AActor::MF5_NEVERFAST) != 0)
		return false;
	return G_GetSkillValue(SKILLP_FastMonsters) != 0;
}
