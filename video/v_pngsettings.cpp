// The PNG writer's variables, and the source that hands their values to the
// writer at each write. The recorded gamma falls back to the display gamma,
// which is video's, so the variables live here rather than in core.
#include "video/v_pngsettings.h"

#include "core/m_png.h"
#include "video/v_palette.h"

CUSTOM_CVAR(Int, png_level, 5, CVF_Saved)
{
	if (self < 0)
		self = 0;
	else if (self > 9)
		self = 9;
}

CVAR(Float, png_gamma, 0.0f, CVF_Saved)

namespace
{
FPngWriteSettings CurrentPngSettings()
{
	FPngWriteSettings settings;
	settings.Level = png_level;
	settings.Gamma = png_gamma == 0.0f ? double(Gamma) : double(float(png_gamma));
	return settings;
}

[[maybe_unused]] const bool SourceRegistered = (M_SetPngSettingsSource(CurrentPngSettings), true);
}  // namespace
