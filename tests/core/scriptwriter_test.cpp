// The script module writer against modules laid out by hand: every layout,
// the pcode widths of both module kinds, the chunk bodies, string scrambling
// through the shared key rule, the raw controls for damaged modules, and the
// lumps that carry modules in a WAD. The script machine's tests build on these
// modules, so a writer mistake here would hide a loader mistake there.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/w_lump.h"
#include "core/w_wad.h"
#include "scripting/p_scriptformat.h"
#include "tests/core/resource_support.h"
#include "tests/support/mapwriter.h"
#include "tests/support/scriptwriter.h"
#include "tests/support/wadwriter.h"

namespace
{
using namespace std::string_literals;

std::string Bytes(std::initializer_list<int> values)
{
	std::string out;
	for (int v : values)
		out += char(v);
	return out;
}

// A little-endian word, written out by hand rather than by the writer's code.
std::string L32(uint32_t v)
{
	return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

std::string L16(uint16_t v)
{
	return Bytes({v & 0xFF, v >> 8});
}

std::string Zeros(size_t count)
{
	return std::string(count, '\0');
}

struct FLayoutCase
{
	const char *Name;
	std::function<FScriptModuleDesc()> Make;
	std::string Expected;
};

TEST(ScriptWriterLayouts, EveryLayoutMatchesModulesLaidOutByHand)
{
	const FLayoutCase cases[] = {
		{"empty classic", [] { return FScriptModuleDesc(); },
			"ACS"s + Zeros(1) + L32(8) + L32(0) + L32(0) + Zeros(16)},
		{"classic with two scripts and two strings",
			[] {
				FScriptModuleDesc module;
				module.Code.Op("OP_END_SCRIPT").Op("OP_SUSPEND_SELF");
				module.Scripts = {{1, 0, 0, 8}, {5, 1, 2, 12}};
				module.Strings = {"A", "BC"};
				return module;
			},
			// Code at 8, strings at 16 and 18, the directory at 21 with the
			// combined numbers 1 and 1 x 1000 + 5.
			"ACS"s + Zeros(1) + L32(21) + L32(1) + L32(2) + "A"s + Zeros(1) + "BC"s + Zeros(1) + L32(2) + L32(1) +
				L32(8) + L32(0) + L32(1005) + L32(12) + L32(2) + L32(2) + L32(16) + L32(18)},
		{"enhanced with SPTR, SFLG, SVCT and STRL",
			[] {
				FScriptModuleDesc module(EScriptModuleKind::Enhanced);
				module.Code.Op("OP_END_SCRIPT");
				module.Scripts = {{3, 0, 1, 8, 30, 1}};
				module.Strings = {"Hi"};
				return module;
			},
			"ACSE"s + L32(12) + L32(1) + "SPTR" + L32(12) + L16(3) + L16(0) + L32(8) + L32(1) + "SFLG" + L32(4) +
				L16(3) + L16(1) + "SVCT" + L32(4) + L16(3) + L16(30) + "STRL" + L32(19) + L32(0) + L32(1) + L32(0) +
				L32(16) + "Hi" + Zeros(1)},
		{"wrapped enhanced",
			[] {
				FScriptModuleDesc module(EScriptModuleKind::Enhanced, true);
				module.Code.Op("OP_END_SCRIPT");
				module.Scripts = {{2, 1, 3, 8}};
				return module;
			},
			// 8-byte SPTR records; the first chunk's offset at D - 8, the
			// trailer at D - 4 and an empty classic directory at D = 36.
			"ACS"s + Zeros(1) + L32(36) + L32(1) + "SPTR" + L32(8) + L16(2) + Bytes({1, 3}) + L32(8) + L32(12) +
				"ACSE" + L32(0) + L32(0)},
		{"wrapped compact without scripts",
			[] { return FScriptModuleDesc(EScriptModuleKind::Compact, true); },
			// Padding before the (absent) chunks keeps D above 23.
			"ACS"s + Zeros(1) + L32(24) + Zeros(8) + L32(16) + "ACSe" + L32(0) + L32(0)},
		{"compact",
			[] {
				FScriptModuleDesc module(EScriptModuleKind::Compact);
				module.Code.Op("OP_END_SCRIPT");
				module.Scripts = {{1, 0, 0, 8}};
				return module;
			},
			// A one-byte pcode, then padding up to 32 bytes before the chunks.
			"ACSe"s + L32(12) + Bytes({1, 0, 0, 0}) + "SPTR" + L32(12) + L16(1) + L16(0) + L32(8) + L32(0)},
	};
	for (const FLayoutCase &c : cases)
	{
		const std::string module = BuildScriptModule(c.Make());
		EXPECT_EQ(module, c.Expected) << c.Name;
		EXPECT_GE(module.size(), 32u) << c.Name;
	}
	EXPECT_EQ(EmptyScriptModule(), cases[0].Expected);
}

// One loop, written for both widths: a local load (N), a forward jump (W
// label), a constant (W), pcode 240 (two bytes in compact code), the unknown
// pcode 501 and a backward jump.
TEST(ScriptWriterCode, PcodeAndOperandWidthsFollowTheModuleKind)
{
	const struct
	{
		EScriptModuleKind Kind;
		std::string Expected;
		uint32_t End;
	} cases[] = {
		{EScriptModuleKind::Classic,
			L32(28) + L32(2) + L32(79) + L32(52) + L32(3) + L32(70000) + L32(240) + L32(3) + L32(501) + L32(52) +
				L32(8) + L32(1),
			52},
		{EScriptModuleKind::Compact,
			Bytes({28, 2, 79}) + L32(30) + Bytes({3}) + L32(70000) + Bytes({240, 0, 3, 241, 5, 52}) + L32(8) +
				Bytes({1}),
			30},
	};
	for (const auto &c : cases)
	{
		FScriptCode code(c.Kind);
		const FCodeLabel top = code.NewLabel();
		const FCodeLabel end = code.NewLabel();
		code.Bind(top)
			.Op("OP_LOAD_LOCAL", 2)
			.Op("OP_JUMP_IF_FALSE", end)
			.Op("OP_PUSH_CONSTANT", 70000)
			.Op("OP_DIV_INTO_GLOBAL_ARRAY", 3)
			.Op(501)
			.Op("OP_JUMP", top)
			.Bind(end)
			.Op("OP_END_SCRIPT");
		EXPECT_EQ(code.Build(), c.Expected);
		EXPECT_EQ(code.Offset(top), 8u);
		EXPECT_EQ(code.Offset(end), c.End);
		EXPECT_EQ(code.Here(), 8 + c.Expected.size());
	}
}

// The two rows that take lists: a counted byte list, and a case table that
// starts on a multiple of 4 from the module's start, padded when it must be.
TEST(ScriptWriterCode, ByteListsAndCaseTables)
{
	FScriptCode compact(EScriptModuleKind::Compact);
	const FCodeLabel target = compact.NewLabel();
	compact.Op("OP_PUSH_SMALL_LIST", 7, 255).Op("OP_CASE_JUMP_SORTED", -10, target, 3, 40).Bind(target);
	EXPECT_EQ(compact.Build(), Bytes({175, 2, 7, 255, 240, 16, 0, 0}) + L32(2) + L32(uint32_t(-10)) + L32(36) +
		L32(3) + L32(40));

	FScriptCode classic;
	classic.Op("OP_CASE_JUMP_SORTED").Op("OP_PUSH_SMALL_LIST");
	EXPECT_EQ(classic.Build(), L32(256) + L32(0) + L32(175) + Bytes({0}));
}

// A mistyped number in the table leaves a gap and a twin, a mistyped name
// a twin: each pcode 0 to 337 has exactly one row unless the machine treats
// it as unknown (or, for 257, as another name of 54), and no row beyond.
TEST(ScriptWriterCode, TheTableNamesEveryKnownPcodeOnce)
{
	auto unnamed = [](uint32_t n) {
		return (n >= 105 && n <= 119) || (n >= 123 && n <= 130) || n == 133 || n == 134 || n == 163 || n == 164 ||
			n == 218 || n == 219 || n == 257 || (n >= 277 && n <= 279) || n > 337;
	};
	for (uint32_t n = 0; n <= 400; ++n)
	{
		const FPcodeInfo *pcode = FindPcode(n);
		ASSERT_EQ(pcode == nullptr, unnamed(n)) << n;
		if (pcode == nullptr)
			continue;
		EXPECT_EQ(pcode->Number, n);
		EXPECT_EQ(FindPcode(pcode->Name), pcode) << pcode->Name;
	}
}

TEST(ScriptWriterCode, RefusesWhatItCannotWrite)
{
	const struct
	{
		const char *Name;
		std::function<void()> Write;
	} cases[] = {
		{"N of 256 in compact code", [] { FScriptCode(EScriptModuleKind::Compact).Op("OP_LOAD_LOCAL", 256); }},
		{"B of 256", [] { FScriptCode().Op("OP_PUSH_SMALL", 256); }},
		{"negative B", [] { FScriptCode().Op("OP_PUSH_SMALL", -1); }},
		{"W beyond 32 bits", [] { FScriptCode().Op("OP_PUSH_CONSTANT", int64_t(1) << 32); }},
		{"pcode 4336 in compact code", [] { FScriptCode(EScriptModuleKind::Compact).Op(4336); }},
		{"too few operands", [] { FScriptCode().Op("OP_JUMP_IF_MATCH", 1); }},
		{"too many operands", [] { FScriptCode().Op("OP_END_SCRIPT", 1); }},
		{"an unknown name", [] { FScriptCode().Op("OP_NO_SUCH_THING"); }},
		{"a label in an N operand",
			[] {
				FScriptCode code;
				code.Op("OP_LOAD_LOCAL", code.NewLabel());
			}},
		{"a case table of odd length", [] { FScriptCode().Op("OP_CASE_JUMP_SORTED", 1); }},
		{"an unbound label",
			[] {
				FScriptCode code;
				code.Op("OP_JUMP", code.NewLabel()).Build();
			}},
		{"a label bound twice",
			[] {
				FScriptCode code;
				const FCodeLabel label = code.NewLabel();
				code.Bind(label).Bind(label);
			}},
		{"a label of another stream", [] { FScriptCode().Op("OP_JUMP", FScriptCode().NewLabel()); }},
		{"a label never made", [] { FScriptCode().Op("OP_JUMP", FCodeLabel()); }},
	};
	for (const auto &c : cases)
		EXPECT_THROW(c.Write(), std::invalid_argument) << c.Name;
	// The widest pcode a compact module can hold is still written.
	EXPECT_EQ(FScriptCode(EScriptModuleKind::Compact).Op(4335).Build(), Bytes({255, 255}));
}

TEST(ScriptWriterChunks, BodiesOfEveryModuleTable)
{
	FScriptModuleDesc module(EScriptModuleKind::Enhanced);
	module.Code.Op("OP_RETURN_WITH_VALUE");
	module.Functions = {{1, 2, true, 8, "Add"}, {0, 0, false, 0, "Far"}};
	module.MapVarInits = {{4, {}}, {1, {7, -1}}};
	module.MapVarExports = {"a", "bc"};
	module.MapVarImports = {{2, "lib_v"}, {5, "w"}};
	module.StringMapVars = {1};
	module.StringArrayVars = {0};
	module.Arrays = {{0, 10}};
	module.ArrayInits = {{0, {1, 2}}, {0, {3}}};
	module.ArrayImports = {{3, 5, "arr"}};
	module.Libraries = {"LIBA", "", "LIBB"};

	const std::vector<std::pair<std::string, std::string>> expected = {
		{"FUNC", Bytes({1, 2, 1, 0}) + L32(8) + Bytes({0, 0, 0, 0}) + L32(0)},
		// Offsets count from the body's start: past the count and two offsets.
		{"FNAM", L32(2) + L32(12) + L32(16) + "Add"s + Zeros(1) + "Far" + Zeros(1)},
		{"MINI", L32(4)},
		{"MINI", L32(1) + L32(7) + L32(0xFFFFFFFF)},
		{"ARAY", L32(0) + L32(10)},
		{"AINI", L32(0) + L32(1) + L32(2)},
		{"AINI", L32(0) + L32(3)},
		{"AIMP", L32(1) + L32(3) + L32(5) + "arr"s + Zeros(1)},
		{"MIMP", L32(2) + "lib_v"s + Zeros(1) + L32(5) + "w" + Zeros(1)},
		{"MEXP", L32(2) + L32(12) + L32(14) + "a"s + Zeros(1) + "bc" + Zeros(1)},
		{"MSTR", L32(1)},
		{"ASTR", L32(0)},
		{"LOAD", "LIBA"s + Zeros(2) + "LIBB" + Zeros(1)},
	};
	std::vector<std::pair<std::string, std::string>> written;
	for (const FModuleChunk &chunk : ScriptModuleChunks(module))
	{
		EXPECT_FALSE(chunk.StatedLength) << chunk.Id;
		written.emplace_back(chunk.Id, chunk.Body);
	}
	EXPECT_EQ(written, expected);

	// The same chunks follow the code in the module, each framed by its id
	// and length.
	std::string framed;
	for (const auto &[id, body] : expected)
		framed += id + L32(uint32_t(body.size())) + body;
	EXPECT_EQ(BuildScriptModule(module), "ACSE"s + L32(12) + L32(206) + framed);
}

TEST(ScriptWriterChunks, ClassicModulesRefuseWhatOnlyChunksCanHold)
{
	const struct
	{
		const char *Name;
		std::function<void(FScriptModuleDesc &)> Add;
	} cases[] = {
		{"a function", [](FScriptModuleDesc &m) { m.Functions.push_back({}); }},
		{"an array", [](FScriptModuleDesc &m) { m.Arrays.push_back({}); }},
		{"an imported array", [](FScriptModuleDesc &m) { m.ArrayImports.push_back({0, 1, "a"}); }},
		{"a library", [](FScriptModuleDesc &m) { m.Libraries.push_back("LIB"); }},
		{"script flags", [](FScriptModuleDesc &m) { m.Scripts.push_back({1, 0, 0, 8, std::nullopt, 1}); }},
		{"a local count", [](FScriptModuleDesc &m) { m.Scripts.push_back({1, 0, 0, 8, 4, 0}); }},
		{"script number 1000", [](FScriptModuleDesc &m) { m.Scripts.push_back({1000, 0, 0, 8}); }},
		{"a map variable initialiser", [](FScriptModuleDesc &m) { m.MapVarInits.push_back({0, {1}}); }},
		{"an exported variable", [](FScriptModuleDesc &m) { m.MapVarExports.push_back("v"); }},
		{"scrambled strings", [](FScriptModuleDesc &m) { m.ScrambleStrings = true; }},
		{"the wrapped form", [](FScriptModuleDesc &m) { m.Wrapped = true; }},
		{"chunks", [](FScriptModuleDesc &m) { m.Chunks = std::vector<FModuleChunk>{}; }},
		{"code of another kind",
			[](FScriptModuleDesc &m) {
				m.Code = FScriptCode(EScriptModuleKind::Compact);
				m.Code.Op("OP_END_SCRIPT");
			}},
	};
	for (const auto &c : cases)
	{
		FScriptModuleDesc module;
		c.Add(module);
		EXPECT_THROW(BuildScriptModule(module), std::invalid_argument) << c.Name;
	}
}

// Unscrambles as the loader does, with the key rule written out here.
std::string Unscramble(std::string body, const std::vector<uint32_t> &offsets)
{
	for (uint32_t o : offsets)
	{
		for (uint32_t k = 0; o + k < body.size(); ++k)
		{
			body[o + k] = char(uint8_t(body[o + k]) ^ uint8_t(o * STRE_KeyMultiplier + k / 2));
			if (body[o + k] == '\0')
				break;
		}
	}
	return body;
}

TEST(ScriptWriterStrings, ScrambledStringsComeBackThroughTheSharedKeyRule)
{
	FScriptModuleDesc module(EScriptModuleKind::Compact);
	// The second string's bytes after its first NUL are not part of it.
	module.Strings = {"Hello, world", "ab\0cd"s};
	const FModuleChunk plain = ScriptModuleChunks(module).at(0);
	module.ScrambleStrings = true;
	const FModuleChunk scrambled = ScriptModuleChunks(module).at(0);

	ASSERT_EQ(plain.Id, "STRL");
	ASSERT_EQ(scrambled.Id, "STRE");
	const std::string head = L32(0) + L32(2) + L32(0) + L32(20) + L32(33);
	EXPECT_EQ(plain.Body, head + "Hello, world"s + Zeros(1) + "ab"s + Zeros(1) + "cd" + Zeros(1));
	EXPECT_EQ(scrambled.Body.substr(0, head.size()), head);
	EXPECT_NE(scrambled.Body, plain.Body);
	EXPECT_EQ(Unscramble(scrambled.Body, {20, 33}), plain.Body);
	EXPECT_EQ(scrambled.Body.substr(36), "cd"s + Zeros(1));
}

TEST(ScriptWriterRaw, DamagedModulesAreExactlyTheBytesAskedFor)
{
	const std::string empty = EmptyScriptModule();
	const struct
	{
		const char *Name;
		std::function<FScriptModuleDesc()> Make;
		std::string Expected;
	} cases[] = {
		{"a chunk whose length runs past the end",
			[] {
				FScriptModuleDesc module(EScriptModuleKind::Enhanced);
				module.Chunks = std::vector<FModuleChunk>{{"SPTR", L32(7) + L32(9) + L32(0), 100}};
				return module;
			},
			"ACSE"s + L32(12) + Zeros(4) + "SPTR" + L32(100) + L32(7) + L32(9) + L32(0)},
		{"repeated and unknown chunks in the order given",
			[] {
				FScriptModuleDesc module(EScriptModuleKind::Enhanced);
				module.Chunks = std::vector<FModuleChunk>{{"MINI", L32(0) + L32(5), {}}, {"XYZ", "q", {}},
					{"MINI", L32(0) + L32(6), {}}};
				return module;
			},
			"ACSE"s + L32(8) + "MINI" + L32(8) + L32(0) + L32(5) + "XYZ"s + Zeros(1) + L32(1) + "q" + "MINI" + L32(8) +
				L32(0) + L32(6)},
		{"a given directory offset",
			[] {
				FScriptModuleDesc module;
				module.HeaderOffset = 20;
				return module;
			},
			"ACS"s + Zeros(1) + L32(20) + empty.substr(8)},
		{"truncation to 31 bytes",
			[] {
				FScriptModuleDesc module;
				module.TruncateTo = 31;
				return module;
			},
			empty.substr(0, 31)},
		{"patches, applied in order before truncation",
			[] {
				FScriptModuleDesc module;
				module.Patches = {{16, "ACSEx"}, {20, "!"}};
				module.TruncateTo = 24;
				return module;
			},
			empty.substr(0, 16) + "ACSE!" + Zeros(3)},
	};
	for (const auto &c : cases)
		EXPECT_EQ(BuildScriptModule(c.Make()), c.Expected) << c.Name;

	FScriptModuleDesc pastEnd;
	pastEnd.Patches = {{30, "abc"}};
	EXPECT_THROW(BuildScriptModule(pastEnd), std::invalid_argument);
	FScriptModuleDesc longer;
	longer.TruncateTo = 33;
	EXPECT_THROW(BuildScriptModule(longer), std::invalid_argument);
}

using ScriptWriterLumps = FResourceTest;

// An extended map carries the empty module unless it is given another; the
// libraries sit in the script-library namespace, LOADACS in the global one.
TEST_F(ScriptWriterLumps, MapsLibrariesAndLoadListReadBack)
{
	FClassicMap map = SquareRoomMap().Map;
	map.Extended = true;
	FScriptModuleDesc library(EScriptModuleKind::Enhanced);
	library.MapVarExports = {"shared"};
	const std::string libraryBytes = BuildScriptModule(library);
	FWadWriter wad;
	AddClassicMap(wad, "MAP01", map);
	wad.ScriptLibraries({{"LIBA", libraryBytes}}).LoadAcs({"LIBA", "LIBB"});
	LoadAll({Dir.Write("scripts.wad", wad.Build())});

	auto read = [](int lump) {
		std::string data(size_t(W_LumpLength(lump)), '\0');
		W_ReadLump(lump, data.data());
		return data;
	};
	const int behavior = W_FindLumpNum("BEHAVIOR");
	ASSERT_GE(behavior, 0);
	const std::string module = read(behavior);
	EXPECT_EQ(module.size(), 32u);
	EXPECT_EQ(module.substr(0, 8), "ACS"s + Zeros(1) + L32(8));

	const int lib = W_FindLumpNum("LIBA", NSP_SCRIPTLIBS);
	ASSERT_GE(lib, 0);
	EXPECT_EQ(read(lib), libraryBytes);
	EXPECT_EQ(W_FindLumpNum("LIBA"), -1);
	const int loadList = W_FindLumpNum("LOADACS");
	ASSERT_GE(loadList, 0);
	EXPECT_EQ(read(loadList), "LIBA\nLIBB\n");
}
}  // namespace
