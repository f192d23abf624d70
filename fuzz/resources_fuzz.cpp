// A resource file (the file name's extension, set per harness, says which
// kind: WAD, zip, GRP or RFF) attached to an empty collection, then every lump
// it gave read back, so the zip members' decompression runs too.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/m_alloc.h"
#include "core/w_containers.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "fuzz/support/fuzzsupport.h"

namespace
{
constexpr uint64_t MaxExpansion = 1032;
constexpr uint64_t MaxExpansionSlack = 64;
// Larger lumps are only looked up, not read: the run's time goes to the
// directories rather than to zeroing buffers.
constexpr uint64_t MaxReadLump = uint64_t(16) << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	if (size > size_t(INT32_MAX))
		return 0;
	Fuzz_Run([&] {
		Wads.Clear();
		// The collection takes the image over.
		uint8_t *image = static_cast<uint8_t *>(M_AllocChecked(size > 0 ? size : 1));
		if (size > 0)
			memcpy(image, data, size);
		W_AttachFile(QUORL_FUZZ_FILE_NAME, image, int32_t(size));
		W_BuildHashChains();
		std::vector<uint8_t> bytes;
		for (int lump = 0; lump < W_LumpCount(); ++lump)
		{
			// Callers size their buffers by a lump's length before reading it,
			// so no file may state more than its bytes can give (deflate
			// expands at most 1032 times).
			const uint64_t length = uint64_t(W_LumpLength(lump));
			if (length > uint64_t(size) * MaxExpansion + MaxExpansionSlack)
			{
				fprintf(stderr, "lump %d states %llu bytes from a file of %zu\n", lump, (unsigned long long)length, size);
				abort();
			}
			if (length > MaxReadLump)
				continue;
			bytes.resize(size_t(W_LumpLength(lump)) + 1);
			W_ReadLump(lump, bytes.data());
		}
	});
	Wads.Clear();
	return 0;
}
