// A MUS score converted to MIDI, from an exact-size copy so that any read past
// the data is a read past the block.
#include <cstdint>
#include <vector>

#include "sound/music/mus2midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::vector<uint8_t> mus(data, data + size);
	std::vector<uint8_t> midi;
	MUS_ConvertToMIDI(mus.data(), mus.size(), midi);
	return 0;
}
