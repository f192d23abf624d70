// Owners for the C handles tests open: a stdio stream and a PNG chunk list.
// A failing assertion returns from the test early; with these the handles
// are still closed and freed.
//
//     FFilePtr file(tmpfile());
//     FPngPtr png(M_PngOpenAndList(file.get()));
#pragma once

#include <cstdio>
#include <memory>

#include "core/m_png.h"

struct FCloseFile
{
	void operator()(FILE *file) const { fclose(file); }
};
using FFilePtr = std::unique_ptr<FILE, FCloseFile>;

struct FFreePng
{
	void operator()(FPNGHandle *png) const { M_FreePNGHandle(png); }
};
// The handle does not own its stream: hold the stream in an FFilePtr
// declared before it, so that the handle goes first.
using FPngPtr = std::unique_ptr<FPNGHandle, FFreePng>;
