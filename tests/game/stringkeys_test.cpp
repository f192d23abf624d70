// Every string-table key the engine's code names has a text in the engine's
// own package, so no message shows up as its raw key. The keys are collected
// from the sources: the literal argument of every LANG_Lookup call, and every
// literal of the key families that reach the string table through tables and
// helpers (cheat messages, menu texts, the announcer's lines).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <set>
#include <string>

#include "core/stringtable.h"
#include "core/w_wad.h"
#include "tests/support/capture.h"

namespace
{
// The directories of the program's code.
const char *const CodeDirs[] = {"actordefs", "console", "core", "game", "games", "maps", "objects", "platform",
	"play", "render", "scripting", "sound", "ui", "video"};

std::string ReadSource(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The quoted literal that starts at text[open] (a '"'), or "" when it holds
// an escape or does not end.
std::string LiteralAt(const std::string &text, size_t open)
{
	const size_t close = text.find('"', open + 1);
	if (close == std::string::npos)
		return "";
	const std::string literal = text.substr(open + 1, close - open - 1);
	return literal.find('\\') == std::string::npos ? literal : "";
}

// The literal argument of every LANG_Lookup call, and every literal of the
// key families.
void CollectKeys(const std::string &text, std::set<std::string> &keys)
{
	static const std::string call = "LANG_Lookup(";
	for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1))
	{
		const size_t open = text.find_first_not_of(" \t\n", at + call.size());
		if (open == std::string::npos || text[open] != '"')
			continue;
		const std::string literal = LiteralAt(text, open);
		const size_t after = text.find_first_not_of(" \t\n", open + literal.size() + 2);
		if (!literal.empty() && after != std::string::npos && text[after] == ')')
			keys.insert(literal);
	}
	static const char *const families[] = {"\"STSTR_", "\"TXT_", "\"MNU_", "\"BBA_"};
	for (const char *family : families)
		for (size_t at = text.find(family); at != std::string::npos; at = text.find(family, at + 1))
		{
			const size_t end = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", at + strlen(family));
			if (end != std::string::npos && end > at + strlen(family) && text[end] == '"')
				keys.insert(text.substr(at + 1, end - at - 1));
		}
}

std::set<std::string> KeysNamedByTheCode()
{
	std::set<std::string> keys;
	for (const char *dir : CodeDirs)
	{
		const std::filesystem::path root = std::filesystem::path(QUORL_SOURCE_DIR) / dir;
		if (!std::filesystem::is_directory(root))
			continue;
		for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
		{
			const std::string extension = entry.path().extension().string();
			if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
				continue;
			CollectKeys(ReadSource(entry.path()), keys);
		}
	}
	return keys;
}

TEST(StringKeys, EveryKeyTheCodeNamesHasATextInThePackage)
{
	const std::set<std::string> keys = KeysNamedByTheCode();
	// The collection itself works: keys of each kind are found.
	ASSERT_TRUE(keys.count("GGSAVED"));
	ASSERT_TRUE(keys.count("STSTR_BEHOLDX"));
	ASSERT_TRUE(keys.count("BBA_CASTRA"));

	FWadListNode *files = nullptr;
	W_AppendFileList(&files, QUORL_PACKAGE_PATH);
	{
		FOutputCapture quiet(1);
		W_InitMultipleFiles(&files);
	}
	LANG_ReloadAll();
	for (const std::string &key : keys)
		EXPECT_NE(LANG_Check(key.c_str()), nullptr) << key << " has no text in the package";
	LANG_FreeLanguageStrings(GlobalLanguageTable);
	Wads.Clear();
}
}  // namespace
