// The numbered default properties that write player-class fields: 20, 23,
// 24, 117..122, 124 and 125 (actordefs/defaults.h).
#pragma once

#include "actordefs/defaults.h"

void SetPlayerDefault(EDefaultProperty number, const FDefaultValue &value);
