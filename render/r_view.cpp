// The view set-up: the player's camera (chase camera, prediction and
// interpolation around it), the projection and its per-view tables, and
// one frame's passes: the BSP walk with its walls, the planes, the masked
// pass.
//
// The projection spreads the field of view over the width of the screen's
// 4:3 area. The art was drawn for 320 x 200 shown at 4:3, whose pixels are
// 1.2 times as tall as wide, so on other screens the vertical scale is the
// horizontal one times 1.2 times the screen's height against its 4:3 width.
// Tables that depend on the window, the field of view and the light
// visibility are rebuilt only when one of them changes.
#include "render/r_view.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "game/d_net.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_bsp.h"
#include "render/r_interpolate.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_planes.h"
#include "render/r_segs.h"
#include "render/r_tables.h"
#include "render/r_things.h"
#include "video/v_modes.h"
#include "video/v_palette.h"
#include "video/v_video.h"

FRenderFrame RenderFrame;
TArray<int16_t> ViewCeilingClip;
TArray<int16_t> ViewFloorClip;
TArray<int16_t> ViewWindowTop;
TArray<int16_t> ViewWindowBottom;
TArray<angle_t> ViewColumnAngle;
TArray<fixed_t> ViewColumnSlope;

namespace
{
// What the per-view tables were built for.
struct FTableKey
{
	int Width = -1, Height = -1;
	int CanvasWidth = -1, CanvasHeight = -1;
	float FOV = -1.0f;
	uint32_t Serial = ~0u;

	bool operator==(const FTableKey &) const = default;
};
FTableKey BuiltFor;

// The steepest look up or down; beyond it the horizon would leave any window.
constexpr int32_t SteepestPitch = int32_t(ANGLE_90 / 9 * 5);

void BuildTables(int width, int height, const DCanvas *canvas, float fov)
{
	const FTableKey key{.Width = width,
		.Height = height,
		.CanvasWidth = canvas->Width,
		.CanvasHeight = canvas->Height,
		.FOV = fov,
		.Serial = R_ViewSetupSerial};
	if (key == BuiltFor)
		return;
	BuiltFor = key;
	const int aspect = V_AspectClass(canvas->Width, canvas->Height);
	const double areaWidth = double(width) * V_AspectColumns(aspect) / 48.0;
	const double screenArea = double(canvas->Width) * V_AspectColumns(aspect) / 48.0;
	const double halfAngle = std::clamp(double(fov), 5.0, 170.0) * M_PI / 360.0;
	const double focalX = areaWidth / 2.0 / std::tan(halfAngle);
	const double focalY = focalX * 1.2 * 4.0 * double(canvas->Height) / (3.0 * screenArea);

	FRenderFrame &view = RenderFrame;
	view.FocalX = fixed_t(focalX * FRACUNIT);
	view.FocalY = fixed_t(focalY * FRACUNIT);
	view.FocalX8 = int64_t(focalX * 256.0);
	view.CenterXFrac = fixed_t(width) << (FRACBITS - 1);
	ViewColumnAngle.Resize(unsigned(width));
	ViewColumnSlope.Resize(unsigned(width));
	for (int x = 0; x < width; ++x)
	{
		const double offset = (x + 0.5 - width / 2.0) / focalX;
		ViewColumnSlope[unsigned(x)] = fixed_t(offset * FRACUNIT);
		// Columns to the right turn clockwise, towards smaller angles.
		ViewColumnAngle[unsigned(x)] = angle_t(int64_t(-std::atan(offset) / (2.0 * M_PI) * 4294967296.0));
	}
	ViewCeilingClip.Resize(unsigned(width));
	ViewFloorClip.Resize(unsigned(width));
	ViewWindowTop.Resize(unsigned(width));
	ViewWindowBottom.Resize(unsigned(width));
	R_SetLightProjection(view.FocalX);
}

void SetCentreRow(int32_t pitch)
{
	FRenderFrame &view = RenderFrame;
	pitch = std::clamp(pitch, -SteepestPitch, SteepestPitch);
	const fixed_t tangent = FineTangentTable[(angle_t(pitch) + ANGLE_90) >> AngleToFineShift];
	const int64_t shift = (int64_t(tangent) * view.FocalY) >> FRACBITS;
	view.CenterYFrac = fixed_t((int64_t(view.Height) << (FRACBITS - 1)) - shift);
	view.CenterY = std::clamp(view.CenterYFrac >> FRACBITS, 0, view.Height);
}

uint32_t TenNanosecondsSince(std::chrono::steady_clock::time_point start)
{
	const auto elapsed = std::chrono::steady_clock::now() - start;
	return uint32_t(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 10);
}


// The camera the player sees through, and where the eye is on it.
AActor *CameraOf(FPlayer *player)
{
	if (player == nullptr)
		return nullptr;
	return player->viewTarget != nullptr ? player->viewTarget : player->body;
}

// Restores the simulation's player after the frame, also when an error
// leaves the frame early.
struct FPredictionScope
{
	FPredictionScope() { P_RunPrediction(); }
	~FPredictionScope() { P_RestoreAfterPrediction(); }
	FPredictionScope(const FPredictionScope &) = delete;
	FPredictionScope &operator=(const FPredictionScope &) = delete;
};
}  // namespace

FViewSpacePoint R_ToViewSpace(fixed_t x, fixed_t y)
{
	const FRenderFrame &view = RenderFrame;
	const int64_t dx = int64_t(x) - view.X;
	const int64_t dy = int64_t(y) - view.Y;
	return {(dx * view.Sin - dy * view.Cos) >> FRACBITS, (dx * view.Cos + dy * view.Sin) >> FRACBITS};
}

fixed_t R_SlopedPlaneHeight(const FSectorPlane &plane, const FSector *sector, fixed_t texZ)
{
	if (plane.C == 0 || plane.InvC == 0)
		return texZ;
	// A sloped plane is drawn flat at its height over the middle of the sector.
	const int64_t x = (int64_t(sector->Bbox[BOXLEFT]) + sector->Bbox[BOXRIGHT]) / 2;
	const int64_t y = (int64_t(sector->Bbox[BOXTOP]) + sector->Bbox[BOXBOTTOM]) / 2;
	const int64_t d = -int64_t(plane.D) - ((int64_t(plane.A) * x + int64_t(plane.B) * y) >> FRACBITS);
	return fixed_t(std::clamp<int64_t>((d * plane.InvC) >> FRACBITS, INT32_MIN, INT32_MAX));
}

void R_RenderViewToCanvas(DCanvas *canvas, int left, int top, int width, int height, const FViewPoint &point)
{
	if (canvas == nullptr || canvas->Buffer == nullptr)
		return;
	const int right = std::min(left + width, canvas->Width);
	const int bottom = std::min(top + height, canvas->Height);
	left = std::max(left, 0);
	top = std::max(top, 0);
	width = right - left;
	height = bottom - top;
	// Rows and columns are 16-bit in the clip arrays.
	if (width <= 0 || height <= 0 || height >= INT16_MAX || width >= INT16_MAX)
		return;

	FRenderFrame &view = RenderFrame;
	view.Origin = canvas->Buffer + ptrdiff_t(top) * canvas->Pitch + left;
	view.Pitch = canvas->Pitch;
	view.Width = width;
	view.Height = height;
	BuildTables(width, height, canvas, point.FOV);
	view.X = point.X;
	view.Y = point.Y;
	view.Z = point.Z;
	view.Angle = point.Angle;
	view.Sin = FineSineTable[point.Angle >> AngleToFineShift];
	view.Cos = FineSineTable[(point.Angle >> AngleToFineShift) + FineAngles / 4];
	view.Camera = point.Camera;
	view.SkyBoxDepth = 0;
	SetCentreRow(point.Pitch);
	R_SetViewLight(point.ExtraLight, point.FixedColormap);
	view.ExtraLight = R_ExtraLight();
	view.FixedMap = R_FixedColormap(nullptr);
	ViewOrigin[0] = view.X;
	ViewOrigin[1] = view.Y;
	ViewOrigin[2] = view.Z;
	ViewYawAngle = view.Angle;

	if (Level.Subsectors.data() == nullptr || Level.Subsectors.Size() <= 0)
		return;
	R_SizePlanes(width, height);
	R_SizeDrawSegs(width);
	R_SizeSprites(width);
	R_SizeBSP(width);
	std::fill(ViewCeilingClip.Data(), ViewCeilingClip.Data() + width, int16_t(-1));
	std::fill(ViewFloorClip.Data(), ViewFloorClip.Data() + width, int16_t(height));
	std::fill(ViewWindowTop.Data(), ViewWindowTop.Data() + width, int16_t(-1));
	std::fill(ViewWindowBottom.Data(), ViewWindowBottom.Data() + width, int16_t(height));
	R_ClearClipSegs();
	R_ClearPlanes();
	R_ClearDrawSegs();
	R_ClearSprites();
	R_LinkParticles();

	auto start = std::chrono::steady_clock::now();
	R_RenderBSP();
	RenderCycleCounts.Wall = TenNanosecondsSince(start);
	start = std::chrono::steady_clock::now();
	R_DrawPlanes();
	RenderCycleCounts.Plane = TenNanosecondsSince(start);
	start = std::chrono::steady_clock::now();
	R_DrawMasked();
	RenderCycleCounts.Masked = TenNanosecondsSince(start);
	RenderCycleCounts.Scan = 0;
}

void DFrameBuffer::RenderPlayerView(FPlayer *player)
{
	// The save picture draws into a canvas of its own, wholly; the screen
	// draws into the view window.
	DCanvas *canvas = RenderTargetCanvas != nullptr ? RenderTargetCanvas : this;
	int left = 0, top = 0, width = canvas->Width, height = canvas->Height;
	if (canvas == this && ViewAreaWidth > 0 && ViewAreaHeight > 0)
	{
		left = ViewAreaLeft;
		top = ViewAreaTop;
		width = ViewAreaWidth;
		height = ViewAreaHeight;
	}
	if (canvas->Buffer == nullptr)
		return;

	AActor *camera = CameraOf(player);
	if (camera == nullptr)
	{
		canvas->ClearRect(left, top, left + width, top + height, GamePalette.BlackIndex, 0);
		return;
	}
	FPredictionScope prediction;
	FInterpolationScope interpolation(R_TicFraction);

	const bool ownBody = camera->playerrecord != nullptr;
	FViewPosition current{.X = camera->X,
		.Y = camera->Y,
		.Z = fixed_t(std::clamp<int64_t>(
			ownBody ? int64_t(camera->playerrecord->eyeZ) : int64_t(camera->Z) + camera->height / 2, INT32_MIN, INT32_MAX)),
		.Angle = camera->Angle,
		.Pitch = camera->Pitch};
	if ((player->stateFlags & PLF_CHASECAM) != 0)
	{
		P_PlaceChaseCamera(camera);
		if (ChaseCameraSector != nullptr)
		{
			current.X = ChaseCameraX;
			current.Y = ChaseCameraY;
			current.Z = ChaseCameraZ;
		}
	}
	const FViewPosition at = R_InterpolateView(camera, current, Net.GameTicCount, R_TicFraction);

	FViewPoint point;
	point.X = at.X;
	point.Y = at.Y;
	point.Z = at.Z;
	point.Angle = at.Angle;
	point.Pitch = at.Pitch;
	point.FOV = R_FieldOfView;
	point.ExtraLight = player->gunLight;
	point.FixedColormap = player->fixedLightmap;
	const bool chasing = (player->stateFlags & PLF_CHASECAM) != 0 && ChaseCameraSector != nullptr;
	point.Camera = chasing ? nullptr : camera;
	R_RenderViewToCanvas(canvas, left, top, width, height, point);
	// The weapon shows only when the player looks out of its own body.
	if (!chasing && camera == static_cast<AActor *>(player->body) && Level.Subsectors.data() != nullptr)
		R_DrawPlayerSprites(player, camera);
}
