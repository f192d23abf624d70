// Stand-ins for the game module until it is built: no game, demo, savegame or
// network game ever starts (a request for a savegame only sets its game
// action), no map, team or episode definition is read, the net-command
// writers keep what they are given in one memory stream that tests read back,
// and the main loop runs one local tic per iteration with no tic commands.
#include <cstdio>
#include <cstring>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "core/dobject.h"
#include "core/refstring.h"
#include "core/tarray.h"
#include "game/d_bytestream.h"
#include "game/d_event.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_netgame.h"
#include "game/d_title.h"
#include "game/d_userinfotext.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_playercmds.h"
#include "game/g_save.h"
#include "game/g_ticbuild.h"
#include "game/teaminfo.h"
#include "platform/i_error.h"
#include "platform/i_system.h"
#include "play/actors/p_player.h"
#include "ui/menus/m_menu.h"

int G_PendingAction = GA_Nothing;
int G_GameState = GS_Startup;
bool DemoRecording;
bool G_DemoPlayback;
bool SavegameInProgress;
bool G_NetworkGame;
bool G_MultiplayerGame;
int NetworkMode;
int ArbitratorPlayer;
int G_ConsolePlayerNumber;
int GameTicCount;
FLevelState LevelState;

void G_EndDemo() {}  // STANDIN
void G_ResetPlayersForNewGame() {}  // STANDIN
void G_ClearLevelSnapshots() {}  // STANDIN
void D_QuitNetGame() {}  // STANDIN
void D_ClearNetTables() {}  // STANDIN

// Without teams every player's frags are their own.
int D_FragsForLimit(int player) { return G_Players[player].Frags; }  // STANDIN

void G_LeaveLevel(int, bool) { G_PendingAction = GA_Completed; }  // STANDIN
FRefString G_LevelDisplayName(const FLevelDef *) { return FRefString(); }  // STANDIN
void G_BeginNewGame(const char *, bool) {}  // STANDIN

void G_SetDefaultEpisodes() {}  // STANDIN
void G_ParseMapInfo() {}  // STANDIN
bool G_ResolveWarpName(char *, bool) { return false; }  // STANDIN

void TM_ParseTeamInfo() {}  // STANDIN

void G_RequestLoadGame(const char *fileName)  // STANDIN
{
	if (fileName != nullptr)
		G_PendingAction = GA_LoadGame;
}

// The name waits here for the game tic, which takes the screenshot.
static FRefString ScreenshotFileName;

void G_RequestScreenshot(const char *fileName)  // STANDIN
{
	ScreenshotFileName = fileName != nullptr ? fileName : "";
	G_PendingAction = GA_Screenshot;
}

// One stream instead of a ring of tic slots: nothing sends it anywhere yet.
static TArray<uint8_t> LocalNetCmds;

void D_WriteNetCmdByte(uint8_t value) { LocalNetCmds.Push(value); }  // STANDIN

void D_WriteNetCmdWord(int16_t value)  // STANDIN
{
	const uint16_t bits = uint16_t(value);
	D_WriteNetCmdByte(uint8_t(bits >> 8));
	D_WriteNetCmdByte(uint8_t(bits));
}

void D_WriteNetCmdLong(int32_t value)  // STANDIN
{
	const uint32_t bits = uint32_t(value);
	for (int shift = 24; shift >= 0; shift -= 8)
		D_WriteNetCmdByte(uint8_t(bits >> shift));
}

void D_WriteNetCmdFloat(float value)  // STANDIN
{
	int32_t bits;
	static_assert(sizeof(bits) == sizeof(value));
	memcpy(&bits, &value, sizeof(bits));
	D_WriteNetCmdLong(bits);
}

void D_WriteNetCmdString(const char *text)  // STANDIN
{
	if (text != nullptr)
	{
		for (; *text != '\0'; ++text)
			D_WriteNetCmdByte(uint8_t(*text));
	}
	D_WriteNetCmdByte(0);
}

void D_WriteNetCmdBytes(const uint8_t *bytes, int count)  // STANDIN
{
	for (int i = 0; i < count; ++i)
		D_WriteNetCmdByte(bytes[i]);
}

const uint8_t *D_GetLocalNetCmds(size_t *length)  // STANDIN
{
	if (length != nullptr)
		*length = LocalNetCmds.Size();
	return LocalNetCmds.Data();
}

void D_ClearLocalNetCmds() { LocalNetCmds.Clear(); }  // STANDIN

void D_InitLocalUserInfo() {}  // STANDIN

namespace
{
// The first byte of a server-info payload holds the name's length in the low
// six bits and the value type in the top two. A longer name cannot be sent at
// all: its length would spill into the type bits.
bool FitsServerInfo(const FBaseCVar *var)
{
	const size_t length = strlen(var->GetName());
	return length > 0 && length <= 63;
}

void WriteServerInfoName(const FBaseCVar *var, int valueType)
{
	const size_t length = strlen(var->GetName());
	D_WriteNetCmdByte(uint8_t(length | unsigned(valueType) << 6));
	D_WriteNetCmdBytes(reinterpret_cast<const uint8_t *>(var->GetName()), int(length));
}
}  // namespace

void FBaseCVar::SendServerInfoChange(const FBaseCVar *var, UCVarValue value, ECVarType type)  // STANDIN
{
	if (!FitsServerInfo(var))
		return;
	// Colours travel as ints, flags as bools and GUIDs as their text.
	if (type == CVAR_Color)
		type = CVAR_Int;
	else if (type == CVAR_Flag)
		type = CVAR_Bool;
	else if (type == CVAR_GUID)
	{
		value = C_ConvertCVarValue(value, CVAR_GUID, CVAR_String);
		type = CVAR_String;
	}

	D_WriteNetCmdByte(NCMD_SERVERINFO);
	WriteServerInfoName(var, type);
	switch (type)
	{
	case CVAR_Bool:
		D_WriteNetCmdByte(value.Bool ? 1 : 0);
		break;
	case CVAR_Int:
		D_WriteNetCmdLong(value.Int);
		break;
	case CVAR_Float:
		D_WriteNetCmdFloat(value.Float);
		break;
	default:
		D_WriteNetCmdString(value.String);
		break;
	}
}

void FBaseCVar::SendServerInfoBit(const FBaseCVar *owner, int bitNumber, bool bitValue)  // STANDIN
{
	if (!FitsServerInfo(owner))
		return;
	D_WriteNetCmdByte(NCMD_SERVERINFOBIT);
	WriteServerInfoName(owner, CVAR_Bool);
	D_WriteNetCmdByte(uint8_t((bitNumber & 0x1F) | (bitValue ? 0x20 : 0)));
}

void D_SendUserInfoChange(FBaseCVar *variable)  // STANDIN
{
	// Values are escaped so that a backslash cannot start a new key.
	FRefString escaped;
	for (const char *c = variable->GetText(); *c != '\0'; ++c)
	{
		if (*c == '\\')
			escaped += "%/";
		else if (*c == '%')
			escaped += "%%";
		else
			escaped += *c;
	}
	if (strlen(variable->GetName()) + escaped.Len() + 4 > 256)
		I_RaiseError("User info descriptor too big");

	FRefString text;
	text.Printf("\\%s\\%s", variable->GetName(), escaped.GetChars());
	D_WriteNetCmdByte(NCMD_USERINFO);
	D_WriteNetCmdString(text.GetChars());
}

// ---- Tic commands, the network layer and the game tic ----------------------

int BuildTicCount;
int TicRepeatFactor;
int NodeNextTic[MAXNETNODES];
bool NodeWantsResend[MAXNETNODES];
int NodeSendFrom[MAXNETNODES];
bool NodeInGame[MAXNETNODES];
FTicCmd ReceivedTicCmds[MAXPLAYERS][TicRingSize];
int G_Paused;
FRefString SaveFileName;
char SaveDescription[SaveDescriptionSize];
uint16_t ConsistencyValues[MAXPLAYERS][TicRingSize];
FTicCmd LocalTicCmds[LocalTicRingSize];
uint8_t WipingPlayerMask;
FNetCmdBuffer ReceivedNetCmds[MAXPLAYERS][36];

FNetCmdBuffer::~FNetCmdBuffer() { delete[] Bytes; }  // STANDIN
void FNetCmdBuffer::Store(const uint8_t *, uint32_t) {}  // STANDIN
const uint8_t *FNetCmdBuffer::Read(uint32_t *length) const  // STANDIN
{
	*length = 0;
	return nullptr;
}
const uint8_t *D_GetNetCmdSlot(int, size_t *length)  // STANDIN
{
	*length = 0;
	return nullptr;
}
void D_RunPlayerNetCommands(int, int) {}  // STANDIN
void D_ExecuteNetCommand(uint8_t, FByteReader &, int) {}  // STANDIN
int D_NetCommandPayloadLength(uint8_t, const uint8_t *, size_t) { return 0; }  // STANDIN
bool D_NetCommandKnown(uint8_t) { return false; }  // STANDIN
size_t D_SkipNetCommand(uint8_t, FByteReader &) { return 0; }  // STANDIN

void G_RespawnPlayer(int) {}  // STANDIN
void G_PlaceDeathmatchPlayer(int) {}  // STANDIN

const float BaseForwardSpeeds[2] = {25.0f, 50.0f};
const float BaseSideSpeeds[2] = {24.0f, 40.0f};
int ForwardSpeeds[2];
int SideSpeeds[2];
int32_t PendingViewYaw;
int32_t PendingViewPitch;
bool ViewTurnedByKeys;
bool LandRequested;
bool PauseRequested;
bool TurnAroundRequested;
bool SaveRequested;
AInventory *ItemToUse;
AInventory *ItemToDrop;
AInventory *const UseAllItemsMarker = reinterpret_cast<AInventory *>(uintptr_t(1));

void D_BeginNetCmdTic() {}  // STANDIN
void G_MakeTicCmd(FTicCmd *) {}  // STANDIN
void G_RunGameTic() {}  // STANDIN

void G_AddViewYaw(int) {}  // STANDIN
void G_AddViewPitch(int) {}  // STANDIN

// Input still reaches the console and the menus; nothing is built or sent.
void NetUpdate() { D_DispatchEvents(); }  // STANDIN

// One tic per call, at the next tic boundary: no other node to wait for.
void TryRunTics()  // STANDIN
{
	NetUpdate();
	I_WaitForTicTime(I_GetTimeTics(false));
	if (TitleAdvancePending)
		D_AdvanceTitlePage();
	C_TickConsole();
	M_TickMenu();
	G_RunGameTic();
	DObject::DestroyPendingObjects();
	++GameTicCount;
	NetUpdate();
}

// Without a network driver "-host" and "-join" start a game of one.
bool I_HostNetGame() { return false; }  // STANDIN
bool I_JoinNetGame() { return false; }  // STANDIN
void D_ExchangeNetSetup() {}  // STANDIN

// ---- Demos, the title cycle and the game responder -------------------------

bool DemoNoDraw;
bool DemoPlayedAlone;
bool TitleAdvancePending;

void G_RequestDemoPlayback(const char *) {}  // STANDIN
void G_RequestTimedDemo(const char *) {}  // STANDIN
void G_BeginDemoRecording(const char *) {}  // STANDIN
void G_WriteDemoHeader(const char *) {}  // STANDIN

bool G_HandleGameEvent(const FInputEvent *) { return false; }  // STANDIN
void D_AdvanceTitlePage() { TitleAdvancePending = false; }  // STANDIN
void D_DrawTitlePage() {}  // STANDIN
