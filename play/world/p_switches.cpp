// The switch table and the pressed switches. Texture ids live in 16 bits
// here and a side's id is compared by its low 16 bits as a signed number, so
// the table's order and its searches are those of the saved games' era.
//
// Outside input: switch blocks come from ANIMDEFS text, records from the
// SWITCHES lump, buttons from savegames. Records are read whole and only
// inside the lump; a button read back must name a side of the level and a
// state and frame of the table, since its ticks index both.
#include "play/world/p_switches.h"

#include <algorithm>
#include <cstring>

#include "core/farchive.h"
#include "core/m_bytereader.h"
#include "core/m_error.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "core/sc_man.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_specials.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "video/v_texture.h"

// Builds the table that turns a wall texture into a switch state and runs the switches pressed
// during play. Switch blocks and then lump records pass through AddPair into the table, and Seal
// sorts it and renumbers the pairs; until then Find answers -1 and no wall acts as a switch. A
// press looks up the side's texture, shows the first frame at once and leaves a DActiveButton
// behind when more frames or a return must follow. The button keeps indices into the table, not
// pointers, so the table's order must not change while buttons run or between saving and loading.
DEFINE_OBJECT_CLASS(DActiveButton)

FSwitchTable SwitchTable;

namespace
{
FRandomStream AnimSwitchRandom("AnimSwitch");

constexpr const char *NormalClick = "switches/normbutn";
constexpr const char *ExitClick = "switches/exitbutn";
// The specials that leave the level click differently.
constexpr int32_t ExitSpecials[] = {LSN_TeleportNewMap, LSN_TeleportEndGame, LSN_ExitNormal, LSN_ExitSecret};

// A record is two 9-byte names at offsets 0 and 9 and a 16-bit little-endian game level at 18,
// which makes 20 bytes.
constexpr size_t SwitchesRecordSize = 20;
constexpr size_t SwitchesNameSize = 9;
constexpr size_t SwitchesLevelOffset = 18;

constexpr int SwitchSoundFlags = SwitchSoundChannel | SNDF_LISTENER_HEIGHT | SNDF_FIXED_POSITION;
constexpr float SwitchSoundVolume = 1.0f;

// Every thinker list, for finding the button of a side.
constexpr int AllTickingStats = 128;

// The id is cut to 16 signed bits, the form in which the table stores and compares it. Callers
// take -1 as an unknown texture.
int16_t LookUpSwitchTexture(const char *name)
{
	return int16_t(R_LookupTexture(name, USE_Wall, LOOKUP_AnyUseType | LOOKUP_Overrides));
}

// The time of 0 only keeps frameTimes as long as frameTextures: neither P_FlipSwitchTexture nor
// Tick asks for the duration of a state's last frame, and here the only frame is the last.
std::unique_ptr<FSwitchAnim> OneFrameState(int16_t from, int16_t shows, uint16_t sound)
{
	auto state = std::make_unique<FSwitchAnim>();
	state->fromTexture = from;
	state->soundId = sound;
	state->frameTimes.push_back(0);
	state->frameTextures.push_back(shows);
	return state;
}

// Adds the two states as each other's pair.
void AddPair(std::unique_ptr<FSwitchAnim> first, std::unique_ptr<FSwitchAnim> second)
{
	// The raw pointers are taken before Add receives ownership, because each state needs the index
	// of the other and that is known only once both are in the table. These indices hold until
	// Seal renumbers them.
	FSwitchAnim *a = first.get();
	FSwitchAnim *b = second.get();
	const uint16_t i = SwitchTable.Add(std::move(first));
	const uint16_t j = SwitchTable.Add(std::move(second));
	b->otherIndex = i;
	a->otherIndex = j;
}

// Reads an optional game word before the switch's texture name. Any other word is pushed back, so
// that the caller reads it as the name, and the block then counts for every game. The number after
// "tesk" fills only the low nibble: 3 gives 0x03, with a high nibble of 0.
uint8_t FilterOfGame(FScriptScanner &sc)
{
	if (!sc.SC_NextString())
		return SwitchAnyGame;
	if (sc.SC_TokenIs("tesk"))
	{
		sc.SC_RequireNumber();
		return uint8_t(sc.IntValue & 15);
	}
	struct FGameFilter
	{
		const char *Name;
		uint8_t Filter;
	};
	static constexpr FGameFilter filters[] = {
		{"morvane", 0x11}, {"talvo", 0x21}, {"vendil", 0x31}, {"any", SwitchAnyGame}};
	for (const FGameFilter &filter : filters)
	{
		if (sc.SC_TokenIs(filter.Name))
			return filter.Filter;
	}
	sc.SC_PushBack();
	return SwitchAnyGame;
}

// The duration of a "tics" or "rand" frame.
uint32_t ParseFrameTime(FScriptScanner &sc)
{
	if (!sc.SC_NextString())
		sc.SC_RaiseScriptError("Must specify a duration for switch frame");
	if (sc.SC_TokenIs("tics"))
	{
		sc.SC_RequireNumber();
		return uint32_t(sc.IntValue) & 0xFFFF;
	}
	if (!sc.SC_TokenIs("rand"))
		sc.SC_RaiseScriptError("Must specify a duration for switch frame");
	sc.SC_RequireNumber();
	const int32_t a = sc.IntValue;
	sc.SC_RequireNumber();
	const int32_t b = sc.IntValue;
	const uint32_t low = uint32_t(std::min(a, b)) & 0xFFFF;
	const uint32_t high = uint32_t(std::max(a, b)) & 0xFFFF;
	// Packs the minimum and the count of possible values. "rand 10 20", in either order, gives low
	// 10 and count 11, so 0x000B000A; the count includes both ends, and equal bounds give a count
	// of 1, which still marks the frame as random.
	return low | (high - low + 1) << SwitchRandomShift;
}

// The part of the side that carries a switch, in the order top, bottom,
// middle, and the state it starts.
ESwitchWallPart FindSwitchPart(const FSide &side, int32_t &stateIndex)
{
	struct FPart
	{
		ESwitchWallPart Part;
		int FSide::*Texture;
	};
	static constexpr FPart parts[] = {
		{SWITCH_Top, &FSide::TopTexture}, {SWITCH_Bottom, &FSide::BottomTexture}, {SWITCH_Middle, &FSide::MidTexture}};
	// The first part whose texture has a state wins, so a side with switches on several parts
	// flips just one per press. With no match stateIndex is left at -1.
	for (const FPart &part : parts)
	{
		stateIndex = SwitchTable.Find(side.*part.Texture);
		if (stateIndex >= 0)
			return part.Part;
	}
	return SWITCH_None;
}

void SetPartTexture(FSide &side, ESwitchWallPart part, int16_t texture)
{
	switch (part)
	{
	case SWITCH_Top: side.TopTexture = texture; return;
	case SWITCH_Middle: side.MidTexture = texture; return;
	case SWITCH_Bottom: side.BottomTexture = texture; return;
	case SWITCH_None: return;
	}
}

// A state's own sound comes before the special; only a state with sound 0 lets the special choose
// between the exit click and the normal one.
uint16_t ClickOf(const FSwitchAnim &state, int32_t special)
{
	if (state.soundId != 0)
		return state.soundId;
	const bool exits = std::find(std::begin(ExitSpecials), std::end(ExitSpecials), special) != std::end(ExitSpecials);
	return uint16_t(S_SoundIdOf(exits ? ExitClick : NormalClick));
}

void PlayClick(const fixed_t *origin, uint16_t sound)
{
	S_SoundAtOrigin(origin, SwitchSoundFlags, sound, SwitchSoundVolume, ATTN_STATIC);
}

// The middle of the side's line; the map origin for a side without one.
void MiddleOfLine(const FSide &side, fixed_t (&origin)[3])
{
	origin[0] = origin[1] = origin[2] = 0;
	if (int32_t(side.LineIndex) >= Level.Lines.Size())
		return;
	const FLine &line = Level.Lines[side.LineIndex];
	// The sum is made in 64 bits and then cut to 32, since a vertex near the end of the range plus
	// half a delta can pass it, and signed 32-bit overflow is undefined. Only half the delta is
	// added, so the point lies midway between the line's ends.
	origin[0] = fixed_t(uint32_t(int64_t(line.StartVertex->X) + (line.Dx >> 1)));
	origin[1] = fixed_t(uint32_t(int64_t(line.StartVertex->Y) + (line.Dy >> 1)));
}

// Matches by side alone, not by wall part, which is what holds a side to one running button. The
// cast relies on the walker being limited to this class.
DActiveButton *RunningButtonOf(const FSide *side)
{
	FThinkerWalker walker(&DActiveButton::StaticClass, AllTickingStats);
	while (DThinker *thinker = walker.Next())
	{
		DActiveButton *button = static_cast<DActiveButton *>(thinker);
		if (button->side == side)
			return button;
	}
	return nullptr;
}

// Keeps a countdown within 1 to 32767. Without the upper bound a duration of 40000 would become
// -25536 in 16 bits and run out at once; a duration of 0 becomes one tic.
int16_t ButtonTics(int32_t tics)
{
	return int16_t(std::clamp(tics, 1, SwitchMaxTics));
}

// One SWITCHES record; false for the terminator.
bool ReadSwitchesRecord(const FBoundedReader &lump, size_t at)
{
	// The terminator is tested on all 16 bits and before the names are looked at, so the names of
	// a terminating record do not matter.
	const uint16_t gameLevel = lump.LE16At(at + SwitchesLevelOffset);
	if (gameLevel == 0)
		return false;
	// The buffers are zeroed and one byte longer than the field, so a name that fills all nine
	// bytes still ends in a null.
	char first[SwitchesNameSize + 1] = {};
	char second[SwitchesNameSize + 1] = {};
	memcpy(first, lump.Data() + at, SwitchesNameSize);
	memcpy(second, lump.Data() + at + SwitchesNameSize, SwitchesNameSize);
	if (W_CompareNoCase(first, second) == 0)
	{
		C_Print("Switch %s in SWITCHES has the same 'on' state\n", first);
		return true;
	}
	// The nibble rule only: unlike a block's, a record's 0xF0 names no game.
	if (!P_SwitchFilterPasses(uint8_t(gameLevel)))
		return true;
	const int16_t from = LookUpSwitchTexture(first);
	const int16_t to = LookUpSwitchTexture(second);
	// An unknown second texture would put -1 on the walls it is pressed on.
	if (from == -1 || to == -1)
		return true;
	// Each texture shows the other when pressed. Sound 0 leaves the click to ClickOf, which is how
	// exit lines get their own.
	AddPair(OneFrameState(from, to, 0), OneFrameState(to, from, 0));
	return true;
}
}  // namespace

// Replacing in place keeps the index, so a state already paired with that index now leads to the
// replacement. It also keeps fromTexture unique, which Find relies on; fromTexture must therefore
// be final before the state is added.
uint16_t FSwitchTable::Add(std::unique_ptr<FSwitchAnim> state)
{
	for (size_t i = SwitchAnims.size(); i-- > 0;)
	{
		if (SwitchAnims[i]->fromTexture == state->fromTexture)
		{
			SwitchAnims[i] = std::move(state);
			return uint16_t(i);
		}
	}
	SwitchAnims.push_back(std::move(state));
	return uint16_t(SwitchAnims.size() - 1);
}

void FSwitchTable::Seal()
{
	SwitchAnims.shrink_to_fit();
	// Sorting moves the owning pointers but not the states, so this list still translates an old
	// index into its state afterwards. Example: texture 30 at index 0 and texture 12 at index 1,
	// paired with each other. After the sort 12 is at 0 and 30 at 1; the state of 30 still says 1,
	// before[1] is the state of 12, found now at 0, so its otherIndex becomes 0.
	std::vector<FSwitchAnim *> before;
	before.reserve(SwitchAnims.size());
	for (const std::unique_ptr<FSwitchAnim> &state : SwitchAnims)
		before.push_back(state.get());
	std::stable_sort(SwitchAnims.begin(), SwitchAnims.end(),
		[](const std::unique_ptr<FSwitchAnim> &a, const std::unique_ptr<FSwitchAnim> &b) {
			return a->fromTexture < b->fromTexture;
		});
	for (size_t i = SwitchAnims.size(); i-- > 0;)
	{
		FSwitchAnim &state = *SwitchAnims[i];
		if (state.otherIndex == SwitchNoPair || state.otherIndex >= before.size())
			continue;
		const FSwitchAnim *paired = before[state.otherIndex];
		for (size_t j = SwitchAnims.size(); j-- > 0;)
		{
			if (SwitchAnims[j].get() == paired)
			{
				state.otherIndex = uint16_t(j);
				break;
			}
		}
	}
	Sealed = true;
}

int32_t FSwitchTable::Find(int textureId) const
{
	// The order the search needs comes with the seal.
	if (!Sealed)
		return -1;
	// The same cut as when the table was filled, so ids above 32767 still match: 40000 becomes
	// -25536 on both sides and sorts before the positive ones.
	const int16_t key = int16_t(uint16_t(uint32_t(textureId)));
	const auto at = std::lower_bound(SwitchAnims.begin(), SwitchAnims.end(), key,
		[](const std::unique_ptr<FSwitchAnim> &state, int16_t value) { return state->fromTexture < value; });
	if (at == SwitchAnims.end() || (*at)->fromTexture != key)
		return -1;
	return int32_t(at - SwitchAnims.begin());
}

void FSwitchTable::Reset()
{
	SwitchAnims.clear();
	SwitchAnims.shrink_to_fit();
	Sealed = false;
}

// The frame must be below the state's frame count. For 0x000B000A the range is 11 and the result
// 10 plus a remainder of 0 to 10, so 10 to 20 tics.
int32_t P_SwitchFrameDuration(const FSwitchAnim &state, size_t frame)
{
	const uint32_t time = state.frameTimes[frame];
	const uint32_t range = time >> SwitchRandomShift;
	if (range == 0)
		return int32_t(time);
	// Two separate statements fix which draw becomes the low byte; within one expression the order
	// of the calls would be unspecified and the same random stream could give different durations.
	// Fixed durations return earlier and draw nothing.
	const uint32_t low = AnimSwitchRandom.NextByte();
	const uint32_t high = AnimSwitchRandom.NextByte();
	return int32_t((time & 0xFFFF) + (low | high << 8) % range);
}

// With a game byte of 0x23 a filter of 0x21 passes, as the high nibbles agree and 3 reaches 1;
// 0x24 fails on the level and 0x31 on the game.
bool P_SwitchFilterPasses(uint8_t filter)
{
	const uint8_t game = uint8_t(GameProfile.TextureSet);
	return (filter >> 4) == (game >> 4) && (game & 15) >= (filter & 15);
}

std::unique_ptr<FSwitchAnim> P_ParseSwitchState(FScriptScanner &sc, bool ignoreBadTextures)
{
	auto state = std::make_unique<FSwitchAnim>();
	bool bad = false;
	while (sc.SC_NextString())
	{
		if (sc.SC_TokenIs("sound"))
		{
			sc.SC_RequireString();
			if (state->soundId != 0)
				sc.SC_RaiseScriptError("Switch state already has a sound");
			state->soundId = uint16_t(S_SoundIdOf(sc.TokenText));
			continue;
		}
		if (!sc.SC_TokenIs("pic"))
		{
			// The word belongs to the enclosing block, such as the other state or the next
			// definition, so it goes back for the caller to read.
			sc.SC_PushBack();
			break;
		}
		if (state->frameTextures.size() == SwitchMaxFrames)
			sc.SC_RaiseScriptError("Switch has too many frames");
		sc.SC_RequireString();
		// The texture is looked up before ParseFrameTime, which reads further tokens from the same
		// scanner.
		const int16_t texture = LookUpSwitchTexture(sc.TokenText);
		// A bad frame is only noted here and parsing goes on, so the scanner ends up behind the
		// whole state even when the result is null.
		if (texture == -1 && !ignoreBadTextures)
			bad = true;
		state->frameTimes.push_back(ParseFrameTime(sc));
		state->frameTextures.push_back(texture);
	}
	if (state->frameTextures.empty())
		sc.SC_RaiseScriptError("Switch state needs at least one frame");
	if (bad)
		return nullptr;
	return state;
}

void P_ParseSwitchDef(FScriptScanner &sc)
{
	if (SwitchTable.Sealed)
		SwitchTable.Reset();
	const uint8_t filter = FilterOfGame(sc);
	sc.SC_RequireString();
	// Copied, because the tokens that follow replace the scanner's text and the name is needed
	// again for the error below.
	const std::string name = sc.TokenText;
	const int16_t texture = LookUpSwitchTexture(name.c_str());
	std::unique_ptr<FSwitchAnim> on, off;
	bool seenOn = false, seenOff = false, quest = false;
	while (sc.SC_NextString())
	{
		if (sc.SC_TokenIs("quest"))
		{
			quest = true;
			continue;
		}
		if (sc.SC_TokenIs("on") || sc.SC_TokenIs("off"))
		{
			const bool isOn = sc.SC_TokenIs("on");
			bool &seen = isOn ? seenOn : seenOff;
			if (seen)
				sc.SC_RaiseScriptError(isOn ? "Switch already has an on state" : "Switch already has an off state");
			seen = true;
			(isOn ? on : off) = P_ParseSwitchState(sc, texture == -1);
			continue;
		}
		sc.SC_PushBack();
		break;
	}
	// The texture and the game filter are judged only after the whole block has been read, so a
	// dropped switch leaves the scanner at the next definition.
	if (texture == -1 || on == nullptr)
		return;
	if (filter != SwitchAnyGame && !P_SwitchFilterPasses(filter))
		return;
	// A missing off state, or one refused for an unknown texture, becomes a single frame that
	// restores the original texture with the on state's sound.
	if (off == nullptr)
		off = OneFrameState(0, texture, on->soundId);
	on->fromTexture = texture;
	// The off state starts from what the on state leaves on the wall. If texture 5 shows 6 and
	// then 7, the on state is keyed 5 and the off state 7. Were the two keys equal, the second Add
	// would replace the first state, hence the check that follows.
	off->fromTexture = on->frameTextures.back();
	if (off->fromTexture == on->fromTexture)
		sc.SC_RaiseScriptError("The on state for switch %s must end with a texture other than %s", name.c_str(),
			name.c_str());
	on->questFlag = off->questFlag = quest ? 1 : 0;
	AddPair(std::move(on), std::move(off));
}

void P_LoadSwitchTable()
{
	// A table already sealed saw no new switch block since: start afresh.
	if (SwitchTable.Sealed)
		SwitchTable.Reset();
	const int lump = W_FindLumpNum("SWITCHES");
	const int32_t length = lump >= 0 ? W_LumpLength(lump) : 0;
	if (length > 0)
	{
		std::vector<uint8_t> bytes(static_cast<size_t>(length));
		W_ReadLump(lump, bytes.data());
		const FBoundedReader reader(bytes.data(), bytes.size());
		size_t at = 0;
		bool ended = false;
		for (; reader.Has(at, SwitchesRecordSize); at += SwitchesRecordSize)
		{
			if (!ReadSwitchesRecord(reader, at))
			{
				ended = true;
				break;
			}
		}
		// A lump of 45 bytes without a terminator holds records at 0 and 20 and leaves 5 bytes to
		// report. After a terminator, whatever follows is ignored without a message.
		if (!ended && at < bytes.size())
			C_DebugPrint("SWITCHES ends with a partial record of %u bytes\n", unsigned(bytes.size() - at));
	}
	// Runs even when the lump is missing or empty, since the states from the switch blocks cannot
	// be found before the seal.
	SwitchTable.Seal();
}

bool P_FlipSwitchTexture(FSide *side, bool useAgain, int32_t special, bool *questOut)
{
	if (questOut != nullptr)
		*questOut = false;
	if (side == nullptr)
		return false;
	int32_t index = -1;
	// The state must be found before the wall is changed, because the texture now on the wall is
	// what selects it.
	const ESwitchWallPart part = FindSwitchPart(*side, index);
	if (part == SWITCH_None)
		return false;
	const FSwitchAnim &state = *SwitchTable.SwitchAnims[size_t(index)];
	const uint16_t sound = ClickOf(state, special);
	fixed_t origin[3];
	MiddleOfLine(*side, origin);
	SetPartTexture(*side, part, state.frameTextures[0]);
	if (questOut != nullptr)
		*questOut = state.questFlag != 0;
	// A single frame that is not to return is finished already, so it needs a click but no
	// thinker.
	if (!useAgain && state.FrameCount() < 2)
	{
		PlayClick(origin, sound);
		return true;
	}
	if (DActiveButton *running = RunningButtonOf(side); running != nullptr)
	{
		// A second press on a busy side makes the running button move on at its next tic instead
		// of adding another that would write to the same wall. It plays no click here.
		running->ticsLeft = 1;
		return true;
	}
	DActiveButton *button = new DActiveButton;
	button->side = side;
	button->wallPart = part;
	button->animIndex = uint16_t(index);
	button->frameIndex = 0;
	button->returning = useAgain;
	std::copy(std::begin(origin), std::end(origin), button->origin);
	// A lone frame here always belongs to a returning switch and is held for 35 tics; otherwise
	// the first frame's own duration counts.
	button->ticsLeft = state.FrameCount() == 1 ? SwitchReturnTics : ButtonTics(P_SwitchFrameDuration(state, 0));
	PlayClick(button->origin, sound);
	return true;
}

void DActiveButton::Tick()
{
	if (ticsLeft > 0)
		--ticsLeft;
	if (ticsLeft > 0)
		return;
	const std::vector<std::unique_ptr<FSwitchAnim>> &anims = SwitchTable.SwitchAnims;
	// Also catches SwitchNoPair, as 0xFFFF lies beyond any table index in use.
	if (animIndex >= anims.size())
	{
		Destroy();
		return;
	}
	const FSwitchAnim *state = anims[animIndex].get();
	// The frame just timed was the last, so the button goes over to the paired state. For a
	// returning one-frame switch: after 35 tics frame 0 is the last, the pair takes over, its
	// frame 0 is shown and the button ends.
	if (frameIndex + 1 >= state->FrameCount())
	{
		animIndex = state->otherIndex;
		if (animIndex >= anims.size())
		{
			Destroy();
			return;
		}
		state = anims[animIndex].get();
		// The increment below is cut to 16 bits and turns 0xFFFF into 0, so the paired state
		// begins at its first frame.
		frameIndex = 0xFFFF;
		PlayClick(origin, state->soundId != 0 ? state->soundId : uint16_t(S_SoundIdOf(NormalClick)));
		// Cleared so that the button ends on the paired state's last frame; left set, the switch
		// would turn back and forth without end.
		returning = false;
	}
	frameIndex = uint16_t(frameIndex + 1);
	bool done = false;
	if (frameIndex + 1 == state->FrameCount())
	{
		if (returning)
			ticsLeft = SwitchReturnTics;
		else
			done = true;
	}
	else
		ticsLeft = ButtonTics(P_SwitchFrameDuration(*state, frameIndex));
	// The final texture is written before Destroy, so the wall keeps the end look. A button
	// without a side still counts through its frames but changes no wall.
	if (side != nullptr)
		SetPartTexture(*side, wallPart, state->frameTextures[frameIndex]);
	if (done)
		Destroy();
}

void DActiveButton::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	// The side is stored as its index in the level, with -1 for none. The calls below fix the
	// order of the fields for saving and loading alike, so reordering them changes the savegame
	// format.
	int32_t sideIndex = side != nullptr ? int32_t(side - Level.Sides.data()) : -1;
	uint8_t part = uint8_t(wallPart);
	uint8_t back = returning ? 1 : 0;
	arc.SerializeInt32(sideIndex).SerializeByte(part);
	arc.SerializeInt16(animIndex).SerializeInt16(frameIndex).SerializeInt16(ticsLeft);
	arc.SerializeByte(back).SerializeInt32(origin[0]).SerializeInt32(origin[1]);
	if (!arc.IsLoading())
		return;
	if (part > SWITCH_None)
		I_RaiseError("Savegame: ActiveButton with wall part %u\n", unsigned(part));
	if (sideIndex == -1 ? part != SWITCH_None : (sideIndex < 0 || sideIndex >= Level.Sides.Size()))
		I_RaiseError("Savegame: ActiveButton with side %d, the level has %u\n", int(sideIndex),
			unsigned(Level.Sides.Size()));
	const std::vector<std::unique_ptr<FSwitchAnim>> &anims = SwitchTable.SwitchAnims;
	// The state index is checked before the frame index, since the frame check reads that state.
	if (animIndex >= anims.size())
		I_RaiseError("Savegame: ActiveButton with switch state %u, the table has %u\n", unsigned(animIndex),
			unsigned(anims.size()));
	if (frameIndex >= anims[animIndex]->FrameCount())
		I_RaiseError("Savegame: ActiveButton with frame %u, its state has %u\n", unsigned(frameIndex),
			unsigned(anims[animIndex]->FrameCount()));
	side = sideIndex >= 0 ? &Level.Sides[size_t(sideIndex)] : nullptr;
	wallPart = ESwitchWallPart(part);
	returning = back != 0;
	origin[2] = 0;
	// A count that ran out already moves on at the next tic.
	if (ticsLeft < 1)
		ticsLeft = 1;
}
