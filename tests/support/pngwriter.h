// PNG files built by the tests: images of every colour type and depth, each
// row with the filter a test picks, plain or Adam7-interlaced, the image data
// split over as many "IDAT" chunks as wanted and any other chunks around it
// (duplicates included). Also a chunk lister to check files the engine wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FPngTestImage
{
	int Width = 1;
	int Height = 1;
	int BitDepth = 8;
	int ColorType = 0;
	bool Interlaced = false;
	// Every sample's value, row after row, Width x channels per row.
	std::vector<uint8_t> Samples;
};

struct FPngTestOptions
{
	// The filter of each encoded row in turn (over all passes), repeated;
	// empty means none for every row.
	std::vector<int> Filters;
	// Longest "IDAT" data; 0 puts all image data in one chunk.
	size_t IDATSize = 0;
	// Complete chunks (PngChunk) placed after "IHDR" and after the image data.
	std::vector<std::string> ChunksBefore;
	std::vector<std::string> ChunksAfter;
};

// Samples per pixel of a colour type.
int PngChannels(int colorType);

std::string PngSignature();
// Length, type, data and CRC.
std::string PngChunk(const std::string &type, const std::string &data);
std::string PngTextChunk(const std::string &keyword, const std::string &text);
std::string PngHeaderChunk(const FPngTestImage &image);

// The uncompressed image data: each pass's rows, packed and filtered.
std::string PngFilteredRows(const FPngTestImage &image, const std::vector<int> &filters);
// Signature, "IHDR", ChunksBefore, the image data, ChunksAfter, "IEND".
std::string PngFile(const FPngTestImage &image, const FPngTestOptions &options = {});

struct FPngChunkView
{
	std::string Type;
	std::string Data;
	bool CrcOk = false;
};

// The chunks of a file after the signature; empty when the signature is wrong.
// Stops at a chunk that does not fit.
std::vector<FPngChunkView> PngListChunks(const std::string &file);

uint32_t PngBig32(const std::string &bytes, size_t at);
