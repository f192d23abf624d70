// An ini file held in memory: named sections in file order, each a list of
// key=value entries in file order, with a current section and entry for
// reading it back one entry at a time.
//
// The whole file is read at once and written back whole, under a temporary
// name that replaces the old file only once every byte is out, so a failed
// save never costs the user the settings already on disk. Names of sections
// and keys are compared without regard to ASCII case; keys may repeat within a
// section, section names do not.
#pragma once

#include <cstdio>

#include "core/refstring.h"

struct FConfigEntry;
struct FConfigSection;

class FConfigFile
{
public:
	// Called by LoadFile when the file opened but does not read as sections:
	// an entry came before any section header.
	using FLoadHook = void (*)(const char *path, FConfigFile *config, void *userData);

	// Where a reader was: see SavePosition.
	struct FPosition
	{
		FConfigSection *Section;
		FConfigEntry *Entry;
	};

	FConfigFile();
	// Sets the path and loads the file as LoadFile does.
	FConfigFile(const char *path, FLoadHook hook = nullptr, void *userData = nullptr);
	FConfigFile(const FConfigFile &other);
	virtual ~FConfigFile();

	FConfigFile &operator=(const FConfigFile &) = delete;

	// Discards every section, then copies the other file's sections and
	// entries in order (sections of the same name merge).
	void CopyFrom(const FConfigFile &other);

	void SetPath(const char *path);
	const char *GetPath() const { return PathName.GetChars(); }

	// Reads the file at the path. A file that cannot be opened leaves the
	// object as it was; one that is not in sections calls the hook.
	void LoadFile(FLoadHook hook, void *userData);
	// Replaces the whole content with the file's; false as soon as an entry
	// line comes before any section header, true at the end of the file.
	bool ReadFile(FILE *file);
	// Writes the header and every section to the path. False, with errno set
	// and the old file untouched, when any part of the write failed.
	bool WriteFile();

	// Makes the named section current, with its first entry; when it is
	// missing returns false, or with create appends it empty and makes it
	// current.
	bool SelectSection(const char *name, bool create = false);
	bool SelectFirstSection();
	bool SelectNextSection();
	// Null when no section is current.
	const char *CurrentSectionName() const;
	// Gives the current entry and moves past it; false at the section's end.
	// The texts stay valid until the entry changes or is deleted.
	bool NextEntry(const char *&key, const char *&value);
	// The first value of the key in the current section, or null.
	const char *GetEntryValue(const char *key) const;
	// Without allowDuplicates the first entry of the key takes the value and a
	// new entry is added only when none has the key; with it a new entry is
	// always appended. Nothing happens when no section is current.
	void SetEntryValue(const char *key, const char *value, bool allowDuplicates = false);
	// Deletes every entry of the current section; no entry is current then.
	void EmptyCurrentSection();

	// Lets a caller read another section and come back. A position is only
	// good while its section and entry still exist.
	FPosition SavePosition() const { return {CurrentSection, CurrentEntry}; }
	void RestorePosition(const FPosition &position);

protected:
	// Written at the top of the file; nothing here.
	virtual void WriteHeader(FILE *file);
	// Reads one whole line, of any length, without its newline; false at the
	// end of the file.
	virtual bool ReadTextLine(FRefString &line, FILE *file);

	FConfigSection *FindSectionByName(const char *name) const;
	static FConfigEntry *FindEntryByKey(const FConfigSection *section, const char *key);
	// Finds the section, or appends it empty.
	FConfigSection *AddSection(const char *name);
	static FConfigEntry *AddEntry(FConfigSection *section, const char *key, const char *value);
	void DeleteAllSections();

private:
	// Writes the sections in the ini syntax; false when a write failed.
	bool WriteSections(FILE *file) const;

	FConfigSection *FirstSection = nullptr;
	FConfigSection **LastSectionLink = &FirstSection;
	FConfigSection *CurrentSection = nullptr;
	FConfigEntry *CurrentEntry = nullptr;
	FRefString PathName;
};
