// A stream of net commands as a peer sends them: each command's payload
// length by the one rule every reader uses, the refusal checks a node makes
// before running it, and the same stream stepped over by the skipping reader.
#include "fuzz/support/fuzzsupport.h"
#include "game/d_bytestream.h"
#include "game/d_netcmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	if (size == 0)
		return 0;
	// The first byte picks the sending player.
	const int player = data[0] % MAXPLAYERS;
	const uint8_t *at = data + 1;
	const uint8_t *const end = data + size;
	while (at < end)
	{
		const uint8_t id = *at++;
		const int length = D_NetCommandPayloadLength(id, at, size_t(end - at));
		if (length < 0 || size_t(length) > size_t(end - at))
			break;
		if (D_NetCommandKnown(id))
		{
			D_NetCommandRefused(id, at, size_t(length), player);
			D_NetCommandRefusedInGame(id, at, size_t(length), player);
		}
		at += length;
	}
	FByteReader stream(data + 1, size - 1);
	Fuzz_Run([&] {
		while (stream.Remaining() > 0)
		{
			const uint8_t id = D_ReadByte(stream);
			D_SkipNetCommand(id, stream);
		}
	});
	return 0;
}
