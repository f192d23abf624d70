// The listing notation of native state tables: what a sound listing builds
// into, and the faults that keep a listing from compiling (checked here by
// static_assert, so a builder that let one through fails this file's build).
#include <gtest/gtest.h>

#include <type_traits>

#include "games/shared/a_nativedecl.h"

namespace
{
// Does nothing, since only its address matters: the record test compares it with each state's
// Action.
void TestAction(AActor *)
{
}

// Packs the first four characters with the first in the lowest byte: "PISG" becomes 0x47534950.
// The name must have at least four characters.
uint32_t PackedName(const char *name)
{
	// Each character goes through uint8_t first, so that a negative char cannot spread its sign
	// into the higher bytes.
	return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 | uint32_t(uint8_t(name[2])) << 16 |
	       uint32_t(uint8_t(name[3])) << 24;
}

// True when the listing that make returns builds at compile time.
template <class Make>
constexpr bool Builds = requires { typename std::integral_constant<int32_t, (Make{}().NumStates)>; };

struct FRefusalCase
{
	ENativeListingFault Fault;
	bool Refused;
};

// Each listing with the fault it has and whether the builder refuses it.
constexpr ENativeListingFault LongWithOffset =
	CheckNativeListing(NativeLine("Fire", 0, {FNativeFrame("PISG", 'A', 700).Offset(4, 0)}, Stop()));
constexpr ENativeListingFault LongWithYOffsetOnly =
	CheckNativeListing(NativeLine("Fire", 0, {FNativeFrame("PISG", 'A', 700).Offset(0, 6)}, Stop()));
// Two states have the indices 0 and 1, so 2 is the first index outside the table.
constexpr ENativeListingFault IndexPastEnd =
	CheckNativeListing(NativeLine("Spawn", 0, {{"TROO", 'A', 4}, {"TROO", 'B', 4}}, Then(2)));
constexpr ENativeListingFault NegativeIndex = CheckNativeListing(NativeLine("Spawn", 0, {{"TROO", 'A', 4}}, Then(-1)));
constexpr ENativeListingFault MissingLabel =
	CheckNativeListing(NativeLine("Spawn", 0, {{"TROO", 'A', 4}}, Then("See")));
// The first line holds one state, so the second must begin at 1 and not at 2.
constexpr ENativeListingFault WrongFirstIndex = CheckNativeListing(
	NativeLine("Spawn", 0, {{"TROO", 'A', 4}}, Loop()), NativeLine("See", 2, {{"TROO", 'B', 4}}, Loop()));
// The second line begins at the right index, which leaves the repeated label as the only fault.
constexpr ENativeListingFault TwiceTheLabel = CheckNativeListing(
	NativeLine("Spawn", 0, {{"TROO", 'A', 4}}, Loop()), NativeLine("Spawn", 1, {{"TROO", 'B', 4}}, Loop()));
// A duration is stored plus one in two bytes, and 65535 + 1 = 65536 needs a third.
constexpr ENativeListingFault TooLong = CheckNativeListing(NativeLine("Spawn", 0, {{"TROO", 'A', 65535}}, Stop()));
// -1 is the lowest duration, stored as 0; -2 would be stored as -1.
constexpr ENativeListingFault BelowForever = CheckNativeListing(NativeLine("Spawn", 0, {{"TROO", 'A', -2}}, Stop()));
// '@' comes just before 'A' in ASCII and would give frame -1.
constexpr ENativeListingFault LetterBeforeA = CheckNativeListing(NativeLine("Spawn", 0, {{"TROO", '@', 1}}, Stop()));
// The x offset is a signed byte, so 127 is its highest value.
constexpr ENativeListingFault OffsetPastByte =
	CheckNativeListing(NativeLine("Fire", 0, {FNativeFrame("PISG", 'A', 4).Offset(128, 0)}, Stop()));
constexpr ENativeListingFault StaysWithDuration =
	CheckNativeListing(NativeLine("Death", 0, {{"TROO", 'N', 5}}, Stays()));
// Combines what must pass together: a label defined further down, a plain index, a long state
// without offsets and a last state that stays forever.
constexpr ENativeListingFault Sound = CheckNativeListing(
	NativeLine("Spawn", 0, {{"TROO", 'A', 4}}, Then("See")), NativeLine("See", 1, {{"TROO", 'B', 300}}, Then(0)),
	NativeLine("Death", 2, {{"TROO", 'N', -1}}, Stays()));

// 701 needs a high byte of 2, and that byte is the one the x offset of 4 would take.
static_assert(LongWithOffset == ENativeListingFault::OffsetOnLongState);
static_assert(LongWithYOffsetOnly == ENativeListingFault::None, "the y offset keeps its own byte");
static_assert(IndexPastEnd == ENativeListingFault::OutsideTable);
static_assert(NegativeIndex == ENativeListingFault::OutsideTable);
static_assert(MissingLabel == ENativeListingFault::UnknownLabel);
static_assert(WrongFirstIndex == ENativeListingFault::LineOutOfPlace);
static_assert(TwiceTheLabel == ENativeListingFault::DuplicateLabel);
static_assert(TooLong == ENativeListingFault::BadDuration);
static_assert(BelowForever == ENativeListingFault::BadDuration);
static_assert(LetterBeforeA == ENativeListingFault::BadFrame);
static_assert(OffsetPastByte == ENativeListingFault::BadOffset);
static_assert(StaysWithDuration == ENativeListingFault::StaysNotForever);
static_assert(Sound == ENativeListingFault::None);

// The builder itself refuses what the check finds.
static_assert(!Builds<decltype([]() consteval {
	return NativeListing(NativeLine("Fire", 0, {FNativeFrame("PISG", 'A', 700).Offset(4, 0)}, Stop()));
})>);
// A listing that fails to evaluate as a constant makes the requires expression in Builds false
// instead of stopping the compiler, so a refusal can be asserted.
static_assert(!Builds<decltype([]() consteval {
	return NativeListing(NativeLine("Spawn", 0, {{"TROO", 'A', 4}, {"TROO", 'B', 4}}, Then(2)));
})>);
static_assert(!Builds<decltype([]() consteval {
	return NativeListing(NativeLine("Spawn", 0, {{"TROO", 'A', 4}}, Then("See")));
})>);
// The first line of a table has to begin at index 0.
static_assert(!Builds<decltype([]() consteval {
	return NativeListing(NativeLine("Spawn", 1, {{"TROO", 'A', 4}}, Loop()));
})>);
// Differs from the refused listing above only in Then(1) for Then(2), which shows that Builds is
// not false for every listing.
static_assert(Builds<decltype([]() consteval {
	return NativeListing(NativeLine("Spawn", 0, {{"TROO", 'A', 4}, {"TROO", 'B', 4}}, Then(1)));
})>);

// A weapon's run: offsets, a long state with a y offset, bright frames and
// every kind of continuation.
constexpr auto WeaponListing = NativeListing(
	NativeLine("Ready", 0, {{"PISG", 'A', 1, false, TestAction}}, Loop()),
	NativeLine("Fire", 1,
	           {FNativeFrame("PISG", 'B', 4, true, TestAction).Offset(-3, 32), FNativeFrame("PISG", 'C', 300).Offset(0, 7),
	            {"PISG", 'D', 0}},
	           Then("Ready")),
	NativeLine("", 4, {{"PISF", 'A', 7, true}}, Then(1)), NativeLine("Flash", 5, {{"PISF", 'B', 7, true}}, Stop()),
	NativeLine("Gone", 6, {{"TNT1", 'A', -1}}, Stays()));
// The builder is given the array's own address because the NextState pointers aim into this very
// array. A copy of the table would still continue in the original.
constinit FNativeStates<WeaponListing.NumStates> WeaponStates = BuildNativeStates(WeaponListing, &WeaponStates);
// One state in "Ready", three in "Fire" and one in the unnamed line put "Flash" at 5.
static_assert(WeaponListing.IndexOf("Flash") == 5);

TEST(NativeDeclarations, ListingsBuildIntoStateRecords)
{
	const FActorState *states = WeaponStates.States;
	// Asserted before the cases index the states up to 6.
	ASSERT_EQ(WeaponStates.NumStates, 7);
	struct FCase
	{
		int32_t Index;
		const char *Sprite;
		int32_t Frame, Tics, OffsetX, OffsetY;
		bool Bright, Long, Acts;
		int32_t Next;  // -1 none
	};
	// Inside a line each state leads to the one after it, as 1 to 2 and 2 to 3; only the last
	// follows the line's continuation, as 3 to "Ready" at 0. Stop and Stays both give no next
	// state, so rows 5 and 6 differ there only by their tics, 7 against -1. Frames count from 'A'
	// as 0.
	const FCase cases[] = {
		{0, "PISG", 0, 1, 0, 0, false, false, true, 0},
		{1, "PISG", 1, 4, -3, 32, true, false, true, 2},
		{2, "PISG", 2, 300, 0, 7, false, true, false, 3},
		{3, "PISG", 3, 0, 0, 0, false, false, false, 0},
		{4, "PISF", 0, 7, 0, 0, true, false, false, 1},
		{5, "PISF", 1, 7, 0, 0, true, false, false, -1},
		{6, "TNT1", 0, -1, 0, 0, false, false, false, -1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Index);
		const FActorState &state = states[c.Index];
		// This table is not registered with start-up, so Sprite still holds the packed letters and
		// not a sprite number.
		EXPECT_EQ(state.Sprite, PackedName(c.Sprite));
		EXPECT_EQ(state.GetFrame(), c.Frame);
		EXPECT_EQ(state.GetTics(), c.Tics);
		EXPECT_EQ(state.GetOffsetX(), c.OffsetX);
		EXPECT_EQ(state.GetOffsetY(), c.OffsetY);
		EXPECT_EQ(state.IsBright(), c.Bright);
		EXPECT_EQ(state.HasLongTics(), c.Long);
		EXPECT_EQ(state.Action == TestAction, c.Acts);
		EXPECT_EQ(state.NextState, c.Next < 0 ? nullptr : &states[c.Next]);
		EXPECT_EQ(state.ParameterIndex, 0);
	}
	// The 300-tic state's high duration byte sits where an x offset would.
	EXPECT_EQ(states[2].TicsLow, 301 & 0xFF);
	// 301 is 0x12D: 0x2D in the tics byte and 0x01 in this one.
	EXPECT_EQ(states[2].Misc1, 301 >> 8);
}
}  // namespace
