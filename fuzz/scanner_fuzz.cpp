// Text lumps through the script scanner that every text-lump parser reads
// with: the input split in two, both halves scanned in string mode and in
// C-token mode (the modes the parsers use), with numbers asked for between
// tokens as a parser would.
#include <string>

#include "core/sc_man.h"
#include "fuzz/support/fuzzsupport.h"

namespace
{
constexpr int MaxTokens = 20000;

void Scan(const char *text, size_t length, bool cTokens, bool escapes)
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory("FUZZ", text, length);
	sc.SC_UseCTokens(cTokens);
	sc.SC_UseEscapes(escapes);
	for (int tokens = 0; tokens < MaxTokens; ++tokens)
	{
		Fuzz_Run([&] {
			if (tokens % 7 == 3)
				sc.SC_TryNumber();
			else if (tokens % 7 == 5)
				sc.SC_TryFloat();
		});
		bool more = false;
		Fuzz_Run([&] { more = cTokens ? sc.SC_NextToken() : sc.SC_NextString(); });
		if (!more)
			return;
	}
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	const std::string text(reinterpret_cast<const char *>(data), size);
	Fuzz_Run([&] {
		Scan(text.data(), text.size(), false, false);
		Scan(text.data(), text.size(), true, true);
	});
	return 0;
}
