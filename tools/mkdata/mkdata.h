// The game-data generator's parts: the palette and colour maps, the font's
// glyph table, the pictures and flats, the maps, and the package packer.
// Everything here is drawn or written by the project itself, from integer
// arithmetic only, so every run gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "tests/support/mapwriter.h"
#include "tests/support/palettewriter.h"
#include "tests/support/picturewriter.h"

// tesk2.wad: an IWAD with the palettes, colour maps, pages, border, pause
// picture, small-font glyphs, flats (three of them the frames of an animated
// liquid), one wall picture, a switch's two pictures and their SWITCHES
// record, the sky, a sliding door's pictures and its ANIMDEFS block, the
// teleport flash's sprites, the maps and their map definitions, and
// the benchmark map twice (with and without its nodes), two songs, the OPL
// instrument bank, a
// tone under each of the sound lump names given, and a picture under each of
// the sprite lump names given that the data does not draw already.
std::string BuildGameData(const std::vector<std::string> &soundLumps, const std::vector<std::string> &spriteLumps);

// The sprite lumps ("POSSA0") of every frame that a state of the package's
// actor definitions names: decorate.txt in packageDir and the files it
// includes. False with a message in error when a file cannot be read or a
// states block holds a line this tool does not read.
bool PackageSpriteLumps(const std::string &packageDir, std::vector<std::string> &lumps, std::string &error);
// The picture lump of such a sprite frame: its colour from the sprite's
// name, its frame's letter drawn on it, standing on the floor.
std::string BuildPackageSprite(const std::string &lump);

// The route demo of MAP03 or MAP04: player 1's tic commands along the route,
// in the engine's demo form.
std::string BuildRouteDemo(const std::string &map);

// The sound lumps that the first game's section of a SNDINFO text names, in
// order, each once and in upper case. False with a message in error when the
// section is missing or uses a command this tool does not read.
bool FirstGameSoundLumps(const std::string &sndinfo, std::vector<std::string> &lumps, std::string &error);
// A short tone in the headed 8-bit sound form, its pitch chosen by index.
std::string BuildToneLump(size_t index);

// The two songs of the game data, one tune in two forms: a MUS score
// (QSONG01) and a type-0 MIDI file (QSONG02).
std::string BuildMusSong();
std::string BuildMidiSong();
// The OPL instrument bank GENMIDI: 128 melodic records, one simple timbre per
// family of eight programs, then 47 fixed-pitch drums for MUS percussion
// notes 35-81.
std::string BuildGenmidiLump();

// The first game's intermission map screens: WIMAP0-2, the WIA series drawn
// over them, WISPLAT and the pointers WIURH0 and WIURH1.
class FWadWriter;
void AddIntermissionMapPictures(FWadWriter &wad);

// A member the package build makes rather than finds below package/.
struct FPackageMember
{
	std::string Name;
	std::string Data;
};

// The engine's glyph sheets, packed with package/'s files.
std::vector<FPackageMember> BuildFontSheets();
// The engine's own sprite pictures, packed the same way.
std::vector<FPackageMember> BuildSpritePictures();
// The game data's sprites under their lump names: the first game's teleport
// flash, TFOGA0 ... TFOGJ0.
std::vector<FPackageMember> BuildGameDataSprites();
// The crosshair pictures graphics/xhairs1.lmp ... xhairb3.lmp, alpha masks.
std::vector<FPackageMember> BuildCrosshairPictures();
// The decal pictures graphics/q*.lmp that the package's DECALDEF names.
std::vector<FPackageMember> BuildDecalPictures();

// The zip package of every regular file below dir, member names being the
// paths below dir in lower case, and of the generated palette "playpal.lmp"
// and glyph sheets;
// sorted, stored with a fixed date. False with a
// message in error when the tree cannot be packed.
bool BuildPackage(const std::string &dir, std::string &bytes, std::string &error);

// The 256 colours every picture is drawn with, and the 14 palettes and 34
// colour maps of the game data built from them.
const FPaletteColors &BasePalette();
std::vector<FPaletteColors> GamePalettes();
std::vector<FColormapTable> GameColormaps();
// The index of the base palette's entry nearest to the colour.
int NearestColor(int red, int green, int blue);

// The small font's glyphs for character codes 33-95: cells of GlyphWidth x
// GlyphHeight, true where the glyph has ink. Other codes have no ink.
constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 8;
bool GlyphInk(int code, int x, int y);

// Flats are 64 x 64 raw palette indexes.
std::string BuildFlat(const std::string &name);
// Pictures by lump name: TITLEPIC, CREDIT, HELP, M_PAUSE, the main menu's
// M_NGAME, M_LOADG, M_SAVEG, M_OPTION, M_RDTHIS, M_QUITG, its cursor M_SKULL1
// and M_SKULL2 and its title M_TESK, BRDR_TL ... BRDR_BR, STCFN033 ...
// STCFN095, the automap's mark digits AMMNUM0 ... AMMNUM9, the wall picture, the two switch pictures and the sky.
FPictureImage BuildPicture(const std::string &name);

// The first game's intermission pictures: its digits, signs, labels, faces
// and player background, and the statistics background INTERPIC.
std::vector<std::string> IntermissionPictureNames();
FPictureImage BuildIntermissionPicture(const std::string &name);

// The extended things' flags: every skill, single player, co-op and
// deathmatch.
constexpr int16_t ExtendedEveryGame = 0x0707;

// A thing of an extended map in every game, at (x, y) facing angle degrees.
inline FMapThing ExtendedThing(int16_t x, int16_t y, int16_t angle, int16_t type)
{
	FMapThing thing;
	thing.X = x;
	thing.Y = y;
	thing.Angle = angle;
	thing.Type = type;
	thing.Flags = ExtendedEveryGame;
	return thing;
}

// The maps by name: MAP01, MAP02, the route maps MAP03 (classic) and MAP04
// (extended), the pickups and locked doors MAP06, the benchmark map as MAP31
// (with its nodes) and MAP32 (without), MAP41, MAP42, MAP43, MAP44, MAP45,
// MAP46, MAP86, MAP91 and MAP92.
FClassicMap BuildMap(const std::string &name);
// MAP91: sector actions, a path and its follower, and a sky viewpoint.
FClassicMap BuildPathMap();
// MAP06: one of each pickup, key and weapon of the first game in a row, its
// six classic locked doors, and a sealed pen of monsters.
FClassicMap BuildItemMap();
// MAP44: two rooms and a doorway closed by a sliding polyobject door.
FClassicMap BuildPolyobjectDoorMap();
// MAP92: a long wall of three lines and a decal thing in view of player 1.
FClassicMap BuildDecalMap();
// MAP45: two rooms and the walk-over exit line between them.
FClassicMap BuildExitMap();
// The benchmark map: about 9,000 lines and 1,600 sectors.
FClassicMap BuildBenchmarkMap(bool withNodes);

// Names the maps, flats and pictures share.
extern const char *const WallPictureName;
extern const char *const SkyPictureName;
// The switch on MAP01's yard wall, unpressed and pressed.
extern const char *const SwitchPictureNames[2];
// MAP04's sliding door: its closed picture, the base of its ANIMDEFS block,
// and its frames, shut to three quarters open.
constexpr int SlidingDoorFrameCount = 4;
constexpr int SlidingDoorGapStep = 16;
extern const char *const SlidingDoorPictureName;
extern const char *const SlidingDoorFrameNames[SlidingDoorFrameCount];
// MAP44's polyobject door.
extern const char *const PolyDoorPictureName;
extern const char *const FloorFlatName;
extern const char *const CeilingFlatName;
// The frames of the liquid, under the names of the first game's first
// animated flat, so the package's animation definitions move them.
extern const char *const LiquidFlatNames[3];
// The flats of the terrain liquids (water, sludge, lava, blood) beside those.
std::vector<std::string> TerrainFlatNames();
