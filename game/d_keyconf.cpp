// KEYCONF: the key-configuration lumps of game data, run as command lines in
// a mode where only the few commands that set up keys, aliases, weapon slots
// and player classes are accepted.
#include <cstring>
#include <string>

#include "console/c_dispatch.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_files.h"

bool KeyConfMode;

namespace
{
constexpr size_t MaxKeyConfLine = 4095;

// The line up to a "//" outside double quotes.
size_t CommandLength(const std::string &line)
{
	bool quoted = false;
	for (size_t i = 0; i < line.size(); ++i)
	{
		if (line[i] == '"')
			quoted = !quoted;
		else if (!quoted && line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/')
			return i;
	}
	return line.size();
}

void RunKeyConfLine(std::string line)
{
	if (!line.empty() && line.back() == '\r')
		line.pop_back();
	if (line.size() < 2)
		return;
	if (line.size() > MaxKeyConfLine)
		line.resize(MaxKeyConfLine);
	line.resize(CommandLength(line));
	if (line.empty())
		return;
	// The runner writes into its text while it splits it.
	C_RunCommandText(line.data(), 0);
}

void RunKeyConfText(const char *text, size_t length)
{
	size_t start = 0;
	while (start < length)
	{
		const void *newline = memchr(text + start, '\n', length - start);
		const size_t end = newline != nullptr ? size_t(static_cast<const char *>(newline) - text) : length;
		RunKeyConfLine(std::string(text + start, end - start));
		start = end + 1;
	}
}
}  // namespace

void D_ExecuteKeyConfLumps()
{
	// An error inside a line must not leave every later command refused.
	struct FModeScope
	{
		FModeScope() { KeyConfMode = true; }
		~FModeScope() { KeyConfMode = false; }
	} scope;
	int cursor = 0;
	for (int lump = W_NextMatch("KEYCONF", &cursor, false); lump != -1; lump = W_NextMatch("KEYCONF", &cursor, false))
	{
		const FLumpData data = W_LoadWholeLump(lump);
		RunKeyConfText(data.GetChars(), data.Len());
	}
}
