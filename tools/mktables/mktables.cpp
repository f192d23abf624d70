// Writes the renderer's trigonometry tables as a C++ source on standard output
// (render/r_tables.cpp). The tables are generated once and checked in rather
// than built at start-up: the host's and the handheld's maths libraries may
// round differently, and every machine of a network game must move actors by
// the very same numbers.
//
// Build and run by hand from the repository root:
//   g++ -std=c++20 -O2 -Wall -Wextra tools/mktables/mktables.cpp -o /tmp/mktables
//   /tmp/mktables > render/r_tables.cpp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace
{
constexpr int FineAngles = 8192;
constexpr int SlopeRange = 2048;
constexpr double Pi = 3.14159265358979323846;
constexpr double FracUnit = 65536.0;

int32_t ClampToInt32(double value)
{
	const double rounded = std::nearbyint(value);
	if (rounded > double(std::numeric_limits<int32_t>::max()))
		return std::numeric_limits<int32_t>::max();
	if (rounded < double(std::numeric_limits<int32_t>::min()))
		return std::numeric_limits<int32_t>::min();
	return int32_t(rounded);
}

// Eight values a line keeps the file readable and diffable.
template <typename Fn>
void WriteRows(int count, const char *format, Fn value)
{
	for (int i = 0; i < count; ++i)
	{
		printf(i % 8 == 0 ? "\t" : " ");
		printf(format, value(i));
		printf(",");
		if (i % 8 == 7 || i == count - 1)
			printf("\n");
	}
}
}  // namespace

int main()
{
	printf("// The renderer's trigonometry tables, written by tools/mktables (see\n"
	       "// tools/README.md). Do not edit by hand: run the generator again.\n"
	       "#include \"render/r_tables.h\"\n\n"
	       "#include \"render/r_main.h\"\n\n");

	// Step i of a turn is exactly i / 8192 of it, so the axes give exact 0 and 1.
	printf("fixed_t FineSineTable[FineAngles + FineAngles / 4] = {\n");
	WriteRows(FineAngles + FineAngles / 4, "%d", [](int i) {
		return int(ClampToInt32(std::sin(2.0 * Pi * i / FineAngles) * FracUnit));
	});
	printf("};\n\n");

	// Half a step off the axes, so that no entry is the infinite tangent of a
	// quarter turn.
	printf("const fixed_t FineTangentTable[FineAngles / 2] = {\n");
	WriteRows(FineAngles / 2, "%d", [](int i) {
		return int(ClampToInt32(std::tan((i - FineAngles / 4 + 0.5) * 2.0 * Pi / FineAngles) * FracUnit));
	});
	printf("};\n\n");

	printf("const angle_t TanToAngleTable[SlopeRange + 1] = {\n");
	WriteRows(SlopeRange + 1, "0x%08xu", [](int i) {
		const double turns = std::atan(double(i) / SlopeRange) / (2.0 * Pi);
		return unsigned(uint32_t(std::nearbyint(turns * 4294967296.0)));
	});
	printf("};\n");
	return 0;
}
