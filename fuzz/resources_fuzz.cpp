// A resource file (the file name's extension, set per harness, says which
// kind: WAD, zip, GRP or RFF) attached to an empty collection, then every lump
// it gave read back, so the zip members' decompression runs too.
#include <cstring>
#include <vector>

#include "core/m_alloc.h"
#include "core/w_containers.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "fuzz/support/fuzzsupport.h"

namespace
{
// A zip member may state more bytes than the file holds, up to 2 GB (opening
// it is the error), so longer lumps are only looked up, never read.
constexpr uint64_t MaxReadLump = uint64_t(16) << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	if (size > size_t(INT32_MAX))
		return 0;
	Fuzz_Run([&] {
		Fuzz_AttachAsOnlyFile(QUORL_FUZZ_FILE_NAME, data, size);
		std::vector<uint8_t> bytes;
		for (int lump = 0; lump < W_LumpCount(); ++lump)
		{
			if (uint64_t(W_LumpLength(lump)) > MaxReadLump)
				continue;
			bytes.resize(size_t(W_LumpLength(lump)) + 1);
			W_ReadLump(lump, bytes.data());
		}
	});
	Wads.Clear();
	return 0;
}
