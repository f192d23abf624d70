// The string table: every text the player reads, looked up by key.
//
// The table is filled from every LANGUAGE lump and keeps, for each key, the
// text of the most preferred language that defines it; texts added at run time
// (text patches) beat every lump and survive reloads. Keys compare without
// regard to letter case (ASCII only, as the name hash does), so a key hashes to
// one bucket whatever its case and every chain is sorted the same way.
//
// Texts come from add-on files: whoever prints one passes it as a "%s"
// argument, never as a format.
#pragma once

#include <cstddef>
#include <cstdint>

// One entry, header and texts in a single block: the text follows the header,
// the key follows the text's terminator.
struct FLanguageEntry
{
	FLanguageEntry *Next;
	char *Key;     // inside the same block
	uint8_t Pass;  // 0 run-time additions, 1..14 lump texts (smaller: preferred)

	char *Text() { return reinterpret_cast<char *>(this + 1); }
	const char *Text() const { return reinterpret_cast<const char *>(this + 1); }
};

class FLanguageTable
{
public:
	static constexpr unsigned BucketCount = 128;

	constexpr FLanguageTable() : Buckets{} {}
	~FLanguageTable();
	FLanguageTable(const FLanguageTable &) = delete;
	FLanguageTable &operator=(const FLanguageTable &) = delete;

	// Chains sorted by key, ascending, case-insensitive.
	FLanguageEntry *Buckets[BucketCount];
};

// Where a key lives in its chain: the link that points at its entry, or at the
// first entry sorting after it (where the key would be inserted).
struct FLanguageSlot
{
	FLanguageEntry **Link;
	FLanguageEntry *Entry;  // null when the key is absent
};

// Language ids: up to three lower-case letters, the first in the lowest byte.
constexpr uint32_t MakeLanguageId(char a, char b, char c)
{
	return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16;
}
constexpr uint32_t LANG_AnyLanguage = 0x2A;  // a "*" section
constexpr uint32_t LANG_Default = 0x2A2A;    // a "default" section

// The languages a reload prefers, most preferred first. The platform's
// language detection may change them before a reload.
extern uint32_t LanguageIDs[4];

// The program's one table. Constant-initialised, so it is usable from any
// static initialiser.
extern FLanguageTable GlobalLanguageTable;

void LANG_FreeData(FLanguageTable &table);
// Drops the lump texts and keeps the run-time additions.
void LANG_FreeLanguageStrings(FLanguageTable &table);
// Rebuilds the lump texts from every LANGUAGE lump in lump order. With
// defaultOnly only the "default" sections are read.
void LANG_ReloadAll(FLanguageTable &table, bool defaultOnly);
// Reads the sections of one lump that match the language: all three letters
// when exact, the first two otherwise.
void LANG_ParseLanguageLump(FLanguageTable &table, int lump, uint32_t languageId, bool exact, int pass);

// The text of the key, or null.
const char *LANG_Check(const FLanguageTable &table, const char *key);
// The text of the key, or the key itself.
const char *LANG_Lookup(const FLanguageTable &table, const char *key);
FLanguageSlot LANG_FindEntry(FLanguageTable &table, const char *key);
// The key of the first entry (buckets in order, each chain in order) whose
// text equals the given one exactly, or null.
const char *LANG_FindKey(const FLanguageTable &table, const char *text);
// Adds or replaces the key's entry as a run-time addition.
void LANG_Add(FLanguageTable &table, const char *key, const char *text);

// The same on the program's table.
const char *LANG_Check(const char *key);
const char *LANG_Lookup(const char *key);
const char *LANG_FindKey(const char *text);
void LANG_Add(const char *key, const char *text);
void LANG_ReloadAll();

// Decodes the escapes of LANGUAGE texts in place (\n, \c for the text-colour
// escape byte, \r, \t, backslash-newline removed, any other character taken
// as itself) up to the terminating zero; returns the new length.
size_t LANG_ProcessEscapes(char *text);
