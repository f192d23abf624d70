// Info strings: a set of console variables carried as text by savegames, demo
// headers and the network set-up, and the backup that keeps the player's own
// settings while a demo plays back with the recorded ones.
//
// Two forms exist. Name/value: "\name\value" per variable. Compact (values
// only): "\\<mask in hex>x" and then "\value" per variable of the mask, in
// descending byte order of the names, so both ends must know the same set of
// variables. Values are not escaped: a backslash in a value would shift every
// later item, so the writer turns it into '/'.
#pragma once

#include <cstdint>

// Appends the info string of every variable sharing a bit with mask, with its
// NUL, at *cursor and moves the cursor past the NUL. The name/value form leaves
// out CVF_NotStored variables; the compact form keeps them. False, with
// nothing written, when the text and its NUL do not fit before end.
bool C_WriteCVarInfoString(uint8_t **cursor, const uint8_t *end, uint32_t mask, bool compact);

// Reads the info string at *cursor, sets its variables and moves the cursor
// past its NUL; a text that does not begin with a backslash is left unread
// and the cursor stays. The text came from outside, so allowedMask limits what
// it may change: a compact string whose mask is not within allowedMask sets
// nothing, and a name/value string sets only variables sharing a bit with it
// (CVF_ServerInfo for the network set-up and savegames, CVF_ServerInfo |
// CVF_DemoHeader for demos). False, with nothing set and the cursor kept, when
// no NUL ends the text before end.
bool C_ReadCVarInfoString(const uint8_t **cursor, const uint8_t *end, uint32_t allowedMask);

// Saves the values of the server-info and demo-header variables, next-game
// ones included, before a demo plays back; C_RestoreDemoCVars puts them back
// and forgets them.
void C_BackupDemoCVars();
void C_RestoreDemoCVars();
