/*
 * Reads the synthesizer's configuration files into one shared Config and opens files along its
 * search path. Synth_ReadConfig splits each line into words for an FConfigReader, which adds
 * directories, picks a bank or fills a slot of the bank picked last; a "source" line comes back
 * into Synth_ReadConfig for another file. The first line that fails ends its file, and what
 * earlier lines set stays. Synth_Init adds the directory and makes the default banks before it
 * reads, since the file's lines build on both.
 */
#include "sound/synth/config.h"

#include <algorithm>
#include <cstring>

#include "sound/synth/synth.h"

namespace
{

FSynthConfig Config;

using FWords = std::vector<std::string>;

// The cast matters where char is signed: byte 0xA0 would then be -96 and never equal 160.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || uint8_t(c) == 0xA0; }

// False at the end of the file with nothing read.
bool ReadLine(FILE *file, std::string &line)
{
	line.clear();
	int c = 0;
	bool any = false;
	// The length is tested before the read, so at 1024 characters nothing is lost and the rest
	// comes with the next call. A CR LF pair gives an extra empty line, which the reader accepts
	// as nothing to do.
	while (line.size() < SynthMaxConfigLine && (c = fgetc(file)) != EOF)
	{
		any = true;
		if (c == '\r' || c == '\n')
			break;
		line += char(c);
	}
	return any;
}

FWords SplitWords(const std::string &line)
{
	FWords words;
	size_t pos = 0;
	while (words.size() < size_t(SynthMaxConfigWords))
	{
		while (pos < line.size() && IsSeparator(line[pos]))
			++pos;
		if (pos >= line.size())
			break;
		size_t end = pos;
		while (end < line.size() && !IsSeparator(line[end]))
			++end;
		std::string word = line.substr(pos, end - pos);
		pos = end;
		if (word[0] == '#')
		{
			// A word that starts with # ends the line as a comment, but a leading "#extension" is
			// only dropped: "#extension copybank 3" goes on as "copybank 3".
			if (!words.empty() || word != "#extension")
				break;
			continue;
		}
		words.push_back(word);
	}
	return words;
}

// Digits only, within [low, high].
bool ParseNumber(const std::string &text, int low, int high, int &value)
{
	size_t pos = (!text.empty() && text[0] == '-') ? 1 : 0;
	// At most four digits, so the number stays within 9999 and cannot overflow.
	if (pos >= text.size() || text.size() - pos > 4)
		return false;
	int number = 0;
	for (; pos < text.size(); ++pos)
	{
		if (text[pos] < '0' || text[pos] > '9')
			return false;
		number = number * 10 + (text[pos] - '0');
	}
	value = text[0] == '-' ? -number : number;
	return value >= low && value <= high;
}

constexpr int PanCentre = 64;
constexpr int PanLeft = 0;
constexpr int PanRight = 127;
constexpr int PanPercentLimit = 100;

bool ParsePan(const std::string &value, int32_t &pan)
{
	if (value == "center")
		pan = PanCentre;
	else if (value == "left")
		pan = PanLeft;
	else if (value == "right")
		pan = PanRight;
	else
	{
		int percent;
		if (!ParseNumber(value, -PanPercentLimit, PanPercentLimit, percent))
			return false;
		// Maps -100..100 to 0..127: -100 gives 0, 0 gives 10000 / 157 = 63 and 100 gives 20000 /
		// 157 = 127.
		pan = ((percent + 100) * 100) / 157;
	}
	return pan >= 0 && pan <= 127;
}

bool ParseOption(const std::string &word, FSynthTone &tone)
{
	const size_t equals = word.find('=');
	if (equals == std::string::npos)
		return false;
	const std::string name = word.substr(0, equals);
	const std::string value = word.substr(equals + 1);
	int number;
	if (name == "amp" || name == "note")
	{
		// Unsigned: a leading sign is refused as well as letters.
		if (value.empty() || value[0] < '0' || value[0] > '9')
			return false;
		if (!ParseNumber(value, 0, name == "amp" ? 800 : 127, number))
			return false;
		(name == "amp" ? tone.Amp : tone.Note) = number;
		return true;
	}
	if (name == "pan")
		return ParsePan(value, tone.Pan);
	if (name != "keep" && name != "strip")
		return false;
	// Both words write the same fields, with 0 or 1, but the tail can only be stripped:
	// "keep=tail" is refused.
	const int32_t setting = name == "strip" ? 1 : 0;
	if (value == "env")
		tone.StripEnvelope = setting;
	else if (value == "loop")
		tone.StripLoop = setting;
	else if (value == "tail" && setting == 1)
		tone.StripTail = setting;
	else
		return false;
	return true;
}

// A line that starts with one of these words is accepted whatever follows it; a word the reader
// does not know is a syntax error instead.
constexpr const char *IgnoredKeywords[] = {"comm", "HTTPproxy", "FTPproxy", "mailaddr", "opt", "timeout",
	"copydrumset", "copybank", "undef", "altassign", "soundfont", "font", "progbase", "map"};

bool IsIgnored(const std::string &keyword)
{
	return std::any_of(std::begin(IgnoredKeywords), std::end(IgnoredKeywords),
		[&](const char *ignored) { return keyword == ignored; });
}

class FConfigReader
{
public:
	ESynthConfigResult Line(const FWords &words)
	{
		if (words.empty() || IsIgnored(words[0]))
			return SYNTHCFG_Ok;
		const std::string &keyword = words[0];
		if (keyword == "dir")
			return Directories(words);
		if (keyword == "source")
			return Sources(words);
		if (keyword == "default")
			return Default(words);
		if (keyword == "drumset" || keyword == "bank")
			return SelectBank(words, keyword == "drumset" ? SYNTHBANK_Drum : SYNTHBANK_Tone);
		if (keyword[0] >= '0' && keyword[0] <= '9')
			return Program(words);
		return SYNTHCFG_Syntax;
	}

private:
	// Begins null for each file, so a sourced file must select its own bank before its program
	// lines, and the file that sources it keeps its own selection.
	FSynthToneList *Current = nullptr;

	static ESynthConfigResult Directories(const FWords &words)
	{
		if (words.size() < 2)
			return SYNTHCFG_Syntax;
		for (size_t i = 1; i < words.size(); ++i)
			Synth_AddPath(words[i]);
		return SYNTHCFG_Ok;
	}
	// A file that cannot be read does not fail the one that names it.
	static ESynthConfigResult Sources(const FWords &words)
	{
		if (words.size() < 2)
			return SYNTHCFG_Syntax;
		for (size_t i = 1; i < words.size(); ++i)
		{
			// Synth_ReadConfig compares this depth with the limit: the first file reads at 0, a
			// file at depth 50 is still tried, and 51 is refused.
			++Config.SourceDepth;
			Synth_ReadConfig(words[i].c_str());
			--Config.SourceDepth;
		}
		return SYNTHCFG_Ok;
	}
	static ESynthConfigResult Default(const FWords &words)
	{
		if (words.size() != 2)
			return SYNTHCFG_Syntax;
		Config.DefaultPatch = words[1].substr(0, SynthMaxDefaultName);
		return SYNTHCFG_Ok;
	}
	ESynthConfigResult SelectBank(const FWords &words, ESynthBankKind kind)
	{
		int number;
		if (words.size() < 2 || !ParseNumber(words[1], 0, SynthBankCount - 1, number))
			return SYNTHCFG_Syntax;
		auto &bank = (kind == SYNTHBANK_Drum ? Config.DrumSets : Config.ToneBanks)[number];
		// A bank chosen before keeps its tones, so several sections can add to one bank.
		if (!bank)
			bank = std::make_unique<FSynthToneList>();
		Current = bank.get();
		return SYNTHCFG_Ok;
	}
	ESynthConfigResult Program(const FWords &words)
	{
		int number;
		if (words.size() < 2 || Current == nullptr || !ParseNumber(words[0], 0, SynthSlotCount - 1, number))
			return SYNTHCFG_Syntax;
		FSynthTone &tone = (*Current)[number];
		tone.Name = words[1];
		// Clears what an earlier line set for this slot, so options left out are unset instead of
		// carried over.
		tone.ClearOptions();
		for (size_t i = 2; i < words.size(); ++i)
			if (!ParseOption(words[i], tone))
				return SYNTHCFG_Syntax;
		return SYNTHCFG_Ok;
	}
};

}  // namespace

// Frees the tone lists, so pointers that Bank gave out must not be used after this.
void FSynthConfig::Reset()
{
	Paths.clear();
	for (int i = 0; i < SynthBankCount; ++i)
	{
		ToneBanks[i].reset();
		DrumSets[i].reset();
	}
	DefaultPatch.clear();
	SourceDepth = 0;
}

FSynthConfig &Synth_Config() { return Config; }

void Synth_AddPath(const std::string &directory)
{
	std::vector<std::string> &paths = Config.Paths;
	paths.erase(std::remove(paths.begin(), paths.end(), directory), paths.end());
	paths.insert(paths.begin(), directory);
}

void Synth_ClearPaths() { Config.Paths.clear(); }

FILE *Synth_OpenFile(const char *name)
{
	if (name == nullptr || name[0] == '\0')
		return nullptr;
	if (FILE *file = fopen(name, "rb"))
		return file;
	if (name[0] == '/')
		return nullptr;
	for (const std::string &directory : Config.Paths)
	{
		std::string path = directory;
		if (path.empty() || path.back() != '/')
			path += '/';
		path += name;
		// A name that is too long skips only this directory; the later ones are still tried.
		if (path.size() > SynthMaxPathName)
			continue;
		if (FILE *file = fopen(path.c_str(), "rb"))
			return file;
	}
	return nullptr;
}

ESynthConfigResult Synth_ReadConfig(const char *name)
{
	if (Config.SourceDepth > SynthMaxSourceDepth)
		return SYNTHCFG_CannotOpen;
	FILE *file = Synth_OpenFile(name);
	if (file == nullptr)
		return SYNTHCFG_CannotOpen;
	FConfigReader reader;
	std::string line;
	ESynthConfigResult result = SYNTHCFG_Ok;
	while (result == SYNTHCFG_Ok && ReadLine(file, line))
		result = reader.Line(SplitWords(line));
	fclose(file);
	return result;
}

void Synth_CreateDefaultBanks()
{
	// Lists already there are freed with their tones, so calling this after a file was read would
	// lose its entries for tone bank 0 and drum set 0.
	Config.ToneBanks[0] = std::make_unique<FSynthToneList>();
	Config.DrumSets[0] = std::make_unique<FSynthToneList>();
}

int Synth_Init(const char *directory)
{
	if (directory == nullptr)
		return SYNTHCFG_CannotOpen;
	Synth_AddPath(directory);
	Synth_CreateDefaultBanks();
	const std::string name = std::string(directory) + "/" + SynthConfigFileName;
	return Synth_ReadConfig(name.c_str());
}

void mid_exit() { Config.Reset(); }
