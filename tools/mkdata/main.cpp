// quorl-mkdata: writes the game data file and packs the engine's package.
//
//   quorl-mkdata wad OUT.wad SNDINFO
//   quorl-mkdata package DIR OUT.pk3
//   quorl-mkdata demo DIR
//
// The demo mode writes DIR/route03.lmp and DIR/route04.lmp, the route demos
// of MAP03 and MAP04.
//
// SNDINFO is the package's sndinfo.txt: the game data carries a sound for
// every lump its first game's section names, and a picture for every sprite
// frame the actor definitions beside it (decorate.txt and its includes) name.
//
// The output is written to a temporary name beside it and renamed into place,
// so a failed run never leaves half a file that a later build would take as
// done. Errors go to standard error and give status 1.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/mkdata/mkdata.h"

namespace
{
int Fail(const std::string &message)
{
	fprintf(stderr, "quorl-mkdata: %s\n", message.c_str());
	return 1;
}

bool WriteFileAtomically(const std::string &path, const std::string &bytes, std::string &error)
{
	const std::string temporary = path + ".tmp";
	{
		std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), std::streamsize(bytes.size()));
		out.close();
		if (!out)
		{
			std::error_code ignored;
			std::filesystem::remove(temporary, ignored);
			error = temporary + ": cannot be written";
			return false;
		}
	}
	std::error_code code;
	std::filesystem::rename(temporary, path, code);
	if (code)
	{
		std::filesystem::remove(temporary, code);
		error = path + ": cannot be replaced";
		return false;
	}
	return true;
}

bool BuildGameDataFile(const std::string &sndinfoPath, std::string &bytes, std::string &error)
{
	std::ifstream in(sndinfoPath, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	if (!in)
	{
		error = sndinfoPath + ": cannot be read";
		return false;
	}
	std::vector<std::string> soundLumps;
	if (!FirstGameSoundLumps(text.str(), soundLumps, error))
	{
		error = sndinfoPath + ": " + error;
		return false;
	}
	const std::string packageDir = std::filesystem::path(sndinfoPath).parent_path().string();
	std::vector<std::string> spriteLumps;
	if (!PackageSpriteLumps(packageDir.empty() ? "." : packageDir, spriteLumps, error))
		return false;
	bytes = BuildGameData(soundLumps, spriteLumps);
	return true;
}

int Usage()
{
	return Fail("usage: quorl-mkdata wad OUT.wad SNDINFO | quorl-mkdata package DIR OUT.pk3 | quorl-mkdata demo DIR");
}

int WriteRouteDemos(const std::string &dir)
{
	std::string error;
	for (const char *number : {"03", "04"})
	{
		const std::string path = dir + "/route" + number + ".lmp";
		if (!WriteFileAtomically(path, BuildRouteDemo(std::string("MAP") + number), error))
			return Fail(error);
	}
	return 0;
}

int Run(int argc, char **argv)
{
	if (argc == 3 && strcmp(argv[1], "demo") == 0)
		return WriteRouteDemos(argv[2]);
	const bool wad = argc == 4 && strcmp(argv[1], "wad") == 0;
	const bool package = argc == 4 && strcmp(argv[1], "package") == 0;
	if (!wad && !package)
		return Usage();
	std::string bytes;
	std::string error;
	if (wad && !BuildGameDataFile(argv[3], bytes, error))
		return Fail(error);
	if (package && !BuildPackage(argv[2], bytes, error))
		return Fail(error);
	if (!WriteFileAtomically(argv[2 + int(package)], bytes, error))
		return Fail(error);
	return 0;
}
}  // namespace

int main(int argc, char **argv)
{
	// A drawing routine asked for a picture it does not know, or a writer
	// given something its format cannot hold: a fault of this tool, reported
	// like any other failure so the build stops with the reason.
	try
	{
		return Run(argc, argv);
	}
	catch (const std::exception &fault)
	{
		return Fail(fault.what());
	}
}
