// End sequences: the endings a level's next map can name instead of a map,
// kept in a table that 8-byte map-name fields refer to.
#pragma once

#include <cstdint>

// A reference is "enDSeQ" and the record's index as a 16-bit little-endian
// number: exactly the 8 bytes of a map-name field, without a terminator.
// Copy a field that may hold one with memcpy of all 8 bytes: a string copy
// stops at an index byte of 0.
constexpr int EndSequenceRefLength = 8;

// The kinds of ending.
enum EEndSequenceType : uint8_t
{
	END_Pic,         // a picture, named in the record
	END_Episode1,
	END_Episode2,
	END_Game,        // any other "EndGame" word
	END_Bunny,
	END_Cast,
	END_Demon,
	END_Underwater,
	END_Chess,
	END_Vendil,      // "EndGameS"
	END_BuyVendil,
};

struct FEndSequenceDef
{
	uint8_t Type;
	char PictureName[9];  // for END_Pic only
};

// Finds or appends the record of the type (and, for type 0, the picture) and
// writes its reference into the 8-byte field.
void G_RegisterEndSequence(char *mapNameField, int type, const char *picture);
// Whether the field holds an end-sequence reference.
bool G_IsEndSequenceRef(const char *mapNameField);
// Trims the table to its count once every map definition is read.
void G_TrimEndSequences();
// Unless the field already holds a reference, makes it refer to the running
// game's default ending.
void G_SetDefaultEndSequence(char *mapNameField);
// The type of the running game's default ending.
int G_DefaultEndSequenceType();
// The index a reference field holds (read byte by byte: the field need not be
// aligned or terminated); -1 when the field is no reference.
int G_EndSequenceIndex(const char *mapNameField);
// The record a reference field names. A field that is no reference, or whose
// index is past the table (a hand-made name, a peer's or a savegame's), gives
// the running game's default ending.
FEndSequenceDef G_GetEndSequence(const char *mapNameField);
// The number of records.
int G_EndSequenceCount();
// Deletes every record.
void G_FreeEndSequences();
