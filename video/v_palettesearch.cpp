// Hands core's palette matcher the palette service's colour search, so that
// every colour picked by index goes through the one search of the service.
#include "core/palettematcher.h"

#include "video/v_palette.h"

namespace
{
[[maybe_unused]] const bool SearchRegistered = (FPaletteMatcher::SetSearch(V_NearestColorIndex), true);
}  // namespace
