// The bounded reader: reads at and past the end, and counted tables whose
// size would overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/m_bytereader.h"

namespace
{
// Seven different rising values: a result shows which bytes were read and in which order, and the
// odd length lets a two-byte read both end exactly at the end (from 5) and cross it (from 6).
const uint8_t Bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
}

TEST(BoundedReader, ReadsInsideAndRefusesPastTheEndWithoutMoving)
{
	// Each row starts a fresh reader at `start` and reads one field.
	const struct
	{
		size_t start;
		int width;  // 1, 2, 4 or -2 / -4 for big-endian
		bool ok;
		uint32_t value;
	} cases[] = {
		{0, 1, true, 0x01}, {6, 1, true, 0x07}, {7, 1, false, 0},
		{0, 2, true, 0x0201}, {5, 2, true, 0x0706}, {6, 2, false, 0},
		{0, 4, true, 0x04030201}, {3, 4, true, 0x07060504}, {4, 4, false, 0},
		{0, -2, true, 0x0102}, {0, -4, true, 0x01020304}, {4, -4, false, 0},
	};
	for (const auto &c : cases)
	{
		FBoundedReader reader(Bytes, sizeof(Bytes));
		ASSERT_TRUE(reader.Seek(c.start));
		// Stays 0 when a read is refused, which is the value the failing rows expect.
		uint32_t value = 0;
		bool ok = false;
		if (c.width == 1) { uint8_t v = 0; ok = reader.ReadU8(v); value = v; }
		if (c.width == 2) { uint16_t v = 0; ok = reader.ReadU16(v); value = v; }
		if (c.width == 4) { uint32_t v = 0; ok = reader.ReadU32(v); value = v; }
		if (c.width == -2) { uint16_t v = 0; ok = reader.ReadU16BE(v); value = v; }
		if (c.width == -4) { ok = reader.ReadU32BE(value); }
		EXPECT_EQ(ok, c.ok) << "start " << c.start << " width " << c.width;
		EXPECT_EQ(value, c.value) << "start " << c.start << " width " << c.width;
		// A refused read leaves the position at its start. A good one moves by the width without
		// its sign: start 5, width 2 ends at 7.
		EXPECT_EQ(reader.Position(), c.ok ? c.start + size_t(c.width < 0 ? -c.width : c.width) : c.start);
	}

	FBoundedReader reader(Bytes, sizeof(Bytes));
	// The end itself, 7, is a valid position with nothing left to read; 8 is the first one
	// refused.
	EXPECT_FALSE(reader.Seek(8));
	EXPECT_TRUE(reader.Seek(7));
	EXPECT_FALSE(reader.Skip(1));
	EXPECT_EQ(reader.LE32At(4), 0u);      // crosses the end
	EXPECT_EQ(reader.LE32At(SIZE_MAX), 0u);  // offset + count would wrap
	// Works from an absolute offset, although the reader itself stands at the end.
	EXPECT_EQ(reader.S16At(5), int16_t(0x0706));
	char name[9];
	// Seven bytes are too few for a name, and the buffer is emptied rather than left unset.
	EXPECT_FALSE(reader.NameAt(0, name));
	EXPECT_STREQ(name, "");
}

TEST(BoundedReader, CountedTablesAreCheckedWithoutOverflow)
{
	// 2^63 x 2 would wrap to 0. The last row, squared, fits in 64 bits but would be 1 if cut to
	// 32.
	const struct
	{
		uint64_t count;
		uint64_t recordSize;
		bool fits;
	} cases[] = {
		{3, 2, true}, {7, 1, true}, {0, 100, true}, {4, 2, false}, {1, 8, false},
		// count x size wraps to a small number in 64 bits: still refused.
		{uint64_t(1) << 63, 2, false}, {std::numeric_limits<uint64_t>::max(), 3, false},
		{0x80000001u, 0x80000001u, false},
	};
	for (const auto &c : cases)
	{
		FBoundedReader reader(Bytes, sizeof(Bytes));
		FBoundedReader table;
		EXPECT_EQ(reader.Table(c.count, c.recordSize, table), c.fits) << c.count << " x " << c.recordSize;
		if (c.fits)
		{
			EXPECT_EQ(table.Size(), size_t(c.count * c.recordSize));
			// Taking a table also moves the parent reader past it.
			EXPECT_EQ(reader.Position(), table.Size());
		}
		else
			EXPECT_EQ(reader.Position(), 0u);
	}
	FBoundedReader reader(Bytes, sizeof(Bytes));
	EXPECT_EQ(reader.RecordsLeft(2), 3u);
	// A record size of zero gives no records instead of a division by zero.
	EXPECT_EQ(reader.RecordsLeft(0), 0u);
}
