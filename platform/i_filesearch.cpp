// File search by shell wildcard: all matches of one directory, in byte order of
// their names. The record owns its match list, so searches do not share state.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/i_system.h"

namespace
{
void FreeMatches(FFileSearch *search)
{
	for (int i = 0; i < search->Count; ++i)
		free(search->Names[i]);
	free(search->Names);
	search->Names = nullptr;
	search->Count = 0;
	search->Current = 0;
}

// Appends one name to the record's list; false when memory ran out.
bool AddMatch(FFileSearch *search, int &capacity, const char *name)
{
	if (search->Count == capacity)
	{
		const int newCapacity = capacity == 0 ? 16 : capacity * 2;
		auto grown = static_cast<char **>(realloc(search->Names, sizeof(char *) * newCapacity));
		if (grown == nullptr)
			return false;
		search->Names = grown;
		capacity = newCapacity;
	}
	char *copy = strdup(name);
	if (copy == nullptr)
		return false;
	search->Names[search->Count++] = copy;
	return true;
}
}  // namespace

intptr_t I_FileSearchFirst(const char *pattern, FFileSearch *search)
{
	search->Count = 0;
	search->Names = nullptr;
	search->Current = 0;

	const char *slash = strrchr(pattern, '/');
	const char *namePattern = pattern;
	if (slash != nullptr)
	{
		const size_t length = static_cast<size_t>(slash - pattern + 1);
		if (length >= sizeof(search->Directory))
			return -1;
		memcpy(search->Directory, pattern, length);
		search->Directory[length] = '\0';
		namePattern = slash + 1;
	}
	else
	{
		snprintf(search->Directory, sizeof(search->Directory), "./");
	}

	DIR *dir = opendir(search->Directory);
	if (dir == nullptr)
		return -1;

	int capacity = 0;
	while (dirent *entry = readdir(dir))
	{
		// Backslashes are taken literally: data file names may contain them.
		if (fnmatch(namePattern, entry->d_name, FNM_NOESCAPE) != 0)
			continue;
		if (!AddMatch(search, capacity, entry->d_name))
		{
			closedir(dir);
			FreeMatches(search);
			return -1;
		}
	}
	closedir(dir);

	if (search->Count == 0)
	{
		FreeMatches(search);
		return -1;
	}
	// strcmp, not the locale's collation: the order must not depend on the host.
	std::sort(search->Names, search->Names + search->Count,
		[](const char *a, const char *b) { return strcmp(a, b) < 0; });
	return reinterpret_cast<intptr_t>(search);
}

int I_FileSearchNext(intptr_t handle, FFileSearch *search)
{
	if (handle == -1 || search->Current >= search->Count)
		return -1;
	if (++search->Current >= search->Count)
	{
		search->Current = search->Count;
		return -1;
	}
	return 0;
}

const char *I_FileSearchName(const FFileSearch *search)
{
	if (search->Current < 0 || search->Current >= search->Count)
		return nullptr;
	return search->Names[search->Current];
}

int I_FileSearchAttributes(const FFileSearch *search)
{
	const char *name = I_FileSearchName(search);
	if (name == nullptr)
		return 0;
	char path[sizeof(search->Directory) + 256];
	snprintf(path, sizeof(path), "%s%s", search->Directory, name);
	struct stat info;
	if (stat(path, &info) == 0 && S_ISDIR(info.st_mode))
		return FA_DIREC;
	return 0;
}

int I_FileSearchClose(intptr_t handle, FFileSearch *search)
{
	if (handle != -1 && search->Count > 0)
		FreeMatches(search);
	return 0;
}
