// The packed delta form of a user command, used by packets, demo bodies and
// savegames. The fields travel in a fixed order that is not their order in
// memory: roll was added last and so comes last on the wire. Also the walk
// that steps over a player's tic data without storing it.
#include "game/d_ticcmd.h"

#include <bit>

#include "core/farchive.h"
#include "game/d_bytestream.h"
#include "game/d_netcmd.h"
#include "platform/i_error.h"

namespace
{

constexpr uint8_t ButtonsFlag = 0x01;

struct FWordField
{
	uint8_t Flag;
	int16_t FUserCmd::*Field;
};

// Wire order after the buttons.
constexpr FWordField WordFields[] = {
	{0x02, &FUserCmd::PitchDelta},
	{0x04, &FUserCmd::YawDelta},
	{0x08, &FUserCmd::ForwardSpeed},
	{0x10, &FUserCmd::SideSpeed},
	{0x20, &FUserCmd::UpSpeed},
	{0x40, &FUserCmd::RollDelta},
};

constexpr uint8_t WordFlags = 0x7E;

uint8_t ChangedFields(const FUserCmd &cmd, const FUserCmd &basis)
{
	uint8_t flags = cmd.ButtonBits != basis.ButtonBits ? ButtonsFlag : 0;
	for (const FWordField &field : WordFields)
	{
		if (cmd.*field.Field != basis.*field.Field)
			flags |= field.Flag;
	}
	return flags;
}

} // namespace

size_t D_PackedUserCmdLength(uint8_t flags)
{
	return 1 + (flags & ButtonsFlag) + 2 * size_t(std::popcount(unsigned(flags & WordFlags)));
}

size_t D_EncodeUserCmd(const FUserCmd &cmd, const FUserCmd *basis, FByteWriter &stream)
{
	const FUserCmd zero{};
	const uint8_t flags = ChangedFields(cmd, basis != nullptr ? *basis : zero);
	const size_t length = D_PackedUserCmdLength(flags);
	// All or nothing: a command is never left half-written at a buffer's end.
	D_RequireRoom(stream, length);
	D_WriteByte(stream, flags);
	if (flags & ButtonsFlag)
		D_WriteByte(stream, cmd.ButtonBits);
	for (const FWordField &field : WordFields)
	{
		if (flags & field.Flag)
			D_WriteWord(stream, cmd.*field.Field);
	}
	return length;
}

size_t D_DecodeUserCmd(FUserCmd &cmd, const FUserCmd *basis, FByteReader &stream)
{
	D_RequireBytes(stream, 1);
	const uint8_t flags = *stream.Pos;
	const size_t length = D_PackedUserCmdLength(flags);
	D_RequireBytes(stream, length);
	cmd = basis != nullptr ? *basis : FUserCmd{};
	D_ReadByte(stream);
	if (flags & ButtonsFlag)
		cmd.ButtonBits = D_ReadByte(stream);
	for (const FWordField &field : WordFields)
	{
		if (flags & field.Flag)
			cmd.*field.Field = D_ReadWord(stream);
	}
	return length;
}

size_t D_WriteUserCmdItem(const FUserCmd &cmd, const FUserCmd *basis, FByteWriter &stream)
{
	const FUserCmd zero{};
	const uint8_t flags = ChangedFields(cmd, basis != nullptr ? *basis : zero);
	if (flags == 0)
	{
		D_WriteByte(stream, NCMD_EMPTYUSERCMD);
		return 1;
	}
	D_RequireRoom(stream, 1 + D_PackedUserCmdLength(flags));
	D_WriteByte(stream, NCMD_USERCMD);
	return 1 + D_EncodeUserCmd(cmd, basis, stream);
}

size_t D_SkipTicData(FByteReader &stream, int tics)
{
	const uint8_t *const start = stream.Pos;
	for (int tic = 0; tic < tics; ++tic)
	{
		D_RequireBytes(stream, 2);
		stream.Pos += 2;
		for (;;)
		{
			const uint8_t id = D_ReadByte(stream);
			if (id == NCMD_EMPTYUSERCMD)
				break;
			if (id == NCMD_USERCMD)
			{
				D_RequireBytes(stream, 1);
				const size_t length = D_PackedUserCmdLength(*stream.Pos);
				D_RequireBytes(stream, length);
				stream.Pos += length;
				break;
			}
			D_SkipNetCommand(id, stream);
		}
	}
	return size_t(stream.Pos - start);
}

// Savegames keep a command as its packed form against an all-zero command,
// behind one length byte.
FArchive &FArchive::ArchiveUserCmd(FUserCmd &cmd)
{
	uint8_t packed[MaxPackedUserCmdLength];
	if (IsStoring())
	{
		FByteWriter writer(packed, sizeof(packed));
		uint8_t length = uint8_t(D_EncodeUserCmd(cmd, nullptr, writer));
		SerializeByte(length);
		Write(packed, length);
		return *this;
	}
	uint8_t length = 0;
	SerializeByte(length);
	if (length > MaxPackedUserCmdLength)
		I_RaiseError("User command of %u bytes in archive; at most %u are possible\n", unsigned(length),
		             unsigned(MaxPackedUserCmdLength));
	Read(packed, length);
	FByteReader reader(packed, length);
	D_DecodeUserCmd(cmd, nullptr, reader);
	return *this;
}
