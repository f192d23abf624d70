// A file read as the PNG container savegames and screenshots use: its chunk
// list, a walk over every chunk, the text chunks the engine reads, and the
// image rows inflated into a buffer of the size the header states.
#include <cstdio>
#include <memory>
#include <vector>

#include "core/fcompressedfile.h"
#include "core/files.h"
#include "core/m_png.h"
#include "fuzz/support/fuzzsupport.h"

namespace
{
uint32_t BigEndian32(const uint8_t *bytes)
{
	return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The rows as the header describes them, for images small enough to be
// worth a run's time; the header's own checks are the inflater's.
void InflateImage(FPNGHandle *png)
{
	uint8_t header[13];
	if (M_PngSeekChunk(png, MakeChunkId('I', 'H', 'D', 'R')) < sizeof header || png->File->Read(header, sizeof header) != sizeof header)
		return;
	const uint32_t width = BigEndian32(header), height = BigEndian32(header + 4);
	if (width == 0 || height == 0 || width > 1024 || height > 1024)
		return;
	const int pitch = int(width) * 8;  // room for 16-bit RGBA
	std::vector<uint8_t> pixels(size_t(pitch) * height);
	const uint32_t idatLength = M_PngSeekChunk(png, MakeChunkId('I', 'D', 'A', 'T'));
	if (idatLength == 0)
		return;
	M_PngInflateImage(png->File, pixels.data(), int(width), int(height), pitch, header[8], header[9], header[12],
		idatLength);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	const std::string &path = Fuzz_WriteScratchFile("fuzz.png", data, size);
	Fuzz_Run([&] {
		FILE *file = fopen(path.c_str(), "rb");
		if (file == nullptr)
			return;
		FPNGHandle *png = M_PngOpenAndList(file);
		if (png == nullptr)
		{
			fclose(file);
			return;
		}
		for (const char *keyword : {"Title", "Software", "Current Map", "Game WAD", "Map WAD"})
		{
			char buffer[64];
			M_GetPNGTextBuffer(png, keyword, buffer, sizeof buffer);
			delete[] M_PngGetTextChunk(png, keyword);
		}
		for (uint32_t length = M_PngSeekChunk(png, 0); length != 0; length = M_PngSeekNextChunk(png, 0))
		{
		}
		InflateImage(png);
		M_FreePNGHandle(png);
		fclose(file);
	});
	return 0;
}
