// A lump's bytes recognised and decoded as a picture, through the same
// recognition order the texture manager uses (every format it knows).
#include "core/m_bytereader.h"
#include "fuzz/support/fuzzsupport.h"
#include "video/v_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	Fuzz_Run([&] {
		const FBoundedReader lump(data, size);
		FPictureInfo info;
		if (!V_IdentifyPicture(lump, "FUZZ", info))
			return;
		FDecodedPicture picture;
		V_DecodePicture(lump, "FUZZ", info, picture);
	});
	return 0;
}
