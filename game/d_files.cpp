// The start-up load list and the routines that find files for it: the search
// in the program directory, the working directory and the configured search
// directories, wildcard patterns, skin folders, autoload sections and the
// DeHackEd switches.
//
// Names come from the command line and the configuration file. A candidate
// path too long for the system is skipped, not cut: a cut path names another
// file. Nothing here changes the working directory.
#include "game/d_files.h"

#include <cstring>

#include "actordefs/d_dehacked.h"
#include "console/c_print.h"
#include "console/gameconfigfile.h"
#include "console/m_config.h"
#include "console/m_files.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "core/w_wad.h"
#include "platform/i_main.h"
#include "platform/i_system.h"

namespace
{
FWadListNode *LoadListHead;
// Where the next node goes; adding takes constant time.
FWadListNode **LoadListTail = &LoadListHead;

const char *const FileSearchSection = "FileSearch.Directories";

// directory + '/' (unless it ends in one) + name.
FRefString JoinPath(const char *directory, const char *name)
{
	FRefString path = directory;
	if (path.IsEmpty() || path.GetChars()[path.Len() - 1] != '/')
		path += '/';
	path += name;
	return path;
}

bool IsUsableCandidate(const FRefString &path)
{
	return path.Len() <= MaxFilePathLength && FileExists(path.GetChars());
}

bool IsUserDirectoryEntry(const char *value)
{
	return value[0] == '~' && (value[1] == '\0' || value[1] == '/');
}

// One search for the name as given: the name itself, then the configured
// directories. Empty when no candidate exists.
FRefString SearchWithoutProgramDirectory(const char *name)
{
	const FRefString bare = name;
	if (IsUsableCandidate(bare))
		return bare;
	FRefString found;
	D_ForEachPathEntry(FileSearchSection, [&](const char *value) {
		// An empty entry would make "/name": a file in the filesystem root.
		if (value[0] == '\0')
			return false;
		FRefString candidate;
		if (value[0] == '$')
			candidate = JoinPath(ProgramDirectory, name);
		else if (IsUserDirectoryEntry(value))
			candidate = JoinPath(M_UserFilePath(value[1] == '/' ? value + 2 : "", true).GetChars(), name);
		else
			candidate = JoinPath(value, name);
		if (!IsUsableCandidate(candidate))
			return false;
		found = candidate;
		return true;
	});
	return found;
}

// The directory part of a pattern, up to and including its last '/' (or,
// without one, its last '\'); "" when it has neither.
FRefString PatternDirectory(const char *pattern)
{
	const char *separator = strrchr(pattern, '/');
	if (separator == nullptr)
		separator = strrchr(pattern, '\\');
	if (separator == nullptr)
		return FRefString();
	return FRefString(pattern, size_t(separator - pattern + 1));
}

// Adds every match of the wildcard that is not a directory, with the given
// directory part in front.
void AddWildcardMatches(const char *wildcard, const char *directoryPart)
{
	FFileSearch search;
	const intptr_t handle = I_FileSearchFirst(wildcard, &search);
	if (handle == -1)
		return;
	do
	{
		if (I_FileSearchAttributes(&search) & FA_DIREC)
			continue;
		FRefString path = directoryPart;
		path += I_FileSearchName(&search);
		if (path.Len() <= MaxFilePathLength)
			D_AddResourceFile(path.GetChars());
	} while (I_FileSearchNext(handle, &search) == 0);
	I_FileSearchClose(handle, &search);
}
}  // namespace

FWadListNode **D_LoadList()
{
	return &LoadListHead;
}

void D_ClearLoadList()
{
	while (LoadListHead != nullptr)
	{
		FWadListNode *node = LoadListHead;
		LoadListHead = node->Next;
		delete[] node->Name;
		delete node;
	}
	LoadListTail = &LoadListHead;
}

FRefString D_LocateFile(const char *name, const char *defaultExtension, bool programDirectoryFirst)
{
	if (name == nullptr || name[0] == '\0')
		return FRefString();
	if (programDirectoryFirst)
	{
		const FRefString path = JoinPath(ProgramDirectory, name);
		if (IsUsableCandidate(path))
			return path;
	}
	FRefString found = SearchWithoutProgramDirectory(name);
	if (!found.IsEmpty() || defaultExtension == nullptr)
		return found;

	FRefString extended = name;
	DefaultExtensionString(extended, defaultExtension);
	if (extended.Len() == strlen(name))
		return FRefString();  // it had an extension: the same search again
	return SearchWithoutProgramDirectory(extended.GetChars());
}

void D_AddResourceFile(const char *name)
{
	if (name == nullptr)
		return;
	FRefString path = name;
	if (path.Len() > MaxFilePathLength || !FileExists(name))
	{
		path = D_LocateFile(name, ".wad", false);
		if (path.IsEmpty())
		{
			C_Print("Can't find '%s'\n", name);
			return;
		}
	}
	// The consumer empties the list and leaves the tail behind.
	if (LoadListHead == nullptr)
		LoadListTail = &LoadListHead;
	auto *node = new FWadListNode{nullptr, CopyString(path.GetChars())};
	*LoadListTail = node;
	LoadListTail = &node->Next;
}

void D_AddFilePattern(const char *pattern)
{
	if (pattern == nullptr || strlen(pattern) > MaxFilePathLength)
		return;
	const FRefString found = D_LocateFile(pattern, ".wad", false);
	if (!found.IsEmpty())
	{
		D_AddResourceFile(found.GetChars());
		return;
	}
	AddWildcardMatches(pattern, PatternDirectory(pattern).GetChars());
}

void D_AddSkinDirectory(const char *directory)
{
	if (directory == nullptr)
		return;
	FRefString folder = directory;
	if (!folder.IsEmpty() && folder.GetChars()[folder.Len() - 1] == '/')
		folder.Truncate(int(folder.Len() - 1));
	folder += '/';
	FRefString wildcard = folder;
	wildcard += "*.wad";
	if (wildcard.Len() > MaxFilePathLength)
		return;
	AddWildcardMatches(wildcard.GetChars(), folder.GetChars());
}

bool D_ForEachPathEntry(const char *section, const std::function<bool(const char *value)> &visit)
{
	if (GameConfig == nullptr || !GameConfig->SelectSection(section))
		return false;
	const char *key;
	const char *value;
	while (GameConfig->NextEntry(key, value))
	{
		if (W_CompareNoCase(key, "Path") != 0)
			continue;
		const FConfigFile::FPosition position = GameConfig->SavePosition();
		const bool done = visit(value);
		GameConfig->RestorePosition(position);
		if (done)
			return true;
	}
	return false;
}

void D_AddAutoloadSection(const char *section)
{
	// Locating a file reads the search section of the same file, which moves
	// the value away: the pattern is a copy.
	D_ForEachPathEntry(section, [](const char *value) {
		const FRefString pattern = value;
		D_AddFilePattern(pattern.GetChars());
		return false;
	});
}

FRefString D_LocatePatchFile(const char *name)
{
	FRefString path = D_LocateFile(name, ".deh", false);
	if (path.IsEmpty())
		path = D_LocateFile(name, ".bex", false);
	return path;
}

bool D_ApplyPatchSwitch(const char *switchName, const char *extension)
{
	DArgs *names = ProgramArgs.CollectFileArgs(switchName, extension, false);
	const bool namedAny = names->ArgCount() > 0;
	for (int i = 0; i < names->ArgCount(); ++i)
	{
		const FRefString path = D_LocatePatchFile(names->ArgAt(i));
		if (!path.IsEmpty())
			ApplyDehackedPatch(path.GetChars(), false);
	}
	delete names;
	return namedAny;
}
