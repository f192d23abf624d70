// tesk2.wad, the small game data file the main run and the end-to-end tests
// use. Start-up tells game data files apart by marker lumps; this one carries
// MAP01 and no other marker, which makes it the "TESK 2" data set: the first
// game type, maps numbered MAP01 on, no demonstration limits. A new lump must
// not be another marker (E1M1, TITLE, MAP60 and their kind): the tests check
// the file's class.
//
// The file carries its own map definitions, as an add-on with maps of its own
// would: the package's text for this data set describes the second edition's
// 32 maps, and these keep their own names and their own ending.
#include "tools/mkdata/mkdata.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>

#include "tests/support/texturewriter.h"
#include "tests/support/wadwriter.h"

namespace
{
const char *const Pages[] = {"TITLEPIC", "CREDIT", "HELP", "M_PAUSE"};
// The main menu's rows and its two-frame cursor, under the first game's names.
const char *const MenuPictures[] = {"M_NGAME", "M_LOADG", "M_SAVEG", "M_OPTION", "M_RDTHIS", "M_QUITG",
	"M_SKULL1", "M_SKULL2"};
const char *const BorderPieces[] = {"BRDR_TL", "BRDR_T", "BRDR_TR", "BRDR_L", "BRDR_R", "BRDR_BL", "BRDR_B", "BRDR_BR"};
// MAP03 and MAP04 are the routes of doors, lifts, floors and lights that
// the route demos play, MAP06 the first game's pickups and locked doors,
// MAP31 and MAP32 the benchmark map (bench/run), MAP41 the room of the exit
// floor, MAP42 the icy room of a carrying floor, MAP43 the teleporter, MAP44
// the polyobject door, MAP45 the exit line, MAP46 the door whose sounds the
// sequence checks measure, MAP86 the room of an ambient sound, MAP91 the
// sector actions and the path follower, MAP92 the wall decals; all are
// outside the maps played in order.
const char *const Maps[] = {"MAP01", "MAP02", "MAP03", "MAP04", "MAP06", "MAP31", "MAP32", "MAP41", "MAP42", "MAP43",
	"MAP44", "MAP45", "MAP46", "MAP86", "MAP91", "MAP92"};
// An animation runs through the flats between its first and last name in
// lump order, so the liquid's frames stay together.
const char *const Flats[] = {"F_SKY1", "GRNROCK", "SLIME16", FloorFlatName, CeilingFlatName, LiquidFlatNames[0],
	LiquidFlatNames[1], LiquidFlatNames[2]};
constexpr int FirstGlyph = 33;

const char *const MapDefinitions =
	"// The maps of the generated game data, numbered from MAP01 in one list.\n"
	"\n"
	"clusterdef 1\n"
	"\tflat SLIME16\n"
	"\texittext \"The last hall falls silent behind you. Whatever built these rooms has left, and taken the doors "
	"with it. For now, the proving grounds are yours.\"\n"
	"\n"
	"map MAP01 \"Octagon Hall\"\n"
	"\tlevelnum 1\n"
	"\tnext MAP02\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\tpar 30\n"
	"\tmusic QSONG01\n"
	"\n"
	"// A deathmatch places the entering player through the respawn, which a\n"
	"// single-player game allows only on maps that say so.\n"
	"map MAP02 \"Long Hall Under Open Sky\"\n"
	"\tlevelnum 2\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\tpar 45\n"
	"\tmusic QSONG02\n"
	"\tallowrespawn\n"
	"\n"
	"// The routes of movers in the classic and the extended form; reached only\n"
	"// by warping (the route demos start on them).\n"
	"map MAP03 \"Classic Route\"\n"
	"\tlevelnum 3\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"map MAP04 \"Extended Route\"\n"
	"\tlevelnum 4\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// One of each pickup, key and weapon of the first game, its locked doors\n"
	"// and a few monsters; reached only by warping.\n"
	"map MAP06 \"Armoury\"\n"
	"\tlevelnum 6\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// The benchmark map, with its nodes and without; reached only by warping.\n"
	"map MAP31 \"Measuring Grid\"\n"
	"\tlevelnum 31\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"map MAP32 \"Measuring Grid Unbuilt\"\n"
	"\tlevelnum 32\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// One room on the exit floor, which hurts and leaves towards MAP02 once\n"
	"// health is low; reached only by warping.\n"
	"map MAP41 \"Exit Floor\"\n"
	"\tlevelnum 41\n"
	"\tnext MAP02\n"
	"\tnointermission\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// One icy room whose floor carries its things east; reached only by\n"
	"// warping.\n"
	"map MAP42 \"Conveyor Room\"\n"
	"\tlevelnum 42\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// A teleporter line between two rooms that sends whoever crosses it to a\n"
	"// room beyond reach; reached only by warping.\n"
	"map MAP43 \"Teleporter\"\n"
	"\tlevelnum 43\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// A doorway closed by a sliding polyobject door; reached only by warping.\n"
	"map MAP44 \"Polyobject Door\"\n"
	"\tlevelnum 44\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// A walk-over exit line between two rooms, towards MAP02; reached only by\n"
	"// warping. A deathmatch of one player places it through the respawn, as\n"
	"// on MAP02.\n"
	"map MAP45 \"Exit Line\"\n"
	"\tlevelnum 45\n"
	"\tnext MAP02\n"
	"\tnointermission\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\tallowrespawn\n"
	"\n"
	"// One door between two rooms, for hearing a door; reached only by warping.\n"
	"map MAP46 \"Door Between Rooms\"\n"
	"\tlevelnum 46\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// One room with an ambient sound on its period; reached only by warping.\n"
	"map MAP86 \"Humming Room\"\n"
	"\tlevelnum 86\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// Sector actions, a path follower and a sky viewpoint; reached only by\n"
	"// warping.\n"
	"map MAP91 \"Paths and Thresholds\"\n"
	"\tlevelnum 91\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"// A long wall of three lines and a decal thing; reached only by warping.\n"
	"map MAP92 \"Marked Walls\"\n"
	"\tlevelnum 92\n"
	"\tnext endcast\n"
	"\tsky1 SKY1 0\n"
	"\tcluster 1\n"
	"\n"
	"clearepisodes\n"
	"episode MAP01\n"
	"\tname \"Quorl Proving Grounds\"\n"
	"\tkey \"q\"\n";
constexpr int LastGlyph = 95;
const char *const AmbientSoundLump = "DSQAMB";
// Inside the first game's section, as the package's are: the other games
// read none of the first game's names.
const char *const AmbientSoundDefinitions =
	"$iftesk\n"
	"qambient dsqamb\n"
	"$ambient 1 qambient point 2 periodic 1.0 0.8\n"
	"$endif\n";

// MAP04's sliding door: its closed picture and the frames it parts through.
std::string BuildAnimDefs()
{
	std::string text = std::string("animatedDoor ") + SlidingDoorPictureName + "\n";
	for (const char *frame : SlidingDoorFrameNames)
		text += std::string("\tpic ") + frame + "\n";
	return text;
}

void AddPicture(FWadWriter &wad, const std::string &name)
{
	wad.Lump(name, BuildPictureLump(BuildPicture(name)));
}

// The switch pair for every edition of the first game, then the record that
// ends the lump: 9 bytes for each name, the game filter in 16 bits.
std::string BuildSwitchesLump()
{
	constexpr size_t NameBytes = 9;
	constexpr uint16_t FirstGameAnyEdition = 1;
	std::string lump(NameBytes * 2 + 2, '\0');
	lump.replace(0, strlen(SwitchPictureNames[0]), SwitchPictureNames[0]);
	lump.replace(NameBytes, strlen(SwitchPictureNames[1]), SwitchPictureNames[1]);
	lump[NameBytes * 2] = char(FirstGameAnyEdition & 0xFF);
	lump[NameBytes * 2 + 1] = char(FirstGameAnyEdition >> 8);
	return lump + std::string(NameBytes * 2 + 2, '\0');
}

// The wall, the switch and the sky as the games ship their walls: a patch
// each, and a wall texture of the same name drawn from it, so maps find them
// as walls.
void AddWallTextures(FWadWriter &wad)
{
	std::vector<std::string> patches = {WallPictureName, SkyPictureName, SwitchPictureNames[0],
		SwitchPictureNames[1], SlidingDoorPictureName};
	patches.insert(patches.end(), std::begin(SlidingDoorFrameNames), std::end(SlidingDoorFrameNames));
	patches.push_back(PolyDoorPictureName);
	std::vector<FWallDef> walls;
	for (size_t index = 0; index < patches.size(); ++index)
	{
		const FPictureImage picture = BuildPicture(patches[index]);
		walls.push_back({patches[index], picture.Width, picture.Height, {{0, 0, int(index)}}});
	}
	wad.Lump("PNAMES", BuildPnamesLump(patches));
	wad.Lump("TEXTURE1", BuildTextureLump(walls));
	for (const std::string &name : patches)
		AddPicture(wad, name);
}
}  // namespace

std::string BuildGameData(const std::vector<std::string> &soundLumps, const std::vector<std::string> &spriteLumps)
{
	FWadWriter wad("IWAD");
	wad.Lump("PLAYPAL", BuildPlaypalLump(GamePalettes()));
	wad.Lump("COLORMAP", BuildColormapLump(GameColormaps()));
	for (const char *name : Pages)
		AddPicture(wad, name);
	for (const char *name : MenuPictures)
		AddPicture(wad, name);
	for (const char *name : BorderPieces)
		AddPicture(wad, name);
	for (int code = FirstGlyph; code <= LastGlyph; ++code)
	{
		char name[16];
		snprintf(name, sizeof(name), "STCFN%03d", code);
		AddPicture(wad, name);
	}
	for (int digit = 0; digit <= 9; ++digit)
		AddPicture(wad, "AMMNUM" + std::to_string(digit));
	for (const std::string &name : IntermissionPictureNames())
		wad.Lump(name, BuildPictureLump(BuildIntermissionPicture(name)));
	for (const char *name : Maps)
		AddClassicMap(wad, name, BuildMap(name));
	wad.Lump("MAPINFO", MapDefinitions);
	// One reverb environment of the data's own, beside the built-in ones.
	wad.Lump("SNDEAX", "QuorlHall 30 1\n{\n\tEnvironment 7\n\tDecayTime 2.5\n}\n");

	AddWallTextures(wad);
	wad.Lump("SWITCHES", BuildSwitchesLump());
	wad.Lump("ANIMDEFS", BuildAnimDefs());
	AddIntermissionMapPictures(wad);
	wad.Lump("S_START");
	std::set<std::string> drawn;
	for (const FPackageMember &sprite : BuildGameDataSprites())
	{
		wad.Lump(sprite.Name, sprite.Data);
		drawn.insert(sprite.Name);
	}
	for (const std::string &name : spriteLumps)
		if (drawn.insert(name).second)
			wad.Lump(name, BuildPackageSprite(name));
	wad.Lump("S_END");

	wad.Lump("F_START");
	for (const char *name : Flats)
		wad.Lump(name, BuildFlat(name));
	for (const std::string &name : TerrainFlatNames())
		wad.Lump(name, BuildFlat(name));
	wad.Lump("F_END");

	wad.Lump("QSONG01", BuildMusSong());
	wad.Lump("QSONG02", BuildMidiSong());
	wad.Lump("GENMIDI", BuildGenmidiLump());
	for (size_t index = 0; index < soundLumps.size(); ++index)
		wad.Lump(soundLumps[index], BuildToneLump(index));
	// The data's own sound definitions: MAP86's ambient sound, a tone of
	// its own beside the package's sounds.
	wad.Lump(AmbientSoundLump, BuildToneLump(soundLumps.size()));
	wad.Lump("SNDINFO", AmbientSoundDefinitions);
	return wad.Build();
}
