// What each net command does to the game, for the executor: the effects get
// the command's payload already measured against the bytes really there, so
// they read only inside it.
#include "game/d_netcmdeffects.h"

#include <array>
#include <cstring>
#include <memory>

#include "actordefs/defaults.h"
#include "console/c_cheatguard.h"
#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/m_fixed.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/refstring.h"
#include "game/d_bytestream.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_userinfotext.h"
#include "game/g_cheats.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_playercmds.h"
#include "game/g_save.h"
#include "maps/p_setup.h"
#include "maps/p_level.h"
#include "objects/inventory/a_inventory.h"
#include "objects/decals.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_trace.h"
#include "render/r_main.h"
#include "scripting/p_script.h"
#include "sound/s_music.h"
#include "sound/s_sound.h"
#include "ui/statusbar/sbar.h"
#include "video/v_video.h"

namespace
{
// Strings are read as copies, released when the command is done.
using FPayloadString = std::unique_ptr<char[]>;

FPayloadString ReadText(FByteReader &payload)
{
	return FPayloadString(D_ReadString(payload));
}

bool InLevel()
{
	return Game.GameState == GS_Level;
}


// The table is indexed by the top bits of the angle. angle_t is unsigned, so every angle, a
// negative pitch cast to it included, lands inside one full circle.
fixed_t FineSine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

// The cosine is the sine a quarter turn further on. The index is not wrapped, so the table has to
// run a quarter of FineAngles past the full circle.
fixed_t FineCosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

// A class that can be spawned as an actor, or null. Peer text never creates
// a name in the name table.
FObjectClass *FindActorClass(const char *name)
{
	FObjectClass *type = FObjectClass::FindClassNamed(name);
	// Three things give null: an unknown name, a class without ActorInfo, and a class that is no
	// actor. Callers need only the one null check before they spawn.
	if (type == nullptr || type->ActorInfo == nullptr || !type->IsDescendantOf(&AActor::StaticClass))
		return nullptr;
	return type;
}

// The actor fields a class's defaults image gives, or null without one.
const AActor *ClassDefaults(const FObjectClass *type)
{
	// An image smaller than AActor does not hold all of its fields, so the cast below would let a
	// caller read past its end.
	if (type->Defaults == nullptr || type->Size < sizeof(AActor))
		return nullptr;
	return reinterpret_cast<const AActor *>(type->Defaults);
}

}  // namespace

// The name is not terminated in the payload.
FBaseCVar *D_ServerInfoVariable(FByteReader &payload)
{
	// The low six bits are the name's length (at most 63), the top two the value type: 0x48 is
	// type 1 with a name of 8 bytes. This read consumes the byte, so a caller that needs the type
	// must take it first. The cursor ends just behind the name, at the value or the bit byte, even
	// when no variable has that name.
	const size_t length = D_ReadByte(payload) & 0x3F;
	D_RequireBytes(payload, length);
	FBaseCVar *var = C_LookupCVarSpan(reinterpret_cast<const char *>(payload.Pos), length);
	payload.Pos += length;
	return var;
}

namespace
{
void AfterServerInfoChange(FBaseCVar *var)
{
	if (var == nullptr)
		return;
	if (var == &teamplay)
	{
		// The team number stays as it is; setting it again lets each present player's team take
		// effect under the new teamplay value.
		for (int p = 0; p < MAXPLAYERS; ++p)
		{
			if (G_PlayerInGame[p])
				D_SetPlayerTeam(p, G_Players[p].playerInfo.Team, true);
		}
	}
	// Both callers set the variable before they come here, so the text printed is the new value.
	if (Game.NetworkGame)
		C_Print("%s changed to %s\n", var->GetName(), var->GetText());
}

void RunMusic(FByteReader &payload, int)
{
	const FPayloadString name = ReadText(payload);
	S_SwitchMusic(name.get(), 0, true, false);
}

void RunPrint(FByteReader &payload, int)
{
	const FPayloadString text = ReadText(payload);
	C_PrintAtLevel(PL_GENERAL, "%s", text.get());
}

void RunCenterPrint(FByteReader &payload, int)
{
	const FPayloadString text = ReadText(payload);
	C_ShowCenterMessage(text.get());
}

void RunUserInfo(FByteReader &payload, int player)
{
	const FPayloadString text = ReadText(payload);
	D_ReadUserInfoString(player, text.get(), true);
}

void RunServerInfo(FByteReader &payload, int)
{
	// Peeked without moving the cursor, because D_ServerInfoVariable reads the same byte and keeps
	// only the length from it.
	const int type = payload.Pos[0] >> 6;
	FBaseCVar *var = D_ServerInfoVariable(payload);
	UCVarValue value;
	// Declared outside the switch because value is made from this string's pointer and is used
	// after the switch ends.
	FPayloadString text;
	switch (type)
	{
	case CVAR_Bool:
		value = UCVarValue::FromBool(D_ReadByte(payload) != 0);
		break;
	case CVAR_Int:
		value = UCVarValue::FromInt(D_ReadLong(payload));
		break;
	case CVAR_Float:
		value = UCVarValue::FromFloat(D_ReadFloat(payload));
		break;
	// Takes every type without a case of its own as a string, just as the payload rule measured
	// it. The two have to agree, or the read would not match the measured bytes.
	default:
		text = ReadText(payload);
		value = UCVarValue::FromString(text.get());
		break;
	}
	// The value of an unknown variable has been read by now and is simply dropped.
	if (var != nullptr)
		var->SetValueImmediate(value, ECVarType(type));
	AfterServerInfoChange(var);
}

void RunServerInfoBit(FByteReader &payload, int)
{
	FBaseCVar *var = D_ServerInfoVariable(payload);
	const uint8_t bit = D_ReadByte(payload);
	if (var == nullptr || var->GetValueType() != CVAR_Int)
		return;
	// The low five bits pick the bit and 0x20 says whether to set or clear it. With a value of 5,
	// the byte 0x23 sets bit 3 and gives 13; 0x03 clears it again and gives 5. The work is done
	// unsigned so that bit 31 needs no signed shift.
	const uint32_t mask = uint32_t(1) << (bit & 0x1F);
	uint32_t value = uint32_t(var->GetValueAs(CVAR_Int).Int);
	value = (bit & 0x20) != 0 ? value | mask : value & ~mask;
	var->SetValueImmediate(UCVarValue::FromInt(int32_t(value)), CVAR_Int);
	AfterServerInfoChange(var);
}

void RunCheat(FByteReader &payload, int player)
{
	const uint8_t cheat = D_ReadByte(payload);
	// The executor asks its refusal rules about this command in network games only; this check
	// applies in every game.
	if (cheat == CHT_Freeze && !B_CommandFromArbitrator(player, "freeze"))
		return;
	G_ApplyCheat(player, cheat);
}

void RunGive(FByteReader &payload, int player)
{
	// Read in a statement of its own: the order in which call arguments are evaluated is
	// unspecified, and the name comes before the word in the payload.
	const FPayloadString name = ReadText(payload);
	G_CheatGive(player, name.get(), D_ReadWord(payload));
}

void RunTake(FByteReader &payload, int player)
{
	const FPayloadString name = ReadText(payload);
	G_CheatTake(player, name.get(), D_ReadWord(payload));
}

// Peer text is only ever an argument of these formats.
void PrintChat(bool team, bool action, const char *name, const char *text)
{
	// An action line joins name and text with nothing between them, so the text has to bring its
	// own space.
	if (team && action)
		C_PrintAtLevel(PL_TEAMCHAT, "\x1c+* (%s)%s\n", name, text);
	else if (team)
		C_PrintAtLevel(PL_TEAMCHAT, "(%s): %s\n", name, text);
	else if (action)
		C_PrintAtLevel(PL_CHAT, "\x1c+* %s%s\n", name, text);
	else
		C_PrintAtLevel(PL_CHAT, "%s: %s\n", name, text);
}

void RunSay(FByteReader &payload, int player)
{
	// Bit 0 asks for a team message, bit 1 for an action. Flags of 3 from a sender whose Team is
	// 255 print as an ordinary action that everybody sees.
	const uint8_t flags = D_ReadByte(payload);
	const FPayloadString text = ReadText(payload);
	const FUserInfo &sender = G_Players[player].playerInfo;
	// A sender without a team talks to everybody; a team message reaches only
	// the sender's team mates.
	const bool team = (flags & 1) != 0 && sender.Team != 255;
	// The one test here that depends on the machine it runs on. That is fine because only the
	// printed line and the sound follow from it, not the state of the game.
	if (team && sender.Team != G_Players[Game.ConsolePlayerNumber].playerInfo.Team)
		return;
	PrintChat(team, (flags & 2) != 0, sender.Name, text.get());
	S_LocalSound(2, GameProfile.ChatSound, 1.0f, ATTN_NONE);
}

void ChangeMap(const char *mapName, int position)
{
	LevelState.Flags |= LEVEL_ChangedByCommand;
	G_RequestLevelChange(mapName, position, false, -1, false, false, false);
}

void RunChangeMap(FByteReader &payload, int)
{
	const FPayloadString map = ReadText(payload);
	ChangeMap(map.get(), 0);
}

void RunChangeMapAt(FByteReader &payload, int)
{
	const int position = D_ReadByte(payload);
	const FPayloadString map = ReadText(payload);
	ChangeMap(map.get(), position);
}

void RunSuicide(FByteReader &, int player)
{
	G_CheatSuicide(player);
}

void RunAddBot(FByteReader &payload, int player)
{
	const int slot = D_ReadByte(payload);
	const FPayloadString info = ReadText(payload);
	if (!B_CommandFromArbitrator(player, "addbot"))
		return;
	// The slot indexes the player records, and a player already there keeps it.
	if (slot >= MAXPLAYERS || G_PlayerInGame[slot] || strlen(info.get()) > BotInfoLimit)
	{
		C_DebugPrint("addbot from player %d for slot %d dropped\n", player + 1, slot);
		return;
	}
	// By now the slot is below MAXPLAYERS and free, and the text is no longer than BotInfoLimit.
	BotController.JoinBot(slot, info.get());
}

void RunKillBots(FByteReader &, int player)
{
	// The rule table lets this command through from anyone, so this is where other senders are
	// stopped.
	if (!B_CommandFromArbitrator(player, "removebots"))
		return;
	BotController.RemoveAllBots(true);
	C_Print("Removed all bots\n");
}

// The body of a player who may act on its inventory now, or null.
AActor *InventoryUser(int player)
{
	// The inventory commands all come through here, so outside a level, during a pause or without
	// a body they do nothing.
	if (!InLevel() || Game.Paused != 0)
		return nullptr;
	return G_Players[player].body;
}

void RunUseAllItems(FByteReader &, int player)
{
	AActor *body = InventoryUser(player);
	if (body == nullptr)
		return;
	for (AInventory *item = body->invchain, *next; item != nullptr; item = next)
	{
		// Using an item may take it out of the chain.
		next = item->invchain;
		// Only items flagged INVBAR are used, and puzzle items are left out even when they carry
		// the flag.
		if ((item->ItemFlags & AInventory::INVBAR) == 0)
			continue;
		if (item->FetchClass()->IsDescendantOf(&APuzzleItem::StaticClass))
			continue;
		body->UseInventory(item);
	}
}

// The first item of the body's inventory with that id, or null.
AInventory *FindItemById(AActor *body, uint32_t id)
{
	// Commands name an item by id because a pointer means nothing on another machine. An item that
	// left the inventory between sending and running is not found, and the command then has no
	// effect.
	for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
	{
		if (item->inventoryid == id)
			return item;
	}
	return nullptr;
}

void RunUseItem(FByteReader &payload, int player)
{
	const uint32_t id = uint32_t(D_ReadLong(payload));
	AActor *body = InventoryUser(player);
	AInventory *item = body != nullptr ? FindItemById(body, id) : nullptr;
	if (item != nullptr)
		body->UseInventory(item);
}

void RunDropItem(FByteReader &payload, int player)
{
	const uint32_t id = uint32_t(D_ReadLong(payload));
	AActor *body = InventoryUser(player);
	AInventory *item = body != nullptr ? FindItemById(body, id) : nullptr;
	if (item != nullptr)
		body->DropInventory(item);
}

void RunPause(FByteReader &, int player)
{
	if (!InLevel())
		return;
	// Paused holds the number of the pausing player plus one, so that 0 can mean running: player 2
	// stores 3. The command is a toggle, and any player may end a pause that another began.
	if (Game.Paused != 0)
	{
		Game.Paused = 0;
		S_ResumeAudio();
	}
	else
	{
		Game.Paused = player + 1;
		S_PauseAudio(false);
	}
	// Every page of the frame buffer holds its own copy of the status bar, so the redraw has to
	// last as many frames as there are pages.
	if (ScreenFrameBuffer != nullptr)
		ST_RedrawCount = ScreenFrameBuffer->NumPages();
}

// True for names a remote player may not save under: they would name the
// save directory itself or its parent.
bool IsRefusedSaveName(const char *name)
{
	return name[0] == '\0' || strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

void RunSaveGame(FByteReader &payload, int player)
{
	const FPayloadString file = ReadText(payload);
	const FPayloadString description = ReadText(payload);
	if (!InLevel())
		return;
	if (player == Game.ConsolePlayerNumber)
	{
		// The local user's own name is taken as given, path included.
		SaveFileName = file.get();
	}
	else
	{
		// A peer's name never leaves the save directory: only the part after
		// its last separator counts, and it always goes through the save
		// directory's naming.
		const char *base = file.get();
		for (const char *c = file.get(); *c != '\0'; ++c)
		{
			if (*c == '/' || *c == '\\')
				base = c + 1;
		}
		// "a/b\c" has become "c" here, while "dir/" has become empty and is refused. A refusal
		// returns before anything is changed, so an earlier file name, description and pending
		// action stay.
		if (IsRefusedSaveName(base))
			return;
		SaveFileName = G_MakeSaveFileName(base, -1);
	}
	// Clearing the whole array and copying one byte less than its size keeps the description
	// terminated even when it is cut short.
	memset(SaveDescription, 0, sizeof(SaveDescription));
	strncpy(SaveDescription, description.get(), sizeof(SaveDescription) - 1);
	// Only asks for the save; nothing is written while the commands of the tic are still running.
	Game.PendingAction = GA_SaveGame;
}

enum ESummonKind
{
	SUMMON_Plain,
	SUMMON_Friend,
	SUMMON_Foe,
};

// Places the new actor in front of the player's body, or fires it when the class is a missile.
// Friend and foe differ only in what is changed on the actor after it was created, so a missile
// ignores the kind.
DEFAULTS_ACCESS void Summon(FByteReader &payload, int player, ESummonKind kind)
{
	const FPayloadString name = ReadText(payload);
	FObjectClass *type = FindActorClass(name.get());
	AActor *body = G_Players[player].body;
	if (type == nullptr || body == nullptr)
		return;
	const AActor *defaults = ClassDefaults(type);
	if (defaults != nullptr && (defaults->flagword1 & AActor::MF_MISSILE) != 0)
	{
		P_FirePlayerProjectile(body, type);
		return;
	}
	// Taken wide: a modder's radius may be anything, and map coordinates
	// wrap rather than overflow.
	const int64_t classRadius = defaults != nullptr ? defaults->radius : 0;
	// Measured from centre to centre. A body of radius 16 and a class of radius 20 give 16 + 40 =
	// 56 units, which leaves a gap of 20, the class's own radius, between the two.
	const int64_t distance = int64_t(body->radius) + 2 * classRadius;
	const fixed_t x = fixed_t(body->X + ((distance * FineCosine(body->Angle)) >> FRACBITS));
	const fixed_t y = fixed_t(body->Y + ((distance * FineSine(body->Angle)) >> FRACBITS));
	AActor *spawned = P_CreateActor(type, x, y, fixed_t(int64_t(body->Z) + 8 * FRACUNIT), true);
	if (spawned == nullptr)
		return;
	if (kind == SUMMON_Friend)
	{
		const uint32_t flags = spawned->flagword1;
		// A friend is not a monster to be killed, so one that counted is taken out of the level's
		// total again. A class that is friendly by default leaves flag and total alone.
		if ((flags & AActor::MF_COUNTKILL) != 0 && (flags & AActor::MF_FRIENDLY) == 0)
		{
			spawned->flagword1 &= ~AActor::MF_COUNTKILL;
			--LevelState.TotalMonsters;
		}
		spawned->flagword1 |= AActor::MF_FRIENDLY;
		// Stored plus one, because 0 means no player, as the foe case below sets it.
		spawned->allyplayer = uint8_t(player + 1);
		spawned->alerttarget = body;
		return;
	}
	if (kind == SUMMON_Foe)
	{
		spawned->allyplayer = 0;
		spawned->flagword1 &= ~AActor::MF_FRIENDLY;
	}
}

void RunSummon(FByteReader &payload, int player)
{
	Summon(payload, player, SUMMON_Plain);
}

void RunSummonFriend(FByteReader &payload, int player)
{
	Summon(payload, player, SUMMON_Friend);
}

void RunSummonFoe(FByteReader &payload, int player)
{
	Summon(payload, player, SUMMON_Foe);
}

void RunFovAll(FByteReader &payload, int)
{
	const float fov = float(D_ReadByte(payload));
	// Compared before the loop, which overwrites the console player's value as well.
	const bool changed = G_Players[Game.ConsolePlayerNumber].wantedFov != fov;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		if (G_PlayerInGame[p])
			G_Players[p].wantedFov = fov;
	}
	if (changed)
		C_Print("FOV%s set to %g\n", Game.ConsolePlayerNumber == Net.ArbitratorPlayer ? " for everyone" : "", double(fov));
}

void RunFov(FByteReader &payload, int player)
{
	G_Players[player].wantedFov = float(D_ReadByte(payload));
}

void RunScript(FByteReader &payload, int player, bool always)
{
	const int script = D_ReadWord(payload);
	const int count = D_ReadByte(payload);
	int args[3] = {};
	// The count may be up to 255, but a script takes three arguments. A count of 5 reads all five
	// longs and keeps the first three; a count of 1 leaves the other two at zero.
	for (int i = 0; i < count; ++i)
	{
		const int32_t arg = D_ReadLong(payload);
		if (i < 3)
			args[i] = arg;
	}
	P_StartScript(G_Players[player].body, nullptr, script, LevelState.MapName, false, args[0], args[1], args[2],
	              always, false, true);
}

void RunScriptOnce(FByteReader &payload, int player)
{
	RunScript(payload, player, false);
}

void RunScriptAlways(FByteReader &payload, int player)
{
	RunScript(payload, player, true);
}

void RunWarp(FByteReader &payload, int player)
{
	// The words are whole map units and are scaled to fixed point in the call below.
	const int x = D_ReadWord(payload);
	const int y = D_ReadWord(payload);
	AActor *body = G_Players[player].body;
	if (body == nullptr)
		return;
	constexpr fixed_t OnFloorZ = INT32_MIN;
	P_TeleportMoveThing(body, x * FRACUNIT, y * FRACUNIT, OnFloorZ, true);
}

void RunCenterView(FByteReader &, int player)
{
	AActor *body = G_Players[player].body;
	if (body != nullptr)
		body->Pitch = 0;
}

void RunSpray(FByteReader &payload, int player)
{
	const FPayloadString decal = ReadText(payload);
	AActor *body = G_Players[player].body;
	if (body == nullptr)
		return;
	FSubsector *subsector = R_SubsectorAtPoint(body->X, body->Y);
	if (subsector == nullptr)
		return;
	// Three quarters of the way up the body: a height of 56 starts the trace 42 units above its Z.
	const fixed_t z = body->Z + body->height - body->height / 4;
	// A positive pitch looks down.
	const angle_t pitch = angle_t(body->Pitch);
	// The cosine of the pitch shortens the horizontal part, so that dx, dy and dz together keep a
	// length of one. Looking straight down leaves dx and dy at zero and dz at minus one.
	const fixed_t flat = FineCosine(pitch);
	const fixed_t dx = FixedMul(FineCosine(body->Angle), flat);
	const fixed_t dy = FixedMul(FineSine(body->Angle), flat);
	const fixed_t dz = -FineSine(pitch);
	constexpr fixed_t SprayReach = 172 * FRACUNIT;
	FTraceResult result{};
	if (!P_TraceLine(body->X, body->Y, z, subsector->Sector, dx, dy, dz, SprayReach, 0, 0, body, result))
		return;
	// Only walls take the decal; a trace that ends on anything else leaves no mark.
	if (result.hitType != TRACE_HitWall)
		return;
	DECAL_SpawnImpactByName(decal.get(), result.x, result.y, result.z, P_TraceHitSide(result), 0);
}

void RunCrouch(FByteReader &, int player)
{
	FPlayer &record = G_Players[player];
	if (!InLevel() || record.body == nullptr || record.body->health <= 0)
		return;
	constexpr uint8_t JumpButton = 0x04;
	// Ignored while the jump button was down in the player's previous buttons.
	if ((record.previousButtons & JumpButton) != 0)
		return;
	// Reverses the direction: a negative motion gives 1, while zero or a positive one gives -1.
	record.crouchToggle = record.crouchMotion < 0 ? 1 : -1;
}

// The first of two steps. When the conditions hold it does not save but writes a second command
// into the local stream, so that the save itself arrives through the command stream like any other
// action.
void RunCheckAutosave(FByteReader &, int)
{
	// The executor refuses NCMD_AUTOSAVE in a multiplayer game, so writing it there would be
	// pointless.
	if (Game.MultiplayerGame || Game.DemoPlayback)
		return;
	if (G_Players[Game.ConsolePlayerNumber].lifeState != PST_Live)
		return;
	if (disableautosave > 1 || autosavecount == 0)
		return;
	D_WriteNetCmdByte(NCMD_AUTOSAVE);
}

void RunAutosave(FByteReader &, int)
{
	Game.PendingAction = GA_AutoSave;
}

void RunMorph(FByteReader &payload, int player)
{
	const FPayloadString name = ReadText(payload);
	// Runs on every machine, since the morph changes the game; only the message after it is kept
	// to the player's own screen. An unknown class name is passed on as null.
	const char *message = G_MorphMessage(player, FindActorClass(name.get()), false);
	if (player != Game.ConsolePlayerNumber)
		return;
	C_Print("%s\n", message != nullptr && message[0] != '\0' ? message : "Morph failed.");
}

void RunWipeOn(FByteReader &, int player)
{
	// Player 3 owns bit 0x08, and eight players fill the byte exactly. Setting a bit twice does no
	// harm, so a repeated command needs no check.
	WipingPlayerMask |= uint8_t(1u << player);
}

void RunWipeOff(FByteReader &, int player)
{
	WipingPlayerMask &= uint8_t(~(1u << player));
}

constexpr std::array<FNetCommandEffect, 256> MakeEffects()
{
	// Every entry starts as null, which is what makes an id unknown to the executor. The user
	// commands, the demo stop and the demo's dropped player stay null because they are not run as
	// commands. A new command needs an entry here and one in MakeRules; without the latter its
	// payload would be measured as empty.
	std::array<FNetCommandEffect, 256> effects{};
	effects[NCMD_MUSIC] = RunMusic;
	effects[NCMD_PRINT] = RunPrint;
	effects[NCMD_CENTERPRINT] = RunCenterPrint;
	effects[NCMD_USERINFO] = RunUserInfo;
	effects[NCMD_SERVERINFO] = RunServerInfo;
	effects[NCMD_CHEAT] = RunCheat;
	effects[NCMD_GIVE] = RunGive;
	effects[NCMD_SAY] = RunSay;
	effects[NCMD_CHANGEMAP] = RunChangeMap;
	effects[NCMD_SUICIDE] = RunSuicide;
	effects[NCMD_ADDBOT] = RunAddBot;
	effects[NCMD_KILLBOTS] = RunKillBots;
	effects[NCMD_USEALLITEMS] = RunUseAllItems;
	effects[NCMD_USEITEM] = RunUseItem;
	effects[NCMD_PAUSE] = RunPause;
	effects[NCMD_SAVEGAME] = RunSaveGame;
	effects[NCMD_SUMMON] = RunSummon;
	effects[NCMD_FOVALL] = RunFovAll;
	effects[NCMD_FOV] = RunFov;
	effects[NCMD_CHANGEMAPAT] = RunChangeMapAt;
	effects[NCMD_RUNSCRIPT] = RunScriptOnce;
	effects[NCMD_SERVERINFOBIT] = RunServerInfoBit;
	effects[NCMD_DROPITEM] = RunDropItem;
	effects[NCMD_WARP] = RunWarp;
	effects[NCMD_CENTERVIEW] = RunCenterView;
	effects[NCMD_SUMMONFRIEND] = RunSummonFriend;
	effects[NCMD_SPRAY] = RunSpray;
	effects[NCMD_CROUCH] = RunCrouch;
	effects[NCMD_RUNSCRIPTALWAYS] = RunScriptAlways;
	effects[NCMD_CHECKAUTOSAVE] = RunCheckAutosave;
	effects[NCMD_AUTOSAVE] = RunAutosave;
	effects[NCMD_MORPH] = RunMorph;
	effects[NCMD_SUMMONFOE] = RunSummonFoe;
	effects[NCMD_WIPEON] = RunWipeOn;
	effects[NCMD_WIPEOFF] = RunWipeOff;
	effects[NCMD_TAKE] = RunTake;
	return effects;
}

constexpr std::array<FNetCommandEffect, 256> Effects = MakeEffects();
}  // namespace

// The id is a byte and the table has 256 entries, so no id can index past it. The result may be
// null, and callers have to check it.
FNetCommandEffect D_NetCommandEffect(uint8_t id)
{
	return Effects[id];
}
