// musconv IN OUT: converts the MUS score in IN to a MIDI file in OUT, for
// checking the converter's output from a shell. Status 0 when converted, 1
// when the converter refuses the score (OUT is then not written), 2 when a
// file cannot be read or written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "sound/music/mus2midi.h"

int main(int argc, char **argv)
{
	if (argc != 3)
	{
		fprintf(stderr, "usage: %s IN.mus OUT.mid\n", argv[0]);
		return 2;
	}
	std::ifstream in(argv[1], std::ios::binary);
	if (!in)
	{
		fprintf(stderr, "musconv: cannot read %s\n", argv[1]);
		return 2;
	}
	// Exactly the file's bytes, so that a sanitizer build sees any read past them.
	const std::vector<uint8_t> mus((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::vector<uint8_t> midi;
	if (!MUS_ConvertToMIDI(mus.data(), mus.size(), midi))
	{
		fprintf(stderr, "musconv: %s is not a complete MUS score\n", argv[1]);
		return 1;
	}
	std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char *>(midi.data()), std::streamsize(midi.size()));
	out.close();
	if (!out)
	{
		fprintf(stderr, "musconv: cannot write %s\n", argv[2]);
		return 2;
	}
	return 0;
}
