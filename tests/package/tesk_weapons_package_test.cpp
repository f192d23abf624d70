// The first game's weapon actions against the real package: every class the
// actions look up by name exists there as an actor class, and every action a
// first-game weapon's states (or its projectiles' and puffs') call is a row
// of the action table, so that nothing the package names falls through to a
// missing body.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "actordefs/d_actions.h"
#include "actordefs/info.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "play/actors/actor.h"
#include "tests/package/package_world.h"

namespace
{
constexpr const char *ClassLiterals[] = {"BulletPuff", "Rocket", "PlasmaBall", "BFGBall", "BFGExtra", "Blood"};
constexpr const char *FirstGameWeapons[] = {"Fist",    "Chainsaw",       "Pistol",      "Shotgun", "SuperShotgun",
                                            "Chaingun", "RocketLauncher", "PlasmaRifle", "BFG9000"};

const FObjectClass *ActorClassNamed(const char *name)
{
	const FObjectClass *type = FObjectClass::FindClassByName(FNameRef(name, ENameLookup::NoCreate));
	return type != nullptr && type->IsDescendantOf(&AActor::StaticClass) ? type : nullptr;
}

TEST(TeskWeaponActions, EveryClassTheWeaponActionsNameIsAnActorOfThePackage)
{
	FPackageWorld world;
	for (const char *name : ClassLiterals)
		EXPECT_NE(ActorClassNamed(name), nullptr) << name << "\n" << world.Loading;
}

// Each action of the class's own states is a row; false for a class without
// states of its own when it should have some.
void ExpectActionsAreRows(const char *name, const std::set<FActionFunction> &rows, bool ownsStates)
{
	SCOPED_TRACE(name);
	const FObjectClass *type = ActorClassNamed(name);
	ASSERT_NE(type, nullptr);
	const FActorClassInfo *info = type->ActorInfo;
	ASSERT_NE(info, nullptr);
	if (ownsStates)
	{
		EXPECT_GT(info->NumOwnedStates, 0);
	}
	for (int32_t i = 0; i < info->NumOwnedStates; ++i)
	{
		const FActionFunction action = info->OwnedStates[i].Action;
		EXPECT_TRUE(action == nullptr || rows.count(action) != 0) << "state " << i;
	}
}

TEST(TeskWeaponActions, EveryActionTheWeaponsCallIsARowOfTheActionTable)
{
	FPackageWorld world;
	std::set<FActionFunction> rows;
	for (const FActionRow &row : DEF_ActionRows())
		rows.insert(row.Function);
	for (const char *name : FirstGameWeapons)
		ExpectActionsAreRows(name, rows, true);
	for (const char *name : ClassLiterals)
		ExpectActionsAreRows(name, rows, false);
}
}  // namespace
