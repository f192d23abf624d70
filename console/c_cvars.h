// Console variables: the program's named, typed settings.
//
// Every module declares its own variables as static objects with the macros at
// the end of this file; the console, bindings, the configuration file, menus,
// savegames, demos and the network find them by name in one global list. The
// list head is constant-initialised, so variables of any file may register
// during static initialisation. Change callbacks stay off until the start-up
// driver calls C_EnableCVarCallbacks, so constructors and the first stores of
// the configuration file run none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/m_misc.h"
#include "core/tarray.h"

// Kind of a value word. Colours travel as ints and flags as bools.
enum ECVarType
{
	CVAR_Bool = 0,
	CVAR_Int = 1,
	CVAR_Float = 2,
	CVAR_String = 3,
	CVAR_Color = 4,
	CVAR_Flag = 5,
	CVAR_GUID = 6,
};

// Flag bits of a variable.
enum : uint32_t
{
	CVF_Saved = 0x0001,           // written to the configuration file
	CVF_UserInfo = 0x0002,        // part of the local player's user info
	CVF_ServerInfo = 0x0004,      // a game setting only the arbitrator may change
	CVF_Locked = 0x0008,          // frozen once start-up has ended
	CVF_NextGame = 0x0010,        // changes during play wait for the next new game
	CVF_Removable = 0x0020,       // unset may delete it
	CVF_DemoHeader = 0x0040,      // backed up around demos, written to demo headers
	CVF_AtDefault = 0x0080,       // the value is still the default
	CVF_Created = 0x0100,         // made at run time for an unknown name (heap object)
	CVF_NoFirstCallback = 0x0200, // skipped by the first run of every callback
	CVF_Global = 0x0400,          // saved in the global section of the configuration
	CVF_NotStored = 0x1000,       // never saved; left out of name/value info strings
};

// One value in the kind an ECVarType names. A text points at memory the giver
// keeps (a conversion result lives in the shared conversion buffer until the
// next conversion; a string variable's text until that variable changes).
union UCVarValue
{
	bool Bool;
	int32_t Int;
	float Float;
	const char *String;
	const FGUID *GUID;

	static UCVarValue FromBool(bool value) { UCVarValue v; v.Bool = value; return v; }
	static UCVarValue FromInt(int32_t value) { UCVarValue v; v.Int = value; return v; }
	static UCVarValue FromFloat(float value) { UCVarValue v; v.Float = value; return v; }
	static UCVarValue FromString(const char *value) { UCVarValue v; v.String = value; return v; }
	static UCVarValue FromGUID(const FGUID *value) { UCVarValue v; v.GUID = value; return v; }
};

// Converts a value word between kinds (bool, int, float, string, GUID). Texts
// of numbers are written into the shared conversion buffer; a GUID parsed from
// text lives in one shared record until the next parse, and text that is not a
// 38-character GUID gives a null GUID.
UCVarValue C_ConvertCVarValue(UCVarValue value, ECVarType from, ECVarType to);

// Reads a "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text; false, leaving guid
// alone, for a text of any other length.
bool C_ParseGUIDText(const char *text, FGUID &guid);

class FBaseCVar;
// Run after a stored change (once callbacks are enabled).
using FCVarCallback = void (*)(FBaseCVar &var);

class FBaseCVar
{
public:
	// A null name makes a variable that is not listed.
	FBaseCVar(const char *name, uint32_t flags, FCVarCallback callback);
	virtual ~FBaseCVar();

	// Variables are registered by address; a copy would be a second entry of
	// the same name.
	FBaseCVar(const FBaseCVar &) = delete;
	FBaseCVar &operator=(const FBaseCVar &) = delete;

	const char *GetName() const { return Name; }
	uint32_t GetFlags() const { return Flags; }
	void SetFlags(uint32_t flags) { Flags = flags; }
	FCVarCallback GetCallback() const { return Callback; }
	// The next variable of the global list (older registrations come later).
	FBaseCVar *GetNext() const { return Next; }
	// The most recently registered variable, or null.
	static FBaseCVar *GetFirst();

	virtual ECVarType GetValueType() const = 0;
	virtual UCVarValue GetValueAs(ECVarType type) const = 0;
	// The value in the kind the class travels as (colour as int, flag as bool).
	virtual UCVarValue GetNativeValue(ECVarType &type) const = 0;
	virtual UCVarValue GetDefaultAs(ECVarType type) const = 0;
	virtual UCVarValue GetNativeDefault(ECVarType &type) const = 0;
	// Stores the default; a variable nobody has set follows it.
	virtual void SetDefaultFrom(UCVarValue value, ECVarType type) = 0;
	// Converts and stores with no checks and no side effects beyond the class's
	// own (colour matching, flag routing).
	virtual void StoreValue(UCVarValue value, ECVarType type) = 0;

	// The guarded change of commands, menus and the configuration file: lock,
	// next game, server-info arbitration, then the stored change.
	void SetValue(UCVarValue value, ECVarType type);
	// The stored change without lock, next-game or server-info checks, for the
	// program's own changes (server-info net commands, counters it keeps).
	void SetValueImmediate(UCVarValue value, ECVarType type);
	void RestoreDefault();

	// The value as text (in the shared conversion buffer for numbers).
	const char *GetText() const { return GetValueAs(CVAR_String).String; }

	// Network hooks of server-info changes; their bodies are in the game
	// module, which writes them as net commands.
	static void SendServerInfoChange(const FBaseCVar *var, UCVarValue value, ECVarType type);
	static void SendServerInfoBit(const FBaseCVar *owner, int bitNumber, bool bitValue);

protected:
	// The stored change after the checks: store, user info, callback.
	void StoreChange(UCVarValue value, ECVarType type);
	// After a new default was stored: a variable still at its default takes it.
	void FollowDefault();

	char *Name = nullptr;
	uint32_t Flags = 0;
	FCVarCallback Callback = nullptr;
	FBaseCVar *Next = nullptr;

private:
	friend FBaseCVar *C_LookupCVar(const char *name, FBaseCVar **prev);
	friend FBaseCVar *C_LookupCVarSpan(const char *text, size_t length);

	// The list is linked both ways and the names are hashed, so that a file
	// of many thousand variables loads, saves and goes away in linear time.
	FBaseCVar *Prev = nullptr;
	FBaseCVar *HashNext = nullptr;
};

// The three kinds that hold one plain value: bool, int and float. Only the
// stored type and its conversions differ between them.
template <typename T, ECVarType Kind>
class TScalarCVar : public FBaseCVar
{
public:
	TScalarCVar(const char *name, T def, uint32_t flags, FCVarCallback callback = nullptr)
		: FBaseCVar(name, flags, callback), Value(def), DefaultValue(def)
	{
	}

	ECVarType GetValueType() const override { return Kind; }
	UCVarValue GetValueAs(ECVarType type) const override;
	UCVarValue GetNativeValue(ECVarType &type) const override;
	UCVarValue GetDefaultAs(ECVarType type) const override;
	UCVarValue GetNativeDefault(ECVarType &type) const override;
	void SetDefaultFrom(UCVarValue value, ECVarType type) override;
	void StoreValue(UCVarValue value, ECVarType type) override;

	T operator*() const { return Value; }
	operator T() const { return Value; }
	// Goes through SetValue with all its rules.
	TScalarCVar &operator=(T value);

protected:
	T Value;
	T DefaultValue;

	friend class FFlagCVar;
};

class FBoolCVar : public TScalarCVar<bool, CVAR_Bool>
{
public:
	using TScalarCVar::TScalarCVar;
	using TScalarCVar::operator=;
};

class FIntCVar : public TScalarCVar<int32_t, CVAR_Int>
{
public:
	using TScalarCVar::TScalarCVar;
	using TScalarCVar::operator=;
};

class FFloatCVar : public TScalarCVar<float, CVAR_Float>
{
public:
	using TScalarCVar::TScalarCVar;
	using TScalarCVar::operator=;
};

class FStringCVar : public FBaseCVar
{
public:
	// A null default is the empty text.
	FStringCVar(const char *name, const char *def, uint32_t flags, FCVarCallback callback = nullptr);
	~FStringCVar() override;

	ECVarType GetValueType() const override { return CVAR_String; }
	UCVarValue GetValueAs(ECVarType type) const override;
	UCVarValue GetNativeValue(ECVarType &type) const override;
	UCVarValue GetDefaultAs(ECVarType type) const override;
	UCVarValue GetNativeDefault(ECVarType &type) const override;
	void SetDefaultFrom(UCVarValue value, ECVarType type) override;
	void StoreValue(UCVarValue value, ECVarType type) override;

	const char *operator*() const { return Value; }
	operator const char *() const { return Value; }
	FStringCVar &operator=(const char *value);

protected:
	char *Value;
	char *DefaultValue;
};

// An int of 0xRRGGBB with the palette index nearest to it. The index is
// matched only while a screen exists; C_RefreshColorCVars matches every colour
// once a video mode is set.
class FColorCVar : public FIntCVar
{
public:
	FColorCVar(const char *name, int32_t def, uint32_t flags, FCVarCallback callback = nullptr);

	ECVarType GetValueType() const override { return CVAR_Color; }
	UCVarValue GetValueAs(ECVarType type) const override;
	UCVarValue GetDefaultAs(ECVarType type) const override;
	void SetDefaultFrom(UCVarValue value, ECVarType type) override;
	void StoreValue(UCVarValue value, ECVarType type) override;

	uint32_t GetColor() const { return uint32_t(Value); }
	int32_t GetIndex() const { return Index; }
	FColorCVar &operator=(int32_t value);

protected:
	int32_t Index = 0;
};

// A boolean view of one bit of an integer variable. It has no flags of its
// own: saving and arbitration follow the owner.
class FFlagCVar : public FBaseCVar
{
public:
	FFlagCVar(const char *name, FIntCVar &owner, uint32_t mask);

	ECVarType GetValueType() const override { return CVAR_Flag; }
	UCVarValue GetValueAs(ECVarType type) const override;
	UCVarValue GetNativeValue(ECVarType &type) const override;
	UCVarValue GetDefaultAs(ECVarType type) const override;
	UCVarValue GetNativeDefault(ECVarType &type) const override;
	void SetDefaultFrom(UCVarValue value, ECVarType type) override;
	void StoreValue(UCVarValue value, ECVarType type) override;

	bool operator*() const { return (uint32_t(Owner.Value) & Mask) != 0; }
	operator bool() const { return **this; }
	FFlagCVar &operator=(bool value);

	FIntCVar &GetOwner() const { return Owner; }
	uint32_t GetMask() const { return Mask; }
	int GetBitNum() const { return BitNum; }

private:
	FIntCVar &Owner;
	uint32_t Mask;
	int BitNum;
};

class FGUIDCVar : public FBaseCVar
{
public:
	// A null default is the all-zero GUID.
	FGUIDCVar(const char *name, const FGUID *def, uint32_t flags, FCVarCallback callback = nullptr);

	ECVarType GetValueType() const override { return CVAR_GUID; }
	UCVarValue GetValueAs(ECVarType type) const override;
	UCVarValue GetNativeValue(ECVarType &type) const override;
	UCVarValue GetDefaultAs(ECVarType type) const override;
	UCVarValue GetNativeDefault(ECVarType &type) const override;
	void SetDefaultFrom(UCVarValue value, ECVarType type) override;
	void StoreValue(UCVarValue value, ECVarType type) override;

	const FGUID &operator*() const { return Value; }
	operator const FGUID &() const { return Value; }

protected:
	FGUID Value;
	FGUID DefaultValue;
};

// The variable of that name (any case), or null; prev receives the entry
// before it in the list (null for the head).
FBaseCVar *C_LookupCVar(const char *name, FBaseCVar **prev = nullptr);
// The variable whose name is exactly the first length characters of text.
FBaseCVar *C_LookupCVarSpan(const char *text, size_t length);
// SetValue with the text on the named variable; nothing for an unknown name.
void C_SetCVarByName(const char *name, const char *text);
// Turns callbacks on and runs each once (except CVF_NoFirstCallback ones).
void C_EnableCVarCallbacks();
bool C_AreCVarCallbacksEnabled();
// Freezes CVF_Locked variables; start-up has ended.
void C_LockNoSetCVars();
// Applies the changes queued for the next game, oldest first, so the newest
// queued value is the one that remains.
void C_ApplyLatchedCVars();
// Puts every saved variable back to its default.
void C_ResetArchivedCVars();
// Matches every colour variable against the current palette again.
void C_RefreshColorCVars();

// Creates a heap string variable with flags CVF_Removable | CVF_Created for a
// name no variable holds (set, the configuration reader); null when the name
// is taken.
FStringCVar *C_CreateCVar(const char *name, uint32_t extraFlags = 0);
// Deletes a run-time variable made by C_CreateCVar.
void C_DeleteCVar(FBaseCVar *var);

// SetValue with the text, then the notice of "set" for a write-protected or
// next-game variable (a command line that starts with a variable's name).
void C_SetCVarFromCommand(FBaseCVar *var, const char *text);

// Every variable whose flags share a bit with mask (CVF_NotStored included),
// sorted by name in byte order.
void C_SortCVarsByName(uint32_t mask, TArray<FBaseCVar *> &out);

// Configuration categories: a variable belongs to category k when its flags
// masked with CVarCategoryBits equal CVarCategoryMasks[k].
constexpr uint32_t CVarCategoryBits =
	CVF_Saved | CVF_UserInfo | CVF_ServerInfo | CVF_Created | CVF_Global | CVF_NotStored;
enum ECVarCategory
{
	CVCAT_Game = 0,          // ConsoleVariables
	CVCAT_Global = 1,        // GlobalSettings
	CVCAT_Unknown = 2,       // UnknownConsoleVariables
	CVCAT_GlobalUnknown = 3, // GlobalSettings.Unknown
	CVCAT_UserInfo = 4,      // Player
	CVCAT_ServerInfo = 5,    // LocalServerInfo, or NetServerInfo in a network game
	CVCAT_Count
};
extern const uint32_t CVarCategoryMasks[CVCAT_Count];
bool C_CVarInCategory(const FBaseCVar *var, int category);

class FConfigFile;
// Appends to the configuration file's current section, which the caller has
// emptied, an entry name=value for every variable of the category
// (ECVarCategory), in list order.
void C_WriteCVarsToConfig(FConfigFile *config, int category);

// Declaring variables. In the owning file:
//   CVAR(Bool, show_messages, true, CVF_Saved)
//   CUSTOM_CVAR(Int, msg1color, 10, CVF_Saved) { if (self < 0) self = 0; }
// (the body runs as the change callback with `self` the variable), and in a
// header for other files: EXTERN_CVAR(Bool, show_messages).
#define CVAR(kind, name, def, flags) F##kind##CVar name(#name, def, flags);

#define CUSTOM_CVAR(kind, name, def, flags)                                                    \
	static void CVarCallback_##name(F##kind##CVar &self);                                       \
	F##kind##CVar name(#name, def, flags,                                                      \
		[](FBaseCVar &var) { CVarCallback_##name(static_cast<F##kind##CVar &>(var)); });      \
	static void CVarCallback_##name([[maybe_unused]] F##kind##CVar &self)

#define EXTERN_CVAR(kind, name) extern F##kind##CVar name;
