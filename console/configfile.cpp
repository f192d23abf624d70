// The ini file: parsing, the in-memory sections and entries, and the written
// form.
//
// A section or entry record carries its name in the same block, right after
// the record. Values are separate blocks, since they change.
//
// The syntax has no escapes, so the writer refuses what the reader would read
// back differently (a key with '=' in it, a key that reads as a section or a
// comment, a line break inside a value) rather than let one odd setting turn
// into new sections the next time the file is read.
#include "console/configfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/c_print.h"
#include "console/m_files.h"
#include "core/m_alloc.h"

// Holds an ini file as a linked list of sections, each with a linked list of entries, in the order
// they were added. ReadFile builds the lists through AddSection and AddEntry, and WriteSections
// walks them in that order. Callers share one position, CurrentSection and CurrentEntry: a section
// has to be selected before its entries can be read, set or walked, and replacing the contents
// leaves nothing selected. Names are matched without regard to case.
struct FConfigEntry
{
	char *Value;
	FConfigEntry *Next;
	char *Key;  // in the record's own block
};

// LastEntryLink points to the pointer that receives the next entry: FirstEntry while the section
// is empty, then the last entry's Next. Appending needs no walk, but since the link may point into
// the record itself, a section cannot be copied byte by byte.
struct FConfigSection
{
	FConfigEntry *FirstEntry;
	FConfigEntry **LastEntryLink;
	FConfigSection *Next;
	char *Name;  // in the record's own block
};

namespace
{
char *CopyValue(const char *text)
{
	const size_t length = strlen(text);
	char *copy = static_cast<char *>(M_AllocChecked(length + 1));
	memcpy(copy, text, length + 1);
	return copy;
}

// A record followed by its NUL-terminated name, in one block.
template <typename T>
T *AllocNamed(const char *name, char *T::*nameField)
{
	// One free releases record and name together. Only the name field is set here; the caller
	// fills in the others.
	const size_t length = strlen(name);
	void *block = M_AllocChecked(sizeof(T) + length + 1);
	T *record = static_cast<T *>(block);
	char *text = static_cast<char *>(block) + sizeof(T);
	memcpy(text, name, length + 1);
	record->*nameField = text;
	return record;
}

// The cast keeps bytes from 0x80 up from counting as blank where char is signed. NUL does count,
// so a forward scan has to test for the end itself.
bool IsBlank(char c)
{
	return static_cast<unsigned char>(c) <= ' ';
}

// A key the reader would not give back as the same key of the same section.
bool IsUnsafeKey(const char *key)
{
	if (key[0] == '\0' || key[0] == '[' || key[0] == '#' || (key[0] == '/' && key[1] == '/'))
		return true;
	if (key[0] == ' ' || key[strlen(key) - 1] == ' ')
		return true;
	for (const char *c = key; *c != '\0'; ++c)
	{
		// Key "a=b" with value "c" would be written as a=b=c and read back as key a with value
		// b=c.
		if (*c == '=' || static_cast<unsigned char>(*c) < ' ')
			return true;
	}
	return false;
}

bool HasControlCharacter(const char *text)
{
	for (const char *c = text; *c != '\0'; ++c)
	{
		if (static_cast<unsigned char>(*c) < ' ')
			return true;
	}
	return false;
}
}  // namespace

FConfigFile::FConfigFile() = default;

FConfigFile::FConfigFile(const char *path, FLoadHook hook, void *userData)
{
	SetPath(path);
	LoadFile(hook, userData);
}

FConfigFile::FConfigFile(const FConfigFile &other)
{
	PathName = other.PathName;
	CopyFrom(other);
}

FConfigFile::~FConfigFile()
{
	DeleteAllSections();
}

void FConfigFile::CopyFrom(const FConfigFile &other)
{
	// Without this test the source would be deleted before it is copied.
	if (&other == this)
		return;
	DeleteAllSections();
	for (const FConfigSection *section = other.FirstSection; section != nullptr; section = section->Next)
	{
		FConfigSection *mine = AddSection(section->Name);
		for (const FConfigEntry *entry = section->FirstEntry; entry != nullptr; entry = entry->Next)
			AddEntry(mine, entry->Key, entry->Value);
	}
}

void FConfigFile::SetPath(const char *path)
{
	PathName = path;
}

// A file that cannot be opened leaves the contents alone and does not call the hook. The hook is
// for a file with text before its first section; it runs after the file is closed and finds this
// object without sections.
void FConfigFile::LoadFile(FLoadHook hook, void *userData)
{
	FILE *file = fopen(PathName.GetChars(), "r");
	if (file == nullptr)
		return;
	const bool sections = ReadFile(file);
	fclose(file);
	if (!sections && hook != nullptr)
		hook(PathName.GetChars(), this, userData);
}

// Returns false at the first meaningful line outside a section, and true even for an empty file. A
// repeated section name continues the earlier section; repeated keys stay separate entries.
bool FConfigFile::ReadFile(FILE *file)
{
	DeleteAllSections();
	FConfigSection *section = nullptr;
	FRefString line;
	while (ReadTextLine(line, file))
	{
		const char *start = line.GetChars();
		while (*start != '\0' && IsBlank(*start))
			++start;
		size_t length = strlen(start);
		while (length > 0 && IsBlank(start[length - 1]))
			--length;
		if (length < 2)
			continue;
		if (start[0] == '#' || (start[0] == '/' && start[1] == '/'))
			continue;

		if (start[0] == '[')
		{
			size_t nameLength = length - 1;
			// The closing bracket may be missing: [Name] and [Name both give Name.
			if (start[length - 1] == ']')
				--nameLength;
			const FRefString name(start + 1, nameLength);
			section = AddSection(name.GetChars());
			continue;
		}
		if (section == nullptr)
			return false;

		// Only the first '=' divides the line: "name = a = b" gives the key name and the value "a
		// = b".
		const char *equals = static_cast<const char *>(memchr(start, '=', length));
		if (equals == nullptr || equals == start)
			continue;
		const char *keyEnd = equals;
		while (keyEnd > start && IsBlank(keyEnd[-1]))
			--keyEnd;
		const char *value = equals + 1;
		const char *end = start + length;
		while (value < end && IsBlank(*value))
			++value;
		const FRefString key(start, size_t(keyEnd - start));
		const FRefString text(value, size_t(end - value));
		AddEntry(section, key.GetChars(), text.GetChars());
	}
	return true;
}

// Joins pieces of up to 255 characters until the newline, which is dropped: a line of 600 comes as
// 255, 255 and 90. A last line without a newline still counts.
bool FConfigFile::ReadTextLine(FRefString &line, FILE *file)
{
	line = "";
	char chunk[256];
	bool any = false;
	while (fgets(chunk, sizeof(chunk), file) != nullptr)
	{
		any = true;
		size_t length = strlen(chunk);
		const bool complete = length > 0 && chunk[length - 1] == '\n';
		if (complete)
			--length;
		line.AppendChars(chunk, length);
		if (complete)
			break;
	}
	return any;
}

// Writes nothing. Text written at this point precedes the first section, so it has to be comments
// or blank lines for ReadFile to accept the file.
void FConfigFile::WriteHeader(FILE *) {}

bool FConfigFile::WriteFile()
{
	FSafeFileWriter writer(PathName.GetChars());
	if (writer.File() == nullptr)
		return false;
	WriteHeader(writer.File());
	if (!WriteSections(writer.File()))
	{
		// Abort may change errno, so the cause of the failed write is put back for the caller.
		const int error = errno;
		writer.Abort();
		errno = error;
		return false;
	}
	return writer.Commit();
}

bool FConfigFile::WriteSections(FILE *file) const
{
	for (const FConfigSection *section = FirstSection; section != nullptr; section = section->Next)
	{
		if (HasControlCharacter(section->Name))
		{
			C_PrintAtLevel(PL_WARNING, "Not saving section \"%s\": its name has a line break or control character\n",
				section->Name);
			continue;
		}
		if (fprintf(file, "[%s]\n", section->Name) < 0)
			return false;
		for (const FConfigEntry *entry = section->FirstEntry; entry != nullptr; entry = entry->Next)
		{
			if (IsUnsafeKey(entry->Key))
			{
				C_PrintAtLevel(PL_WARNING, "Not saving \"%s\" in [%s]: the name cannot be read back\n",
					entry->Key, section->Name);
				continue;
			}
			// The precision of %.*s has to be an int. A value of "ab", a line break and "cd" gives
			// 2, and only ab is written.
			const int valueLength = int(strcspn(entry->Value, "\r\n"));
			if (entry->Value[valueLength] != '\0')
			{
				C_PrintAtLevel(PL_WARNING, "Saving \"%s\" in [%s] only up to its first line break\n",
					entry->Key, section->Name);
			}
			if (fprintf(file, "%s=%.*s\n", entry->Key, valueLength, entry->Value) < 0)
				return false;
		}
		if (fputc('\n', file) == EOF)
			return false;
	}
	return ferror(file) == 0;
}

// If the section is missing and create is false, the earlier selection stays. Selecting a section
// again restarts its entries.
bool FConfigFile::SelectSection(const char *name, bool create)
{
	FConfigSection *section = FindSectionByName(name);
	if (section == nullptr)
	{
		if (!create)
			return false;
		section = AddSection(name);
	}
	CurrentSection = section;
	CurrentEntry = section->FirstEntry;
	return true;
}

bool FConfigFile::SelectFirstSection()
{
	if (FirstSection == nullptr)
		return false;
	CurrentSection = FirstSection;
	CurrentEntry = FirstSection->FirstEntry;
	return true;
}

// At the last section it returns false and keeps the position as it is.
bool FConfigFile::SelectNextSection()
{
	if (CurrentSection == nullptr || CurrentSection->Next == nullptr)
		return false;
	CurrentSection = CurrentSection->Next;
	CurrentEntry = CurrentSection->FirstEntry;
	return true;
}

const char *FConfigFile::CurrentSectionName() const
{
	return CurrentSection != nullptr ? CurrentSection->Name : nullptr;
}

// Moves on before returning, so giving the returned entry a new value does not disturb the walk.
// That does free the old text behind value.
bool FConfigFile::NextEntry(const char *&key, const char *&value)
{
	if (CurrentEntry == nullptr)
		return false;
	key = CurrentEntry->Key;
	value = CurrentEntry->Value;
	CurrentEntry = CurrentEntry->Next;
	return true;
}

const char *FConfigFile::GetEntryValue(const char *key) const
{
	if (CurrentSection == nullptr)
		return nullptr;
	const FConfigEntry *entry = FindEntryByKey(CurrentSection, key);
	return entry != nullptr ? entry->Value : nullptr;
}

// Without allowDuplicates the first entry with the key is replaced. With it an entry is appended,
// and GetEntryValue still returns the first.
void FConfigFile::SetEntryValue(const char *key, const char *value, bool allowDuplicates)
{
	if (CurrentSection == nullptr)
		return;
	FConfigEntry *entry = allowDuplicates ? nullptr : FindEntryByKey(CurrentSection, key);
	if (entry == nullptr)
	{
		AddEntry(CurrentSection, key, value);
		return;
	}
	// The copy comes first: value may be the entry's own text.
	char *copy = CopyValue(value);
	free(entry->Value);
	entry->Value = copy;
}

void FConfigFile::EmptyCurrentSection()
{
	if (CurrentSection == nullptr)
		return;
	FConfigEntry *entry = CurrentSection->FirstEntry;
	while (entry != nullptr)
	{
		FConfigEntry *next = entry->Next;
		free(entry->Value);
		free(entry);
		entry = next;
	}
	CurrentSection->FirstEntry = nullptr;
	// The link may point into an entry just freed; the next AddEntry would write through it.
	CurrentSection->LastEntryLink = &CurrentSection->FirstEntry;
	CurrentEntry = nullptr;
}

// The pointers are taken as they are, so a position is usable only while its section and entry
// exist.
void FConfigFile::RestorePosition(const FPosition &position)
{
	CurrentSection = position.Section;
	CurrentEntry = position.Entry;
}

FConfigSection *FConfigFile::FindSectionByName(const char *name) const
{
	for (FConfigSection *section = FirstSection; section != nullptr; section = section->Next)
	{
		if (strcasecmp(section->Name, name) == 0)
			return section;
	}
	return nullptr;
}

FConfigEntry *FConfigFile::FindEntryByKey(const FConfigSection *section, const char *key)
{
	for (FConfigEntry *entry = section->FirstEntry; entry != nullptr; entry = entry->Next)
	{
		if (strcasecmp(entry->Key, key) == 0)
			return entry;
	}
	return nullptr;
}

// An existing section is returned instead of a second one, so names stay unique. The selection
// does not change.
FConfigSection *FConfigFile::AddSection(const char *name)
{
	if (FConfigSection *existing = FindSectionByName(name))
		return existing;
	FConfigSection *section = AllocNamed<FConfigSection>(name, &FConfigSection::Name);
	section->FirstEntry = nullptr;
	section->LastEntryLink = &section->FirstEntry;
	section->Next = nullptr;
	*LastSectionLink = section;
	LastSectionLink = &section->Next;
	return section;
}

// Does not look for the key first, which is how repeated keys are kept.
FConfigEntry *FConfigFile::AddEntry(FConfigSection *section, const char *key, const char *value)
{
	FConfigEntry *entry = AllocNamed<FConfigEntry>(key, &FConfigEntry::Key);
	entry->Value = CopyValue(value);
	entry->Next = nullptr;
	*section->LastEntryLink = entry;
	section->LastEntryLink = &entry->Next;
	return entry;
}

void FConfigFile::DeleteAllSections()
{
	FConfigSection *section = FirstSection;
	while (section != nullptr)
	{
		FConfigSection *next = section->Next;
		// EmptyCurrentSection works on the selected section, so each one is selected in turn to
		// free its entries.
		CurrentSection = section;
		EmptyCurrentSection();
		free(section);
		section = next;
	}
	FirstSection = nullptr;
	LastSectionLink = &FirstSection;
	CurrentSection = nullptr;
	CurrentEntry = nullptr;
}
