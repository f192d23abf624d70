// The step that runs once every DECORATE lump is read. Definitions may name
// classes that are defined later (a weapon's ammunition and twin, a piece's
// weapon), so those names wait in fields of their own until now; here they
// become classes, the classes the lumps made are checked, and the quest-item
// table is filled.
//
// Only classes made at run time are checked: the native ones are the
// program's own and known to be whole. A check applies only where a name
// was pending; a weapon that names no ammunition has none, which is valid.
#include "actordefs/d_parse.h"

#include <cstdio>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/thingdef.h"
#include "core/m_error.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "objects/a_itemdefaults.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"

const FObjectClass *QuestItemClasses[NumQuestItems + 1] = {};

namespace
{
// Friendly monsters never count as kills, whoever defined them.
DEFAULTS_ACCESS void ClearFriendlyKillCount(FObjectClass *cls)
{
	auto *defaults = reinterpret_cast<AActor *>(cls->Defaults);
	if ((defaults->flagword1 & AActor::MF_FRIENDLY) != 0)
		defaults->flagword1 &= ~uint32_t(AActor::MF_COUNTKILL);
}

// A weapon with none of the four labels is an abstract base for others and
// passes; one with some must have them all.
void CheckWeaponLabels(const FObjectClass *cls)
{
	struct FRequiredLabel
	{
		EPredefinedName Name;
		const char *Word;  // as the message names the label
	};
	static constexpr FRequiredLabel Labels[] = {
		{NAME_Ready, "ready"},
		{NAME_Select, "select"},
		{NAME_Deselect, "deselect"},
		{NAME_Fire, "fire"},
	};
	const FActorClassInfo *info = cls->ActorInfo;
	const FRequiredLabel *missing = nullptr;
	bool anyFound = false;
	for (const FRequiredLabel &label : Labels)
	{
		const bool found = info != nullptr && info->FindState(label.Name) != nullptr;
		anyFound = anyFound || found;
		if (!found && missing == nullptr)
			missing = &label;
	}
	if (anyFound && missing != nullptr)
		I_RaiseError("Weapon %s doesn't define a %s state.\n", cls->TypeName.GetText(), missing->Word);
}

// The native piece base names no weapon and passes; a named weapon must
// exist and be a weapon, native pieces included.
DEFAULTS_ACCESS void ResolvePieceWeapon(FObjectClass *cls)
{
	auto *piece = reinterpret_cast<AWeaponPiece *>(cls->Defaults);
	const FNameRef name = piece->WeaponClassName;
	if (name.GetIndex() == 0)
		return;
	piece->WeaponClassName = FNameRef();
	const FObjectClass *weapon = FObjectClass::FindClassByName(name);
	if (weapon == nullptr)
		I_RaiseError("Unknown weapon type '%s' in '%s'\n", name.GetText(), cls->TypeName.GetText());
	if (!weapon->IsDescendantOf(&AWeapon::StaticClass))
		I_RaiseError("Invalid weapon type '%s' in '%s'\n", name.GetText(), cls->TypeName.GetText());
	// A holder keeps one bit per piece: no other count can ever complete.
	const int32_t count = WPN_PieceCount(weapon);
	if (WPN_CompletePieceMask(count) == 0)
		I_RaiseError("Weapon '%s' of '%s' has %d pieces; a weapon of pieces has 1 to %d\n", name.GetText(),
		             cls->TypeName.GetText(), int(count), int(MaxPiecesPerWeapon));
	piece->WeaponClass = weapon;
}

void FinishActorClass(FObjectClass *cls, bool check)
{
	ClearFriendlyKillCount(cls);
	if (cls->IsDescendantOf(&AWeapon::StaticClass))
	{
		WPN_ResolveTypeNames(cls, check);
		if (check)
			CheckWeaponLabels(cls);
		return;
	}
	if (cls->IsDescendantOf(&AWeaponPiece::StaticClass))
		ResolvePieceWeapon(cls);
}

// Looked up without adding names: an absent quest item leaves no trace in
// the name table.
void FillQuestItemClasses()
{
	QuestItemClasses[0] = nullptr;
	for (int quest = 1; quest <= NumQuestItems; ++quest)
	{
		char name[16];
		std::snprintf(name, sizeof(name), "QuestItem%d", quest);
		const FNameRef ref(name, ENameLookup::NoCreate);
		QuestItemClasses[quest] = ref.GetIndex() != 0 ? FObjectClass::FindClassByName(ref) : nullptr;
	}
}
}  // namespace

void DEF_FinishDefinitions()
{
	const FClassList runtime = FObjectClass::RuntimeActorClasses();
	const FObjectClass *firstChecked = runtime.Size() > 0 ? runtime[0] : nullptr;
	bool check = false;
	for (FObjectClass *cls : FObjectClass::AllClasses())
	{
		// Every class after the first run-time one was made at run time too.
		check = check || cls == firstChecked;
		if (cls->Defaults == nullptr || !cls->IsDescendantOf(&AActor::StaticClass))
			continue;
		FinishActorClass(cls, check);
	}
	FillQuestItemClasses();
}
