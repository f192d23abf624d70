// The game data's sounds: one short tone for every lump the package's SNDINFO
// names in its first game's section, so that the package's definitions find
// a sound for each of their names here as they do in the game's own data.
//
// Only the commands that section uses are understood; any other "$" word
// there stops the build, so the section cannot name a lump this tool misses.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>

namespace
{
constexpr uint16_t ToneRate = 11025;
constexpr uint32_t ToneSamples = 1400;
constexpr uint32_t FadeSamples = 256;
constexpr int ToneAmplitude = 48;
constexpr int SilenceLevel = 128;
constexpr uint8_t HeadedSoundMark = 3;

std::string Lower(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(tolower(c)); });
	return text;
}

// Whitespace-separated words without "//" comments.
std::vector<std::string> Words(const std::string &text)
{
	std::vector<std::string> words;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line);)
	{
		const size_t comment = line.find("//");
		std::istringstream in(line.substr(0, comment));
		for (std::string word; in >> word;)
			words.push_back(word);
	}
	return words;
}

void AddLump(std::vector<std::string> &lumps, const std::string &name)
{
	std::string upper = name;
	std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(toupper(c)); });
	if (std::find(lumps.begin(), lumps.end(), upper) == lumps.end())
		lumps.push_back(upper);
}

// The words of the first game's section, from "$iftesk" to its "$endif".
bool FirstGameSection(const std::vector<std::string> &words, size_t &begin, size_t &end, std::string &error)
{
	const auto start = std::find_if(words.begin(), words.end(), [](const std::string &w) { return Lower(w) == "$iftesk"; });
	if (start == words.end())
	{
		error = "the package's SNDINFO has no $iftesk section";
		return false;
	}
	const auto stop = std::find_if(start, words.end(), [](const std::string &w) { return Lower(w) == "$endif"; });
	if (stop == words.end())
	{
		error = "the package's $iftesk section has no $endif";
		return false;
	}
	begin = size_t(start - words.begin()) + 1;
	end = size_t(stop - words.begin());
	return true;
}
}  // namespace

bool FirstGameSoundLumps(const std::string &sndinfo, std::vector<std::string> &lumps, std::string &error)
{
	const std::vector<std::string> words = Words(sndinfo);
	size_t at = 0, end = 0;
	if (!FirstGameSection(words, at, end, error))
		return false;
	while (at < end)
	{
		const std::string word = Lower(words[at]);
		if (word[0] != '$')
		{
			if (at + 1 >= end)
				break;
			AddLump(lumps, words[at + 1]);
			at += 2;
			continue;
		}
		if (word == "$random")
		{
			while (at < end && words[at] != "}")
				++at;
			++at;
			continue;
		}
		if (word == "$playersound" && at + 4 < end)
		{
			AddLump(lumps, words[at + 4]);
			at += 5;
			continue;
		}
		if (word == "$playersounddup" && at + 4 < end)
		{
			at += 5;
			continue;
		}
		error = "the package's $iftesk section uses " + words[at] + ", which the tool does not read";
		return false;
	}
	if (at != end)
	{
		error = "the package's $iftesk section ends inside a definition";
		return false;
	}
	return true;
}

std::string BuildToneLump(size_t index)
{
	// A square wave whose pitch differs from lump to lump, fading out at its
	// end so that it stops without a click.
	const uint32_t halfPeriod = 10 + 2 * uint32_t(index % 16);
	std::string lump;
	lump += char(HeadedSoundMark);
	lump += '\0';
	lump += char(ToneRate & 0xFF);
	lump += char(ToneRate >> 8);
	for (int shift = 0; shift < 32; shift += 8)
		lump += char((ToneSamples >> shift) & 0xFF);
	for (uint32_t k = 0; k < ToneSamples; ++k)
	{
		const uint32_t left = ToneSamples - k;
		const int amplitude = left < FadeSamples ? ToneAmplitude * int(left) / int(FadeSamples) : ToneAmplitude;
		const int sign = (k / halfPeriod) % 2 == 0 ? 1 : -1;
		lump += char(SilenceLevel + sign * amplitude);
	}
	return lump;
}
