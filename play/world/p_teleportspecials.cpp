// The teleport line specials. Argument words come from maps and scripts and
// may hold any value: flags are tested against zero, thing ids and tags go
// to the choosers as they are.
#include "play/world/p_teleportspecials.h"

#include "core/name.h"
#include "play/actors/actor.h"
#include "play/actors/p_mobj.h"
#include "play/world/p_teleport.h"

int32_t LS_Teleport(FLine *line, AActor *activator, bool backSide, int32_t tid, int32_t tag, int32_t noSourceFog,
	int32_t, int32_t)
{
	return P_TeleportByTidOrTag(tid, tag, line, backSide, activator, true, noSourceFog == 0, false);
}

int32_t LS_TeleportNoFog(FLine *line, AActor *activator, bool backSide, int32_t tid, int32_t useAngle, int32_t tag,
	int32_t, int32_t)
{
	return P_TeleportByTidOrTag(tid, tag, line, backSide, activator, false, false, useAngle == 0);
}

// The activator is teleported (or not) and then shows its pain. A class
// without a Pain state shows nothing and stays as it is.
int32_t LS_TeleportZombieChanger(FLine *line, AActor *activator, bool backSide, int32_t tid, int32_t tag, int32_t,
	int32_t, int32_t)
{
	if (activator == nullptr)
		return 0;
	P_TeleportByTidOrTag(tid, tag, line, backSide, activator, false, false, false);
	if (activator->health < 0)
		return 1;
	if (FActorState *pain = activator->FindState(NAME_Pain))
		P_EnterState(activator, pain);
	return 1;
}

int32_t LS_TeleportOther(FLine *, AActor *, bool, int32_t tid, int32_t destinationTid, int32_t fog, int32_t, int32_t)
{
	return P_TeleportThingsByTid(tid, destinationTid, fog != 0);
}

int32_t LS_TeleportGroup(FLine *, AActor *activator, bool, int32_t groupTid, int32_t sourceTid,
	int32_t destinationTid, int32_t moveSource, int32_t fog)
{
	return P_TeleportTidGroup(groupTid, activator, sourceTid, destinationTid, moveSource != 0, fog != 0);
}

int32_t LS_TeleportInSector(FLine *, AActor *, bool, int32_t tag, int32_t sourceTid, int32_t destinationTid,
	int32_t fog, int32_t groupTid)
{
	return P_TeleportSectorContents(tag, sourceTid, destinationTid, fog != 0, groupTid);
}

// The first argument is the line's own id, read by map loading.
int32_t LS_TeleportLine(FLine *line, AActor *activator, bool backSide, int32_t, int32_t destinationId,
	int32_t reverse, int32_t, int32_t)
{
	return P_TeleportThroughLine(line, backSide, activator, destinationId, reverse != 0);
}
