// dlsdump FILE: prints the RIFF chunk tree and the DLS collection read from
// FILE, for looking into a collection from a shell. Status 0 when the file is
// a collection, 1 when it is not (or cannot be read in full), 2 when it
// cannot be opened.
#include <cstdio>

#include "sound/synth/dls.h"
#include "sound/synth/dlsprint.h"
#include "sound/synth/stream.h"

int main(int argc, char **argv)
{
	if (argc != 2)
	{
		fprintf(stderr, "usage: %s FILE.dls\n", argv[0]);
		return 2;
	}
	FILE *file = fopen(argv[1], "rb");
	if (file == nullptr)
	{
		fprintf(stderr, "dlsdump: cannot open %s\n", argv[1]);
		return 2;
	}
	FSynthStream *stream = Synth_WrapFileStream(file, true);
	const auto collection = Dls_LoadCollection(stream);
	Synth_CloseStream(stream);
	if (collection == nullptr)
	{
		fprintf(stderr, "dlsdump: %s is not a complete DLS collection\n", argv[1]);
		return 1;
	}
	Dls_PrintChunkTree(*collection->Tree->Root());
	Dls_PrintCollection(*collection);
	return 0;
}
