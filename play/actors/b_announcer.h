// The deathmatch announcer: an optional voice that greets the players at a
// deathmatch level's start, may replace a player's death message by one of
// its own with a matching sound, and speaks at multi-kills and ended sprees.
// Its sounds have no position and are for the local player only.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"

class AActor;

// What the announcer remembers: the level tic of the last sound it played
// (0 when none has played in this level), so that a burst of kills speaks
// once.
struct FAnnouncer
{
	int32_t LastSoundTic = 0;

	void Reset() { LastSoundTic = 0; }
};

extern FAnnouncer Announcer;

// Sounds closer together than this many tics are dropped.
constexpr int32_t AnnouncerSoundGap = 5;

// Called at every level start.
void AnnounceLevelStart();

// Each is asked before the matching message is shown; true when the
// announcer printed a message of its own instead (the caller then prints
// nothing more). The kill and telefrag hooks draw from "BBAnnounce" on every
// call, whether the announcer is on or not, so that games stay in step.
bool AnnounceKill(AActor *killer, AActor *killee);
bool AnnounceTelefrag(AActor *killer, AActor *killee);
// These only speak; they never print and always answer false.
bool AnnounceSpree(AActor *who);
bool AnnounceSpreeEnd(AActor *who);
bool AnnounceMultiKill(AActor *who);

EXTERN_CVAR(Bool, cl_bbannounce)
