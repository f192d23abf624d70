// Screenshots: the numbered file names, the PCX encoder and the file write.
//
// A screenshot never replaces an existing file: it is written under a
// temporary name and then linked to a name that is still free. PCX pictures
// are encoded in memory first; PNG pictures go through the PNG writer row by
// row, since compressing the whole screen at once would cost a second copy.
#include "console/m_screenshot.h"

#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "console/gameconfigfile.h"
#include "console/m_files.h"
#include "core/m_png.h"
#include "game/d_gameprofile.h"
#include "game/g_save.h"
#include "platform/i_main.h"
#include "video/v_video.h"

CVAR(Bool, screenshot_quiet, false, CVF_Saved | CVF_Global)
CVAR(String, screenshot_type, "png", CVF_Saved | CVF_Global)
CVAR(String, screenshot_dir, "", CVF_Saved | CVF_Global)

namespace
{
constexpr int MaxScreenshotTries = 10000;  // attempt numbers 0..9999
constexpr size_t PCXHeaderSize = 128;
constexpr uint8_t PCXPaletteMarker = 12;
constexpr const char *PNGSoftware = "Quorl2.2.0 (r748)";

bool WantsPCX()
{
	return strcasecmp(*screenshot_type, "pcx") == 0;
}

bool PathTaken(const char *path)
{
	struct stat info;
	return lstat(path, &info) == 0;
}

void PutWord(uint8_t *at, int value)
{
	at[0] = uint8_t(value);
	at[1] = uint8_t(value >> 8);
}

// Runs of equal bytes as a count byte (0xC0 + n, n at most 63) and the byte;
// a single byte that would read as a count byte is written as a run of one.
void EncodeRuns(TArray<uint8_t> &out, const uint8_t *bytes, int count)
{
	int i = 0;
	while (i < count)
	{
		const uint8_t value = bytes[i];
		int run = 1;
		while (i + run < count && bytes[i + run] == value)
			++run;
		i += run;
		while (run > 0)
		{
			const int piece = run > 63 ? 63 : run;
			run -= piece;
			if (piece == 1 && value < 0xC0)
			{
				out.Push(value);
				continue;
			}
			out.Push(uint8_t(0xC0 + piece));
			out.Push(value);
		}
	}
}
}  // namespace

bool M_EncodePCX(TArray<uint8_t> &out, const uint8_t *pixels, int width, int height, int pitch, int kind,
	const uint8_t *palette)
{
	if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
		return false;
	if (kind != SSP_Paletted && kind != SSP_RGB && kind != SSP_BGRX)
		return false;
	if (kind == SSP_Paletted && palette == nullptr)
		return false;

	const int planes = kind == SSP_Paletted ? 1 : 3;
	const int bytesPerLine = (width + 1) & ~1;
	out.Clear();
	out.Resize(PCXHeaderSize);
	uint8_t *header = out.Data();
	header[0] = 10;  // manufacturer
	header[1] = 5;   // version
	header[2] = 1;   // run-length encoded
	header[3] = 8;   // bits per pixel and plane
	PutWord(header + 8, width - 1);
	PutWord(header + 10, height - 1);
	PutWord(header + 12, 75);
	PutWord(header + 14, 75);
	header[65] = uint8_t(planes);
	PutWord(header + 66, bytesPerLine);
	PutWord(header + 68, 1);  // palette type

	// One scan line, its planes one after another.
	TArray<uint8_t> line;
	line.Resize(unsigned(planes * width));
	for (int y = 0; y < height; ++y)
	{
		const uint8_t *row = pixels + ptrdiff_t(y) * pitch;
		if (kind == SSP_Paletted)
		{
			memcpy(line.Data(), row, size_t(width));
		}
		else
		{
			const int step = kind == SSP_RGB ? 3 : 4;
			// Offsets of red, green and blue within a pixel.
			const int red = kind == SSP_RGB ? 0 : 2;
			const int blue = kind == SSP_RGB ? 2 : 0;
			for (int x = 0; x < width; ++x)
			{
				const uint8_t *pixel = row + x * step;
				line[unsigned(x)] = pixel[red];
				line[unsigned(width + x)] = pixel[1];
				line[unsigned(2 * width + x)] = pixel[blue];
			}
		}
		if ((width & 1) == 0)
		{
			EncodeRuns(out, line.Data(), planes * width);
			continue;
		}
		// Every plane fills the even byte count the header announces.
		for (int plane = 0; plane < planes; ++plane)
		{
			EncodeRuns(out, line.Data() + plane * width, width);
			out.Push(0);
		}
	}

	if (kind == SSP_Paletted)
	{
		out.Push(PCXPaletteMarker);
		for (int i = 0; i < 256; ++i)
		{
			out.Push(palette[i * 4 + 2]);
			out.Push(palette[i * 4 + 1]);
			out.Push(palette[i * 4 + 0]);
		}
	}
	return true;
}

FRefString M_ScreenshotPath(const char *name, const struct tm *when)
{
	const char *extension = WantsPCX() ? "pcx" : "png";
	if (name != nullptr && name[0] != '\0')
	{
		FRefString path = name;
		DefaultExtensionString(path, WantsPCX() ? ".pcx" : ".png");
		return path;
	}

	FRefString directory = *screenshot_dir;
	if (directory.IsEmpty())
	{
		directory = ProgramDirectory;
	}
	else
	{
		const char last = directory.GetChars()[directory.Len() - 1];
		if (last != '/' && last != '\\')
			directory += '/';
	}
	const char *game = M_GameNameForType(GameProfile.GameType);
	FRefString prefix;
	if (game != nullptr)
		prefix.Printf("%s_", game);

	FRefString path;
	for (int i = 0; i < MaxScreenshotTries; ++i)
	{
		if (when == nullptr)
		{
			path.Printf("%sScreenshot_%s%04d.%s", directory.GetChars(), prefix.GetChars(), i, extension);
		}
		else
		{
			path.Printf("%sScreenshot_%s%04d%02d%02d_%02d%02d%02d", directory.GetChars(), prefix.GetChars(),
				when->tm_year + 1900, when->tm_mon + 1, when->tm_mday, when->tm_hour, when->tm_min,
				when->tm_sec);
			if (i > 0)
				path.AppendPrintf("_%02d", i);
			path.AppendPrintf(".%s", extension);
		}
		if (!PathTaken(path.GetChars()))
			return path;
	}
	return FRefString();
}

namespace
{
bool WritePNG(FILE *file, const uint8_t *pixels, int width, int height, int pitch, int kind,
	const uint8_t *palette)
{
	return M_PngWriteHeader(file, pixels, palette, kind, width, height, pitch) &&
	       M_PngWriteTextChunk(file, "Software", PNGSoftware) && M_FinishPNG(file);
}

bool WritePCX(FILE *file, const TArray<uint8_t> &encoded)
{
	return fwrite(encoded.Data(), 1, encoded.Size(), file) == encoded.Size();
}
}  // namespace

void M_WriteScreenshot(const char *path, const uint8_t *pixels, int width, int height, int pitch, int kind,
	const uint8_t *palette)
{
	const bool pcx = WantsPCX();
	TArray<uint8_t> encoded;
	if (pcx && !M_EncodePCX(encoded, pixels, width, height, pitch, kind, palette))
	{
		C_Print("Could not create screenshot.\n");
		return;
	}
	FSafeFileWriter writer(path);
	if (writer.File() == nullptr)
	{
		C_Print("Could not open %s\n", path);
		return;
	}
	const bool written = pcx ? WritePCX(writer.File(), encoded)
	                         : WritePNG(writer.File(), pixels, width, height, pitch, kind, palette);
	if (!written || !writer.CommitNew())
	{
		writer.Abort();
		C_Print("Could not create screenshot.\n");
		return;
	}
	if (!screenshot_quiet)
		C_Print("Captured %s\n", path);
}

void M_ScreenShot(const char *name)
{
	const time_t now = time(nullptr);
	struct tm local;
	const bool known = localtime_r(&now, &local) != nullptr;
	const FRefString path = M_ScreenshotPath(name, known ? &local : nullptr);
	if (path.IsEmpty())
	{
		C_Print("M_ScreenShot: Delete some screenshots\n");
		return;
	}

	const uint8_t *pixels = nullptr;
	int pitch = 0;
	int kind = SSP_Paletted;
	if (ScreenFrameBuffer != nullptr)
		ScreenFrameBuffer->GetScreenshotBuffer(pixels, pitch, kind);
	if (pixels == nullptr)
	{
		if (!screenshot_quiet)
			C_Print("Could not create screenshot.\n");
		return;
	}
	uint8_t palette[256 * 4] = {};
	if (kind == SSP_Paletted)
		ScreenFrameBuffer->GetBlendedPalette(palette);
	M_WriteScreenshot(path.GetChars(), pixels, ScreenFrameBuffer->Width, ScreenFrameBuffer->Height, pitch, kind,
		palette);
	ScreenFrameBuffer->ReleaseScreenshotBuffer();
}

CONSOLE_COMMAND(screenshot)
{
	if (args.ArgCount() < 2)
	{
		G_RequestScreenshot(nullptr);
		return;
	}
	if (!C_GameDataMayUsePath("screenshot", args.Arg(1)))
		return;
	G_RequestScreenshot(args.Arg(1));
}
