// The pad: registers to pad words, and pad words to key events through SDL's
// queue and the translation, as one poll after another sees them.
#include "tests/platform/input/input_fixture.h"

namespace
{
// Register values with the named contacts closed (0 is closed).
constexpr uint16_t ButtonsPressed(uint16_t buttonBits) { return uint16_t(GP2X_IdleR1184 & ~buttonBits); }

TEST(PadWord, RegistersBecomeOnePadWord)
{
	struct FCase
	{
		const char *Name;
		uint16_t R1184, R1186, R1198;
		uint32_t Word;
	};
	// A closed contact reads 0, so the bits are inverted: the low byte of R1198 gives bits 0 to 7,
	// the high byte of R1184 bits 8 to 15 and R1186 bits 16 to 31. For example, 0xFF7F inverts to
	// 0x0080 and lands at 0x800000. A diagonal closed alone is replaced by its two neighbouring
	// directions, so 0x20 becomes 0x10 | 0x40 = 0x50.
	const FCase cases[] = {
		{"idle", GP2X_IdleR1184, GP2X_IdleR1186, GP2X_IdleR1198, 0},
		{"all zero is every button", 0, 0, 0, 0xFFFFFFFFu},
		{"button A", ButtonsPressed(0x1000), GP2X_IdleR1186, GP2X_IdleR1198, 0x1000},
		{"upper register", GP2X_IdleR1184, 0xFF7F, GP2X_IdleR1198, 0x800000},
		{"low byte of 0x1184 is not read", 0xFF12, GP2X_IdleR1186, GP2X_IdleR1198, 0},
		{"high byte of 0x1198 is not read", GP2X_IdleR1184, GP2X_IdleR1186, 0x12FF, 0},
		{"lone 0x20 diagonal", GP2X_IdleR1184, GP2X_IdleR1186, 0xDF, 0x50},
		{"lone 0x08 diagonal", GP2X_IdleR1184, GP2X_IdleR1186, 0xF7, 0x14},
		{"lone 0x02 diagonal", GP2X_IdleR1184, GP2X_IdleR1186, 0xFD, 0x05},
		{"lone 0x80 diagonal", GP2X_IdleR1184, GP2X_IdleR1186, 0x7F, 0x41},
		{"two diagonals stay as read", GP2X_IdleR1184, GP2X_IdleR1186, 0xDD, 0x22},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(GP2X_PadWordFromRegisters(c.R1184, c.R1186, c.R1198), c.Word) << c.Name;
}

class PadKeys : public InputTest
{
protected:
	// One poll with these registers; the key events it made.
	std::vector<FEventFields> Poll(uint16_t r1184, uint16_t r1186, uint16_t r1198)
	{
		Pad = {r1184, r1186, r1198};
		// Cleared before the poll, so the result holds this poll's events and none from an earlier
		// one.
		Posted.clear();
		I_UpdateInputMode();
		return Posted;
	}
};

FEventFields Key(int kind, int code, int character = 0) { return {kind, 0, code, character, 0, 0, 0}; }

TEST_F(PadKeys, HeldButtonIsOneKeyDownAndOneKeyUp)
{
	EXPECT_EQ(Poll(ButtonsPressed(0x1000), GP2X_IdleR1186, GP2X_IdleR1198),
		std::vector{Key(IEV_KeyDown, 30, 'a')});
	// Events come from the change between two polls, so the same registers again post nothing.
	EXPECT_TRUE(Poll(ButtonsPressed(0x1000), GP2X_IdleR1186, GP2X_IdleR1198).empty());
	EXPECT_TRUE(Poll(ButtonsPressed(0x1000), GP2X_IdleR1186, GP2X_IdleR1198).empty());
	EXPECT_EQ(Poll(GP2X_IdleR1184, GP2X_IdleR1186, GP2X_IdleR1198), std::vector{Key(IEV_KeyUp, 30, 'a')});
	EXPECT_TRUE(Poll(GP2X_IdleR1184, GP2X_IdleR1186, GP2X_IdleR1198).empty());
}

TEST_F(PadKeys, StickContactsGiveDirectionKeys)
{
	struct FCase
	{
		uint16_t R1198;
		std::vector<int> Keys;
	};
	// Keys come in the order Up, Down, Left, Right, not in bit order: 0xF7 gives the word 0x14,
	// where 0x04 is Left and 0x10 is Down, yet 208 is posted before 203. In 0x5F two diagonals are
	// closed (0xA0), so neither is split and no key results.
	const FCase cases[] = {
		{0x7F, {200, 205}},  // up-right alone: Up and Right
		{0xDF, {208, 205}},
		{0xF7, {208, 203}},
		{0xFD, {200, 203}},
		{0xFE, {200}},
		{0xDD, {}},  // diagonal contacts themselves make no key
		{0x5F, {}},
	};
	for (const FCase &c : cases)
	{
		std::vector<FEventFields> expected;
		for (int key : c.Keys)
			expected.push_back(Key(IEV_KeyDown, key));
		EXPECT_EQ(Poll(GP2X_IdleR1184, GP2X_IdleR1186, c.R1198), expected) << std::hex << c.R1198;
		// Releases the stick between cases. Without this, Right would still be held from the first
		// case and the second would post no key down for it.
		Poll(GP2X_IdleR1184, GP2X_IdleR1186, GP2X_IdleR1198);
	}
}

TEST_F(PadKeys, AllZeroRegistersHoldEveryButtonInPadOrder)
{
	// All 32 bits of the pad word are set, but only these 15 keys result. With four diagonals
	// closed none is split; the directions come from their own contacts.
	const std::vector<FEventFields> expected = {
		Key(IEV_KeyDown, 200), Key(IEV_KeyDown, 208), Key(IEV_KeyDown, 203), Key(IEV_KeyDown, 205),
		Key(IEV_KeyDown, 19, 'r'), Key(IEV_KeyDown, 38, 'l'), Key(IEV_KeyDown, 48, 'b'),
		Key(IEV_KeyDown, 30, 'a'), Key(IEV_KeyDown, 45, 'x'), Key(IEV_KeyDown, 21, 'y'),
		Key(IEV_KeyDown, 13, '='), Key(IEV_KeyDown, 12, '-'), Key(IEV_KeyDown, 1, 27),
		Key(IEV_KeyDown, 28, 13), Key(IEV_KeyDown, 25, 'p'),
	};
	EXPECT_EQ(Poll(0, 0, 0), expected);
}
}  // namespace
