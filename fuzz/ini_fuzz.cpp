// An ini file read by the configuration reader, then walked section by
// section and entry by entry, and written back out.
#include <cstdio>

#include "console/configfile.h"
#include "fuzz/support/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Fuzz_Start();
	const std::string &path = Fuzz_WriteScratchFile("fuzz.ini", data, size);
	Fuzz_Run([&] {
		FConfigFile config;
		FILE *file = fopen(path.c_str(), "rb");
		if (file == nullptr)
			return;
		config.ReadFile(file);
		fclose(file);
		for (bool more = config.SelectFirstSection(); more; more = config.SelectNextSection())
		{
			const char *key = nullptr, *value = nullptr;
			while (config.NextEntry(key, value))
				config.GetEntryValue(key);
		}
		config.SetPath((Fuzz_ScratchDirectory() + "/written.ini").c_str());
		config.WriteFile();
	});
	return 0;
}
