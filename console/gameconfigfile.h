// The program's configuration file: an ini file with a few global sections
// and, for each of the four games, a family of sections named after the game
// (its variables, player settings, aliases, bindings, weapon slots and
// autoexec files).
//
// It is read before the game data are known, so only the global sections
// count at first; the start-up driver reads the game's sections once the game
// is identified. It is written back at exit and by "writeini".
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/configfile.h"
#include "core/refstring.h"

class DArgs;

// The name of the game of that type as its sections and screenshots use it
// ("Tesk", "Morvane", "Talvo", "Vendil"), or null for any other type.
const char *M_GameNameForType(uint32_t gameType);

// The section that names the weapon slots of the running game's variant:
// empty until "weaponsection" names one.
extern FRefString WeaponSectionName;

class FGameConfigFile : public FConfigFile
{
public:
	// Reads the file at ConfigFilePath() and adds the search-directory
	// sections when they are missing.
	FGameConfigFile();

	// The value of -config, else "quorl.ini" in the program directory.
	static FRefString ConfigFilePath();

	// Reads the global sections and brings a file of an older version up to
	// date.
	void MigrateOldSettings();
	// Reads the game's variables, bindings and aliases.
	void ReadGameSections(const char *game);
	// Reads the game's server settings of network games.
	void ReadNetServerVars();
	// Loads the game's weapon slots, or sets its default slots.
	void ReadWeaponSlots(const char *game);
	// Appends the game's autoexec files that exist to the list.
	void AddAutoexecFiles(DArgs *list, const char *game);
	void WriteGlobalSections();
	void WriteGameSections(const char *game);
	void ResetBindings();

	// The file existed but was not in sections (an older format).
	bool IsOldFormat() const { return OldFormat; }

protected:
	void WriteHeader(FILE *file) override;

private:
	static void MarkOldFormat(const char *path, FConfigFile *config, void *userData);
	// Sets every variable of the current section from it; names no variable
	// has become saved string variables, with extraFlags.
	void ReadCVarSection(uint32_t extraFlags);
	void SetSecondThirdGameDefaults(bool talvo);
	// Puts "<game>." into the section-name buffer.
	void SetGameName(const char *game);
	// Selects "<game>.<subsection>" of the game in the buffer.
	bool SelectGameSection(const char *subsection, bool create = false);
	// Selects "<game>.<subsection>", creating it, and empties it.
	void StartGameSection(const char *subsection);
	void WriteWeaponSlotSection(const char *section);

	bool OldFormat = false;
	char SectionName[64] = {};
	size_t SubsectionPos = 0;
};
