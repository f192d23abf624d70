// Packed tic commands and the byte-stream primitives under them: the exact
// bytes on the wire, the round trip against a basis, and that a short buffer
// is refused without reading or writing past its end, and the walk over a
// player's tic data.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "game/d_bytestream.h"
#include "game/d_netcmd.h"
#include "game/d_ticcmd.h"
#include "platform/i_error.h"

namespace
{

using FBytes = std::vector<uint8_t>;

// Fields in memory order: buttons, pitch, yaw, roll, forward, side, up.
constexpr FUserCmd Walking{0x01, 0x0102, -2, 0, 0x1900, 0, 0};
// The thirteen value bytes are all different, so two swapped fields or bytes cannot cancel out in
// the expected text. Roll sits fourth in memory but goes out last, as 0x77, 0x88.
constexpr FUserCmd AllFields{0xbb, 0x1122, 0x3344, 0x7788, 0x5566, -2, -32768};

} // namespace

TEST(PackedTicCmd, PacksOnlyChangedFieldsInWireOrder)
{
	// Packed is the bare command: a flag byte, then the changed values. Item is the form used
	// inside a tic: 0x02 alone when nothing changed, otherwise 0x01 followed by Packed.
	struct FCase
	{
		const char *Name;
		FUserCmd Cmd;
		const FUserCmd *Basis;
		FBytes Packed;
		FBytes Item;
	};
	// The flag byte holds one bit per field, from bit 0 up: buttons, pitch, yaw, forward, side,
	// up, roll. Walking without a basis sets the first four, 1 + 2 + 4 + 8 = 0x0f, and a changed
	// up alone is 0x20. A null basis counts as all zeros, so a zero command packs to a lone 0x00.
	const FCase cases[] = {
		{"unchanged", Walking, &Walking, {0x00}, {0x02}},
		{"zero without basis", FUserCmd{}, nullptr, {0x00}, {0x02}},
		{"no basis", Walking, nullptr, {0x0f, 0x01, 0x01, 0x02, 0xff, 0xfe, 0x19, 0x00},
			{0x01, 0x0f, 0x01, 0x01, 0x02, 0xff, 0xfe, 0x19, 0x00}},
		{"one field against a basis", FUserCmd{0x01, 0x0102, -2, 0, 0x1900, 0, 0x0100}, &Walking,
			{0x20, 0x01, 0x00}, {0x01, 0x20, 0x01, 0x00}},
		{"all seven, roll last", AllFields, nullptr,
			{0x7f, 0xbb, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xff, 0xfe, 0x80, 0x00, 0x77, 0x88},
			{0x01, 0x7f, 0xbb, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xff, 0xfe, 0x80, 0x00, 0x77, 0x88}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// A full command takes 14 bytes and its item one more for the leading 0x01, hence the + 1.
		uint8_t buffer[MaxPackedUserCmdLength + 1] = {};
		FByteWriter writer(buffer, sizeof(buffer));
		ASSERT_EQ(D_EncodeUserCmd(c.Cmd, c.Basis, writer), c.Packed.size());
		EXPECT_EQ(FBytes(buffer, writer.Pos), c.Packed);
		// The flag byte alone gives the length: one for itself, one for buttons, two for each
		// other field. For 0x0f that is 1 + 1 + 3 * 2 = 8.
		EXPECT_EQ(D_PackedUserCmdLength(buffer[0]), c.Packed.size());

		// Decoding overwrites whatever the target held with the basis first.
		FUserCmd decoded{0xff, 9, 9, 9, 9, 9, 9};
		// The reader may see the whole buffer, so the position check below proves that decoding
		// stops by the flags and not at the end of the data.
		FByteReader reader(buffer, sizeof(buffer));
		EXPECT_EQ(D_DecodeUserCmd(decoded, c.Basis, reader), c.Packed.size());
		EXPECT_EQ(reader.Pos, buffer + c.Packed.size());
		EXPECT_EQ(decoded, c.Cmd);

		// This writes over the packed bytes from the start of the same buffer, so it has to come
		// after the decoding.
		FByteWriter itemWriter(buffer, sizeof(buffer));
		EXPECT_EQ(D_WriteUserCmdItem(c.Cmd, c.Basis, itemWriter), c.Item.size());
		EXPECT_EQ(FBytes(buffer, itemWriter.Pos), c.Item);
	}
}

TEST(ByteStream, MultiByteValuesAreBigEndian)
{
	uint8_t buffer[32] = {};
	FByteWriter writer(buffer, sizeof(buffer));
	D_WriteByte(writer, 0xab);
	D_WriteWord(writer, -2);
	D_WriteLong(writer, 0x12345678);
	D_WriteLong(writer, -0x789abcdf);
	D_WriteFloat(writer, -1.5f);
	D_WriteString(writer, "hi");
	D_WriteString(writer, nullptr);
	// In two's complement -0x789abcdf is 0x87654321, and -1.5f is 0xbfc00000. The final zero is
	// the null string, which is written like an empty one and so reads back as "".
	const FBytes expected = {0xab, 0xff, 0xfe, 0x12, 0x34, 0x56, 0x78, 0x87, 0x65, 0x43, 0x21,
		0xbf, 0xc0, 0x00, 0x00, 'h', 'i', 0, 0};
	ASSERT_EQ(FBytes(buffer, writer.Pos), expected);

	FByteReader reader(buffer, expected.size());
	EXPECT_EQ(D_ReadByte(reader), 0xab);
	EXPECT_EQ(D_ReadWord(reader), -2);
	EXPECT_EQ(D_ReadLong(reader), 0x12345678);
	EXPECT_EQ(D_ReadLong(reader), -0x789abcdf);
	EXPECT_EQ(D_ReadFloat(reader), -1.5f);
	for (const char *text : {"hi", ""})
	{
		// The reader hands back a new[] array that the caller must delete[], for an empty string
		// too.
		char *copy = D_ReadString(reader);
		EXPECT_STREQ(copy, text);
		delete[] copy;
	}
	EXPECT_EQ(reader.Remaining(), 0u);
}

// Each read gets one byte too few and must leave the cursor where it was; the
// byte after the readable span is poison that no read may reach.
TEST(ByteStream, ShortBufferRaisesAndReadsNothing)
{
	struct FCase
	{
		const char *Name;
		FBytes Bytes;
		std::function<void(FByteReader &)> Read;
	};
	// The packed command is AllFields without its last byte: flags 0x7f call for 14 bytes and 13
	// are there. The command must be refused as a whole, not read up to the gap.
	const FCase cases[] = {
		{"byte", {}, [](FByteReader &r) { D_ReadByte(r); }},
		{"word", {0x12}, [](FByteReader &r) { D_ReadWord(r); }},
		{"long", {0x12, 0x34, 0x56}, [](FByteReader &r) { D_ReadLong(r); }},
		{"float", {0x3f, 0x80, 0x00}, [](FByteReader &r) { D_ReadFloat(r); }},
		{"unterminated string", {'a', 'b'}, [](FByteReader &r) { delete[] D_ReadString(r); }},
		{"empty string", {}, [](FByteReader &r) { delete[] D_ReadString(r); }},
		{"packed command", {0x7f, 0xbb, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xff, 0xfe, 0x80, 0x00, 0x77},
			[](FByteReader &r) {
				FUserCmd cmd{};
				D_DecodeUserCmd(cmd, nullptr, r);
			}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FBytes storage = c.Bytes;
		// Zero is the poison because it would end the unterminated string: a read one byte too far
		// would succeed instead of throwing.
		storage.push_back(0);
		FByteReader reader(storage.data(), c.Bytes.size());
		EXPECT_THROW(c.Read(reader), CRecoverableError);
		EXPECT_EQ(reader.Pos, storage.data());
	}
}

TEST(ByteStream, FullBufferRefusesWritesWithoutTouchingIt)
{
	uint8_t buffer[MaxPackedUserCmdLength] = {};
	// The writer is told of one byte less than the array holds, 13 where AllFields needs 14. The
	// spare byte lets the last check see a write past the end.
	FByteWriter writer(buffer, sizeof(buffer) - 1);
	memset(buffer, 0xcc, sizeof(buffer));
	EXPECT_THROW(D_EncodeUserCmd(AllFields, nullptr, writer), CRecoverableError);
	EXPECT_THROW(D_WriteUserCmdItem(AllFields, nullptr, writer), CRecoverableError);
	EXPECT_EQ(writer.Pos, buffer);
	// With one byte left, "a" needs two with its terminator and a word needs two. Writing just the
	// part that fits would change the 0xcc fill or move Pos.
	writer.Pos = writer.End - 1;
	EXPECT_THROW(D_WriteString(writer, "a"), CRecoverableError);
	EXPECT_THROW(D_WriteWord(writer, 1), CRecoverableError);
	EXPECT_EQ(writer.Pos, writer.End - 1);
	EXPECT_EQ(FBytes(buffer, buffer + sizeof(buffer)), FBytes(sizeof(buffer), 0xcc));
}

TEST(TicData, SkipsWholeTicsUpToTheirUserCommands)
{
	struct FCase
	{
		const char *Name;
		FBytes Bytes;
		int Tics;
		size_t Skipped;
	};
	// A tic is two leading bytes, whose value does not matter here, and then its commands up to
	// the user command. The two tics take 2 + 4 bytes (0x01, flags 0x08, a forward word) and 2 + 1
	// bytes (0x02), 9 in all.
	const FCase cases[] = {
		{"no tics", {0x12, 0x34, 0x02}, 0, 0},
		{"unchanged command", {0x12, 0x34, 0x02}, 1, 3},
		{"all seven fields", {0x00, 0x01, 0x01, 0x7f, 0xbb, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xff, 0xfe, 0x80,
			0x00, 0x77, 0x88}, 1, 17},
		{"two tics", {0x00, 0x01, 0x01, 0x08, 0x19, 0x00, 0x00, 0x02, 0x02}, 2, 9},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FBytes storage = c.Bytes;
		storage.push_back(0xee);  // the next player's data
		FByteReader reader(storage.data(), storage.size());
		EXPECT_EQ(D_SkipTicData(reader, c.Tics), c.Skipped);
		EXPECT_EQ(reader.Pos, storage.data() + c.Skipped);
	}

	// Flags 0x08 promise a two-byte forward value, but the data ends after its first byte.
	const FBytes cut = {0x00, 0x01, 0x01, 0x08, 0x19};
	FByteReader reader(cut.data(), cut.size());
	EXPECT_THROW(D_SkipTicData(reader, 1), CRecoverableError);
}

// The bytes 1 and 2 inside a payload are text, not the end of the tic.
TEST(TicData, SkipsTheNetCommandsBeforeTheUserCommand)
{
	// The first tic is 14 bytes: two leading, pause 1, say 5 (a byte and a zero-terminated text
	// follow its code), use item 5, and the empty user command. The second is 6, which makes 20.
	const FBytes stream = {0x12, 0x34, NCMD_PAUSE, NCMD_SAY, 0x00, 0x01, 0x02, 0x00, NCMD_USEITEM, 0x01, 0x02, 0x03,
		0x04, NCMD_EMPTYUSERCMD, 0x00, 0x00, NCMD_CENTERVIEW, NCMD_USERCMD, 0x01, 0x01};
	FByteReader reader(stream.data(), stream.size());
	EXPECT_EQ(D_SkipTicData(reader, 2), stream.size());

	// Ten bytes end inside the item payload, after its first byte.
	FByteReader cut(stream.data(), 10);
	EXPECT_THROW(D_SkipTicData(cut, 1), CRecoverableError);
}
