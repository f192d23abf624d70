// Line specials by name: the fixed table that maps a special's name to its
// number and to the number of arguments it accepts.
#pragma once

#include <cstdint>
#include <span>

struct FLineSpecialName
{
	const char *Name;  // lower case
	uint8_t Number;
	uint8_t MinArgs;
	uint8_t MaxArgs;  // 0: the same as MinArgs

	// The most arguments a call may give.
	int32_t EffectiveMaxArgs() const { return MaxArgs > MinArgs ? MaxArgs : MinArgs; }
};

// Every named special, in special-number order.
std::span<const FLineSpecialName> LineSpecialNames();


// The special's number for a lower-case name, 0 when none has that name.
int32_t LineSpecialByName(const char *name);
// The number with the minimum and effective maximum argument counts; 0 and
// both counts 0 when none has that name.
int32_t LineSpecialArgsByName(const char *name, int32_t *minArgs, int32_t *maxArgs);
// The table entry of a lower-case name, or null.
const FLineSpecialName *LineSpecialEntryByName(const char *name);
