// The game packet's wire form: the flag byte, the header that follows it and
// the walk over the tic data that tells how long a packet must be. Shared by
// the writer and the reader of the tic exchange so both agree byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/basictypes.h"

struct FByteWriter;

// Flag byte of a game packet.
constexpr uint8_t NPF_Exit = 0x80;
constexpr uint8_t NPF_Retransmit = 0x40;
constexpr uint8_t NPF_Setup = 0x20;
constexpr uint8_t NPF_Players = 0x10;
constexpr uint8_t NPF_Quitters = 0x08;
constexpr uint8_t NPF_TicCount = 0x03;

struct FPacketHeader
{
	uint8_t Flags = 0;
	int TicByte = -1;           // low 8 bits of the first tic number; -1 in exit and setup packets
	int ArbitratorTicByte = -1; // packet-server arbitrator to another node: its lowest acknowledged tic
	int ResendTicByte = -1;     // low 8 bits of the tic to resend from, -1 when not asked
	int TicCount = 0;
	int QuitterCount = 0;
	uint8_t Quitters[MAXPLAYERS] = {};
	// Players whose tics the packet carries; the first is the sender's own,
	// whose number the header does not hold.
	int PlayerCount = 1;
	uint8_t Players[MAXPLAYERS] = {};
	size_t Length = 0;          // header bytes
};

inline bool D_IsSpecialPacket(uint8_t flags) { return (flags & (NPF_Exit | NPF_Setup)) != 0; }

// False when the header runs past the packet or holds an impossible count.
// arbitratorByte: the packet came from the packet-server arbitrator to a node
// other than its own, which puts one more byte after the tic byte.
bool D_ParsePacketHeader(const uint8_t *bytes, size_t length, bool arbitratorByte, FPacketHeader &header);
// Writes the header's fields as its flags and counts ask (the flag byte's
// tic-count bits and the player and quitter flags are derived here).
void D_WritePacketHeader(FByteWriter &stream, const FPacketHeader &header);
// The header bytes a packet of that form takes.
size_t D_PacketHeaderLength(const FPacketHeader &header);
// The length the header and tic data of a packet imply, or -1 when its tic
// data cannot be walked inside the packet: an unknown net command, a string
// without its NUL, a packed command past the end.
int D_ImpliedPacketLength(const uint8_t *bytes, size_t length, const FPacketHeader &header);
