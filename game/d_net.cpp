// The lock-step tic exchange: local input becomes tic commands, which travel
// to every node in game packets, and game tics run only when every player's
// command for the tic is present.
//
// A game of one machine takes the same road: its only node is node 0, whose
// packets come straight back through the loop-back slot, so the packet format,
// the length check and the ring bookkeeping are exercised in every game.
//
// Packets from other machines are outside input: a node may speak only for
// its own player unless it is the arbitrator, every count and tic number in a
// header is checked against what this machine knows, and a packet is written
// only as far as whole tics fit the datagram.
#include "game/d_net.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/dobject.h"
#include "game/d_bytestream.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/d_netcmd.h"
#include "game/d_netgame.h"
#include "game/d_netpacket.h"
#include "game/d_title.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_ticbuild.h"
#include "platform/i_error.h"
#include "platform/i_input.h"
#include "platform/i_system.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "scripting/p_script.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

// Waiting for each tic boundary keeps the frame rate at the tic rate.
CVAR(Bool, cl_capfps, false, CVF_Saved)

FNetworkState Net;

void (*D_NetDriverCommand)() = I_PerformNetCommand;

namespace
{

// Local commands are never built further ahead of the game than this many
// tic numbers.
constexpr int MaxTicsAhead = 16;
// Packets a node must send before it may ask for another resend.
constexpr int ResendHoldPackets = 10;

// The player whose commands a node's packets carry first. Node 0 is this
// machine, whose player is always the console player.
int NodePlayer(int node) { return node == 0 ? Game.ConsolePlayerNumber : Net.PlayerOfNode[node]; }

bool IsArbitrator() { return Game.ConsolePlayerNumber == Net.ArbitratorPlayer; }

// In packet-server mode the arbitrator's packets to other nodes carry its
// lowest acknowledged tic after the tic byte.
bool HasArbitratorByte(int node, bool sending)
{
	if (Net.NetworkMode != NET_PacketServer || node == 0)
		return false;
	return sending ? IsArbitrator() : NodePlayer(node) == Net.ArbitratorPlayer;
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

int TicNumberReference() { return Net.TicRepeatFactor > 0 ? Net.BuildTicCount / Net.TicRepeatFactor : Net.BuildTicCount; }

// The start of a packet line, up to and including its bytes; the caller ends
// the line. verb is "send" or " get".
void DebugPacket(const char *verb, int node, const uint8_t *bytes, int length, bool arbitratorByte)
{
	FPacketHeader header;
	if (length > 0 && D_ParsePacketHeader(bytes, size_t(length), arbitratorByte, header) &&
		!D_IsSpecialPacket(header.Flags))
	{
		const int reference = TicNumberReference();
		const int resend = header.ResendTicByte >= 0 ? D_ExpandTicByte(uint8_t(header.ResendTicByte), reference) : -1;
		DebugPrint("%i/%i %s %i = (%i + %i, R %i) [%3i]", Net.GameTicCount, Net.BuildTicCount, verb, node,
			D_ExpandTicByte(uint8_t(header.TicByte), reference), header.TicCount, resend, length);
		for (int i = 0; i < length; ++i)
			DebugPrint("%c%2x", size_t(i) == header.Length ? '|' : ' ', bytes[i]);
		return;
	}
	const char *kind = length > 0 && (bytes[0] & NPF_Exit) ? "EXIT" : "SETUP";
	DebugPrint("%i/%i %s %i = %s [%3i]", Net.GameTicCount, Net.BuildTicCount, verb, node, kind, length);
	for (int i = 0; i < length; ++i)
		DebugPrint(" %2x", bytes[i]);
}

void DebugSentPacket(int node, int length)
{
	if (NetDebugFile == nullptr)
		return;
	DebugPacket("send", node, NetBlock.Bytes, length, HasArbitratorByte(node, true));
	DebugPrint(" [[ ");
	for (int i = 0; i < NetBlock.Nodes && i < MAXNETNODES; ++i)
	{
		if (Net.NodeInGame[i])
			DebugPrint("%d ", Net.NodeNextTic[i]);
		else
			DebugPrint("--- ");
	}
	DebugEndLine("]]\n");
}

// ---- Building ------------------------------------------------------------

FTicCmd &LocalCmd(int buildTic) { return Net.LocalTicCmds[buildTic % LocalTicRingSize]; }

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
	return G_PlayerInGame[player] && G_Players[player].botDriven && G_Players[player].body != nullptr;
}

// Bots think about the view their not yet run commands will give them.
void AdvanceBotViews()
{
	const int factor = Net.TicRepeatFactor;
	for (int player = 0; player < MAXPLAYERS; ++player)
	{
		if (!IsBotWithBody(player))
			continue;
		APlayerPawn *body = G_Players[player].body;
		uint32_t angle = body->Angle;
		uint32_t pitch = uint32_t(body->Pitch);
		for (int tic = Net.GameTicCount / factor; tic < Net.BuildTicCount / factor; ++tic)
		{
			const FUserCmd &cmd = Net.ReceivedTicCmds[player][tic % TicRingSize].UserCmd;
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
		if ((Net.BuildTicCount - Net.GameTicCount) / Net.TicRepeatFactor > MaxTicsAhead)
			break;
		G_MakeTicCmd(&LocalCmd(Net.BuildTicCount));
		if (Net.BuildTicCount % Net.TicRepeatFactor == 0)
			BotController.RunTic((Net.BuildTicCount / Net.TicRepeatFactor) % TicRingSize);
		++Net.BuildTicCount;
		++built;
		D_CloseLocalTic();
	}
	return built;
}

// ---- Sending -------------------------------------------------------------

// The players whose commands go to a node, the sender's own first. Other
// players' commands travel only between machines: node 0 already has them.
int CarriedPlayers(int node, uint8_t *players)
{
	int count = 0;
	players[count++] = uint8_t(Game.ConsolePlayerNumber);
	if (node == 0 || !IsArbitrator())
		return count;
	const int receiver = NodePlayer(node);
	for (int player = 0; player < MAXPLAYERS; ++player)
	{
		if (player == Game.ConsolePlayerNumber || !G_PlayerInGame[player])
			continue;
		const bool carried = Net.NetworkMode == NET_PacketServer ? player != receiver : G_Players[player].botDriven;
		if (carried)
			players[count++] = uint8_t(player);
	}
	return count;
}

struct FTicSource
{
	uint16_t Consistency = 0;
	const uint8_t *NetCmds = nullptr;
	size_t NetCmdLength = 0;
	const FUserCmd *Cmd = nullptr;
	const FUserCmd *Basis = nullptr;
};

// Where one tic of one carried player comes from: the local ring for this
// machine's player, the received ring for the players it relays.
FTicSource TicSource(int player, int tic)
{
	FTicSource source;
	if (player == Game.ConsolePlayerNumber)
	{
		const FTicCmd &cmd = LocalCmd(tic * Net.TicRepeatFactor);
		source.Consistency = cmd.Consistency;
		source.NetCmds = D_GetNetCmdSlot(tic % TicRingSize, &source.NetCmdLength);
		source.Cmd = &cmd.UserCmd;
		source.Basis = tic > 0 ? &LocalCmd((tic - 1) * Net.TicRepeatFactor).UserCmd : nullptr;
		return source;
	}
	const FTicCmd &cmd = Net.ReceivedTicCmds[player][tic % TicRingSize];
	source.Cmd = &cmd.UserCmd;
	source.Basis = tic > 0 ? &Net.ReceivedTicCmds[player][(tic - 1) % TicRingSize].UserCmd : nullptr;
	// Bots think on every node alike: nothing of theirs but movement travels.
	if (G_Players[player].botDriven)
		return source;
	source.Consistency = cmd.Consistency;
	uint32_t length = 0;
	source.NetCmds = ReceivedNetCmds[player][tic % TicRingSize].Read(&length);
	source.NetCmdLength = length;
	return source;
}

void WriteTic(FByteWriter &stream, const FTicSource &source)
{
	D_WriteWord(stream, int16_t(source.Consistency));
	D_RequireRoom(stream, source.NetCmdLength);
	if (source.NetCmdLength > 0)
		memcpy(stream.Pos, source.NetCmds, source.NetCmdLength);
	stream.Pos += source.NetCmdLength;
	D_WriteUserCmdItem(*source.Cmd, source.Basis, stream);
}

// The bytes one tic of one player takes in a packet.
size_t TicBytes(const FTicSource &source)
{
	uint8_t item[64];
	FByteWriter stream(item, sizeof(item));
	return 2 + source.NetCmdLength + D_WriteUserCmdItem(*source.Cmd, source.Basis, stream);
}

// How many of count tics from first fit one packet with the header.
int TicsThatFit(FPacketHeader header, const uint8_t *players, int playerCount, int first, int count)
{
	size_t data = 0;
	for (int n = 0; n < count; ++n)
	{
		for (int i = 0; i < playerCount; ++i)
			data += TicBytes(TicSource(players[i], first + n));
		header.TicCount = n + 1;
		if (D_PacketHeaderLength(header) + data > size_t(MaxNetPacketBytes))
			return n;
	}
	return count;
}

void SendToNode(int node, bool newTics, const uint8_t *quitters, int quitterCount)
{
	const bool needsPacket =
		newTics || Net.NodeResendHold[node] > 0 || Net.NodeWantsResend[node] || !Net.NodeHeardFrom[node];
	if (!needsPacket)
		return;

	FPacketHeader header;
	int lowtic = Net.BuildTicCount / Net.TicRepeatFactor;
	if (HasArbitratorByte(node, true))
	{
		for (int other = 1; other < MAXNETNODES; ++other)
		{
			if (other != node && Net.NodeInGame[other] && Net.NodeNextTic[other] < lowtic)
				lowtic = Net.NodeNextTic[other];
		}
		header.ArbitratorTicByte = lowtic & 0xff;
	}
	const int first = Net.NodeSendFrom[node];
	int count = lowtic - first;
	if (count > TicRingSize)
		I_RaiseError("NetUpdate: Node %d missed too many tics", node);
	// A resend request may name a tic the relayed players have not reached.
	if (count < 0)
		count = 0;

	if (count == 0 && !newTics && !Net.NodeWantsResend[node] && Net.NodeHeardFrom[node])
		return;

	uint8_t players[MAXPLAYERS];
	const int playerCount = CarriedPlayers(node, players);
	header.TicByte = first & 0xff;
	if (Net.NodeWantsResend[node])
		header.ResendTicByte = Net.NodeNextTic[node] & 0xff;
	if (node != 0)
	{
		header.QuitterCount = quitterCount;
		memcpy(header.Quitters, quitters, size_t(quitterCount));
		header.PlayerCount = playerCount;
		memcpy(header.Players, players, size_t(playerCount));
	}
	// Whole tics only: the rest goes in the next packet.
	const int sent = TicsThatFit(header, players, header.PlayerCount, first, count);
	header.TicCount = sent;
	const int extraTics = NetBlock.ExtraTicFlag ? 1 : 0;
	const int next = sent == count ? lowtic - extraTics : first + sent;
	Net.NodeSendFrom[node] = next > 0 ? next : 0;

	FByteWriter stream(NetBlock.Bytes, sizeof(NetBlock.Bytes));
	D_WritePacketHeader(stream, header);
	for (int i = 0; i < header.PlayerCount; ++i)
	{
		for (int tic = first; tic < first + sent; ++tic)
			WriteTic(stream, TicSource(players[i], tic));
	}
	D_SendPacket(node, int(stream.Pos - NetBlock.Bytes));
}

int PlayersInGame()
{
	int count = 0;
	for (int player = 0; player < MAXPLAYERS; ++player)
		count += G_PlayerInGame[player] ? 1 : 0;
	return count;
}

void SendPackets(bool newTics)
{
	// The packet-server arbitrator tells the others who left; alone, it has
	// nobody to tell.
	uint8_t quitters[MAXPLAYERS];
	int quitterCount = 0;
	int quitterNodes[MAXNETNODES];
	if (Net.NetworkMode == NET_PacketServer && IsArbitrator())
	{
		for (int node = 1; node < MAXNETNODES; ++node)
		{
			if (!Net.NodeJustLeft[node])
				continue;
			quitterNodes[quitterCount] = node;
			quitters[quitterCount++] = uint8_t(Net.PlayerOfNode[node]);
		}
		if (quitterCount > 0 && PlayersInGame() <= 1)
		{
			for (int i = 0; i < quitterCount; ++i)
				D_RemoveNetPlayer(quitterNodes[i], quitters[i]);
			quitterCount = 0;
		}
	}

	const int arbitratorNode = Net.NodeOfPlayer[Net.ArbitratorPlayer];
	for (int node = 0; node < NetBlock.Nodes && node < MAXNETNODES; ++node)
	{
		if (!Net.NodeInGame[node])
			continue;
		if (Net.NetworkMode == NET_PacketServer && !IsArbitrator() && node != 0 && node != arbitratorNode)
			continue;
		SendToNode(node, newTics, quitters, quitterCount);
	}
	for (int i = 0; i < quitterCount; ++i)
		D_RemoveNetPlayer(quitterNodes[i], quitters[i]);
}

// ---- Receiving -----------------------------------------------------------

bool HasRightLength()
{
	const int node = NetBlock.PeerNode;
	FPacketHeader header;
	// A header that cannot be read implies no length at all.
	int implied = -1;
	const bool whole = NetBlock.Length > 0 && NetBlock.Length <= MaxNetPacketBytes;
	if (whole && D_ParsePacketHeader(NetBlock.Bytes, size_t(NetBlock.Length), HasArbitratorByte(node, false), header))
	{
		if (D_IsSpecialPacket(header.Flags))
			return true;
		implied = D_ImpliedPacketLength(NetBlock.Bytes, size_t(NetBlock.Length), header);
		if (implied == NetBlock.Length)
			return true;
	}
	DebugLine("---bad packet length %i (calculated %i)\n", int(NetBlock.Length), implied);
	return false;
}

// Takes the next waiting packet into the interface block.
bool TakePacket()
{
	if (Net.LoopbackLength > 0)
	{
		memcpy(NetBlock.Bytes, Net.LoopbackBytes, size_t(Net.LoopbackLength));
		NetBlock.Length = int16_t(Net.LoopbackLength);
		NetBlock.PeerNode = 0;
		Net.LoopbackLength = 0;
		return true;
	}
	if (!Game.NetworkGame || Game.DemoPlayback)
		return false;
	for (;;)
	{
		NetBlock.Request = 2;
		NetBlock.PeerNode = -1;
		D_NetDriverCommand();
		if (NetBlock.PeerNode < 0)
			return false;
		// Node 0 is this machine: no datagram comes from it.
		if (NetBlock.PeerNode > 0 && NetBlock.PeerNode < MAXNETNODES)
			return true;
	}
}

void ReadPlayerTics(FByteReader &stream, int player, int first, int from, int end)
{
	if (from > first)
		D_SkipTicData(stream, from - first);
	for (int tic = from; tic < end; ++tic)
		D_ReadTicData(stream, player, tic);
}

// Only the arbitrator speaks for other players, and only for players in the
// game that are neither the receiver nor itself; quitters come only from the
// packet-server arbitrator. Anything else is a forgery and drops the packet.
bool HeaderAllowed(int sender, const FPacketHeader &header)
{
	const bool fromArbitrator = sender == Net.ArbitratorPlayer;
	const uint32_t own = (1u << sender) | (1u << Game.ConsolePlayerNumber);
	uint32_t seen = own;
	for (int i = 0; i < header.QuitterCount; ++i)
	{
		const int quitter = header.Quitters[i];
		if (!fromArbitrator || Net.NetworkMode != NET_PacketServer || (seen & (1u << quitter)))
			return false;
		// A node whose exit reached this machine too is only marked so far.
		const int owner = Net.NodeOfPlayer[quitter];
		const bool marked = owner > 0 && owner < MAXNETNODES && Net.NodeJustLeft[owner];
		if (!G_PlayerInGame[quitter] && !marked)
			return false;
		seen |= 1u << quitter;
	}
	seen = own;
	for (int i = 1; i < header.PlayerCount; ++i)
	{
		const int player = header.Players[i];
		if (!fromArbitrator || (seen & (1u << player)) || !G_PlayerInGame[player])
			return false;
		// Peer-to-peer arbitrators relay their bots only; a packet server
		// relays the other machines' players, and bots stay peer-to-peer.
		if (G_Players[player].botDriven != (Net.NetworkMode == NET_PeerToPeer))
			return false;
		seen |= 1u << player;
	}
	return true;
}

// The node whose next missing tic a carried player's tics advance.
int NodeOfCarried(int node, const FPacketHeader &header, int index)
{
	const int player = header.Players[index];
	if (index == 0 || G_Players[player].botDriven)
		return node;
	const int owner = Net.NodeOfPlayer[player];
	return owner >= 0 && owner < MAXNETNODES ? owner : node;
}

void HandleResendRequest(int node, const FPacketHeader &header)
{
	if (header.ResendTicByte >= 0 && Net.NodeResendHold[node] <= 0)
	{
		const int reference = TicNumberReference();
		const int resend = D_ExpandTicByte(uint8_t(header.ResendTicByte), reference);
		// Tics older than the rings hold cannot be sent again.
		if (resend >= 0 && resend <= reference && resend >= reference - TicRingSize)
		{
			Net.NodeSendFrom[node] = resend;
			Net.NodeResendHold[node] = ResendHoldPackets;
			DebugLine("retransmit from %i\n", resend);
		}
		return;
	}
	if (Net.NodeResendHold[node] > 0)
		--Net.NodeResendHold[node];
}

void HandleTicPacket(int node)
{
	const bool arbitratorByte = HasArbitratorByte(node, false);
	// The header was checked when the packet was received.
	FPacketHeader header;
	D_ParsePacketHeader(NetBlock.Bytes, size_t(NetBlock.Length), arbitratorByte, header);
	const int sender = NodePlayer(node);
	header.Players[0] = uint8_t(sender);
	if (node != 0 && !HeaderAllowed(sender, header))
		return;

	const int reference = TicNumberReference();
	if (arbitratorByte)
		Net.ArbitratorTic = D_ExpandTicByte(uint8_t(header.ArbitratorTicByte), reference);
	for (int i = 0; i < header.QuitterCount; ++i)
	{
		const int quitter = header.Quitters[i];
		// A relayed player may have no node this machine talks to.
		const int owner = Net.NodeOfPlayer[quitter];
		D_RemoveNetPlayer(owner > 0 && owner < MAXNETNODES ? owner : -1, quitter);
	}
	const int first = D_ExpandTicByte(uint8_t(header.TicByte), reference);
	const int end = first + header.TicCount;
	Net.NodeOfPlayer[sender] = node;
	HandleResendRequest(node, header);
	const int known = Net.NodeNextTic[node];

	bool outOfOrder = false;
	bool missed = false;
	if (end < known)
		outOfOrder = true;
	else if (first > known)
	{
		missed = true;
		Net.NodeWantsResend[node] = true;
	}
	else if (end > known)
	{
		Net.NodeWantsResend[node] = false;
		FByteReader stream(NetBlock.Bytes + header.Length, size_t(NetBlock.Length) - header.Length);
		for (int i = 0; i < header.PlayerCount; ++i)
		{
			const int owner = NodeOfCarried(node, header, i);
			const int from = std::clamp(Net.NodeNextTic[owner], first, end);
			ReadPlayerTics(stream, header.Players[i], first, from, end);
		}
		for (int i = 0; i < header.PlayerCount; ++i)
		{
			const int owner = NodeOfCarried(node, header, i);
			if (Net.NodeNextTic[owner] < end)
				Net.NodeNextTic[owner] = end;
		}
	}

	if (NetDebugFile == nullptr)
		return;
	DebugPacket(" get", node, NetBlock.Bytes, NetBlock.Length, arbitratorByte);
	if (header.TicCount > 0)
		DebugPrint(" <<%4x>>", Net.ReceivedTicCmds[sender][Net.NodeNextTic[node] % TicRingSize].Consistency);
	DebugEndLine("\n");
	if (outOfOrder)
		DebugLine("out of order packet (%i + %i)\n", first, header.TicCount);
	if (missed)
		DebugLine("missed tics from %i (%i to %i)\n", node, known, first - 1);
}

// The packet-server arbitrator leaves with the point each other player's
// node had reached; a new arbitrator carries on from there. Only a list of
// the right size with values near the current tic is taken.
void TakeOverSendPoints(const int *others, int otherCount)
{
	if (NetBlock.Length != 2 + 4 * otherCount)
		return;
	const int reference = TicNumberReference();
	int values[MAXPLAYERS];
	FByteReader stream(NetBlock.Bytes + 2, size_t(NetBlock.Length) - 2);
	for (int i = 0; i < otherCount; ++i)
	{
		values[i] = D_ReadLong(stream);
		if (values[i] < 0 || values[i] < reference - TicRingSize || values[i] > reference + TicRingSize)
			return;
	}
	for (int i = 0; i < otherCount; ++i)
	{
		const int owner = Net.NodeOfPlayer[others[i]];
		if (others[i] != Game.ConsolePlayerNumber && owner > 0 && owner < MAXNETNODES)
			Net.NodeSendFrom[owner] = values[i];
	}
}

void HandleExitPacket(int node)
{
	if (node == 0 || !Net.NodeInGame[node])
		return;
	const int player = NodePlayer(node);
	if (Net.NetworkMode == NET_PacketServer && player != Net.ArbitratorPlayer)
	{
		Net.NodeJustLeft[node] = true;
		Net.NodeInGame[node] = false;
		G_PlayerInGame[player] = false;
		return;
	}
	const bool packetServer = Net.NetworkMode == NET_PacketServer;
	int others[MAXPLAYERS];
	int otherCount = 0;
	for (int other = 0; other < MAXPLAYERS; ++other)
	{
		if (other != player && G_PlayerInGame[other])
			others[otherCount++] = other;
	}
	D_RemoveNetPlayer(node, player);
	if (packetServer)
		TakeOverSendPoints(others, otherCount);
}

void GetPackets()
{
	while (D_ReceivePacket())
	{
		const int node = NetBlock.PeerNode;
		const uint8_t flags = NetBlock.Bytes[0];
		// A late node still in the set-up learns that it is over.
		if (flags & NPF_Setup)
		{
			if (IsArbitrator() && node != 0)
			{
				NetBlock.Bytes[0] = NPF_Setup | NPF_TicCount;
				D_SendPacket(node, 1);
			}
			continue;
		}
		Net.NodeHeardFrom[node] = true;
		const int player = NodePlayer(node);
		Net.PrevReceiveTime[player] = Net.LastReceiveTime[player];
		Net.LastReceiveTime[player] = I_GetMilliseconds();
		if (flags & NPF_Exit)
		{
			HandleExitPacket(node);
			continue;
		}
		HandleTicPacket(node);
	}
}

// Lag detection: a node behind the arbitrator builds one more tic next time;
// one ahead of it in four frames running drops one.
void DetectLag()
{
	if (IsArbitrator() || Game.DemoPlayback)
		return;
	int arbitratorTic = Net.ArbitratorTic;
	if (Net.NetworkMode == NET_PeerToPeer)
	{
		const int owner = Net.NodeOfPlayer[Net.ArbitratorPlayer];
		arbitratorTic = owner >= 0 && owner < MAXNETNODES ? Net.NodeNextTic[owner] : Net.NodeNextTic[0];
	}
	if (Net.NodeNextTic[0] <= arbitratorTic)
	{
		--Net.NetLayerTime;
		DebugLine("-");
	}
	const bool ahead = Net.NetworkMode == NET_PacketServer ? Net.LagPrevLocalTic - arbitratorTic > 3 : arbitratorTic < Net.LagPrevLocalTic;
	Net.LagAhead[Net.LagFrame % 4] = ahead;
	++Net.LagFrame;
	if (Net.LagAhead[0] && Net.LagAhead[1] && Net.LagAhead[2] && Net.LagAhead[3])
	{
		Net.SkipTicsPending = 1;
		DebugLine("+");
	}
	Net.LagPrevLocalTic = Net.NodeNextTic[0];
}

int LowestNextTic()
{
	int lowest = INT_MAX;
	for (int node = 0; node < MAXNETNODES; ++node)
	{
		if (Net.NodeInGame[node] && Net.NodeNextTic[node] < lowest)
			lowest = Net.NodeNextTic[node];
	}
	return lowest;
}

void RunOneTic(int64_t lowtic)
{
	if (lowtic * Net.TicRepeatFactor < Net.GameTicCount)
		I_RaiseError("gametic>lowtic");
	if (TitleAdvancePending)
		D_AdvanceTitlePage();
	DebugLine("run tic %d\n", Net.GameTicCount);
	DObject::ResetDestroyStats();
	C_TickConsole();
	M_TickMenu();
	I_GetTimeTics(true);
	G_RunGameTic();
	DObject::DestroyPendingObjects();
	++Net.GameTicCount;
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
	const int factor = Net.TicRepeatFactor;
	if (factor <= 1)
	{
		D_BeginNetCmdTic();
		return;
	}
	const int intoGroup = Net.BuildTicCount % factor;
	const int groupStart = Net.BuildTicCount - (intoGroup == 0 ? factor : intoGroup);
	// The group's first command is the one that travels: every button held in
	// any of its game tics must reach it, the group's last included.
	for (int tic = Net.BuildTicCount - 1; tic > groupStart; --tic)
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
		G_Players[player].botViewAngle = G_Players[player].body->Angle;
		G_Players[player].botViewPitch = angle_t(G_Players[player].body->Pitch);
	}
}

void D_RestoreBotViews()
{
	for (int player = 0; player < MAXPLAYERS; ++player)
	{
		if (!IsBotWithBody(player))
			continue;
		G_Players[player].body->Angle = G_Players[player].botViewAngle;
		G_Players[player].body->Pitch = int32_t(G_Players[player].botViewPitch);
	}
}

void NetUpdate()
{
	if (Net.TicRepeatFactor == 0)
		return;
	const int now = I_GetTimeTics(false);
	int newTics = now - Net.NetLayerTime;
	Net.NetLayerTime = now;
	if (newTics > 0)
	{
		if (newTics < Net.SkipTicsPending)
		{
			Net.SkipTicsPending -= newTics;
			newTics = 0;
		}
		else
		{
			newTics -= Net.SkipTicsPending;
			Net.SkipTicsPending = 0;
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
		memcpy(Net.LoopbackBytes, NetBlock.Bytes, size_t(length));
		Net.LoopbackLength = length;
		DebugSentPacket(node, length);
		return;
	}
	if (Game.DemoPlayback)
		return;
	if (!Game.NetworkGame)
		I_RaiseError("Tried to transmit to another node");
	NetBlock.Request = 1;
	NetBlock.PeerNode = int16_t(node);
	NetBlock.Length = int16_t(length);
	DebugSentPacket(node, length);
	D_NetDriverCommand();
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
	FTicCmd &cmd = Net.ReceivedTicCmds[player][slot];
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

	const FUserCmd *basis = tic > 0 ? &Net.ReceivedTicCmds[player][(tic - 1) % TicRingSize].UserCmd : nullptr;
	if (D_ReadByte(stream) == NCMD_USERCMD)
	{
		D_DecodeUserCmd(cmd.UserCmd, basis, stream);
		return;
	}
	cmd.UserCmd = basis != nullptr ? *basis : FUserCmd{};
}

void TryRunTics()
{
	if (Net.TicRepeatFactor == 0)
		return;
	const bool waitForTic = cl_capfps || NoViewInterpolation;
	Net.RunEntryTime = waitForTic ? I_WaitForTicTime(Net.PrevRunEntryTime) : I_GetTimeTics(false);
	const int realTics = Net.RunEntryTime - Net.PrevRunEntryTime;
	Net.PrevRunEntryTime = Net.RunEntryTime;

	NetUpdate();
	int64_t lowtic = LowestNextTic();
	const int64_t avail = lowtic - Net.GameTicCount / Net.TicRepeatFactor;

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
	DetectLag();

	while (lowtic * Net.TicRepeatFactor < Net.GameTicCount + counts)
	{
		NetUpdate();
		lowtic = LowestNextTic();
		if (lowtic * Net.TicRepeatFactor < Net.GameTicCount)
			I_RaiseError("TryRunTics: lowtic < gametic");
		// Keep the console and the menus alive while the commands are late.
		if (I_GetTimeTics(false) - Net.RunEntryTime > 10)
		{
			C_TickConsole();
			M_TickMenu();
			return;
		}
	}

	for (int64_t i = 0; i < counts; ++i)
		RunOneTic(lowtic);
}

void FNetworkState::ClearTables()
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
	memset(NodeJustLeft, 0, sizeof(NodeJustLeft));
	memset(NodeResendHold, 0, sizeof(NodeResendHold));
	memset(LagAhead, 0, sizeof(LagAhead));
	ArbitratorTic = 0;
	LagPrevLocalTic = 0;
	LagFrame = 0;
	LoopbackLength = 0;
	NodeInGame[0] = true;
	PrevRunEntryTime = RunEntryTime;
	BuildTicCount = 0;
	GameTicCount = 0;
}


void D_RemoveNetPlayer(int node, int player)
{
	if (player < 0 || player >= MAXPLAYERS)
		return;
	bool higherInGame = false;
	for (int other = node + 1; other < MAXNETNODES; ++other)
		higherInGame = higherInGame || Net.NodeInGame[other];
	if (!higherInGame && node >= 0 && node < MAXNETNODES)
		NetBlock.Nodes = int16_t(node);
	WipingPlayerMask &= uint8_t(~(1u << player));
	if (node >= 0 && node < MAXNETNODES)
	{
		Net.NodeJustLeft[node] = false;
		Net.NodeInGame[node] = false;
	}
	G_PlayerInGame[player] = false;

	FPlayer &gone = G_Players[player];
	if (deathmatch)
		C_Print("%s left the game with %d frags\n", gone.playerInfo.Name, int(gone.fragScore));
	else
		C_Print("%s left the game\n", gone.playerInfo.Name);
	FPlayer &viewer = G_Players[Game.ConsolePlayerNumber];
	if (gone.body != nullptr && viewer.viewTarget == gone.body)
	{
		viewer.viewTarget = viewer.body;
		if (StatusBar != nullptr)
			StatusBar->FollowPlayer(&viewer);
	}
	if (APlayerPawn *body = gone.body)
	{
		P_TerminateScriptsOfActivator(body);
		P_ParticleBurst(body);
		body->playerrecord = nullptr;
		gone.body = nullptr;
		body->Destroy();
	}
	P_StartScriptsOfType(SCRIPT_Disconnect, nullptr, player, 0, 0);

	if (player == Net.ArbitratorPlayer)
	{
		BotController.RemoveAllBots(true);
		C_Print("Removed all bots\n");
		for (int next = 0; next < MAXPLAYERS; ++next)
		{
			if (!G_PlayerInGame[next] || G_Players[next].botDriven)
				continue;
			Net.ArbitratorPlayer = next;
			C_Print("%s is the new arbitrator\n", G_Players[next].playerInfo.Name);
			if (Net.NetworkMode == NET_PacketServer && next == Game.ConsolePlayerNumber)
				DebugLine("I am the new master!\n");
			else if (Net.NetworkMode == NET_PacketServer)
				DebugLine("Node %d is the new master!\n", Net.NodeOfPlayer[next]);
			break;
		}
	}
	if (DemoRecording)
		G_EndDemo();
}

namespace
{

void ListPings(FCommandArgs &, AActor *, int)
{
	for (int player = 0; player < MAXPLAYERS; ++player)
	{
		if (!G_PlayerInGame[player])
			continue;
		C_Print("% 4d %s\n", int(Net.LastReceiveTime[player] - Net.PrevReceiveTime[player]), G_Players[player].playerInfo.Name);
	}
}

FConsoleCommand PingsCommand("pings", ListPings);

} // namespace
