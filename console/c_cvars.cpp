// Console variables: conversions between value kinds, the typed classes, the
// rules of a guarded change and the global list.
//
// Static variables of every file register here before main runs, so the list
// head is constant-initialised and nothing in the constructors depends on
// another file's static objects being built.
#include "console/c_cvars.h"
#include "core/m_misc.h"
#include "game/d_userinfotext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/c_completion.h"
#include "console/c_print.h"
#include "core/palettematcher.h"
#include "core/namehash.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/d_net.h"
#include "video/v_palette.h"
#include "video/v_video.h"

namespace
{

constinit FBaseCVar *CVarListHead = nullptr;
// Zero-initialised plain data, so static variables may register before main
// in any order.
constexpr unsigned int CVarBuckets = 4096;
constinit FBaseCVar *CVarHash[CVarBuckets] = {};

FBaseCVar **CVarBucket(const char *name, size_t length)
{
	return &CVarHash[MakeNameHashLen(name, length) % CVarBuckets];
}
bool CallbacksEnabled = false;
bool StartupLocked = false;

// Number-to-text conversions land here; a result stays valid until the next.
char CVarTextBuffer[40];
// A GUID parsed from text lives here until the next parse.
FGUID ParsedGUID;

struct FLatchedValue
{
	FBaseCVar *Var;
	UCVarValue Value;  // a text is an owned copy
	ECVarType Type;
};
TArray<FLatchedValue> LatchedCVarQueue;

const char *SafeText(const char *text) { return text != nullptr ? text : ""; }

bool ToBool(UCVarValue value, ECVarType from)
{
	switch (from)
	{
	case CVAR_Bool: return value.Bool;
	case CVAR_Int: return value.Int != 0;
	case CVAR_Float: return value.Float != 0.0f;
	case CVAR_String:
	{
		const char *text = SafeText(value.String);
		if (strcasecmp(text, "true") == 0)
			return true;
		if (strcasecmp(text, "false") == 0)
			return false;
		return strtol(text, nullptr, 0) != 0;
	}
	default: return false;
	}
}

int32_t ToInt(UCVarValue value, ECVarType from)
{
	switch (from)
	{
	case CVAR_Bool: return value.Bool ? 1 : 0;
	case CVAR_Int: return value.Int;
	case CVAR_Float: return SaturateToInt32(value.Float);
	case CVAR_String: return StrToLong32(SafeText(value.String), 0);
	default: return 0;
	}
}

float ToFloat(UCVarValue value, ECVarType from)
{
	switch (from)
	{
	case CVAR_Bool: return value.Bool ? 1.0f : 0.0f;
	case CVAR_Int: return float(value.Int);
	case CVAR_Float: return value.Float;
	case CVAR_String: return float(strtod(SafeText(value.String), nullptr));
	default: return 0.0f;
	}
}

const char *ToText(UCVarValue value, ECVarType from)
{
	switch (from)
	{
	case CVAR_Bool: return value.Bool ? "true" : "false";
	case CVAR_Int:
		snprintf(CVarTextBuffer, sizeof(CVarTextBuffer), "%i", value.Int);
		return CVarTextBuffer;
	case CVAR_Float:
		snprintf(CVarTextBuffer, sizeof(CVarTextBuffer), "%g", double(value.Float));
		return CVarTextBuffer;
	case CVAR_String: return SafeText(value.String);
	case CVAR_GUID:
		if (value.GUID == nullptr)
			return "";
		FormatGUID(CVarTextBuffer, sizeof(CVarTextBuffer), *value.GUID);
		return CVarTextBuffer;
	default: return "<huh?>";
	}
}

const FGUID *ToGUID(UCVarValue value, ECVarType from)
{
	if (from == CVAR_GUID)
		return value.GUID;
	if (from == CVAR_String && value.String != nullptr && C_ParseGUIDText(value.String, ParsedGUID))
		return &ParsedGUID;
	return nullptr;
}

// A character that is no hexadecimal digit counts as 0 in a GUID's text.
int GUIDDigit(char c)
{
	const int digit = HexDigit(c);
	return digit >= 0 ? digit : 0;
}

unsigned long ReadHexField(const char *text)
{
	const unsigned long value = strtoul(text, nullptr, 16);
	return value > UINT32_MAX ? UINT32_MAX : value;
}

// The answer for a server setting being changed outside start-up and demo
// playback: store it here, refuse it, or send it to every node.
enum EServerInfoRoute
{
	SIR_Store,
	SIR_Refused,
	SIR_Send,
};

EServerInfoRoute RouteServerInfoChange(const char *name)
{
	if (Game.GameState == GS_Startup || Game.DemoPlayback)
		return SIR_Store;
	if (Game.NetworkGame && Net.ArbitratorPlayer != Game.ConsolePlayerNumber)
	{
		C_Print("Only player %d can change %s\n", Net.ArbitratorPlayer + 1, name);
		return SIR_Refused;
	}
	return SIR_Send;
}

}  // namespace

UCVarValue C_ConvertCVarValue(UCVarValue value, ECVarType from, ECVarType to)
{
	switch (to)
	{
	case CVAR_Bool: return UCVarValue::FromBool(ToBool(value, from));
	case CVAR_Int: return UCVarValue::FromInt(ToInt(value, from));
	case CVAR_Float: return UCVarValue::FromFloat(ToFloat(value, from));
	case CVAR_String: return UCVarValue::FromString(ToText(value, from));
	case CVAR_GUID: return UCVarValue::FromGUID(ToGUID(value, from));
	default: return UCVarValue::FromInt(0);
	}
}

bool C_ParseGUIDText(const char *text, FGUID &guid)
{
	if (strlen(text) != 38)
		return false;
	// The braces and dashes are not examined: the fields sit at fixed places.
	static constexpr int BytePlaces[8] = { 20, 22, 25, 27, 29, 31, 33, 35 };
	guid.Data1 = uint32_t(ReadHexField(text + 1));
	guid.Data2 = uint16_t(ReadHexField(text + 10));
	guid.Data3 = uint16_t(ReadHexField(text + 15));
	for (int i = 0; i < 8; ++i)
	{
		const char *pair = text + BytePlaces[i];
		guid.Data4[i] = uint8_t(GUIDDigit(pair[0]) * 16 + GUIDDigit(pair[1]));
	}
	return true;
}

// ---------------------------------------------------------------------------
// The base class

FBaseCVar::FBaseCVar(const char *name, uint32_t flags, FCVarCallback callback)
	: Flags(flags | CVF_AtDefault), Callback(callback)
{
	if (name == nullptr)
		return;
	Name = CopyString(name);
	Next = CVarListHead;
	if (Next != nullptr)
		Next->Prev = this;
	CVarListHead = this;
	// At the head of its chain as of the list, so a lookup finds the newest
	// of two variables of one name in both.
	FBaseCVar **bucket = CVarBucket(Name, strlen(Name));
	HashNext = *bucket;
	*bucket = this;
	C_AddCompletionName(Name);
}

FBaseCVar::~FBaseCVar()
{
	if (Name == nullptr)
		return;
	// Unlinked by identity rather than by name, so that a second variable of
	// the same name can never leave a dangling entry behind.
	if (Prev != nullptr)
		Prev->Next = Next;
	else if (CVarListHead == this)
		CVarListHead = Next;
	if (Next != nullptr)
		Next->Prev = Prev;
	for (FBaseCVar **link = CVarBucket(Name, strlen(Name)); *link != nullptr; link = &(*link)->HashNext)
	{
		if (*link == this)
		{
			*link = HashNext;
			break;
		}
	}
	C_RemoveCompletionName(Name);
	delete[] Name;
}

FBaseCVar *FBaseCVar::GetFirst() { return CVarListHead; }

void FBaseCVar::SetValue(UCVarValue value, ECVarType type)
{
	if ((Flags & CVF_Locked) && StartupLocked)
		return;

	// A next-game server setting of a network game is arbitrated before it can
	// be queued: a queue of one node's own would let any player's change split
	// the nodes when the next game starts.
	const bool nextGameServerInfo =
		(Flags & (CVF_NextGame | CVF_ServerInfo)) == (CVF_NextGame | CVF_ServerInfo);
	if (nextGameServerInfo && Game.NetworkGame)
	{
		const EServerInfoRoute route = RouteServerInfoChange(Name);
		if (route == SIR_Refused)
			return;
		if (route == SIR_Send)
		{
			SendServerInfoChange(this, value, type);
			return;
		}
	}

	if ((Flags & CVF_NextGame) && Game.GameState != GS_Startup && Game.GameState != GS_FullConsole)
	{
		FLatchedValue latched = { this, value, type };
		// The value's memory is the caller's: keep a copy of a text, and carry
		// a GUID as its text.
		if (type == CVAR_String || type == CVAR_GUID)
		{
			latched.Value.String = CopyString(ToText(value, type));
			latched.Type = CVAR_String;
		}
		LatchedCVarQueue.Push(latched);
		return;
	}

	if (Flags & CVF_ServerInfo)
	{
		const EServerInfoRoute route = RouteServerInfoChange(Name);
		if (route == SIR_Refused)
			return;
		if (route == SIR_Send)
		{
			SendServerInfoChange(this, value, type);
			return;
		}
	}

	StoreChange(value, type);
}

void FBaseCVar::SetValueImmediate(UCVarValue value, ECVarType type) { StoreChange(value, type); }

void FBaseCVar::StoreChange(UCVarValue value, ECVarType type)
{
	StoreValue(value, type);
	if (Flags & CVF_UserInfo)
		D_SendUserInfoChange(this);
	if (CallbacksEnabled && Callback != nullptr)
		Callback(*this);
	Flags &= ~CVF_AtDefault;
}

void FBaseCVar::RestoreDefault()
{
	if (Flags & CVF_AtDefault)
		return;
	ECVarType type;
	const UCVarValue def = GetNativeDefault(type);
	SetValue(def, type);
	Flags |= CVF_AtDefault;
}

void FBaseCVar::FollowDefault()
{
	if (!(Flags & CVF_AtDefault))
		return;
	// The stored default rather than the caller's value: that may have pointed
	// into the text the new default replaced.
	ECVarType type;
	const UCVarValue def = GetNativeDefault(type);
	SetValue(def, type);
	Flags |= CVF_AtDefault;
}

// ---------------------------------------------------------------------------
// Bool, int and float

namespace
{
template <typename T> struct FScalarTraits;
template <> struct FScalarTraits<bool>
{
	static UCVarValue Wrap(bool value) { return UCVarValue::FromBool(value); }
	static bool Unwrap(UCVarValue value, ECVarType type) { return ToBool(value, type); }
};
template <> struct FScalarTraits<int32_t>
{
	static UCVarValue Wrap(int32_t value) { return UCVarValue::FromInt(value); }
	static int32_t Unwrap(UCVarValue value, ECVarType type) { return ToInt(value, type); }
};
template <> struct FScalarTraits<float>
{
	static UCVarValue Wrap(float value) { return UCVarValue::FromFloat(value); }
	static float Unwrap(UCVarValue value, ECVarType type) { return ToFloat(value, type); }
};
}  // namespace

template <typename T, ECVarType Kind>
UCVarValue TScalarCVar<T, Kind>::GetValueAs(ECVarType type) const
{
	return C_ConvertCVarValue(FScalarTraits<T>::Wrap(Value), Kind, type);
}

template <typename T, ECVarType Kind>
UCVarValue TScalarCVar<T, Kind>::GetNativeValue(ECVarType &type) const
{
	type = Kind;
	return FScalarTraits<T>::Wrap(Value);
}

template <typename T, ECVarType Kind>
UCVarValue TScalarCVar<T, Kind>::GetDefaultAs(ECVarType type) const
{
	return C_ConvertCVarValue(FScalarTraits<T>::Wrap(DefaultValue), Kind, type);
}

template <typename T, ECVarType Kind>
UCVarValue TScalarCVar<T, Kind>::GetNativeDefault(ECVarType &type) const
{
	type = Kind;
	return FScalarTraits<T>::Wrap(DefaultValue);
}

template <typename T, ECVarType Kind>
void TScalarCVar<T, Kind>::SetDefaultFrom(UCVarValue value, ECVarType type)
{
	DefaultValue = FScalarTraits<T>::Unwrap(value, type);
	FollowDefault();
}

template <typename T, ECVarType Kind>
void TScalarCVar<T, Kind>::StoreValue(UCVarValue value, ECVarType type)
{
	Value = FScalarTraits<T>::Unwrap(value, type);
}

template <typename T, ECVarType Kind>
TScalarCVar<T, Kind> &TScalarCVar<T, Kind>::operator=(T value)
{
	SetValue(FScalarTraits<T>::Wrap(value), Kind);
	return *this;
}

template class TScalarCVar<bool, CVAR_Bool>;
template class TScalarCVar<int32_t, CVAR_Int>;
template class TScalarCVar<float, CVAR_Float>;

// ---------------------------------------------------------------------------
// String

FStringCVar::FStringCVar(const char *name, const char *def, uint32_t flags, FCVarCallback callback)
	: FBaseCVar(name, flags, callback), Value(CopyString(def)), DefaultValue(CopyString(def))
{
}

FStringCVar::~FStringCVar()
{
	delete[] Value;
	delete[] DefaultValue;
}

UCVarValue FStringCVar::GetValueAs(ECVarType type) const
{
	return C_ConvertCVarValue(UCVarValue::FromString(Value), CVAR_String, type);
}

UCVarValue FStringCVar::GetNativeValue(ECVarType &type) const
{
	type = CVAR_String;
	return UCVarValue::FromString(Value);
}

UCVarValue FStringCVar::GetDefaultAs(ECVarType type) const
{
	return C_ConvertCVarValue(UCVarValue::FromString(DefaultValue), CVAR_String, type);
}

UCVarValue FStringCVar::GetNativeDefault(ECVarType &type) const
{
	type = CVAR_String;
	return UCVarValue::FromString(DefaultValue);
}

void FStringCVar::SetDefaultFrom(UCVarValue value, ECVarType type)
{
	ReassignString(&DefaultValue, ToText(value, type));
	FollowDefault();
}

void FStringCVar::StoreValue(UCVarValue value, ECVarType type)
{
	ReassignString(&Value, ToText(value, type));
}

FStringCVar &FStringCVar::operator=(const char *value)
{
	SetValue(UCVarValue::FromString(value), CVAR_String);
	return *this;
}

// ---------------------------------------------------------------------------
// Colour

namespace
{

uint32_t ColorFromText(const char *text)
{
	// Colour names need the X11 colour lump, which is only read once a screen
	// exists.
	if (ScreenFrameBuffer != nullptr)
	{
		char named[16] = "";
		V_LookupColorName(named, sizeof(named), text);
		if (named[0] != '\0')
			return V_ParseColorText(nullptr, named);
	}
	return V_ParseColorText(nullptr, text);
}

int32_t ColorFromValue(UCVarValue value, ECVarType type)
{
	if (type == CVAR_String)
		return int32_t(ColorFromText(SafeText(value.String)));
	return ToInt(value, type);
}

const char *ColorText(int32_t color)
{
	snprintf(CVarTextBuffer, sizeof(CVarTextBuffer), "%02x %02x %02x", (color >> 16) & 0xFF,
		(color >> 8) & 0xFF, color & 0xFF);
	return CVarTextBuffer;
}

}  // namespace

FColorCVar::FColorCVar(const char *name, int32_t def, uint32_t flags, FCVarCallback callback)
	: FIntCVar(name, def, flags, callback)
{
}

UCVarValue FColorCVar::GetValueAs(ECVarType type) const
{
	if (type == CVAR_String)
		return UCVarValue::FromString(ColorText(Value));
	return FIntCVar::GetValueAs(type);
}

UCVarValue FColorCVar::GetDefaultAs(ECVarType type) const
{
	if (type == CVAR_String)
		return UCVarValue::FromString(ColorText(DefaultValue));
	return FIntCVar::GetDefaultAs(type);
}

void FColorCVar::SetDefaultFrom(UCVarValue value, ECVarType type)
{
	DefaultValue = ColorFromValue(value, type);
	FollowDefault();
}

void FColorCVar::StoreValue(UCVarValue value, ECVarType type)
{
	Value = ColorFromValue(value, type);
	if (ScreenFrameBuffer != nullptr)
		Index = PaletteMatcher.Pick((Value >> 16) & 0xFF, (Value >> 8) & 0xFF, Value & 0xFF);
}

FColorCVar &FColorCVar::operator=(int32_t value)
{
	SetValue(UCVarValue::FromInt(value), CVAR_Int);
	return *this;
}

// ---------------------------------------------------------------------------
// Flag

namespace
{

int BitNumber(uint32_t mask)
{
	int bit = 0;
	while (mask > 1)
	{
		mask >>= 1;
		++bit;
	}
	return bit;
}

}  // namespace

FFlagCVar::FFlagCVar(const char *name, FIntCVar &owner, uint32_t mask)
	: FBaseCVar(name, 0, nullptr), Owner(owner), Mask(mask), BitNum(BitNumber(mask))
{
}

UCVarValue FFlagCVar::GetValueAs(ECVarType type) const
{
	return C_ConvertCVarValue(UCVarValue::FromBool(**this), CVAR_Bool, type);
}

UCVarValue FFlagCVar::GetNativeValue(ECVarType &type) const
{
	type = CVAR_Bool;
	return UCVarValue::FromBool(**this);
}

UCVarValue FFlagCVar::GetDefaultAs(ECVarType type) const
{
	const bool bit = (uint32_t(Owner.DefaultValue) & Mask) != 0;
	return C_ConvertCVarValue(UCVarValue::FromBool(bit), CVAR_Bool, type);
}

UCVarValue FFlagCVar::GetNativeDefault(ECVarType &type) const
{
	type = CVAR_Bool;
	return UCVarValue::FromBool((uint32_t(Owner.DefaultValue) & Mask) != 0);
}

namespace
{

int32_t WithBit(int32_t word, uint32_t mask, bool on)
{
	return int32_t(on ? uint32_t(word) | mask : uint32_t(word) & ~mask);
}

}  // namespace

void FFlagCVar::SetDefaultFrom(UCVarValue value, ECVarType type)
{
	const int32_t def = WithBit(Owner.DefaultValue, Mask, ToBool(value, type));
	Owner.SetDefaultFrom(UCVarValue::FromInt(def), CVAR_Int);
}

void FFlagCVar::StoreValue(UCVarValue value, ECVarType type)
{
	const bool bit = ToBool(value, type);
	if (Owner.GetFlags() & CVF_ServerInfo)
	{
		// The message names this variable, the one the player typed.
		const EServerInfoRoute route = RouteServerInfoChange(Name);
		if (route == SIR_Refused)
			return;
		if (route == SIR_Send)
		{
			SendServerInfoBit(&Owner, BitNum, bit);
			return;
		}
	}
	Owner.SetValue(UCVarValue::FromInt(WithBit(Owner.Value, Mask, bit)), CVAR_Int);
}

FFlagCVar &FFlagCVar::operator=(bool value)
{
	SetValue(UCVarValue::FromBool(value), CVAR_Bool);
	return *this;
}

// ---------------------------------------------------------------------------
// GUID

FGUIDCVar::FGUIDCVar(const char *name, const FGUID *def, uint32_t flags, FCVarCallback callback)
	: FBaseCVar(name, flags, callback), Value(), DefaultValue()
{
	if (def == nullptr)
		return;
	Value = *def;
	DefaultValue = *def;
}

UCVarValue FGUIDCVar::GetValueAs(ECVarType type) const
{
	return C_ConvertCVarValue(UCVarValue::FromGUID(&Value), CVAR_GUID, type);
}

UCVarValue FGUIDCVar::GetNativeValue(ECVarType &type) const
{
	type = CVAR_GUID;
	return UCVarValue::FromGUID(&Value);
}

UCVarValue FGUIDCVar::GetDefaultAs(ECVarType type) const
{
	return C_ConvertCVarValue(UCVarValue::FromGUID(&DefaultValue), CVAR_GUID, type);
}

UCVarValue FGUIDCVar::GetNativeDefault(ECVarType &type) const
{
	type = CVAR_GUID;
	return UCVarValue::FromGUID(&DefaultValue);
}

void FGUIDCVar::SetDefaultFrom(UCVarValue value, ECVarType type)
{
	const FGUID *guid = ToGUID(value, type);
	if (guid == nullptr)
		return;
	DefaultValue = *guid;
	FollowDefault();
}

void FGUIDCVar::StoreValue(UCVarValue value, ECVarType type)
{
	const FGUID *guid = ToGUID(value, type);
	if (guid != nullptr)
		Value = *guid;
}

// ---------------------------------------------------------------------------
// The list and the module's switches

FBaseCVar *C_LookupCVar(const char *name, FBaseCVar **prev)
{
	if (prev != nullptr)
		*prev = nullptr;
	if (name == nullptr)
		return nullptr;
	FBaseCVar *var = C_LookupCVarSpan(name, strlen(name));
	if (var != nullptr && prev != nullptr)
		*prev = var->Prev;
	return var;
}

FBaseCVar *C_LookupCVarSpan(const char *text, size_t length)
{
	if (text == nullptr)
		return nullptr;
	for (FBaseCVar *var = *CVarBucket(text, length); var != nullptr; var = var->HashNext)
	{
		// The length first: a span holding a NUL would otherwise match a
		// shorter name and the test of its end would read past it.
		const char *name = var->GetName();
		if (strnlen(name, length + 1) == length && strncasecmp(name, text, length) == 0)
			return var;
	}
	return nullptr;
}

void C_SetCVarByName(const char *name, const char *text)
{
	FBaseCVar *var = C_LookupCVar(name);
	if (var != nullptr)
		var->SetValue(UCVarValue::FromString(text), CVAR_String);
}

void C_EnableCVarCallbacks()
{
	CallbacksEnabled = true;
	for (FBaseCVar *var = CVarListHead; var != nullptr; var = var->GetNext())
	{
		if (var->GetCallback() != nullptr && !(var->GetFlags() & CVF_NoFirstCallback))
			var->GetCallback()(*var);
	}
}

bool C_AreCVarCallbacksEnabled() { return CallbacksEnabled; }

void C_LockNoSetCVars() { StartupLocked = true; }

void C_ApplyLatchedCVars()
{
	// Oldest first, so that of several changes to one variable the newest is
	// the value the next game runs with. A change queued while this runs (by
	// a callback) is applied in the same pass.
	for (unsigned int i = 0; i < LatchedCVarQueue.Size(); ++i)
	{
		const FLatchedValue latched = LatchedCVarQueue[i];
		FBaseCVar *var = latched.Var;
		const uint32_t flags = var->GetFlags();
		var->SetFlags(flags & ~(CVF_ServerInfo | CVF_NextGame));
		var->SetValue(latched.Value, latched.Type);
		var->SetFlags((var->GetFlags() & ~(CVF_ServerInfo | CVF_NextGame)) |
			(flags & (CVF_ServerInfo | CVF_NextGame)));
		if (latched.Type == CVAR_String)
			delete[] latched.Value.String;
	}
	LatchedCVarQueue.Clear();
}

void C_ResetArchivedCVars()
{
	for (FBaseCVar *var = CVarListHead; var != nullptr; var = var->GetNext())
	{
		if (!(var->GetFlags() & CVF_Saved))
			continue;
		ECVarType type;
		const UCVarValue def = var->GetNativeDefault(type);
		var->SetValue(def, type);
	}
}

void C_RefreshColorCVars()
{
	for (FBaseCVar *var = CVarListHead; var != nullptr; var = var->GetNext())
	{
		if (var->GetValueType() == CVAR_Color)
			var->StoreValue(var->GetValueAs(CVAR_Int), CVAR_Int);
	}
}

FStringCVar *C_CreateCVar(const char *name, uint32_t extraFlags)
{
	if (name == nullptr || C_LookupCVar(name) != nullptr)
		return nullptr;
	return new FStringCVar(name, nullptr, CVF_Removable | CVF_Created | extraFlags);
}

void C_DeleteCVar(FBaseCVar *var)
{
	// Only run-time variables live on the heap; a static one is never freed.
	if (var != nullptr && (var->GetFlags() & CVF_Created))
		delete var;
}

void C_SortCVarsByName(uint32_t mask, TArray<FBaseCVar *> &out)
{
	out.Clear();
	for (FBaseCVar *var = CVarListHead; var != nullptr; var = var->GetNext())
	{
		if (var->GetFlags() & mask)
			out.Push(var);
	}
	if (out.Size() < 2)
		return;
	qsort(out.Data(), out.Size(), sizeof(FBaseCVar *), [](const void *a, const void *b) {
		const FBaseCVar *left = *static_cast<FBaseCVar *const *>(a);
		const FBaseCVar *right = *static_cast<FBaseCVar *const *>(b);
		return strcmp(left->GetName(), right->GetName());
	});
}

const uint32_t CVarCategoryMasks[CVCAT_Count] = { 0x0001, 0x0401, 0x0101, 0x0501, 0x0003, 0x0005 };

bool C_CVarInCategory(const FBaseCVar *var, int category)
{
	if (category < 0 || category >= CVCAT_Count)
		return false;
	return (var->GetFlags() & CVarCategoryBits) == CVarCategoryMasks[category];
}
