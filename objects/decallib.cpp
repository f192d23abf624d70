// The decal library and its DECALDEF reader. Entries are kept by name in
// case-insensitive order; a later definition of a name replaces the earlier
// one in place, and every group, lower decal and class that pointed at the old
// entry is handed the new one, so that a patch can redefine a decal the
// package's groups already use. DECALDEF comes from game data: identifiers are
// range-checked before they index anything, group resolution is bounded, and
// the ramp table never grows past its 256 ramps.
#include "objects/decals.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "actordefs/defaults.h"
#include "console/c_print.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "core/palettematcher.h"
#include "core/sc_man.h"
#include "core/w_wad.h"
#include "objects/decalanimators.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

namespace
{
// Parses DECALDEF into one library of named templates, groups, colour ramps and animators, and
// answers lookups by name or identifier. ReadBlocks dispatches each top-level word to a reader,
// which builds its object completely before handing it to FDecalCatalog; a block can therefore
// refer only to what was defined earlier. Entries point at each other with raw pointers while the
// map owns them, so AddEntry has to redirect those pointers before an old entry dies. Placing a
// decal goes through PickTemplate, which descends from groups to a template by weighted random
// draws.
const char *const LumpName = "DECALDEF";

FRandomStream DecalChoice("DecalChoice");

struct FCaseless
{
	// Names that differ only in case count as the same key, so redefining a decal in another case
	// replaces it.
	bool operator()(const std::string &a, const std::string &b) const
	{
		return strcasecmp(a.c_str(), b.c_str()) < 0;
	}
};

struct FDecalColorRamp
{
	uint32_t Start, End;  // 0xRRGGBB
	uint16_t Number;
};

// Everything the library owns; Clear puts it back to this.
struct FDecalLibrary
{
	std::map<std::string, std::unique_ptr<FDecalBase>, FCaseless> Entries;
	std::vector<FDecalColorRamp> Ramps;  // newest first when searched
	std::vector<uint8_t> RampBytes;      // ramp n at n * 256
	std::vector<std::unique_ptr<FDecalAnimator>> Animators;  // in order of definition
	std::vector<FDecalAnimator *> CombinerMembers;
};

// A function-local static is built on first use, so the library is ready even if another static
// initializer calls in early.
FDecalLibrary &Library()
{
	static FDecalLibrary library;
	return library;
}

// Puts the nearest palette index in the top byte above the RGB value; any previous top byte is
// dropped first.
uint32_t WithPaletteIndex(uint32_t rgb)
{
	rgb &= 0xFFFFFF;
	const int index = PaletteMatcher.Pick(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
	return rgb | uint32_t(index) << 24;
}

// One ramp from start to end: each channel in 8.24 steps, entry 0 a copy of
// entry 1.
void FillRamp(uint8_t *ramp, uint32_t start, uint32_t end)
{
	int64_t channel[3], step[3];
	for (int c = 0; c < 3; ++c)
	{
		const int shift = 16 - 8 * c;
		channel[c] = int64_t((start >> shift) & 0xFF) << 24;
		// The division truncates towards zero, so rounding cannot carry a channel past its end
		// value. From 0 to 255 the step is exactly 1 << 24: entry 1 holds 0 and entry 2 holds 1.
		step[c] = ((int64_t((end >> shift) & 0xFF) << 24) - channel[c]) / 255;
	}
	for (size_t i = 1; i < DecalRampSize; ++i)
	{
		ramp[i] = uint8_t(PaletteMatcher.Pick(int(channel[0] >> 24), int(channel[1] >> 24), int(channel[2] >> 24)));
		for (int c = 0; c < 3; ++c)
			channel[c] += step[c];
	}
	ramp[0] = ramp[1];
}

// Ramp 0 maps every index to itself, so that a decal without a ramp of its
// own keeps its colours.
void EnsureIdentityRamp(std::vector<uint8_t> &bytes)
{
	// Has to run before the first real ramp is appended, so that number 0 stays the identity and
	// real ramps start at 1.
	if (!bytes.empty())
		return;
	bytes.resize(DecalRampSize);
	for (size_t i = 0; i < DecalRampSize; ++i)
		bytes[i] = uint8_t(i);
}

fixed_t ScaleOf(double value)
{
	const double scaled = value * 65536.0;
	// The negated test also catches NaN, which must not reach the cast.
	if (!(scaled >= MinDecalScale))
		return MinDecalScale;
	if (scaled >= MaxDecalScale)
		return MaxDecalScale;
	return fixed_t(scaled);
}

// 1.15 opacity from a number; limited to what the 16 bits hold.
uint16_t OpacityOf(double value)
{
	// 1.0 becomes 32768, while 2.0 would be 65536 and is held to 65535. Negative values and NaN
	// give 0.
	const double scaled = value * 32768.0;
	if (!(scaled > 0))
		return 0;
	return uint16_t(std::min(scaled, 65535.0));
}

// Decides only whether a token is meant as an identifier. Text such as "1-2" passes here and is
// rejected when ReadIdentifier parses it.
bool IsIdentifierText(const char *text)
{
	if (text[0] == '\0')
		return false;
	for (const char *p = text; *p != '\0'; ++p)
	{
		if ((*p < '0' || *p > '9') && *p != '-')
			return false;
	}
	return true;
}

// The optional identifier after an entry's name; 0 when the next token is
// something else.
uint8_t ReadIdentifier(FScriptScanner &sc)
{
	if (!sc.SC_NextString())
		return 0;
	if (!IsIdentifierText(sc.TokenText))
	{
		// The token, normally the opening brace, belongs to the caller and has to be read again.
		sc.SC_PushBack();
		return 0;
	}
	const char *text = sc.TokenText;
	const bool negative = text[0] == '-';
	int64_t value = 0;
	bool valid = text[negative ? 1 : 0] != '\0';
	for (const char *p = text + (negative ? 1 : 0); valid && *p != '\0'; ++p)
	{
		const int digit = *p - '0';
		// A dash after the first character gives digit -3 and fails here. The limit is tested
		// before multiplying, so a long row of digits is an error and not an overflow.
		if (digit < 0 || digit > 9 || value > (std::numeric_limits<int64_t>::max() - digit) / 10)
			valid = false;
		else
			value = value * 10 + digit;
	}
	if (negative)
		value = -value;
	if (!valid || value < MinDecalId || value > MaxDecalId)
		sc.SC_RaiseScriptError("Decal ID must be between 1 and 255");
	return uint8_t(value);
}

uint32_t ReadColor(FScriptScanner &sc)
{
	sc.SC_RequireString();
	return V_ParseColorName(&sc, sc.TokenText) & 0xFFFFFF;
}

int16_t FindPicture(const char *name)
{
	// Existing textures win; only then is a graphics lump of that name made into a decal texture.
	// -1 means that neither was found.
	const int texture = R_LookupTexture(name, USE_Any);
	if (texture >= 0)
		return int16_t(std::min(texture, int(INT16_MAX)));
	const int lump = W_FindLumpNum(name, NSP_GRAPHICS);
	if (lump < 0)
		return -1;
	const int made = R_AddTextureFromLump(lump, USE_Decal);
	return made < 0 ? int16_t(-1) : int16_t(std::min(made, int(INT16_MAX)));
}

// The matcher returns a position in this list, which is used directly as an ETemplateWord; both
// must keep the same order.
const char *const TemplateWords[] = {"x-scale", "y-scale", "pic", "solid", "add", "translucent", "flipx",
	"flipy", "randomflipx", "randomflipy", "fullbright", "fuzzy", "shade", "colors", "animator", "lowerdecal",
	nullptr};
enum ETemplateWord
{
	TPL_XScale,
	TPL_YScale,
	TPL_Pic,
	TPL_Solid,
	TPL_Add,
	TPL_Translucent,
	TPL_FlipX,
	TPL_FlipY,
	TPL_RandomFlipX,
	TPL_RandomFlipY,
	TPL_FullBright,
	TPL_Fuzzy,
	TPL_Shade,
	TPL_Colors,
	TPL_Animator,
	TPL_LowerDecal,
};

constexpr uint16_t FlagOfWord(int word)
{
	switch (word)
	{
	case TPL_FlipX: return DECALF_FlipX;
	case TPL_FlipY: return DECALF_FlipY;
	case TPL_RandomFlipX: return DECALF_RandomFlipX;
	case TPL_RandomFlipY: return DECALF_RandomFlipY;
	case TPL_FullBright: return DECALF_FullBright;
	default: return 0;
	}
}

void ReadTemplateProperty(FScriptScanner &sc, FDecalTemplate &tpl, int word)
{
	switch (word)
	{
	case TPL_XScale:
		sc.SC_RequireFloat();
		tpl.ScaleX = ScaleOf(sc.FloatValue);
		return;
	case TPL_YScale:
		sc.SC_RequireFloat();
		tpl.ScaleY = ScaleOf(sc.FloatValue);
		return;
	case TPL_Pic:
		sc.SC_RequireString();
		tpl.PicNum = FindPicture(sc.TokenText);
		return;
	case TPL_Solid:
		tpl.RenderStyle = DecalStyleSolid;
		return;
	case TPL_Add:
	case TPL_Translucent:
		tpl.RenderStyle = word == TPL_Add ? DecalStyleAdd : DecalStyleTranslucent;
		sc.SC_RequireFloat();
		tpl.Alpha = OpacityOf(sc.FloatValue);
		return;
	case TPL_Fuzzy:
		tpl.RenderStyle = DecalStyleFuzzy;
		return;
	case TPL_Shade:
		tpl.RenderStyle = DecalStyleShaded;
		tpl.ShadeColor = WithPaletteIndex(ReadColor(sc));
		return;
	case TPL_Colors:
	{
		// Read in its own statement because C++ does not fix the order in which arguments are
		// evaluated, and the start colour comes first in the text.
		const uint32_t start = ReadColor(sc);
		tpl.RampNumber = FDecalCatalog::FindOrMakeRamp(start, ReadColor(sc));
		return;
	}
	case TPL_Animator:
		sc.SC_RequireString();
		// An unknown name is no error here: the template is simply left without an animator.
		// LowerDecal below behaves the same way.
		tpl.Animator = FDecalCatalog::FindAnimator(sc.TokenText);
		return;
	case TPL_LowerDecal:
		sc.SC_RequireString();
		tpl.LowerDecal = FDecalCatalog::FindByName(sc.TokenText);
		return;
	default:
		// Flag words take no value and add up, whereas a later style word replaces the earlier
		// style.
		tpl.RenderFlags |= FlagOfWord(word);
	}
}

void ReadTemplate(FScriptScanner &sc)
{
	sc.SC_RequireString();
	auto tpl = std::make_unique<FDecalTemplate>();
	// Stored before ReadIdentifier, which moves the scanner on to another token.
	tpl->Name = FNameRef(sc.TokenText);
	tpl->Identifier = ReadIdentifier(sc);
	sc.SC_ExpectString("{");
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("}"))
			break;
		ReadTemplateProperty(sc, *tpl, sc.SC_RequireMatch(TemplateWords));
	}
	FDecalCatalog::AddEntry(std::move(tpl));
}

void ReadGroup(FScriptScanner &sc)
{
	sc.SC_RequireString();
	auto group = std::make_unique<FDecalGroup>();
	group->Name = FNameRef(sc.TokenText);
	group->Identifier = ReadIdentifier(sc);
	sc.SC_ExpectString("{");
	for (;;)
	{
		sc.SC_RequireString();
		if (sc.SC_TokenIs("}"))
			break;
		// The group itself is not in the library yet. A member with the group's own name finds the
		// older definition, which AddEntry then redirects to the new one.
		FDecalBase *member = FDecalCatalog::FindByName(sc.TokenText);
		if (member == nullptr)
			sc.SC_RaiseScriptError("%s has not been defined", sc.TokenText);
		sc.SC_RequireNumber();
		// Only the low 16 bits of the weight are kept, so 65536 becomes 0 and AddMember leaves the
		// member out.
		group->AddMember(member, uint16_t(sc.IntValue & 0xFFFF));
	}
	FDecalCatalog::AddEntry(std::move(group));
}

// The class's defaults keep the entry's name index, as the class property
// writes it; the callers look the decal up by that name when they place it.
DEFAULTS_ACCESS void SetClassDecal(FObjectClass *type, const FDecalBase *entry)
{
	// The field holds a number in pointer form, so it must not be dereferenced in the defaults.
	AActor *defaults = reinterpret_cast<AActor *>(type->Defaults);
	defaults->decal = entry == nullptr ? nullptr : reinterpret_cast<DBaseDecal *>(uintptr_t(entry->Name.GetIndex()));
}

void ReadGenerator(FScriptScanner &sc)
{
	sc.SC_RequireString();
	FObjectClass *type = FObjectClass::FindClassNamed(sc.TokenText);
	// SetClassDecal treats the defaults as an AActor, so the class must descend from it and its
	// defaults must exist and be large enough.
	if (type == nullptr || !type->IsDescendantOf(&AActor::StaticClass) || type->Defaults == nullptr ||
	    type->Size < sizeof(AActor))
		sc.SC_RaiseScriptError("%s is not an actor.", sc.TokenText);
	sc.SC_RequireString();
	if (strcasecmp(sc.TokenText, "None") == 0)
	{
		SetClassDecal(type, nullptr);
		return;
	}
	FDecalBase *entry = FDecalCatalog::FindByName(sc.TokenText);
	if (entry == nullptr)
		sc.SC_RaiseScriptError("%s has not been defined.", sc.TokenText);
	SetClassDecal(type, entry);
	// Remembers the class so that AddEntry can update it when the entry is redefined; the search
	// keeps a repeated generator from adding it twice.
	if (std::find(entry->Users.begin(), entry->Users.end(), type) == entry->Users.end())
		entry->Users.push_back(type);
}

// Positions here are the values of ETopWord, so both lists must stay in step.
const char *const TopWords[] = {"decal", "decalgroup", "generator", "fader", "stretcher", "slider", "combiner",
	"colorchanger", nullptr};
enum ETopWord
{
	TOP_Decal,
	TOP_DecalGroup,
	TOP_Generator,
	TOP_Fader,
	TOP_Stretcher,
	TOP_Slider,
	TOP_Combiner,
	TOP_ColorChanger,
};

void ReadBlocks(FScriptScanner &sc)
{
	while (sc.SC_NextString())
	{
		const int word = sc.SC_MatchAny(TopWords);
		switch (word)
		{
		case TOP_Decal: ReadTemplate(sc); break;
		case TOP_DecalGroup: ReadGroup(sc); break;
		case TOP_Generator: ReadGenerator(sc); break;
		case TOP_Fader: DECAL_ReadAnimator(sc, DECALANIM_Fader); break;
		case TOP_Stretcher: DECAL_ReadAnimator(sc, DECALANIM_Stretcher); break;
		case TOP_Slider: DECAL_ReadAnimator(sc, DECALANIM_Slider); break;
		case TOP_Combiner: DECAL_ReadAnimator(sc, DECALANIM_Combiner); break;
		case TOP_ColorChanger: DECAL_ReadAnimator(sc, DECALANIM_Colorer); break;
		default: sc.SC_RaiseScriptError("Unknown decal definition '%s'", sc.TokenText);
		}
	}
}

// A class defined at run time holds the name index its `decal` property
// wrote; a name the library does not know leaves it without a decal.
DEFAULTS_ACCESS void ResolveClassDecals()
{
	for (FObjectClass *type : FObjectClass::RuntimeActorClasses())
	{
		if (type->Defaults == nullptr || type->Size < sizeof(AActor))
			continue;
		AActor *defaults = reinterpret_cast<AActor *>(type->Defaults);
		const uintptr_t value = reinterpret_cast<uintptr_t>(defaults->decal);
		// Zero is no decal, and a value beyond the table is no name index; the test has to come
		// before TextAt uses it.
		if (value == 0 || value >= uintptr_t(NameTable.Count()))
			continue;
		if (FDecalCatalog::FindByName(NameTable.TextAt(int32_t(value))) == nullptr)
			defaults->decal = nullptr;
	}
}
}  // namespace

// Follows one random choice per level until it meets a template. The depth limit ends the walk
// when a group contains itself, directly or through others; the result is then null, as it is for
// an empty group.
const FDecalTemplate *FDecalBase::PickTemplate() const
{
	const FDecalBase *entry = this;
	for (int depth = 0; entry != nullptr && depth <= MaxDecalGroupDepth; ++depth)
	{
		if (const FDecalTemplate *tpl = entry->AsTemplate())
			return tpl;
		entry = entry->PickOnce();
	}
	return nullptr;
}

void FDecalTemplate::RedirectReference(const FDecalBase *from, FDecalBase *to)
{
	if (LowerDecal == from)
		LowerDecal = to;
}

void FDecalGroup::RedirectReference(const FDecalBase *from, FDecalBase *to)
{
	for (FMember &member : Members)
	{
		if (member.Entry == from)
			member.Entry = to;
	}
}

void FDecalGroup::AddMember(FDecalBase *entry, uint16_t weight)
{
	if (weight == 0)
		return;
	// Keeps members in ascending weight, a new one going before those of equal weight.
	auto at = std::find_if(Members.begin(), Members.end(), [weight](const FMember &m) { return m.Weight >= weight; });
	Members.insert(at, FMember{weight, 0, entry});
	double total = 0;
	for (const FMember &member : Members)
		total += member.Weight;
	double sum = 0;
	for (size_t i = 0; i + 1 < Members.size(); ++i)
	{
		// Thresholds are running shares of the total, scaled to a byte, and are all recomputed
		// because each new member changes the total. Weights 1 and 3 give 0.25 x 255 = 63 for the
		// first, so draws 0 to 63 select it, 64 of 256.
		sum += Members[i].Weight * (1.0 / total);
		Members[i].Threshold = uint8_t(std::clamp(sum * 255.0, 0.0, 255.0));
	}
	// Set outright instead of computed, so that rounding cannot leave the highest draws without a
	// member.
	Members.back().Threshold = 255;
}

const FDecalBase *FDecalGroup::PickOnce() const
{
	if (Members.empty())
		return nullptr;
	const int draw = DecalChoice.NextByte();
	for (const FMember &member : Members)
	{
		if (member.Threshold >= draw)
			return member.Entry;
	}
	return Members.back().Entry;
}

void FDecalCatalog::Clear()
{
	// Destroys all entries and animators, so pointers obtained from the catalog before this call
	// are no longer valid.
	Library() = FDecalLibrary{};
}

void FDecalCatalog::ReadDecalDefinitions()
{
	int cursor = 0;
	for (int lump; (lump = W_NextMatch(LumpName, &cursor, false)) >= 0;)
	{
		FScriptScanner sc(lump, LumpName);
		ReadBlocks(sc);
	}
	// Waits until every lump has been read, since a class may name a decal that only a later lump
	// defines.
	ResolveClassDecals();
}

// Parses definitions from memory into the same library, adding to or replacing what is there. It
// does not check the decals of run-time classes as ReadDecalDefinitions does.
void FDecalCatalog::ReadText(const char *lumpName, const char *text, size_t length)
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory(lumpName, text, length);
	ReadBlocks(sc);
}

FDecalBase *FDecalCatalog::FindByName(const char *name)
{
	if (name == nullptr)
		return nullptr;
	auto &entries = Library().Entries;
	auto found = entries.find(name);
	return found == entries.end() ? nullptr : found->second.get();
}

FDecalBase *FDecalCatalog::FindById(int id)
{
	// 0 marks an entry without an identifier, so searching for it would return an arbitrary one.
	if (id <= 0)
		return nullptr;
	for (auto &[name, entry] : Library().Entries)
	{
		if (entry->Identifier == id)
			return entry.get();
	}
	return nullptr;
}

const FDecalTemplate *FDecalCatalog::PickById(int id)
{
	const FDecalBase *entry = FindById(id);
	return entry == nullptr ? nullptr : entry->PickTemplate();
}

// Takes ownership and returns the stored entry. A redefinition does not inherit the old
// identifier: it has the one from its own block or none.
FDecalBase *FDecalCatalog::AddEntry(std::unique_ptr<FDecalBase> entry)
{
	auto &entries = Library().Entries;
	const uint8_t identifier = entry->Identifier;
	// Cleared until the end so that FindById below finds a previous holder of the number and not
	// the new entry.
	entry->Identifier = 0;
	FDecalBase *added = entry.get();
	const std::string key = entry->Name.GetText();
	auto found = entries.find(key);
	if (found == entries.end())
	{
		entries.emplace(key, std::move(entry));
	}
	else
	{
		// Keeps the old entry alive until all references to it have been redirected. Its map slot
		// is null meanwhile, which is why the loop tests for null.
		std::unique_ptr<FDecalBase> old = std::move(found->second);
		for (auto &[name, other] : entries)
		{
			if (other != nullptr)
				other->RedirectReference(old.get(), added);
		}
		// The new entry is not in the map yet, so the loop missed it; it may refer to the
		// definition it replaces if its block used its own name.
		added->RedirectReference(old.get(), added);
		added->Users = old->Users;
		for (FObjectClass *type : added->Users)
			SetClassDecal(type, added);
		found->second = std::move(entry);
	}
	if (identifier == 0)
		return added;
	// An identifier belongs to one entry at a time, and the latest definition takes it over.
	if (FDecalBase *holder = FindById(identifier))
		holder->Identifier = 0;
	added->Identifier = identifier;
	return added;
}

uint16_t FDecalCatalog::FindOrMakeRamp(uint32_t start, uint32_t end)
{
	FDecalLibrary &library = Library();
	start &= 0xFFFFFF;
	end &= 0xFFFFFF;
	for (auto ramp = library.Ramps.rbegin(); ramp != library.Ramps.rend(); ++ramp)
	{
		if (ramp->Start == start && ramp->End == end)
			return ramp->Number;
	}
	// On the first call this fills the first 256 bytes, so the ramp appended below starts at 256
	// and gets number 1.
	EnsureIdentityRamp(library.RampBytes);
	uint16_t number = 0;
	if (library.RampBytes.size() >= MaxDecalRamps * DecalRampSize)
	{
		C_Print("Too many decal translations defined\n");
	}
	else
	{
		const size_t at = library.RampBytes.size();
		library.RampBytes.resize(at + DecalRampSize);
		// The address is taken after the resize, which may have moved the table.
		FillRamp(&library.RampBytes[at], start, end);
		number = uint16_t(at / DecalRampSize);
	}
	// Recorded even when the table is full, with number 0, the identity. Asking for the same
	// colours again then finds this record and does not repeat the message.
	library.Ramps.push_back(FDecalColorRamp{start, end, number});
	return number;
}

// The pointer is good only until another ramp is added or the library is cleared. Until the first
// ramp is made the table is empty, and even number 0 gives null.
const uint8_t *FDecalCatalog::RampTable(uint16_t number)
{
	const std::vector<uint8_t> &bytes = Library().RampBytes;
	if ((size_t(number) + 1) * DecalRampSize > bytes.size())
		return nullptr;
	return &bytes[size_t(number) * DecalRampSize];
}

// Counts the identity ramp too: 0 before any ramp is made, then 2 after the first.
size_t FDecalCatalog::RampCount()
{
	return Library().RampBytes.size() / DecalRampSize;
}

FDecalAnimator *FDecalCatalog::FindAnimator(const char *name)
{
	auto &animators = Library().Animators;
	// Searching backwards makes the newest animator of a name win; older ones stay in the list.
	for (auto animator = animators.rbegin(); animator != animators.rend(); ++animator)
	{
		if (strcasecmp((*animator)->Name.GetText(), name) == 0)
			return animator->get();
	}
	return nullptr;
}

// Appends without replacing, so templates and combiners that already point at an older animator of
// the same name keep a valid pointer. Growth of the list moves only the owning pointers, not the
// animators.
FDecalAnimator *FDecalCatalog::AddAnimator(std::unique_ptr<FDecalAnimator> animator)
{
	Library().Animators.push_back(std::move(animator));
	return Library().Animators.back().get();
}

// Shared by all combiners, which refer to it by index. Inserting or removing in the middle would
// shift their ranges, so members may only be appended.
std::vector<FDecalAnimator *> &FDecalCatalog::CombinerMembers()
{
	return Library().CombinerMembers;
}
