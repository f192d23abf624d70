// The finale: text and picture screens after a cluster or the game ends, and
// the slideshow.
#pragma once

#include <cstdint>

struct FInputEvent;

// Starts a text or picture finale. text is the text itself, or a lump name when
// textInLump is set, or a string-table key when textIsKey is set; flat names the
// background flat, or a picture when finalePic is set.
void F_BeginFinale(const char *music, int musicOrder, int cdTrack, uint32_t cdId,
                   const char *flat, const char *text, bool textInLump, bool finalePic,
                   bool textIsKey, bool ending);
void F_Tick();
void F_DrawStage();
void F_BeginSlideshow();
// Clears the finale when the game leaves it.
void F_EndFinale();
// True when the finale took the event.
bool F_HandleInput(const FInputEvent *event);
