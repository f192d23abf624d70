// The native test classes and their records.
#include "tests/actordefs/actordefs_support.h"

#include <fstream>
#include <sstream>

#include "actordefs/defaults.h"
#include "core/m_error.h"
#include "core/m_random.h"
#include "core/sc_man.h"
#include "tests/support/levelfixture.h"

// Defines three native classes with static states, defaults and records, plus helpers the
// definition tests share. Each record joins a class to its state array, the state count and a
// function that sets the defaults, and a static entry object wraps each record.
// PrepareActorInfoOnce does the full start-up work once, and ParseDefinitions turns a script error
// into plain text that a test can compare.
DEFINE_OBJECT_CLASS(ATestTrooper)
DEFINE_OBJECT_CLASS(ATestSergeant)
DEFINE_OBJECT_CLASS(ATestRocket)

FActorState TrooperStates[TrooperStateCount] = {
	NativeState("TROO", 'A', 4, nullptr, &TrooperStates[1]),
	NativeState("TROO", 'B', 4, nullptr, &TrooperStates[0]),
	NativeState("TROO", 'C', 300, nullptr, nullptr, true),
	NativeState("TRDE", 'D', -1, nullptr, nullptr),
};

// Only the first state is written out; the other 127 are zero-initialised and serve to make high
// state numbers valid.
FActorState RocketStates[RocketStateCount] = {
	NativeState("MISL", 'A', 1, nullptr, &RocketStates[0], true),
};

// A monster with its own states and labels.
static void TrooperDefaults()
{
	// State numbers here are indices into TrooperStates, so 0 to 3 cover the whole array.
	SetDefaultInt(DP_Health, 60);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_COUNTKILL | AActor::MF_SOLID));
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_SeeState, 1);
	SetDefaultInt(DP_MeleeState, 2);
	SetDefaultInt(DP_DeathState, 3);
	SetDefaultInt(DP_BurnState, 2);
	SetDefaultInt(DP_RenderStyle, 6);
	SetDefaultString(DP_Obituary, "%o was shot by a trooper.");
	SetDefaultString(DP_Tag, "Former_human_trooper");
}

// Owns no states: its state numbers index the trooper's.
static void SergeantDefaults()
{
	SetDefaultInt(DP_Health, 30);
	// 255 lies outside the trooper's four states, while the missile state 3 is the last of them.
	SetDefaultInt(DP_MeleeState, 255);
	SetDefaultInt(DP_MissileState, 3);
	SetDefaultInt(DP_RenderStyle, 12);
}

static void RocketDefaults()
{
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_MISSILE | AActor::MF_NOGRAVITY));
	// Speed is 16.16 fixed point: 20 << 16 is 20 units.
	SetDefaultInt(DP_Speed, 20 << 16);
	SetDefaultInt(DP_DeathState, 0);
}

FActorClassInfo TrooperInfo = {&ATestTrooper::StaticClass, TrooperStates, nullptr, nullptr, TrooperStateCount,
                               GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, TrooperDefaults};
FActorClassInfo SergeantInfo = {&ATestSergeant::StaticClass, nullptr, nullptr, nullptr, 0,
                                GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, SergeantDefaults};
FActorClassInfo RocketInfo = {&ATestRocket::StaticClass, RocketStates, nullptr, nullptr, RocketStateCount,
                              GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, RocketDefaults};

static FNativeActorClassInfo TrooperEntry(&TrooperInfo);
// An entry without a record stands between real ones, so code that goes through the entries has to
// cope with null.
static FNativeActorClassInfo NullEntry(nullptr);
static FNativeActorClassInfo SergeantEntry(&SergeantInfo);
static FNativeActorClassInfo RocketEntry(&RocketInfo);

void PrepareActorInfoOnce()
{
	// Classes are registered first, since the records are tied to them.
	RegisterClassesOnce();
	// The static's initialiser runs on the first call only; the comma expression merely gives it a
	// value to store.
	static const bool prepared = (InitActorInfo(), true);
	(void)prepared;
}

std::string ParseDefinitions(const std::string &text, const char *name)
{
	// Only a recoverable error becomes a message; any other exception passes through to the test.
	try
	{
		FScriptScanner sc;
		sc.SC_OpenFromMemory(name, text.data(), text.size());
		DEF_ParseLump(sc);
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "";
}

std::string ErrorText(const std::string &message)
{
	// Cuts after the first line break: "Script error, ...:\nDivision by zero\n" leaves "Division
	// by zero\n", with its final line break. A message without a break comes back whole.
	const size_t lineEnd = message.find('\n');
	return lineEnd == std::string::npos ? message : message.substr(lineEnd + 1);
}

FObjectClass *ClassNamed(const char *name)
{
	return FObjectClass::FindClassNamed(name);
}

std::string PackageActions()
{
	// A file that cannot be opened gives an empty string, not an error.
	std::ifstream file(std::string(QUORL_SOURCE_DIR) + "/package/actors/actions.txt", std::ios::binary);
	std::ostringstream text;
	text << file.rdbuf();
	return text.str();
}

FMapFixture ActionRoomMap()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 512, 256, 0)};
	return {"room", rooms, MapFromPolygons(rooms, "WALL")};
}

uint32_t SeedAfterDraws(uint32_t seed, int draws)
{
	// A separate stream does the drawing, so no stream of the program moves. Draws are counted in
	// single bytes.
	FRandomStream scratch;
	scratch.SetSeed(seed);
	for (int i = 0; i < draws; ++i)
		scratch.NextByte();
	return scratch.GetSeed();
}
