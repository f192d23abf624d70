// The deathmatch announcer's voice lines.
#pragma once

// Called at every level start.
void AnnounceLevelStart();
