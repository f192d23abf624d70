// JPEG picture lumps through libjpeg, reading straight from the lump's bytes.
//
// libjpeg's default error handler ends the process, so ours jumps back to
// the one function that calls the library, whose locals are all trivially
// destructible (a jump skips destructors). Buffers live in the caller.
// CMYK files are refused: the games' palette has no use for them and their
// inversion conventions differ between writers.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "video/v_picture.h"

namespace
{
struct FJpegErrors
{
	jpeg_error_mgr Base;
	jmp_buf Jump;
	char Message[JMSG_LENGTH_MAX];
};

struct FJpegJob
{
	jpeg_decompress_struct Info;
	FJpegErrors Errors;
	jpeg_source_mgr Source;
	const uint8_t *Data;
	size_t Size;
	bool CutShort;
	// Filled from the header.
	int Width;
	int Height;
	int Components;
	J_COLOR_SPACE ColorSpace;
	// Width x Height x Components bytes, or null to read the header only.
	uint8_t *Rows;
};

const JOCTET FakeEndOfImage[2] = {0xFF, JPEG_EOI};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
	FJpegErrors *errors = reinterpret_cast<FJpegErrors *>(info->err);
	errors->Base.format_message(info, errors->Message);
	longjmp(errors->Jump, 1);
}

// The library's warnings (corrupt markers it recovers from) are not ours to
// print; a cut-short file is reported by the caller.
void JpegQuietMessage(j_common_ptr) {}

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

FJpegJob *JobOf(j_decompress_ptr info)
{
	return reinterpret_cast<FJpegJob *>(info->client_data);
}

// Everything was handed over at the start; asking for more means the file
// ends early, and a fake end marker lets the library finish cleanly.
boolean JpegFillInput(j_decompress_ptr info)
{
	JobOf(info)->CutShort = true;
	info->src->next_input_byte = FakeEndOfImage;
	info->src->bytes_in_buffer = sizeof(FakeEndOfImage);
	return TRUE;
}

void JpegSkipInput(j_decompress_ptr info, long count)
{
	if (count <= 0)
		return;
	jpeg_source_mgr *source = info->src;
	if (size_t(count) > source->bytes_in_buffer)
	{
		JpegFillInput(info);
		return;
	}
	source->next_input_byte += count;
	source->bytes_in_buffer -= size_t(count);
}

// The only frame the error handler jumps to.
bool RunJpeg(FJpegJob &job)
{
	memset(&job.Info, 0, sizeof(job.Info));
	job.Info.err = jpeg_std_error(&job.Errors.Base);
	job.Errors.Base.error_exit = JpegErrorExit;
	job.Errors.Base.output_message = JpegQuietMessage;
	job.Errors.Message[0] = '\0';
	if (setjmp(job.Errors.Jump) != 0)
	{
		jpeg_destroy_decompress(&job.Info);
		return false;
	}
	jpeg_create_decompress(&job.Info);
	job.Info.client_data = &job;
	job.Source.next_input_byte = job.Data;
	job.Source.bytes_in_buffer = job.Size;
	job.Source.init_source = JpegInitSource;
	job.Source.fill_input_buffer = JpegFillInput;
	job.Source.skip_input_data = JpegSkipInput;
	job.Source.resync_to_restart = jpeg_resync_to_restart;
	job.Source.term_source = JpegTermSource;
	job.Info.src = &job.Source;

	jpeg_read_header(&job.Info, TRUE);
	job.Width = int(job.Info.image_width);
	job.Height = int(job.Info.image_height);
	job.ColorSpace = job.Info.jpeg_color_space;
	job.Components = job.ColorSpace == JCS_GRAYSCALE ? 1 : 3;
	if (job.Rows == nullptr)
	{
		jpeg_destroy_decompress(&job.Info);
		return true;
	}

	job.Info.out_color_space = job.Components == 1 ? JCS_GRAYSCALE : JCS_RGB;
	jpeg_start_decompress(&job.Info);
	if (int(job.Info.output_width) != job.Width || int(job.Info.output_height) != job.Height ||
		job.Info.output_components != job.Components)
	{
		jpeg_destroy_decompress(&job.Info);
		return false;
	}
	while (job.Info.output_scanline < job.Info.output_height)
	{
		JSAMPROW row = job.Rows + size_t(job.Info.output_scanline) * size_t(job.Width) * size_t(job.Components);
		if (jpeg_read_scanlines(&job.Info, &row, 1) != 1)
			break;
	}
	jpeg_finish_decompress(&job.Info);
	jpeg_destroy_decompress(&job.Info);
	return true;
}

// Null when the header is usable.
const char *ReadJpegHeader(const FBoundedReader &lump, FJpegJob &job)
{
	job.Data = lump.Data();
	job.Size = lump.Size();
	job.CutShort = false;
	job.Rows = nullptr;
	if (!RunJpeg(job))
		return job.Errors.Message[0] != '\0' ? job.Errors.Message : "JPEG header is damaged";
	if (job.ColorSpace == JCS_CMYK || job.ColorSpace == JCS_YCCK)
		return "CMYK JPEG pictures are not supported";
	if (!V_PictureSizeOk(job.Width, job.Height))
		return "picture size is out of range";
	return nullptr;
}
}  // namespace

int V_IdentifyJPEG(const FBoundedReader &lump, const char *lumpName, FPictureInfo &info)
{
	if (!lump.Has(0, 3) || lump.U8At(0) != 0xFF || lump.U8At(1) != 0xD8 || lump.U8At(2) != 0xFF)
		return 0;
	FJpegJob job;
	const char *reason = ReadJpegHeader(lump, job);
	if (reason != nullptr)
	{
		V_PictureWarning(lumpName, reason);
		return -1;
	}
	info = {.Format = PIC_JPEG, .Width = job.Width, .Height = job.Height, .TrueColor = true};
	return 1;
}

bool V_DecodeJPEG(const FBoundedReader &lump, const char *lumpName, FDecodedPicture &out)
{
	FJpegJob job;
	const char *reason = ReadJpegHeader(lump, job);
	if (reason != nullptr || job.Width != out.Width || job.Height != out.Height)
		return false;
	TArray<uint8_t> rows;
	rows.Resize(unsigned(size_t(job.Width) * size_t(job.Height) * size_t(job.Components)));
	job.Rows = rows.Data();
	job.CutShort = false;
	if (!RunJpeg(job))
	{
		V_PictureWarning(lumpName, job.Errors.Message[0] != '\0' ? job.Errors.Message : "JPEG data is damaged");
		return false;
	}
	if (job.CutShort)
		V_PictureWarning(lumpName, "JPEG data is cut short");
	for (int y = 0; y < out.Height; ++y)
		for (int x = 0; x < out.Width; ++x)
		{
			const uint8_t *p = rows.Data() + (size_t(y) * size_t(out.Width) + size_t(x)) * size_t(job.Components);
			if (job.Components == 1)
				out.SetColor(x, y, p[0], p[0], p[0], 255);
			else
				out.SetColor(x, y, p[0], p[1], p[2], 255);
		}
	return true;
}
