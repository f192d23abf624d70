// How a game's family file declares its native actor classes: the class
// itself (NATIVE_CLASS), its state table written line by line as the game's
// listings read (NativeListing, built at compile time into a writable state
// array), its actor information, and the registration objects that enter the
// record, a speed setter and a game-set function into start-up's lists.
//
// A family file reads, in order:
//
//   FRandomStream ImpRandom("ImpAttack");        // its named streams
//   NATIVE_CLASS(ADemonImp, 'A', AActor)          // beside DECLARE_OBJECT_CLASS
//   constexpr auto ImpListing = NativeListing(
//       NativeLine("Spawn", 0, {{"TROO", 'A', 10, false, A_Look}, {"TROO", 'B', 10, false, A_Look}}, Loop()),
//       NativeLine("See", 2, {{"TROO", 'C', 3, false, A_Chase}}, Then("Spawn")));
//   constinit FNativeStates<ImpListing.NumStates> ImpStates = BuildNativeStates(ImpListing, &ImpStates);
//   void SetImpDefaults() { SetDefaultInt(DP_SeeState, ImpListing.IndexOf("See")); ... }
//   constinit FActorClassInfo ImpInfo = NativeActorInfo(ADemonImp::StaticClass, &ImpStates,
//                                                       GAMEFILTER_Tesk, 5, 3001, SetImpDefaults);
//   FNativeActorEntry ImpEntry(ImpInfo);
//
// Everything a listing says is checked while it compiles: each line's first
// index, each continuation's target inside the table, durations, frame
// letters, and that a state lasting more than 254 tics carries no x offset
// (its high duration byte takes that place). CheckNativeListing names the
// first fault, for the tests; the builder refuses to compile with it.
//
// The records are constant-initialised and the registration objects link
// into lists whose heads are constant too, so the order files initialise in
// does not matter; each object leaves its list again when it is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/objectclass.h"
#include "play/actors/actor.h"

// DEFINE_OBJECT_CLASS with the class's type letter and parent stated, as the
// game's class tables give them: 'A' for actor classes, 'D' for the others.
#define NATIVE_CLASS(cls, letter, parent, ...)                                                       \
	static_assert(#cls[0] == (letter), #cls " does not begin with its type letter");                   \
	static_assert((letter) == 'A' || (letter) == 'D', #cls ": the type letter is A or D");             \
	static_assert(((letter) == 'A') == std::is_base_of_v<AActor, cls>,                                 \
	              #cls ": actor classes and only they take the letter A");                             \
	static_assert(std::is_same_v<cls::Super, parent>, #cls " is declared with another parent");        \
	DEFINE_OBJECT_CLASS(cls __VA_OPT__(, ) __VA_ARGS__)

// How a line of a listing goes on after its last state.
enum class ENativeFlow : uint8_t
{
	Label,  // then Label: that label's first state
	Index,  // then [n]: state n of the same table
	Loop,   // back to the line's first state
	Stop,   // the actor is removed when the last state ends
	Stays,  // the last state lasts forever and has no next state
};

struct FNativeFlow
{
	ENativeFlow Kind;
	const char *Label;
	int32_t Index;
};

constexpr FNativeFlow Then(const char *label)
{
	return {ENativeFlow::Label, label, 0};
}
constexpr FNativeFlow Then(int32_t index)
{
	return {ENativeFlow::Index, nullptr, index};
}
constexpr FNativeFlow Loop()
{
	return {ENativeFlow::Loop, nullptr, 0};
}
constexpr FNativeFlow Stop()
{
	return {ENativeFlow::Stop, nullptr, 0};
}
constexpr FNativeFlow Stays()
{
	return {ENativeFlow::Stays, nullptr, 0};
}

// One state as a listing writes it: sprite, frame letter, duration (-1
// forever), bright, action; weapon states may add sprite offsets.
struct FNativeFrame
{
	constexpr FNativeFrame() : FNativeFrame("TNT1", 'A', -1) {}
	constexpr FNativeFrame(const char (&sprite)[5], char letter, int32_t tics, bool bright = false,
	                       FActionFunction action = nullptr)
		: Sprite(PackSpriteName(sprite)), Letter(letter), Tics(tics), Bright(bright), Action(action)
	{
	}
	// The same state drawn x, y pixels off the weapon's place.
	constexpr FNativeFrame Offset(int32_t x, int32_t y) const
	{
		FNativeFrame moved = *this;
		moved.OffsetX = x;
		moved.OffsetY = y;
		moved.HasOffset = true;
		return moved;
	}

	uint32_t Sprite;
	char Letter;
	int32_t Tics;
	bool Bright;
	FActionFunction Action;
	int32_t OffsetX = 0;
	int32_t OffsetY = 0;
	bool HasOffset = false;
};

// One line of a listing: its label (empty for a run only reached by index),
// the index its first state must have, its states and its continuation.
template <size_t Count>
struct FNativeLine
{
	static constexpr size_t NumFrames = Count;
	const char *Label;
	int32_t First;
	FNativeFrame Frames[Count];
	FNativeFlow Flow;
};

template <size_t Count>
constexpr FNativeLine<Count> NativeLine(const char *label, int32_t first, const FNativeFrame (&frames)[Count],
                                        FNativeFlow flow)
{
	FNativeLine<Count> line{label, first, {}, flow};
	for (size_t i = 0; i < Count; ++i)
		line.Frames[i] = frames[i];
	return line;
}

// The first fault of a listing, None for a sound one.
enum class ENativeListingFault : uint8_t
{
	None,
	LineOutOfPlace,     // a line's stated first index is not where it starts
	DuplicateLabel,     // two lines carry the same label
	UnknownLabel,       // then Label names no line of the table
	OutsideTable,       // then [n] lies outside the table
	BadDuration,        // below -1 or above MaxStateTics
	BadFrame,           // a frame letter outside A..'A'+63
	BadOffset,          // an offset outside a byte
	OffsetOnLongState,  // an x offset on a state longer than 254 tics
	StaysNotForever,    // a line that stays ends with a state that does not last forever
};

namespace NativeListingDetail
{
constexpr bool SameText(const char *a, const char *b)
{
	for (; *a != '\0' && *a == *b; ++a, ++b)
	{
	}
	return *a == *b;
}

constexpr bool HasLabel(const char *label)
{
	return label != nullptr && label[0] != '\0';
}

constexpr ENativeListingFault CheckFrame(const FNativeFrame &frame)
{
	if (frame.Tics < -1 || frame.Tics > MaxStateTics)
		return ENativeListingFault::BadDuration;
	if (frame.Letter < 'A' || int(frame.Letter) > 'A' + STATEF_FrameMask)
		return ENativeListingFault::BadFrame;
	if (!frame.HasOffset)
		return ENativeListingFault::None;
	if (frame.OffsetX < INT8_MIN || frame.OffsetX > INT8_MAX || frame.OffsetY < 0 || frame.OffsetY > UINT8_MAX)
		return ENativeListingFault::BadOffset;
	if (frame.Tics > MaxShortStateTics && frame.OffsetX != 0)
		return ENativeListingFault::OffsetOnLongState;
	return ENativeListingFault::None;
}

// Called only for a refused listing: a call of a function that is not
// constexpr ends the compile-time build, and its name says why.
void NativeListingRefused_LineOutOfPlace();
void NativeListingRefused_DuplicateLabel();
void NativeListingRefused_UnknownLabel();
void NativeListingRefused_ContinuationOutsideTable();
void NativeListingRefused_BadDuration();
void NativeListingRefused_BadFrameLetter();
void NativeListingRefused_BadOffset();
void NativeListingRefused_OffsetOnLongState();
void NativeListingRefused_StaysNotForever();
void NativeListingRefused_UnknownLabelAsked();

constexpr void Refuse(ENativeListingFault fault)
{
	switch (fault)
	{
	case ENativeListingFault::None: return;
	case ENativeListingFault::LineOutOfPlace: NativeListingRefused_LineOutOfPlace(); return;
	case ENativeListingFault::DuplicateLabel: NativeListingRefused_DuplicateLabel(); return;
	case ENativeListingFault::UnknownLabel: NativeListingRefused_UnknownLabel(); return;
	case ENativeListingFault::OutsideTable: NativeListingRefused_ContinuationOutsideTable(); return;
	case ENativeListingFault::BadDuration: NativeListingRefused_BadDuration(); return;
	case ENativeListingFault::BadFrame: NativeListingRefused_BadFrameLetter(); return;
	case ENativeListingFault::BadOffset: NativeListingRefused_BadOffset(); return;
	case ENativeListingFault::OffsetOnLongState: NativeListingRefused_OffsetOnLongState(); return;
	case ENativeListingFault::StaysNotForever: NativeListingRefused_StaysNotForever(); return;
	}
}
}  // namespace NativeListingDetail

// A listing flattened: every state with the index of its next state (-1
// none) and every labelled line's first index.
template <size_t Count, size_t Lines>
struct FNativeListing
{
	static constexpr int32_t NumStates = int32_t(Count);

	FNativeFrame Frames[Count];
	int32_t Next[Count];
	const char *Labels[Lines];
	int32_t LabelFirst[Lines];
	ENativeListingFault Fault;

	// The first index of the line with that label; a label the listing
	// lacks does not compile.
	consteval int32_t IndexOf(const char *label) const
	{
		for (size_t i = 0; i < Lines; ++i)
			if (NativeListingDetail::HasLabel(Labels[i]) && NativeListingDetail::SameText(Labels[i], label))
				return LabelFirst[i];
		NativeListingDetail::NativeListingRefused_UnknownLabelAsked();
		return -1;
	}
};

namespace NativeListingDetail
{
template <size_t Count, size_t Lines>
constexpr int32_t FindLabel(const FNativeListing<Count, Lines> &listing, const char *label)
{
	for (size_t i = 0; i < Lines; ++i)
		if (HasLabel(listing.Labels[i]) && SameText(listing.Labels[i], label))
			return listing.LabelFirst[i];
	return -1;
}

// Places one line's states, noting the first fault met.
template <size_t Count, size_t Lines, size_t N>
constexpr void PlaceLine(FNativeListing<Count, Lines> &listing, size_t &at, size_t lineIndex,
                         const FNativeLine<N> &line)
{
	auto note = [&listing](ENativeListingFault fault) {
		if (listing.Fault == ENativeListingFault::None)
			listing.Fault = fault;
	};
	if (line.First != int32_t(at))
		note(ENativeListingFault::LineOutOfPlace);
	for (size_t i = 0; i < lineIndex; ++i)
		if (HasLabel(line.Label) && HasLabel(listing.Labels[i]) && SameText(listing.Labels[i], line.Label))
			note(ENativeListingFault::DuplicateLabel);
	listing.Labels[lineIndex] = line.Label;
	listing.LabelFirst[lineIndex] = int32_t(at);
	const size_t first = at;
	for (size_t i = 0; i < N; ++i, ++at)
	{
		note(CheckFrame(line.Frames[i]));
		listing.Frames[at] = line.Frames[i];
		listing.Next[at] = i + 1 < N ? int32_t(at + 1) : -1;
	}
	const size_t last = at - 1;
	switch (line.Flow.Kind)
	{
	case ENativeFlow::Label: break;  // resolved once every label is known
	case ENativeFlow::Index:
		if (line.Flow.Index < 0 || line.Flow.Index >= int32_t(Count))
			note(ENativeListingFault::OutsideTable);
		listing.Next[last] = line.Flow.Index;
		break;
	case ENativeFlow::Loop: listing.Next[last] = int32_t(first); break;
	case ENativeFlow::Stop: break;
	case ENativeFlow::Stays:
		if (line.Frames[N - 1].Tics != -1)
			note(ENativeListingFault::StaysNotForever);
		break;
	}
}

// Points a line's last state at the label it continues with, once every
// line's label is known.
template <size_t Count, size_t Lines, size_t N>
constexpr void ResolveLabelFlow(FNativeListing<Count, Lines> &listing, size_t &at, const FNativeLine<N> &line)
{
	at += N;
	if (line.Flow.Kind != ENativeFlow::Label)
		return;
	const int32_t target = FindLabel(listing, line.Flow.Label);
	if (target < 0 && listing.Fault == ENativeListingFault::None)
		listing.Fault = ENativeListingFault::UnknownLabel;
	listing.Next[at - 1] = target;
}
}  // namespace NativeListingDetail

// The listing of the lines given, in order, with its first fault noted.
template <size_t... N>
constexpr FNativeListing<(N + ... + 0), sizeof...(N)> CheckedNativeListing(const FNativeLine<N> &...lines)
{
	constexpr size_t Count = (N + ... + 0);
	FNativeListing<Count, sizeof...(N)> listing{};
	listing.Fault = ENativeListingFault::None;
	size_t at = 0;
	size_t lineIndex = 0;
	(NativeListingDetail::PlaceLine(listing, at, lineIndex++, lines), ...);
	at = 0;
	(NativeListingDetail::ResolveLabelFlow(listing, at, lines), ...);
	return listing;
}

// The first fault of the lines as a listing (None when they would build).
template <size_t... N>
constexpr ENativeListingFault CheckNativeListing(const FNativeLine<N> &...lines)
{
	return CheckedNativeListing(lines...).Fault;
}

// The listing of the lines; a faulty listing does not compile.
template <size_t... N>
consteval FNativeListing<(N + ... + 0), sizeof...(N)> NativeListing(const FNativeLine<N> &...lines)
{
	auto listing = CheckedNativeListing(lines...);
	NativeListingDetail::Refuse(listing.Fault);
	return listing;
}

// The writable states of a listing: start-up rewrites each sprite name into
// its number in place.
template <size_t Count>
struct FNativeStates
{
	static constexpr int32_t NumStates = int32_t(Count);
	FActorState States[Count];
};

// The states of the listing, their next states pointing into *self (the
// object being initialised:
//   constinit FNativeStates<L.NumStates> X = BuildNativeStates(L, &X)).
template <size_t Count, size_t Lines>
consteval FNativeStates<Count> BuildNativeStates(const FNativeListing<Count, Lines> &listing,
                                                FNativeStates<Count> *self)
{
	NativeListingDetail::Refuse(listing.Fault);
	FNativeStates<Count> built{};
	for (size_t i = 0; i < Count; ++i)
	{
		const FNativeFrame &frame = listing.Frames[i];
		FActorState &state = built.States[i];
		state.Sprite = frame.Sprite;
		state.Frame = uint8_t((frame.Letter - 'A') | (frame.Bright ? STATEF_Bright : 0));
		if (frame.HasOffset)
		{
			state.Misc1 = uint8_t(int8_t(frame.OffsetX));
			state.Misc2 = uint8_t(frame.OffsetY);
		}
		state.SetTics(frame.Tics);
		state.Action = frame.Action;
		state.NextState = listing.Next[i] >= 0 ? &self->States[listing.Next[i]] : nullptr;
		state.ParameterIndex = 0;
	}
	return built;
}

// The actor information of a native class; states null for a class that
// uses its ancestors' states. An editor number of -1 is none, spawn id 0.
template <size_t Count>
constexpr FActorClassInfo NativeActorInfo(FObjectClass &type, FNativeStates<Count> *states, uint8_t gameFilter,
                                          uint8_t spawnId, int16_t editorNumber, void (*defaults)())
{
	return FActorClassInfo{&type, states->States, nullptr, nullptr, int32_t(Count), gameFilter, spawnId, editorNumber,
	                       nullptr, nullptr, nullptr, defaults};
}
constexpr FActorClassInfo NativeActorInfo(FObjectClass &type, std::nullptr_t, uint8_t gameFilter, uint8_t spawnId,
                                          int16_t editorNumber, void (*defaults)())
{
	return FActorClassInfo{&type, nullptr, nullptr, nullptr, 0, gameFilter, spawnId, editorNumber,
	                       nullptr, nullptr, nullptr, defaults};
}

// Registration objects, one per record or function, at namespace scope of
// the family file. The actor entry also unties its class from the record
// when it goes, so nothing reaches a record that is gone.
class FNativeActorEntry
{
public:
	explicit FNativeActorEntry(FActorClassInfo &info) : Entry(&info) {}
	~FNativeActorEntry()
	{
		if (Entry.Info->Class->ActorInfo == Entry.Info)
			Entry.Info->Class->ActorInfo = nullptr;
	}
	FNativeActorEntry(const FNativeActorEntry &) = delete;
	FNativeActorEntry &operator=(const FNativeActorEntry &) = delete;

private:
	FNativeActorClassInfo Entry;
};

// A projectile class's speed for the fast-monsters setting (1 fast).
using FNativeSpeedSetter = FSpeedSetFunction;
// What a speed setter does: the class's default speed (16.16), the fast one
// when monsters are fast. A class without its defaults yet is left alone.
DEFAULTS_ACCESS inline void SetNativeSpeed(FObjectClass &type, int32_t fast, fixed_t normal, fixed_t fastSpeed)
{
	if (type.Defaults == nullptr)
		return;
	reinterpret_cast<AActor *>(type.Defaults)->speed = fast == 1 ? fastSpeed : normal;
}
// A change of a class's defaults for the running game, once at start-up.
using FNativeGameSetter = FGameSetFunction;
