// Text dumps of DLS files to standard output, for looking into a collection
// from a shell: the chunk tree as read and the collection as understood.
// Codes and texts from the file are printed with unprintable bytes as '?'.
#pragma once

#include "sound/synth/dls.h"

// The chunk and its children, two spaces of indent per level of depth.
void Dls_PrintChunkTree(const FDlsChunk &chunk, int depth = 0);
void Dls_PrintCollection(const FDlsCollection &collection);
// The published name of a connection source, control, destination or
// transform code; "UNKNOWN" for any other code.
const char *Dls_SourceName(uint16_t code);
const char *Dls_DestinationName(uint16_t code);
const char *Dls_TransformName(uint16_t code);
