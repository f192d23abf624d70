// A datagram as the tic exchange reads it: the header in both forms (with and
// without the packet-server arbitrator's byte), the length its tic data
// implies, and, when that fits, every player's tics stepped over and decoded
// command by command the way the receiver stores them.
#include "fuzz/support/fuzzsupport.h"
#include "game/d_bytestream.h"
#include "game/d_netpacket.h"
#include "game/d_ticcmd.h"

namespace
{
void ReadPacket(const uint8_t *data, size_t size, bool arbitratorByte)
{
	FPacketHeader header;
	if (!D_ParsePacketHeader(data, size, arbitratorByte, header) || D_IsSpecialPacket(header.Flags))
		return;
	const int implied = D_ImpliedPacketLength(data, size, header);
	if (implied < 0 || size_t(implied) > size)
		return;
	FByteReader stream(data + header.Length, size_t(implied) - header.Length);
	for (int player = 0; player < header.PlayerCount; ++player)
		Fuzz_Run([&] { D_SkipTicData(stream, header.TicCount); });
	// The same bytes as packed commands, each against the one before.
	FByteReader commands(data + header.Length, size - header.Length);
	FUserCmd previous = {};
	while (commands.Remaining() > 0)
	{
		FUserCmd cmd = {};
		bool read = false;
		Fuzz_Run([&] { read = D_DecodeUserCmd(cmd, &previous, commands) > 0; });
		if (!read)
			break;
		previous = cmd;
	}
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	ReadPacket(data, size, false);
	ReadPacket(data, size, true);
	return 0;
}
