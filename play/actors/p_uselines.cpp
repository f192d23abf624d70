// The use and puzzle searches. Each runs one intercept traversal and keeps
// what it learns in a search record of its own. Anything run on the way (a
// special, a conversation, a script) may destroy the user, so the search
// looks at the user after each and ends when it is gone.
#include "play/actors/p_uselines.h"

#include "core/m_fixed.h"
#include "game/d_gameflags.h"
#include "game/g_level.h"
#include "games/vendil/p_conversation.h"
#include "maps/r_defs.h"
#include "objects/a_sectoraction.h"
#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "render/r_main.h"
#include "scripting/p_script.h"
#include "sound/s_sound.h"

namespace
{
using MoveShared::Has4;
using MoveShared::Has5;
using MoveShared::IsDestroyed;

constexpr uint32_t CompatUseBlocking = 0x100;
// Lines further than half the reach only let the use through their opening.
constexpr fixed_t HalfSearch = 0x8000;
constexpr int UseFailChannel = 2;
constexpr const char *UseFailSound = "*usefail";
constexpr uint32_t WallBlockingFlags = LF_Blocking | LF_BlockPlayers | LF_BlockEverything;

// The product is formed in 64 bits and the sum is cut to 32, so an end beyond the coordinate range
// wraps instead of overflowing a signed value. A distance of 128 units with a unit of half
// FRACUNIT moves the coordinate 64 units.
fixed_t Ahead(fixed_t from, int64_t distance, fixed_t unit)
{
	return fixed_t(uint32_t(int64_t(from) + ((distance * unit) >> FRACBITS)));
}

struct FSearchEnd
{
	fixed_t X, Y;
};

FSearchEnd SearchEnd(const AActor *user, fixed_t range)
{
	// The cosine is read as the sine a quarter circle further on, so the table has to reach past
	// the full circle by that much. At angle 0 X reads the entry at FineAngles / 4 and takes the
	// whole range.
	const uint32_t fine = user->Angle >> AngleToFineShift;
	return {Ahead(user->X, range, FineSineTable[fine + FineAngles / 4]), Ahead(user->Y, range, FineSineTable[fine])};
}

// The opening of the line where the current traversal crosses it.
void OpenAtCrossing(const FLine *line, fixed_t fraction)
{
	P_ComputeLineOpening(line, fixed_t(uint32_t(int64_t(Trace.X) + FixedMul(fraction, Trace.Dx))),
		fixed_t(uint32_t(int64_t(Trace.Y) + FixedMul(fraction, Trace.Dy))));
}

// Leaves the opening in the shared Opening values, which the next call overwrites. An opening of
// zero or negative height counts as closed.
bool OpenAt(const FIntercept &in)
{
	OpenAtCrossing(in.target.line, in.fraction);
	return OpeningRange > 0;
}

// Whether the sector's actions acted on the events.
bool TriggerSectorAction(FSector *sector, AActor *user, uint32_t events)
{
	if (sector == nullptr || sector->ActionChain == nullptr)
		return false;
	return sector->ActionChain->TriggerAction(user, events);
}

ELineActivation StoredActivation(const FLine *line)
{
	return ELineActivation((line->Flags & LF_ActivationMask) >> LF_ActivationShift);
}

bool UseFailCanPlay(const AActor *user)
{
	return user->playerrecord != nullptr;
}

void PlayUseFail(AActor *user)
{
	S_PlayNamed(user, UseFailChannel, UseFailSound, 1.0f, ATTN_IDLE);
}

// The living, not-fighting test comes on top of having a dialogue, so a speaker who is dead or in
// combat lets the use pass on to what lies behind him.
bool CanTalk(const AActor *thing)
{
	return thing->health > 0 && !Has4(thing, AActor::MF4_INCOMBAT) && thing->dialoguenode != nullptr;
}

// One use press. The callbacks return true to let the trace go on and false to end it there.
// UseThroughOpen outlives the trace because P_UseLines picks its sector events by it once Run has
// returned.
class FUseSearch
{
public:
	explicit FUseSearch(AActor *user) : User(user) {}

	// Whether the use ended on the way.
	bool Run()
	{
		const FSearchEnd end = SearchEnd(User, UseRange);
		return !P_TraceIntercepts(User->X, User->Y, end.X, end.Y, PT_AddLines | PT_AddThings,
			[this](const FIntercept &in) { return in.isLine ? OnLine(in) : OnThing(in.target.thing); });
	}

	bool ThroughOpen() const { return UseThroughOpen; }

private:
	bool OnThing(AActor *thing)
	{
		// The trace starts at the user's own position, so his body can turn up among the
		// intercepts and must not stop it.
		if (thing == User)
			return true;
		if (Has5(thing, AActor::MF5_USESPECIAL) || thing->Special == PuzzleItemSpecial)
		{
			const int32_t *a = thing->args;
			const int32_t result =
				P_ExecuteLineSpecial(thing->Special, nullptr, User, false, a[0], a[1], a[2], a[3], a[4]);
			// A special that returns 0 did nothing, so the same thing may still be talked to
			// below.
			if (result != 0 || IsDestroyed(User))
				return false;
		}
		if (!CanTalk(thing))
			return true;
		P_EnterConversationState(thing, CONVERSATION_Greetings);
		// Entering the greeting state can destroy either side, and the dialogue needs both. The
		// use ends here even when no dialogue opens.
		if (!IsDestroyed(thing) && !IsDestroyed(User))
			P_OpenDialogue(thing, User, true, true);
		return false;
	}

	bool OnLine(const FIntercept &in)
	{
		FLine *line = in.target.line;
		// The fraction counts along the trace, so with a UseRange of 128 units this takes lines
		// beyond 64. Their specials are not run, and a closed one ends the use without the fail
		// sound.
		if (in.fraction > HalfSearch)
			return OpenAt(in);
		const ELineActivation stored = StoredActivation(line);
		const bool useLine = line->Special != 0 && (stored == ACT_Use || stored == ACT_UsePass);
		const int side = P_LineSideOfPoint(User->X, User->Y, line);
		// Only the front side triggers. From the back a use line is treated below like a line
		// without a matching activation. After a trigger the use carries on only for ACT_UsePass.
		if (useLine && side == 0)
		{
			P_TriggerLineSpecial(line, User, 0, ACT_Use);
			return stored == ACT_UsePass && !IsDestroyed(User);
		}
		const bool open = (line->Flags & LF_BlockEverything) == 0 && OpenAt(in);
		// An open line with a special that was not triggered, by its activation or its side, is
		// still passed unless the compatibility bit makes it stop the use like a wall.
		if (open && (line->Special == 0 || (EffectiveCompatFlags & CompatUseBlocking) == 0))
		{
			UseThroughOpen = true;
			return true;
		}
		// From here the line has stopped the use. The sector the user stands in is asked first,
		// then the one on his side of the line, and whichever acts keeps the fail sound from
		// playing.
		if (TriggerSectorAction(User->cursector, User, SECSPAC_Use) || IsDestroyed(User))
			return false;
		// A one-sided line has nothing behind it to trigger.
		FSector *userSide = side == 0 ? line->FrontSector : line->BackSector;
		if (TriggerSectorAction(userSide, User, SECSPAC_UseWall) || IsDestroyed(User))
			return false;
		if (UseFailCanPlay(User))
			PlayUseFail(User);
		return false;
	}

	AActor *const User;
	bool UseThroughOpen = false;
};

// The second look, for a wall the user could not walk through: a line with
// a special is passed, since the first search already had its chance.
bool BlockedByWall(AActor *user)
{
	const FSearchEnd end = SearchEnd(user, UseRange);
	// Held in 64 bits so that adding the step or body height below cannot overflow.
	const int64_t feet = user->Z;
	return !P_TraceIntercepts(user->X, user->Y, end.X, end.Y, PT_AddLines, [user, feet](const FIntercept &in) {
		const FLine *line = in.target.line;
		if (line->Special != 0)
			return true;
		if ((line->Flags & WallBlockingFlags) != 0)
			return false;
		OpenAtCrossing(line, in.fraction);
		// The user must fit as he stands. With the feet at 0, a step of 24 units and a height of
		// 56, a bottom at 24 passes and one at 25 blocks, and the top must be at 56 or above.
		return OpeningRange > 0 && OpeningBottom <= feet + user->maxstepheight &&
		       OpeningTop >= feet + user->height;
	});
}

class FPuzzleSearch
{
public:
	FPuzzleSearch(AActor *user, int32_t item) : User(user), ItemNumber(item) {}

	bool Run()
	{
		const FSearchEnd end = SearchEnd(User, PuzzleRange);
		P_TraceIntercepts(User->X, User->Y, end.X, end.Y, PT_AddLines | PT_AddThings,
			[this](const FIntercept &in) { return in.isLine ? OnLine(in) : OnThing(in.target.thing); });
		return Result;
	}

private:
	bool OnLine(const FIntercept &in)
	{
		FLine *line = in.target.line;
		// Ordinary lines only matter as obstacles: a closed one hides any puzzle behind it.
		if (line->Special != PuzzleItemSpecial)
			return OpenAt(in);
		// A puzzle line ends the search even when the item is wrong or the user is behind it, and
		// the result then stays false. A thing with the wrong item is passed instead.
		if (P_LineSideOfPoint(User->X, User->Y, line) == 0 && line->Args[0] == ItemNumber)
		{
			const int32_t *a = line->Args;
			P_StartScript(User, line, a[1], LevelState.MapName, false, a[2], a[3], a[4], true, false, false);
			// Clearing the special makes the puzzle work once; a later search sees an ordinary
			// line.
			line->Special = 0;
			Result = true;
		}
		return false;
	}

	bool OnThing(AActor *thing)
	{
		if (thing->Special != PuzzleItemSpecial || thing->args[0] != ItemNumber)
			return true;
		const int32_t *a = thing->args;
		P_StartScript(User, nullptr, a[1], LevelState.MapName, false, a[2], a[3], a[4], true, false, false);
		thing->Special = 0;
		Result = true;
		return false;
	}

	AActor *const User;
	const int32_t ItemNumber;
	bool Result = false;
};
}  // namespace

void P_UseLines(FPlayer *player)
{
	if (player == nullptr || player->body == nullptr)
		return;
	AActor *user = player->body;
	FUseSearch search(user);
	// True means something on the way took or stopped the use, so neither the sector events nor
	// the wall check below may follow.
	if (search.Run() || IsDestroyed(user))
		return;
	// SECSPAC_UseWall is added only when an open line in the near half of the reach was crossed.
	const uint32_t events = search.ThroughOpen() ? SECSPAC_Use | SECSPAC_UseWall : SECSPAC_Use;
	if (TriggerSectorAction(user->cursector, user, events) || IsDestroyed(user))
		return;
	if (BlockedByWall(user))
		PlayUseFail(user);
}

bool P_TracePuzzleUse(AActor *user, int32_t itemNumber)
{
	if (user == nullptr)
		return false;
	return FPuzzleSearch(user, itemNumber).Run();
}
