// Net commands: the local streams the writers fill for the tic being built,
// the received streams of every player, the payload rule that steps over a
// command, and the executor that runs one.
//
// Received streams come from peers and demo files. Each command's payload is
// measured against the bytes that are really there before anything runs, and
// the effect then reads only from that measured payload, so a short stream is
// an error instead of a read past the end, and every command always moves the
// cursor by exactly its payload length whatever its effect does. In a network
// game a node refuses what the sender's own machine would have refused its
// user; those checks read only state every node shares, so all nodes agree.
#include "game/d_netcmd.h"

#include <array>
#include <cstring>
#include <memory>

#include "console/c_cheatguard.h"
#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/refstring.h"
#include "game/d_bytestream.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_userinfotext.h"
#include "game/g_cheats.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_playercmds.h"
#include "game/g_save.h"
#include "maps/p_setup.h"
#include "maps/r_defs.h"
#include "objects/a_inventory.h"
#include "objects/decals.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "scripting/p_script.h"
#include "sound/s_music.h"
#include "sound/s_sound.h"
#include "ui/statusbar/sbar.h"
#include "video/v_video.h"

FNetCmdBuffer ReceivedNetCmds[MAXPLAYERS][36];
uint8_t WipingPlayerMask;

// ---- Local streams ---------------------------------------------------------

namespace
{
constexpr int LocalSlotCount = 36;
constexpr size_t InitialStreamSize = 256;

// All slots share one size, so a doubling for one is a doubling for all and a
// slot never has to be told apart by its capacity.
std::unique_ptr<uint8_t[]> LocalStreams[LocalSlotCount];
size_t LocalStreamLengths[LocalSlotCount];
size_t LocalStreamSize;
int CurrentTic = -1;
int CurrentSlot;
size_t CurrentLength;

// Grows every slot until count more bytes fit in the current one. The test
// keeps one byte spare, as a full buffer always did.
void ReserveLocal(size_t count)
{
	size_t size = LocalStreamSize;
	while (CurrentLength + count >= size)
	{
		size *= 2;
		C_DebugPrint("Expanding special size to %d\n", int(size));
	}
	if (size == LocalStreamSize)
		return;
	for (std::unique_ptr<uint8_t[]> &stream : LocalStreams)
	{
		std::unique_ptr<uint8_t[]> grown(new uint8_t[size]());
		memcpy(grown.get(), stream.get(), LocalStreamSize);
		stream = std::move(grown);
	}
	LocalStreamSize = size;
}

void AppendLocal(const uint8_t *bytes, size_t count)
{
	if (CurrentTic < 0)
		return;
	ReserveLocal(count);
	memcpy(LocalStreams[CurrentSlot].get() + CurrentLength, bytes, count);
	CurrentLength += count;
}
}  // namespace

void D_WriteNetCmdByte(uint8_t value)
{
	AppendLocal(&value, 1);
}

void D_WriteNetCmdWord(int16_t value)
{
	const uint16_t bits = uint16_t(value);
	const uint8_t bytes[2] = {uint8_t(bits >> 8), uint8_t(bits)};
	AppendLocal(bytes, sizeof(bytes));
}

void D_WriteNetCmdLong(int32_t value)
{
	const uint32_t bits = uint32_t(value);
	const uint8_t bytes[4] = {uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
	AppendLocal(bytes, sizeof(bytes));
}

void D_WriteNetCmdFloat(float value)
{
	int32_t bits;
	static_assert(sizeof(bits) == sizeof(value));
	memcpy(&bits, &value, sizeof(bits));
	D_WriteNetCmdLong(bits);
}

void D_WriteNetCmdString(const char *text)
{
	if (text == nullptr)
		text = "";
	AppendLocal(reinterpret_cast<const uint8_t *>(text), strlen(text) + 1);
}

void D_WriteNetCmdBytes(const uint8_t *bytes, int count)
{
	for (int i = 0; i < count; ++i)
		D_WriteNetCmdByte(bytes[i]);
}

void D_BeginNetCmdTic()
{
	// Before the network layer sets the factor up there is no tic to build.
	if (TicRepeatFactor <= 0)
		return;
	const int tic = BuildTicCount / TicRepeatFactor;
	if (tic == CurrentTic)
		return;
	if (LocalStreamSize == 0)
	{
		LocalStreamSize = InitialStreamSize;
		for (std::unique_ptr<uint8_t[]> &stream : LocalStreams)
			stream.reset(new uint8_t[LocalStreamSize]());
	}
	if (CurrentTic >= 0)
		LocalStreamLengths[CurrentSlot] = CurrentLength;
	CurrentTic = tic;
	CurrentSlot = tic % LocalSlotCount;
	CurrentLength = 0;
}

const uint8_t *D_GetNetCmdSlot(int slot, size_t *length)
{
	*length = 0;
	if (CurrentTic < 0 || slot < 0 || slot >= LocalSlotCount)
		return nullptr;
	*length = slot == CurrentSlot ? CurrentLength : LocalStreamLengths[slot];
	return LocalStreams[slot].get();
}

const uint8_t *D_GetLocalNetCmds(size_t *length)
{
	return D_GetNetCmdSlot(CurrentSlot, length);
}

void D_ClearLocalNetCmds()
{
	CurrentLength = 0;
}

// ---- Received streams ------------------------------------------------------

FNetCmdBuffer::~FNetCmdBuffer()
{
	delete[] Bytes;
}

void FNetCmdBuffer::Store(const uint8_t *bytes, uint32_t length)
{
	if (length > Capacity)
	{
		// Whole blocks of 256, so that streams of similar size reuse memory.
		// A length within one block of the 32-bit limit gets exactly its size.
		const uint64_t rounded = (uint64_t(length) + 255) / 256 * 256;
		const uint32_t capacity = rounded <= UINT32_MAX ? uint32_t(rounded) : length;
		uint8_t *grown = new uint8_t[capacity];
		delete[] Bytes;
		Bytes = grown;
		Capacity = capacity;
	}
	if (length > 0)
		memcpy(Bytes, bytes, length);
	Length = length;
}

const uint8_t *FNetCmdBuffer::Read(uint32_t *length) const
{
	*length = Length;
	return Length != 0 ? Bytes : nullptr;
}

// ---- The payload rule ------------------------------------------------------

namespace
{
enum EPayload : uint8_t
{
	PAY_None,
	PAY_Byte,
	PAY_Long,
	PAY_String,
	PAY_TwoStrings,
	PAY_ByteString,
	PAY_StringWord,
	PAY_Script,          // word, count byte, that many longs
	PAY_ServerInfo,      // length-and-type byte, name, value of that type
	PAY_ServerInfoBit,   // length byte, name, bit byte
};

// What a node refuses from a peer in a network game.
enum ERefusal : uint8_t
{
	REF_None,
	REF_Cheat,         // unless sv_cheats
	REF_CheatNumber,   // unless sv_cheats, but the chase camera outside deathmatch
	REF_Arbitrator,    // from anyone but the arbitrator
	REF_ServerInfo,    // arbitrator only, and only for server settings
	REF_Unsent,        // written by no part of the game
};

using FNetCommandEffect = void (*)(FByteReader &payload, int player);

struct FNetCommandRule
{
	EPayload Payload = PAY_None;
	ERefusal Refusal = REF_None;
	FNetCommandEffect Run = nullptr;  // null: unknown to the executor
};

// The length of a NUL-terminated string at offset within the available
// bytes, its NUL included, or -1 when it has none there.
int StringLength(const uint8_t *payload, size_t available, size_t offset)
{
	if (offset >= available)
		return -1;
	const void *nul = memchr(payload + offset, 0, available - offset);
	if (nul == nullptr)
		return -1;
	return int(static_cast<const uint8_t *>(nul) - (payload + offset)) + 1;
}

// A fixed part of size bytes followed by a string, or -1.
int FixedThenString(const uint8_t *payload, size_t available, size_t size)
{
	const int text = StringLength(payload, available, size);
	return text < 0 ? -1 : int(size) + text;
}

int Fixed(size_t available, size_t size)
{
	return size <= available ? int(size) : -1;
}

int PayloadLength(EPayload shape, const uint8_t *payload, size_t available)
{
	switch (shape)
	{
	case PAY_None:
		return 0;
	case PAY_Byte:
		return Fixed(available, 1);
	case PAY_Long:
		return Fixed(available, 4);
	case PAY_String:
		return FixedThenString(payload, available, 0);
	case PAY_ByteString:
		return FixedThenString(payload, available, 1);
	case PAY_StringWord:
	{
		const int text = StringLength(payload, available, 0);
		return text < 0 ? -1 : Fixed(available, size_t(text) + 2);
	}
	case PAY_TwoStrings:
	{
		const int first = StringLength(payload, available, 0);
		return first < 0 ? -1 : FixedThenString(payload, available, size_t(first));
	}
	case PAY_Script:
		if (available < 3)
			return -1;
		return Fixed(available, 3 + 4 * size_t(payload[2]));
	case PAY_ServerInfo:
	{
		if (available < 1)
			return -1;
		const size_t name = 1 + (payload[0] & 0x3F);
		switch (payload[0] >> 6)
		{
		case CVAR_Bool:
			return Fixed(available, name + 1);
		case CVAR_Int:
		case CVAR_Float:
			return Fixed(available, name + 4);
		default:
			return FixedThenString(payload, available, name);
		}
	}
	case PAY_ServerInfoBit:
		if (available < 1)
			return -1;
		return Fixed(available, 1 + (payload[0] & 0x3F) + 1);
	}
	return 0;
}

// ---- Effects ---------------------------------------------------------------

// Strings are read as copies, released when the command is done.
using FPayloadString = std::unique_ptr<char[]>;

FPayloadString ReadText(FByteReader &payload)
{
	return FPayloadString(D_ReadString(payload));
}

bool InLevel()
{
	return G_GameState == GS_Level;
}

fixed_t FixedMul(fixed_t a, fixed_t b)
{
	return fixed_t((int64_t(a) * int64_t(b)) >> FRACBITS);
}

fixed_t FineSine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

fixed_t FineCosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

// A class that can be spawned as an actor, or null. Peer text never creates
// a name in the name table.
FObjectClass *FindActorClass(const char *name)
{
	FObjectClass *type = FObjectClass::FindClassByName(FNameRef(name, ENameLookup::NoCreate));
	if (type == nullptr || type->ActorInfo == nullptr || !type->IsDescendantOf(&AActor::StaticClass))
		return nullptr;
	return type;
}

// The actor fields a class's defaults image gives, or null without one.
const AActor *ClassDefaults(const FObjectClass *type)
{
	if (type->Defaults == nullptr || type->Size < sizeof(AActor))
		return nullptr;
	return reinterpret_cast<const AActor *>(type->Defaults);
}

// The variable a server-info payload names, or null. The name is not
// terminated in the payload.
FBaseCVar *ServerInfoVariable(FByteReader &payload)
{
	const size_t length = D_ReadByte(payload) & 0x3F;
	D_RequireBytes(payload, length);
	FBaseCVar *var = C_LookupCVarSpan(reinterpret_cast<const char *>(payload.Pos), length);
	payload.Pos += length;
	return var;
}

void AfterServerInfoChange(FBaseCVar *var)
{
	if (var == nullptr)
		return;
	if (var == &teamplay)
	{
		for (int p = 0; p < MAXPLAYERS; ++p)
		{
			if (G_PlayerInGame[p])
				D_SetPlayerTeam(p, G_Players[p].UserInfo.Team, true);
		}
	}
	if (G_NetworkGame)
		C_Print("%s changed to %s\n", var->GetName(), var->GetText());
}

void RunMusic(FByteReader &payload, int)
{
	const FPayloadString name = ReadText(payload);
	S_SwitchMusic(name.get(), 0, true);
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
	const int type = payload.Pos[0] >> 6;
	FBaseCVar *var = ServerInfoVariable(payload);
	UCVarValue value;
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
	default:
		text = ReadText(payload);
		value = UCVarValue::FromString(text.get());
		break;
	}
	if (var != nullptr)
		var->SetValueImmediate(value, ECVarType(type));
	AfterServerInfoChange(var);
}

void RunServerInfoBit(FByteReader &payload, int)
{
	FBaseCVar *var = ServerInfoVariable(payload);
	const uint8_t bit = D_ReadByte(payload);
	if (var == nullptr || var->GetValueType() != CVAR_Int)
		return;
	const uint32_t mask = uint32_t(1) << (bit & 0x1F);
	uint32_t value = uint32_t(var->GetValueAs(CVAR_Int).Int);
	value = (bit & 0x20) != 0 ? value | mask : value & ~mask;
	var->SetValueImmediate(UCVarValue::FromInt(int32_t(value)), CVAR_Int);
	AfterServerInfoChange(var);
}

void RunCheat(FByteReader &payload, int player)
{
	G_ApplyCheat(player, D_ReadByte(payload));
}

void RunGive(FByteReader &payload, int player)
{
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
	const uint8_t flags = D_ReadByte(payload);
	const FPayloadString text = ReadText(payload);
	const FUserInfo &sender = G_Players[player].UserInfo;
	// A sender without a team talks to everybody; a team message reaches only
	// the sender's team mates.
	const bool team = (flags & 1) != 0 && sender.Team != 255;
	if (team && sender.Team != G_Players[G_ConsolePlayerNumber].UserInfo.Team)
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

void RunAddBot(FByteReader &payload, int)
{
	const int slot = D_ReadByte(payload);
	const FPayloadString info = ReadText(payload);
	// The slot indexes the player records.
	if (slot >= MAXPLAYERS)
		return;
	uint8_t *cursor = reinterpret_cast<uint8_t *>(info.get());
	BotController.JoinBot(slot, &cursor);
}

void RunKillBots(FByteReader &, int)
{
	BotController.RemoveAllBots(true);
	C_Print("Removed all bots\n");
}

// The body of a player who may act on its inventory now, or null.
AActor *InventoryUser(int player)
{
	if (!InLevel() || G_Paused != 0)
		return nullptr;
	return G_Players[player].Body;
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
	if (G_Paused != 0)
	{
		G_Paused = 0;
		S_ResumeAudio();
	}
	else
	{
		G_Paused = player + 1;
		S_PauseAudio(false);
	}
	if (ScreenFrameBuffer != nullptr)
		StatusBarRedrawCount = ScreenFrameBuffer->NumPages();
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
	if (player == G_ConsolePlayerNumber)
	{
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
		if (IsRefusedSaveName(base))
			return;
		SaveFileName = G_MakeSaveFileName(base, -1);
	}
	memset(SaveDescription, 0, sizeof(SaveDescription));
	strncpy(SaveDescription, description.get(), sizeof(SaveDescription) - 1);
	G_PendingAction = GA_SaveGame;
}

enum ESummonKind
{
	SUMMON_Plain,
	SUMMON_Friend,
	SUMMON_Foe,
};

void Summon(FByteReader &payload, int player, ESummonKind kind)
{
	const FPayloadString name = ReadText(payload);
	FObjectClass *type = FindActorClass(name.get());
	AActor *body = G_Players[player].Body;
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
	const int64_t distance = int64_t(body->radius) + 2 * classRadius;
	const fixed_t x = fixed_t(body->X + ((distance * FineCosine(body->Angle)) >> FRACBITS));
	const fixed_t y = fixed_t(body->Y + ((distance * FineSine(body->Angle)) >> FRACBITS));
	AActor *spawned = P_CreateActor(type, x, y, fixed_t(int64_t(body->Z) + 8 * FRACUNIT), true);
	if (spawned == nullptr)
		return;
	if (kind == SUMMON_Friend)
	{
		const uint32_t flags = spawned->flagword1;
		if ((flags & AActor::MF_COUNTKILL) != 0 && (flags & AActor::MF_FRIENDLY) == 0)
		{
			spawned->flagword1 &= ~AActor::MF_COUNTKILL;
			--LevelState.TotalMonsters;
		}
		spawned->flagword1 |= AActor::MF_FRIENDLY;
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
	const bool changed = G_Players[G_ConsolePlayerNumber].FOV != fov;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		if (G_PlayerInGame[p])
			G_Players[p].FOV = fov;
	}
	if (changed)
		C_Print("FOV%s set to %g\n", G_ConsolePlayerNumber == ArbitratorPlayer ? " for everyone" : "", double(fov));
}

void RunFov(FByteReader &payload, int player)
{
	G_Players[player].FOV = float(D_ReadByte(payload));
}

void RunScript(FByteReader &payload, int player, bool always)
{
	const int script = D_ReadWord(payload);
	const int count = D_ReadByte(payload);
	int args[3] = {};
	for (int i = 0; i < count; ++i)
	{
		const int32_t arg = D_ReadLong(payload);
		if (i < 3)
			args[i] = arg;
	}
	P_StartScript(G_Players[player].Body, nullptr, script, LevelState.MapName, 0, args[0], args[1], args[2],
	              always);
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
	const int x = D_ReadWord(payload);
	const int y = D_ReadWord(payload);
	AActor *body = G_Players[player].Body;
	if (body == nullptr)
		return;
	constexpr fixed_t OnFloorZ = INT32_MIN;
	P_TeleportMoveThing(body, x * FRACUNIT, y * FRACUNIT, OnFloorZ, true);
}

void RunCenterView(FByteReader &, int player)
{
	AActor *body = G_Players[player].Body;
	if (body != nullptr)
		body->Pitch = 0;
}

// The side a trace hit, or null when the line names none of the level's.
FSide *HitSide(const FTraceResults &results)
{
	if (results.Line == nullptr)
		return nullptr;
	const int32_t index = results.Side == 0 ? results.Line->SideFront : results.Line->SideBack;
	if (index < 0 || index >= LevelSideCount)
		return nullptr;
	return &LevelSides[index];
}

void RunSpray(FByteReader &payload, int player)
{
	const FPayloadString decal = ReadText(payload);
	AActor *body = G_Players[player].Body;
	if (body == nullptr)
		return;
	FSubsector *subsector = R_SubsectorAtPoint(body->X, body->Y);
	if (subsector == nullptr)
		return;
	const fixed_t z = body->Z + body->height - body->height / 4;
	// A positive pitch looks down.
	const angle_t pitch = angle_t(body->Pitch);
	const fixed_t flat = FineCosine(pitch);
	const fixed_t dx = FixedMul(FineCosine(body->Angle), flat);
	const fixed_t dy = FixedMul(FineSine(body->Angle), flat);
	const fixed_t dz = -FineSine(pitch);
	FTraceResults results{};
	if (!P_TraceLine(body->X, body->Y, z, subsector->Sector, dx, dy, dz, 172 * FRACUNIT, 0, results))
		return;
	if (results.HitType != TRACE_HitWall)
		return;
	DECAL_SpawnImpactByName(decal.get(), results.X, results.Y, results.Z, HitSide(results));
}

void RunCrouch(FByteReader &, int player)
{
	FPlayer &record = G_Players[player];
	if (!InLevel() || record.Body == nullptr || record.Body->health <= 0)
		return;
	constexpr uint8_t JumpButton = 0x04;
	if ((record.OldButtons & JumpButton) != 0)
		return;
	record.CrouchRequest = record.CrouchDir < 0 ? 1 : -1;
}

void RunCheckAutosave(FByteReader &, int)
{
	if (G_MultiplayerGame || G_DemoPlayback)
		return;
	if (G_Players[G_ConsolePlayerNumber].PlayerState != 0)
		return;
	if (disableautosave > 1 || autosavecount == 0)
		return;
	D_WriteNetCmdByte(NCMD_AUTOSAVE);
}

void RunAutosave(FByteReader &, int)
{
	G_PendingAction = GA_AutoSave;
}

void RunMorph(FByteReader &payload, int player)
{
	const FPayloadString name = ReadText(payload);
	const char *message = G_MorphMessage(player, FindActorClass(name.get()), false);
	if (player != G_ConsolePlayerNumber)
		return;
	C_Print("%s\n", message != nullptr && message[0] != '\0' ? message : "Morph failed.");
}

void RunWipeOn(FByteReader &, int player)
{
	WipingPlayerMask |= uint8_t(1u << player);
}

void RunWipeOff(FByteReader &, int player)
{
	WipingPlayerMask &= uint8_t(~(1u << player));
}

constexpr std::array<FNetCommandRule, 256> MakeRules()
{
	std::array<FNetCommandRule, 256> rules{};
	auto set = [&rules](int id, EPayload payload, ERefusal refusal, FNetCommandEffect run) {
		rules[id] = FNetCommandRule{payload, refusal, run};
	};
	// Items of the tic data, never run as commands; demo body markers that
	// the demo reader handles itself.
	set(NCMD_DEMODROPPLAYER, PAY_Byte, REF_None, nullptr);

	set(NCMD_MUSIC, PAY_String, REF_Unsent, RunMusic);
	set(NCMD_PRINT, PAY_String, REF_Unsent, RunPrint);
	set(NCMD_CENTERPRINT, PAY_String, REF_Unsent, RunCenterPrint);
	set(NCMD_USERINFO, PAY_String, REF_None, RunUserInfo);
	set(NCMD_SERVERINFO, PAY_ServerInfo, REF_ServerInfo, RunServerInfo);
	set(NCMD_CHEAT, PAY_Byte, REF_CheatNumber, RunCheat);
	set(NCMD_GIVE, PAY_StringWord, REF_Cheat, RunGive);
	set(NCMD_SAY, PAY_ByteString, REF_None, RunSay);
	set(NCMD_CHANGEMAP, PAY_String, REF_Arbitrator, RunChangeMap);
	set(NCMD_SUICIDE, PAY_None, REF_Unsent, RunSuicide);
	set(NCMD_ADDBOT, PAY_ByteString, REF_None, RunAddBot);
	set(NCMD_KILLBOTS, PAY_None, REF_None, RunKillBots);
	set(NCMD_USEALLITEMS, PAY_None, REF_None, RunUseAllItems);
	set(NCMD_USEITEM, PAY_Long, REF_None, RunUseItem);
	set(NCMD_PAUSE, PAY_None, REF_None, RunPause);
	set(NCMD_SAVEGAME, PAY_TwoStrings, REF_None, RunSaveGame);
	set(NCMD_SUMMON, PAY_String, REF_Cheat, RunSummon);
	set(NCMD_FOVALL, PAY_Byte, REF_Arbitrator, RunFovAll);
	set(NCMD_FOV, PAY_Byte, REF_None, RunFov);
	set(NCMD_CHANGEMAPAT, PAY_ByteString, REF_Arbitrator, RunChangeMapAt);
	set(NCMD_RUNSCRIPT, PAY_Script, REF_None, RunScriptOnce);
	set(NCMD_SERVERINFOBIT, PAY_ServerInfoBit, REF_ServerInfo, RunServerInfoBit);
	set(NCMD_DROPITEM, PAY_Long, REF_None, RunDropItem);
	set(NCMD_WARP, PAY_Long, REF_Cheat, RunWarp);
	set(NCMD_CENTERVIEW, PAY_None, REF_None, RunCenterView);
	set(NCMD_SUMMONFRIEND, PAY_String, REF_Cheat, RunSummonFriend);
	set(NCMD_SPRAY, PAY_String, REF_None, RunSpray);
	set(NCMD_CROUCH, PAY_None, REF_None, RunCrouch);
	set(NCMD_RUNSCRIPTALWAYS, PAY_Script, REF_None, RunScriptAlways);
	set(NCMD_CHECKAUTOSAVE, PAY_None, REF_None, RunCheckAutosave);
	set(NCMD_AUTOSAVE, PAY_None, REF_None, RunAutosave);
	set(NCMD_MORPH, PAY_String, REF_Cheat, RunMorph);
	set(NCMD_SUMMONFOE, PAY_String, REF_Cheat, RunSummonFoe);
	set(NCMD_WIPEON, PAY_None, REF_None, RunWipeOn);
	set(NCMD_WIPEOFF, PAY_None, REF_None, RunWipeOff);
	set(NCMD_TAKE, PAY_StringWord, REF_Cheat, RunTake);
	return rules;
}

constexpr std::array<FNetCommandRule, 256> Rules = MakeRules();

// The flags that decide whether a variable is a server setting; a flag
// variable has none of its own and follows its owner.
uint32_t ArbitrationFlags(FBaseCVar *var)
{
	if (var->GetValueType() == CVAR_Flag)
		return static_cast<FFlagCVar *>(var)->GetOwner().GetFlags();
	return var->GetFlags();
}

bool Refused(ERefusal refusal, const uint8_t *payload, size_t length, int player)
{
	switch (refusal)
	{
	case REF_None:
		return false;
	case REF_Cheat:
		return !sv_cheats;
	case REF_CheatNumber:
	{
		constexpr uint8_t ChaseCameraCheat = 20;
		const bool chaseOutsideDeathmatch = payload[0] == ChaseCameraCheat && deathmatch == 0;
		return !sv_cheats && !chaseOutsideDeathmatch;
	}
	case REF_Arbitrator:
		return player != ArbitratorPlayer;
	case REF_ServerInfo:
	{
		if (player != ArbitratorPlayer)
			return true;
		FByteReader name(payload, length);
		FBaseCVar *var = ServerInfoVariable(name);
		return var != nullptr && (ArbitrationFlags(var) & CVF_ServerInfo) == 0;
	}
	case REF_Unsent:
		return true;
	}
	return false;
}
}  // namespace

bool D_NetCommandRefused(uint8_t id, const uint8_t *payload, size_t length, int player)
{
	return Refused(Rules[id].Refusal, payload, length, player);
}

int D_NetCommandPayloadLength(uint8_t id, const uint8_t *payload, size_t available)
{
	return PayloadLength(Rules[id].Payload, payload, available);
}

bool D_NetCommandKnown(uint8_t id)
{
	return Rules[id].Run != nullptr;
}

size_t D_SkipNetCommand(uint8_t id, FByteReader &stream)
{
	const int length = D_NetCommandPayloadLength(id, stream.Pos, stream.Remaining());
	if (length < 0)
		I_RaiseError("Net command %d runs past the end of its stream", id);
	stream.Pos += length;
	return size_t(length);
}

void D_ExecuteNetCommand(uint8_t id, FByteReader &stream, int player)
{
	const int length = D_NetCommandPayloadLength(id, stream.Pos, stream.Remaining());
	if (length < 0)
		I_RaiseError("Net command %d of player %d runs past the end of its stream", id, player + 1);
	// The cursor moves past the payload first: whatever the effect reads or
	// raises, the next command starts where the payload rule says.
	FByteReader payload(stream.Pos, size_t(length));
	stream.Pos += length;

	const FNetCommandRule &rule = Rules[id];
	if (rule.Run == nullptr)
		I_RaiseError("Unknown net command: %d", id);
	if (G_NetworkGame && Refused(rule.Refusal, payload.Pos, payload.Remaining(), player))
		return;
	rule.Run(payload, player);
}

void D_RunPlayerNetCommands(int player, int slot)
{
	if (TicRepeatFactor > 0 && GameTicCount % TicRepeatFactor != 0)
		return;
	FNetCmdBuffer &buffer = ReceivedNetCmds[player][slot];
	// Cleared however the run ends, so that an error in one command does
	// not leave the stream to run again when the ring comes round.
	struct FClearAfterRun
	{
		FNetCmdBuffer &Buffer;
		~FClearAfterRun()
		{
			if (!DemoRecording)
				Buffer.Clear();
		}
	} clear{buffer};

	uint32_t length;
	const uint8_t *bytes = buffer.Read(&length);
	if (bytes == nullptr)
		return;
	FByteReader stream(bytes, length);
	while (stream.Remaining() > 0)
	{
		const uint8_t id = D_ReadByte(stream);
		D_ExecuteNetCommand(id, stream, player);
	}
}
