// Each player's public settings: the user-info variables of the local player,
// the two texts that carry user info between machines (the key form of net
// command 8 and the compact form of the network set-up), team choice and the
// `playerinfo` command.
//
// Every machine applies the same text to a player on the same tic, so nothing
// here may depend on local state other than the console player's variables.
#include "game/d_userinfo.h"

#include "game/d_userinfotext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/farchive.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "core/refstring.h"
#include "game/d_gameflags.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/teaminfo.h"
#include "play/actors/p_player.h"
#include "render/r_sprites.h"
#include "render/r_translate.h"
#include "video/v_palette.h"

CVAR(String, name, "Player", CVF_Saved | CVF_UserInfo)
CVAR(Float, autoaim, 5000.0f, CVF_Saved | CVF_UserInfo)
CVAR(Color, color, 0x40cf00, CVF_Saved | CVF_UserInfo)
CVAR(String, skin, "base", CVF_Saved | CVF_UserInfo)
CVAR(Int, team, 255, CVF_Saved | CVF_UserInfo)
CVAR(String, gender, "male", CVF_Saved | CVF_UserInfo)
CVAR(Bool, neverswitchonpickup, false, CVF_Saved | CVF_UserInfo)
CVAR(Float, movebob, 0.25f, CVF_Saved | CVF_UserInfo)
CVAR(Float, stillbob, 0.0f, CVF_Saved | CVF_UserInfo)
CVAR(String, playerclass, "Fighter", CVF_Saved | CVF_UserInfo)

namespace
{
FRandomStream PickRandomTeam("PickRandomTeam");

constexpr double AngleUnitsPerDegree = 11930464.0;
constexpr angle_t MaxAimDistance = 417566240;  // 35 degrees
constexpr size_t MaxNameLength = sizeof(FUserInfo::Name) - 1;

enum EUserInfoKey
{
	INFO_Name,
	INFO_Autoaim,
	INFO_Color,
	INFO_Skin,
	INFO_Team,
	INFO_Gender,
	INFO_NeverSwitchOnPickup,
	INFO_MoveBob,
	INFO_StillBob,
	INFO_PlayerClass,
	INFO_KeyCount,
};

// In the order of the compact form.
const char *const UserInfoKeys[INFO_KeyCount] = {
	"name", "autoaim", "color", "skin", "team", "gender", "neverswitchonpickup", "movebob", "stillbob",
	"playerclass",
};

const char *const GenderNames[] = {"male", "female", "other"};

// A backslash would start a new key, so it travels as "%/"; a percent sign
// is doubled so that the escape stays unambiguous.
FRefString EscapeInfoValue(const char *text)
{
	FRefString escaped;
	for (const char *c = text; *c != '\0'; ++c)
	{
		if (*c == '\\')
			escaped += "%/";
		else if (*c == '%')
			escaped += "%%";
		else
			escaped += *c;
	}
	return escaped;
}

// Copies the value that starts at text up to the next backslash (or the end)
// and unescapes it; returns where the value ended.
const char *ReadInfoValue(const char *text, FRefString &value)
{
	value = "";
	const char *c = text;
	for (; *c != '\0' && *c != '\\'; ++c)
	{
		if (c[0] == '%' && c[1] == '/')
		{
			value += '\\';
			++c;
		}
		else if (c[0] == '%' && c[1] == '%')
		{
			value += '%';
			++c;
		}
		else
			value += *c;
	}
	return c;
}

// The first key of the list that begins with the given text, -1 for none.
int MatchInfoKey(const char *key)
{
	const size_t length = strlen(key);
	if (length == 0)
		return -1;
	for (int k = 0; k < INFO_KeyCount; ++k)
	{
		if (strncasecmp(UserInfoKeys[k], key, length) == 0)
			return k;
	}
	return -1;
}

angle_t AimDistanceFromDegrees(double degrees)
{
	if (degrees >= 0.0 && degrees <= 35.0)
		return angle_t(std::abs(int32_t(degrees * AngleUnitsPerDegree)));
	return MaxAimDistance;
}

// Bob values come from peers and the ini: a value past the fixed-point range
// (or not a number) must not reach the conversion, which cannot hold it.
fixed_t BobToFixed(double value)
{
	const double scaled = value * 65536.0;
	if (!(scaled > double(INT32_MIN)))
		return std::isnan(scaled) ? 0 : INT32_MIN;
	if (scaled >= double(INT32_MAX))
		return INT32_MAX;
	return fixed_t(scaled);
}

bool ReadSwitchFlag(const char *text)
{
	if (isdigit(uint8_t(text[0])))
		return atoi(text) != 0;
	return strcasecmp(text, "true") == 0;
}

void CopyName(FUserInfo &info, const char *text)
{
	strncpy(info.Name, text, MaxNameLength);
	info.Name[MaxNameLength] = '\0';
}

// A class is known by its type name.
const char *PlayerClassName(int index)
{
	const FObjectClass *type = P_PlayerClassType(index);
	if (type == nullptr)
		return "Random";
	return type->TypeName.GetText();
}

bool IsTeamGame() { return teamplay || deathmatch != 0; }

void ApplyInfoValue(int player, int key, const char *value, bool announce)
{
	FPlayer &p = G_Players[player];
	FUserInfo &info = p.playerInfo;
	switch (key)
	{
	case INFO_Name:
	{
		char old[sizeof(info.Name)];
		memcpy(old, info.Name, sizeof(old));
		CopyName(info, value);
		if (announce && strcmp(old, info.Name) != 0)
			C_Print("%s is now known as %s\n", old, info.Name);
		break;
	}
	case INFO_Autoaim: info.AimDistance = AimDistanceFromDegrees(atof(value)); break;
	case INFO_Color:
		info.Color = V_ParseColorText(nullptr, value);
		R_MakePlayerColors(player);
		break;
	case INFO_Skin:
		info.Skin = R_SkinNumForName(value, p.classIndex);
		R_MakePlayerColors(player);
		break;
	case INFO_Team: D_SetPlayerTeam(player, atoi(value), announce); break;
	case INFO_Gender: info.Gender = D_GenderFromName(value); break;
	case INFO_NeverSwitchOnPickup: info.NeverSwitch = ReadSwitchFlag(value); break;
	case INFO_MoveBob: info.MoveBob = BobToFixed(atof(value)); break;
	case INFO_StillBob: info.StillBob = BobToFixed(atof(value)); break;
	case INFO_PlayerClass: info.PlayerClass = D_PlayerClassIndexByName(value); break;
	default: break;
	}
}
}  // namespace

int D_GenderFromName(const char *text)
{
	if (strcasecmp(text, "female") == 0)
		return 1;
	if (strcasecmp(text, "other") == 0 || strcasecmp(text, "cyborg") == 0)
		return 2;
	return 0;
}

int D_PlayerClassIndexByName(const char *text)
{
	if (P_PlayerClassCount() < 2)
		return 0;
	for (int i = 0; i < P_PlayerClassCount(); ++i)
	{
		if (strcasecmp(PlayerClassName(i), text) == 0)
			return i;
	}
	return -1;
}

void D_InitLocalUserInfo()
{
	for (FPlayer &p : G_Players)
		p.playerInfo = FUserInfo{};

	const int player = Game.ConsolePlayerNumber;
	FUserInfo &info = G_Players[player].playerInfo;
	CopyName(info, *name);
	if (!teamplay || TEAMINFO_ValidTeam(team))
		info.Team = uint8_t(team);
	else
		info.Team = uint8_t(D_ChooseRandomTeam());
	info.AimDistance = AimDistanceFromDegrees(autoaim);
	info.Color = color.GetColor();
	info.Skin = R_SkinNumForName(*skin, 0);
	info.Gender = D_GenderFromName(*gender);
	info.NeverSwitch = neverswitchonpickup;
	info.MoveBob = BobToFixed(movebob);
	info.StillBob = BobToFixed(stillbob);
	info.PlayerClass = D_PlayerClassIndexByName(*playerclass);
	R_MakePlayerColors(player);
}

void D_SendUserInfoChange(FBaseCVar *variable)
{
	if (variable == &autoaim && (autoaim < 0.0f || autoaim > 5000.0f))
	{
		// The assignment comes back here with a value in range.
		autoaim = autoaim < 0.0f ? 0.0f : 5000.0f;
		return;
	}

	const FRefString escaped = EscapeInfoValue(variable->GetText());
	// A value read from the ini arrives here during start-up, where an error
	// would end the program: refusing the change is enough.
	if (strlen(variable->GetName()) + escaped.Len() + 4 > 256)
	{
		C_Print("User info descriptor too big\n");
		return;
	}

	FRefString text;
	text.Printf("\\%s\\%s", variable->GetName(), escaped.GetChars());
	D_WriteNetCmdByte(NCMD_USERINFO);
	D_WriteNetCmdString(text.GetChars());
}

void D_ReadUserInfoString(int player, const char *text, bool announce)
{
	if (text == nullptr || text[0] != '\\')
		return;
	const bool applies = player >= 0 && player < MAXPLAYERS;
	const bool compact = text[1] == '\\';
	const char *c = text + (compact ? 2 : 1);
	FRefString key;
	FRefString value;
	for (int position = 0;; ++position)
	{
		int which;
		if (compact)
		{
			if (position >= INFO_KeyCount)
				return;
			which = position;
		}
		else
		{
			c = ReadInfoValue(c, key);
			if (*c != '\\')
				return;
			++c;
			which = MatchInfoKey(key.GetChars());
		}
		c = ReadInfoValue(c, value);
		if (applies && which >= 0)
			ApplyInfoValue(player, which, value.GetChars(), announce);
		if (*c == '\0')
			return;
		++c;
	}
}

FRefString D_UserInfoString(int player, bool compact)
{
	if (player < 0 || player >= MAXPLAYERS)
		return FRefString();
	const FPlayer &p = G_Players[player];
	const FUserInfo &info = p.playerInfo;
	const FRefString escapedName = EscapeInfoValue(info.Name);
	// Skins have no names to write back until the skin table exists; every
	// player wears the class's own.
	const FRefString escapedSkin = EscapeInfoValue("base");
	const FRefString escapedClass = EscapeInfoValue(PlayerClassName(info.PlayerClass));
	const int gender = info.Gender >= 0 && info.Gender <= 2 ? info.Gender : 0;

	const double aim = double(info.AimDistance) / AngleUnitsPerDegree;
	const unsigned red = info.Color >> 16 & 0xFF;
	const unsigned green = info.Color >> 8 & 0xFF;
	const unsigned blue = info.Color & 0xFF;
	const double moveBob = double(info.MoveBob) / 65536.0;
	const double stillBob = double(info.StillBob) / 65536.0;
	const int neverSwitch = info.NeverSwitch ? 1 : 0;

	FRefString text;
	if (compact)
	{
		text.Printf("\\\\%s\\%g\\%x %x %x\\%s\\%d\\%s\\%d\\%g\\%g\\%s", escapedName.GetChars(), aim, red, green,
			blue, escapedSkin.GetChars(), int(info.Team), GenderNames[gender], neverSwitch, moveBob, stillBob,
			escapedClass.GetChars());
		return text;
	}
	text.Printf("\\name\\%s\\autoaim\\%g\\color\\%x %x %x\\skin\\%s\\team\\%d\\gender\\%s"
	            "\\neverswitchonpickup\\%d\\movebob\\%g\\stillbob\\%g\\playerclass\\%s",
		escapedName.GetChars(), aim, red, green, blue, escapedSkin.GetChars(), int(info.Team), GenderNames[gender],
		neverSwitch, moveBob, stillBob, escapedClass.GetChars());
	return text;
}

void D_SetPlayerTeam(int player, int newTeam, bool announce)
{
	if (player < 0 || player >= MAXPLAYERS)
		return;
	FUserInfo &info = G_Players[player].playerInfo;
	if (sv_noteamswitch && IsTeamGame() && TEAMINFO_ValidTeam(info.Team))
	{
		C_Print("Team changing has been disabled!\n");
		return;
	}

	const int oldTeam = info.Team;
	int chosen = newTeam;
	if (!TEAMINFO_ValidTeam(chosen))
		chosen = teamplay ? D_ChooseRandomTeam() : NoTeam;
	if (!TEAMINFO_ValidTeam(chosen))
		chosen = NoTeam;
	info.Team = uint8_t(chosen);

	if (announce && chosen != oldTeam)
	{
		if (TEAMINFO_ValidTeam(chosen))
			C_Print("%s joined the %s team\n", info.Name, TeamDefs[unsigned(chosen)]->Name.GetChars());
		else
			C_Print("%s is now a loner\n", info.Name);
	}
	R_MakePlayerColors(player);
}

namespace
{
// The player's team when it counts: team play on and a team that exists.
bool PlaysForTeam(int player, int *team)
{
	*team = G_Players[player].playerInfo.Team;
	return teamplay && TEAMINFO_ValidTeam(*team);
}
}  // namespace

int D_FragsForLimit(int player)
{
	int team = NoTeam;
	if (!PlaysForTeam(player, &team))
		return G_Players[player].fragScore;
	int total = 0;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		if (G_PlayerInGame[p] && G_Players[p].playerInfo.Team == team)
			total += G_Players[p].fragScore;
	}
	return total;
}

void D_GetPlayerColorHSV(int player, float *hue, float *saturation, float *value)
{
	const uint32_t own = G_Players[player].playerInfo.Color;
	V_RGBtoHSV(float(own >> 16 & 0xFF) / 255.0f, float(own >> 8 & 0xFF) / 255.0f, float(own & 0xFF) / 255.0f, hue,
		saturation, value);
	int team = NoTeam;
	if (!PlaysForTeam(player, &team))
		return;
	// The team's hue, with a little of the player's own saturation and value
	// left, so that team mates stay told apart.
	const uint32_t color = TeamDefs[unsigned(team)]->PlayerColor;
	float teamHue, teamSaturation, teamValue;
	V_RGBtoHSV(float(color >> 16 & 0xFF) / 255.0f, float(color >> 8 & 0xFF) / 255.0f, float(color & 0xFF) / 255.0f,
		&teamHue, &teamSaturation, &teamValue);
	*hue = teamHue;
	*saturation = std::clamp(teamSaturation + 0.15f * *saturation - 0.075f, 0.0f, 1.0f);
	*value = std::clamp(teamValue + 0.5f * *value - 0.25f, 0.0f, 1.0f);
}

int D_ChooseRandomTeam()
{
	const int count = int(TeamDefs.Size());
	if (count == 0)
		return NoTeam;
	for (FTeamDef *t : TeamDefs)
		t->PlayerCount = 0;
	int inUse = 0;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		const int t = G_Players[p].playerInfo.Team;
		if (!G_PlayerInGame[p] || !TEAMINFO_ValidTeam(t))
			continue;
		if (TeamDefs[unsigned(t)]->PlayerCount++ == 0)
			++inUse;
	}

	// While teams stay empty, fill them first; once every team has players,
	// the smallest teams take the newcomer.
	if (inUse < 2 && inUse < count)
	{
		for (;;)
		{
			const int t = PickRandomTeam.NextByte() % count;
			if (TeamDefs[unsigned(t)]->PlayerCount == 0)
				return t;
		}
	}

	int smallest = 0;
	for (FTeamDef *t : TeamDefs)
	{
		if (t->PlayerCount > 0 && (smallest == 0 || t->PlayerCount < smallest))
			smallest = t->PlayerCount;
	}
	int candidates = 0;
	for (int t = 0; t < count; ++t)
	{
		if (TeamDefs[unsigned(t)]->PlayerCount == smallest)
			TeamDefs[unsigned(candidates++)]->Candidate = t;
	}
	if (candidates == 1)
		return TeamDefs[0]->Candidate;
	return TeamDefs[unsigned(PickRandomTeam.NextByte() % candidates)]->Candidate;
}

void D_ArchiveUserInfo(FArchive &arc, FUserInfo &info)
{
	if (arc.IsStoring())
		arc.Write(info.Name, sizeof(info.Name));
	else
	{
		arc.Read(info.Name, sizeof(info.Name));
		info.Name[MaxNameLength] = '\0';
	}
	uint32_t aim = info.AimDistance;
	uint32_t colour = info.Color;
	arc.SerializeByte(info.Team).SerializeInt32(aim).SerializeInt32(colour);
	arc.SerializeInt32(info.Skin).SerializeInt32(info.Gender);
	uint8_t neverSwitch = info.NeverSwitch ? 1 : 0;
	arc.SerializeByte(neverSwitch);
	info.AimDistance = aim;
	info.Color = colour;
	info.NeverSwitch = neverSwitch != 0;
}

CONSOLE_COMMAND(playerinfo)
{
	if (args.ArgCount() < 2)
	{
		for (int p = 0; p < MAXPLAYERS; ++p)
		{
			if (G_PlayerInGame[p])
				C_Print("%d. %s\n", p, G_Players[p].playerInfo.Name);
		}
		return;
	}
	const int p = atoi(args.Arg(1));
	if (p < 0 || p >= MAXPLAYERS)
		return;
	const FUserInfo &info = G_Players[p].playerInfo;
	C_Print("Name:        %s\n", info.Name);
	C_Print("Team:        %d\n", int(info.Team));
	C_Print("Aimdist:     %d\n", int(info.AimDistance));
	C_Print("Color:       %06x\n", unsigned(info.Color));
	C_Print("Skin:        %d\n", int(info.Skin));
	C_Print("Gender:      %d\n", int(info.Gender));
	C_Print("NeverSwitch: %d\n", info.NeverSwitch ? 1 : 0);
	C_Print("MoveBob:     %g\n", double(info.MoveBob) / 65536.0);
	C_Print("StillBob:    %g\n", double(info.StillBob) / 65536.0);
	C_Print("PlayerClass: %d\n", int(info.PlayerClass));
}
