// The harnesses' shared set-up and scratch directory.
#include "fuzz/support/fuzzsupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/m_print.h"
#include "core/objectclass.h"

namespace
{
std::string ScratchPath;
std::string LastFile;

void RemoveScratch()
{
	std::error_code ignored;
	std::filesystem::remove_all(ScratchPath, ignored);
}
}  // namespace

void Fuzz_Start()
{
	static bool started = false;
	if (started)
		return;
	started = true;
	// Millions of refusal messages would only slow the run down.
	C_SetPrintSink({});
	FObjectClass::RegisterAllClasses();
}

const std::string &Fuzz_ScratchDirectory()
{
	if (!ScratchPath.empty())
		return ScratchPath;
	const char *base = getenv("TMPDIR");
	std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quorl-fuzz-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
	{
		perror("mkdtemp");
		abort();
	}
	ScratchPath = pattern;
	atexit(RemoveScratch);
	return ScratchPath;
}

const std::string &Fuzz_WriteScratchFile(const char *name, const uint8_t *data, size_t size)
{
	LastFile = Fuzz_ScratchDirectory() + "/" + name;
	FILE *file = fopen(LastFile.c_str(), "wb");
	if (file == nullptr || (size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0)
	{
		perror(LastFile.c_str());
		abort();
	}
	return LastFile;
}
