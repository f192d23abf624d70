// File services around the configuration: the user directory.
#include "console/m_files.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/i_error.h"
#include "platform/i_main.h"

// Builds the path by plain concatenation onto the program directory, checking or making that
// directory first unless noCreate is set.
FRefString M_UserFilePath(const char *fileName, bool noCreate)
{
	FRefString path = ProgramDirectory;
	// Testing for empty first keeps Len() - 1 from indexing before the string.
	if (path.IsEmpty() || path.GetChars()[path.Len() - 1] != '/')
		path += '/';
	if (!noCreate)
	{
		struct stat info;
		if (stat(path.GetChars(), &info) != 0)
		{
			// mkdir makes only the last component, so a missing parent is fatal too.
			if (mkdir(path.GetChars(), 0700) != 0)
				I_DieWithError("Failed to create %s directory:\n%s", path.GetChars(), strerror(errno));
		}
		else if (!S_ISDIR(info.st_mode))
		{
			I_DieWithError("%s must be a directory", path.GetChars());
		}
	}
	path += fileName;
	return path;
}
