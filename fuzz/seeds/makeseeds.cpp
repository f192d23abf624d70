// fuzz_seeds DIR: writes each harness's starting inputs into DIR/<harness>/,
// made by the same writers the tests use, so the seeds are well-formed files
// of the current formats and the fuzzer spends its executions past the first
// checks. Made at build time rather than checked in: they follow the writers
// when a format changes, and the repository keeps only the inputs that once
// broke something (fuzz/corpus/).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/version.h"
#include "fuzz/seeds/decorateseeds.h"
#include "tests/support/demowriter.h"
#include "tests/support/grpwriter.h"
#include "tests/support/imagewriters.h"
#include "tests/support/mapwriter.h"
#include "tests/support/muswriter.h"
#include "tests/support/picturewriter.h"
#include "tests/support/pngwriter.h"
#include "tests/support/rffwriter.h"
#include "tests/support/wadwriter.h"
#include "tests/support/zipwriter.h"

namespace
{
std::filesystem::path Root;

void Seed(const char *harness, const char *name, const std::string &bytes)
{
	const std::filesystem::path dir = Root / harness;
	std::filesystem::create_directories(dir);
	std::ofstream out(dir / name, std::ios::binary);
	out.write(bytes.data(), std::streamsize(bytes.size()));
	if (!out)
	{
		fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", harness, name);
		exit(1);
	}
}

FRgbaPicture SmallPicture()
{
	FRgbaPicture picture;
	picture.Width = 4;
	picture.Height = 3;
	for (int i = 0; i < picture.Width * picture.Height; ++i)
		picture.Pixels.push_back({uint8_t(i * 20), uint8_t(255 - i * 20), uint8_t(i * 7), uint8_t(i % 3 ? 255 : 0)});
	return picture;
}

std::vector<uint8_t> SmallIndexes() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

std::vector<uint8_t> SmallPaletteRgb()
{
	std::vector<uint8_t> rgb;
	for (int i = 0; i < 16; ++i)
		rgb.insert(rgb.end(), {uint8_t(i * 16), uint8_t(i * 8), uint8_t(255 - i * 16)});
	return rgb;
}

void ResourceSeeds()
{
	FWadWriter wad;
	wad.Lump("PLAYPAL", std::string(768, '\x10')).Lump("F_START").Flat("FLOOR1").Lump("F_END").Lump("TEXT", "hello");
	Seed("wad", "markers.wad", wad.Build());

	FZipWriter zip;
	zip.Add("graphics/title.txt", "title text");
	zip.Add("sounds/deflated.txt", std::string(200, 'a') + "end", FZipWriter::Deflated);
	zip.Folder("maps/");
	Seed("zip", "package.zip", zip.Build());

	FGrpWriter grp;
	grp.Add("TILES000.ART", std::string(40, '\1')).Add("GAME.CON", "define x 1");
	Seed("grp", "archive.grp", grp.Build());

	FRffWriter rff;
	rff.Add("SOUND", "RAW", std::string(30, '\2')).Add("SCRAMBLE", "SEQ", "scrambled data", FRffWriter::FlagScrambled);
	Seed("rff", "archive.rff", rff.Build());

	// Sound descriptors: the rate word at byte 12, the sample's name at 20.
	const std::string descriptor = std::string(12, '\0') + std::string("\x05\0\0\0", 4) + std::string(4, '\0');
	FRffWriter sounds;
	sounds.Add("BANG", "SFX", descriptor + "SAMPLE").Add("SHORT", "SFX", descriptor)
		.Add("SAMPLE", "RAW", std::string(40, '\x80'));
	Seed("sounddescriptors", "descriptors.rff", sounds.Build());
}

void PictureSeeds()
{
	const FRgbaPicture picture = SmallPicture();
	FPngTestImage png;
	png.Width = 2;
	png.Height = 2;
	png.ColorType = 2;
	png.Samples = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
	Seed("picture", "rgb.png", PngFile(png));
	Seed("picture", "picture.jpg", BuildJpeg(picture, 90));
	Seed("picture", "picture.pcx", BuildPcx(picture, SmallIndexes(), SmallPaletteRgb()));
	Seed("picture", "rle.tga", BuildTga(picture, {10, 32, false, 8}));
	Seed("picture", "argb.dds", BuildDdsArgb(picture));
	Seed("picture", "picture.imgz", BuildImgz(4, 3, 1, 2, SmallIndexes(), true));
	FPictureImage patch(3, 4);
	patch.At(1, 1) = 5;
	patch.At(2, 3) = 7;
	Seed("picture", "patch.lmp", BuildPictureLump(patch));

	FPngTestImage paletted;
	paletted.Width = 5;
	paletted.Height = 3;
	paletted.BitDepth = 4;
	paletted.ColorType = 3;
	paletted.Interlaced = true;
	paletted.Samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
	FPngTestOptions options;
	options.Filters = {1, 2, 4};
	options.ChunksBefore = {PngChunk("PLTE", std::string(48, '\x40')), PngTextChunk("Title", "seed")};
	Seed("png", "interlaced.png", PngFile(paletted, options));
	Seed("png", "rgb.png", PngFile(png));
}

void SavegameSeeds()
{
	FPngTestImage picture;
	picture.Width = 2;
	picture.Height = 1;
	picture.Samples = {10, 20};
	FPngTestOptions options;
	options.ChunksAfter = {PngTextChunk("Engine", "QUORL"),
		PngTextChunk("Quorl Save Version", "QUORLSAVE" QUORL_REVISION_TEXT), PngTextChunk("Title", "seed"),
		PngTextChunk("Current Map", "MAP01"), PngTextChunk("Important CVARs", "\\sv_cheats\\0")};
	Seed("savegame", "identity.qls", PngFile(picture, options));
}

void DemoSeeds()
{
	const std::string body = DemoChunk("BODY", std::string("\1\x03\x10\x20\x30\2\2\7", 8));
	Seed("demo", "plain.qld", DemoForm(DemoHeaderChunk() + DemoUserInfoChunk(0) + body));
	Seed("demo", "two.qld", DemoForm(DemoHeaderChunk() + DemoUserInfoChunk(0) + DemoUserInfoChunk(1) + body));
}

// Long one-sided lines in two fans that cross each other everywhere, with
// no node lumps: thousands of splits for the builder. Small enough that each
// execution stays quick; the unit tests hold the maps that meet its limits.
FClassicMap CrossingLinesMap()
{
	constexpr int LinesPerFan = 60;
	FClassicMap map;
	map.NodeLumps = false;
	map.Sectors.push_back({0, 128, "FLAT", "FLAT", 160, 0, 0});
	map.Sidedefs.push_back({});
	for (int i = 0; i < LinesPerFan; ++i)
	{
		const int16_t at = int16_t(-7000 + i * 230);
		map.Vertexes.push_back({-8000, at});
		map.Vertexes.push_back({8000, int16_t(at + 37)});
		map.Vertexes.push_back({at, -8000});
		map.Vertexes.push_back({int16_t(at + 53), 8000});
	}
	for (uint16_t v = 0; v < map.Vertexes.size(); v += 2)
	{
		FMapLinedef line;
		line.Start = v;
		line.End = uint16_t(v + 1);
		map.Linedefs.push_back(line);
	}
	return map;
}

void MapSeeds()
{
	// Cases that once overflowed or ran for minutes.
	FClassicMap farApart = SquareRoomMap().Map;
	farApart.Vertexes[0] = {-32768, -32768};
	farApart.Vertexes[2] = {32767, 32767};
	Seed("map", "far-apart-vertices.wad", BuildMapWad("MAP01", farApart));
	FClassicMap lowest = SquareRoomMap().Map;
	lowest.Sectors[0].FloorHeight = -32768;
	lowest.Sectors[0].CeilingHeight = 32767;
	Seed("map", "lowest-floor.wad", BuildMapWad("MAP01", lowest));
	Seed("map", "crossing-lines.wad", BuildMapWad("MAP01", CrossingLinesMap()));

	Seed("map", "square.wad", BuildMapWad("MAP01", SquareRoomMap().Map));
	Seed("map", "door.wad", BuildMapWad("MAP01", TwoRoomsWithDoorMap().Map));
	FClassicMap extended = RingRoundPillarMap().Map;
	extended.Extended = true;
	Seed("map", "pillar-extended.wad", BuildMapWad("MAP01", extended));
}

void NetSeeds()
{
	// Flag byte, tic byte, then per tic two consistency bytes, a user-command
	// item (1 and a packed command, or 2 for an unchanged one).
	Seed("netpacket", "one-tic.bin", std::string("\x01\x05\x00\x00\x01\x03\x10\x20", 8));
	Seed("netpacket", "two-players.bin", std::string("\x12\x05\x01\x01\x00\x00\x02\x00\x00\x02\x00\x00\x02\x00\x00\x02", 16));
	// Player byte, then id and payload pairs.
	Seed("netcmd", "say.bin", std::string("\x00\x0c\x00hello\x00", 9));
	Seed("netcmd", "mixed.bin", std::string("\x01\x0d\x02\x0c\x00x\x00", 7));
}

void TextSeeds()
{
	Seed("ini", "sections.ini",
		"# comment\n[Global.Autoexec]\nexec=foo\n\n[Tesk.ConsoleVariables]\nscreenblocks=10\nname=Player\n"
		"[Tesk.Bindings]\nspace=+use\n  spaced key = value  \n[broken\nkey without value\n");
	Seed("scanner", "mapinfo.txt",
		"map MAP01 \"The first\"\n{\n\tnext = \"MAP02\"\n\tsky1 = \"SKY1\", 0.5\n\tpar = 30\n}\n"
		"// line comment\n/* block */ defaultmap { gravity = 800.0 }\n");
	Seed("sndinfo", "commands.txt",
		"a dsone\n$random r { a b r }\n$alias c r\n$limit a 300\n$singular b\n$pitchshift a 3\n"
		"$pitchshiftrange 9\n$map 1 d_runnin\n$registered\n$archivepath x\n$musicvolume d_runnin 0.5\n"
		"$mididevice d_runnin opl\n$ambient 3 a point 2 random 1.5 3 0.7\n$ambient 300 a world periodic 1e30 2\n"
		"$iftesk\n$playersound player male *pain dsone\n$playersounddup player female *pain *pain\n"
		"$playeralias player other *grunt a\n$playercompat player male *pain old\n$endif\n$ifmorvane\nz dsone\n$endif\n");
	Seed("scanner", "decorate.txt",
		"actor Thing : Base 1234\n{\n\tHealth 100\n\tStates\n\t{\n\tSpawn:\n\t\tTHNG A -1\n\t\tstop\n\t}\n}\n"
		"const int x = 0x1F + 'a'; \"esc\\\"aped\" 1e3 -7\n");
}

void DecorateSeeds()
{
	for (const auto &[name, text] : DecorateSeedTexts())
		Seed("decorate", name, text);
}

void MusicSeeds()
{
	// Every event type, a volume, controllers, a long delay and percussion.
	Seed("mus2midi", "tune.mus",
		BuildMus({std::string("\x40\x00\x13\x90\xBC\x64\x81\x48\x1F\x24\x00\x3C\xA0\x80\x10"
		                      "\x40\x03\x64\x30\x0C\x80\x24\x23\x60", 24),
			3, {19, 163}}));
}
}  // namespace

int main(int argc, char **argv)
{
	if (argc != 2)
	{
		fprintf(stderr, "usage: fuzz_seeds DIR\n");
		return 2;
	}
	Root = argv[1];
	ResourceSeeds();
	PictureSeeds();
	SavegameSeeds();
	DemoSeeds();
	MapSeeds();
	NetSeeds();
	TextSeeds();
	MusicSeeds();
	DecorateSeeds();
	return 0;
}
