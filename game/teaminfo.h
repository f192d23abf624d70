// Team definitions (TEAMINFO), as start-up reads them. A team's number is its
// place in TeamDefs; user info, the scoreboard and the status bars look teams
// up by that number.
#pragma once

#include <cstdint>

#include "core/refstring.h"
#include "core/tarray.h"

class FScriptScanner;

// A team's name and how it is drawn.
struct FTeamDef
{
	FRefString Name;
	uint32_t PlayerColor = 0;
	FRefString TextColor;  // "[name]", or empty for the untranslated colour
	FRefString Logo;       // a picture name, or empty

	// Scratch for the callers: present players and their frags for the
	// scoreboard, a player count and a candidate index for team choice.
	int32_t Present = 0;
	int32_t TotalFrags = 0;
	int32_t PlayerCount = 0;
	int32_t Candidate = 0;

	// The text-colour number for drawing the team's name.
	int GetTextColor() const;
};

// The teams in definition order. The list owns its definitions: an exit that
// skips the exit functions still frees them.
struct FTeamDefList : TArray<FTeamDef *>
{
	~FTeamDefList();
};

extern FTeamDefList TeamDefs;

// Reads every TEAMINFO lump and checks how many teams exist.
void TM_ParseTeamInfo();
// Parses one "TEAM" definition (the keyword already read) and appends it.
void TM_ParseTeamDefinition(FScriptScanner &sc);
// Frees every team; the list is empty afterwards.
void TM_ClearTeams();

bool TEAMINFO_ValidTeam(int team);
// FTeamDef::GetTextColor of a team by number; 11 for an invalid number.
int TEAMINFO_TextColor(int team);
