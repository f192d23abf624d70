// Compiled script modules and their pcode streams, for tests and the
// generated game data.
#include "tests/support/scriptwriter.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "scripting/p_scriptformat.h"
#include "tests/support/bytewriter.h"

namespace
{
// Every pcode the script machine knows, with its inline operands, in number
// order. 257 does what 54 does and has no name of its own; the numbers
// missing here are the machine's unknown pcodes.
constexpr FPcodeInfo Pcodes[] = {
	{0, "OP_NO_OPERATION", ""},
	{1, "OP_END_SCRIPT", ""},
	{2, "OP_SUSPEND_SELF", ""},
	{3, "OP_PUSH_CONSTANT", "W"},
	{4, "OP_SPECIAL_STACK_1", "N"},
	{5, "OP_SPECIAL_STACK_2", "N"},
	{6, "OP_SPECIAL_STACK_3", "N"},
	{7, "OP_SPECIAL_STACK_4", "N"},
	{8, "OP_SPECIAL_STACK_5", "N"},
	{9, "OP_SPECIAL_INLINE_1", "NW"},
	{10, "OP_SPECIAL_INLINE_2", "NWW"},
	{11, "OP_SPECIAL_INLINE_3", "NWWW"},
	{12, "OP_SPECIAL_INLINE_4", "NWWWW"},
	{13, "OP_SPECIAL_INLINE_5", "NWWWWW"},
	{14, "OP_SUM", ""},
	{15, "OP_DIFFERENCE", ""},
	{16, "OP_PRODUCT", ""},
	{17, "OP_QUOTIENT", ""},
	{18, "OP_REMAINDER", ""},
	{19, "OP_TEST_EQUAL", ""},
	{20, "OP_TEST_NOT_EQUAL", ""},
	{21, "OP_TEST_LESS", ""},
	{22, "OP_TEST_GREATER", ""},
	{23, "OP_TEST_LESS_OR_EQUAL", ""},
	{24, "OP_TEST_GREATER_OR_EQUAL", ""},
	{25, "OP_STORE_LOCAL", "N"},
	{26, "OP_STORE_MAP", "N"},
	{27, "OP_STORE_WORLD", "N"},
	{28, "OP_LOAD_LOCAL", "N"},
	{29, "OP_LOAD_MAP", "N"},
	{30, "OP_LOAD_WORLD", "N"},
	{31, "OP_ADD_TO_LOCAL", "N"},
	{32, "OP_ADD_TO_MAP", "N"},
	{33, "OP_ADD_TO_WORLD", "N"},
	{34, "OP_SUB_FROM_LOCAL", "N"},
	{35, "OP_SUB_FROM_MAP", "N"},
	{36, "OP_SUB_FROM_WORLD", "N"},
	{37, "OP_MUL_INTO_LOCAL", "N"},
	{38, "OP_MUL_INTO_MAP", "N"},
	{39, "OP_MUL_INTO_WORLD", "N"},
	{40, "OP_DIV_INTO_LOCAL", "N"},
	{41, "OP_DIV_INTO_MAP", "N"},
	{42, "OP_DIV_INTO_WORLD", "N"},
	{43, "OP_REM_INTO_LOCAL", "N"},
	{44, "OP_REM_INTO_MAP", "N"},
	{45, "OP_REM_INTO_WORLD", "N"},
	{46, "OP_INCREMENT_LOCAL", "N"},
	{47, "OP_INCREMENT_MAP", "N"},
	{48, "OP_INCREMENT_WORLD", "N"},
	{49, "OP_DECREMENT_LOCAL", "N"},
	{50, "OP_DECREMENT_MAP", "N"},
	{51, "OP_DECREMENT_WORLD", "N"},
	{52, "OP_JUMP", "W"},
	{53, "OP_JUMP_IF_TRUE", "W"},
	{54, "OP_DROP_TO_RESULT", ""},
	{55, "OP_SLEEP_TICS", ""},
	{56, "OP_SLEEP_TICS_INLINE", "W"},
	{57, "OP_DRAW_RANDOM", ""},
	{58, "OP_DRAW_RANDOM_INLINE", "WW"},
	{59, "OP_TALLY_THINGS", ""},
	{60, "OP_TALLY_THINGS_INLINE", "WW"},
	{61, "OP_AWAIT_SECTOR_TAG", ""},
	{62, "OP_AWAIT_SECTOR_TAG_INLINE", "W"},
	{63, "OP_AWAIT_POLYOBJ", ""},
	{64, "OP_AWAIT_POLYOBJ_INLINE", "W"},
	{65, "OP_REPAINT_FLOORS", ""},
	{66, "OP_REPAINT_FLOORS_INLINE", "WW"},
	{67, "OP_REPAINT_CEILINGS", ""},
	{68, "OP_REPAINT_CEILINGS_INLINE", "WW"},
	{69, "OP_REENTER_SCRIPT", ""},
	{70, "OP_BOTH_TRUE", ""},
	{71, "OP_EITHER_TRUE", ""},
	{72, "OP_BITS_AND", ""},
	{73, "OP_BITS_OR", ""},
	{74, "OP_BITS_XOR", ""},
	{75, "OP_IS_ZERO", ""},
	{76, "OP_SHIFT_BITS_LEFT", ""},
	{77, "OP_SHIFT_BITS_RIGHT", ""},
	{78, "OP_NEGATE", ""},
	{79, "OP_JUMP_IF_FALSE", "W"},
	{80, "OP_PUSH_ACTIVATION_SIDE", ""},
	{81, "OP_AWAIT_SCRIPT", ""},
	{82, "OP_AWAIT_SCRIPT_INLINE", "W"},
	{83, "OP_DISARM_ACTIVATION_LINE", ""},
	{84, "OP_JUMP_IF_MATCH", "WW"},
	{85, "OP_TEXT_START", ""},
	{86, "OP_TEXT_SHOW_CENTERED", ""},
	{87, "OP_TEXT_APPEND_STRING", ""},
	{88, "OP_TEXT_APPEND_DECIMAL", ""},
	{89, "OP_TEXT_APPEND_CHAR", ""},
	{90, "OP_PUSH_PLAYER_TOTAL", ""},
	{91, "OP_PUSH_GAME_MODE", ""},
	{92, "OP_PUSH_SKILL_VALUE", ""},
	{93, "OP_PUSH_LEVEL_TIME", ""},
	{94, "OP_SOUND_FROM_LINE_SECTOR", ""},
	{95, "OP_SOUND_NO_ORIGIN", ""},
	{96, "OP_START_SECTOR_SEQUENCE", ""},
	{97, "OP_RETEXTURE_LINES", ""},
	{98, "OP_CHANGE_LINE_BLOCKING", ""},
	{99, "OP_ASSIGN_LINE_SPECIAL", ""},
	{100, "OP_SOUND_FROM_TID", ""},
	{101, "OP_TEXT_SHOW_CENTERED_ALL", ""},
	{102, "OP_SOUND_FROM_ACTIVATOR", ""},
	{103, "OP_SOUND_NO_ORIGIN_LOCAL", ""},
	{104, "OP_TOGGLE_MONSTER_BLOCKING", ""},
	{120, "OP_PUSH_ACTIVATOR_HEALTH", ""},
	{121, "OP_PUSH_ACTIVATOR_ARMOR", ""},
	{122, "OP_PUSH_ACTIVATOR_FRAGS", ""},
	{131, "OP_TEXT_APPEND_PLAYER_NAME", ""},
	{132, "OP_SWITCH_MUSIC_IF_NAMED", ""},
	{135, "OP_PUSH_NOT_NETWORKED", ""},
	{136, "OP_PRODUCT_FIXED", ""},
	{137, "OP_QUOTIENT_FIXED", ""},
	{138, "OP_LEVEL_GRAVITY", ""},
	{139, "OP_LEVEL_GRAVITY_INLINE", "W"},
	{140, "OP_LEVEL_AIR_CONTROL", ""},
	{141, "OP_LEVEL_AIR_CONTROL_INLINE", "W"},
	{142, "OP_STRIP_INVENTORY", ""},
	{143, "OP_GIVE_ITEM", ""},
	{144, "OP_GIVE_ITEM_INLINE", "WW"},
	{145, "OP_TAKE_ITEM", ""},
	{146, "OP_TAKE_ITEM_INLINE", "WW"},
	{147, "OP_COUNT_ITEM", ""},
	{148, "OP_COUNT_ITEM_INLINE", "W"},
	{149, "OP_SPAWN_THING", ""},
	{150, "OP_SPAWN_THING_INLINE", "WWWWWW"},
	{151, "OP_SPAWN_AT_SPOTS", ""},
	{152, "OP_SPAWN_AT_SPOTS_INLINE", "WWWW"},
	{153, "OP_SWITCH_MUSIC", ""},
	{154, "OP_SWITCH_MUSIC_INLINE", "WWW"},
	{155, "OP_SWITCH_MUSIC_LOCAL", ""},
	{156, "OP_SWITCH_MUSIC_LOCAL_INLINE", "WWW"},
	{157, "OP_TEXT_APPEND_FIXED", ""},
	{158, "OP_TEXT_APPEND_LOCALIZED_KEY", ""},
	{159, "OP_TEXT_CLOSE_FOR_HUD", ""},
	{160, "OP_HUD_MARK_OPTIONS", ""},
	{161, "OP_HUD_SHOW", ""},
	{162, "OP_HUD_SHOW_ALL", ""},
	{165, "OP_CHOOSE_FONT", ""},
	{166, "OP_CHOOSE_FONT_INLINE", "W"},
	{167, "OP_PUSH_SMALL", "B"},
	{168, "OP_SPECIAL_BYTES_1", "BB"},
	{169, "OP_SPECIAL_BYTES_2", "BBB"},
	{170, "OP_SPECIAL_BYTES_3", "BBBB"},
	{171, "OP_SPECIAL_BYTES_4", "BBBBB"},
	{172, "OP_SPECIAL_BYTES_5", "BBBBBB"},
	{173, "OP_SLEEP_TICS_BYTE", "B"},
	{174, "OP_DRAW_RANDOM_BYTES", "BB"},
	{175, "OP_PUSH_SMALL_LIST", "L"},
	{176, "OP_PUSH_2_SMALL", "BB"},
	{177, "OP_PUSH_3_SMALL", "BBB"},
	{178, "OP_PUSH_4_SMALL", "BBBB"},
	{179, "OP_PUSH_5_SMALL", "BBBBB"},
	{180, "OP_ASSIGN_THING_SPECIAL", ""},
	{181, "OP_STORE_GLOBAL", "N"},
	{182, "OP_LOAD_GLOBAL", "N"},
	{183, "OP_ADD_TO_GLOBAL", "N"},
	{184, "OP_SUB_FROM_GLOBAL", "N"},
	{185, "OP_MUL_INTO_GLOBAL", "N"},
	{186, "OP_DIV_INTO_GLOBAL", "N"},
	{187, "OP_REM_INTO_GLOBAL", "N"},
	{188, "OP_INCREMENT_GLOBAL", "N"},
	{189, "OP_DECREMENT_GLOBAL", "N"},
	{190, "OP_BLEND_TOWARD", ""},
	{191, "OP_BLEND_BETWEEN", ""},
	{192, "OP_STOP_BLENDS", ""},
	{193, "OP_REQUEST_MOVIE", ""},
	{194, "OP_WATCH_FLOOR", ""},
	{195, "OP_WATCH_CEILING", ""},
	{196, "OP_PUSH_THING_X", ""},
	{197, "OP_PUSH_THING_Y", ""},
	{198, "OP_PUSH_THING_Z", ""},
	{199, "OP_OPEN_TRANSLATION", ""},
	{200, "OP_TRANSLATE_INDEX_RANGE", ""},
	{201, "OP_TRANSLATE_COLOR_RANGE", ""},
	{202, "OP_CLOSE_TRANSLATION", ""},
	{203, "OP_CALL_FUNCTION", "N"},
	{204, "OP_CALL_FUNCTION_DROP_RESULT", "N"},
	{205, "OP_RETURN_NOTHING", ""},
	{206, "OP_RETURN_WITH_VALUE", ""},
	{207, "OP_LOAD_MAP_ARRAY", "N"},
	{208, "OP_STORE_MAP_ARRAY", "N"},
	{209, "OP_ADD_TO_MAP_ARRAY", "N"},
	{210, "OP_SUB_FROM_MAP_ARRAY", "N"},
	{211, "OP_MUL_INTO_MAP_ARRAY", "N"},
	{212, "OP_DIV_INTO_MAP_ARRAY", "N"},
	{213, "OP_REM_INTO_MAP_ARRAY", "N"},
	{214, "OP_INCREMENT_MAP_ARRAY", "N"},
	{215, "OP_DECREMENT_MAP_ARRAY", "N"},
	{216, "OP_COPY_TOP", ""},
	{217, "OP_EXCHANGE_TOP", ""},
	{220, "OP_SINE_OF_ANGLE", ""},
	{221, "OP_COSINE_OF_ANGLE", ""},
	{222, "OP_ANGLE_OF_VECTOR", ""},
	{223, "OP_TEST_READY_WEAPON", ""},
	{224, "OP_SELECT_WEAPON", ""},
	{225, "OP_QUALIFY_STRING", ""},
	{226, "OP_LOAD_WORLD_ARRAY", "N"},
	{227, "OP_STORE_WORLD_ARRAY", "N"},
	{228, "OP_ADD_TO_WORLD_ARRAY", "N"},
	{229, "OP_SUB_FROM_WORLD_ARRAY", "N"},
	{230, "OP_MUL_INTO_WORLD_ARRAY", "N"},
	{231, "OP_DIV_INTO_WORLD_ARRAY", "N"},
	{232, "OP_REM_INTO_WORLD_ARRAY", "N"},
	{233, "OP_INCREMENT_WORLD_ARRAY", "N"},
	{234, "OP_DECREMENT_WORLD_ARRAY", "N"},
	{235, "OP_LOAD_GLOBAL_ARRAY", "N"},
	{236, "OP_STORE_GLOBAL_ARRAY", "N"},
	{237, "OP_ADD_TO_GLOBAL_ARRAY", "N"},
	{238, "OP_SUB_FROM_GLOBAL_ARRAY", "N"},
	{239, "OP_MUL_INTO_GLOBAL_ARRAY", "N"},
	{240, "OP_DIV_INTO_GLOBAL_ARRAY", "N"},
	{241, "OP_REM_INTO_GLOBAL_ARRAY", "N"},
	{242, "OP_INCREMENT_GLOBAL_ARRAY", "N"},
	{243, "OP_DECREMENT_GLOBAL_ARRAY", "N"},
	{244, "OP_SET_MARINE_WEAPON", ""},
	{245, "OP_SET_ACTOR_PROPERTY", ""},
	{246, "OP_GET_ACTOR_PROPERTY", ""},
	{247, "OP_PUSH_PLAYER_NUMBER", ""},
	{248, "OP_PUSH_ACTIVATOR_TID", ""},
	{249, "OP_SET_MARINE_SPRITE", ""},
	{250, "OP_PUSH_SCREEN_WIDTH", ""},
	{251, "OP_PUSH_SCREEN_HEIGHT", ""},
	{252, "OP_SPAWN_PROJECTILE_BY_ID", ""},
	{253, "OP_STRING_LENGTH", ""},
	{254, "OP_SET_HUD_SIZE", ""},
	{255, "OP_GET_CONSOLE_VARIABLE", ""},
	{256, "OP_CASE_JUMP_SORTED", "C"},
	{258, "OP_PUSH_LINE_ROW_OFFSET", ""},
	{259, "OP_PUSH_ACTOR_FLOOR_HEIGHT", ""},
	{260, "OP_PUSH_ACTOR_ANGLE", ""},
	{261, "OP_PUSH_SECTOR_FLOOR_HEIGHT", ""},
	{262, "OP_PUSH_SECTOR_CEILING_HEIGHT", ""},
	{263, "OP_SPECIAL_WITH_RESULT", "N"},
	{264, "OP_PUSH_SIGIL_PIECES", ""},
	{265, "OP_GET_LEVEL_INFO", ""},
	{266, "OP_CHANGE_SKY", ""},
	{267, "OP_PLAYER_IN_GAME", ""},
	{268, "OP_PLAYER_IS_BOT", ""},
	{269, "OP_SET_CAMERA_TEXTURE", ""},
	{270, "OP_END_PRINT_LOG", ""},
	{271, "OP_GET_AMMO_CAPACITY", ""},
	{272, "OP_SET_AMMO_CAPACITY", ""},
	{273, "OP_PRINT_MAP_CHAR_ARRAY", ""},
	{274, "OP_PRINT_WORLD_CHAR_ARRAY", ""},
	{275, "OP_PRINT_GLOBAL_CHAR_ARRAY", ""},
	{276, "OP_SET_ACTOR_ANGLE", ""},
	{280, "OP_SPAWN_PROJECTILE_BY_NAME", ""},
	{281, "OP_PUSH_SECTOR_LIGHT_LEVEL", ""},
	{282, "OP_PUSH_ACTOR_CEILING_HEIGHT", ""},
	{283, "OP_SET_ACTOR_POSITION", ""},
	{284, "OP_CLEAR_ACTOR_INVENTORY", ""},
	{285, "OP_GIVE_ACTOR_ITEM", ""},
	{286, "OP_TAKE_ACTOR_ITEM", ""},
	{287, "OP_COUNT_ACTOR_ITEM", ""},
	{288, "OP_COUNT_THINGS_BY_NAME", ""},
	{289, "OP_SPAWN_AT_SPOTS_FACING", ""},
	{290, "OP_PUSH_PLAYER_CLASS", ""},
	{291, "OP_AND_INTO_LOCAL", "N"},
	{292, "OP_AND_INTO_MAP", "N"},
	{293, "OP_AND_INTO_WORLD", "N"},
	{294, "OP_AND_INTO_GLOBAL", "N"},
	{295, "OP_AND_INTO_MAP_ARRAY", "N"},
	{296, "OP_AND_INTO_WORLD_ARRAY", "N"},
	{297, "OP_AND_INTO_GLOBAL_ARRAY", "N"},
	{298, "OP_XOR_INTO_LOCAL", "N"},
	{299, "OP_XOR_INTO_MAP", "N"},
	{300, "OP_XOR_INTO_WORLD", "N"},
	{301, "OP_XOR_INTO_GLOBAL", "N"},
	{302, "OP_XOR_INTO_MAP_ARRAY", "N"},
	{303, "OP_XOR_INTO_WORLD_ARRAY", "N"},
	{304, "OP_XOR_INTO_GLOBAL_ARRAY", "N"},
	{305, "OP_OR_INTO_LOCAL", "N"},
	{306, "OP_OR_INTO_MAP", "N"},
	{307, "OP_OR_INTO_WORLD", "N"},
	{308, "OP_OR_INTO_GLOBAL", "N"},
	{309, "OP_OR_INTO_MAP_ARRAY", "N"},
	{310, "OP_OR_INTO_WORLD_ARRAY", "N"},
	{311, "OP_OR_INTO_GLOBAL_ARRAY", "N"},
	{312, "OP_SHIFT_LEFT_INTO_LOCAL", "N"},
	{313, "OP_SHIFT_LEFT_INTO_MAP", "N"},
	{314, "OP_SHIFT_LEFT_INTO_WORLD", "N"},
	{315, "OP_SHIFT_LEFT_INTO_GLOBAL", "N"},
	{316, "OP_SHIFT_LEFT_INTO_MAP_ARRAY", "N"},
	{317, "OP_SHIFT_LEFT_INTO_WORLD_ARRAY", "N"},
	{318, "OP_SHIFT_LEFT_INTO_GLOBAL_ARRAY", "N"},
	{319, "OP_SHIFT_RIGHT_INTO_LOCAL", "N"},
	{320, "OP_SHIFT_RIGHT_INTO_MAP", "N"},
	{321, "OP_SHIFT_RIGHT_INTO_WORLD", "N"},
	{322, "OP_SHIFT_RIGHT_INTO_GLOBAL", "N"},
	{323, "OP_SHIFT_RIGHT_INTO_MAP_ARRAY", "N"},
	{324, "OP_SHIFT_RIGHT_INTO_WORLD_ARRAY", "N"},
	{325, "OP_SHIFT_RIGHT_INTO_GLOBAL_ARRAY", "N"},
	{326, "OP_GET_PLAYER_INFO", ""},
	{327, "OP_CHANGE_LEVEL", ""},
	{328, "OP_SECTOR_DAMAGE", ""},
	{329, "OP_REPLACE_TEXTURES", ""},
	{330, "OP_BIT_NOT", ""},
	{331, "OP_PUSH_ACTOR_PITCH", ""},
	{332, "OP_SET_ACTOR_PITCH", ""},
	{333, "OP_PRINT_BINDING", ""},
	{334, "OP_SET_ACTOR_STATE", ""},
	{335, "OP_DAMAGE_THINGS_BY_TID", ""},
	{336, "OP_USE_ITEM", ""},
	{337, "OP_USE_ACTOR_ITEM", ""},
};

// Compact modules write pcodes below this in one byte, the rest in two.
constexpr uint32_t CompactWideBase = 240;
// The sixteen lead bytes 240 to 255 each combine with 256 second bytes, giving 4096 wide pcodes.
// The largest is therefore 240 + 4096 - 1 = 4335, written as 255, 255.
constexpr uint32_t CompactLargestPcode = CompactWideBase + 16 * 256 - 1;

// Bad input from a test ends in an exception instead of a malformed module. Callers rely on this
// never returning: several use a pointer or an index straight after the check that calls it.
[[noreturn]] void Fail(const std::string &what)
{
	throw std::invalid_argument("script writer: " + what);
}

// Accepts the signed and the unsigned reading of a 32-bit word, so -1 and 4294967295 both pass and
// both are stored as four 0xFF bytes.
bool FitsWord(int64_t value)
{
	return value >= INT32_MIN && value <= int64_t(UINT32_MAX);
}

// Takes the value in 64 bits so that 256 is refused here rather than wrapping to 0 on the way in.
// Negative values are refused too, although a word operand would take them.
void CheckByte(int64_t value, const char *what)
{
	if (value < 0 || value > 255)
		Fail(std::string(what) + " " + std::to_string(value) + " does not fit one byte");
}
}  // namespace

// A linear search, because the table is ordered by number and not by name. Returns null for an
// unknown name; the match must be exact, including the OP_ prefix.
const FPcodeInfo *FindPcode(std::string_view name)
{
	for (const FPcodeInfo &pcode : Pcodes)
		if (name == pcode.Name)
			return &pcode;
	return nullptr;
}

const FPcodeInfo *FindPcode(uint32_t number)
{
	// The binary search needs Pcodes to stay in ascending number order; an entry added out of
	// place could make lookups miss. lower_bound gives the first number not below the wanted one,
	// so a gap must be ruled out by comparing: asking for 105 lands on 120 and yields null.
	const auto found = std::lower_bound(std::begin(Pcodes), std::end(Pcodes), number,
		[](const FPcodeInfo &pcode, uint32_t wanted) { return pcode.Number < wanted; });
	return found != std::end(Pcodes) && found->Number == number ? found : nullptr;
}

// The strict way to emit an instruction: the name must be in the table, and the operands must
// match the kinds listed there. The pcode goes out first, as its length decides where the operands
// begin.
FScriptCode &FScriptCode::OpByName(std::string_view name, const std::vector<FCodeOperand> &operands)
{
	const FPcodeInfo *pcode = FindPcode(name);
	if (pcode == nullptr)
		Fail("no pcode is named " + std::string(name));
	Pcode(pcode->Number);
	Operands(pcode->Number, pcode->Operands, operands);
	return *this;
}

// Unlike OpByName, this accepts numbers that the table lacks, so a test can write an unknown
// pcode. Such a pcode is taken to have no operands, and passing some fails; raw ones can be
// appended with W, N or B.
FScriptCode &FScriptCode::OpByNumber(uint32_t number, const std::vector<FCodeOperand> &operands)
{
	const FPcodeInfo *pcode = FindPcode(number);
	Pcode(number);
	Operands(number, pcode != nullptr ? pcode->Operands : "", operands);
	return *this;
}

// Outside compact modules each pcode fills a whole little-endian word. Compact ones use one byte
// below 240 and two from there on, so the same instructions give different offsets in the two
// forms.
void FScriptCode::Pcode(uint32_t pcode)
{
	if (Kind != EScriptModuleKind::Compact)
	{
		AppendLE32(Bytes, pcode);
		return;
	}
	if (pcode < CompactWideBase)
	{
		Bytes += char(pcode);
		return;
	}
	if (pcode > CompactLargestPcode)
		Fail("pcode " + std::to_string(pcode) + " cannot be written in a compact module");
	// The excess over 240 is split into a lead byte and a remainder. Pcode 256 has an excess of 16
	// and becomes 240, 16; pcode 337 becomes 240, 97; pcode 496 is the first to need lead byte
	// 241.
	const uint32_t wide = pcode - CompactWideBase;
	Bytes += char(CompactWideBase + wide / 256);
	Bytes += char(wide % 256);
}

// Writes operands by their kind letters: W is a word, B a byte, and N a byte in compact modules
// but a word elsewhere. L and C stand alone in a kind string and mark operands of variable number,
// so they are handled before the count is compared.
void FScriptCode::Operands(uint32_t pcode, std::string_view kinds, const std::vector<FCodeOperand> &operands)
{
	if (kinds == "L")
		return SmallList(operands);
	if (kinds == "C")
		return CaseTable(operands);
	if (operands.size() != kinds.size())
		Fail("pcode " + std::to_string(pcode) + " takes " + std::to_string(kinds.size()) + " inline operands, not " +
			std::to_string(operands.size()));
	for (size_t i = 0; i < kinds.size(); ++i)
	{
		// W is tested first because it alone accepts a label. An N operand refuses one even where
		// it would be a word, as it shrinks to a byte in a compact module and could not hold the
		// four-byte offset patched in later.
		if (kinds[i] == 'W')
			W(operands[i]);
		else if (operands[i].IsLabel)
			Fail("a label stands only in a word operand");
		else if (kinds[i] == 'N')
			N(operands[i].Value);
		else
			B(operands[i].Value);
	}
}

// Writes a length byte and then one byte per value, so three values take four bytes. An empty list
// is allowed and becomes a single zero.
void FScriptCode::SmallList(const std::vector<FCodeOperand> &operands)
{
	// The length is itself stored in a byte, which limits a list to 255 values.
	CheckByte(int64_t(operands.size()), "a byte list of length");
	B(int64_t(operands.size()));
	for (const FCodeOperand &operand : operands)
	{
		if (operand.IsLabel)
			Fail("a label stands only in a word operand");
		B(operand.Value);
	}
}

// Writes the pair count and then value and target words. Pairs go out in the order given; nothing
// here sorts them, so a caller who needs ascending values must pass them that way.
void FScriptCode::CaseTable(const std::vector<FCodeOperand> &operands)
{
	if (operands.size() % 2 != 0)
		Fail("a case table takes pairs of value and target");
	// The count word has to start at a multiple of four as measured by Here(), and the pcode
	// before it may have taken two bytes. At 14, two zero bytes are added and the table begins at
	// 16.
	while (Here() % 4 != 0)
		Bytes += '\0';
	// Stores the number of pairs, not of operands: six operands give a count of 3.
	W(int64_t(operands.size() / 2));
	for (const FCodeOperand &operand : operands)
		W(operand);
}

// Appends one little-endian word. A label may be used before it is bound, which is what makes
// forward jumps possible; its word stays zero until Build fills it in.
FScriptCode &FScriptCode::W(FCodeOperand value)
{
	if (value.IsLabel)
	{
		if (value.Label.Index < 0 || size_t(value.Label.Index) >= Labels.size())
			Fail("a label not made by this code stream");
		// The fixup records the position inside Bytes, whereas a bound label holds a Here() value.
		// The two must not be mixed: one says where to patch, the other what to write.
		Fixups.push_back({Bytes.size(), value.Label.Index});
		AppendLE32(Bytes, 0);
		return *this;
	}
	if (!FitsWord(value.Value))
		Fail("word operand " + std::to_string(value.Value) + " does not fit four bytes");
	AppendLE32(Bytes, uint32_t(value.Value));
	return *this;
}

// The operand whose width follows the module kind. In a compact module a value above 255 fails,
// though the same call succeeds for the other kinds.
FScriptCode &FScriptCode::N(int64_t value)
{
	if (Kind == EScriptModuleKind::Compact)
		return B(value);
	return W(value);
}

FScriptCode &FScriptCode::B(int64_t value)
{
	CheckByte(value, "operand");
	Bytes += char(value);
	return *this;
}

// A label is just an index into this stream's Labels, so it has a meaning only together with the
// stream that made it. The new slot is empty until Bind.
FCodeLabel FScriptCode::NewLabel()
{
	Labels.emplace_back();
	return {int(Labels.size() - 1)};
}

// Fixes the label at the place where the next byte will go. Bind it before emitting the
// instruction it should point to.
FScriptCode &FScriptCode::Bind(FCodeLabel label)
{
	if (label.Index < 0 || size_t(label.Index) >= Labels.size())
		Fail("a label not made by this code stream");
	// A second binding would silently redirect jumps already emitted to this label, so it is
	// refused.
	if (Labels[size_t(label.Index)])
		Fail("a label bound twice");
	Labels[size_t(label.Index)] = Here();
	return *this;
}

// Gives the Here() value taken when the label was bound. Asking for the offset of a label that is
// still unbound fails.
uint32_t FScriptCode::Offset(FCodeLabel label) const
{
	if (label.Index < 0 || size_t(label.Index) >= Labels.size() || !Labels[size_t(label.Index)])
		Fail("a label that is not bound");
	return *Labels[size_t(label.Index)];
}

// Resolves labels in a copy, leaving the stream as it was, so more code can be added and Build
// called again. A label used in an operand but never bound makes this fail through Offset.
std::string FScriptCode::Build() const
{
	std::string out = Bytes;
	for (const FFixup &fixup : Fixups)
	{
		std::string word;
		AppendLE32(word, Offset({fixup.Label}));
		// Replaces exactly the four placeholder bytes, so the length and the remaining fixup
		// positions stay valid.
		out.replace(fixup.At, 4, word);
	}
	return out;
}

namespace
{
std::string Word(uint32_t value)
{
	std::string out;
	AppendLE32(out, value);
	return out;
}

std::string Words(const std::vector<uint32_t> &values)
{
	std::string out;
	for (uint32_t value : values)
		AppendLE32(out, value);
	return out;
}

// The first word, then the values: the MINI and AINI layout.
std::string WordThenValues(uint32_t first, const std::vector<int32_t> &values)
{
	// No count is stored: the number of values follows from the chunk length, so a body of 12
	// bytes holds the first word and two values.
	std::string out = Word(first);
	for (int32_t value : values)
		AppendLE32(out, uint32_t(value));
	return out;
}

// Head, then one offset per text counted from the body's start, then the
// texts with their terminators: the FNAM, MEXP, STRL and STRE layout. The
// offsets go to offsets when asked for, for scrambling.
std::string OffsetTable(std::string head, const std::vector<std::string> &texts, std::vector<uint32_t> *offsets = nullptr)
{
	// The texts start behind the head and the whole offset list. With a 4-byte head and the texts
	// "AB" and "C" that is 4 + 8 = 12, so the stored offsets are 12 and 15.
	uint32_t at = uint32_t(head.size() + 4 * texts.size());
	std::string data;
	for (const std::string &text : texts)
	{
		AppendLE32(head, at);
		if (offsets != nullptr)
			offsets->push_back(at);
		// The NUL is counted in the step to the next offset. An empty text still takes one byte
		// and keeps its place in the list.
		data += text + '\0';
		at += uint32_t(text.size() + 1);
	}
	return head + data;
}

// Scrambles each string up to and including its first NUL, as the loader
// unscrambles it; bytes after that NUL stay as they are.
void Scramble(std::string &body, const std::vector<uint32_t> &offsets)
{
	for (uint32_t start : offsets)
	{
		// The bound on the body size stops the walk for an offset whose text has no NUL before the
		// end.
		for (size_t k = 0; start + k < body.size(); ++k)
		{
			// The original byte is kept because the terminator no longer reads as zero once it has
			// been XORed, and the end test would miss it.
			const char plain = body[start + k];
			// The key depends on the string's own offset and rises by one every two characters, so
			// equal texts at different offsets can be stored differently. Moving the strings
			// changes their scrambled bytes.
			body[start + k] = char(plain ^ ((start * STRE_KeyMultiplier + k / 2) % 256));
			if (plain == '\0')
				break;
		}
	}
}

// Builds the SPTR body, whose record size depends on the outer form: 8 bytes in a wrapped module,
// 12 otherwise. No count is stored.
std::string ScriptRecords(const FScriptModuleDesc &module)
{
	std::string out;
	for (const FModuleScript &script : module.Scripts)
	{
		AppendLE16(out, script.Number);
		// The wrapped record packs the type and argument count into a byte each and puts them
		// before the code offset. The plain one has a 16-bit type and places a 32-bit argument
		// count last.
		if (module.Wrapped)
		{
			out += char(script.Type);
			out += char(script.ArgCount);
			AppendLE32(out, script.CodeOffset);
			continue;
		}
		AppendLE16(out, script.Type);
		AppendLE32(out, script.CodeOffset);
		AppendLE32(out, script.ArgCount);
	}
	return out;
}

// Lists only scripts that have flags, as pairs of number and flags. If none has any, the body is
// empty and the chunk is left out.
std::string ScriptFlags(const FScriptModuleDesc &module)
{
	std::string out;
	for (const FModuleScript &script : module.Scripts)
	{
		if (script.Flags == 0)
			continue;
		AppendLE16(out, script.Number);
		AppendLE16(out, script.Flags);
	}
	return out;
}

std::string ScriptLocalCounts(const FScriptModuleDesc &module)
{
	std::string out;
	for (const FModuleScript &script : module.Scripts)
	{
		// Tests whether a count was given, not its value, so an explicit count of 0 is still
		// written.
		if (!script.LocalCount)
			continue;
		AppendLE16(out, script.Number);
		AppendLE16(out, *script.LocalCount);
	}
	return out;
}

// Each function takes 8 bytes: four single bytes and the code offset. The position in this list is
// the function's index, which FunctionNames follows.
std::string FunctionRecords(const FScriptModuleDesc &module)
{
	std::string out;
	for (const FModuleFunction &function : module.Functions)
	{
		out += char(function.ArgCount);
		out += char(function.LocalCount);
		out += char(function.ReturnsValue ? 1 : 0);
		out += '\0';  // the library number, filled in by the loader
		AppendLE32(out, function.CodeOffset);
	}
	return out;
}

// Names are optional as a whole but not singly. Once one function has a name, each gets an entry,
// an unnamed one as an empty text, so that the nth name still belongs to the nth function record.
std::string FunctionNames(const FScriptModuleDesc &module)
{
	const bool named = std::any_of(module.Functions.begin(), module.Functions.end(),
		[](const FModuleFunction &function) { return !function.Name.empty(); });
	if (!named)
		return "";
	std::vector<std::string> names;
	for (const FModuleFunction &function : module.Functions)
		names.push_back(function.Name);
	return OffsetTable(Word(uint32_t(names.size())), names);
}

// Two words per array and no count, so the chunk length alone tells how many there are.
std::string ArrayRecords(const FScriptModuleDesc &module)
{
	std::string out;
	for (const FModuleArray &array : module.Arrays)
		out += Words({array.Var, array.Size});
	return out;
}

// Here the records vary in length because of the names, and a count leads the body. Without
// imports nothing is returned, not even a zero count, so that the chunk is omitted.
std::string ArrayImports(const FScriptModuleDesc &module)
{
	if (module.ArrayImports.empty())
		return "";
	std::string out = Word(uint32_t(module.ArrayImports.size()));
	for (const FArrayImport &import : module.ArrayImports)
		out += Words({import.Var, import.Size}) + import.Name + '\0';
	return out;
}

// Unlike the array imports, these have no leading count; the records simply run to the end of the
// body.
std::string MapVarImports(const FScriptModuleDesc &module)
{
	std::string out;
	for (const FMapVarImport &import : module.MapVarImports)
		out += Word(import.Var) + import.Name + '\0';
	return out;
}

// Names follow one another with a NUL after each and no count. Their order is the order in which
// the module lists its libraries.
std::string LibraryNames(const FScriptModuleDesc &module)
{
	std::string out;
	for (const std::string &name : module.Libraries)
		out += name + '\0';
	return out;
}

// The head is three words with the count in the middle, so the first text lies at 12 + 4 * count:
// with two strings, at 20.
std::string StringTable(const FScriptModuleDesc &module)
{
	std::vector<uint32_t> offsets;
	// The offsets are collected while the table is built, since Scramble needs each text's start.
	// It changes the texts only; the head and the offset list remain readable.
	std::string body = OffsetTable(Words({0, uint32_t(module.Strings.size()), 0}), module.Strings, &offsets);
	if (module.ScrambleStrings)
		Scramble(body, offsets);
	return body;
}

// What a classic module cannot hold, by the field that asks for it.
void CheckClassic(const FScriptModuleDesc &module)
{
	// Refusing these fields keeps a test from believing it wrote something that the classic layout
	// would have dropped without a word. A new module field that needs chunks should get a row
	// here.
	const std::pair<bool, const char *> refusals[] = {
		{module.Wrapped, "the wrapped form"},
		{!module.Functions.empty(), "functions"},
		{!module.MapVarInits.empty(), "map variable initialisers"},
		{!module.MapVarExports.empty(), "exported map variables"},
		{!module.MapVarImports.empty(), "imported map variables"},
		{!module.StringMapVars.empty() || !module.StringArrayVars.empty(), "string variable lists"},
		{!module.Arrays.empty() || !module.ArrayInits.empty() || !module.ArrayImports.empty(), "arrays"},
		{!module.Libraries.empty(), "libraries"},
		{module.ScrambleStrings, "scrambled strings"},
		{module.Chunks.has_value(), "chunks"},
	};
	for (const auto &[refused, what] : refusals)
		if (refused)
			Fail(std::string("a classic module cannot hold ") + what);
	for (const FModuleScript &script : module.Scripts)
	{
		if (script.Flags != 0 || script.LocalCount)
			Fail("a classic module cannot hold script flags or local counts");
		// The number shares a word with the type as type * 1000 + number. Type 1 with number 1000
		// would give 2000, the same as type 2 with number 0.
		if (script.Number > 999)
			Fail("a classic module numbers scripts 0 to 999, not " + std::to_string(script.Number));
	}
}

// Eight bytes: the three letters, the marker and the offset of what follows the code. HeaderOffset
// replaces just the stored value; the parts themselves stay where they are.
std::string Header(char marker, uint32_t offset, const FScriptModuleDesc &module)
{
	return std::string("ACS") + marker + Word(module.HeaderOffset.value_or(offset));
}

// Header, code, strings, then the directory; short modules end in zeros.
std::string ClassicModule(const FScriptModuleDesc &module, const std::string &code)
{
	CheckClassic(module);
	std::string data = code;
	std::vector<uint32_t> stringOffsets;
	for (const std::string &text : module.Strings)
	{
		// Taken before the text is appended, so it names the text's first byte, counted from the
		// start of the module and not from the code.
		stringOffsets.push_back(uint32_t(ScriptCodeStart + data.size()));
		data += text + '\0';
	}
	// The directory holds the script count, three words per script, the string count and the
	// string offsets. For two scripts and one string that is 4 + 24 + 4 + 4 = 36 bytes.
	std::string directory = Word(uint32_t(module.Scripts.size()));
	for (const FModuleScript &script : module.Scripts)
		directory += Words({uint32_t(script.Type) * 1000 + script.Number, script.CodeOffset, script.ArgCount});
	directory += Word(uint32_t(stringOffsets.size())) + Words(stringOffsets);
	std::string out = Header('\0', uint32_t(ScriptCodeStart + data.size()), module) + data + directory;
	// The maximum with the current size means this can lengthen a module but never cut one.
	out.resize(std::max<size_t>(out.size(), ScriptModuleMinSize), '\0');
	return out;
}

// Header, code, zeros that bring a short module up to size, then the chunks;
// the wrapped form follows them with the first chunk's offset, its trailer
// and an empty classic directory, which the loader must not read.
std::string ChunkedModule(const FScriptModuleDesc &module, const std::string &code)
{
	std::string chunks;
	// Chunks given explicitly replace the derived ones entirely, even when the list is empty. A
	// stated length changes only the length word; the body is still written in full.
	for (const FModuleChunk &chunk : module.Chunks ? *module.Chunks : ScriptModuleChunks(module))
		chunks += FixedField(chunk.Id, 4) + Word(chunk.StatedLength.value_or(uint32_t(chunk.Body.size()))) + chunk.Body;
	const bool compact = module.Kind == EScriptModuleKind::Compact;
	// The wrapped tail is the first chunk's offset, the four trailer letters and two zero words: 4
	// + 4 + 8 = 16 bytes. It must match what the last return statement appends, or the padding
	// comes out wrong.
	const size_t tail = module.Wrapped ? 16 : 0;
	const size_t used = ScriptCodeStart + code.size() + chunks.size() + tail;
	// The tail is counted as used, so a short wrapped module also ends up at exactly the minimum
	// size.
	const std::string padding(used < ScriptModuleMinSize ? ScriptModuleMinSize - used : 0, '\0');
	const uint32_t firstChunk = uint32_t(ScriptCodeStart + code.size() + padding.size());
	if (!module.Wrapped)
		return Header(compact ? 'e' : 'E', firstChunk, module) + code + padding + chunks;
	// The header of a wrapped module points past the chunk offset and the trailer, 8 bytes
	// together. If the chunks start at 40 and take 20 bytes, the offset word is at 60, the trailer
	// at 64 and the empty directory at 68.
	const uint32_t directory = uint32_t(firstChunk + chunks.size() + 8);
	return Header('\0', directory, module) + code + padding + chunks + Word(firstChunk) + (compact ? "ACSe" : "ACSE") +
		Words({0, 0});
}

// Works on the finished bytes, so a test can damage places that the description cannot express.
// Patches apply in list order, and where two overlap the later one wins.
void ApplyRawControl(const FScriptModuleDesc &module, std::string &out)
{
	for (const FBytePatch &patch : module.Patches)
	{
		// The offset is compared first so that the subtraction cannot wrap below zero. In a module
		// of 64 bytes, 4 bytes at 60 fit and 5 do not.
		if (patch.Offset > out.size() || patch.Bytes.size() > out.size() - patch.Offset)
			Fail("a patch at " + std::to_string(patch.Offset) + " runs past the module's end");
		out.replace(patch.Offset, patch.Bytes.size(), patch.Bytes);
	}
	// Truncation comes after the patches, which are therefore checked against the full length. A
	// patch may touch bytes that are then cut off.
	if (!module.TruncateTo)
		return;
	if (*module.TruncateTo > out.size())
		Fail("truncation to " + std::to_string(*module.TruncateTo) + " bytes would lengthen the module");
	out.resize(*module.TruncateTo);
}
}  // namespace

// Derives the chunks from the description in a fixed order. A test can take this list, alter it
// and hand it back in the module's Chunks to get a variation on a normal module.
std::vector<FModuleChunk> ScriptModuleChunks(const FScriptModuleDesc &module)
{
	std::vector<FModuleChunk> chunks;
	// Skips empty bodies, so an unused feature leaves no trace in the module. Chunks made here
	// state no length, and the true one is written.
	auto add = [&chunks](const char *id, std::string body) {
		if (!body.empty())
			chunks.push_back({id, std::move(body), std::nullopt});
	};
	add("SPTR", ScriptRecords(module));
	add("SFLG", ScriptFlags(module));
	add("SVCT", ScriptLocalCounts(module));
	add("FUNC", FunctionRecords(module));
	add("FNAM", FunctionNames(module));
	// The guard is needed because StringTable returns its 12-byte head even without strings, which
	// the empty-body test would let through.
	if (!module.Strings.empty())
		add(module.ScrambleStrings ? "STRE" : "STRL", StringTable(module));
	// Each initialiser is a chunk of its own, so an empty one still writes
	// its first word.
	for (const FMapVarInit &init : module.MapVarInits)
		add("MINI", WordThenValues(init.First, init.Values));
	add("ARAY", ArrayRecords(module));
	for (const FArrayInit &init : module.ArrayInits)
		add("AINI", WordThenValues(init.Var, init.Values));
	add("AIMP", ArrayImports(module));
	add("MIMP", MapVarImports(module));
	// Guarded for the same reason: the count word alone would make the body non-empty.
	if (!module.MapVarExports.empty())
		add("MEXP", OffsetTable(Word(uint32_t(module.MapVarExports.size())), module.MapVarExports));
	add("MSTR", Words(module.StringMapVars));
	add("ASTR", Words(module.StringArrayVars));
	add("LOAD", LibraryNames(module));
	return chunks;
}

// Assembles a module in three steps: resolve the code's labels, lay out the form for the module
// kind, then apply patches and truncation. Each step can throw, in which case no module is
// returned.
std::string BuildScriptModule(const FScriptModuleDesc &module)
{
	// Pcode and operand widths were settled when the code was emitted, so a stream for one kind
	// cannot be reused for another. While Here() is still at ScriptCodeStart the kind does not
	// matter.
	if (module.Code.Here() != ScriptCodeStart && module.Code.ModuleKind() != module.Kind)
		Fail("the code is assembled for another module kind");
	const std::string code = module.Code.Build();
	std::string out = module.Kind == EScriptModuleKind::Classic ? ClassicModule(module, code) : ChunkedModule(module, code);
	ApplyRawControl(module, out);
	return out;
}

// Returned by value, so a caller may alter its copy without affecting later ones.
std::string EmptyScriptModule()
{
	// Every extended map copies it, so it is built once.
	static const std::string empty = BuildScriptModule(FScriptModuleDesc());
	return empty;
}
