// The package's TERRAIN over the generated game data: every liquid flat of
// the first game sinks feet in, the plain floor stays Solid, and nothing is
// missing.
#include "play/world/p_terrain.h"

#include <gtest/gtest.h>

#include <string>

#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "play/world/p_specials.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "video/v_texture.h"

// Opens the package and the game data as one set of lumps, builds the textures from them, reads
// the terrain definitions and then looks up flats by name. The order matters: textures need the
// open lumps, and the definitions resolve flat names against the textures. The read has to print
// nothing, since an unknown flat, sound or terrain is reported as printed text.
TEST(TerrainPackage, LiquidFlatsSinkFeetAndTheFloorIsSolid)
{
	RegisterClassesOnce();
	FScopedState state;
	state.Hold(Terrains).Keep(GameProfile.GameType);
	state.OnExit([] {
		R_ShutdownTextureManager();
		Wads.Clear();
	});
	GameProfile.GameType = GAME_Tesk;
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, QUORL_PACKAGE_PATH);
	W_AppendFileList(&list, QUORL_GAMEDATA_PATH);
	W_InitMultipleFiles(&list);
	R_InitTextureManager();
	FOutputCapture output(1);
	P_ReadTerrainDefinitions();
	EXPECT_EQ(output.Finish(), "");

	const char *const liquids[][2] = {{"FWATER1", "Water"}, {"FWATER4", "Water"}, {"SWATER1", "Water"},
		{"SWATER4", "Water"}, {"NUKAGE1", "Sludge"}, {"NUKAGE3", "Sludge"}, {"SLIME01", "Sludge"},
		{"SLIME08", "Sludge"}, {"LAVA1", "Lava"}, {"LAVA4", "Lava"}, {"BLOOD1", "Blood"}, {"BLOOD3", "Blood"}};
	for (const auto &liquid : liquids)
	{
		const FTerrainRecord &terrain = P_TerrainOfFlat(R_LookupTexture(liquid[0], USE_Flat));
		EXPECT_STREQ(terrain.name.GetText(), liquid[1]) << liquid[0];
		EXPECT_EQ(terrain.liquid, 1) << liquid[0];
		EXPECT_EQ(terrain.footclip, 10 * FRACUNIT) << liquid[0];
		EXPECT_EQ(terrain.splash, NoSplash) << liquid[0];
		EXPECT_EQ(terrain.damageamount, 0) << liquid[0];
		// Zero is not normal friction: a declared 1.0 would be stored as 0xE800.
		EXPECT_EQ(terrain.friction, 0) << liquid[0];
	}
	// SLIME16 shares its prefix with the sludge flats SLIME01 and SLIME08 but has to stay Solid.
	for (const char *solid : {"QFLOOR1", "SLIME16"})
		EXPECT_STREQ(P_TerrainOfFlat(R_LookupTexture(solid, USE_Flat)).name.GetText(), "Solid") << solid;
}
