// The morph projectile's record: an actor class of the registry under its
// definition-language name, directly below Actor, with room for its names.
#include <gtest/gtest.h>

#include "actordefs/info.h"
#include "core/objectclass.h"
#include "objects/mapthings/a_morphprojectile.h"
#include "tests/support/objectclasses.h"

namespace
{
TEST(MorphProjectile, IsAnActorClassBelowActor)
{
	RegisterClassesOnce();
	FObjectClass *type = FObjectClass::FindClassByName(FNameRef("MorphProjectile"));
	ASSERT_EQ(type, &AMorphProjectile::StaticClass);
	EXPECT_EQ(type->ParentClass, &AActor::StaticClass);
	ASSERT_NE(type->ActorInfo, nullptr);
	EXPECT_EQ(type->ActorInfo->Class, type);
	EXPECT_EQ(type->Size, sizeof(AMorphProjectile));
}
}  // namespace
