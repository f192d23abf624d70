// bench_movement: how long the actor movement takes. Builds the movement
// world's map (rooms with steps, pillars, ice, mud and a slope), spawns N
// movers (sliding walkers, bobbing floaters, stackers, bouncing missiles)
// with momentum from a seeded stream, runs T play tics through the world tic
// and prints one line:
//
//   actors=N tics=T mean_us=... p95_us=... max_us=... ns_per_actor=...
//   moves_per_tic=... allocs_after_warmup=... hash=<16 hex digits>
//
// The times are of the tics after the warm-up; moves_per_tic counts the
// try-moves of those tics; allocations are counted by this program's own
// operator new after 35 warm-up tics (the steady state should take none);
// the hash covers every mover's position, momentum, angle, state and flags
// and every random stream's seed after the last tic, and repeats exactly on
// every run and build.
//
//   bench_movement [--actors N] [--tics T] [--seed S]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "actordefs/info.h"
#include "core/m_error.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "maps/p_maptranslate.h"
#include "maps/p_setup.h"
#include "play/actors/actor.h"
#include "play/actors/p_tick.h"
#include "tests/support/mapwriter.h"
#include "tests/support/movementworld.h"

namespace
{
constexpr int WarmupTics = 35;

// Counted from the end of the warm-up on.
bool CountAllocations = false;
uint64_t Allocations = 0;
// Every try-move; the linker sends the engine's calls through the counter.
uint64_t TryMoves = 0;

struct FOptions
{
	int Actors = 1000;
	int Tics = 700;
	uint32_t Seed = 1;
};

bool ParseOptions(int argc, char **argv, FOptions &options)
{
	for (int i = 1; i < argc; ++i)
	{
		if (i + 1 >= argc)
			return false;
		char *end = nullptr;
		const long value = strtol(argv[i + 1], &end, 10);
		if (end == argv[i + 1] || *end != '\0' || value < 1 || value > 1000000)
			return false;
		if (strcmp(argv[i], "--actors") == 0)
			options.Actors = int(value);
		else if (strcmp(argv[i], "--tics") == 0)
			options.Tics = int(value);
		else if (strcmp(argv[i], "--seed") == 0)
			options.Seed = uint32_t(value);
		else
			return false;
		++i;
	}
	return options.Tics > WarmupTics;
}

// The map goes to a temporary file beside nothing else; it is removed as soon
// as the level is loaded.
std::string WriteMapFile()
{
	char path[] = "/tmp/bench_movement-XXXXXX.wad";
	const int fd = mkstemps(path, 4);
	if (fd < 0)
		I_RaiseError("cannot create a temporary map file\n");
	const std::string wad = BuildMapWad("MAP01", MovementBenchMap().Map);
	const bool written = write(fd, wad.data(), wad.size()) == ssize_t(wad.size());
	close(fd);
	if (!written)
	{
		unlink(path);
		I_RaiseError("cannot write the temporary map file\n");
	}
	return path;
}

void LoadWorld(const char *programPath)
{
	FObjectClass::RegisterAllClasses();
	GameProfile.GameType = GAME_Tesk;
	AActor::StaticClass.ActorInfo = &AActorClassInfo;
	AActorClassInfo.BuildDefaults();
	for (int kind = 0; kind < MovementBenchKinds; ++kind)
	{
		FActorClassInfo &info = MW_ClassInfo(kind);
		info.Class->ActorInfo = &info;
		info.BuildDefaults();
	}
	// The engine's package beside the program holds the classic-map
	// translation.
	std::string package = programPath;
	package = package.substr(0, package.rfind('/') + 1) + "quorl.pk3";
	const std::string map = WriteMapFile();
	P_ResetMapTranslation();
	FWadListNode *list = nullptr;
	if (FILE *file = fopen(package.c_str(), "rb"))
	{
		fclose(file);
		W_AppendFileList(&list, package.c_str());
	}
	W_AppendFileList(&list, map.c_str());
	W_InitMultipleFiles(&list);
	P_PrepareLevel("MAP01", 0);
	unlink(map.c_str());
	MW_ApplySurfaces();
}

// The level set-up reports what it lacks (the map's textures are not
// loaded); the bench's output is its one line.
class FMutedOutput
{
public:
	FMutedOutput() : Saved(dup(STDOUT_FILENO))
	{
		fflush(stdout);
		const int null = open("/dev/null", O_WRONLY);
		if (null >= 0)
		{
			dup2(null, STDOUT_FILENO);
			close(null);
		}
	}
	~FMutedOutput()
	{
		fflush(stdout);
		if (Saved >= 0)
		{
			dup2(Saved, STDOUT_FILENO);
			close(Saved);
		}
	}
	FMutedOutput(const FMutedOutput &) = delete;
	FMutedOutput &operator=(const FMutedOutput &) = delete;

private:
	int Saved;
};

int Run(const char *programPath, const FOptions &options)
{
	{
		FMutedOutput muted;
		LoadWorld(programPath);
	}
	const std::vector<AActor *> movers = MW_SpawnMovers(options.Actors, options.Seed);
	std::vector<double> times;
	times.reserve(size_t(options.Tics));
	uint64_t moves = 0;
	for (int tic = 0; tic < options.Tics; ++tic)
	{
		if (tic == WarmupTics)
			CountAllocations = true;
		const uint64_t before = TryMoves;
		const auto start = std::chrono::steady_clock::now();
		P_AdvanceWorldTic();
		const auto end = std::chrono::steady_clock::now();
		if (tic < WarmupTics)
			continue;
		moves += TryMoves - before;
		times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
	}
	CountAllocations = false;
	const uint64_t hash = MW_Hash(movers, false);
	std::vector<double> sorted = times;
	std::sort(sorted.begin(), sorted.end());
	double sum = 0;
	for (const double t : times)
		sum += t;
	const double mean = sum / double(times.size());
	const double p95 = sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.95))];
	printf("actors=%d tics=%d mean_us=%.1f p95_us=%.1f max_us=%.1f ns_per_actor=%.1f moves_per_tic=%.1f "
	       "allocs_after_warmup=%" PRIu64 " hash=%016" PRIx64 "\n",
	       int(movers.size()), options.Tics, mean, p95, sorted.back(), mean * 1000.0 / double(movers.size()),
	       double(moves) / double(times.size()), Allocations, hash);
	return 0;
}
}  // namespace

extern "C" {
bool __real__Z13P_AttemptMoveP6AActoriibb(AActor *thing, fixed_t x, fixed_t y, bool dropoff, bool onfloor);
bool __wrap__Z13P_AttemptMoveP6AActoriibb(AActor *thing, fixed_t x, fixed_t y, bool dropoff, bool onfloor)
{
	++TryMoves;
	return __real__Z13P_AttemptMoveP6AActoriibb(thing, x, y, dropoff, onfloor);
}
}

void *operator new(size_t size)
{
	if (CountAllocations)
		++Allocations;
	if (void *block = malloc(size != 0 ? size : 1))
		return block;
	throw std::bad_alloc();
}

void *operator new[](size_t size)
{
	return operator new(size);
}

void *operator new(size_t size, const std::nothrow_t &) noexcept
{
	if (CountAllocations)
		++Allocations;
	return malloc(size != 0 ? size : 1);
}

void *operator new[](size_t size, const std::nothrow_t &tag) noexcept
{
	return operator new(size, tag);
}

void operator delete(void *block) noexcept
{
	free(block);
}

void operator delete[](void *block) noexcept
{
	free(block);
}

void operator delete(void *block, size_t) noexcept
{
	free(block);
}

void operator delete[](void *block, size_t) noexcept
{
	free(block);
}

void operator delete(void *block, const std::nothrow_t &) noexcept
{
	free(block);
}

void operator delete[](void *block, const std::nothrow_t &) noexcept
{
	free(block);
}

int main(int argc, char **argv)
{
	FOptions options;
	if (!ParseOptions(argc, argv, options))
	{
		fprintf(stderr, "usage: bench_movement [--actors N] [--tics T (more than %d)] [--seed S]\n", WarmupTics);
		return 2;
	}
	try
	{
		return Run(argv[0], options);
	}
	catch (const CRecoverableError &error)
	{
		fprintf(stderr, "bench_movement: %s", error.GetMessage());
	}
	catch (const std::exception &error)
	{
		fprintf(stderr, "bench_movement: %s\n", error.what());
	}
	return 1;
}
