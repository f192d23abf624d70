// The string table and its LANGUAGE reader.
//
// Every lump is read in passes, one per language match from most to least
// preferred; an entry records the pass that gave it, and a later definition
// replaces it only from a pass at least as preferred. Run-time additions carry
// pass 0, so no lump can replace them and a reload keeps them.
#include "core/stringtable.h"

#include <cstdlib>
#include <cstring>

#include "core/m_alloc.h"
#include "core/namehash.h"
#include "core/refstring.h"
#include "core/sc_man.h"
#include "core/w_wad.h"

uint32_t LanguageIDs[4] = {
	MakeLanguageId('e', 'n', 'u'),
	MakeLanguageId('e', 'n', 'u'),
	MakeLanguageId('e', 'n', 'u'),
	MakeLanguageId('e', 'n', 'u'),
};

namespace
{
constexpr char TextColorEscape = '\x1C';
constexpr int DefaultOnlyPass = 1;
constexpr int DefaultPass = 14;

FLanguageEntry *&BucketOf(FLanguageTable &table, const char *key)
{
	return table.Buckets[MakeNameHash(key) & (FLanguageTable::BucketCount - 1)];
}

const FLanguageEntry *FindConstEntry(const FLanguageTable &table, const char *key)
{
	const FLanguageEntry *entry = table.Buckets[MakeNameHash(key) & (FLanguageTable::BucketCount - 1)];
	for (; entry != nullptr; entry = entry->Next)
	{
		const int order = W_CompareNoCase(entry->Key, key);
		if (order == 0)
			return entry;
		if (order > 0)
			return nullptr;
	}
	return nullptr;
}

FLanguageEntry *NewEntry(const char *key, const char *text, size_t textLength, int pass)
{
	const size_t keyLength = strlen(key);
	auto *entry = static_cast<FLanguageEntry *>(M_AllocChecked(sizeof(FLanguageEntry) + textLength + 1 + keyLength + 1));
	entry->Next = nullptr;
	entry->Pass = uint8_t(pass);
	char *textCopy = entry->Text();
	memcpy(textCopy, text, textLength);
	textCopy[textLength] = '\0';
	entry->Key = textCopy + textLength + 1;
	memcpy(entry->Key, key, keyLength + 1);
	return entry;
}

// Puts a new entry into the slot, freeing the one it replaces.
void PlaceEntry(const FLanguageSlot &slot, FLanguageEntry *entry)
{
	entry->Next = slot.Entry != nullptr ? slot.Entry->Next : *slot.Link;
	free(slot.Entry);
	*slot.Link = entry;
}

// A section code as a language id; raises the script error for a code of the
// wrong length.
uint32_t ReadLanguageCode(FScriptScanner &sc)
{
	const char *code = sc.TokenText;
	if (strcmp(code, "*") == 0)
		return LANG_AnyLanguage;
	if (W_CompareNoCase(code, "default") == 0)
		return LANG_Default;
	const size_t length = strlen(code);
	if (length != 2 && length != 3)
		sc.SC_RaiseScriptError("The language code must be 2 or 3 characters long.\n'%s' is %lu characters long.",
		                       code, static_cast<unsigned long>(length));
	uint32_t id = 0;
	for (size_t i = 0; i < length; ++i)
	{
		char c = code[i];
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
		id |= uint32_t(uint8_t(c)) << (8 * i);
	}
	return id;
}

// Reads a section header after its "[" and tells whether the section is for
// the language. A "~" excludes the code that follows it.
bool ReadSectionHeader(FScriptScanner &sc, uint32_t languageId, bool exact)
{
	const uint32_t mask = exact ? 0xFFFFFFu : 0xFFFFu;
	bool included = false;
	bool excluded = false;
	bool negate = false;
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("]"))
		{
			if (negate)
				sc.SC_RaiseScriptError("You must specify a language after ~");
			return included && !excluded;
		}
		if (sc.SC_TokenIs("~"))
		{
			negate = true;
			continue;
		}
		const uint32_t id = ReadLanguageCode(sc);
		if ((id & mask) == (languageId & mask))
			(negate ? excluded : included) = true;
		negate = false;
	}
}

// Reads the strings of an entry after its "=" up to the ";", each decoded,
// concatenated.
FRefString ReadEntryText(FScriptScanner &sc)
{
	FRefString text;
	for (sc.SC_RequireString(); !sc.SC_TokenIs(";"); sc.SC_RequireString())
	{
		FRefString segment(sc.TokenText, size_t(sc.TokenLength));
		const size_t length = LANG_ProcessEscapes(segment.PinBuffer());
		text.AppendChars(segment.GetChars(), length);
		segment.UnpinBuffer();
	}
	return text;
}

void StoreLumpEntry(FLanguageTable &table, const char *key, const FRefString &text, int pass)
{
	const FLanguageSlot slot = LANG_FindEntry(table, key);
	if (slot.Entry != nullptr && pass > slot.Entry->Pass)
		return;
	PlaceEntry(slot, NewEntry(key, text.GetChars(), text.Len(), pass));
}
}  // namespace

// The program's one string table. Constant-initialised, so it exists before
// any static variable or callback can reach it; the C library destroys it at
// exit.
constinit FLanguageTable GlobalLanguageTable;

FLanguageTable::~FLanguageTable()
{
	LANG_FreeData(*this);
}

void LANG_FreeData(FLanguageTable &table)
{
	for (FLanguageEntry *&head : table.Buckets)
	{
		while (head != nullptr)
		{
			FLanguageEntry *next = head->Next;
			free(head);
			head = next;
		}
	}
}

void LANG_FreeLanguageStrings(FLanguageTable &table)
{
	for (FLanguageEntry *&head : table.Buckets)
	{
		FLanguageEntry **link = &head;
		while (*link != nullptr)
		{
			FLanguageEntry *entry = *link;
			if (entry->Pass == 0)
			{
				link = &entry->Next;
				continue;
			}
			*link = entry->Next;
			free(entry);
		}
	}
}

void LANG_ParseLanguageLump(FLanguageTable &table, int lump, uint32_t languageId, bool exact, int pass)
{
	FScriptScanner sc(lump, "LANGUAGE");
	sc.SC_UseCTokens(true);
	sc.SC_UseEscapes(true);

	bool inSection = false;
	bool readSection = false;
	while (sc.SC_NextString())
	{
		if (sc.SC_TokenIs("["))
		{
			inSection = true;
			readSection = ReadSectionHeader(sc, languageId, exact);
			continue;
		}
		if (!inSection)
			sc.SC_RaiseScriptError("Found a string without a language specified.");
		const FRefString key(sc.TokenText);
		sc.SC_ExpectString("=");
		const FRefString text = ReadEntryText(sc);
		if (readSection)
			StoreLumpEntry(table, key.GetChars(), text, pass);
	}
}

void LANG_ReloadAll(FLanguageTable &table, bool defaultOnly)
{
	LANG_FreeLanguageStrings(table);
	int cursor = 0;
	for (int lump; (lump = W_NextMatch("LANGUAGE", &cursor, false)) >= 0;)
	{
		if (defaultOnly)
		{
			LANG_ParseLanguageLump(table, lump, LANG_Default, true, DefaultOnlyPass);
			continue;
		}
		LANG_ParseLanguageLump(table, lump, LANG_AnyLanguage, true, 1);
		for (int n = 0; n < 4; ++n)
		{
			const uint32_t id = LanguageIDs[n];
			LANG_ParseLanguageLump(table, lump, id, true, 3 * n + 2);
			LANG_ParseLanguageLump(table, lump, id & 0xFFFFu, true, 3 * n + 3);
			LANG_ParseLanguageLump(table, lump, id, false, 3 * n + 4);
		}
		LANG_ParseLanguageLump(table, lump, LANG_Default, true, DefaultPass);
	}
}

const char *LANG_Check(const FLanguageTable &table, const char *key)
{
	const FLanguageEntry *entry = FindConstEntry(table, key);
	return entry != nullptr ? entry->Text() : nullptr;
}

const char *LANG_Lookup(const FLanguageTable &table, const char *key)
{
	const char *text = LANG_Check(table, key);
	return text != nullptr ? text : key;
}

FLanguageSlot LANG_FindEntry(FLanguageTable &table, const char *key)
{
	FLanguageEntry **link = &BucketOf(table, key);
	for (; *link != nullptr; link = &(*link)->Next)
	{
		const int order = W_CompareNoCase((*link)->Key, key);
		if (order == 0)
			return {link, *link};
		if (order > 0)
			break;
	}
	return {link, nullptr};
}

const char *LANG_FindKey(const FLanguageTable &table, const char *text)
{
	for (const FLanguageEntry *head : table.Buckets)
	{
		for (const FLanguageEntry *entry = head; entry != nullptr; entry = entry->Next)
		{
			if (strcmp(entry->Text(), text) == 0)
				return entry->Key;
		}
	}
	return nullptr;
}

void LANG_Add(FLanguageTable &table, const char *key, const char *text)
{
	PlaceEntry(LANG_FindEntry(table, key), NewEntry(key, text, strlen(text), 0));
}

const char *LANG_Check(const char *key)
{
	return LANG_Check(GlobalLanguageTable, key);
}

const char *LANG_Lookup(const char *key)
{
	return LANG_Lookup(GlobalLanguageTable, key);
}

const char *LANG_FindKey(const char *text)
{
	return LANG_FindKey(GlobalLanguageTable, text);
}

void LANG_Add(const char *key, const char *text)
{
	LANG_Add(GlobalLanguageTable, key, text);
}

void LANG_ReloadAll()
{
	LANG_ReloadAll(GlobalLanguageTable, false);
}

size_t LANG_ProcessEscapes(char *text)
{
	static constexpr struct
	{
		char Letter;
		char Byte;
	} Escapes[] = {{'n', '\n'}, {'c', TextColorEscape}, {'r', '\r'}, {'t', '\t'}};

	char *out = text;
	for (const char *in = text; *in != '\0'; ++in)
	{
		// A backslash at the very end has nothing to escape and stays.
		if (*in != '\\' || in[1] == '\0')
		{
			*out++ = *in;
			continue;
		}
		const char next = *++in;
		if (next == '\n')
			continue;
		char decoded = next;
		for (const auto &escape : Escapes)
		{
			if (escape.Letter == next)
				decoded = escape.Byte;
		}
		*out++ = decoded;
	}
	*out = '\0';
	return size_t(out - text);
}
