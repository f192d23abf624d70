// Team definitions (TEAMINFO), as start-up reads them.
#pragma once

// Reads every TEAMINFO lump and checks how many teams exist.
void TM_ParseTeamInfo();
