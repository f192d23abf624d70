// The obituary of a player's body and the expansion of kill messages. Every
// message and name here comes from game data or players: they are copied
// through a bounded writer and never used as a printf format.
#include "play/actors/p_obituary.h"

#include <cstdio>

#include "actordefs/classmeta.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/b_announcer.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"

CVAR(Bool, cl_showsprees, true, CVF_Saved)
CVAR(Bool, cl_showmultikills, true, CVF_Saved)

namespace
{
FRandomStream ObituaryRandom("Obituary");

constexpr int ObituaryPrintLevel = 1;
constexpr int NeuterGender = 2;
constexpr const char *Pronouns[] = {"he", "him", "his", "she", "her", "her", "it", "it", "its"};

// Appends to a fixed buffer and drops what does not fit.
class FBoundedWriter
{
public:
	FBoundedWriter(char *out, size_t size) : Out(out), Size(size) {}
	void Put(char c)
	{
		if (Length + 1 < Size)
			Out[Length++] = c;
	}
	void Put(const char *text)
	{
		while (*text != '\0')
			Put(*text++);
	}
	void Finish()
	{
		if (Size != 0)
			Out[Length] = '\0';
	}

private:
	char *Out;
	size_t Size;
	size_t Length = 0;
};

const char *PronounFor(int gender, char escape)
{
	const int form = escape == 'g' ? 0 : escape == 'h' ? 1 : 2;
	if (gender < 0 || gender > NeuterGender)
		gender = NeuterGender;
	return Pronouns[gender * 3 + form];
}

bool IsPlayersBody(const AActor *actor)
{
	return actor != nullptr && actor->playerrecord != nullptr && actor->playerrecord->body == actor;
}

const char *ClassObituary(AActor *actor, uint32_t id)
{
	if (actor == nullptr)
		return nullptr;
	const char *text = actor->FetchClass()->Meta.GetString(id);
	return text != nullptr && text[0] != '\0' ? text : nullptr;
}

// A message: a built-in string-table key, or a class's own text (which may
// name a key with "$").
struct FObituaryText
{
	const char *Text = nullptr;
	bool BuiltInKey = true;
};

FObituaryText Key(const char *key)
{
	return FObituaryText{key, true};
}

FObituaryText ClassText(const char *text)
{
	return FObituaryText{text, false};
}

FObituaryText EnvironmentMessage(FNameRef type, bool hasAttacker)
{
	switch (type.GetIndex())
	{
	case NAME_Crush: return Key("OB_CRUSH");
	case NAME_Fire: return hasAttacker ? FObituaryText{} : Key("OB_LAVA");
	case NAME_Drowning: return Key("OB_WATER");
	case NAME_Slime: return Key("OB_SLIME");
	case NAME_Falling: return Key("OB_FALLING");
	case NAME_Suicide: return Key("OB_SUICIDE");
	case NAME_Exit: return Key("OB_EXIT");
	default: return FObituaryText{};
	}
}

// What a monster's kill says: its melee text for a melee blow, else its
// general one.
FObituaryText MonsterMessage(AActor *attacker, FNameRef type)
{
	if (type == NAME_Telefrag)
		return Key("OB_MONTELEFRAG");
	const char *text = nullptr;
	if (type == NAME_Melee)
		text = ClassObituary(attacker, ACMETA_HitObituary);
	if (text == nullptr)
		text = ClassObituary(attacker, ACMETA_Obituary);
	return text != nullptr ? ClassText(text) : Key("OB_DEFAULT");
}

FObituaryText PlayerKillMessage(AActor *attacker, AActor *inflictor, FNameRef type)
{
	if (type == NAME_Telefrag)
		return Key("OB_MPTELEFRAG");
	if (const char *text = ClassObituary(inflictor, ACMETA_Obituary))
		return ClassText(text);
	if (const char *text = ClassObituary(attacker->playerrecord->activeWeapon, ACMETA_Obituary))
		return ClassText(text);
	if (type == NAME_Railgun)
		return Key("OB_RAILGUN");
	if (type == NAME_BFGSplash)
		return Key("OB_MPBFG_SPLASH");
	return Key("OB_DEFAULT");
}

// Built-in keys print their text (or the key when it is missing); a
// class's "$KEY" names a key that must exist; other texts are the message.
const char *ResolveMessage(FObituaryText message)
{
	if (message.BuiltInKey)
		return LANG_Lookup(message.Text);
	if (message.Text[0] != '$')
		return message.Text;
	const char *text = LANG_Check(message.Text + 1);
	return text != nullptr ? text : LANG_Lookup("OB_DEFAULT");
}
}  // namespace

void P_ExpandKillMessage(const char *message, char *out, size_t outSize, int gender, const char *victimName,
                         const char *killerName)
{
	FBoundedWriter writer(out, outSize);
	for (const char *c = message; *c != '\0'; ++c)
	{
		if (*c != '%')
		{
			writer.Put(*c);
			continue;
		}
		const char escape = c[1];
		if (escape == '\0')
		{
			writer.Put('%');
			break;
		}
		++c;
		const char *name = escape == 'k' ? killerName : escape == 'o' ? victimName : nullptr;
		if (escape == 'g' || escape == 'h' || escape == 'p')
			writer.Put(PronounFor(gender, escape));
		else if ((escape == 'k' || escape == 'o') && name != nullptr)
			writer.Put(name);
		else
		{
			writer.Put('%');
			writer.Put(escape);
		}
	}
	writer.Finish();
}

void P_ShowObituary(AActor *victim, AActor *inflictor, AActor *attacker)
{
	if (!IsPlayersBody(victim) || !show_obituaries)
		return;
	FPlayer *record = victim->playerrecord;
	int gender = record->playerInfo.Gender;
	if (inflictor != nullptr && inflictor->playerrecord == record)
		LastHitDamageType = FNameRef();
	if (Game.MultiplayerGame && deathmatch == 0)
		LastHitWasTeamHit = true;
	const FNameRef type = LastHitDamageType;
	const bool teamHit = LastHitWasTeamHit;

	FObituaryText message;
	// The victim stands in for the killer unless a player is named below.
	const FPlayer *named = record;
	const char *killerName = record->playerInfo.Name;
	char friendlyKey[] = "OB_FRIENDLY1";
	if (attacker == nullptr || IsPlayersBody(attacker))
	{
		if (type == NAME_Telefrag)
		{
			if (AnnounceTelefrag(attacker, victim))
				return;
		}
		else
		{
			if (AnnounceKill(attacker, victim))
				return;
			message = EnvironmentMessage(type, attacker != nullptr);
		}
	}
	if (message.Text == nullptr)
	{
		if (attacker == nullptr)
			message = Key("OB_DEFAULT");
		else if (attacker == victim)
			message = Key("OB_KILLEDSELF");
		else if (!IsPlayersBody(attacker))
			message = MonsterMessage(attacker, type);
		else if (teamHit)
		{
			FPlayer *killer = attacker->playerrecord;
			killer->fragScore -= 2;
			killer->frags[killer - G_Players] += 1;
			friendlyKey[sizeof(friendlyKey) - 2] = char('1' + (ObituaryRandom.NextByte() & 3));
			message = Key(friendlyKey);
			gender = killer->playerInfo.Gender;
			named = killer;
			killerName = killer->playerInfo.Name;
		}
		else
		{
			message = PlayerKillMessage(attacker, inflictor, type);
			killerName = attacker->playerrecord->playerInfo.Name;
		}
	}

	char line[ObituaryBufferSize];
	P_ExpandKillMessage(ResolveMessage(message), line, sizeof(line), gender, named->playerInfo.Name,
	                    killerName);
	C_PrintAtLevel(ObituaryPrintLevel, "%s\n", line);
}
