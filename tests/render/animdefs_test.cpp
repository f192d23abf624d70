// ANIMATED and ANIMDEFS to the texture translation at given level times:
// ranges, picture steps with their own tics, definitions whose pictures are
// missing, and words the reader does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "render/r_anim.h"
#include "tests/render/render_support.h"
#include "tests/support/wadwriter.h"

namespace
{
// One ANIMATED record: type, last name, first name, tics (little-endian).
std::string AnimatedRecord(uint8_t type, const char *last, const char *first, int32_t tics)
{
	// The 23 bytes are 1 for the type, 9 for each name and 4 for the tics. Filling with zeros
	// first ends names of up to 8 letters.
	std::string record(23, '\0');
	record[0] = char(type);
	memcpy(&record[1], last, strlen(last));
	memcpy(&record[10], first, strlen(first));
	for (int i = 0; i < 4; ++i)
		record[size_t(19 + i)] = char(uint32_t(tics) >> (8 * i));
	return record;
}

class RenderAnimations : public FRenderTest
{
protected:
	void TearDown() override
	{
		R_ClearAnimations();
		FRenderTest::TearDown();
	}

	int Flat(const char *name) { return R_LookupTexture(name, USE_Flat); }
	int Shown(const char *name) { return TextureRegistry.Translation[unsigned(Flat(name))]; }
};
}  // namespace

TEST_F(RenderAnimations, DefinitionsSetTheTranslationAtEachTime)
{
	FWadWriter wad;
	wad.Lump("F_START");
	for (const char *name : {"RNG1", "RNG2", "RNG3", "PIC1", "PIC2", "PIC3", "OLD1", "OLD2"})
		wad.Flat(name);
	wad.Lump("F_END");
	// The GONE range names flats that are not in the wad and must be dropped. The single byte 255
	// ends the list.
	wad.Lump("ANIMATED", AnimatedRecord(0, "OLD2", "OLD1", 3) + AnimatedRecord(0, "GONE2", "GONE1", 3) +
		std::string(1, char(255)));
	wad.Lump("ANIMDEFS",
		"flat RNG1 range RNG3 tics 4\n"
		"flat PIC1\n"
		"  pic 3 tics 5\n"
		"  pic PIC2 tics 1\n"
		"warp PIC1 allowdecals\n"  // unknown: skipped up to the next block
		"flat NOFLAT pic 1 tics 2\n"
		"flat PIC3 pic 1 tics 2 pic NOFLAT tics 2\n");
	LoadWad(wad.Build());
	R_InitTextureManager();
	FOutputCapture capture(1);
	P_InitAnimDefs();
	const std::string printed = capture.Finish();
	// The three are RNG1, PIC1 and OLD1. Definitions with a missing picture vanish silently, so
	// the one printed line is about warp.
	EXPECT_EQ(R_AnimationCount(), 3);
	EXPECT_NE(printed.find("warp"), std::string::npos);
	EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);

	struct Case
	{
		int Time;
		const char *Rng1, *Rng3, *Pic1, *Old1;
	} const cases[] = {
		{0, "RNG1", "RNG3", "PIC3", "OLD1"},
		{3, "RNG1", "RNG3", "PIC3", "OLD2"},
		{4, "RNG2", "RNG1", "PIC3", "OLD2"},
		{5, "RNG2", "RNG1", "PIC2", "OLD2"},
		{6, "RNG2", "RNG1", "PIC3", "OLD1"},
		{8, "RNG3", "RNG2", "PIC3", "OLD1"},
		{12, "RNG1", "RNG3", "PIC3", "OLD1"},
	};
	for (const Case &c : cases)
	{
		R_UpdateAnimations(c.Time);
		EXPECT_EQ(Shown("RNG1"), Flat(c.Rng1)) << c.Time;
		EXPECT_EQ(Shown("RNG3"), Flat(c.Rng3)) << c.Time;
		EXPECT_EQ(Shown("PIC1"), Flat(c.Pic1)) << c.Time;
		EXPECT_EQ(Shown("OLD1"), Flat(c.Old1)) << c.Time;
		// PIC3 appears in another animation but must itself stay untranslated, because its own
		// definition was dropped.
		EXPECT_EQ(Shown("PIC3"), Flat("PIC3")) << c.Time;
	}
	R_ClearAnimations();
	EXPECT_EQ(Shown("RNG1"), Flat("RNG1"));
}
