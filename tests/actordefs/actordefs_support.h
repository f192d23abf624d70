// Native test classes for the actor-definition tests: a trooper with its own
// states, a sergeant that derives from it and owns none, and a rocket with
// enough states to own a state number 127. Their records are static native
// records, as the program's own are; a test links a record to its class for
// as long as it needs it (LinkTestRecords).
#pragma once

#include <string>

#include "actordefs/d_parse.h"
#include "actordefs/info.h"
#include "core/objectclass.h"
#include "play/actors/actor.h"
#include "tests/support/mapwriter.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"

class ATestTrooper : public AActor
{
	DECLARE_OBJECT_CLASS(ATestTrooper, AActor)
public:
	int32_t TrooperField;
};

class ATestSergeant : public ATestTrooper
{
	DECLARE_OBJECT_CLASS(ATestSergeant, ATestTrooper)
public:
	int32_t SergeantField;
};

class ATestRocket : public AActor
{
	DECLARE_OBJECT_CLASS(ATestRocket, AActor)
};

constexpr int32_t TrooperStateCount = 4;
constexpr int32_t RocketStateCount = 128;
extern FActorState TrooperStates[TrooperStateCount];
extern FActorState RocketStates[RocketStateCount];
extern FActorClassInfo TrooperInfo, SergeantInfo, RocketInfo;

// Links the actor class and the test classes to their records, and puts the
// links back when state goes.
inline void LinkTestRecords(FScopedState &state)
{
	RegisterClassesOnce();
	state.Hold(AActor::StaticClass.ActorInfo, &AActorClassInfo)
		.Hold(ATestTrooper::StaticClass.ActorInfo, &TrooperInfo)
		.Hold(ATestSergeant::StaticClass.ActorInfo, &SergeantInfo)
		.Hold(ATestRocket::StaticClass.ActorInfo, &RocketInfo);
}

// The native classes tied to their records with sprites and defaults, as
// start-up leaves them; once per program.
void PrepareActorInfoOnce();

// Definitions parsed while it lives are taken back when it goes.
class FDefinitionsScope
{
public:
	FDefinitionsScope() : Mark(DEF_MarkDefinitions()) {}
	~FDefinitionsScope() { DEF_RollBackDefinitions(Mark); }
	FDefinitionsScope(const FDefinitionsScope &) = delete;
	FDefinitionsScope &operator=(const FDefinitionsScope &) = delete;

private:
	FDefinitionsMark Mark;
};

// Parses text as the lump of that name; the whole message of the script
// error it raises, "" when it raises none.
std::string ParseDefinitions(const std::string &text, const char *name = "TEST");
// The script error's message without its "Script error, ..." line.
std::string ErrorText(const std::string &message);
// The class of that name, null when there is none.
FObjectClass *ClassNamed(const char *name);

// The package's declarations of the generic actions, as its lump holds them.
std::string PackageActions();
// One 512 x 256 room for the action tests.
FMapFixture ActionRoomMap();
// The seed a stream reaches from seed after that many draws.
uint32_t SeedAfterDraws(uint32_t seed, int draws);
