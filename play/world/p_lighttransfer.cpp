// Light transfers. The targets' light fields are signed bytes that the
// renderer reads as an absolute level once their flag is set; they take the
// source level's bit pattern, so that 200 reads back as 200.
#include "play/world/p_lighttransfer.h"

#include "core/farchive.h"
#include "core/m_error.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/world/dsectoreffect.h"
#include "play/world/p_tagiterate.h"

DEFINE_OBJECT_CLASS(DLightTransfer)
DEFINE_OBJECT_CLASS(DWallLightTransfer)

namespace
{
// The sector flag byte's bit for an absolute plane light.
constexpr uint8_t PlaneLightAbsolute = 0x01;

int8_t LightBits(uint8_t level)
{
	return int8_t(level);
}

// The source sector, written as its index; read back, one that is no
// sector of the level refuses the savegame, naming the class.
void SerializeSource(FArchive &arc, FSector *&source, const char *className)
{
	const uint32_t count = uint32_t(Level.Sectors.Size());
	if (arc.IsStoring())
	{
		arc.SerializeArrayPointer(Level.Sectors.data(), source, count);
		return;
	}
	const uint32_t index = arc.ReadPackedCount();
	if (index == NullArrayIndex)
		I_RaiseError("Savegame: %s without a source sector\n", className);
	if (index >= count)
		I_RaiseError("Savegame: %s with source sector %u, the level has %u\n", className, index, count);
	source = &Level.Sectors[index];
}

template <typename Action>
void ForEachSectorOfTag(int32_t tag, Action action)
{
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
		action(Level.Sectors[size_t(index)]);
}

FSide *SideOf(int32_t index)
{
	if (index < 0 || index >= Level.Sides.Size())
		return nullptr;
	return &Level.Sides[size_t(index)];
}

// Calls action(side) for each side of the id's lines that the flags choose.
template <typename Action>
void ForEachChosenSide(int32_t id, uint8_t flags, Action action)
{
	for (int32_t index = P_NextLineWithId(id, -1); index >= 0; index = P_NextLineWithId(id, index))
	{
		const FLine &line = Level.Lines[size_t(index)];
		FSide *front = (flags & WLF_FrontSides) != 0 ? SideOf(line.SideFront) : nullptr;
		FSide *back = (flags & WLF_BackSides) != 0 ? SideOf(line.SideBack) : nullptr;
		if (front != nullptr)
			action(*front);
		if (back != nullptr)
			action(*back);
	}
}
}  // namespace

DLightTransfer::DLightTransfer(FSector *from, int32_t tag, ELightTransferPlane plane)
    : DThinker(STAT_SECTOREFFECT), lastLight(from->LightLevel), source(from), targetTag(tag), copyFloor(plane)
{
	CopyLight();
	const bool floors = copyFloor != TRANSFER_Ceilings;
	ForEachSectorOfTag(targetTag, [&](FSector &sector) {
		(floors ? sector.FloorLightFlags : sector.CeilingLightFlags) |= PlaneLightAbsolute;
	});
	MoveToStatList(STAT_LIGHTTRANSFER);
}

void DLightTransfer::CopyLight() const
{
	const bool floors = copyFloor != TRANSFER_Ceilings;
	ForEachSectorOfTag(targetTag, [&](FSector &sector) {
		(floors ? sector.FloorLight : sector.CeilingLight) = LightBits(lastLight);
	});
}

void DLightTransfer::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeByte(lastLight);
	SerializeSource(arc, source, "DLightTransfer");
	arc.SerializeInt32(targetTag).SerializeByte(copyFloor);
}

void DLightTransfer::Tick()
{
	if (source == nullptr || source->LightLevel == lastLight)
		return;
	lastLight = source->LightLevel;
	CopyLight();
}

DWallLightTransfer::DWallLightTransfer(FSector *from, int32_t lineId, uint8_t wallFlags)
    : DThinker(STAT_SECTOREFFECT), lastLight(from->LightLevel), flags(wallFlags), source(from), targetId(lineId)
{
	CopyLight();
	const uint8_t sideFlags = (flags & WLF_NoShading) != 0 ? WALLF_AbsLighting : WALLF_AbsLighting | WALLF_AutoContrast;
	ForEachChosenSide(targetId, flags, [&](FSide &side) { side.Flags |= sideFlags; });
	MoveToStatList(STAT_LIGHTTRANSFER);
}

void DWallLightTransfer::CopyLight() const
{
	ForEachChosenSide(targetId, flags, [&](FSide &side) { side.Light = LightBits(lastLight); });
}

void DWallLightTransfer::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeByte(lastLight);
	SerializeSource(arc, source, "DWallLightTransfer");
	arc.SerializeInt32(targetId).SerializeByte(flags);
}

void DWallLightTransfer::Tick()
{
	if (source == nullptr || source->LightLevel == lastLight)
		return;
	lastLight = source->LightLevel;
	CopyLight();
}
