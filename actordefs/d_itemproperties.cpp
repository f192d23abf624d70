// The item-list and game properties of ACTOR bodies: the items a class drops
// or a player class starts with, icons, game-specific pickup messages, the
// game filter, conversation ids and the power-up type.
//
// Both item lists build the one list of the parse record; the end of the
// block hands it to the class. Names from the text reach messages only as
// arguments.
#include "actordefs/d_propertyhandlers.h"

#include <strings.h>

#include <string>

#include "actordefs/classmeta.h"
#include "actordefs/d_parse.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_print.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "core/sc_man.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "games/vendil/p_conversation.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "video/v_texture.h"

namespace
{
constexpr int32_t AlwaysDropped = 255;
constexpr int32_t DefaultDropAmount = -1;
constexpr int32_t DefaultStartAmount = 1;
constexpr int32_t NoConversationId = -1;

// The game words of pickupmessage and game with their game bits ("Mirel"
// is the second and third games together).
struct FGameWord
{
	const char *Word;
	uint8_t Games;
};
constexpr FGameWord GameWords[] = {
	{"Tesk", GAMEFILTER_Tesk},
	{"Morvane", GAMEFILTER_Morvane},
	{"Talvo", GAMEFILTER_Talvo},
	{"Mirel", GAMEFILTER_Morvane | GAMEFILTER_Talvo},
	{"Vendil", GAMEFILTER_Vendil},
};

const FGameWord *FindGameWord(const char *text)
{
	for (const FGameWord &word : GameWords)
		if (strcasecmp(text, word.Word) == 0)
			return &word;
	return nullptr;
}

const char *ReadText(FScriptScanner &sc)
{
	sc.SC_RequireString();
	return sc.TokenText;
}

int32_t ReadInteger(FScriptScanner &sc)
{
	sc.SC_RequireNumber();
	return sc.IntValue;
}

// A number after a comma, or written directly as the next token.
bool TryOptionalNumber(FScriptScanner &sc, int32_t &value)
{
	if (sc.SC_TryString(","))
	{
		value = ReadInteger(sc);
		return true;
	}
	if (!sc.SC_TryNumber())
		return false;
	value = sc.IntValue;
	return true;
}

// The first list property of a block starts the class's own list, so that
// it does not extend the parent's.
void BeginItemList(ActorParseRecord &record)
{
	if (record.DropItemsDeclared)
		return;
	record.DropItems.clear();
	record.DropItemsDeclared = 1;
}

// Each entry goes to the head: the finished list runs against the text.
void AddListItem(ActorParseRecord &record, const FDropItem &item)
{
	record.DropItems.insert(record.DropItems.begin(), item);
}

// A texture id from the graphics namespace, else the sprites'; 0 none.
int32_t FindIcon(const char *name)
{
	int32_t texture = R_AddPatchByName(name, NSP_GRAPHICS);
	if (texture < 0)
		texture = R_AddPatchByName(name, NSP_SPRITES);
	return texture < 0 ? 0 : texture;
}

void ReportMissingIcon(const char *icon, const ActorParseRecord &record)
{
	C_Print("Icon '%s' for '%s' not found\n", icon, record.Info->Class->TypeName.GetText());
}

// The teaser editions ship without most icon graphics, and a class meant
// for another game has none in this one.
bool ShouldReportItemIcon(const ActorParseRecord &record)
{
	const uint8_t filter = record.Info->GameFilter;
	if (filter != 0 && (filter & GameProfile.GameType) == 0)
		return false;
	return (GameProfile.Flags & GPF_Teaser) == 0;
}

}  // namespace

void DEF_ParseDropItemProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	BeginItemList(record);
	FDropItem item = {FNameRef(ReadText(sc)), AlwaysDropped, DefaultDropAmount, nullptr};
	int32_t probability;
	if (TryOptionalNumber(sc, probability))
	{
		// The chance is kept in a byte: 256 would wrap to never.
		if (probability < 0 || probability > AlwaysDropped)
			sc.SC_RaiseScriptError("Drop item probability %d out of range", int(probability));
		item.Probability = probability;
		TryOptionalNumber(sc, item.Amount);
	}
	AddListItem(record, item);
}

void DEF_ParseStartItemProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	BeginItemList(record);
	FDropItem item = {FNameRef(ReadText(sc)), AlwaysDropped, DefaultStartAmount, nullptr};
	TryOptionalNumber(sc, item.Amount);
	AddListItem(record, item);
}

DEFAULTS_ACCESS void DEF_ParseIconProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record)
{
	const char *name = ReadText(sc);
	const int32_t icon = FindIcon(name);
	reinterpret_cast<AInventory *>(defaults)->Icon = icon;
	if (icon == 0 && ShouldReportItemIcon(record))
		ReportMissingIcon(name, record);
}

DEFAULTS_ACCESS void DEF_ParseScoreIconProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record)
{
	const char *name = ReadText(sc);
	const int32_t icon = FindIcon(name);
	reinterpret_cast<APlayerPawn *>(defaults)->scoreicon = icon;
	if (icon == 0)
		ReportMissingIcon(name, record);
}

void DEF_ParsePickupMessageProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	const std::string first = ReadText(sc);
	const FGameWord *game = FindGameWord(first.c_str());
	FClassMetaList &meta = record.Info->Class->Meta;
	if (game == nullptr || !sc.SC_TryString(","))
	{
		meta.SetString(AIMETA_PickupMessage, first.c_str());
		return;
	}
	const char *message = ReadText(sc);
	if ((game->Games & GameProfile.GameType) != 0)
		meta.SetString(AIMETA_PickupMessage, message);
}

void DEF_ParseGameProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	const char *text = ReadText(sc);
	if (strcasecmp(text, "Any") == 0)
	{
		record.Info->GameFilter = GAMEFILTER_Any;
		return;
	}
	const FGameWord *game = FindGameWord(text);
	if (game == nullptr)
		sc.SC_RaiseScriptError("Unknown game type %s", text);
	record.Info->GameFilter |= game->Games;
}

void DEF_ParseConversationIdProperty(FScriptScanner &sc, AActor *, ActorParseRecord &record)
{
	int32_t id = ReadInteger(sc);
	if (sc.SC_TryString(","))
	{
		const int32_t olderTeaser = ReadInteger(sc);
		sc.SC_ExpectString(",");
		const int32_t newerTeaser = ReadInteger(sc);
		const int32_t number = DEF_ConversationIdNumber();
		if (number == DP_ConversationIDDemoOld)
			id = olderTeaser;
		else if (number == DP_ConversationIDDemoNew)
			id = newerTeaser;
	}
	if (id == NoConversationId)
		return;
	if (id < 0 || id >= NumConversationIds)
		sc.SC_RaiseScriptError("ConversationID must be in the range [0,%d]", NumConversationIds - 1);
	ConversationClasses[id] = record.Info->Class;
}

// The lookup adds no name: a misspelt type leaves the name table as it was.
DEFAULTS_ACCESS void DEF_ParsePowerupTypeProperty(FScriptScanner &sc, AActor *defaults, ActorParseRecord &record)
{
	const std::string name = std::string("Power") + ReadText(sc);
	const FObjectClass *type = FObjectClass::FindClassNamed(name.c_str());
	const char *owner = record.Info->Class->TypeName.GetText();
	if (type == nullptr)
		sc.SC_RaiseScriptError("Unknown powerup type '%s' in '%s'\n", name.c_str(), owner);
	if (!type->IsDescendantOf(&APowerup::StaticClass))
		sc.SC_RaiseScriptError("Invalid powerup type '%s' in '%s'\n", name.c_str(), owner);
	reinterpret_cast<APowerupGiver *>(defaults)->PowerupType = type;
}
