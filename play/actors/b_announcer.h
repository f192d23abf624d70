// The deathmatch announcer's voice lines.
#pragma once

// Called at every level start.
void AnnounceLevelStart();

class AActor;

// Each is asked before the matching message is shown; true when the
// announcer said something of its own instead (then the message is left
// out where the caller says so).
bool AnnounceKill(AActor *killer, AActor *killee);
bool AnnounceTelefrag(AActor *killer, AActor *killee);
bool AnnounceSpree(AActor *who);
bool AnnounceSpreeEnd(AActor *who);
bool AnnounceMultiKill(AActor *who);
