// Decals: the library of decal definitions (templates, weighted groups,
// colour ramps and animators, read from every DECALDEF lump) and the wall
// decals made from them: pictures stuck on one side of a line, their height
// kept relative to the wall tier they sit on so that they ride moving floors
// and ceilings, continued onto neighbouring walls when wider than their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/c_cvars.h"
#include "core/basictypes.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "play/actors/actor.h"

class DBaseDecal;
class FArchive;
class FDecalAnimator;
class FDecalTemplate;
class FObjectClass;
struct FSide;

// Stat lists: wall decals and impact decals never tick (below the first
// thinking list); the animation thinkers do.
constexpr int STAT_DECAL = 1;
constexpr int STAT_IMPACTDECAL = 2;
constexpr int STAT_DECALTHINKER = 36;

// A group inside a group is resolved again; past this depth (a group that
// redefinition made its own member) no decal is placed.
constexpr int MaxDecalGroupDepth = 16;
// Identifiers a DECALDEF entry may take; 0 is none.
constexpr int64_t MinDecalId = 1;
constexpr int64_t MaxDecalId = 255;
// Scales are limited to 1/256 .. 256.0 (16.16).
constexpr fixed_t MinDecalScale = 256;
constexpr fixed_t MaxDecalScale = 16777216;
// Colour ramps: 256 bytes each, at most 256 of them. Ramp 0 is the identity,
// which every decal without a `colors` ramp uses.
constexpr size_t DecalRampSize = 256;
constexpr size_t MaxDecalRamps = 256;
// Decal names a peer may send with the spray command.
constexpr size_t MaxDecalNameLength = 63;
// Copies one spread may make, however many walls the decal crosses.
constexpr int MaxSpreadCopies = 64;

// Render styles packed as FBlendStyle (operation, source, destination, flags).
constexpr uint32_t DecalStyleSolid = 0x02030201;
constexpr uint32_t DecalStyleAdd = 0x00010201;
constexpr uint32_t DecalStyleTranslucent = 0x00030201;
constexpr uint32_t DecalStyleFuzzy = 0x00030204;
constexpr uint32_t DecalStyleShaded = 0x0C030201;
// The flag of a style's top byte that takes the shade colour.
constexpr uint32_t DecalStyleFillFlag = 0x08u << 24;

// Render flags of templates and wall decals.
enum EDecalFlags : uint32_t
{
	DECALF_FlipX = 0x0001,
	DECALF_FlipY = 0x0002,
	DECALF_FullBright = 0x0010,
	DECALF_RandomFlipX = 0x0100,
	DECALF_RandomFlipY = 0x0200,
	DECALF_TemplateDefault = 0x1000,
	DECALF_Invisible = 0x8000,
	// Bits 8-9 of a wall decal: the tier its height is relative to.
	DECALF_RelAbsolute = 0x0000,
	DECALF_RelUpper = 0x0100,
	DECALF_RelLower = 0x0200,
	DECALF_RelMiddle = 0x0300,
	DECALF_RelMask = 0x0300,
	// Bits 10-11: the tier the picture is clipped to.
	DECALF_ClipUpper = 0x0400,
	DECALF_ClipLower = 0x0C00,
	DECALF_ClipMask = 0x0C00,
	// The placement bits a copy on another wall works out for itself.
	DECALF_PlacementMask = 0x0F00,
	// The bits of a wall decal that its template does not set.
	DECALF_KeptByDecal = 0x8F04,
};

// One named entry of the library.
class FDecalBase
{
public:
	virtual ~FDecalBase() = default;

	// The template this entry stands for: itself for a template, one member
	// resolved for a group; null for a group without members or when groups
	// nest deeper than MaxDecalGroupDepth.
	const FDecalTemplate *PickTemplate() const;
	// Replaces every pointer to from that this entry holds with to.
	virtual void RedirectReference(const FDecalBase *from, FDecalBase *to) = 0;
	// The template itself, or null for a group.
	virtual const FDecalTemplate *AsTemplate() const { return nullptr; }

	FNameRef Name;
	uint8_t Identifier = 0;
	// The actor classes whose default decal is this entry.
	std::vector<FObjectClass *> Users;

protected:
	// One step of PickTemplate: the entry itself for a template, a drawn
	// member for a group.
	virtual const FDecalBase *PickOnce() const = 0;
};

class FDecalTemplate : public FDecalBase
{
public:
	void RedirectReference(const FDecalBase *from, FDecalBase *to) override;
	const FDecalTemplate *AsTemplate() const override { return this; }
	// Applies the template to a freshly placed wall decal.
	void ConfigureDecal(DBaseDecal *decal, FSide *side) const;

	fixed_t ScaleX = FRACUNIT, ScaleY = FRACUNIT;
	// RGB in bits 0-23, the nearest palette index in bits 24-31.
	uint32_t ShadeColor = 0;
	uint16_t RampNumber = 0;
	uint32_t RenderStyle = DecalStyleSolid;
	int16_t PicNum = -1;
	uint16_t RenderFlags = DECALF_TemplateDefault;
	uint16_t Alpha = 0x8000;  // 1.15 fixed
	FDecalAnimator *Animator = nullptr;
	FDecalBase *LowerDecal = nullptr;

protected:
	const FDecalBase *PickOnce() const override { return this; }
};

class FDecalGroup : public FDecalBase
{
public:
	struct FMember
	{
		uint16_t Weight;
		uint8_t Threshold;
		FDecalBase *Entry;
	};

	void RedirectReference(const FDecalBase *from, FDecalBase *to) override;
	// Inserts before the first member at least as heavy and recomputes the
	// thresholds; a weight of 0 adds nothing.
	void AddMember(FDecalBase *entry, uint16_t weight);

	std::vector<FMember> Members;  // ascending weight

protected:
	const FDecalBase *PickOnce() const override;
};

// The one library. Its state lives in the source file, owned there and reset
// by Clear.
class FDecalCatalog
{
public:
	// Deletes every decal template, group, colour ramp and animator.
	static void Clear();
	// Reads every DECALDEF lump in lump order, then turns the decal names of
	// the classes defined at run time into decals.
	static void ReadDecalDefinitions();
	// Reads one DECALDEF text, named lumpName in its messages.
	static void ReadText(const char *lumpName, const char *text, size_t length);

	// Case-insensitive; null for a null name or none.
	static FDecalBase *FindByName(const char *name);
	static FDecalBase *FindById(int id);
	// Null for identifier 0 or none; a group identifier yields a member.
	static const FDecalTemplate *PickById(int id);
	// Inserts the entry, replacing one of the same name: what pointed to
	// the old one points to the new one.
	static FDecalBase *AddEntry(std::unique_ptr<FDecalBase> entry);
	// The ramp from one 0xRRGGBB colour to another, made first when missing;
	// 0 (the identity) once the table is full.
	static uint16_t FindOrMakeRamp(uint32_t start, uint32_t end);
	// The 256 bytes of a ramp; null for a number the table does not hold.
	static const uint8_t *RampTable(uint16_t number);
	static size_t RampCount();

	// The most recently defined animator of that name, or null.
	static FDecalAnimator *FindAnimator(const char *name);
	static FDecalAnimator *AddAnimator(std::unique_ptr<FDecalAnimator> animator);
	// The members combiners name, in order of definition.
	static std::vector<FDecalAnimator *> &CombinerMembers();
};

// Marks the colour of DECAL_SpawnImpactByName as a tint 0xRRGGBB in its low
// bits; a colour without it (0) leaves the decal as defined.
constexpr uint32_t DECAL_TintPresent = 0x80000000u;

// A decal on one side of a line. Its height is relative to the tier named
// by its render flags' bits 8-9.
class DBaseDecal : public DThinker
{
	DECLARE_OBJECT_CLASS(DBaseDecal, DThinker)
public:
	DBaseDecal();
	explicit DBaseDecal(fixed_t z);
	// Takes the thing's height, scales, opacity, render flags, picture,
	// style, fill colour (as shade colour) and translation (as ramp).
	explicit DBaseDecal(const AActor *thing);

	// Appends the decal to the side's list and makes its height relative to
	// the tier it lands on; the texture of that tier.
	int AttachToWall(FSide *side, fixed_t x, fixed_t y);
	// The map point of the decal's anchor on the side.
	void WallPoint(const FSide *side, fixed_t &x, fixed_t &y) const;
	// The decal's height in map space.
	fixed_t AbsoluteHeight(const FSide *side) const;
	void SetTint(int red, int green, int blue);
	void SetTint(uint32_t rgb);
	// Continues the decal onto the walls next to its own.
	void SpreadAcross(const FDecalTemplate *tpl, FSide *side, fixed_t x, fixed_t y, fixed_t z);
	// A copy of this decal on another side.
	virtual DBaseDecal *CloneOnWall(const FDecalTemplate *tpl, fixed_t x, fixed_t y, fixed_t z, FSide *side);

	void Destroy() override;
	void Serialize(FArchive &arc) override;

	DBaseDecal *WallNext = nullptr;
	DBaseDecal **WallPrev = nullptr;
	int32_t LeftDistance = 0;  // 2.30 fraction along the side
	fixed_t Z = 0;
	fixed_t ScaleX = FRACUNIT, ScaleY = FRACUNIT;
	fixed_t Alpha = FRACUNIT;
	uint32_t AlphaColor = 0;
	uint16_t Translation = 0;
	uint16_t PicNum = 0xFFFF;
	uint32_t RenderFlags = 0;
	uint32_t RenderStyle = DecalStyleSolid;

protected:
	DBaseDecal(int statnum, fixed_t z);
	// Attaches and configures a fresh copy of this decal.
	DBaseDecal *CopyOnto(DBaseDecal *copy, const FDecalTemplate *tpl, fixed_t x, fixed_t y, FSide *side);
	// Unlinks from the side's list.
	void Unlink();
};

// A decal left by an attack, counted in ImpactDecalCount and capped by
// cl_maxdecals.
class DImpactDecal : public DBaseDecal
{
	DECLARE_OBJECT_CLASS(DImpactDecal, DBaseDecal)
public:
	DImpactDecal();
	explicit DImpactDecal(fixed_t z);

	// Makes room under the cap and places a counted impact decal; null when
	// the cap is 0 or the wall refuses it.
	static DImpactDecal *Make(fixed_t z);

	DBaseDecal *CloneOnWall(const FDecalTemplate *tpl, fixed_t x, fixed_t y, fixed_t z, FSide *side) override;
	void Destroy() override;
	// Read back, the decal is counted again.
	void Serialize(FArchive &arc) override;

private:
	bool Counted = false;
};

// The map thing 9200: puts the decal of its first argument on the wall
// behind it and goes.
class ADecal : public AActor
{
	DECLARE_OBJECT_CLASS(ADecal, AActor)
public:
	void BeginPlay() override;

private:
	void PlaceBehind(const FDecalTemplate *tpl);
};
constexpr int16_t DecalThingNumber = 9200;
// How far behind itself the thing looks for a wall.
constexpr fixed_t DecalThingReach = 64 * FRACUNIT;

// Places an impact decal of the template where an attack met a wall; colour
// 0 is none. Null when nothing was placed.
DBaseDecal *DECAL_SpawnImpact(const FDecalTemplate *tpl, fixed_t x, fixed_t y, fixed_t z, FSide *side,
                              uint32_t colour);

// Puts the named decal on the wall side at the point, while cl_maxdecals is
// above 0, tinted when the colour carries DECAL_TintPresent.
void DECAL_SpawnImpactByName(const char *decalName, fixed_t x, fixed_t y, fixed_t z, FSide *side, uint32_t colour);

// The impact decals on the walls now, which cl_maxdecals caps.
extern int32_t ImpactDecalCount;

// Writes or reads one side's decal list.
void ArchiveWallDecals(FArchive &arc, DBaseDecal *&head);
// Before the thinkers are read: the count starts over, and every impact
// decal read back counts itself.
void ResetImpactDecalCounter(FArchive &arc);

// Console variables of the decals.
EXTERN_CVAR(Int, cl_maxdecals)
EXTERN_CVAR(Bool, cl_spreaddecals)
