// The protection a deathmatch player respawns with: a short invulnerability
// that tints no screen and marks the body so its blinking can be told apart.
#include <gtest/gtest.h>

#include "console/c_cvars.h"
#include "core/dthinker.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/a_powerupkinds.h"
#include "play/actors/p_player.h"
#include "tests/support/actorrecords.h"
#include "tests/support/levelfixture.h"
#include "tests/support/playerclasses.h"

namespace
{
// Passes the value tagged CVAR_Int straight to SetValueImmediate, so the new setting is in place
// when the reset runs on the following lines of a case.
void SetInt(FIntCVar &var, int value)
{
	var.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int);
}

FMapFixture OneRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0)};
	return {"room", rooms, MapFromPolygons(rooms, "WALL")};
}
}  // namespace

TEST(RespawnProtection, ADeathmatchRespawnGivesAMarkedUntintedInvulnerability)
{
	FLevelFixture world(OneRoom());
	FScopedState &state = world.State;
	state.Hold(G_Players).Hold(G_PlayerInGame).Keep(Game.GameState);
	HoldOnePlayerClass(state);
	// The old values are copied into the exit handler, because the last case leaves both variables
	// changed and later tests read the same globals.
	const int dmflags2Was = dmflags2, deathmatchWas = deathmatch;
	state.OnExit([dmflags2Was, deathmatchWas] {
		SetInt(dmflags2, dmflags2Was);
		SetInt(deathmatch, deathmatchWas);
	});
	state.OnExit([] { DThinker::ClearAllThinkers(); });
	BuildWithAncestors(state, &APowerInvulnerable::StaticClass);
	Game.GameState = GS_TitleLevel;  // no start items to give

	struct
	{
		const char *Name;
		int Deathmatch;
		bool Protected;
	} cases[] = {{"deathmatch", 1, true}, {"cooperative", 0, false}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Both cases use the same dmflags2, so the deathmatch setting alone decides whether
		// protection is given.
		SetInt(dmflags2, 0x400);
		SetInt(deathmatch, c.Deathmatch);
		APlayerPawn *body = world.Spawn<APlayerPawn>(128, 128);
		// The chain and the effect bits start empty, so an item or marker found afterwards was put
		// there by G_ResetPlayerForRespawn.
		body->invchain = nullptr;
		body->effectbits = 0;
		body->playerrecord = &G_Players[0];
		G_Players[0].body = body;

		G_ResetPlayerForRespawn(0);

		APowerup *protection = nullptr;
		for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
		{
			if (item->FetchClass() == &APowerInvulnerable::StaticClass)
				protection = static_cast<APowerup *>(item);
		}
		// The assertion covers both outcomes; the cooperative case has no item to look at and
		// leaves the loop body at the check for null below.
		ASSERT_EQ(protection != nullptr, c.Protected);
		EXPECT_EQ((body->effectbits & APowerInvulnerable::RespawnProtectionMarker) != 0, c.Protected);
		if (protection == nullptr)
			continue;
		// 70 tics are two seconds at 35 tics a second.
		EXPECT_EQ(protection->EffectTics, 70);
		EXPECT_EQ(protection->BlendColor, 0u);
		EXPECT_NE(body->flagword2 & AActor::MF2_INVULNERABLE, 0u);
	}
}
