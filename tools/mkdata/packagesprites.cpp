// A picture under every sprite frame the package's actor definitions name,
// so that each class is drawn here without the games' own data: a block in a
// colour of its sprite's own, the frame's letter on it, standing on the floor.
//
// The definitions are read only as far as their states blocks: "#include"
// lines, and the sprite and frames that begin each state line. Anything else
// in a states block that this tool cannot place (a sprite name that is not
// four characters, a frame letter it cannot name a lump for, a duration that
// is not a number) stops the build, so no frame the engine reads is missed.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

namespace
{
// The sprites a state line may name that have no picture of their own: no
// sprite at all, and "keep the sprite before".
const char *const PicturelessSprites[] = {"TNT1", "####", "----"};
constexpr size_t SpriteNameLength = 4;
// Includes nest no deeper than this; deeper is taken for a cycle.
constexpr int MaxIncludeDepth = 16;

constexpr int MinSpriteWidth = 16;
constexpr int MinSpriteHeight = 24;
constexpr int SizeSteps = 3;
constexpr int WidthStep = 4;
constexpr int HeightStep = 8;
constexpr int LetterScale = 2;
// Each colour channel of a sprite's body lies between these, so that no body
// is lost against a dark floor or mistaken for the unknown-thing marker.
constexpr int MinChannel = 64;
constexpr int ChannelSpan = 160;

std::string Upper(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(toupper(c)); });
	return text;
}

bool ReadText(const std::string &path, std::string &text)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	std::ostringstream buffer;
	buffer << in.rdbuf();
	text = buffer.str();
	return bool(in) || in.eof();
}

// The text without "//" and "/* */" comments, quoted strings kept whole and
// line ends kept, so that line numbers still match.
std::string WithoutComments(const std::string &text)
{
	std::string out;
	out.reserve(text.size());
	for (size_t at = 0; at < text.size(); ++at)
	{
		const char c = text[at];
		if (c == '"')
		{
			const size_t close = text.find('"', at + 1);
			const size_t end = close == std::string::npos ? text.size() : close + 1;
			out.append(text, at, end - at);
			at = end - 1;
			continue;
		}
		if (c == '/' && at + 1 < text.size() && text[at + 1] == '/')
		{
			while (at < text.size() && text[at] != '\n')
				++at;
			if (at < text.size())
				out += '\n';
			continue;
		}
		if (c == '/' && at + 1 < text.size() && text[at + 1] == '*')
		{
			const size_t close = text.find("*/", at + 2);
			const size_t end = close == std::string::npos ? text.size() : close + 2;
			out.append(size_t(std::count(text.begin() + long(at), text.begin() + long(end), '\n')), '\n');
			at = end - 1;
			continue;
		}
		out += c;
	}
	return out;
}

std::vector<std::string> Lines(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

std::vector<std::string> Words(const std::string &line)
{
	std::vector<std::string> words;
	std::istringstream in(line);
	for (std::string word; in >> word;)
		words.push_back(word);
	return words;
}

std::string Unquoted(const std::string &word)
{
	if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
		return word.substr(1, word.size() - 2);
	return word;
}

bool IsFlowWord(const std::string &word)
{
	const std::string upper = Upper(word);
	return upper == "GOTO" || upper == "STOP" || upper == "LOOP" || upper == "WAIT" || upper == "FAIL";
}

bool IsNumber(const std::string &word)
{
	const size_t digits = word[0] == '-' ? 1 : 0;
	return word.size() > digits && std::all_of(word.begin() + long(digits), word.end(), [](unsigned char c) {
		return isdigit(c) != 0;
	});
}

// The frames a sprite lump can name: A-Z and the three after them.
bool IsFrameLetter(char frame)
{
	return (frame >= 'A' && frame <= 'Z') || frame == '[' || frame == '\\' || frame == ']';
}

bool IsPictureless(const std::string &sprite)
{
	return std::any_of(std::begin(PicturelessSprites), std::end(PicturelessSprites),
	                   [&](const char *name) { return sprite == name; });
}

class FSpriteScanner
{
public:
	FSpriteScanner(const std::string &dir, std::vector<std::string> &lumps) : Dir(dir), Lumps(lumps) {}

	bool ScanFile(const std::string &name, int depth);
	std::string Error;

private:
	bool Fail(const std::string &file, size_t line, const std::string &message)
	{
		Error = Dir + "/" + file + ":" + std::to_string(line + 1) + ": " + message;
		return false;
	}
	bool ScanInclude(const std::string &file, size_t line, const std::vector<std::string> &words, int depth);
	bool FindStatesBlock(const std::string &file, size_t line, const std::vector<std::string> &words,
	                     bool &awaitingBrace, bool &inStates);
	bool ScanStateLine(const std::string &file, size_t line, std::vector<std::string> words);
	void AddFrame(const std::string &sprite, char frame);

	const std::string &Dir;
	std::vector<std::string> &Lumps;
	std::set<std::string> Seen;
};

bool FSpriteScanner::ScanFile(const std::string &name, int depth)
{
	if (depth > MaxIncludeDepth)
	{
		Error = Dir + "/" + name + ": includes nest deeper than " + std::to_string(MaxIncludeDepth) + " files";
		return false;
	}
	std::string text;
	if (!ReadText(Dir + "/" + name, text))
	{
		Error = Dir + "/" + name + ": cannot be read";
		return false;
	}
	const std::vector<std::string> lines = Lines(WithoutComments(text));
	// A states block opens with "states" and "{" (on its line or the next)
	// and closes with the first "}" on a line of its own.
	bool inStates = false, awaitingBrace = false;
	// A state line whose action's arguments run over several lines.
	std::string pending;
	int openParens = 0;
	for (size_t index = 0; index < lines.size(); ++index)
	{
		const std::vector<std::string> words = Words(lines[index]);
		if (!inStates && !words.empty() && words[0] == "#include")
		{
			if (!ScanInclude(name, index, words, depth))
				return false;
			continue;
		}
		if (!inStates)
		{
			if (!FindStatesBlock(name, index, words, awaitingBrace, inStates))
				return false;
			continue;
		}
		if (openParens == 0 && words.size() == 1 && words[0] == "}")
		{
			inStates = false;
			continue;
		}
		pending += " " + lines[index];
		for (char c : lines[index])
			openParens += c == '(' ? 1 : c == ')' ? -1 : 0;
		if (openParens > 0)
			continue;
		openParens = 0;
		const std::string line = pending;
		pending.clear();
		if (!ScanStateLine(name, index, Words(line)))
			return false;
	}
	if (inStates)
		return Fail(name, lines.size(), "a states block does not end");
	return true;
}

// Whether the line opens a states block: "states" then "{", alone at the end
// of their line (the "{" may stand on the next).
bool FSpriteScanner::FindStatesBlock(const std::string &file, size_t line, const std::vector<std::string> &words,
                                     bool &awaitingBrace, bool &inStates)
{
	for (size_t w = 0; w < words.size(); ++w)
	{
		const std::string upper = Upper(words[w]);
		if (upper == "STATES")
		{
			awaitingBrace = true;
			continue;
		}
		const bool opens = awaitingBrace && words[w][0] == '{';
		if (opens && (words[w] != "{" || w + 1 < words.size()))
			return Fail(file, line, "a states block's state lines begin on the line after its \"{\"");
		if (upper.rfind("STATES{", 0) == 0)
			return Fail(file, line, "write a space between \"states\" and its \"{\"");
		awaitingBrace = false;
		inStates = opens;
	}
	return true;
}

bool FSpriteScanner::ScanInclude(const std::string &file, size_t line, const std::vector<std::string> &words, int depth)
{
	if (words.size() != 2 || Unquoted(words[1]) == words[1])
		return Fail(file, line, "#include takes one quoted file name");
	const std::string target = Unquoted(words[1]);
	if (target.find("..") != std::string::npos || target.empty() || target[0] == '/')
		return Fail(file, line, "#include \"" + target + "\" does not name a file of the package");
	return ScanFile(target, depth + 1);
}

bool FSpriteScanner::ScanStateLine(const std::string &file, size_t line, std::vector<std::string> words)
{
	// Labels first ("Spawn:", or "Spawn" and ":"), then a flow keyword or
	// sprite, frames, duration and the rest.
	size_t at = 0;
	while (at < words.size())
	{
		if (words[at].size() > 1 && words[at].back() == ':' && words[at].find("::") == std::string::npos)
			++at;
		else if (at + 1 < words.size() && words[at + 1] == ":")
			at += 2;
		else
			break;
	}
	if (at >= words.size() || IsFlowWord(words[at]))
		return true;
	if (words.size() - at < 3)
		return Fail(file, line, "a state line needs a sprite, frames and a duration: \"" + words[at] + "\"");
	const std::string sprite = Upper(Unquoted(words[at]));
	const std::string frames = Upper(Unquoted(words[at + 1]));
	if (sprite.size() != SpriteNameLength)
		return Fail(file, line, "sprite name \"" + sprite + "\" is not four characters");
	if (!IsNumber(words[at + 2]))
		return Fail(file, line, "state duration \"" + words[at + 2] + "\" is not a number this tool reads");
	if (IsPictureless(sprite))
		return true;
	if (frames.empty())
		return Fail(file, line, "sprite " + sprite + " has no frames");
	for (char frame : frames)
	{
		if (!IsFrameLetter(frame))
			return Fail(file, line, std::string("frame '") + frame + "' of sprite " + sprite +
			                            " is none of A-Z, [, \\ and ], which this tool draws");
		AddFrame(sprite, frame);
	}
	return true;
}

void FSpriteScanner::AddFrame(const std::string &sprite, char frame)
{
	// "BFGGA0" is one of the lumps by which start-up knows a full first-game
	// file; drawn as the front view only, the frame shows the same everywhere.
	const std::string lump = sprite + frame + (sprite + frame == "BFGGA" ? "1" : "0");
	if (Seen.insert(lump).second)
		Lumps.push_back(lump);
}

// FNV-1a over the name: the same colour for the same sprite on every run.
uint32_t NameHash(const std::string &name)
{
	uint32_t hash = 2166136261u;
	for (unsigned char c : name)
		hash = (hash ^ c) * 16777619u;
	return hash;
}
}  // namespace

bool PackageSpriteLumps(const std::string &packageDir, std::vector<std::string> &lumps, std::string &error)
{
	FSpriteScanner scanner(packageDir, lumps);
	if (!scanner.ScanFile("decorate.txt", 0))
	{
		error = scanner.Error;
		return false;
	}
	return true;
}

std::string BuildPackageSprite(const std::string &lump)
{
	const std::string sprite = lump.substr(0, SpriteNameLength);
	const int frame = lump.size() > SpriteNameLength ? lump[SpriteNameLength] : 'A';
	const uint32_t hash = NameHash(sprite);
	const int width = MinSpriteWidth + int(hash % SizeSteps) * WidthStep;
	const int height = MinSpriteHeight + int((hash >> 4) % SizeSteps) * HeightStep;
	const int red = MinChannel + int((hash >> 8) & 0xFF) * ChannelSpan / 255;
	const int green = MinChannel + int((hash >> 16) & 0xFF) * ChannelSpan / 255;
	const int blue = MinChannel + int((hash >> 24) & 0xFF) * ChannelSpan / 255;
	const int16_t body = int16_t(NearestColor(red, green, blue));
	const int16_t ink = int16_t(NearestColor(0, 0, 0));
	FPictureImage image(width, height, body);
	// The frame's letter, twice the font's size, in the middle; frames of
	// one sprite also differ in a band whose height follows the letter.
	const int left = (width - GlyphWidth * LetterScale) / 2, top = (height - GlyphHeight * LetterScale) / 2;
	for (int y = 0; y < GlyphHeight * LetterScale; ++y)
		for (int x = 0; x < GlyphWidth * LetterScale; ++x)
			if (GlyphInk(frame, x / LetterScale, y / LetterScale))
				image.At(left + x, top + y) = ink;
	const int band = (frame - 'A') % (height / 2);
	for (int x = 0; x < width; ++x)
		image.At(x, band) = ink;
	// Standing on the floor, centred on the thing.
	image.LeftOffset = width / 2;
	image.TopOffset = height;
	return BuildPictureLump(image);
}
