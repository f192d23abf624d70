// The TEAMINFO reader. Lumps are read in directory order, so a later lump
// adds to the teams before it unless it clears them first. Team numbers travel
// in user info as one byte with 255 meaning "no team", so at most 255 teams
// can exist.
#include "game/teaminfo.h"

#include <cstdlib>

#include "console/c_print.h"
#include "core/sc_man.h"
#include "core/w_wad.h"
#include "platform/i_error.h"
#include "video/v_font.h"
#include "video/v_palette.h"

// Turns TEAMINFO scripts into the global team list and answers lookups by team number.
// TM_ParseTeamInfo walks the lumps and hands each TEAM block to TM_ParseTeamDefinition, which
// appends to TeamDefs. The list holds raw owning pointers, so whatever empties it must delete the
// teams first.
FTeamDefList TeamDefs;

namespace
{
constexpr int UntranslatedColor = 11;
constexpr unsigned MaxTeams = 255;

const char *const TopLevelWords[] = {"CLEARTEAMS", "TEAM", nullptr};
enum
{
	TL_ClearTeams,
	TL_Team,
};

const char *const TeamPropertyWords[] = {"PLAYERCOLOR", "TEXTCOLOR", "LOGO", nullptr};
enum
{
	TP_PlayerColor,
	TP_TextColor,
	TP_Logo,
};

void ReleaseTeams()
{
	for (FTeamDef *team : TeamDefs)
		delete team;
	TeamDefs.Clear();
}

void ReadTeamInfoLump(int lump)
{
	const char *name = W_LumpFullName(lump);
	FScriptScanner sc(lump, name != nullptr ? name : "TEAMINFO");
	while (sc.SC_NextString())
	{
		switch (sc.SC_MatchAny(TopLevelWords))
		{
		// Also drops teams from earlier lumps, so numbering restarts at 0.
		case TL_ClearTeams: ReleaseTeams(); break;
		case TL_Team: TM_ParseTeamDefinition(sc); break;
		default: sc.SC_RaiseScriptError("Unknown command %s in TEAMINFO", sc.TokenText);
		}
	}
}
}  // namespace

FTeamDefList::~FTeamDefList()
{
	for (FTeamDef *team : *this)
		delete team;
}

int FTeamDef::GetTextColor() const
{
	if (TextColor.IsEmpty())
		return UntranslatedColor;
	const char *cursor = TextColor.GetChars();
	const int color = V_ParseColorEscape(cursor, UntranslatedColor, UntranslatedColor);
	// 11 doubles as the parser's fallback, so getting it back counts as undefined, and the message
	// repeats on each call.
	if (color >= 0 && color != UntranslatedColor)
		return color;
	C_Print("Undefined color '%s' in definition of team %s\n", TextColor.GetChars(), Name.GetChars());
	return UntranslatedColor;
}

void TM_ParseTeamDefinition(FScriptScanner &sc)
{
	FTeamDef team;
	sc.SC_RequireString();
	team.Name = sc.TokenText;
	sc.SC_ExpectString("{");
	while (!sc.SC_TryString("}"))
	{
		sc.SC_RequireString();
		switch (sc.SC_MatchAny(TeamPropertyWords))
		{
		case TP_PlayerColor:
			sc.SC_RequireString();
			team.PlayerColor = V_ParseColorName(&sc, sc.TokenText);
			break;
		case TP_TextColor:
			sc.SC_RequireString();
			// Stored in the bracketed form that GetTextColor hands to V_ParseColorEscape: Gold
			// becomes [Gold].
			team.TextColor.Printf("[%s]", sc.TokenText);
			break;
		case TP_Logo:
			sc.SC_RequireString();
			team.Logo = sc.TokenText;
			break;
		default: break;
		}
	}
	// The team byte of user info has room for 255 teams besides "none".
	if (TeamDefs.Size() >= MaxTeams)
		sc.SC_RaiseScriptError("Too many teams in TEAMINFO (at most %u)", MaxTeams);
	// With 254 teams present this one gets number 254, the last possible; the next definition is
	// refused.
	TeamDefs.Push(new FTeamDef(team));
}

void TM_ParseTeamInfo()
{
	static bool freeAtExit = false;
	if (!freeAtExit)
	{
		// Registered once, however often parsing runs. The list is empty by the time its own
		// destructor runs, so nothing is deleted twice.
		atexit(TM_ClearTeams);
		freeAtExit = true;
	}
	int cursor = 0;
	for (int lump; (lump = W_NextMatch("TEAMINFO", &cursor, false)) >= 0;)
		ReadTeamInfoLump(lump);
	// Checked only after the last lump, since a later CLEARTEAMS can undo earlier teams.
	if (TeamDefs.Size() < 2)
		I_DieWithError("At least two teams must be defined in TEAMINFO");
}

void TM_ClearTeams()
{
	ReleaseTeams();
	TeamDefs.ShrinkToFit();
}

bool TEAMINFO_ValidTeam(int team)
{
	// The "no team" value 255 fails here even with a full list, whose highest number is 254.
	return team >= 0 && unsigned(team) < TeamDefs.Size();
}

int TEAMINFO_TextColor(int team)
{
	if (!TEAMINFO_ValidTeam(team))
		return UntranslatedColor;
	return TeamDefs[unsigned(team)]->GetTextColor();
}
