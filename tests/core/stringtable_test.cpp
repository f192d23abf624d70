// The string table: which language's text a key keeps when LANGUAGE lumps
// disagree, run-time additions against reloads, the table's lookups, the escape
// decoding of texts, and the reader's syntax errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/namehash.h"
#include "core/stringtable.h"
#include "core/w_wad.h"
#include "platform/i_error.h"
#include "tests/support/capture.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// Drives the string table with small LANGUAGE lumps written to temporary WADs. A test loads its
// WADs into Wads, lets LANG_ReloadAll read them into the fixture's Table, then asks for the text a
// key kept or for the number of the pass that supplied it. A lower pass beats a higher one, and
// within one pass the later definition replaces the earlier. LanguageIDs, Wads and
// GlobalLanguageTable are global, so the fixture resets them after each test.
constexpr uint32_t Enu = MakeLanguageId('e', 'n', 'u');
constexpr uint32_t Deu = MakeLanguageId('d', 'e', 'u');

class StringTableTest : public ::testing::Test
{
protected:
	FTempDir Dir;
	FLanguageTable Table;

	void SetUp() override { SetLanguages(Enu); }

	void TearDown() override
	{
		SetLanguages(Enu);
		LANG_FreeData(GlobalLanguageTable);
		Wads.Clear();
	}

	// Slots 1 to 3 stay Enu, so only the most preferred language differs between tests.
	static void SetLanguages(uint32_t first)
	{
		LanguageIDs[0] = first;
		for (int i = 1; i < 4; ++i)
			LanguageIDs[i] = Enu;
	}

	// One WAD per text, each holding a LANGUAGE lump, loaded in order.
	void LoadLanguageLumps(const std::vector<std::string> &lumps)
	{
		FWadListNode *list = nullptr;
		for (size_t i = 0; i < lumps.size(); ++i)
		{
			// Names restart at l0.wad on each call and overwrite the files of the call before, so
			// a test that loads in a loop clears Wads between rounds.
			const std::string path = Dir.Write("l" + std::to_string(i) + ".wad",
			                                   FWadWriter().Lump("LANGUAGE", lumps[i]).Build());
			W_AppendFileList(&list, path.c_str());
		}
		FOutputCapture quiet(1);
		W_InitMultipleFiles(&list);
	}

	std::string Text(const char *key) const
	{
		// The marker keeps a missing key apart from a key whose text is empty.
		const char *text = LANG_Check(Table, key);
		return text != nullptr ? text : "(absent)";
	}

	// The pass an entry came from, or -1.
	int PassOf(const char *key)
	{
		const FLanguageSlot slot = LANG_FindEntry(Table, key);
		return slot.Entry != nullptr ? slot.Entry->Pass : -1;
	}

	std::string ReloadError()
	{
		try
		{
			LANG_ReloadAll(Table, false);
		}
		catch (const CRecoverableError &error)
		{
			return error.GetMessage();
		}
		return "(nothing raised)";
	}
};

TEST_F(StringTableTest, PreferredLanguageWinsAcrossLumpsAndLaterLumpWinsTies)
{
	LoadLanguageLumps({
		"[enu]\nA = \"enu1\";\nC = \"c1\";\nD = \"first\";\nD = \"second\";\n[default]\nB = \"def1\";\n",
		"[default]\nA = \"def2\";\n[enu]\nB = \"enu2\";\nC = \"c2\";\n",
	});
	LANG_ReloadAll(Table, false);

	// A keeps its pass 2 text although a later lump offers one in pass 14, and B moves from pass
	// 14 to pass 2. C and D are ties within pass 2, one across lumps and one inside a lump.
	EXPECT_EQ(Text("A"), "enu1");
	EXPECT_EQ(Text("B"), "enu2");
	EXPECT_EQ(Text("C"), "c2");
	EXPECT_EQ(Text("D"), "second");
}

TEST_F(StringTableTest, LaterPreferredLanguagesRankBelowEarlierOnes)
{
	SetLanguages(Deu);
	LoadLanguageLumps({"[deu]\nK = \"de\";\n", "[enu]\nK = \"en\";\n[de]\nL = \"de2\";\n"});
	LANG_ReloadAll(Table, false);

	EXPECT_EQ(Text("K"), "de");
	EXPECT_EQ(PassOf("K"), 2);
	EXPECT_EQ(PassOf("L"), 3);
}

TEST_F(StringTableTest, SectionHeadersChooseTheirPass)
{
	struct FCase
	{
		const char *Header;
		int Pass;  // -1: never read
	};
	// With Enu in slot 0 its full code is pass 2, its two-letter code pass 3 and "eng" pass 4.
	// Three passes for each of four slots after pass 1 for * end at 13, which fits default at 14.
	// A header with several codes gets the earliest pass that matches, so "[deu en eng]" is 3. A ~
	// code that covers the preferred language shuts the section out wherever it stands in the
	// header.
	const FCase cases[] = {
		{"[*]", 1},
		{"[enu]", 2},
		{"[ENU]", 2},
		{"[en]", 3},
		{"[eng]", 4},
		{"[EnG]", 4},
		{"[Default]", 14},
		{"[deu]", -1},
		{"[enu ~deu]", 2},
		{"[~deu enu]", 2},
		{"[eng ~enu]", -1},
		{"[~enu enu]", -1},
		{"[~en eng]", -1},
		{"[deu enu]", 2},
		{"[deu en eng]", 3},
	};
	for (const FCase &c : cases)
	{
		LoadLanguageLumps({std::string(c.Header) + "\nK = \"x\";\n"});
		LANG_ReloadAll(Table, false);
		EXPECT_EQ(PassOf("K"), c.Pass) << c.Header;
		LANG_FreeData(Table);
		Wads.Clear();
	}
}

TEST_F(StringTableTest, DefaultOnlyReadsDefaultSections)
{
	LoadLanguageLumps({"[enu]\nA = \"enu\";\nB = \"enu\";\n[default]\nA = \"def\";\n[*]\nC = \"any\";\n"});
	LANG_ReloadAll(Table, true);

	EXPECT_EQ(Text("A"), "def");
	// Only one pass runs in this mode, so default sections count as pass 1 here and not 14.
	EXPECT_EQ(PassOf("A"), 1);
	EXPECT_EQ(Text("B"), "(absent)");
	EXPECT_EQ(Text("C"), "(absent)");
}

TEST_F(StringTableTest, RunTimeAdditionsBeatLumpsAndSurviveReloads)
{
	LoadLanguageLumps({"[enu]\nKEPT = \"lump\";\nADDED = \"lump\";\nGONE = \"lump\";\n"});
	LANG_ReloadAll(Table, false);
	LANG_Add(Table, "added", "patched");
	LANG_Add(Table, "NEW", "new");

	LANG_ReloadAll(Table, false);
	EXPECT_EQ(Text("ADDED"), "patched");
	EXPECT_EQ(Text("new"), "new");
	EXPECT_EQ(Text("kept"), "lump");

	// With no lumps left, the reload drops the lump texts and keeps what LANG_Add put in.
	Wads.Clear();
	LANG_ReloadAll(Table, false);
	EXPECT_EQ(Text("ADDED"), "patched");
	EXPECT_EQ(Text("GONE"), "(absent)");
}

TEST_F(StringTableTest, LookupsIgnoreKeyCase)
{
	LANG_Add(Table, "Hello", "one");
	LANG_Add(Table, "HELLO", "two");

	EXPECT_STREQ(LANG_Lookup(Table, "hello"), "two");
	EXPECT_STREQ(LANG_Check(Table, "hElLo"), "two");
	// The second LANG_Add replaced the key's spelling along with its text.
	EXPECT_STREQ(LANG_FindKey(Table, "two"), "HELLO");
	EXPECT_EQ(LANG_FindKey(Table, "one"), nullptr);
	EXPECT_EQ(LANG_Check(Table, "HELLO2"), nullptr);
	const char *missing = "MISSING_KEY";
	// This compares pointers: for a missing key the caller's own string comes back, not a copy.
	EXPECT_EQ(LANG_Lookup(Table, missing), missing);
}

TEST_F(StringTableTest, ChainsStaySortedWhateverTheInsertionOrder)
{
	// Enough keys that chains hold several entries each.
	std::vector<std::string> keys;
	// 7919 shares no factor with 600, so the products modulo 600 give each number from 0 to 599
	// once, in scattered order: 0, 119, 238 and so on.
	for (int i = 0; i < 600; ++i)
		keys.push_back("KEY" + std::to_string((i * 7919) % 600));
	for (const std::string &key : keys)
		LANG_Add(Table, key.c_str(), ("t" + key).c_str());

	for (const FLanguageEntry *head : Table.Buckets)
	{
		// The comparison is strict, so it also rules out two entries for one key in a chain.
		for (const FLanguageEntry *entry = head; entry != nullptr && entry->Next != nullptr; entry = entry->Next)
			EXPECT_LT(W_CompareNoCase(entry->Key, entry->Next->Key), 0);
	}
	for (const std::string &key : keys)
		EXPECT_EQ(Text(key.c_str()), "t" + key);
}

TEST_F(StringTableTest, FindKeyScansBucketsInOrderThenEachChain)
{
	// Three keys of one text: two sharing the lowest bucket, one in a higher.
	std::vector<std::string> byBucket[FLanguageTable::BucketCount];
	for (int i = 0; byBucket[0].size() < 2 || byBucket[1].empty(); ++i)
	{
		const std::string key = "K" + std::to_string(i);
		byBucket[MakeNameHash(key.c_str()) & 127].push_back(key);
	}
	// The key in the higher bucket goes in first, so a search that followed insertion order would
	// return the wrong key.
	LANG_Add(Table, byBucket[1][0].c_str(), "same");
	LANG_Add(Table, byBucket[0][1].c_str(), "same");
	LANG_Add(Table, byBucket[0][0].c_str(), "same");

	const std::string first = std::min(byBucket[0][0], byBucket[0][1]);
	EXPECT_EQ(LANG_FindKey(Table, "same"), first);
	EXPECT_EQ(LANG_FindKey(Table, "Same"), nullptr);
}

TEST_F(StringTableTest, EscapesDecodeInPlace)
{
	struct FCase
	{
		std::string In;
		std::string Out;
	};
	// An unknown escape keeps its letter, a backslash before a newline vanishes with it, and a
	// lone backslash at the end stays.
	const FCase cases[] = {
		{"plain", "plain"},
		{"a\\nb", "a\nb"},
		{"\\cKred", "\x1CKred"},
		{"\\r\\t", "\r\t"},
		{"one\\\ntwo", "onetwo"},
		{"\\q\\\\\\\"", "q\\\""},
		{"end\\", "end\\"},
		{"", ""},
	};
	for (const FCase &c : cases)
	{
		std::string buffer = c.In;
		const size_t length = LANG_ProcessEscapes(buffer.data());
		EXPECT_EQ(std::string(buffer.c_str(), length), c.Out) << c.In;
		// The returned length must also be where the shortened text is terminated.
		EXPECT_EQ(strlen(buffer.c_str()), length) << c.In;
	}
}

TEST_F(StringTableTest, LumpTextsJoinDecodedStrings)
{
	LoadLanguageLumps({
		"[enu]\n"
		"JOINED = \"a\\n\" \"b\\tc\" \"\\\"q\\\"\";\n"
		"COLOUR = \"\\cGgreen\";\n"
		"CONTINUED = \"one\\\ntwo\";\n"
		"EMPTY = \"\";\n"
		"// comment\n"
		"/* block */ AFTER = \"x\"; \n",
	});
	LANG_ReloadAll(Table, false);

	EXPECT_EQ(Text("JOINED"), "a\nb\tc\"q\"");
	EXPECT_EQ(Text("COLOUR"), "\x1CGgreen");
	// Read from a lump, the newline after the backslash survives, while LANG_ProcessEscapes on its
	// own drops it and gives "onetwo".
	EXPECT_EQ(Text("CONTINUED"), "one\ntwo");
	EXPECT_EQ(Text("EMPTY"), "");
	EXPECT_EQ(Text("AFTER"), "x");
}

TEST_F(StringTableTest, SyntaxErrorsNameTheLumpAndLine)
{
	struct FCase
	{
		const char *Lump;
		const char *Message;
	};
	// The "[deu]" case shows that a section in a language nobody asked for is still checked for
	// syntax.
	const FCase cases[] = {
		{"K = \"x\";\n", "Script error, \"LANGUAGE\" line 1:\nFound a string without a language specified.\n"},
		{"[enu]\n[english]\n",
		 "Script error, \"LANGUAGE\" line 2:\nThe language code must be 2 or 3 characters long.\n"
		 "'english' is 7 characters long.\n"},
		{"[e]\n", "Script error, \"LANGUAGE\" line 1:\nThe language code must be 2 or 3 characters long.\n"
		          "'e' is 1 characters long.\n"},
		{"[enu ~]\n", "Script error, \"LANGUAGE\" line 1:\nYou must specify a language after ~\n"},
		{"[deu]\n\nK \"x\";\n", "Script error, \"LANGUAGE\" line 3:\nExpected '=', got 'x'.\n"},
		{"[enu]\nK = \"x\"", "Script error, \"LANGUAGE\" line 2:\nMissing string (unexpected end of file).\n"},
	};
	for (const FCase &c : cases)
	{
		LoadLanguageLumps({c.Lump});
		EXPECT_EQ(ReloadError(), c.Message) << c.Lump;
		Wads.Clear();
	}
}

TEST_F(StringTableTest, GlobalFormsUseTheProgramTable)
{
	LoadLanguageLumps({"[enu]\nHELLO = \"hi\";\n"});
	LANG_Add("RUNTIME", "added");
	LANG_ReloadAll();

	EXPECT_STREQ(LANG_Lookup("hello"), "hi");
	EXPECT_STREQ(LANG_Check("runtime"), "added");
	EXPECT_STREQ(LANG_FindKey("hi"), "HELLO");
	EXPECT_STREQ(LANG_Lookup("NOPE"), "NOPE");
	// The forms without a table argument must leave the fixture's own table empty.
	EXPECT_EQ(LANG_Check(Table, "HELLO"), nullptr);
}
}  // namespace
