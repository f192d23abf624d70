// The start of the network layer: the switches that shape the tic exchange,
// the single-player set-up, the tables every game starts from, the exchange
// of players and settings that opens a network game, and the exit packets
// that close it.
//
// A single-player game is a game of one node: the tic exchange runs the same
// path, with the local machine's packets coming back to it, so the block is
// set up here exactly as a network driver would leave it. Set-up packets come
// from peers, so each is checked against the node it came from before any of
// it is taken.
#include "game/d_netgame.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "console/c_cvars.h"
#include "console/c_infostrings.h"
#include "console/c_print.h"
#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "game/d_bytestream.h"
#include "game/d_net.h"
#include "game/d_userinfotext.h"
#include "game/i_net.h"
#include "game/d_startup.h"
#include "game/g_demo.h"
#include "game/g_level.h"
#include "platform/i_error.h"
#include "platform/st_start.h"
#include "play/actors/p_player.h"

FNetBlock NetBlock;
int NetPort = DefaultNetPort;
FILE *NetDebugFile;

namespace
{
constexpr int MaxTicRepeat = 5;

int DecimalValue(const char *text) { return StrToLong32(text, 10); }

void OpenDebugFile()
{
	char name[32];
	snprintf(name, sizeof(name), "debug%i.txt", Game.ConsolePlayerNumber);
	NetDebugFile = fopen(name, "w");
	if (NetDebugFile == nullptr)
	{
		C_Print("Could not open %s: %s\n", name, strerror(errno));
		return;
	}
	C_Print("debug output to: %s\n", name);
}
}  // namespace

void D_SetUpOneNodeGame(bool multiplayer)
{
	Game.NetworkGame = false;
	Game.MultiplayerGame = multiplayer;
	NetBlock.LocalPlayer = 0;
	NetBlock.Nodes = 1;
	NetBlock.Players = 1;
	NetBlock.Marker = FNetBlock::ValidMarker;
}

void I_StartNetworkDriver()
{
	memset(&NetBlock, 0, sizeof(NetBlock));

	const char *dup = ProgramArgs.SwitchValue("-dup");
	int ticRepeat = dup != nullptr ? DecimalValue(dup) : 1;
	if (ticRepeat < 1)
		ticRepeat = 1;
	if (ticRepeat > MaxTicRepeat)
		ticRepeat = MaxTicRepeat;
	NetBlock.TicRepeat = int16_t(ticRepeat);

	if (ProgramArgs.FindSwitch("-extratic") != 0)
		NetBlock.ExtraTicFlag = 1;

	if (const char *port = ProgramArgs.SwitchValue("-port"))
		if (I_ParsePort(port, true, NetPort))
			C_Print("using alternate port %i\n", NetPort);

	if (ProgramArgs.FindSwitch("-host") != 0 && I_HostNetGame())
		return;
	if (ProgramArgs.FindSwitch("-join") != 0 && I_JoinNetGame())
		return;
	D_SetUpOneNodeGame(false);
}

void D_CheckNetGame()
{
	memset(Net.NodeNextTic, 0, sizeof(Net.NodeNextTic));
	memset(Net.NodeWantsResend, 0, sizeof(Net.NodeWantsResend));
	memset(Net.NodeSendFrom, 0, sizeof(Net.NodeSendFrom));
	memset(Net.NodeInGame, 0, sizeof(Net.NodeInGame));
	I_StartNetworkDriver();

	if (NetBlock.Marker != FNetBlock::ValidMarker)
		I_DieWithError("Zozuvur buffer invalid!");

	Game.ConsolePlayerNumber = NetBlock.LocalPlayer;
	if (const char *mode = ProgramArgs.SwitchValue("-netmode"))
		Net.NetworkMode = DecimalValue(mode) != 0 ? NET_PacketServer : NET_PeerToPeer;

	D_InitLocalUserInfo();

	if (ProgramArgs.FindSwitch("-debugfile") != 0)
		OpenDebugFile();

	if (Game.NetworkGame)
	{
		if (GameConfig != nullptr)
			GameConfig->ReadNetServerVars();
		D_ExchangeNetSetup();
	}

	Net.TicRepeatFactor = NetBlock.TicRepeat;
	// Joiners dropped during set-up stay out of the game.
	const uint32_t players = Game.NetworkGame && NetBlock.Nodes > 1 ? NetSetup.GamePlayers : ~0u;
	for (int player = 0; player < NetBlock.Players && player < MAXPLAYERS; ++player)
		G_PlayerInGame[player] = (players >> player & 1) != 0;
	for (int node = 0; node < NetBlock.Nodes && node < MAXNETNODES; ++node)
		Net.NodeInGame[node] = (players >> Net.PlayerOfNode[node] & 1) != 0;
	C_Print("player %i of %i (%i nodes)\n", Game.ConsolePlayerNumber + 1, int(NetBlock.Players), int(NetBlock.Nodes));
}

// ---- Exchanging players and settings ---------------------------------------

FNetSetupState NetSetup;

namespace
{
constexpr uint8_t SetupVersion[3] = {0xFF, 0x00, 0xD6};
constexpr uint8_t SetupPlayerPacket = 0x20;
constexpr uint8_t SetupInfoPacket = 0x21;
constexpr uint8_t SetupSettingsPacket = 0x22;
constexpr uint8_t SetupDonePacket = 0x23;
constexpr uint8_t ExitPacketFlag = 0x80;
constexpr int ShortPlayerPacketBytes = 10;
constexpr int InfoPacketHeaderBytes = 9;
constexpr int MaxStartMapLength = 8;

uint32_t KnownPlayers()
{
	uint32_t mask = 0;
	for (int player = 0; player < MAXPLAYERS; ++player)
		if (G_PlayerInGame[player])
			mask |= 1u << player;
	return mask;
}

uint32_t AllPlayers() { return (1u << NetBlock.Players) - 1; }

bool IsArbitrator() { return Game.ConsolePlayerNumber == 0; }

int ArbitratorNode() { return IsArbitrator() ? 0 : 1; }

// The players of the nodes still taking part.
uint32_t SetUpPlayers()
{
	uint32_t mask = AllPlayers();
	for (int node = 1; node < NetBlock.Nodes; ++node)
		if (NetSetup.NodeDropped[node])
			mask &= ~(1u << Net.PlayerOfNode[node]);
	return mask;
}

// One joiner leaves the set-up; the arbitrator goes on waiting for the others.
// A stranger that took a free slot must not be able to end the game for all.
void DropJoiner(int node, const char *why)
{
	if (NetSetup.NodeDropped[node])
		return;
	const int player = Net.PlayerOfNode[node];
	C_Print("Node %d (player %d) left the set-up: %s\n", node, player + 1, why);
	NetSetup.NodeDropped[node] = true;
	NetSetup.NodeMask[node] = 0;
	NetSetup.NodeHasSettings[node] = false;
	G_PlayerInGame[player] = 0;
	Net.NodeInGame[node] = false;
}

void NetWaitMessage(const char *name, int node, int player)
{
	if (StartupScreen != nullptr)
		StartupScreen->ShowNetMessage("Found %s (node %d, player %d)", name, node, player + 1);
}

// The user info that ends a player packet: a NUL inside the packet, or none.
void ApplyUserInfo(int player, FByteReader &stream)
{
	const uint8_t *end = static_cast<const uint8_t *>(memchr(stream.Pos, 0, stream.Remaining()));
	if (end == nullptr)
		return;
	D_ReadUserInfoString(player, reinterpret_cast<const char *>(stream.Pos), false);
	stream.Pos = end + 1;
}

// Records what a 0x20 or 0x21 packet says about a node; false when the node
// or player it names is not one of the game. The caller has checked that the
// version, the mask and (from the sender) the settings flag are there.
bool TakePlayerPacket(int node, int player, FByteReader &stream, bool fromSender)
{
	if (node < 0 || node >= NetBlock.Nodes || player < 0 || player >= NetBlock.Players)
		return false;
	uint8_t version[3];
	for (uint8_t &byte : version)
		byte = D_ReadByte(stream);
	const uint32_t mask = uint32_t(D_ReadLong(stream));
	if (!NetSetup.NodeSeen[node] && memcmp(version, SetupVersion, sizeof(version)) != 0)
	{
		// A joiner of another version is refused; an arbitrator of another
		// version ends this machine's set-up.
		if (!fromSender)
			I_RaiseError("Different Quorl versions cannot play a net game");
		DropJoiner(node, "Different Quorl versions cannot play a net game");
		return false;
	}

	NetSetup.NodeMask[node] = mask & 0xFF;
	if (!fromSender)
		NetSetup.ArbitratorMask = mask & 0xFF;
	if (fromSender)
		NetSetup.NodeHasSettings[node] = (D_ReadByte(stream) & 0x80) != 0;
	if (stream.Remaining() > 0)
		ApplyUserInfo(player, stream);

	if (NetSetup.NodeSeen[node])
		return true;
	NetSetup.NodeSeen[node] = true;
	G_PlayerInGame[player] = 1;
	Net.NodeInGame[node] = true;
	NetWaitMessage(G_Players[player].playerInfo.Name, node, player);
	return true;
}

bool ValidStartMap(const char *name)
{
	return strlen(name) <= MaxStartMapLength && strncasecmp(name, "file:", 5) != 0;
}

bool TakeSettings(FByteReader stream)
{
	if (stream.Remaining() < 3)
		return false;
	const int factor = D_ReadByte(stream);
	const int extraTics = D_ReadByte(stream);
	const int mode = D_ReadByte(stream);
	const uint8_t *nul = static_cast<const uint8_t *>(memchr(stream.Pos, 0, stream.Remaining()));
	if (factor < 1 || factor > MaxTicRepeat || extraTics > 1 || mode > 1 || nul == nullptr)
		return false;
	const char *map = reinterpret_cast<const char *>(stream.Pos);
	if (!ValidStartMap(map))
		return false;
	stream.Pos = nul + 1;
	if (stream.Remaining() < sizeof(uint32_t))
		return false;
	const uint32_t seed = uint32_t(D_ReadLong(stream));

	Net.TicRepeatFactor = factor;
	NetBlock.TicRepeat = int16_t(factor);
	NetBlock.ExtraTicFlag = int16_t(extraTics);
	Net.NetworkMode = ENetworkMode(mode);
	snprintf(D_StartMap, sizeof(D_StartMap), "%s", map);
	RandomGlobalSeed = seed;
	C_ReadCVarInfoString(&stream.Pos, stream.End, CVF_ServerInfo);
	NetSetup.NodeHasSettings[0] = true;
	return true;
}

int WritePlayerPacket(uint8_t kind, int player, uint32_t mask, bool withUserInfo, int settingsFlag)
{
	FByteWriter stream(NetBlock.Bytes, sizeof(NetBlock.Bytes));
	D_WriteByte(stream, kind);
	D_WriteByte(stream, uint8_t(player));
	for (uint8_t byte : SetupVersion)
		D_WriteByte(stream, byte);
	D_WriteLong(stream, int32_t(mask));
	if (settingsFlag >= 0)
		D_WriteByte(stream, uint8_t(settingsFlag));
	if (withUserInfo)
		D_WriteString(stream, D_UserInfoString(player, true).GetChars());
	return int(stream.Pos - NetBlock.Bytes);
}

int WriteSettingsPacket()
{
	FByteWriter stream(NetBlock.Bytes, sizeof(NetBlock.Bytes));
	D_WriteByte(stream, SetupSettingsPacket);
	D_WriteByte(stream, uint8_t(NetBlock.TicRepeat));
	D_WriteByte(stream, uint8_t(NetBlock.ExtraTicFlag));
	D_WriteByte(stream, uint8_t(Net.NetworkMode));
	D_WriteString(stream, D_StartMap);
	D_WriteLong(stream, int32_t(RandomGlobalSeed));
	C_WriteCVarInfoString(&stream.Pos, stream.End, CVF_ServerInfo, true);
	return int(stream.Pos - NetBlock.Bytes);
}

void SendSetupPackets()
{
	if (!IsArbitrator())
	{
		const bool known = (NetSetup.ArbitratorMask >> Game.ConsolePlayerNumber & 1) != 0;
		const int length = WritePlayerPacket(SetupPlayerPacket, Game.ConsolePlayerNumber, KnownPlayers(), !known,
			NetSetup.NodeHasSettings[0] ? 0x80 : 0);
		D_SendPacket(1, known ? ShortPlayerPacketBytes : length);
		return;
	}
	const uint32_t known = KnownPlayers();
	for (int node = 1; node < NetBlock.Nodes; ++node)
	{
		if (NetSetup.NodeDropped[node])
		{
			// Tells a refused joiner that it is out, as an abort would.
			NetBlock.Bytes[0] = ExitPacketFlag;
			NetBlock.Bytes[1] = 0;
			D_SendPacket(node, 2);
			continue;
		}
		for (int player = 0; player < MAXPLAYERS; ++player)
		{
			if ((known >> player & 1) == 0 || (NetSetup.NodeMask[node] >> player & 1) != 0)
				continue;
			D_SendPacket(node, WritePlayerPacket(SetupInfoPacket, player, known, true, -1));
		}
		if (!NetSetup.NodeHasSettings[node])
			D_SendPacket(node, WriteSettingsPacket());
	}
}

// True once every joiner still taking part knows every such player and has
// the settings; with every joiner gone there is no game to start yet.
bool EveryNodeIsSetUp()
{
	const uint32_t players = SetUpPlayers();
	if (KnownPlayers() != players)
		return false;
	bool anyJoiner = false;
	for (int node = 1; node < NetBlock.Nodes; ++node)
	{
		if (NetSetup.NodeDropped[node])
			continue;
		anyJoiner = true;
		if ((NetSetup.NodeMask[node] & players) != players || !NetSetup.NodeHasSettings[node])
			return false;
	}
	return anyJoiner;
}

bool ExchangeHandler(void *)
{
	while (D_ReceivePacket())
		if (D_HandleSetupPacket(NetBlock.PeerNode, NetBlock.Bytes, NetBlock.Length) && NetSetup.Finished)
			return true;
	if (IsArbitrator() && EveryNodeIsSetUp())
		return true;
	SendSetupPackets();
	return false;
}
}  // namespace

void D_SetUpNodeTables()
{
	for (int player = 0; player < MAXPLAYERS; ++player)
		Net.NodeOfPlayer[player] = player;
	for (int node = 0; node < MAXNETNODES; ++node)
		Net.PlayerOfNode[node] = node;
	if (IsArbitrator())
		return;
	const int console = Game.ConsolePlayerNumber;
	for (int player = 0; player < NetBlock.Players && player < MAXPLAYERS; ++player)
	{
		const int node = player == console ? 0 : player < console ? player + 1 : player;
		Net.NodeOfPlayer[player] = node;
		Net.PlayerOfNode[node] = player;
	}
}

bool D_HandleSetupPacket(int node, const uint8_t *bytes, int length)
{
	if (node <= 0 || node >= NetBlock.Nodes || length < 1 || NetSetup.NodeDropped[node])
		return false;
	if (bytes[0] & ExitPacketFlag)
	{
		// Only the arbitrator's abort ends the game for everyone; a joiner
		// that leaves takes only itself out.
		if (!IsArbitrator() && node == ArbitratorNode())
			I_DieWithError("The game was aborted.");
		if (IsArbitrator())
			DropJoiner(node, "it left");
		return false;
	}

	FByteReader stream(bytes + 2, length > 2 ? size_t(length - 2) : 0);
	const bool fromArbitrator = node == ArbitratorNode() && !IsArbitrator();
	switch (bytes[0])
	{
	case SetupPlayerPacket:
		if (!IsArbitrator() || length < ShortPlayerPacketBytes || bytes[1] != Net.PlayerOfNode[node])
			return false;
		return TakePlayerPacket(node, bytes[1], stream, true);
	case SetupInfoPacket:
		if (!fromArbitrator || length < InfoPacketHeaderBytes || bytes[1] >= MAXPLAYERS ||
			bytes[1] == Game.ConsolePlayerNumber)
			return false;
		return TakePlayerPacket(Net.NodeOfPlayer[bytes[1]], bytes[1], stream, false);
	case SetupSettingsPacket:
		return fromArbitrator && TakeSettings(FByteReader(bytes + 1, size_t(length - 1)));
	case SetupDonePacket:
	{
		if (!fromArbitrator)
			return false;
		// The players the arbitrator starts with follow; without them, all.
		NetSetup.GamePlayers = AllPlayers();
		if (length >= 5)
		{
			FByteReader players(bytes + 1, 4);
			NetSetup.GamePlayers &= uint32_t(D_ReadLong(players));
		}
		NetSetup.Finished = true;
		return true;
	}
	default:
		return false;
	}
}

void D_ExchangeNetSetup()
{
	if (NetBlock.Nodes <= 1)
		return;
	memset(&NetSetup, 0, sizeof(NetSetup));
	D_SetUpNodeTables();
	G_PlayerInGame[Game.ConsolePlayerNumber] = 1;
	NetSetup.NodeHasSettings[0] = IsArbitrator();

	if (StartupScreen != nullptr)
		StartupScreen->BeginNetWait("Exchanging game information", 1);
	if (StartupScreen == nullptr || !StartupScreen->RunNetWait(ExchangeHandler, nullptr))
		exit(0);

	if (IsArbitrator())
	{
		NetSetup.GamePlayers = KnownPlayers();
		FByteWriter stream(NetBlock.Bytes, sizeof(NetBlock.Bytes));
		D_WriteByte(stream, SetupDonePacket);
		D_WriteLong(stream, int32_t(NetSetup.GamePlayers));
		for (int node = 1; node < NetBlock.Nodes; ++node)
			if (!NetSetup.NodeDropped[node])
				D_SendPacket(node, int(stream.Pos - NetBlock.Bytes));
	}
	if (NetDebugFile != nullptr)
		for (int player = 0; player < NetBlock.Players && player < MAXPLAYERS; ++player)
			fprintf(NetDebugFile, "player %d is on node %d\n", player, Net.NodeOfPlayer[player]);
	StartupScreen->EndNetWait();
}

void D_QuitNetGame()
{
	if (!Game.NetworkGame || !Game.GameInProgress || Game.ConsolePlayerNumber < 0 || Game.ConsolePlayerNumber >= MAXPLAYERS ||
		Game.DemoPlayback)
		return;

	FByteWriter stream(NetBlock.Bytes, sizeof(NetBlock.Bytes));
	D_WriteByte(stream, ExitPacketFlag);
	D_WriteByte(stream, 0);
	const bool arbitrator = Game.ConsolePlayerNumber == Net.ArbitratorPlayer;
	if (Net.NetworkMode == NET_PacketServer && arbitrator)
		for (int player = 0; player < MAXPLAYERS; ++player)
			if (G_PlayerInGame[player] && player != Game.ConsolePlayerNumber)
				D_WriteLong(stream, Net.NodeSendFrom[Net.NodeOfPlayer[player]]);
	const int length = int(stream.Pos - NetBlock.Bytes);

	for (int repeat = 0; repeat < 4; ++repeat)
	{
		if (Net.NetworkMode == NET_PacketServer && !arbitrator)
			D_SendPacket(Net.NodeOfPlayer[Net.ArbitratorPlayer], 2);
		else
			for (int node = 1; node < NetBlock.Nodes && node < MAXNETNODES; ++node)
				if (Net.NodeInGame[node])
					D_SendPacket(node, length);
		usleep(1000000 / 70);
	}
	if (NetDebugFile != nullptr)
	{
		fclose(NetDebugFile);
		NetDebugFile = nullptr;
	}
}
