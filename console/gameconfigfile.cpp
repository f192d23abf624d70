// The program's configuration file: where it lives, its global and per-game
// sections, the upgrades of files written by older versions, and the weapon
// slots and autoexec files of each game.
//
// Settings of other subsystems are reached by name: a variable that no built
// module declares yet is simply skipped, so the file never depends on which
// modules exist.
#include "console/gameconfigfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "console/c_alias.h"
#include "console/c_bind.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "console/m_files.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "core/version.h"
#include "game/d_net.h"
#include "objects/inventory/wpn_slots.h"
#include "platform/i_main.h"
#include "platform/i_system.h"
#include "ui/menus/m_keysections.h"

// Moves settings between the ini sections in memory and the live variables, bindings, aliases and
// weapon slots. Construction loads the file, MigrateOldSettings applies the global sections and
// upgrades older ones, and the per-game readers then apply one game's family of sections. The two
// write methods rebuild those sections in memory, and the caller saves them with WriteFile. The
// methods share the base class's current section and entry, the section-name buffer whose prefix
// SetGameName sets, and OldFormat, so each section has to be selected before its entries are read
// or set.
FRefString WeaponSectionName;

namespace
{
// Written into LastRun; files with a lower version are upgraded on reading.
constexpr const char *ConfigVersion = "205";

struct FGameName
{
	uint32_t Type;
	const char *Name;
};

constexpr FGameName GameNames[] = {
	{1, "Tesk"},
	{2, "Morvane"},
	{4, "Talvo"},
	{8, "Vendil"},
};

struct FDefaultSlot
{
	int Slot;
	const char *ClassName;
};

constexpr FDefaultSlot TeskSlots[] = {
	{1, "Fist"}, {1, "Chainsaw"}, {2, "Pistol"}, {3, "Shotgun"}, {3, "SuperShotgun"},
	{4, "Chaingun"}, {5, "RocketLauncher"}, {6, "PlasmaRifle"}, {7, "BFG9000"},
};
constexpr FDefaultSlot MorvaneSlots[] = {
	{1, "Staff"}, {1, "Gauntlets"}, {2, "GoldWand"}, {3, "Crossbow"}, {4, "Blaster"},
	{5, "SkullRod"}, {6, "PhoenixRod"}, {7, "Mace"},
};
constexpr FDefaultSlot TalvoSlots[] = {
	{1, "FWeapFist"}, {1, "CWeapMace"}, {1, "MWeapWand"},
	{2, "FWeapAxe"}, {2, "CWeapStaff"}, {2, "MWeapFrost"},
	{3, "FWeapHammer"}, {3, "CWeapFlame"}, {3, "MWeapLightning"},
	{4, "FWeapQuietus"}, {4, "CWeapWraithverge"}, {4, "MWeapBloodscourge"},
};
constexpr FDefaultSlot VendilSlots[] = {
	{1, "PunchDagger"}, {2, "VendilCrossbow2"}, {2, "VendilCrossbow"}, {3, "AssaultGun"},
	{4, "MiniMissileLauncher"}, {5, "VendilGrenadeLauncher2"}, {5, "VendilGrenadeLauncher"},
	{6, "FlameThrower"}, {7, "Mauler2"}, {7, "Mauler"}, {8, "Sigil"},
};

struct FGameSlots
{
	const char *Game;
	const FDefaultSlot *Slots;
	size_t Count;
};

// The first game has no row, since ReadWeaponSlots starts from TeskSlots and replaces it only when
// a name here matches.
constexpr FGameSlots DefaultSlots[] = {
	{"Morvane", MorvaneSlots, sizeof(MorvaneSlots) / sizeof(MorvaneSlots[0])},
	{"Talvo", TalvoSlots, sizeof(TalvoSlots) / sizeof(TalvoSlots[0])},
	{"Vendil", VendilSlots, sizeof(VendilSlots) / sizeof(VendilSlots[0])},
};

struct FKeyCommand
{
	const char *Key;
	const char *Command;
};

// Keys of the third game whose defaults changed in version 202.
constexpr FKeyCommand TalvoBindings202[] = {
	{"\\", "use ArtiHealth"},
	{"scroll", "+showscores"},
	{"0", "useflechette"},
	{"9", "use ArtiBlastRadius"},
	{"8", "use ArtiTeleport"},
	{"7", "use ArtiTeleportOther"},
	{"6", "use ArtiEgg"},
	{"5", "use ArtiInvulnerability"},
};

// Defaults that the second and third games give other subsystems' variables.
struct FGameDefault
{
	const char *Name;
	ECVarType Type;
	int32_t Value;
};

constexpr FGameDefault SecondThirdGameDefaults[] = {
	{"con_centernotify", CVAR_Bool, 1},
	{"snd_pitched", CVAR_Bool, 1},
	{"msg0color", CVAR_Int, 9},
	{"dimcolor", CVAR_Int, 0x0000FF},
	{"msgmidcolor", CVAR_Int, 9},
	{"msgmidcolor2", CVAR_Int, 10},
	{"am_wallcolor", CVAR_Int, 0x543B17},
	{"am_fdwallcolor", CVAR_Int, 0xD0B085},
	{"am_cdwallcolor", CVAR_Int, 0x734323},
};

// The automap wall colours, with the first game's defaults.
constexpr FGameDefault FirstGameWallColors[] = {
	{"am_wallcolor", CVAR_Int, 0x2C1808},
	{"am_fdwallcolor", CVAR_Int, 0x887058},
	{"am_cdwallcolor", CVAR_Int, 0x4C3820},
};

void RestoreDefaultByName(const char *name)
{
	if (FBaseCVar *var = C_LookupCVar(name))
		var->RestoreDefault();
}

// Type decides how Value is read: for a boolean any nonzero number is true, otherwise the number
// is passed on as it is.
UCVarValue ValueOf(const FGameDefault &def)
{
	return def.Type == CVAR_Bool ? UCVarValue::FromBool(def.Value != 0) : UCVarValue::FromInt(def.Value);
}

bool SameName(const char *a, const char *b)
{
	return a != nullptr && strcasecmp(a, b) == 0;
}
}  // namespace

const char *M_GameNameForType(uint32_t gameType)
{
	for (const FGameName &entry : GameNames)
	{
		// The match is exact, not a bit test: 4 gives "Talvo", but a combined value such as 3
		// gives null, and M_WriteIniFile then writes no game sections.
		if (entry.Type == gameType)
			return entry.Name;
	}
	return nullptr;
}

FGameConfigFile::FGameConfigFile()
{
	const FRefString path = ConfigFilePath();
	// Append mode creates a missing file without cutting an existing one. A path given with
	// -config is not created here, and a failure is only reported, since start-up can go on
	// without a file.
	if (ProgramArgs.SwitchValue("-config") == nullptr)
	{
		// Made now, so that the program directory shows where settings go.
		FILE *file = fopen(path.GetChars(), "a");
		if (file == nullptr)
		{
			FRefString message;
			message.Printf("Could Not Open: %s", path.GetChars());
			I_PrintToStdout(message.GetChars());
		}
		else
		{
			fclose(file);
		}
	}
	SetPath(path.GetChars());
	// The hook runs inside this call, so OldFormat is settled before any reader asks for it. A
	// file just created empty has no entry ahead of a header and so does not count as old.
	LoadFile(MarkOldFormat, this);

	if (!SelectSection("IWADSearch.Directories"))
	{
		SelectSection("IWADSearch.Directories", true);
		// Duplicates must be allowed here; without the flag each further Path would overwrite the
		// first instead of adding another directory.
		SetEntryValue("Path", ".", true);
		SetEntryValue("Path", "$TESKWADDIR", true);
		SetEntryValue("Path", "", true);
		SetEntryValue("Path", "", true);
	}
	if (!SelectSection("FileSearch.Directories"))
	{
		SelectSection("FileSearch.Directories", true);
		SetEntryValue("Path", "", true);
		SetEntryValue("Path", "$TESKWADDIR", true);
	}
}

FRefString FGameConfigFile::ConfigFilePath()
{
	if (const char *given = ProgramArgs.SwitchValue("-config"))
		return FRefString(given);
	FRefString path = ProgramDirectory;
	// Nothing is put between the two parts, so ProgramDirectory has to end with its own separator.
	path += "quorl.ini";
	return path;
}

void FGameConfigFile::MarkOldFormat(const char *, FConfigFile *config, void *)
{
	static_cast<FGameConfigFile *>(config)->OldFormat = true;
}

void FGameConfigFile::WriteHeader(FILE *file)
{
	// No newline follows the %s, so the second # begins a line of its own only if the time text
	// ends with one.
	fprintf(file, "# This file was generated by Quorl " QUORL_VERSION_TEXT " (r" QUORL_REVISION_TEXT
		") on %s# It is not really meant to be modified outside of Quorl, nyo.\n\n",
		CurrentTimeString());
}

// Reads from the current entry to the section's end, so the caller selects the section first.
void FGameConfigFile::ReadCVarSection(uint32_t extraFlags)
{
	const char *key;
	const char *value;
	while (NextEntry(key, value))
	{
		FBaseCVar *var = C_LookupCVar(key);
		// A name nobody has declared is kept as a saved variable rather than dropped, so its value
		// can be written out again at the next save.
		if (var == nullptr)
			var = C_CreateCVar(key, CVF_Saved | extraFlags);
		if (var != nullptr)
			var->SetValue(UCVarValue::FromString(value), CVAR_String);
	}
}

void FGameConfigFile::MigrateOldSettings()
{
	// Unknown values first, so a known global read after them wins.
	if (SelectSection("GlobalSettings.Unknown"))
		ReadCVarSection(CVF_Global);
	if (SelectSection("GlobalSettings"))
		ReadCVarSection(CVF_Global);

	if (!SelectSection("LastRun"))
		return;
	// Without a version there is nothing to compare, so no upgrade is made.
	const char *version = GetEntryValue("Version");
	if (version == nullptr)
		return;
	// Text that is not a number reads as 0 and gets every upgrade. With "201" the slot step is
	// skipped, but the bindings and vid_vsync steps run; with "205" none do.
	const double last = strtod(version, nullptr);
	// This has to follow the reading of the global sections, which would otherwise put the file's
	// old value back over the default.
	if (last < 123.1)
		RestoreDefaultByName("vid_noblitter");
	if (last < 201 && SelectSection("Talvo.WeaponSlots"))
		SetEntryValue("Slot[4]", "FWeapQuietus CWeapWraithverge MWeapBloodscourge");
	// Only the section in memory changes here; the keys are bound when ReadGameSections reads it.
	// Entries for other keys stay as the user had them.
	if (last < 202 && SelectSection("Talvo.Bindings"))
	{
		for (const FKeyCommand &binding : TalvoBindings202)
			SetEntryValue(binding.Key, binding.Command);
	}
	if (last < 204)
		RestoreDefaultByName("vid_vsync");
}

void FGameConfigFile::SetGameName(const char *game)
{
	snprintf(SectionName, sizeof(SectionName), "%s.", game);
	// Measured from the buffer rather than from the name, so it stays inside the array even if the
	// text was cut. "Talvo" gives "Talvo." and position 6.
	SubsectionPos = strlen(SectionName);
}

bool FGameConfigFile::SelectGameSection(const char *subsection, bool create)
{
	// Overwrites whatever subsection the last call left after the prefix: "Talvo.Player" becomes
	// "Talvo.Bindings".
	snprintf(SectionName + SubsectionPos, sizeof(SectionName) - SubsectionPos, "%s", subsection);
	return SelectSection(SectionName, create);
}

void FGameConfigFile::StartGameSection(const char *subsection)
{
	SelectGameSection(subsection, true);
	// Emptying drops entries whose variable or binding no longer exists, while the section itself
	// keeps its place in the file.
	EmptyCurrentSection();
}

void FGameConfigFile::ReadGameSections(const char *game)
{
	SetGameName(game);
	if (OldFormat)
		C_ResetBindings();

	if (SelectGameSection("UnknownConsoleVariables"))
		ReadCVarSection(0);
	if (SelectGameSection("ConsoleVariables"))
		ReadCVarSection(0);

	// Comes after the variables are read, because the wall colour test needs the user's values.
	if (SameName(game, "Morvane") || SameName(game, "Talvo"))
		SetSecondThirdGameDefaults(SameName(game, "Talvo"));

	if (SelectGameSection("LocalServerInfo"))
		ReadCVarSection(0);
	if (SelectGameSection("Player"))
		ReadCVarSection(0);

	const char *key;
	const char *value;
	if (SelectGameSection("Bindings"))
	{
		// Keys absent from the section must end up unbound, so a default the user removed does not
		// return.
		C_ClearAllBindings();
		while (NextEntry(key, value))
			C_BindKeyByName(key, value, false);
	}
	else if (!OldFormat)
	{
		// No section means no saved choice, so the defaults apply. An old-format file already had
		// them set at the top.
		C_ResetBindings();
	}
	if (SelectGameSection("DoubleBindings"))
	{
		while (NextEntry(key, value))
			C_BindKeyByName(key, value, true);
	}

	if (SelectGameSection("ConsoleAliases"))
	{
		FRefString pending;
		bool havePending = false;
		while (NextEntry(key, value))
		{
			// An alias is a Name entry followed by its Command. A Command with no Name waiting is
			// ignored, and of two Names in a row the later one counts.
			if (strcasecmp(key, "Name") == 0)
			{
				pending = value;
				havePending = true;
			}
			else if (strcasecmp(key, "Command") == 0 && havePending)
			{
				C_CreateAlias(pending.GetChars(), value);
				havePending = false;
			}
		}
	}
}

void FGameConfigFile::SetSecondThirdGameDefaults(bool talvo)
{
	if (OldFormat)
	{
		static const char *const restored[] = {"con_centernotify", "msg0color", "dimcolor", "color"};
		for (const char *name : restored)
			RestoreDefaultByName(name);
	}
	for (const FGameDefault &def : SecondThirdGameDefaults)
	{
		if (FBaseCVar *var = C_LookupCVar(def.Name))
			var->SetDefaultFrom(ValueOf(def), def.Type);
	}

	// A user who kept the first game's wall colours gets this game's.
	bool firstGameColors = true;
	for (const FGameDefault &def : FirstGameWallColors)
	{
		const FBaseCVar *var = C_LookupCVar(def.Name);
		// One missing or changed colour is enough to leave all three alone, so a partly customised
		// set is not mixed with defaults.
		if (var == nullptr || var->GetValueAs(CVAR_Int).Int != def.Value)
			firstGameColors = false;
	}
	if (firstGameColors)
	{
		// Only the names are used here. The values restored are the defaults set by the loop
		// further up, which therefore has to run first.
		for (const FGameDefault &def : FirstGameWallColors)
			RestoreDefaultByName(def.Name);
	}

	if (!talvo)
	{
		if (FBaseCVar *var = C_LookupCVar("color"))
			var->SetDefaultFrom(UCVarValue::FromInt(0x3F6040), CVAR_Int);
	}
}

void FGameConfigFile::ReadNetServerVars()
{
	// Zero means no game has been named yet, and the lookup would go to a section without a game
	// prefix.
	if (SubsectionPos == 0)
		return;
	if (SelectGameSection("NetServerInfo"))
		ReadCVarSection(0);
}

void FGameConfigFile::ReadWeaponSlots(const char *game)
{
	SetGameName(game);
	// A section that exists but yields no slots is treated like a missing one and gets the
	// defaults.
	if (SelectGameSection("WeaponSlots") && WPN_LoadSlots(this) > 0)
		return;

	for (int slot = 0; slot < NumWeaponSlots; ++slot)
		WPN_SlotClear(slot);
	const FDefaultSlot *slots = TeskSlots;
	size_t count = sizeof(TeskSlots) / sizeof(TeskSlots[0]);
	for (const FGameSlots &entry : DefaultSlots)
	{
		if (SameName(game, entry.Game))
		{
			slots = entry.Slots;
			count = entry.Count;
		}
	}
	// Classes are added in table order, several to a slot: the third game's twelve rows put three
	// in each of slots 1 to 4.
	for (size_t i = 0; i < count; ++i)
		WPN_SlotAddByName(slots[i].Slot, slots[i].ClassName);
}

void FGameConfigFile::AddAutoexecFiles(DArgs *list, const char *game)
{
	SetGameName(game);
	if (OldFormat)
	{
		FBaseCVar *var = C_LookupCVar("autoexec");
		if (var == nullptr)
			return;
		// The text is taken before the variable is deleted; from here on the AutoExec section
		// holds the path instead.
		const FRefString path = var->GetText();
		C_DeleteCVar(var);
		SelectGameSection("AutoExec", true);
		SetEntryValue("Path", path.GetChars());
		list->PushArg(path.GetChars());
		return;
	}

	if (!SelectGameSection("AutoExec"))
	{
		SelectGameSection("AutoExec", true);
		SetEntryValue("Path", M_UserFilePath("autoexec.cfg", false).GetChars());
	}
	const char *key;
	const char *value;
	while (NextEntry(key, value))
	{
		// Path may repeat, and the files are pushed in file order; other keys and missing files
		// are passed over.
		if (strcasecmp(key, "Path") == 0 && FileExists(value))
			list->PushArg(value);
	}
}

void FGameConfigFile::WriteGlobalSections()
{
	SelectSection("LastRun", true);
	EmptyCurrentSection();
	// Marks the file as current, so the next MigrateOldSettings finds 205 and makes no upgrade.
	SetEntryValue("Version", ConfigVersion);

	SelectSection("GlobalSettings", true);
	EmptyCurrentSection();
	C_WriteCVarsToConfig(this, CVCAT_Global);

	SelectSection("GlobalSettings.Unknown", true);
	EmptyCurrentSection();
	C_WriteCVarsToConfig(this, CVCAT_GlobalUnknown);
}

void FGameConfigFile::WriteGameSections(const char *game)
{
	SetGameName(game);
	StartGameSection("Player");
	C_WriteCVarsToConfig(this, CVCAT_UserInfo);
	StartGameSection("ConsoleVariables");
	C_WriteCVarsToConfig(this, CVCAT_Game);

	// In a network game only the arbitrating player 0 keeps its settings.
	if (!Game.NetworkGame)
	{
		StartGameSection("LocalServerInfo");
		C_WriteCVarsToConfig(this, CVCAT_ServerInfo);
	}
	else if (Game.ConsolePlayerNumber == 0)
	{
		// Kept apart from LocalServerInfo so that network settings do not replace those of local
		// play; ReadNetServerVars reads them back. Players other than 0 leave both sections as
		// they were loaded.
		StartGameSection("NetServerInfo");
		C_WriteCVarsToConfig(this, CVCAT_ServerInfo);
	}

	StartGameSection("UnknownConsoleVariables");
	C_WriteCVarsToConfig(this, CVCAT_Unknown);
	StartGameSection("ConsoleAliases");
	C_WriteAliasesToConfig(this);

	// Custom key sections take their bindings out of the tables first, so
	// the general sections below leave them out.
	SectionName[SubsectionPos] = '\0';
	// Receives the buffer cut back to the bare prefix along with its length, for instance "Talvo."
	// and 6.
	M_WriteCustomKeyBindings(this, SectionName, SubsectionPos);

	StartGameSection("Bindings");
	C_WriteBindings(this, false, nullptr);
	StartGameSection("DoubleBindings");
	C_WriteBindings(this, true, nullptr);

	// Built in a separate string, so a long variant name is not cut to the buffer's size. With
	// WeaponSectionName "Foo" the result is "Talvo.Foo.WeaponSlots", and with none it is
	// "Talvo.WeaponSlots".
	FRefString slots = FRefString(SectionName, SubsectionPos);
	if (!WeaponSectionName.IsEmpty())
	{
		slots += WeaponSectionName;
		slots += '.';
	}
	slots += "WeaponSlots";
	WriteWeaponSlotSection(slots.GetChars());
}

void FGameConfigFile::WriteWeaponSlotSection(const char *section)
{
	// The slots are written afresh, but when they write nothing the entries
	// the file held are kept: emptying alone would throw away a user's own
	// slot lists.
	SelectSection(section, true);
	// Holds copies, because the texts NextEntry gives are no longer valid once the section is
	// emptied.
	std::vector<std::pair<FRefString, FRefString>> previous;
	const char *key;
	const char *value;
	while (NextEntry(key, value))
		previous.emplace_back(FRefString(key), FRefString(value));

	EmptyCurrentSection();
	WPN_SaveSlots(this);

	// Selecting again puts the reader on the first entry, as none is current after the emptying. A
	// single entry found proves that slots were written.
	SelectSection(section);
	if (NextEntry(key, value))
		return;
	// Duplicates are allowed so that repeated keys come back one for one in their old order.
	for (const auto &[oldKey, oldValue] : previous)
		SetEntryValue(oldKey.GetChars(), oldValue.GetChars(), true);
}

void FGameConfigFile::ResetBindings()
{
	C_ResetBindings();
}

CONSOLE_COMMAND(whereisini)
{
	// Works the path out afresh instead of asking the configuration object, so it also answers
	// when there is none.
	C_Print("%s\n", FGameConfigFile::ConfigFilePath().GetChars());
}
