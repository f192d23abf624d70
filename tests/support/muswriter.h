// MUS scores for the music tests: the header, an instrument list and the
// score bytes as given.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bytewriter.h"

struct FMusScore
{
	FMusScore(std::string events, uint16_t primaryChannels = 1, std::vector<uint16_t> instruments = {})
		: Events(std::move(events)), PrimaryChannels(primaryChannels), Instruments(std::move(instruments))
	{
	}

	std::string Events;                // score bytes, written as they are
	uint16_t PrimaryChannels;
	std::vector<uint16_t> Instruments; // the list between header and score
};

// Score length and start are the real ones unless overridden.
inline std::string BuildMus(const FMusScore &score, int lengthOverride = -1, int startOverride = -1)
{
	const size_t start = 16 + 2 * score.Instruments.size();
	std::string out = "MUS\x1A";
	AppendLE16(out, uint16_t(lengthOverride >= 0 ? lengthOverride : int(score.Events.size())));
	AppendLE16(out, uint16_t(startOverride >= 0 ? startOverride : int(start)));
	AppendLE16(out, score.PrimaryChannels);
	AppendLE16(out, 0); // secondary channels
	AppendLE16(out, uint16_t(score.Instruments.size()));
	AppendLE16(out, 0);
	for (uint16_t instrument : score.Instruments)
		AppendLE16(out, instrument);
	return out + score.Events;
}
