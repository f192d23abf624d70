// The program's version texts, shared by the banner, the window caption, the
// crash report and the gameversion command. Kept in one place so they never
// disagree.
#pragma once

#define QUORL_VERSION_TEXT "2.2.0"
#define QUORL_REVISION_TEXT "748"
// The fixed build date of this release (two blanks before the 9), not the
// compiler's date: savegames and demos compare version texts.
#define QUORL_BUILD_DATE_TEXT "Aug  9 2008"

#define QUORL_CAPTION_TEXT "QUORL " QUORL_VERSION_TEXT " (r" QUORL_REVISION_TEXT ") (" QUORL_BUILD_DATE_TEXT ")"
