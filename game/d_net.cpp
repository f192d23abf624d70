// The lock-step tic exchange: local input becomes tic commands, which travel
// to every node in game packets, and game tics run only when every player's
// command for the tic is present.
//
// A game of one machine takes the same road: its only node is node 0, whose
// packets come straight back through the loop-back slot, so the packet format,
// the length check and the ring bookkeeping are exercised in every game.
#include "game/d_net.h"

#include <climits>
#include <cstdarg>
#include <cstring>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "core/dobject.h"
#include "game/d_bytestream.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/d_netcmd.h"
#include "game/d_netgame.h"
#include "game/d_title.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_ticbuild.h"
#include "platform/i_error.h"
#include "platform/i_input.h"
#include "platform/i_system.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "ui/menus/m_menu.h"

// Waiting for each tic boundary keeps the frame rate at the tic rate.
CVAR(Bool, cl_capfps, false, CVF_Saved)

bool G_NetworkGame;
bool G_MultiplayerGame;
int NetworkMode;
int ArbitratorPlayer = 0;
int G_ConsolePlayerNumber;
int GameTicCount;
int BuildTicCount;
int TicRepeatFactor;

int NodeNextTic[MAXNETNODES];
bool NodeWantsResend[MAXNETNODES];
int NodeSendFrom[MAXNETNODES];
bool NodeInGame[MAXNETNODES];

FTicCmd ReceivedTicCmds[MAXPLAYERS][TicRingSize];
uint16_t ConsistencyValues[MAXPLAYERS][TicRingSize];
FTicCmd LocalTicCmds[LocalTicRingSize];

namespace
{

// Flag byte of a game packet.
constexpr uint8_t NPF_Exit = 0x80;
constexpr uint8_t NPF_Retransmit = 0x40;
constexpr uint8_t NPF_Setup = 0x20;
constexpr uint8_t NPF_Players = 0x10;
constexpr uint8_t NPF_Quitters = 0x08;
constexpr uint8_t NPF_TicCount = 0x03;

// Local commands are never built further ahead of the game than this many
// tic numbers.
constexpr int MaxTicsAhead = 16;
// Every tic of a packet starts with its consistency value and ends with a
// user-command item of at least one byte.
constexpr int MinTicBytes = 3;

// Tics to drop from the next build; the lag detection of network games asks
// for it.
int SkipTicsPending;
// The time in tics at the last NetUpdate, and at this and the previous
// TryRunTics entry.
int NetLayerTime;
int RunEntryTime;
int PrevRunEntryTime;

// Whether anything came from the node yet: until then it gets a packet on
// every update, even one without tics.
bool NodeHeardFrom[MAXNETNODES];

// Per player: the times in milliseconds of the last two packets from it.
uint32_t LastReceiveTime[MAXPLAYERS];
uint32_t PrevReceiveTime[MAXPLAYERS];

// The last packet sent to node 0 (this machine), until it is received.
uint8_t LoopbackBytes[FNetBlock::MaxPacketBytes];
int LoopbackLength;

struct FPacketHeader
{
	uint8_t Flags = 0;
	int TicByte = -1;       // low 8 bits of the first tic number; -1 in exit and setup packets
	int ResendTicByte = -1; // low 8 bits of the tic to resend from, -1 when not asked
	int TicCount = 0;
	int QuitterCount = 0;
	uint8_t Quitters[MAXPLAYERS] = {};
	// Players whose tics the packet carries; the first is the sender's own,
	// whose number the header does not hold.
	int PlayerCount = 1;
	uint8_t Players[MAXPLAYERS] = {};
	size_t Length = 0;      // header bytes
};

bool IsSpecialPacket(uint8_t flags) { return (flags & (NPF_Exit | NPF_Setup)) != 0; }

bool TakeByte(FByteReader &stream, int &value)
{
	if (stream.Remaining() < 1)
		return false;
	value = D_ReadByte(stream);
	return true;
}

// Reads a list of player numbers; every number must name a player record.
bool TakePlayers(FByteReader &stream, int count, uint8_t *players)
{
	for (int i = 0; i < count; ++i)
	{
		int player;
		if (!TakeByte(stream, player) || player >= MAXPLAYERS)
			return false;
		players[i] = uint8_t(player);
	}
	return true;
}

// False when the header runs past the packet or holds an impossible count.
bool ParseHeader(const uint8_t *bytes, size_t length, FPacketHeader &header)
{
	FByteReader stream(bytes, length);
	int value;
	if (!TakeByte(stream, value))
		return false;
	header.Flags = uint8_t(value);
	if (IsSpecialPacket(header.Flags))
	{
		header.Length = length;
		return true;
	}
	if (!TakeByte(stream, header.TicByte))
		return false;
	if ((header.Flags & NPF_Retransmit) && !TakeByte(stream, header.ResendTicByte))
		return false;
	header.TicCount = header.Flags & NPF_TicCount;
	if (header.TicCount == 3)
	{
		if (!TakeByte(stream, value))
			return false;
		header.TicCount += value;
	}
	if (header.Flags & NPF_Quitters)
	{
		if (!TakeByte(stream, header.QuitterCount) || header.QuitterCount > MAXPLAYERS)
			return false;
		if (!TakePlayers(stream, header.QuitterCount, header.Quitters))
			return false;
	}
	if (header.Flags & NPF_Players)
	{
		if (!TakeByte(stream, header.PlayerCount) || header.PlayerCount < 1 || header.PlayerCount > MAXPLAYERS)
			return false;
		if (!TakePlayers(stream, header.PlayerCount - 1, header.Players + 1))
			return false;
	}
	header.Length = size_t(stream.Pos - bytes);
	return true;
}

// ---- Debug file --------------------------------------------------------

void DebugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

void DebugPrint(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vfprintf(NetDebugFile, format, args);
	va_end(args);
}

// Test runs end by a signal: whatever reached the file must be whole lines.
void DebugEndLine(const char *ending)
{
	fputs(ending, NetDebugFile);
	fflush(NetDebugFile);
}

void DebugLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

void DebugLine(const char *format, ...)
{
	if (NetDebugFile == nullptr)
		return;
	va_list args;
	va_start(args, format);
	vfprintf(NetDebugFile, format, args);
	va_end(args);
	fflush(NetDebugFile);
}

int TicNumberReference() { return TicRepeatFactor > 0 ? BuildTicCount / TicRepeatFactor : BuildTicCount; }

// The start of a packet line, up to and including its bytes; the caller ends
// the line. verb is "send" or " get".
void DebugPacket(const char *verb, int node, const uint8_t *bytes, int length)
{
	FPacketHeader header;
	if (length > 0 && ParseHeader(bytes, size_t(length), header) && !IsSpecialPacket(header.Flags))
	{
		const int reference = TicNumberReference();
		const int resend = header.ResendTicByte >= 0 ? D_ExpandTicByte(uint8_t(header.ResendTicByte), reference) : -1;
		DebugPrint("%i/%i %s %i = (%i + %i, R %i) [%3i]", GameTicCount, BuildTicCount, verb, node,
			D_ExpandTicByte(uint8_t(header.TicByte), reference), header.TicCount, resend, length);
		for (int i = 0; i < length; ++i)
			DebugPrint("%c%2x", size_t(i) == header.Length ? '|' : ' ', bytes[i]);
		return;
	}
	const char *kind = length > 0 && (bytes[0] & NPF_Exit) ? "EXIT" : "SETUP";
	DebugPrint("%i/%i %s %i = %s [%3i]", GameTicCount, BuildTicCount, verb, node, kind, length);
	for (int i = 0; i < length; ++i)
		DebugPrint(" %2x", bytes[i]);
}

void DebugSentPacket(int node, int length)
{
	if (NetDebugFile == nullptr)
		return;
	DebugPacket("send", node, NetBlock.Bytes, length);
	DebugPrint(" [[ ");
	for (int i = 0; i < NetBlock.Nodes && i < MAXNETNODES; ++i)
	{
		if (NodeInGame[i])
			DebugPrint("%d ", NodeNextTic[i]);
		else
			DebugPrint("--- ");
	}
	DebugEndLine("]]\n");
}

// ---- Building ------------------------------------------------------------

FTicCmd &LocalCmd(int buildTic) { return LocalTicCmds[buildTic % LocalTicRingSize]; }

// Each command of a "-dup" group gets the group's mean movement, so the tic
// number that carries the group moves the player as far as its game tics did.
void AverageGroupMovement(int groupStart, int factor)
{
	static int16_t FUserCmd::*const MovementFields[] = {&FUserCmd::PitchDelta, &FUserCmd::YawDelta,
		&FUserCmd::RollDelta, &FUserCmd::ForwardSpeed, &FUserCmd::SideSpeed, &FUserCmd::UpSpeed};
	for (int16_t FUserCmd::*field : MovementFields)
	{
		int sum = 0;
		for (int tic = groupStart; tic < groupStart + factor; ++tic)
			sum += LocalCmd(tic).UserCmd.*field;
		const int16_t mean = int16_t(sum / factor);
		for (int tic = groupStart; tic < groupStart + factor; ++tic)
			LocalCmd(tic).UserCmd.*field = mean;
	}
}

bool IsBotWithBody(int player)
{
	return G_PlayerInGame[player] && G_Players[player].IsBot && G_Players[player].Body != nullptr;
}

// Bots think about the view their not yet run commands will give them.
void AdvanceBotViews()
{
	const int factor = TicRepeatFactor;
	for (int player = 0; player < MAXPLAYERS; ++player)
	{
		if (!IsBotWithBody(player))
			continue;
		APlayerPawn *body = G_Players[player].Body;
		uint32_t angle = body->Angle;
		uint32_t pitch = uint32_t(body->Pitch);
		for (int tic = GameTicCount / factor; tic < BuildTicCount / factor; ++tic)
		{
			const FUserCmd &cmd = ReceivedTicCmds[player][tic % TicRingSize].UserCmd;
			angle += uint32_t(int64_t(factor) * cmd.YawDelta * 65536);
			pitch -= uint32_t(int64_t(factor) * cmd.PitchDelta * 65536);
		}
		body->Angle = angle;
		body->Pitch = int32_t(pitch);
	}
}

// Builds the local commands that are due; returns how many were built.
int BuildLocalTics(int newTics)
{
	int built = 0;
	for (int i = 0; i < newTics; ++i)
	{
		I_UpdateInputMode();
		D_DispatchEvents();
		if ((BuildTicCount - GameTicCount) / TicRepeatFactor > MaxTicsAhead)
			break;
		G_MakeTicCmd(&LocalCmd(BuildTicCount));
		if (BuildTicCount % TicRepeatFactor == 0)
			BotController.RunTic((BuildTicCount / TicRepeatFactor) % TicRingSize);
		++BuildTicCount;
		++built;
		D_CloseLocalTic();
	}
	return built;
}

// ---- Sending -------------------------------------------------------------

// The player whose commands a node's packets carry first. Node 0 is this
// machine, whose player is the console player; only a network game has
// others.
int PlayerOfNode(int node) { return node == 0 ? G_ConsolePlayerNumber : 0; }

// Writes the packet for a node into the interface block and returns its
// length, or 0 when the node needs none.
int WritePacket(int node, bool newTics)
{
	const int lowtic = BuildTicCount / TicRepeatFactor;
	const int first = NodeSendFrom[node];
	const int count = lowtic - first;
	if (count > TicRingSize)
		I_RaiseError("NetUpdate: Node %d missed too many tics", node);
	const int extraTics = NetBlock.ExtraTicFlag ? 1 : 0;
	NodeSendFrom[node] = lowtic - extraTics > 0 ? lowtic - extraTics : 0;

	if (count == 0 && !newTics && !NodeWantsResend[node] && NodeHeardFrom[node])
		return 0;

	FByteWriter stream(NetBlock.Bytes, sizeof(NetBlock.Bytes));
	uint8_t flags = count < 3 ? uint8_t(count) : NPF_TicCount;
	if (NodeWantsResend[node])
		flags |= NPF_Retransmit;
	D_WriteByte(stream, flags);
	D_WriteByte(stream, uint8_t(first));
	if (flags & NPF_Retransmit)
		D_WriteByte(stream, uint8_t(NodeNextTic[node]));
	if (count >= 3)
		D_WriteByte(stream, uint8_t(count - 3));

	for (int tic = first; tic < lowtic; ++tic)
	{
		const FTicCmd &cmd = LocalCmd(tic * TicRepeatFactor);
		D_WriteWord(stream, int16_t(cmd.Consistency));
		size_t netCmdLength = 0;
		const uint8_t *netCmds = D_GetNetCmdSlot(tic % TicRingSize, &netCmdLength);
		D_RequireRoom(stream, netCmdLength);
		if (netCmdLength > 0)
			memcpy(stream.Pos, netCmds, netCmdLength);
		stream.Pos += netCmdLength;
		const FUserCmd *basis = tic > 0 ? &LocalCmd((tic - 1) * TicRepeatFactor).UserCmd : nullptr;
		D_WriteUserCmdItem(cmd.UserCmd, basis, stream);
	}
	return int(stream.Pos - NetBlock.Bytes);
}

void SendPackets(bool newTics)
{
	if (!NodeInGame[0])
		return;
	const int length = WritePacket(0, newTics);
	if (length > 0)
		D_SendPacket(0, length);
}

// ---- Receiving -----------------------------------------------------------

// The length a packet's header and tic data imply; -1 when they run past
// what the interface block can hold.
int ImpliedLength(const FPacketHeader &header)
{
	const int minimum = int(header.Length) + MinTicBytes * header.TicCount * header.PlayerCount;
	if (minimum > NetBlock.Length)
		return minimum;
	// The walk may run past the packet into the rest of the block, which
	// tells how long the packet should have been.
	FByteReader stream(NetBlock.Bytes + header.Length, sizeof(NetBlock.Bytes) - header.Length);
	try
	{
		for (int player = 0; player < header.PlayerCount; ++player)
			D_SkipTicData(stream, header.TicCount);
	}
	catch (const CRecoverableError &)
	{
		return -1;
	}
	return int(stream.Pos - NetBlock.Bytes);
}

bool HasRightLength()
{
	FPacketHeader header;
	// A header that cannot be read implies no length at all.
	int implied = -1;
	if (ParseHeader(NetBlock.Bytes, size_t(NetBlock.Length), header))
	{
		if (IsSpecialPacket(header.Flags))
			return true;
		implied = ImpliedLength(header);
		if (implied == NetBlock.Length)
			return true;
	}
	DebugLine("---bad packet length %i (calculated %i)\n", int(NetBlock.Length), implied);
	return false;
}

// Takes the next waiting packet into the interface block.
bool TakePacket()
{
	if (LoopbackLength > 0)
	{
		memcpy(NetBlock.Bytes, LoopbackBytes, size_t(LoopbackLength));
		NetBlock.Length = int16_t(LoopbackLength);
		NetBlock.PeerNode = 0;
		LoopbackLength = 0;
		return true;
	}
	// Other nodes' datagrams come through the network driver, which a game
	// of one machine does not start.
	return false;
}

void ReadPlayerTics(FByteReader &stream, int player, int first, int from, int end)
{
	if (from > first)
		D_SkipTicData(stream, from - first);
	for (int tic = from; tic < end; ++tic)
		D_ReadTicData(stream, player, tic);
}

void HandleTicPacket(int node)
{
	// The header was checked when the packet was received.
	FPacketHeader header;
	ParseHeader(NetBlock.Bytes, size_t(NetBlock.Length), header);
	header.Players[0] = uint8_t(PlayerOfNode(node));

	const int reference = TicNumberReference();
	const int first = D_ExpandTicByte(uint8_t(header.TicByte), reference);
	const int end = first + header.TicCount;
	const int known = NodeNextTic[node];

	bool outOfOrder = false;
	bool missed = false;
	if (end < known)
		outOfOrder = true;
	else if (first > known)
	{
		missed = true;
		NodeWantsResend[node] = true;
	}
	else if (end > known)
	{
		NodeWantsResend[node] = false;
		FByteReader stream(NetBlock.Bytes + header.Length, size_t(NetBlock.Length) - header.Length);
		for (int i = 0; i < header.PlayerCount; ++i)
			ReadPlayerTics(stream, header.Players[i], first, known, end);
		NodeNextTic[node] = end;
	}

	if (NetDebugFile == nullptr)
		return;
	DebugPacket(" get", node, NetBlock.Bytes, NetBlock.Length);
	if (header.TicCount > 0)
	{
		const int player = header.Players[0];
		DebugPrint(" <<%4x>>", ReceivedTicCmds[player][NodeNextTic[node] % TicRingSize].Consistency);
	}
	DebugEndLine("\n");
	if (outOfOrder)
		DebugLine("out of order packet (%i + %i)\n", first, header.TicCount);
	if (missed)
		DebugLine("missed tics from %i (%i to %i)\n", node, known, first - 1);
}

void GetPackets()
{
	while (D_ReceivePacket())
	{
		const int node = NetBlock.PeerNode;
		const uint8_t flags = NetBlock.Bytes[0];
		// Set-up packets belong to the game set-up, which answers them itself.
		if (flags & NPF_Setup)
			continue;
		NodeHeardFrom[node] = true;
		const int player = PlayerOfNode(node);
		PrevReceiveTime[player] = LastReceiveTime[player];
		LastReceiveTime[player] = I_GetMilliseconds();
		// Only a network game has nodes that can leave.
		if (flags & NPF_Exit)
			continue;
		HandleTicPacket(node);
	}
}

int LowestNextTic()
{
	int lowest = INT_MAX;
	for (int node = 0; node < MAXNETNODES; ++node)
	{
		if (NodeInGame[node] && NodeNextTic[node] < lowest)
			lowest = NodeNextTic[node];
	}
	return lowest;
}

void RunOneTic(int64_t lowtic)
{
	if (lowtic * TicRepeatFactor < GameTicCount)
		I_RaiseError("gametic>lowtic");
	if (TitleAdvancePending)
		D_AdvanceTitlePage();
	DebugLine("run tic %d\n", GameTicCount);
	DObject::ResetDestroyStats();
	C_TickConsole();
	M_TickMenu();
	I_GetTimeTics(true);
	G_RunGameTic();
	DObject::DestroyPendingObjects();
	++GameTicCount;
	NetUpdate();
}

} // namespace

int D_ExpandTicByte(uint8_t value, int reference)
{
	const int delta = int(value) - (reference & 0xff);
	const int expanded = (reference & ~0xff) | value;
	if (delta > 64)
		return expanded - 256;
	if (delta < -64)
		return expanded + 256;
	return expanded;
}

void D_CloseLocalTic()
{
	const int factor = TicRepeatFactor;
	if (factor <= 1)
	{
		D_BeginNetCmdTic();
		return;
	}
	const int intoGroup = BuildTicCount % factor;
	const int groupStart = BuildTicCount - (intoGroup == 0 ? factor : intoGroup);
	// The group's first command is the one that travels: every button held in
	// any of its game tics must reach it, the group's last included.
	for (int tic = BuildTicCount - 1; tic > groupStart; --tic)
		LocalCmd(tic - 1).UserCmd.ButtonBits |= LocalCmd(tic).UserCmd.ButtonBits;
	if (intoGroup != 0)
		return;
	AverageGroupMovement(groupStart, factor);
	D_BeginNetCmdTic();
}

void D_SaveBotViews()
{
	for (int player = 0; player < MAXPLAYERS; ++player)
	{
		if (!IsBotWithBody(player))
			continue;
		G_Players[player].BotSavedAngle = G_Players[player].Body->Angle;
		G_Players[player].BotSavedPitch = angle_t(G_Players[player].Body->Pitch);
	}
}

void D_RestoreBotViews()
{
	for (int player = 0; player < MAXPLAYERS; ++player)
	{
		if (!IsBotWithBody(player))
			continue;
		G_Players[player].Body->Angle = G_Players[player].BotSavedAngle;
		G_Players[player].Body->Pitch = int32_t(G_Players[player].BotSavedPitch);
	}
}

void NetUpdate()
{
	if (TicRepeatFactor == 0)
		return;
	const int now = I_GetTimeTics(false);
	int newTics = now - NetLayerTime;
	NetLayerTime = now;
	if (newTics > 0)
	{
		if (newTics < SkipTicsPending)
		{
			SkipTicsPending -= newTics;
			newTics = 0;
		}
		else
		{
			newTics -= SkipTicsPending;
			SkipTicsPending = 0;
		}

		D_SaveBotViews();
		AdvanceBotViews();
		const int built = BuildLocalTics(newTics);
		D_RestoreBotViews();
		if (SingleTicMode)
			return;
		SendPackets(built > 0);
	}
	GetPackets();
}

void D_SendPacket(int node, int length)
{
	if (node == 0)
	{
		memcpy(LoopbackBytes, NetBlock.Bytes, size_t(length));
		LoopbackLength = length;
		DebugSentPacket(node, length);
		return;
	}
	if (G_DemoPlayback)
		return;
	if (!G_NetworkGame)
		I_RaiseError("Tried to transmit to another node");
}

bool D_ReceivePacket()
{
	while (TakePacket())
	{
		if (HasRightLength())
			return true;
	}
	NetBlock.PeerNode = -1;
	return false;
}

void D_ReadTicData(FByteReader &stream, int player, int tic)
{
	const int slot = tic % TicRingSize;
	FTicCmd &cmd = ReceivedTicCmds[player][slot];
	cmd.Consistency = uint16_t(D_ReadWord(stream));

	const uint8_t *netCmds = stream.Pos;
	for (;;)
	{
		D_RequireBytes(stream, 1);
		if (*stream.Pos == NCMD_USERCMD || *stream.Pos == NCMD_EMPTYUSERCMD)
			break;
		D_SkipNetCommand(D_ReadByte(stream), stream);
	}
	ReceivedNetCmds[player][slot].Store(netCmds, uint32_t(stream.Pos - netCmds));

	const FUserCmd *basis = tic > 0 ? &ReceivedTicCmds[player][(tic - 1) % TicRingSize].UserCmd : nullptr;
	if (D_ReadByte(stream) == NCMD_USERCMD)
	{
		D_DecodeUserCmd(cmd.UserCmd, basis, stream);
		return;
	}
	cmd.UserCmd = basis != nullptr ? *basis : FUserCmd{};
}

void TryRunTics()
{
	if (TicRepeatFactor == 0)
		return;
	const bool waitForTic = cl_capfps || NoViewInterpolation;
	RunEntryTime = waitForTic ? I_WaitForTicTime(PrevRunEntryTime) : I_GetTimeTics(false);
	const int realTics = RunEntryTime - PrevRunEntryTime;
	PrevRunEntryTime = RunEntryTime;

	NetUpdate();
	int64_t lowtic = LowestNextTic();
	const int64_t avail = lowtic - GameTicCount / TicRepeatFactor;

	int64_t counts;
	if (realTics < avail - 1)
		counts = realTics + 1;
	else if (realTics <= avail)
		counts = realTics;
	else
		counts = avail;
	if (counts == 0 && !waitForTic)
		return;
	if (counts <= 0)
		counts = 1;
	DebugLine("=======real: %i  avail: %i  game: %i\n", realTics, int(avail), int(counts));

	while (lowtic * TicRepeatFactor < GameTicCount + counts)
	{
		NetUpdate();
		lowtic = LowestNextTic();
		if (lowtic * TicRepeatFactor < GameTicCount)
			I_RaiseError("TryRunTics: lowtic < gametic");
		// Keep the console and the menus alive while the commands are late.
		if (I_GetTimeTics(false) - RunEntryTime > 10)
		{
			C_TickConsole();
			M_TickMenu();
			return;
		}
	}

	for (int64_t i = 0; i < counts; ++i)
		RunOneTic(lowtic);
}

void D_ClearNetTables()
{
	memset(LocalTicCmds, 0, sizeof(LocalTicCmds));
	memset(ReceivedTicCmds, 0, sizeof(ReceivedTicCmds));
	memset(ConsistencyValues, 0, sizeof(ConsistencyValues));
	memset(NodeNextTic, 0, sizeof(NodeNextTic));
	memset(NodeWantsResend, 0, sizeof(NodeWantsResend));
	memset(NodeSendFrom, 0, sizeof(NodeSendFrom));
	memset(NodeInGame, 0, sizeof(NodeInGame));
	memset(NodeHeardFrom, 0, sizeof(NodeHeardFrom));
	memset(LastReceiveTime, 0, sizeof(LastReceiveTime));
	memset(PrevReceiveTime, 0, sizeof(PrevReceiveTime));
	LoopbackLength = 0;
	NodeInGame[0] = true;
	PrevRunEntryTime = RunEntryTime;
	BuildTicCount = 0;
	GameTicCount = 0;
}
