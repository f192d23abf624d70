// Writes compiled script modules for tests and the generated game data: the
// classic layout (a directory at the end), the enhanced and compact layouts
// (chunks after the code), and the wrapped form (chunks inside a module whose
// marker is 0, found through an "ACSE" or "ACSe" trailer before the directory).
// A module is described by its scripts, functions, variables, arrays,
// libraries and strings, with the code assembled by FScriptCode; every count,
// offset and chunk can also be given by hand, so that tests can make damaged
// modules as easily as sound ones.
//
// Mistakes of the description itself (a classic module with functions, an
// operand that does not fit its width, an unbound label) throw
// std::invalid_argument: the writer never quietly writes something else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class EScriptModuleKind
{
	Classic,   // 4-byte pcodes, no chunks
	Enhanced,  // 4-byte pcodes, chunks
	Compact,   // 1- or 2-byte pcodes and 1-byte N operands, chunks
};

// Every module's code starts right after the 8-byte header.
constexpr uint32_t ScriptCodeStart = 8;
// The shortest lump that can be a module; shorter modules are padded to it.
constexpr uint32_t ScriptModuleMinSize = 32;

// A jump target inside an FScriptCode, bound to a position once.
struct FCodeLabel
{
	int Index = -1;
};

// An inline operand: a value, or a label that becomes the module offset it is
// bound to (W operands only, since jump targets are words).
struct FCodeOperand
{
	FCodeOperand(int64_t value) : Value(value) {}
	FCodeOperand(int value) : Value(value) {}
	FCodeOperand(uint32_t value) : Value(value) {}
	FCodeOperand(FCodeLabel label) : IsLabel(true), Label(label) {}

	int64_t Value = 0;
	bool IsLabel = false;
	FCodeLabel Label;
};

// Assembles a pcode stream for one module kind, at module offset
// ScriptCodeStart. Pcodes are named as in the script machine's pcode tables
// ("OP_PUSH_CONSTANT") or given by number; a named pcode takes exactly the
// inline operands its table row lists, in the widths of the module kind:
// W always four bytes, B one byte, N four bytes or one in a compact module.
// Two rows take a list instead: OP_PUSH_SMALL_LIST its bytes (the count is
// written before them) and OP_CASE_JUMP_SORTED pairs of case value and target
// (zeros up to a module offset that is a multiple of 4, then the count and the
// pairs, as the machine reads them).
// A number with no row takes no operands; W, N and B append raw operands.
class FScriptCode
{
public:
	explicit FScriptCode(EScriptModuleKind kind = EScriptModuleKind::Classic) : Kind(kind) {}

	EScriptModuleKind ModuleKind() const { return Kind; }
	// The module offset of the next byte written.
	uint32_t Here() const { return ScriptCodeStart + uint32_t(Bytes.size()); }

	template <class... T>
	FScriptCode &Op(std::string_view name, T... operands) { return OpByName(name, {FCodeOperand(operands)...}); }
	template <class... T>
	FScriptCode &Op(uint32_t pcode, T... operands) { return OpByNumber(pcode, {FCodeOperand(operands)...}); }
	FScriptCode &OpByName(std::string_view name, const std::vector<FCodeOperand> &operands);
	FScriptCode &OpByNumber(uint32_t pcode, const std::vector<FCodeOperand> &operands);

	FScriptCode &W(FCodeOperand value);
	FScriptCode &N(int64_t value);
	FScriptCode &B(int64_t value);

	FCodeLabel NewLabel();
	// Binds the label to Here().
	FScriptCode &Bind(FCodeLabel label);
	// The module offset a bound label stands for.
	uint32_t Offset(FCodeLabel label) const;

	// The stream with every label operand filled in.
	std::string Build() const;

private:
	struct FFixup
	{
		size_t At;
		int Label;
	};

	void Pcode(uint32_t pcode);
	void Operands(uint32_t pcode, std::string_view kinds, const std::vector<FCodeOperand> &operands);
	void SmallList(const std::vector<FCodeOperand> &operands);
	void CaseTable(const std::vector<FCodeOperand> &operands);

	EScriptModuleKind Kind;
	std::string Bytes;
	std::vector<std::optional<uint32_t>> Labels;  // bound module offsets
	std::vector<FFixup> Fixups;
};

// A pcode of the assembler's own table: written from the script machine's
// pcode tables independently of the machine's dispatch, so that a wrong number
// on either side shows in the script tests.
struct FPcodeInfo
{
	uint32_t Number;
	const char *Name;
	const char *Operands;  // "W", "N", "B" each; "L" a counted byte list, "C" a case table
};
// The row of that name or number, or null.
const FPcodeInfo *FindPcode(std::string_view name);
const FPcodeInfo *FindPcode(uint32_t number);

struct FModuleScript
{
	uint16_t Number = 0;  // 0 to 999 in a classic module
	uint8_t Type = 0;
	uint8_t ArgCount = 0;
	uint32_t CodeOffset = 0;  // module offset
	std::optional<uint16_t> LocalCount = std::nullopt;  // an SVCT record; the machine's default otherwise
	uint16_t Flags = 0;                  // an SFLG record when not 0
};

struct FModuleFunction
{
	uint8_t ArgCount = 0;
	uint8_t LocalCount = 0;  // beyond the arguments
	bool ReturnsValue = false;
	uint32_t CodeOffset = 0;  // module offset of the code; 0 for a function imported by its Name
	std::string Name;         // its FNAM name; FNAM is written when any function has one
};

// Initial values of map variables First, First + 1, ...: one MINI chunk.
struct FMapVarInit
{
	uint32_t First = 0;
	std::vector<int32_t> Values;
};

// Map variable Var lives in a library under Name: one MIMP record.
struct FMapVarImport
{
	uint32_t Var = 0;
	std::string Name;
};

// An ARAY record: the array's number is its position; Var receives it.
struct FModuleArray
{
	uint32_t Var = 0;
	uint32_t Size = 0;
};

// Initial values of the first elements of the array that map variable Var
// holds: one AINI chunk.
struct FArrayInit
{
	uint32_t Var = 0;
	std::vector<int32_t> Values;
};

// An AIMP record: an array of a library, exported under Name.
struct FArrayImport
{
	uint32_t Var = 0;
	uint32_t Size = 0;
	std::string Name;
};

// One chunk as written: its id (cut or NUL-padded to four bytes), its body,
// and optionally a length stored instead of the body's true one.
struct FModuleChunk
{
	std::string Id;
	std::string Body;
	std::optional<uint32_t> StatedLength = std::nullopt;
};

// Bytes written over the finished module at Offset (which must lie inside it).
struct FBytePatch
{
	size_t Offset = 0;
	std::string Bytes;
};

struct FScriptModuleDesc
{
	FScriptModuleDesc() = default;
	explicit FScriptModuleDesc(EScriptModuleKind kind, bool wrapped = false) : Kind(kind), Wrapped(wrapped), Code(kind) {}

	EScriptModuleKind Kind = EScriptModuleKind::Classic;
	// Enhanced and compact modules only: marker 0 with the trailer, SPTR
	// records of 8 bytes, and an empty classic directory after the trailer.
	bool Wrapped = false;

	FScriptCode Code;  // must be of the module's kind
	std::vector<FModuleScript> Scripts;
	std::vector<FModuleFunction> Functions;
	std::vector<FMapVarInit> MapVarInits;
	std::vector<std::string> MapVarExports;   // MEXP: name i names map variable i
	std::vector<FMapVarImport> MapVarImports;
	std::vector<uint32_t> StringMapVars;      // MSTR
	std::vector<uint32_t> StringArrayVars;    // ASTR
	std::vector<FModuleArray> Arrays;
	std::vector<FArrayInit> ArrayInits;
	std::vector<FArrayImport> ArrayImports;
	std::vector<std::string> Libraries;       // LOAD; an empty name writes an extra NUL
	std::vector<std::string> Strings;         // a string's bytes up to its first NUL are the string
	bool ScrambleStrings = false;             // STRE instead of STRL

	// Raw control. Chunks replaces the chunks the description makes (take
	// them from ScriptModuleChunks to repeat, reorder, damage or add to them).
	std::optional<std::vector<FModuleChunk>> Chunks;
	std::optional<uint32_t> HeaderOffset;  // stored at offset 4 instead of D or the first chunk's offset
	std::vector<FBytePatch> Patches;       // applied in order, before truncation
	std::optional<size_t> TruncateTo;
};

// The chunks the description makes, in the order they are written.
std::vector<FModuleChunk> ScriptModuleChunks(const FScriptModuleDesc &module);
// The module's bytes.
std::string BuildScriptModule(const FScriptModuleDesc &module);
// The smallest module: classic, 32 bytes, directory at 8, no scripts and no
// strings. Extended maps carry it unless a test gives them another.
std::string EmptyScriptModule();
