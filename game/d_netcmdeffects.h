// The effects of the net commands, as the executor sees them.
#pragma once

#include <cstdint>

class FBaseCVar;
struct FByteReader;

using FNetCommandEffect = void (*)(FByteReader &payload, int player);

// The effect of a command id; null for ids the executor does not know.
FNetCommandEffect D_NetCommandEffect(uint8_t id);

// The variable a server-info payload names, or null; the cursor moves past
// the name.
FBaseCVar *D_ServerInfoVariable(FByteReader &payload);
