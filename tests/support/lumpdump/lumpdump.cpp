// lumpdump: builds the resource collection from the files named on its command
// line, the way start-up does, and prints the resulting directory, so loading
// can be checked from a shell or a program test.
//
//   lumpdump [-game N] [-oldsprites] [-noflathack] [-find NAME]... [-lang KEY]... FILE...
//
// The arguments become the program's command line (the loaders read
// -oldsprites and -noflathack there) and the running game type is N (default
// 1). One line per lump follows the loaders' own output:
//   index|short name|namespace|file index|size|full name
// then, for each -find, "find NAME = N crc XXXXXXXX" (the CRC-32 of the bytes
// the lump reads as) or "find NAME = -1". With any -lang the string table is
// then filled as start-up fills it and "lang KEY = text" follows for each key
// (the key itself when it has no text). A recoverable error is written to
// standard error and gives status 1; a fatal one ends with status 255.
#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/m_argv.h"
#include "core/stringtable.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "platform/i_error.h"

namespace
{
void PrintDirectory()
{
	for (int lump = 0; lump < W_LumpCount(); ++lump)
	{
		const FLumpRecord &record = Wads.Lumps[unsigned(lump)];
		printf("%d|%.8s|%d|%d|%d|%s\n", lump, record.ShortName, int(record.Namespace), int(record.FileIndex),
		       int(record.Size), record.FullName != nullptr ? record.FullName : "");
	}
}

void PrintFind(const char *name)
{
	const int lump = W_FindLumpNum(name, NSP_GLOBAL);
	if (lump < 0)
	{
		printf("find %s = -1\n", name);
		return;
	}
	std::vector<uint8_t> bytes(size_t(W_LumpLength(lump)) + 1);
	W_ReadLump(lump, bytes.data());
	const uLong crc = crc32(0, bytes.data(), uInt(bytes.size() - 1));
	printf("find %s = %d crc %08lx\n", name, lump, static_cast<unsigned long>(crc));
}
}  // namespace

int main(int argc, char **argv)
{
	ProgramArgs.SetFromArgv(argc, argv);
	GameProfile.GameType = GAME_Tesk;

	FWadListNode *files = nullptr;
	std::vector<const char *> finds;
	std::vector<const char *> langKeys;
	for (int i = 1; i < argc; ++i)
	{
		const char *arg = argv[i];
		if (strcmp(arg, "-game") == 0 && i + 1 < argc)
			GameProfile.GameType = uint32_t(strtoul(argv[++i], nullptr, 10));
		else if (strcmp(arg, "-find") == 0 && i + 1 < argc)
			finds.push_back(argv[++i]);
		else if (strcmp(arg, "-lang") == 0 && i + 1 < argc)
			langKeys.push_back(argv[++i]);
		else if (strcmp(arg, "-oldsprites") != 0 && strcmp(arg, "-noflathack") != 0)
			W_AppendFileList(&files, arg);
	}

	try
	{
		W_InitMultipleFiles(&files);
		PrintDirectory();
		for (const char *name : finds)
			PrintFind(name);
		if (!langKeys.empty())
			LANG_ReloadAll();
		for (const char *key : langKeys)
			printf("lang %s = %s\n", key, LANG_Lookup(key));
	}
	catch (const CRecoverableError &error)
	{
		fflush(stdout);
		fprintf(stderr, "%s\n", error.GetMessage());
		return 1;
	}
	return 0;
}
