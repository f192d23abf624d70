// One player's input for one tic, as the builder makes it, the network and
// demos carry it and the player record acts on it. Plain data only: the packed
// forms and the builder live elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

// The button bits of a user command.
enum ETicButton : uint8_t
{
	BT_Attack = 0x01,
	BT_Use = 0x02,
	BT_Jump = 0x04,
	BT_Crouch = 0x08,
	BT_QuickTurn = 0x10,
	BT_AltAttack = 0x20,
};

struct FUserCmd
{
	uint8_t ButtonBits;   // 0x01 attack, 0x02 use, 0x04 jump, 0x08 crouch, 0x10 turn around, 0x20 alternate attack
	int16_t PitchDelta;   // high 16 bits of a 32-bit angle change
	int16_t YawDelta;
	int16_t RollDelta;
	int16_t ForwardSpeed; // move value x 256
	int16_t SideSpeed;    // positive is to the right
	int16_t UpSpeed;      // -32768 asks to land

	bool operator==(const FUserCmd &) const = default;
};

// The command together with the sender's consistency value of the tic it was
// built for, so that a peer can tell when the simulations drifted apart.
struct FTicCmd
{
	FUserCmd UserCmd;
	uint16_t Consistency;
};

struct FByteReader;
struct FByteWriter;

// The packed form is a delta against a basis (the same player's previous
// command, or none): a flag byte, then only the fields that differ. Its
// longest form is 14 bytes.
constexpr size_t MaxPackedUserCmdLength = 14;

// The length of a packed command, flag byte included, that starts with flags.
size_t D_PackedUserCmdLength(uint8_t flags);

// basis may be null, which compares against an all-zero command. Both return
// the bytes written or read and advance the cursor.
size_t D_EncodeUserCmd(const FUserCmd &cmd, const FUserCmd *basis, FByteWriter &stream);
size_t D_DecodeUserCmd(FUserCmd &cmd, const FUserCmd *basis, FByteReader &stream);

// A tic stream's user-command item: the byte 1 and the packed form when the
// command differs from the basis, else the single byte 2.
size_t D_WriteUserCmdItem(const FUserCmd &cmd, const FUserCmd *basis, FByteWriter &stream);

// Steps over that many tics of one player's stream data (each: 2 consistency
// bytes, net commands, then a user-command item) without storing anything;
// returns the bytes skipped.
size_t D_SkipTicData(FByteReader &stream, int tics);
