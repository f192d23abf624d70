// MAP92, the map of wall decals (extended form): one room whose north side
// is a long wall of three lines meeting at two corners, the west wall
// (-192,-128)-(-192,128), then (-192,128)-(0,192) and (0,192)-(192,128),
// the middle corner at (0,192). Player 1 stands 64 units south of the middle
// corner facing it; a decal thing (9200) 8 units in front of the left line
// of that corner faces away from it, 40 units up, with the number of the
// package's bullet chip as its argument, so the chip is in player 1's view.
#include "tools/mkdata/mkdata.h"

namespace
{
constexpr int16_t DecalThing = 9200;
constexpr uint8_t BulletChipNumber = 1;  // package/decaldef.txt's BulletChip
constexpr int16_t DecalHeight = 40;
}  // namespace

FClassicMap BuildDecalMap()
{
	FMapPolygon room;
	room.Corners = {{-192, -128}, {-192, 128}, {0, 192}, {192, 128}, {192, -128}};
	room.Sector = {0, 128, FloorFlatName, CeilingFlatName, 192, 0, 0};
	FClassicMap map = MapFromPolygons({room}, WallPictureName);
	map.Extended = true;
	map.Things.push_back(ExtendedThing(0, 128, 90, 1));
	for (int16_t player = 2; player <= 4; ++player)
		map.Things.push_back(ExtendedThing(int16_t(-96 + 48 * player), -64, 90, player));
	FMapThing decal = ExtendedThing(-20, 177, 288, DecalThing);
	decal.Height = DecalHeight;
	decal.Args[0] = BulletChipNumber;
	map.Things.push_back(decal);
	return map;
}
