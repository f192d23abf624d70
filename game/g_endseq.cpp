// The end-sequence table and the references to it that map-name fields carry.
//
// A reference travels wherever a map name does (level definitions, the level
// state, net commands, savegames), so its index is read from the bytes and
// checked against the table every time: a name made by hand or sent by a peer
// that merely looks like a reference still ends the game in the usual way.
#include "game/g_endseq.h"

#include <cstring>
#include <strings.h>

#include "core/tarray.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "platform/i_main.h"

namespace
{
TArray<FEndSequenceDef> EndSequences;

constexpr char RefPrefix[] = "enDSeQ";
constexpr size_t RefPrefixLength = sizeof(RefPrefix) - 1;
constexpr size_t PictureNameLength = 8;

bool Matches(const FEndSequenceDef &record, int type, const char *picture)
{
	if (record.Type != type)
		return false;
	if (type != END_Pic)
		return true;
	return strncasecmp(record.PictureName, picture, PictureNameLength) == 0;
}

unsigned int FindOrAppend(int type, const char *picture)
{
	for (unsigned int i = 0; i < EndSequences.Size(); ++i)
		if (Matches(EndSequences[i], type, picture))
			return i;

	static bool freeAtExit = false;
	if (!freeAtExit)
	{
		I_AtTerm(G_FreeEndSequences);
		freeAtExit = true;
	}
	FEndSequenceDef record = {};
	record.Type = uint8_t(type);
	if (type == END_Pic)
		strncpy(record.PictureName, picture, PictureNameLength);
	return EndSequences.Push(record);
}

void WriteReference(char *mapNameField, unsigned int index)
{
	memcpy(mapNameField, RefPrefix, RefPrefixLength);
	mapNameField[6] = char(index & 0xFF);
	mapNameField[7] = char((index >> 8) & 0xFF);
}
}  // namespace

void G_RegisterEndSequence(char *mapNameField, int type, const char *picture)
{
	WriteReference(mapNameField, FindOrAppend(type, picture != nullptr ? picture : ""));
}

bool G_IsEndSequenceRef(const char *mapNameField)
{
	return strncmp(mapNameField, RefPrefix, RefPrefixLength) == 0;  // stops at a shorter name's end
}

void G_TrimEndSequences()
{
	EndSequences.ShrinkToFit();
}

int G_DefaultEndSequenceType()
{
	if (GameProfile.GameType == GAME_Vendil)
		return END_Vendil;
	if (GameProfile.GameType == GAME_Talvo)
		return END_Chess;
	if (GameProfile.GameType == GAME_Tesk && GameMode == 2)
		return END_Cast;
	return END_Episode1;
}

void G_SetDefaultEndSequence(char *mapNameField)
{
	if (G_IsEndSequenceRef(mapNameField))
		return;
	G_RegisterEndSequence(mapNameField, G_DefaultEndSequenceType(), nullptr);
}

int G_EndSequenceIndex(const char *mapNameField)
{
	if (!G_IsEndSequenceRef(mapNameField))
		return -1;
	const auto *bytes = reinterpret_cast<const uint8_t *>(mapNameField);
	return bytes[6] | (bytes[7] << 8);
}

FEndSequenceDef G_GetEndSequence(const char *mapNameField)
{
	const int index = G_EndSequenceIndex(mapNameField);
	if (index >= 0 && unsigned(index) < EndSequences.Size())
		return EndSequences[unsigned(index)];
	FEndSequenceDef fallback = {};
	fallback.Type = uint8_t(G_DefaultEndSequenceType());
	return fallback;
}

int G_EndSequenceCount()
{
	return int(EndSequences.Size());
}

void G_FreeEndSequences()
{
	EndSequences.Clear();
	EndSequences.ShrinkToFit();
}
