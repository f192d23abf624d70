// Packing package/ into quorl.pk3.
//
// Member names are the paths below the package directory in lower case, the
// form the engine's zip reader gives every member anyway, sorted so the bytes
// never depend on the order the file system lists a directory in. Members are
// stored, with the writer's fixed date, so no clock and no compressor version
// reaches the output. Start-up opens a .wad in a package's root as a resource
// file of its own right after the package; with the package loaded first
// that would make it file 1, the place of the main game data, so such a file
// is refused.
//
// The package also carries members the generator makes itself: the palette,
// so that the engine's own pictures have colours before (and without) game
// data, whose PLAYPAL replaces it, the glyph sheets of the engine's fonts, the
// crosshair pictures and the main menu's title picture.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "tests/support/zipwriter.h"

namespace
{
namespace fs = std::filesystem;

struct FPackageFile
{
	std::string Member;
	fs::path Path;          // empty for a generated member
	std::string Generated;  // the bytes of a generated member
};

// The members made here rather than read from the package directory.
std::vector<FPackageFile> GeneratedMembers()
{
	std::vector<FPackageFile> members = {{"playpal.lmp", {}, BuildPlaypalLump({BasePalette()})}};
	for (FPackageMember &sheet : BuildFontSheets())
		members.push_back({sheet.Name, {}, std::move(sheet.Data)});
	for (FPackageMember &sprite : BuildSpritePictures())
		members.push_back({sprite.Name, {}, std::move(sprite.Data)});
	for (FPackageMember &crosshair : BuildCrosshairPictures())
		members.push_back({crosshair.Name, {}, std::move(crosshair.Data)});
	for (FPackageMember &decal : BuildDecalPictures())
		members.push_back({decal.Name, {}, std::move(decal.Data)});
	// The main menu's title: the first game's data has none of its own.
	members.push_back({"graphics/m_tesk.lmp", {}, BuildPictureLump(BuildPicture("M_TESK"))});
	return members;
}

std::string Lowered(std::string text)
{
	for (char &c : text)
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	return text;
}

bool IsRootWad(const std::string &member)
{
	return member.find('/') == std::string::npos && member.size() >= 4 &&
	       member.compare(member.size() - 4, 4, ".wad") == 0;
}

bool ListFiles(const fs::path &root, std::vector<FPackageFile> &files, std::string &error)
{
	std::error_code code;
	if (!fs::is_directory(root, code))
	{
		error = root.string() + ": not a directory";
		return false;
	}
	fs::recursive_directory_iterator it(root, code), end;
	for (; !code && it != end; it.increment(code))
	{
		if (!it->is_regular_file(code))
			continue;
		files.push_back({Lowered(it->path().lexically_relative(root).generic_string()), it->path(), {}});
	}
	if (code)
	{
		error = root.string() + ": " + code.message();
		return false;
	}
	if (files.empty())
	{
		error = "no files to pack";
		return false;
	}
	for (FPackageFile &generated : GeneratedMembers())
		files.push_back(std::move(generated));
	std::sort(files.begin(), files.end(),
		[](const FPackageFile &a, const FPackageFile &b) { return a.Member < b.Member; });
	return true;
}

bool CheckMembers(const std::vector<FPackageFile> &files, std::string &error)
{
	for (size_t i = 0; i < files.size(); ++i)
	{
		if (IsRootWad(files[i].Member))
		{
			error = files[i].Path.string() +
			        ": a .wad file in the package's root would be opened right after the package, "
			        "as file 1 in the place of the main game data; put it in a folder";
			return false;
		}
		if (i > 0 && files[i].Member == files[i - 1].Member)
		{
			const auto source = [](const FPackageFile &file) {
				return file.Path.empty() ? std::string("the generated ") + file.Member : file.Path.string();
			};
			error = source(files[i - 1]) + " and " + source(files[i]) + " both become the member " +
			        files[i].Member;
			return false;
		}
	}
	return true;
}

bool ReadFile(const fs::path &path, std::string &data, std::string &error)
{
	std::error_code code;
	const uintmax_t size = fs::file_size(path, code);
	std::ifstream in(path, std::ios::binary);
	if (!code && in)
	{
		data.resize(size_t(size));
		in.read(data.data(), std::streamsize(size));
	}
	if (code || !in || in.gcount() != std::streamsize(size))
	{
		error = path.string() + ": cannot be read";
		return false;
	}
	return true;
}
}  // namespace

bool BuildPackage(const std::string &dir, std::string &bytes, std::string &error)
{
	std::vector<FPackageFile> files;
	if (!ListFiles(dir, files, error) || !CheckMembers(files, error))
		return false;
	FZipWriter zip;
	for (const FPackageFile &file : files)
	{
		std::string data = file.Generated;
		if (!file.Path.empty() && !ReadFile(file.Path, data, error))
			return false;
		zip.Add(file.Member, data, FZipWriter::Stored);
	}
	bytes = zip.Build();
	return true;
}
