// Every string-table key the engine's code names has a text in the engine's
// own package, so no message shows up as its raw key. The keys are collected
// from the sources: the literal argument of every LANG_Lookup call, and every
// literal of the key families that reach the string table through tables and
// helpers (cheat messages, menu texts).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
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

std::set<std::string> KeysNamedByTheCode()
{
	static const std::regex lookup(R"re(LANG_Lookup\(\s*"([^"\\]+)"\s*\))re");
	static const std::regex family(R"re("((?:STSTR|TXT|MNU)_[A-Z0-9_]+)")re");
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
			const std::string text = ReadSource(entry.path());
			for (const std::regex *pattern : {&lookup, &family})
				for (auto it = std::sregex_iterator(text.begin(), text.end(), *pattern); it != std::sregex_iterator();
					 ++it)
					keys.insert((*it)[1].str());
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
