// The UDP network driver and the handshake that gathers the nodes.
//
// The socket is unconnected and non-blocking; every wait polls it. On Linux an
// unconnected UDP socket only learns that a datagram was refused (the peer's
// port closed) when IP_RECVERR is on: the next receive then fails with
// ECONNREFUSED and the error queue holds the address the datagram went to,
// which is how a node that went away is found.
#include "game/i_net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <linux/errqueue.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "console/c_print.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "game/d_netgame.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "platform/st_start.h"
#include "play/actors/p_player.h"

// Both tables are indexed by node, a numbering local to each machine: node 0 is the machine itself
// and has no address here. On the host, joiners get nodes 1 and up in the order they connect. On a
// joiner, node 1 is the host and the other joiners follow from 2. NetNodePlayer turns a node into
// the player number all machines agree on.
sockaddr_in NetNodeAddress[MAXNETNODES];
int NetNodePlayer[MAXNETNODES];
FHandshakeState Handshake;

namespace
{
// A value of -1 means no open socket; sends are then dropped and receives report nothing.
int NetSocket = -1;
constexpr int MaxHostPlayers = 8;
// Neither message is acknowledged, so each is sent several times in case some copies get lost.
constexpr int GoRepeats = 8;
constexpr int AbortRepeats = 4;

void NetMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
void NetMessage(const char *format, ...)
{
	char text[256];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	// The finished text goes through "%s" so that a percent sign in it is not read as a format
	// again. Text beyond 255 characters is cut.
	if (StartupScreen != nullptr)
		StartupScreen->ShowNetMessage("%s", text);
}

void BeginWait(const char *message, int maximum)
{
	if (StartupScreen != nullptr)
		StartupScreen->BeginNetWait(message, maximum);
}

void UpdateWait(int count)
{
	if (StartupScreen != nullptr)
		StartupScreen->UpdateNetWait(count);
}

// Without a startup screen the wait counts as failed, and both callers then end the program.
bool RunWait(bool (*poll)(void *))
{
	return StartupScreen != nullptr && StartupScreen->RunNetWait(poll, nullptr);
}

// Both sides are in network byte order, so they compare without conversion. The port counts too:
// two players behind one IP address are different nodes.
bool SameAddress(const sockaddr_in &a, const sockaddr_in &b)
{
	return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// The node with this address among the nodes of the game, or -1.
int FindNode(const sockaddr_in &address)
{
	for (int node = 1; node < NetBlock.Nodes && node < MAXNETNODES; ++node)
		if (SameAddress(NetNodeAddress[node], address))
			return node;
	return -1;
}

// Reads the error queue after a refused datagram; the address it went to.
bool TakeRefusedAddress(sockaddr_in &address)
{
	// With MSG_ERRQUEUE the name field receives the address the refused datagram was sent to, not
	// that of a sender. The data and control buffers only have to be there; their contents are not
	// looked at. An empty queue gives false.
	char control[512];
	uint8_t data[MaxNetPacketBytes];
	iovec vector = {data, sizeof(data)};
	msghdr header = {};
	header.msg_name = &address;
	header.msg_namelen = sizeof(address);
	header.msg_iov = &vector;
	header.msg_iovlen = 1;
	header.msg_control = control;
	header.msg_controllen = sizeof(control);
	memset(&address, 0, sizeof(address));
	return recvmsg(NetSocket, &header, MSG_ERRQUEUE | MSG_DONTWAIT) >= 0;
}

bool IsResetError(int error) { return error == ECONNREFUSED || error == ECONNRESET; }

void SendTo(const uint8_t *bytes, int length, const sockaddr_in &address)
{
	if (NetSocket < 0)
		return;
	// A datagram that cannot go out now is lost like any other; the tic
	// exchange and the handshake both resend.
	sendto(NetSocket, bytes, size_t(length), 0, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
}

// True means one datagram was read, even an empty one; false means there is nothing to handle now,
// so callers loop until false to drain the socket. A joiner passes allowReset because the host may
// not be listening yet.
bool SocketHandshakeReceive(FHandshakeMessage &message, bool allowReset)
{
	if (NetSocket < 0)
		return false;
	socklen_t size = sizeof(message.Address);
	const ssize_t got = recvfrom(NetSocket, message.Bytes, sizeof(message.Bytes), 0,
		reinterpret_cast<sockaddr *>(&message.Address), &size);
	if (got >= 0)
	{
		message.Length = int(got);
		return true;
	}
	if (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR)
		return false;
	if (allowReset && IsResetError(errno))
	{
		// This takes the refusal off the error queue. The false result ends the caller's loop for
		// this poll only; the next poll tries again.
		sockaddr_in ignored;
		TakeRefusedAddress(ignored);
		return false;
	}
	I_RaiseError("PreGet: %s", strerror(errno));
}

void SocketHandshakeSend(const FHandshakeMessage &message)
{
	SendTo(message.Bytes, message.Length, message.Address);
}

void SendMessageTo(const sockaddr_in &address, std::initializer_list<uint8_t> bytes)
{
	FHandshakeMessage message = {};
	message.Address = address;
	for (uint8_t byte : bytes)
		message.Bytes[message.Length++] = byte;
	I_HandshakeSend(message);
}

void SendMessage(int node, std::initializer_list<uint8_t> bytes) { SendMessageTo(NetNodeAddress[node], bytes); }

// A message worth looking at: the prefix and a type (a longer message's own
// length is checked by its handler).
bool IsHandshake(const FHandshakeMessage &message)
{
	// The length test comes first, so that callers may read the type in byte 1 once this returns
	// true.
	return message.Length >= 2 && message.Bytes[0] == HandshakePrefix;
}

void StartSocket(int port)
{
	// Registering this before the socket exists does no harm, since CloseNetwork does nothing
	// while NetSocket is -1.
	I_AtTerm(CloseNetwork);
	Game.NetworkGame = true;
	Game.MultiplayerGame = true;

	NetSocket = socket(AF_INET, SOCK_DGRAM, 0);
	if (NetSocket < 0)
		I_DieWithError("can't create socket: %s", strerror(errno));
	const int on = 1;
	setsockopt(NetSocket, IPPROTO_IP, IP_RECVERR, &on, sizeof(on));

	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_ANY);
	address.sin_port = htons(uint16_t(port));
	if (bind(NetSocket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
		I_DieWithError("BindToPort: %s", strerror(errno));
	const int flags = fcntl(NetSocket, F_GETFL, 0);
	fcntl(NetSocket, F_SETFL, flags | O_NONBLOCK);
}

// Every joiner is told the wanted total and the present count, host included, so that each one's
// waiting display follows arrivals and departures. The message carries no node number, which
// leaves the host free to renumber until the all-here message.
void SendConnectAcks()
{
	for (int node = 1; node < NetBlock.Nodes; ++node)
		SendMessage(node, {HandshakePrefix, HS_ConnectAck, uint8_t(Handshake.PlayersWanted), uint8_t(NetBlock.Nodes)});
}

// Keeps nodes 1 to Nodes - 1 without a gap. With Nodes at 4, removing node 2 moves node 3 to 2,
// drops Nodes to 3 and clears flag 3. NetNodePlayer needs no shift because the host fills it only
// when the handshake is done.
void RemoveNode(int node)
{
	for (int later = node; later + 1 < NetBlock.Nodes; ++later)
	{
		NetNodeAddress[later] = NetNodeAddress[later + 1];
		Handshake.Acknowledged[later] = Handshake.Acknowledged[later + 1];
	}
	--NetBlock.Nodes;
	Handshake.Acknowledged[NetBlock.Nodes] = false;
}

void HostConnect(const FHandshakeMessage &message, int node)
{
	if (NetBlock.Nodes >= Handshake.PlayersWanted)
	{
		// A joiner already counted may repeat its connect; it is not an extra player and must not
		// be told the game is full.
		if (node >= 0)
			return;
		const uint8_t *ip = reinterpret_cast<const uint8_t *>(&message.Address.sin_addr.s_addr);
		NetMessage("Got extra connect from %d.%d.%d.%d:%d", ip[0], ip[1], ip[2], ip[3], ntohs(message.Address.sin_port));
		SendMessageTo(message.Address, {HandshakePrefix, HS_GameFull});
		return;
	}
	// Only an unknown address takes a new node: the first joiner finds Nodes at 1, becomes node 1
	// and raises it to 2. A known one just gets the acknowledgement again, as the earlier one may
	// have been lost.
	if (node < 0)
	{
		node = NetBlock.Nodes++;
		NetNodeAddress[node] = message.Address;
		Handshake.Acknowledged[node] = false;
		NetMessage("Got connect from node %d.", node);
	}
	SendConnectAcks();
	UpdateWait(NetBlock.Nodes);
}

// The all-here message for one joiner: the other joiners in node order, each
// playing its node's number.
void SendAllHere(int node)
{
	// The layout is prefix, type, record count and the receiver's player number, then 8 bytes per
	// record: IP address, port, player number and a zero. In a game of four, node 2 gets count 2
	// with records for nodes 1 and 3 at offsets 4 and 12, 20 bytes in all.
	FHandshakeMessage message = {};
	message.Address = NetNodeAddress[node];
	uint8_t *out = message.Bytes;
	*out++ = HandshakePrefix;
	*out++ = HS_AllHere;
	// A joiner that has acknowledged already holds the table, so it gets only the 4-byte head with
	// a count of 0.
	const bool listOthers = !Handshake.Acknowledged[node];
	*out++ = uint8_t(listOthers ? NetBlock.Nodes - 2 : 0);
	*out++ = uint8_t(node);
	for (int other = 1; listOthers && other < NetBlock.Nodes; ++other)
	{
		if (other == node)
			continue;
		memcpy(out, &NetNodeAddress[other].sin_addr.s_addr, 4);
		memcpy(out + 4, &NetNodeAddress[other].sin_port, 2);
		out[6] = uint8_t(other);
		out[7] = 0;
		out += 8;
	}
	message.Length = int(out - message.Bytes);
	I_HandshakeSend(message);
}

// Checks an all-here message: a count the node tables hold, the bytes for its
// records, and distinct player numbers 1..7 (the receiver's own among them).
bool ValidAllHere(const FHandshakeMessage &message)
{
	if (message.Length < 4)
		return false;
	const int count = message.Bytes[2];
	// Two nodes never have a record, the receiver and the host, hence the 2 taken off the table
	// size.
	if (count > MAXNETNODES - 2 || message.Length < 4 + 8 * count)
		return false;
	bool used[MAXPLAYERS] = {};
	// Step -1 checks the receiver's own number from byte 3, so it shares the duplicate test with
	// the records, whose numbers sit at bytes 10, 18 and so on. Number 0 is refused because it is
	// the host's.
	for (int i = -1; i < count; ++i)
	{
		const int player = i < 0 ? message.Bytes[3] : message.Bytes[4 + 8 * i + 6];
		if (player < 1 || player >= MAXPLAYERS || used[player])
			return false;
		used[player] = true;
	}
	return true;
}

bool ValidConnectAck(const FHandshakeMessage &message)
{
	// The lower limit is 2 because a host that wants one player never opens a socket.
	return message.Length >= 4 && message.Bytes[2] >= 2 && message.Bytes[2] <= MaxHostPlayers;
}

void TakeAllHere(const FHandshakeMessage &message)
{
	NetBlock.LocalPlayer = message.Bytes[3];
	NetNodePlayer[0] = message.Bytes[3];
	const int count = message.Bytes[2];
	// The 2 added are this machine and the host, so records fill the tables from node 2. In a game
	// of three, player 2 receives count 1 and ends with itself as node 0, the host as node 1 and
	// player 1 as node 2.
	NetBlock.Nodes = int16_t(count + 2);
	C_Print("Console player number: %d\n", int(NetBlock.LocalPlayer));
	for (int i = 0; i < count; ++i)
	{
		const uint8_t *record = message.Bytes + 4 + 8 * i;
		sockaddr_in &address = NetNodeAddress[2 + i];
		memset(&address, 0, sizeof(address));
		address.sin_family = AF_INET;
		memcpy(&address.sin_addr.s_addr, record, 4);
		memcpy(&address.sin_port, record + 4, 2);
		NetNodePlayer[2 + i] = record[6];
	}
}

bool IsAllDigitsAndPeriods(const char *text)
{
	for (; *text != '\0'; ++text)
		if ((*text < '0' || *text > '9') && *text != '.')
			return false;
	return true;
}
}  // namespace

// The handshake polls and senders go through these two pointers, so replacing both carries the
// handshake without a socket.
bool (*I_HandshakeReceive)(FHandshakeMessage &message, bool allowReset) = SocketHandshakeReceive;
void (*I_HandshakeSend)(const FHandshakeMessage &message) = SocketHandshakeSend;

bool I_NetSocketOpen() { return NetSocket >= 0; }

void CloseNetwork()
{
	if (NetSocket < 0)
		return;
	close(NetSocket);
	NetSocket = -1;
}

void SendAbort()
{
	if (NetBlock.Nodes < 2)
		return;
	// The host tells every joiner, while a joiner tells only the host, even when it already knows
	// the other joiners' addresses.
	const int lastNode = Handshake.Hosting ? NetBlock.Nodes - 1 : 1;
	for (int repeat = 0; repeat < AbortRepeats; ++repeat)
		for (int node = 1; node <= lastNode; ++node)
			SendMessage(node, {HandshakePrefix, HS_Abort});
}

// On failure port keeps the value the caller put there, which serves as the default. errno is
// cleared first because strtol sets it on overflow but does not reset it on success.
bool I_ParsePort(const char *text, bool allowAnyPort, int &port)
{
	char *end = nullptr;
	errno = 0;
	const long value = strtol(text, &end, 10);
	if (end == text || errno != 0 || value < (allowAnyPort ? 0 : 1) || value > 65535)
	{
		C_Print("Weird port: %s (using %d)\n", text, port);
		return false;
	}
	port = int(value);
	return true;
}

void I_ParseNodeAddress(int node, const char *text)
{
	char name[256];
	snprintf(name, sizeof(name), "%s", text);
	int port = NetPort;
	// The colon is overwritten with a terminator so that only the name is looked up:
	// "somehost:6000" gives "somehost" and port 6000. Without a colon, or with a bad port, NetPort
	// stands.
	if (char *colon = strchr(name, ':'))
	{
		*colon = '\0';
		I_ParsePort(colon + 1, false, port);
	}

	sockaddr_in &address = NetNodeAddress[node];
	memset(&address, 0, sizeof(address));
	address.sin_family = AF_INET;
	address.sin_port = htons(uint16_t(port));

	if (IsAllDigitsAndPeriods(name) && inet_pton(AF_INET, name, &address.sin_addr) == 1)
	{
		C_Print("Node number %d, address %s\n", node, name);
		return;
	}
	addrinfo hints = {};
	hints.ai_family = AF_INET;
	hints.ai_socktype = SOCK_DGRAM;
	addrinfo *found = nullptr;
	const int error = getaddrinfo(name, nullptr, &hints, &found);
	if (error != 0 || found == nullptr)
		I_DieWithError("gethostbyname: couldn't find %s\n%s", name, gai_strerror(error));
	address.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
	freeaddrinfo(found);
	C_Print("Node number %d, hostname %s\n", node, name);
}

long I_ReceiveDatagram(int socket, sockaddr_in &from)
{
	socklen_t size = sizeof(from);
	// MSG_TRUNC makes the receive report the datagram's real size.
	const ssize_t got = recvfrom(socket, NetBlock.Bytes, sizeof(NetBlock.Bytes), MSG_TRUNC,
		reinterpret_cast<sockaddr *>(&from), &size);
	// The length field has 16 bits, so a 40000-byte datagram is recorded as 32767 instead of
	// turning negative. On failure it stays as it was, and errno is left for the caller.
	if (got >= 0)
		NetBlock.Length = int16_t(got < INT16_MAX ? got : INT16_MAX);
	return long(got);
}

void I_PerformNetCommand()
{
	if (NetBlock.Request == 1)
	{
		const int node = NetBlock.PeerNode;
		if (node < 1 || node >= MAXNETNODES || NetBlock.Length < 0 || NetBlock.Length > MaxNetPacketBytes)
			return;
		SendTo(NetBlock.Bytes, NetBlock.Length, NetNodeAddress[node]);
		return;
	}
	if (NetBlock.Request != 2)
		I_RaiseError("Bad net cmd: %i\n", int(NetBlock.Request));

	// A PeerNode of -1 tells the caller that no packet came. It also results when the sender is
	// not a node of the game, though the buffer has then been overwritten.
	NetBlock.PeerNode = -1;
	if (NetSocket < 0)
		return;
	sockaddr_in from = {};
	if (I_ReceiveDatagram(NetSocket, from) >= 0)
	{
		NetBlock.PeerNode = int16_t(FindNode(from));
		return;
	}
	if (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR)
		return;
	if (!IsResetError(errno))
		I_RaiseError("GetPacket: %s", strerror(errno));

	sockaddr_in refused;
	if (!TakeRefusedAddress(refused))
		return;
	const int node = FindNode(refused);
	if (node < 0)
		return;
	const int player = NetNodePlayer[node];
	const char *name = player >= 0 && player < MAXPLAYERS ? G_Players[player].playerInfo.Name : "?";
	C_Print("The connection from %s was dropped.\n", name);
	// The loss is handed on as if the node itself had sent a one-byte packet, so the caller learns
	// of it the same way it gets data.
	NetBlock.PeerNode = int16_t(node);
	NetBlock.Bytes[0] = 0x80;
	NetBlock.Length = 1;
}

bool I_HostCheckForConnects(void *)
{
	FHandshakeMessage message;
	while (I_HandshakeReceive(message, false))
	{
		if (!IsHandshake(message))
			continue;
		const int node = FindNode(message.Address);
		if (message.Bytes[1] == HS_Connect)
		{
			HostConnect(message, node);
			continue;
		}
		if (message.Bytes[1] == HS_Abort && node >= 0)
		{
			NetMessage("Got disconnect from node %d.", node);
			RemoveNode(node);
			SendConnectAcks();
		}
	}
	return NetBlock.Nodes >= Handshake.PlayersWanted;
}

bool I_HostSendAllHere(void *)
{
	// Each poll sends to all joiners again, which makes up for lost messages until enough
	// acknowledgements are in.
	for (int node = 1; node < NetBlock.Nodes; ++node)
		SendAllHere(node);

	FHandshakeMessage message;
	while (I_HandshakeReceive(message, false))
	{
		if (!IsHandshake(message) || message.Bytes[1] != HS_AllHereAck)
			continue;
		const int node = FindNode(message.Address);
		if (node < 0)
			continue;
		// The flag makes each joiner count once. Without it, three copies of one joiner's
		// acknowledgement would complete a game of four.
		if (!Handshake.Acknowledged[node])
		{
			Handshake.Acknowledged[node] = true;
			++Handshake.AcknowledgedCount;
		}
		SendMessageTo(message.Address, {HandshakePrefix, HS_AllHereAck});
	}
	return Handshake.AcknowledgedCount >= NetBlock.Nodes - 1;
}

bool I_JoinContactHost(void *)
{
	SendMessage(1, {HandshakePrefix, HS_Connect});
	FHandshakeMessage message;
	while (I_HandshakeReceive(message, true))
	{
		if (!IsHandshake(message))
			continue;
		switch (message.Bytes[1])
		{
		case HS_ConnectAck:
			if (!ValidConnectAck(message))
				continue;
			NetMessage("Total players: %d", message.Bytes[2]);
			BeginWait("Waiting for other players", message.Bytes[2]);
			UpdateWait(message.Bytes[3]);
			// Returning at once leaves further datagrams in the socket for I_JoinWaitForGo, which
			// runs next.
			return true;
		case HS_Abort:
			// With no nodes left, SendAbort has nobody to write to, so a host that has turned this
			// machine away gets no abort in return.
			NetBlock.Nodes = 0;
			I_DieWithError("The host cancelled the game.");
		case HS_GameFull:
			NetBlock.Nodes = 0;
			I_DieWithError("The game is full.");
		default:
			break;
		}
	}
	UpdateWait(0);
	return false;
}

bool I_JoinWaitForGo(void *)
{
	FHandshakeMessage message;
	while (I_HandshakeReceive(message, true))
	{
		if (!IsHandshake(message) || !SameAddress(message.Address, NetNodeAddress[1]))
			continue;
		switch (message.Bytes[1])
		{
		case HS_Abort:
			I_DieWithError("The host cancelled the game.");
		case HS_AllHere:
			if (!ValidAllHere(message))
				continue;
			// The node count cannot tell the first all-here of a game of two.
			if (!Handshake.TookAllHere)
				TakeAllHere(message);
			// Repeated all-here messages are acknowledged too, since the host keeps sending until
			// an acknowledgement reaches it; only the first one fills the tables.
			Handshake.TookAllHere = true;
			NetMessage("Received All Here, sending ACK.");
			SendMessage(1, {HandshakePrefix, HS_AllHereAck});
			break;
		case HS_ConnectAck:
			if (ValidConnectAck(message))
				UpdateWait(message.Bytes[3]);
			break;
		case HS_Go:
			NetMessage("Received \"Go.\"");
			return true;
		default:
			break;
		}
	}
	return false;
}

bool I_HostNetGame()
{
	const char *value = ProgramArgs.SwitchValue("-host");
	int wanted = value != nullptr ? StrToLong32(value, 10) : 0;
	if (wanted == 0)
		wanted = 2;
	// Here 0 has already become 2, and 1 is kept for a game without a network. Others are limited
	// to 2 to 8: -3 gives 2 and 12 gives 8.
	if (wanted != 1)
		wanted = wanted < 2 ? 2 : wanted > MaxHostPlayers ? MaxHostPlayers : wanted;
	memset(&Handshake, 0, sizeof(Handshake));
	Handshake.Hosting = true;
	Handshake.PlayersWanted = wanted;

	if (wanted == 1)
	{
		D_SetUpOneNodeGame(true);
		return true;
	}

	StartSocket(NetPort);
	NetBlock.LocalPlayer = 0;
	NetNodePlayer[0] = 0;
	C_Print("Console player number: %d\n", 0);
	NetBlock.Nodes = 1;
	// Registered after StartSocket has registered CloseNetwork, so that it runs first and the
	// socket is still open for the abort messages.
	I_AtTerm(SendAbort);
	BeginWait("Waiting for players", wanted);
	if (!RunWait(I_HostCheckForConnects))
		exit(0);
	NetMessage("Sending all here.");
	BeginWait("Done waiting", 1);
	if (!RunWait(I_HostSendAllHere))
		exit(0);

	// Takes SendAbort off again, as the last function registered: the game is starting, and a
	// later exit must not send handshake aborts.
	I_PopTermFunction();
	NetMessage("Go");
	for (int node = 1; node < NetBlock.Nodes; ++node)
		for (int repeat = 0; repeat < GoRepeats; ++repeat)
			SendMessage(node, {HandshakePrefix, HS_Go});
	NetMessage("Total players: %d", int(NetBlock.Nodes));
	NetBlock.Marker = FNetBlock::ValidMarker;
	NetBlock.Players = NetBlock.Nodes;
	// On the host, node and player numbers are equal, matching the number SendAllHere gave each
	// joiner.
	for (int node = 0; node < NetBlock.Nodes; ++node)
		NetNodePlayer[node] = node;
	return true;
}

bool I_JoinNetGame()
{
	const char *address = ProgramArgs.SwitchValue("-join");
	if (address == nullptr)
		I_DieWithError("You need to specify the host machine's address");
	// Clearing the state also leaves Hosting false, which limits SendAbort to the host's node.
	memset(&Handshake, 0, sizeof(Handshake));

	// Port 0 lets the system pick a free port; the host learns it from the source address of the
	// connect message.
	StartSocket(0);
	I_ParseNodeAddress(1, address);
	NetNodePlayer[1] = 0;
	// Counts this machine and the host, so that an abort can already reach node 1. TakeAllHere
	// later puts in the real number.
	NetBlock.Nodes = 2;
	I_AtTerm(SendAbort);
	BeginWait("Contacting host", 0);
	if (!RunWait(I_JoinContactHost))
		exit(0);
	if (!RunWait(I_JoinWaitForGo))
		exit(0);

	I_PopTermFunction();
	NetMessage("Total players: %d", int(NetBlock.Nodes));
	NetBlock.Players = NetBlock.Nodes;
	NetBlock.Marker = FNetBlock::ValidMarker;
	return true;
}
