// Finding and identifying the game data: the search over "-iwad", the
// configured directories and the known file names, the identification of a
// file by the marker lumps of its directory, and the choice among the files
// found.
//
// Candidate files are anything with a known name, so the WAD header and
// directory are read as untrusted: the count and offset are checked against
// the file's length, entries are read one block at a time, and nothing is
// sized by a number the file gives.
#include "game/d_gamedata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "console/m_files.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/w_wad.h"
#include "game/d_files.h"
#include "game/d_gameflags.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "platform/i_system.h"

namespace
{
// Lumps that tell the data sets apart.
enum EMarker
{
	MK_E1M1,
	MK_E4M1,
	MK_MAP01,
	MK_MAP60,
	MK_TITLE,
	MK_REDTNT2,
	MK_CAMO1,
	MK_EXTENDED,
	MK_ENDVNDL,
	MK_MAP33,
	MK_INVCURS,
	MK_E2M1,  // the first of the markers a full first-game file holds
	MK_SPIDA1D1 = 33,
	NumMarkers
};

const char *const MarkerNames[NumMarkers] = {
	"E1M1", "E4M1", "MAP01", "MAP60", "TITLE", "REDTNT2", "CAMO1", "EXTENDED", "ENDVNDL", "MAP33", "INVCURS",
	"E2M1", "E2M2", "E2M3", "E2M4", "E2M5", "E2M6", "E2M7", "E2M8", "E2M9",
	"E3M1", "E3M2", "E3M3", "E3M4", "E3M5", "E3M6", "E3M7", "E3M8", "E3M9",
	"DPHOOF", "BFGGA0", "HEADA1", "CYBRA1", "SPIDA1D1",
};

constexpr size_t WadHeaderSize = 12;
constexpr size_t WadEntrySize = 16;
constexpr size_t WadEntryNameOffset = 8;
constexpr int EntriesPerRead = 256;

int32_t ReadLittleLong(const uint8_t *bytes)
{
	return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
		uint32_t(bytes[3]) << 24);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A lump name field against a marker: all eight characters, ignoring case,
// up to the end of both names. "TITLEPIC" is not "TITLE".
bool NameFieldIs(const char *field, const char *marker)
{
	for (int i = 0; i < 8; ++i)
	{
		const char expected = *marker != '\0' ? *marker++ : '\0';
		if (UpperAscii(field[i]) != UpperAscii(expected))
			return false;
		if (expected == '\0')
			return true;
	}
	return true;
}

void CountMarker(const char *field, bool (&present)[NumMarkers])
{
	for (int m = 0; m < NumMarkers; ++m)
	{
		if (NameFieldIs(field, MarkerNames[m]))
			present[m] = true;
	}
}

// Marks the markers the file's directory holds; false when it is no WAD or
// its directory cannot be reached.
bool FindMarkers(FILE *file, bool (&present)[NumMarkers])
{
	uint8_t header[WadHeaderSize];
	if (fread(header, 1, sizeof(header), file) != sizeof(header))
		return false;
	if (memcmp(header, "IWAD", 4) != 0 && memcmp(header, "PWAD", 4) != 0)
		return false;
	const int32_t count = ReadLittleLong(header + 4);
	const int32_t offset = ReadLittleLong(header + 8);
	const int64_t length = FileLength(file);
	if (count < 0 || offset < 0 || offset > length)
		return false;

	// A count larger than the file holds reads the entries that are there.
	int64_t remaining = count;
	const int64_t fitting = (length - offset) / int64_t(WadEntrySize);
	if (remaining > fitting)
		remaining = fitting;
	if (fseek(file, long(offset), SEEK_SET) != 0)
		return false;

	uint8_t entries[EntriesPerRead * WadEntrySize];
	while (remaining > 0)
	{
		const size_t want = size_t(remaining < EntriesPerRead ? remaining : EntriesPerRead);
		const size_t got = fread(entries, WadEntrySize, want, file);
		for (size_t i = 0; i < got; ++i)
			CountMarker(reinterpret_cast<const char *>(entries + i * WadEntrySize + WadEntryNameOffset), present);
		if (got < want)
			break;
		remaining -= int64_t(got);
	}
	return true;
}

// The data set of a set of markers; first match wins.
int DataSetFromMarkers(const bool (&present)[NumMarkers])
{
	if (present[MK_TITLE] && present[MK_MAP60])
		return 3;
	if (present[MK_MAP33] && present[MK_ENDVNDL])
	{
		if (present[MK_MAP01])
			return 11;
		return present[MK_INVCURS] ? 13 : 12;
	}
	if (present[MK_MAP01])
	{
		if (present[MK_REDTNT2])
			return 0;
		if (present[MK_CAMO1])
			return 1;
		return present[MK_TITLE] ? 2 : 4;
	}
	if (!present[MK_E1M1])
		return DataSetNotGameData;
	if (present[MK_TITLE])
	{
		if (!present[MK_E2M1])
			return 5;
		return present[MK_EXTENDED] ? 6 : 7;
	}
	for (int m = MK_E2M1; m <= MK_SPIDA1D1; ++m)
	{
		if (!present[m])
			return 8;
	}
	return present[MK_E4M1] ? 9 : 10;
}

bool IsNameCharacter(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

const char *const IWADSearchSection = "IWADSearch.Directories";

// One IWADSearch.Directories value, as the directory to scan; empty when it
// names none.
FRefString SearchDirectoryOf(const char *value)
{
	if (strchr(value, '$') != nullptr)
	{
		FRefString directory = D_SubstitutePathVariables(value);
		directory.ReplaceEachChar('\\', '/');
		if (!directory.IsEmpty() && directory.GetChars()[directory.Len() - 1] != '/')
			directory += '/';
		return directory;
	}
	if (value[0] == '~' && (value[1] == '\0' || value[1] == '/'))
		return M_UserFilePath(value[1] == '/' ? value + 2 : "", true);
	return value;
}

void ScanSearchDirectories(FGameDataSearch &search)
{
	D_ForEachPathEntry(IWADSearchSection, [&](const char *value) {
		const FRefString directory = SearchDirectoryOf(value);
		if (!directory.IsEmpty())
			D_ScanDirectoryForGameData(directory.GetChars(), search);
		return false;
	});
}

[[noreturn]] void NoGameDataFound()
{
	const FRefString configPath = GameConfig != nullptr ? FRefString(GameConfig->GetPath())
	                                                    : FGameConfigFile::ConfigFilePath();
	I_DieWithError("Cannot find a game IWAD (tesk.wad, tesk2.wad, morvane.wad, etc.).\n"
		"Did you install Quorl properly? You can do either of the following:\n\n"
		"1. Place one or more of these wads in the same directory as Quorl.\n"
		"2. Edit your %s and add the directories of your iwads\n"
		"to the list beneath [IWADSearch.Directories]",
		configPath.GetChars());
}

int FindDataSet(const FGameDataCandidate *candidates, int count, int dataSet)
{
	for (int i = 0; i < count; ++i)
	{
		if (candidates[i].DataSet == dataSet)
			return i;
	}
	return -1;
}

// The third game's expansion is not playable on its own.
constexpr int TalvoDataSet = 2;
constexpr int TalvoExpansionDataSet = 3;
constexpr int VendilDataSet = 11;

int GatherCandidates(const FGameDataSearch &search, FGameDataCandidate (&candidates)[NumDataFileNames])
{
	int count = 0;
	for (const FGameDataSearch::FSlot &slot : search.Slots)
	{
		if (!slot.Path.IsEmpty())
			candidates[count++] = {slot.Path.GetChars(), slot.DataSet};
	}
	if (FindDataSet(candidates, count, TalvoDataSet) >= 0)
		return count;
	int kept = 0;
	for (int i = 0; i < count; ++i)
	{
		if (candidates[i].DataSet != TalvoExpansionDataSet)
			candidates[kept++] = candidates[i];
	}
	return kept;
}

int DefaultCandidate(const FGameDataCandidate *candidates, int count)
{
	const char *wanted = defaultiwad;
	for (int i = 0; i < count; ++i)
	{
		if (W_CompareNoCase(PathBaseName(candidates[i].Path, true).GetChars(), wanted) == 0)
			return i;
	}
	return 0;
}
// A "-iwad" that names nothing usable: the user expected that game, so the one
// started instead comes after a line that says why.
void SayWhyIwadIsUnused(const char *asked, const char *fileName)
{
	struct stat info;
	const char *reason = nullptr;
	if (stat(asked, &info) == 0 && S_ISDIR(info.st_mode))
		reason = "it is a directory that holds no known game data file";
	else if (stat(fileName, &info) == 0 && S_ISDIR(info.st_mode))
		reason = "it is a directory, not a game data file";
	else if (FileExists(fileName))
		reason = "it is not a game data file";
	else if (strchr(fileName, '/') == nullptr)
		reason = "no file of that name is here or in the search directories";
	else
		reason = "the file does not exist";
	C_Print("-iwad %s was not used: %s\n", asked, reason);
}
}  // namespace

FRefString D_SubstitutePathVariables(const char *path)
{
	FRefString result;
	const char *c = path;
	while (*c != '\0')
	{
		if (*c != '$')
		{
			result += *c++;
			continue;
		}
		const char *name = ++c;
		while (IsNameCharacter(*c))
			++c;
		const size_t length = size_t(c - name);
		if (length == 0)
		{
			result += '$';
			continue;
		}
		// Every variable stands for the program directory; the environment
		// plays no part.
		const bool isProgdir = length == 7 && W_CompareNoCaseN(name, "progdir", 7) == 0;
		if (isProgdir || ProgramDirectory[0] != '\0')
			result += ProgramDirectory;
	}
	return result;
}

int D_ScanDirectoryForGameData(const char *directory, FGameDataSearch &search)
{
	int found = 0;
	for (int index = search.FirstName.IsEmpty() ? 1 : 0; index < NumDataFileNames; ++index)
	{
		FGameDataSearch::FSlot &slot = search.Slots[index];
		if (!slot.Path.IsEmpty())
			continue;
		FRefString path = directory;
		if (!path.IsEmpty() && path.GetChars()[path.Len() - 1] != '/')
			path += '/';
		path += index == 0 ? search.FirstName.GetChars() : D_DataFileName(index);
		path.ReplaceEachChar('\\', '/');
		if (path.Len() > MaxFilePathLength || !FileExists(path.GetChars()))
			continue;
		slot.DataSet = D_ClassifyDataFile(path.GetChars());
		if (slot.DataSet == DataSetNotGameData)
			continue;
		slot.Path = path;
		++found;
	}
	return found;
}

int D_ClassifyDataFile(const char *path)
{
	FILE *file = fopen(path, "rb");
	if (file == nullptr)
		return DataSetNotGameData;
	bool present[NumMarkers] = {};
	const bool isWad = FindMarkers(file, present);
	fclose(file);
	return isWad ? DataSetFromMarkers(present) : DataSetNotGameData;
}

int D_ChooseGameData(const char *packagePath)
{
	FGameDataSearch search;
	bool iwadFound = false;
	if (const char *value = ProgramArgs.SwitchValue("-iwad"))
	{
		FRefString iwad = value;
		iwad.ReplaceEachChar('\\', '/');
		if (D_ScanDirectoryForGameData(iwad.GetChars(), search) == 0)
		{
			DefaultExtensionString(iwad, ".wad");
			search.FirstName = iwad;
			D_ScanDirectoryForGameData("", search);
			iwadFound = !search.Slots[0].Path.IsEmpty();
		}
	}
	if (!iwadFound)
		ScanSearchDirectories(search);
	iwadFound = !search.FirstName.IsEmpty() && !search.Slots[0].Path.IsEmpty();
	if (!search.FirstName.IsEmpty() && !iwadFound)
		SayWhyIwadIsUnused(ProgramArgs.SwitchValue("-iwad"), search.FirstName.GetChars());

	FGameDataCandidate candidates[NumDataFileNames];
	const int count = GatherCandidates(search, candidates);
	if (count == 0)
		NoGameDataFound();

	int chosen = 0;
	if (count > 1 && !iwadFound)
	{
		FGameDataChoice choices[NumDataFileNames];
		for (int i = 0; i < count; ++i)
			choices[i] = {candidates[i].Path, D_DataSetTitle(candidates[i].DataSet)};
		chosen = I_PickGameData(choices, count, queryiwad, DefaultCandidate(candidates, count));
		if (chosen < 0 || chosen >= count)
			exit(0);
		defaultiwad = PathBaseName(candidates[chosen].Path, true).GetChars();
	}
	const FGameDataCandidate &choice = candidates[chosen];

	D_AddResourceFile(packagePath);
	if (choice.DataSet == TalvoExpansionDataSet)
		D_AddResourceFile(candidates[FindDataSet(candidates, count, TalvoDataSet)].Path);
	D_AddResourceFile(choice.Path);
	if (choice.DataSet == VendilDataSet)
	{
		FRefString voices = PathDirPart(choice.Path);
		voices += "voices.wad";
		D_AddResourceFile(voices.GetChars());
	}

	D_ApplyDataSet(choice.DataSet);
	I_AnnounceGameData(D_DataSetTitle(choice.DataSet));
	return choice.DataSet;
}
