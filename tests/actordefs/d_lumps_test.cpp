// DECORATE lumps as start-up reads them: every lump of that name across the
// loaded files in their order, the lumps they include by full or short name,
// and the names their errors carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/d_parse.h"
#include "actordefs/info.h"
#include "core/m_error.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

namespace
{
class DecorateLumps : public ::testing::Test
{
protected:
	void SetUp() override
	{
		PrepareActorInfoOnce();
		State.OnExit([] { Wads.Clear(); });
	}

	// Loads the files in order as the only ones.
	void Load(const std::vector<std::string> &paths)
	{
		FWadListNode *list = nullptr;
		for (const std::string &path : paths)
			W_AppendFileList(&list, path.c_str());
		W_InitMultipleFiles(&list);
	}

	std::string Pk3(const std::vector<std::pair<std::string, std::string>> &members)
	{
		FZipWriter zip;
		for (const auto &[name, data] : members)
			zip.Add(name, data);
		return Dir.Write("defs" + std::to_string(++Files) + ".pk3", zip.Build());
	}

	std::string Wad(const FWadWriter &wad) { return Dir.Write("defs" + std::to_string(++Files) + ".wad", wad.Build()); }

	// LoadDecorations' script error, "" when none.
	static std::string LoadError()
	{
		try
		{
			LoadDecorations();
		}
		catch (const CRecoverableError &error)
		{
			return error.GetMessage();
		}
		return "";
	}

	// The names of the classes the definitions made since the scope began.
	std::vector<std::string> NewClasses() const
	{
		std::vector<std::string> names;
		const FClassList runtime = FObjectClass::RuntimeActorClasses();
		for (unsigned int i = RuntimeBefore; i < runtime.Size(); ++i)
			names.push_back(runtime[i]->TypeName.GetText());
		return names;
	}

	FScopedState State;
	FTempDir Dir;
	int Files = 0;
	unsigned int RuntimeBefore = FObjectClass::RuntimeActorClasses().Size();
};

TEST_F(DecorateLumps, EveryLumpIsReadInLumpOrderWithItsIncludesInPlace)
{
	Load({
		Pk3({{"decorate.txt", "ACTOR InPackage {}\n#include \"actors/more.txt\"\nACTOR AfterInclude {}\n"},
		     {"actors/more.txt", "ACTOR FromFullName {}\n#include \"SHORT\"\n"}}),
		Wad(FWadWriter().Lump("DECORATE", "ACTOR FirstWad {}\n").Lump("SHORT", "ACTOR Shadowed {}\n")),
		Wad(FWadWriter()
		        .Lump("DECORATE", "ACTOR SecondWad1 {}\n")
		        .Lump("SHORT", "ACTOR FromShortName {}\n")
		        .Lump("DECORATE", "ACTOR SecondWad2 {}\n")),
	});
	FDefinitionsScope scope;
	ASSERT_EQ(LoadError(), "");
	// A short name finds the last lump of that name, as every lookup does.
	const std::vector<std::string> expected = {"InPackage", "FromFullName", "FromShortName", "AfterInclude",
	                                           "FirstWad", "SecondWad1", "SecondWad2"};
	EXPECT_EQ(NewClasses(), expected);
}

struct FIncludeCase
{
	const char *What;
	std::vector<std::pair<std::string, std::string>> Lumps;  // of one WAD
	std::string Error;
	std::vector<std::string> Classes;
};

TEST_F(DecorateLumps, IncludesParseTheirLumpInPlaceAndRefuseCycles)
{
	std::vector<std::pair<std::string, std::string>> deep;
	for (int i = 0; i < 70; ++i)
		deep.push_back({"DEEP" + std::to_string(i), "#include \"DEEP" + std::to_string(i + 1) + "\"\n"});
	deep.insert(deep.begin(), {"DECORATE", "#include \"DEEP0\"\n"});
	std::vector<std::pair<std::string, std::string>> nested = {
		{"DECORATE", "ACTOR Top {}\n#include \"MIDDLE\"\nACTOR Bottom {}\n"},
		{"MIDDLE", "#include \"INNER\"\nACTOR Middle {}\n"},
		{"INNER", "ACTOR Inner {}\n"},
	};
	const FIncludeCase cases[] = {
		{"nested", nested, "", {"Top", "Inner", "Middle", "Bottom"}},
		// Two includes of one lump, one after the other, are no cycle.
		{"the same lump twice",
		 {{"DECORATE", "#include \"ONE\"\n#include \"ONE\"\n"}, {"ONE", "const int Once = 1;\n"}},
		 "Script error, \"ONE\" line 1:\n'Once' is already defined in class 'Actor'.\n", {}},
		{"missing", {{"DECORATE", "ACTOR Before {}\n\n#include \"NOPE\"\n"}},
		 "Script error, \"DECORATE\" line 3:\nLump 'NOPE' not found\n", {"Before"}},
		// A name of more than 8 characters is no short name.
		{"long", {{"DECORATE", "#include \"LONGNAMES\"\n"}, {"LONGNAME", "ACTOR Wrong {}\n"}},
		 "Script error, \"DECORATE\" line 1:\nLump 'LONGNAMES' not found\n", {}},
		{"itself", {{"DECORATE", "#include \"DECORATE\"\n"}},
		 "Script error, \"DECORATE\" line 1:\nRecursive include of 'DECORATE'\n", {}},
		{"a cycle", {{"DECORATE", "#include \"PING\"\n"}, {"PING", "#include \"PONG\"\n"}, {"PONG", "\n#include \"PING\"\n"}},
		 "Script error, \"PONG\" line 2:\nRecursive include of 'PING'\n", {}},
		{"too deep", deep, "Script error, \"DEEP62\" line 1:\nIncludes nested too deeply\n", {}},
	};
	for (const FIncludeCase &test : cases)
	{
		SCOPED_TRACE(test.What);
		FWadWriter wad;
		for (const auto &[name, data] : test.Lumps)
			wad.Lump(name, data);
		Load({Wad(wad)});
		FDefinitionsScope scope;
		EXPECT_EQ(LoadError(), test.Error);
		EXPECT_EQ(NewClasses(), test.Classes);
	}
}

// A WAD's lumps have only a short name; a package's have their path.
TEST_F(DecorateLumps, ErrorsNameTheLumpByItsFullOrShortName)
{
	Load({Pk3({{"decorate.txt", "ACTOR Fine {}\n"}, {"actors/bad.txt", "\n;\n"}}),
	      Wad(FWadWriter().Lump("DECORATE", "#include \"actors/bad.txt\"\n"))});
	FDefinitionsScope scope;
	EXPECT_EQ(LoadError(), "Script error, \"actors/bad.txt\" line 2:\nUnexpected ';'\n");

	Load({Wad(FWadWriter().Lump("DECORATE", "ACTOR Foo\n{\n ;\n}\n"))});
	FDefinitionsScope again;
	EXPECT_EQ(LoadError(), "Script error, \"DECORATE\" line 3:\nUnexpected ';' in definition of 'Foo'\n");
}
}  // namespace
