// MAP06 walked in-process along the route its demo plays: with no key every
// locked door stays shut; walking the row picks up every pickup (the health,
// armour, ammunition, keys, weapons and power-ups show up on the player as
// the game has them); and with the keys every door opens.
#include "tests/package/itemroute.h"
#include "tests/package/package_world.h"
#include "tests/support/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/objectclass.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"

namespace
{
// The door sectors: the only ones shut when the map begins.
std::vector<FSector *> DoorSectors()
{
	std::vector<FSector *> doors;
	for (FSector &sector : Level.Sectors)
		if (sector.CeilingTexZ == 0)
			doors.push_back(&sector);
	return doors;
}

// Runs the route's steps [from, to), and how far each door's ceiling rose.
std::vector<int> RunSteps(const FItemRoute &route, size_t from, size_t to, const std::vector<FSector *> &doors)
{
	FOutputCapture quiet(1);
	std::vector<int> raised(doors.size(), 0);
	for (size_t index = from; index < to; ++index)
	{
		const FRouteStep &step = route.Steps[index];
		for (int tic = 0; tic < step.Tics; ++tic)
		{
			FUserCmd cmd{};
			cmd.ForwardSpeed = step.Forward;
			cmd.SideSpeed = step.Side;
			cmd.YawDelta = step.Yaw;
			cmd.ButtonBits = step.Buttons;
			G_Players[0].ticCmd.UserCmd = cmd;
			P_AdvanceWorldTic();
			for (size_t door = 0; door < doors.size(); ++door)
				raised[door] = std::max(raised[door], int(doors[door]->CeilingTexZ >> 16));
		}
	}
	return raised;
}

int32_t Carried(AActor *body, const char *name)
{
	const AInventory *item = body->FindInventoryByName(name);
	return item == nullptr ? 0 : item->Amount;
}
}  // namespace

// Each use of the first tries stands before its door's opening (each door
// spans 64 units from x = 128 + 160 n), and no door moves.
TEST(ItemMap, WithNoKeyEveryLockedDoorStaysShut)
{
	FPackageWorld world("MAP06");
	const FItemRoute route = ItemMapRoute();
	const std::vector<FSector *> doors = DoorSectors();
	ASSERT_EQ(doors.size(), 6u);
	std::vector<int> raised(doors.size(), 0);
	size_t door = 0;
	for (size_t step = 0; step < route.FirstTriesEnd; ++step)
	{
		const std::vector<int> rose = RunSteps(route, step, step + 1, doors);
		for (size_t d = 0; d < doors.size(); ++d)
			raised[d] = std::max(raised[d], rose[d]);
		if (route.Steps[step].Buttons == 0)
			continue;
		const double x = world.Body()->X / 65536.0;
		EXPECT_GT(x, 128 + 160 * int(door) + 16) << "door " << door;
		EXPECT_LT(x, 192 + 160 * int(door) - 16) << "door " << door;
		++door;
	}
	EXPECT_EQ(door, doors.size());
	EXPECT_EQ(raised, std::vector<int>(doors.size(), 0));
}

// The pickups and keys of the row are the package's classes.
TEST(ItemMap, TheDoorsOpenOnlyAfterTheWalkOverEveryPickup)
{
	FPackageWorld world("MAP06");
	const FItemRoute route = ItemMapRoute();
	const std::vector<FSector *> doors = DoorSectors();
	ASSERT_EQ(doors.size(), 6u);

	EXPECT_EQ(RunSteps(route, 0, route.FirstTriesEnd, doors), std::vector<int>(doors.size(), 0));

	RunSteps(route, route.FirstTriesEnd, route.RowEnd, doors);
	AActor *body = world.Body();
	ASSERT_NE(body, nullptr);
	// The megasphere, last of the health and armour, leaves both at its
	// maximum.
	EXPECT_EQ(body->health, 200);
	EXPECT_EQ(Carried(body, "BasicArmor"), 200);
	for (const char *name : {"BlueCard", "YellowCard", "RedCard", "BlueSkull", "YellowSkull", "RedSkull", "Chainsaw",
	                         "Shotgun", "SuperShotgun", "Chaingun", "RocketLauncher", "PlasmaRifle", "BFG9000",
	                         "Clip", "Shell", "RocketAmmo", "Cell", "PowerInvulnerable", "PowerStrength",
	                         "PowerInvisibility", "PowerIronFeet", "PowerLightAmp"})
		EXPECT_GT(Carried(body, name), 0) << name;
	// The backpack doubled the bullets' maximum.
	AInventory *clip = body->FindInventoryByName("Clip");
	ASSERT_NE(clip, nullptr);
	const auto *defaults = reinterpret_cast<const AInventory *>(clip->FetchClass()->Defaults);
	ASSERT_NE(defaults, nullptr);
	EXPECT_GT(clip->MaxAmount, defaults->MaxAmount);

	const std::vector<int> raised = RunSteps(route, route.RowEnd, route.Steps.size(), doors);
	for (size_t door = 0; door < doors.size(); ++door)
		EXPECT_GT(raised[door], 0) << "door " << door;
}
