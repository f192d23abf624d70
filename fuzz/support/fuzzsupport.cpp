// The harnesses' shared set-up and scratch directory.
#include "fuzz/support/fuzzsupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/m_alloc.h"
#include "core/m_print.h"
#include "core/w_containers.h"
#include "core/w_wad.h"
#include "core/objectclass.h"

namespace
{
std::string ScratchPath;
// Fuzz_WriteScratchFile returns a reference to this string, so the next write changes the path an
// earlier caller still holds.
std::string LastFile;

int PrintToStandardError(int, const char *text)
{
	return fputs(text, stderr) >= 0 ? int(strlen(text)) : 0;
}

void RemoveScratch()
{
	std::error_code ignored;
	std::filesystem::remove_all(ScratchPath, ignored);
}
}  // namespace

void Fuzz_Start()
{
	// The fuzzer calls in once per input within one process, so the sink and the classes are set
	// up on the first call only.
	static bool started = false;
	if (started)
		return;
	started = true;
	// Millions of refusal messages would only slow the run down; set
	// QUORL_FUZZ_PRINT to see them while looking into one input.
	FPrintSink sink;
	if (getenv("QUORL_FUZZ_PRINT") != nullptr)
		sink.Print = PrintToStandardError;
	C_SetPrintSink(sink);
	FObjectClass::RegisterAllClasses();
}

void Fuzz_Refused(const CRecoverableError &error)
{
	if (getenv("QUORL_FUZZ_PRINT") != nullptr)
		fprintf(stderr, "refused: %s\n", error.GetMessage());
}

const std::string &Fuzz_ScratchDirectory()
{
	if (!ScratchPath.empty())
		return ScratchPath;
	const char *base = getenv("TMPDIR");
	std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quorl-fuzz-XXXXXX";
	// mkdtemp replaces the six X's in place, so pattern holds the real path afterwards.
	if (mkdtemp(pattern.data()) == nullptr)
	{
		perror("mkdtemp");
		abort();
	}
	ScratchPath = pattern;
	// Registered after ScratchPath was constructed, so it runs before that string is destroyed.
	atexit(RemoveScratch);
	return ScratchPath;
}

const std::string &Fuzz_WriteScratchFile(const char *name, const uint8_t *data, size_t size)
{
	LastFile = Fuzz_ScratchDirectory() + "/" + name;
	FILE *file = fopen(LastFile.c_str(), "wb");
	// The result of fclose counts too, since buffered bytes may fail to reach the disk only then.
	if (file == nullptr || (size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0)
	{
		perror(LastFile.c_str());
		abort();
	}
	return LastFile;
}

void Fuzz_AttachAsOnlyFile(const char *name, const uint8_t *data, size_t size)
{
	Wads.Clear();
	// Empty input still gets a one-byte block, while the size passed on stays 0.
	uint8_t *image = static_cast<uint8_t *>(M_AllocChecked(size > 0 ? size : 1));
	if (size > 0)
		memcpy(image, data, size);
	// The cast holds only up to INT32_MAX, so callers must turn away longer input first.
	W_AttachFile(name, image, int32_t(size));
	W_BuildHashChains();
}
