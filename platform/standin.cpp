// Stand-ins for the platform pieces not built yet.
#include <SDL.h>

#include <cstdlib>

#include "platform/i_input.h"
#include "platform/i_video.h"


