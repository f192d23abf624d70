// The native test classes and their records.
#include "tests/actordefs/actordefs_support.h"

DEFINE_OBJECT_CLASS(ATestTrooper)
DEFINE_OBJECT_CLASS(ATestSergeant)
DEFINE_OBJECT_CLASS(ATestRocket)

FActorState TrooperStates[TrooperStateCount] = {
	NativeState("TROO", 'A', 4, nullptr, &TrooperStates[1]),
	NativeState("TROO", 'B', 4, nullptr, &TrooperStates[0]),
	NativeState("TROO", 'C', 300, nullptr, nullptr, true),
	NativeState("TRDE", 'D', -1, nullptr, nullptr),
};

FActorState RocketStates[RocketStateCount] = {
	NativeState("MISL", 'A', 1, nullptr, &RocketStates[0], true),
};

FActorClassInfo TrooperInfo = {&ATestTrooper::StaticClass, TrooperStates, nullptr, nullptr, TrooperStateCount,
                               GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, nullptr};
FActorClassInfo SergeantInfo = {&ATestSergeant::StaticClass, nullptr, nullptr, nullptr, 0,
                                GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, nullptr};
FActorClassInfo RocketInfo = {&ATestRocket::StaticClass, RocketStates, nullptr, nullptr, RocketStateCount,
                              GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, nullptr};

static FNativeActorClassInfo TrooperEntry(&TrooperInfo);
static FNativeActorClassInfo NullEntry(nullptr);
static FNativeActorClassInfo SergeantEntry(&SergeantInfo);
static FNativeActorClassInfo RocketEntry(&RocketInfo);
