// The UDP network driver: one non-blocking IPv4 socket, the address of every
// node, and the small handshake that gathers the nodes before the first game
// packet (one machine hosts, the others join).
#pragma once

#include <cstdint>
#include <netinet/in.h>

#include "game/d_net.h"

// A handshake datagram: its sender (or its destination when sent) and bytes.
struct FHandshakeMessage
{
	static constexpr int MaxBytes = 72;
	sockaddr_in Address;
	uint8_t Bytes[MaxBytes];
	int Length;
};

// Handshake message types; every message starts with HandshakePrefix.
constexpr uint8_t HandshakePrefix = 0x30;
enum EHandshakeType : uint8_t
{
	HS_Connect = 0,
	HS_Abort = 1,
	HS_AllHere = 2,
	HS_ConnectAck = 3,
	HS_GameFull = 4,
	HS_AllHereAck = 5,
	HS_Go = 6,
};

// The driver's node table: node 0 is this machine (its address unused), node 1
// the host on a joiner.
extern sockaddr_in NetNodeAddress[MAXNETNODES];
extern int NetNodePlayer[MAXNETNODES];

// The handshake's own state, kept while the waits poll.
struct FHandshakeState
{
	bool Hosting;
	int PlayersWanted;
	bool Acknowledged[MAXNETNODES];
	int AcknowledgedCount;
	bool TookAllHere;  // a joiner keeps the first table it was sent
};
extern FHandshakeState Handshake;

// Where handshake datagrams come from and go to; the socket by default. Tests
// replace them to feed the handlers message tables. The receiver returns false
// when nothing waits.
extern bool (*I_HandshakeReceive)(FHandshakeMessage &message, bool allowReset);
extern void (*I_HandshakeSend)(const FHandshakeMessage &message);

// The polled handlers of the host's and the joiner's waits; true ends a wait.
bool I_HostCheckForConnects(void *);
bool I_HostSendAllHere(void *);
bool I_JoinContactHost(void *);
bool I_JoinWaitForGo(void *);

// Sets a node's address from "name[:port]" (numeric IPv4 or a host name).
void I_ParseNodeAddress(int node, const char *text);
// Reads a port text; false (after "Weird port") when it is not a usable port.
bool I_ParsePort(const char *text, bool allowAnyPort, int &port);

// Exit functions: the socket's close, and the abort the handshake sends when
// the program ends in the middle of it.
void CloseNetwork();
void SendAbort();

// True while the socket is open.
bool I_NetSocketOpen();

// Reads one waiting datagram of a socket into the block's bytes and sets its
// length; the result of the receive (-1 with errno on failure). A datagram
// longer than the block keeps its whole length, so that the tic exchange
// drops it as a bad length rather than taking its first bytes as a packet.
long I_ReceiveDatagram(int socket, sockaddr_in &from);
