// The game-data picker: when several game data files were found and the user
// asked to be asked, a numbered list on the terminal.
#include "platform/i_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
const char *BaseName(const char *path)
{
	const char *slash = strrchr(path, '/');
	return slash != nullptr ? slash + 1 : path;
}
}  // namespace

int I_PickGameDataFrom(FILE *in, FILE *out, const FGameDataChoice *choices, int count, bool queryIwad,
	int defaultIndex)
{
	if (!queryIwad)
		return defaultIndex;

	fprintf(out, "Please select a game wad (or 0 to exit):\n");
	for (int i = 0; i < count; ++i)
	{
		const char *path = choices[i].Path != nullptr ? choices[i].Path : "";
		fprintf(out, "%d. %s (%s)\n", i + 1, choices[i].Title, BaseName(path));
	}
	fprintf(out, "Which one? ");
	fflush(out);

	char line[64];
	if (in == nullptr || fgets(line, sizeof(line), in) == nullptr)
		return count - 1;
	char *end;
	errno = 0;
	const long answer = strtol(line, &end, 10);
	if (end == line)
		return count - 1;  // no number: the last entry
	if (errno == ERANGE || answer > count || answer == 0)
		return -1;
	// A negative answer gives a negative index, which means quit too.
	if (answer < INT_MIN + 1)
		return -1;
	return static_cast<int>(answer) - 1;
}

int I_PickGameData(const FGameDataChoice *choices, int count, bool queryIwad, int defaultIndex)
{
	return I_PickGameDataFrom(stdin, stdout, choices, count, queryIwad, defaultIndex);
}
