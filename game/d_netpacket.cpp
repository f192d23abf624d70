// The game packet's header and the length walk over its tic data.
//
// Every packet of another node is measured here before anything in it is
// used: the walk stays inside the received bytes, and a net command the
// executor would not know ends it, so a malformed packet is dropped as a
// whole instead of reaching the game tic.
#include "game/d_netpacket.h"

#include "game/d_bytestream.h"
#include "game/d_netcmd.h"
#include "game/d_netgame.h"
#include "game/d_ticcmd.h"

namespace
{

// Every tic of a packet starts with its consistency value and ends with a
// user-command item of at least one byte.
constexpr int MinTicBytes = 3;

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

// Steps over one tic of one player; false when it does not lie whole inside
// the stream or names a command nothing runs.
bool WalkTic(FByteReader &stream)
{
	if (stream.Remaining() < 2)
		return false;
	stream.Pos += 2;
	for (;;)
	{
		int id;
		if (!TakeByte(stream, id))
			return false;
		if (id == NCMD_EMPTYUSERCMD)
			return true;
		if (id == NCMD_USERCMD)
		{
			if (stream.Remaining() < 1)
				return false;
			const size_t length = D_PackedUserCmdLength(*stream.Pos);
			if (stream.Remaining() < length)
				return false;
			stream.Pos += length;
			return true;
		}
		if (!D_NetCommandKnown(uint8_t(id)))
			return false;
		const int length = D_NetCommandPayloadLength(uint8_t(id), stream.Pos, stream.Remaining());
		if (length < 0)
			return false;
		stream.Pos += length;
	}
}

} // namespace

bool D_ParsePacketHeader(const uint8_t *bytes, size_t length, bool arbitratorByte, FPacketHeader &header)
{
	FByteReader stream(bytes, length);
	int value;
	if (!TakeByte(stream, value))
		return false;
	header.Flags = uint8_t(value);
	if (D_IsSpecialPacket(header.Flags))
	{
		header.Length = length;
		return true;
	}
	if (!TakeByte(stream, header.TicByte))
		return false;
	if (arbitratorByte && !TakeByte(stream, header.ArbitratorTicByte))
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

size_t D_PacketHeaderLength(const FPacketHeader &header)
{
	size_t length = 2;
	length += header.ArbitratorTicByte >= 0 ? 1 : 0;
	length += header.ResendTicByte >= 0 ? 1 : 0;
	length += header.TicCount >= 3 ? 1 : 0;
	length += header.QuitterCount > 0 ? 1 + size_t(header.QuitterCount) : 0;
	length += header.PlayerCount > 1 ? size_t(header.PlayerCount) : 0;
	return length;
}

void D_WritePacketHeader(FByteWriter &stream, const FPacketHeader &header)
{
	uint8_t flags = header.TicCount < 3 ? uint8_t(header.TicCount) : NPF_TicCount;
	if (header.ResendTicByte >= 0)
		flags |= NPF_Retransmit;
	if (header.QuitterCount > 0)
		flags |= NPF_Quitters;
	if (header.PlayerCount > 1)
		flags |= NPF_Players;
	D_WriteByte(stream, flags);
	D_WriteByte(stream, uint8_t(header.TicByte));
	if (header.ArbitratorTicByte >= 0)
		D_WriteByte(stream, uint8_t(header.ArbitratorTicByte));
	if (header.ResendTicByte >= 0)
		D_WriteByte(stream, uint8_t(header.ResendTicByte));
	if (header.TicCount >= 3)
		D_WriteByte(stream, uint8_t(header.TicCount - 3));
	if (header.QuitterCount > 0)
	{
		D_WriteByte(stream, uint8_t(header.QuitterCount));
		for (int i = 0; i < header.QuitterCount; ++i)
			D_WriteByte(stream, header.Quitters[i]);
	}
	if (header.PlayerCount > 1)
	{
		D_WriteByte(stream, uint8_t(header.PlayerCount));
		for (int i = 1; i < header.PlayerCount; ++i)
			D_WriteByte(stream, header.Players[i]);
	}
}

int D_ImpliedPacketLength(const uint8_t *bytes, size_t length, const FPacketHeader &header)
{
	const size_t minimum = header.Length + size_t(MinTicBytes) * size_t(header.TicCount) * size_t(header.PlayerCount);
	if (minimum > length)
		return int(minimum);
	FByteReader stream(bytes + header.Length, length - header.Length);
	for (int player = 0; player < header.PlayerCount; ++player)
	{
		for (int tic = 0; tic < header.TicCount; ++tic)
		{
			if (!WalkTic(stream))
				return -1;
		}
	}
	return int(stream.Pos - bytes);
}
