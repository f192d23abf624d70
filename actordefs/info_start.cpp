// The two start-up steps of the actor classes (tying the native records to
// their classes with sprite numbers and defaults; collecting the current
// game's editor numbers and spawn ids) and the console commands that list
// map numbers and summon actors.
#include "actordefs/info.h"

#include <algorithm>
#include <vector>

#include "console/c_cmds.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "game/d_netcmd.h"
#include "render/r_sprites.h"

namespace
{
// The text-colour escape that starts a coloured warning.
constexpr char TextColorEscape = '\x1C';

// A native table whose first sprite is already a sprite number was
// registered through another record; registering it again would read those
// numbers as names.
bool AlreadyRegistered(const FActorClassInfo *info)
{
	return info->OwnedStates[0].Sprite < SpriteTable.Count;
}

void LinkNativeRecord(FActorClassInfo *info)
{
	info->Class->ActorInfo = info;
	if (info->OwnedStates == nullptr || info->NumOwnedStates <= 0)
		return;
	if (AlreadyRegistered(info))
	{
		C_Print("%c+%s is stateless. Fix its default list.\n", TextColorEscape, info->Class->TypeName.GetText());
		return;
	}
	RegisterStateSprites(info->OwnedStates, info->NumOwnedStates);
}

bool InCurrentGame(const FActorClassInfo *info)
{
	return info->GameFilter == GAMEFILTER_Any || (info->GameFilter & GameProfile.GameType) != 0;
}

void RegisterNumbers(FActorClassInfo *info)
{
	if (info == nullptr || !InCurrentGame(info))
		return;
	if (info->SpawnID != 0)
		SpawnIDClasses[info->SpawnID] = info->Class;
	if (info->EditorNumber != -1)
		RegisterEditorNumber(info->EditorNumber, info->Class);
}

void SummonByName(FCommandArgs &args, ENetCommand command)
{
	if (C_CheatsForbidden() || args.ArgCount() < 2)
		return;
	const char *name = args.Arg(1);
	FObjectClass *type = FObjectClass::FindClassNamed(name);
	if (type == nullptr || type->ActorInfo == nullptr)
	{
		C_Print("Unknown class '%s'\n", name);
		return;
	}
	D_WriteNetCmdByte(uint8_t(command));
	D_WriteNetCmdString(type->TypeName.GetText());
}
}  // namespace

void InitActorInfo()
{
	if (SpriteTable.Count == 0)
	{
		FindOrAddSpriteName("TNT1");
		FindOrAddSpriteName("----");
	}
	const TArray<FActorClassInfo *> records = NativeActorClassInfos();
	for (FActorClassInfo *info : records)
		LinkNativeRecord(info);
	for (FActorClassInfo *info : records)
		info->BuildDefaults();
	C_Print("LoadDecorations: Load external actors.\n");
	LoadDecorations();
}

void InitActorNumbers()
{
	std::fill(std::begin(SpawnIDClasses), std::end(SpawnIDClasses), nullptr);
	ClearEditorNumberMap();
	for (FActorClassInfo *info : NativeActorClassInfos())
		RegisterNumbers(info);
	for (FObjectClass *type : FObjectClass::RuntimeActorClasses())
		RegisterNumbers(type->ActorInfo);
}

std::vector<FEditorNumberMap::FEntry> FEditorNumberMap::Entries() const
{
	std::vector<FEntry> entries;
	for (const FNode *bucket : Buckets)
		for (const FNode *node = bucket; node != nullptr; node = node->Next)
			entries.push_back({node->Number, node->Class});
	return entries;
}

CONSOLE_COMMAND(summon) { SummonByName(args, NCMD_SUMMON); }
CONSOLE_COMMAND(summonfriend) { SummonByName(args, NCMD_SUMMONFRIEND); }
CONSOLE_COMMAND(summonfoe) { SummonByName(args, NCMD_SUMMONFOE); }

CONSOLE_COMMAND(dumpmapthings)
{
	std::vector<FEditorNumberMap::FEntry> entries = EditorNumberMap.Entries();
	if (entries.empty())
	{
		C_Print("No map things registered\n");
		return;
	}
	std::stable_sort(entries.begin(), entries.end(),
	                 [](const FEditorNumberMap::FEntry &a, const FEditorNumberMap::FEntry &b) {
		                 return a.Number < b.Number;
	                 });
	for (const FEditorNumberMap::FEntry &entry : entries)
		C_Print("%6d %s\n", int(entry.Number), entry.Class->TypeName.GetText());
}
