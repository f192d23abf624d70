// bench_render: how long the 3D view takes. Loads a game data file and one of
// its maps, draws 300 frames at 320 x 240 along a fixed path (a turn on the
// spot while circling the first player start) and prints the mean and the
// 95th-percentile frame time with the wall, plane and masked shares. Each
// view of the path is then drawn again, untimed, over 0 and over 255: a
// pixel that differs was never drawn, and the count of such pixels is
// reported (0 unless a wall lacks its texture), for those views, the view
// from the first start in its own direction, and for four
// views (east, north, west, south) from the middle of every sector whose
// middle lies inside it and holds a standing eye. A wall whose texture is
// missing is left undrawn on purpose (as the maps were made for); for the
// check such sides get a stand-in texture, and their count is reported.
//
//   bench_render data.wad MAP01 [--png picture.png] [--survey | --load-only]
//
// --png also writes a paletted PNG of one more frame, drawn from the east end
// of the first sector open to the sky (else from the start), so that the
// picture shows walls, floor and sky.
//
// --survey draws instead one frame from each view of a fixed survey spread
// across the whole map (a grid of points, each looking another way) and
// prints a checksum of each picture (a change meant to keep the pictures
// keeps them all), and
// --load-only draws nothing. Both are meant to run under callgrind (bench/run),
// which counts the instructions of each frame and of the map load; the times
// printed are then of no use.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "core/m_png.h"
#include "core/w_wad.h"
#include "game/d_gamedata.h"
#include "game/g_level.h"
#include "maps/p_setup.h"
#include "platform/i_error.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "render/r_view.h"
#include "tests/support/undrawnpixels.h"
#include "video/v_palette.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
constexpr int Frames = 300;
constexpr int Width = 320;
constexpr int Height = 240;
// The eye stands this high over the floor, and needs this much room.
constexpr fixed_t EyeHeight = 41 * FRACUNIT;
constexpr fixed_t EyeRoom = 56 * FRACUNIT;

// The sides whose wall needs a texture they lack: the middle of a one-sided
// line, the upper part where the back ceiling is lower (unless both are sky)
// and the lower part where the back floor is higher. Each gets the stand-in
// until the returned list is put back.
struct FMissingTexture
{
	int *Slot;
	int Was;
};
std::vector<FMissingTexture> StandInMissingTextures(int standIn)
{
	std::vector<FMissingTexture> changed;
	auto need = [&](int &slot) {
		if (slot > 0)
			return;
		changed.push_back({&slot, slot});
		slot = standIn;
	};
	const auto isSky = [](const FSector *s) { return LevelSkyFlat > 0 && s->CeilingTexture == LevelSkyFlat; };
	for (const FSeg &seg : Level.Segs)
	{
		FSide *side = const_cast<FSide *>(seg.Sidedef);
		const FSector *front = seg.FrontSector, *back = seg.BackSector;
		if (side == nullptr || front == nullptr)
			continue;
		if (back == nullptr)
		{
			need(side->MidTexture);
			continue;
		}
		if (R_CeilingHeight(back) < R_CeilingHeight(front) && !(isSky(front) && isSky(back)))
			need(side->TopTexture);
		if (R_FloorHeight(back) > R_FloorHeight(front))
			need(side->BottomTexture);
	}
	return changed;
}

// The survey: a grid of points over the map's extent, those in a sector with
// room for the eye kept, bounded so a run under callgrind stays short.
constexpr int SurveyGrid = 10;

enum EBenchMode
{
	BM_Circle,
	BM_Survey,
	BM_LoadOnly
};

std::vector<FViewPoint> SurveyViews()
{
	fixed_t left = INT32_MAX, right = INT32_MIN, bottom = INT32_MAX, top = INT32_MIN;
	for (const FVertex &vertex : Level.Vertices)
	{
		left = std::min(left, vertex.X);
		right = std::max(right, vertex.X);
		bottom = std::min(bottom, vertex.Y);
		top = std::max(top, vertex.Y);
	}
	std::vector<FViewPoint> views;
	for (int row = 0; row < SurveyGrid; ++row)
		for (int column = 0; column < SurveyGrid; ++column)
		{
			FViewPoint view;
			// Cell centres nudged off any grid the map itself is drawn on.
			view.X = fixed_t(left + (int64_t(right) - left) * (2 * column + 1) / (2 * SurveyGrid)) + 13 * FRACUNIT;
			view.Y = fixed_t(bottom + (int64_t(top) - bottom) * (2 * row + 1) / (2 * SurveyGrid)) + 7 * FRACUNIT;
			const FSubsector *where = R_SubsectorAtPoint(view.X, view.Y);
			if (where == nullptr || where->Sector == nullptr)
				continue;
			const FSector &sector = *where->Sector;
			if (sector.CeilingTexZ - sector.FloorTexZ < EyeHeight + 8 * FRACUNIT)
				continue;
			view.Z = sector.FloorTexZ + EyeHeight;
			// Turned by a fixed odd step, so the views look every way.
			view.Angle = angle_t(uint32_t(row * SurveyGrid + column) * 0x9E3779B9u);
			views.push_back(view);
		}
	return views;
}

// The high-water mark of this program's own memory. The kernel's resource
// count keeps the peak of whatever ran in the process before it was started
// (a large script that started it, say), so it is read only where the
// per-program figure is missing.
long PeakResidentKilobytes()
{
	if (FILE *status = fopen("/proc/self/status", "r"))
	{
		char line[256];
		long kilobytes = -1;
		while (fgets(line, sizeof(line), status) != nullptr)
			if (sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1)
				break;
		fclose(status);
		if (kilobytes >= 0)
			return kilobytes;
	}
	rusage usage = {};
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss;
}

// 64-bit FNV-1a over the window's rows: two builds whose survey checksums
// agree drew the same pictures.
uint64_t CanvasChecksum(const DSimpleCanvas &canvas)
{
	uint64_t hash = 0xCBF29CE484222325ull;
	for (int y = 0; y < canvas.Height; ++y)
	{
		const uint8_t *row = canvas.Buffer + ptrdiff_t(y) * canvas.Pitch;
		for (int x = 0; x < canvas.Width; ++x)
			hash = (hash ^ row[x]) * 0x100000001B3ull;
	}
	return hash;
}

bool WritePng(const DSimpleCanvas &canvas, const std::string &path)
{
	// Written under a temporary name and moved into place once complete.
	const std::string temporary = path + ".tmp";
	FILE *file = fopen(temporary.c_str(), "wb");
	if (file == nullptr)
		return false;
	bool ok = M_PngWriteHeader(file, canvas.Buffer, GamePalette.BaseColors, PNG_Paletted, canvas.Width,
		canvas.Height, canvas.Pitch);
	ok = M_FinishPNG(file) && ok;
	ok = fclose(file) == 0 && ok;
	if (!ok || rename(temporary.c_str(), path.c_str()) != 0)
	{
		remove(temporary.c_str());
		return false;
	}
	return true;
}

int Run(const char *programPath, const char *dataFile, const char *mapName, const char *pngPath, EBenchMode mode)
{
	// The engine's package beside the program holds the classic-map
	// translation; the data file decides which game's rules apply.
	std::string package = programPath;
	package = package.substr(0, package.rfind('/') + 1) + "quorl.pk3";
	FWadListNode *list = nullptr;
	if (FILE *file = fopen(package.c_str(), "rb"))
	{
		fclose(file);
		W_AppendFileList(&list, package.c_str());
	}
	W_AppendFileList(&list, dataFile);
	W_InitMultipleFiles(&list);
	D_ApplyDataSet(D_ClassifyDataFile(dataFile));
	V_InitPaletteData();
	R_Init();
	P_PrepareLevel(mapName, 0);
	LevelSkyFlat = R_LookupTexture("F_SKY1", USE_Flat);
	LevelSky1Texture = R_LookupTexture("SKY1", USE_Wall, LOOKUP_AnyUseType);
	R_PrepareSky();

	const FThingRecord &start = Level.PlayerStartSpots[0];
	const fixed_t centreX = fixed_t(start.X) * FRACUNIT;
	const fixed_t centreY = fixed_t(start.Y) * FRACUNIT;
	const FSubsector *where = R_SubsectorAtPoint(centreX, centreY);
	const fixed_t eye = (where != nullptr && where->Sector != nullptr ? where->Sector->FloorTexZ : 0) + 41 * FRACUNIT;

	DSimpleCanvas canvas(Width, Height);
	canvas.Lock();
	if (mode != BM_Circle)
	{
		int drawn = 0;
		if (mode == BM_Survey)
			for (const FViewPoint &view : SurveyViews())
			{
				R_RenderViewToCanvas(&canvas, 0, 0, Width, Height, view);
				printf("view %d checksum %016llx\n", drawn, static_cast<unsigned long long>(CanvasChecksum(canvas)));
				++drawn;
			}
		canvas.Unlock();
		printf("%d survey views of %s at %dx%d\n", drawn, mapName, Width, Height);
		printf("peak RSS %ld KB\n", PeakResidentKilobytes());
		return 0;
	}
	std::vector<double> times;
	double wall = 0, plane = 0, masked = 0;
	auto pathView = [&](int i) {
		const angle_t turn = angle_t(uint64_t(i) * 0x100000000ull / Frames);
		FViewPoint view;
		view.X = centreX + FineSineTable[(turn >> AngleToFineShift) + FineAngles / 4] * 16;
		view.Y = centreY + FineSineTable[turn >> AngleToFineShift] * 16;
		view.Z = eye;
		view.Angle = turn;
		return view;
	};
	for (int i = 0; i < Frames; ++i)
	{
		const FViewPoint view = pathView(i);
		const auto begin = std::chrono::steady_clock::now();
		R_RenderViewToCanvas(&canvas, 0, 0, Width, Height, view);
		times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
		wall += RenderCycleCounts.Wall / 1e5;
		plane += RenderCycleCounts.Plane / 1e5;
		masked += RenderCycleCounts.Masked / 1e5;
	}
	if (pngPath != nullptr)
	{
		FViewPoint view;
		view.X = centreX;
		view.Y = centreY;
		view.Z = eye;
		for (int i = 0; i < Level.Sectors.Size(); ++i)
		{
			const FSector &sector = Level.Sectors[i];
			if (sector.CeilingTexture != LevelSkyFlat || LevelSkyFlat <= 0)
				continue;
			view.X = sector.Bbox[BOXRIGHT] - 48 * FRACUNIT;
			view.Y = fixed_t((int64_t(sector.Bbox[BOXTOP]) + sector.Bbox[BOXBOTTOM]) / 2);
			view.Z = sector.FloorTexZ + 41 * FRACUNIT;
			view.Angle = ANGLE_180;
			// Looking a little up, over the far wall.
			view.Pitch = -int32_t(ANGLE_90 / 9);
			break;
		}
		R_RenderViewToCanvas(&canvas, 0, 0, Width, Height, view);
		if (!WritePng(canvas, pngPath))
		{
			fprintf(stderr, "bench_render: could not write %s\n", pngPath);
			return 1;
		}
	}
	canvas.Unlock();

	std::vector<FViewPoint> checked;
	for (int i = 0; i < Frames; ++i)
		checked.push_back(pathView(i));
	// The view a game starts with: on the first start, facing its way.
	FViewPoint startView;
	startView.X = centreX;
	startView.Y = centreY;
	startView.Z = eye;
	startView.Angle = angle_t(uint64_t(uint32_t(((start.Angle % 360) + 360) % 360)) * 0x100000000ull / 360);
	checked.push_back(startView);
	for (int i = 0; i < Level.Sectors.Size(); ++i)
	{
		const FSector &sector = Level.Sectors[i];
		const fixed_t x = fixed_t((int64_t(sector.Bbox[BOXLEFT]) + sector.Bbox[BOXRIGHT]) / 2);
		const fixed_t y = fixed_t((int64_t(sector.Bbox[BOXTOP]) + sector.Bbox[BOXBOTTOM]) / 2);
		const FSubsector *inside = R_SubsectorAtPoint(x, y);
		// An eye must fit: a closed door's sector shows nothing from inside.
		if (inside == nullptr || inside->Sector != &sector || sector.CeilingTexZ - sector.FloorTexZ < EyeRoom)
			continue;
		for (angle_t angle : {angle_t(0), ANGLE_90, ANGLE_180, ANGLE_270})
		{
			FViewPoint view;
			view.X = x;
			view.Y = y;
			view.Z = sector.FloorTexZ + EyeHeight;
			view.Angle = angle;
			checked.push_back(view);
		}
	}
	int standIn = 0;
	for (const FSide &side : Level.Sides)
		if (standIn <= 0)
			standIn = side.MidTexture;
	const std::vector<FMissingTexture> missing = StandInMissingTextures(standIn);
	int undrawn = 0, viewsWithHoles = 0, firstView = -1;
	FUndrawnPixels first;
	for (int i = 0; i < int(checked.size()); ++i)
	{
		const FViewPoint view = checked[size_t(i)];
		const FUndrawnPixels holes = FindUndrawnPixels(Width, Height, [&view](DCanvas &target) {
			R_RenderViewToCanvas(&target, 0, 0, target.Width, target.Height, view);
		});
		undrawn += holes.Count;
		viewsWithHoles += holes.Count > 0;
		if (holes.Count > 0 && firstView < 0)
		{
			firstView = i;
			first = holes;
		}
	}

	for (const FMissingTexture &slot : missing)
		*slot.Slot = slot.Was;

	double sum = 0;
	for (double t : times)
		sum += t;
	std::vector<double> sorted = times;
	std::sort(sorted.begin(), sorted.end());
	const double p95 = sorted[size_t(sorted.size() * 95 / 100)];
	printf("%d frames of %s at %dx%d\n", Frames, mapName, Width, Height);
	printf("mean %.3f ms, 95th percentile %.3f ms\n", sum / Frames, p95);
	printf("walls %.3f ms, planes %.3f ms, masked %.3f ms (mean per frame)\n", wall / Frames, plane / Frames,
		masked / Frames);
	const int views = int(checked.size());
	printf("walls lacking a texture they need (left undrawn, not counted below): %d\n", int(missing.size()));
	if (firstView < 0)
		printf("undrawn pixels: 0 in %d views\n", views);
	else
		printf("undrawn pixels: %d in %d of %d views (the first in view %d, at %d,%d)\n", undrawn, viewsWithHoles,
			views, firstView, first.FirstX, first.FirstY);
	printf("peak RSS %ld KB\n", PeakResidentKilobytes());
	return 0;
}
}  // namespace

int main(int argc, char **argv)
{
	const char *pngPath = nullptr;
	EBenchMode mode = BM_Circle;
	std::vector<const char *> positional;
	for (int i = 1; i < argc; ++i)
	{
		if (strcmp(argv[i], "--png") == 0 && i + 1 < argc)
			pngPath = argv[++i];
		else if (strcmp(argv[i], "--survey") == 0)
			mode = BM_Survey;
		else if (strcmp(argv[i], "--load-only") == 0)
			mode = BM_LoadOnly;
		else
			positional.push_back(argv[i]);
	}
	if (positional.size() != 2)
	{
		fprintf(stderr, "usage: bench_render data.wad MAP [--png picture.png] [--survey | --load-only]\n");
		return 2;
	}
	try
	{
		return Run(argv[0], positional[0], positional[1], pngPath, mode);
	}
	catch (const CRecoverableError &error)
	{
		fprintf(stderr, "bench_render: %s", error.GetMessage());
	}
	catch (const std::exception &error)
	{
		fprintf(stderr, "bench_render: %s\n", error.what());
	}
	return 1;
}
