// Sound start-up data, the level's sound set-up and preload, pausing and the
// channel debug table. All of it runs on the main thread; what the mixer
// reads (samples, voices, the paused state) is changed only through the
// renderer's own locked operations, and every channel is stopped before the
// table is rebuilt, so that no voice outlives the record it plays.
#include "sound/s_levelsound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/dthinker.h"
#include "core/m_error.h"
#include "core/w_wad.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "sound/music/i_musinfo.h"
#include "sound/music/i_soundrenderer.h"
#include "sound/s_channels.h"
#include "sound/s_environment.h"
#include "sound/s_music.h"
#include "sound/s_playersounds.h"
#include "sound/s_sndinfo.h"
#include "sound/s_sndseq.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "video/v_font.h"
#include "video/v_text.h"
#include "video/v_video.h"

// Ties the sound tables to the running level. Start-up loads the standard definitions; the level
// set-up stops the channels, compares the level's definition and sequence names with those held in
// LevelSound, and reloads when they differ before it starts the music. The preload marks the
// sounds that actors name, follows aliases and random groups down to records with samples, and
// frees unmarked ones. Pausing and resuming work through two flags in SoundChannels, and the debug
// table only reads the channels.
FLevelSoundState LevelSound;

CVAR(Bool, plauk, false, 0)

namespace
{
constexpr size_t LevelLumpNameLength = 8;
constexpr int DebugTitleColor = CR_Yellow;
constexpr int DebugHeaderColor = CR_Gold;
constexpr int DebugIdleColor = CR_Gray;
constexpr int DebugLoopingColor = CR_Brown;

struct FDebugColumn
{
	const char *Title;
	int X;
};
// EDebugColumn indexes this table, so both must keep the same order.
constexpr FDebugColumn DebugColumns[] = {
	{"name", 0}, {"x", 70}, {"y", 120}, {"vol", 170}, {"pri", 200}, {"dist", 240}, {"chan", 280}};
enum EDebugColumn
{
	DC_Name, DC_X, DC_Y, DC_Volume, DC_Priority, DC_Distance, DC_Channel
};

// Level lump names are 8 characters without a terminator when full.
void CopyLumpName(char (&target)[9], const char *source)
{
	const size_t length = source != nullptr ? strnlen(source, LevelLumpNameLength) : 0;
	if (length > 0)
		memcpy(target, source, length);
	target[length] = '\0';
}

void StopEveryChannel()
{
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer == nullptr)
		return;
	for (FSoundChannel &channel : SoundChannels.Channels)
		if (channel.IsBusy())
		{
			// The voice is stopped before the channel is cleared, because clearing drops the
			// handle that StopVoice needs.
			renderer->StopVoice(channel.Handle);
			channel = FSoundChannel{};
		}
}

void FreeSamplesFrom(uint32_t first, bool keepUsed)
{
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer == nullptr)
		return;
	for (uint32_t id = first; id < SoundTable.Count(); ++id)
	{
		FSoundInfo &entry = SoundTable.Records[id];
		// Linked records are passed over with the marked ones, since their sound comes from
		// another record.
		if (keepUsed && ((entry.Flags2 & SNDF2_Used) != 0 || entry.HasLink()))
			continue;
		renderer->FreeSample(entry);
	}
}

void LoadRandomMembers(uint32_t id, const FSoundInfo &entry, std::vector<uint32_t> &path);

void ReadSequences(const char *sequenceName)
{
	// -1 is what S_InitData passes too: the standard sequences with none from a level.
	S_ParseSndSeq(sequenceName[0] != '\0' ? W_FindLumpNum(sequenceName) : -1);
}

// A script error in the level's own definitions would leave the table
// unhashed and the classes unsorted: every later lookup would find nothing
// until a full reload. Finish the table as it stands, forget which lumps are
// loaded (so the next level reloads), and let the error go on.
void AddLevelDefinitions(const char *soundInfoName)
{
	if (soundInfoName[0] == '\0')
		return;
	const int lump = W_FindLumpNum(soundInfoName);
	if (lump < 0)
		return;
	try
	{
		S_AddLevelSndInfo(lump);
	}
	catch (...)
	{
		S_RebuildSoundHash();
		S_FinishPlayerClasses();
		LevelSound.Reset();
		throw;
	}
}

void StartLevelMusic(const FLevelDef *definition)
{
	if (definition != nullptr && definition->CdTrack > 0)
	{
		char name[32];
		// The disc id is written in hexadecimal because CreateCDSongOf reads it in base 16: track
		// 5 with id 0x1a2b gives ",CD,5,1a2b".
		if (definition->CdId != 0)
			snprintf(name, sizeof name, ",CD,%d,%x", int(definition->CdTrack), unsigned(definition->CdId));
		else
			snprintf(name, sizeof name, ",CD,%d", int(definition->CdTrack));
		// A CD track that cannot be started falls through to the level's music lump. While a
		// playlist plays, both calls return false and change nothing.
		if (S_SwitchMusic(name, 0, true, false))
			return;
	}
	// An empty name halts the current music, so a level without music does not keep the last
	// level's song.
	const char *music = definition != nullptr && definition->Music != nullptr ? definition->Music : "";
	S_SwitchMusic(music, definition != nullptr ? int(definition->MusicOrder) : 0, true, false);
}

// Loads what an entry needs: the record at the end of its aliases, or every
// member of a random group. path holds the random groups being loaded
// around this call: a group met again there names itself through others and
// is skipped, as is an alias chain longer than the channel core follows.
void LoadEntry(uint32_t id, std::vector<uint32_t> &path)
{
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer == nullptr)
		return;
	// Only the record at the end is marked and loaded here. With A linked to B and B to C, id
	// moves from A to B to C, and C's sample is loaded.
	for (int step = 0; step <= MaxSoundLinkSteps; ++step)
	{
		FSoundInfo *entry = SoundTable.Record(id);
		// A player sound's link is an index into the class lists, not a record id, so it cannot be
		// followed without a class and gender.
		if (entry == nullptr || entry->IsPlayerSound())
			return;
		if (entry->IsRandom())
		{
			LoadRandomMembers(id, *entry, path);
			return;
		}
		if (!entry->HasLink())
		{
			entry->Flags2 |= SNDF2_Used;
			renderer->LoadSample(*entry);
			return;
		}
		id = entry->Link;
	}
}

void LoadRandomMembers(uint32_t id, const FSoundInfo &entry, std::vector<uint32_t> &path)
{
	// If group A holds B and B holds A, loading A puts A and B on path, and the second A returns
	// here. The size test bounds the nesting of groups that do not repeat.
	if (std::find(path.begin(), path.end(), id) != path.end() || path.size() > size_t(MaxSoundLinkSteps))
		return;
	const FRandomSoundList *list = SoundTable.RandomListOf(entry);
	if (list == nullptr)
		return;
	path.push_back(id);
	// Loading never changes the lists, but the copy keeps this safe if it did.
	const std::vector<uint16_t> members = list->Members;
	for (uint16_t member : members)
		if (FSoundInfo *memberEntry = SoundTable.Record(member))
		{
			memberEntry->Flags2 |= SNDF2_Used;
			LoadEntry(member, path);
		}
	// Removed again so that path holds only the enclosing groups: a group reached twice side by
	// side is no cycle.
	path.pop_back();
}

void MarkUsed(uint32_t id)
{
	if (FSoundInfo *entry = SoundTable.Record(id))
		entry->Flags2 |= SNDF2_Used;
}

AActor *DebugCamera()
{
	return G_Players[Game.ConsolePlayerNumber].viewTarget;
}

int WholeUnits(fixed_t value)
{
	return int(value >> FRACBITS);
}

void DrawChannelLine(DCanvas *canvas, int y, int number, const FSoundChannel &channel)
{
	if (!channel.IsBusy())
	{
		V_DrawTextLine(canvas, DebugIdleColor, DebugColumns[DC_Name].X, y, "------", DRAW_End);
		return;
	}
	const int color = channel.Looping ? DebugLoopingColor : DebugIdleColor;
	char text[32];
	char lumpName[9] = {};
	if (channel.Sound->Lump >= 0)
		W_LumpName(lumpName, channel.Sound->Lump);
	lumpName[LevelLumpNameLength] = '\0';
	V_DrawTextLine(canvas, color, DebugColumns[DC_Name].X, y, lumpName, DRAW_End);

	AActor *camera = DebugCamera();
	fixed_t x = 0, yy = 0, z = 0;
	channel.Where(x, yy, z);
	// A channel without attenuation is shown at the camera, which makes its distance 0.
	if (channel.Attenuation == 0 && camera != nullptr)
	{
		x = camera->X;
		yy = camera->Y;
	}
	snprintf(text, sizeof text, "%d", WholeUnits(x));
	V_DrawTextLine(canvas, color, DebugColumns[DC_X].X, y, text, DRAW_End);
	snprintf(text, sizeof text, "%d", WholeUnits(yy));
	V_DrawTextLine(canvas, color, DebugColumns[DC_Y].X, y, text, DRAW_End);
	snprintf(text, sizeof text, "%g", double(channel.Volume));
	V_DrawTextLine(canvas, color, DebugColumns[DC_Volume].X, y, text, DRAW_End);
	snprintf(text, sizeof text, "%d", int(channel.Priority));
	V_DrawTextLine(canvas, color, DebugColumns[DC_Priority].X, y, text, DRAW_End);
	int64_t distance = 0;
	if (camera != nullptr)
	{
		const int64_t dx = std::llabs(int64_t(camera->X) - x);
		const int64_t dy = std::llabs(int64_t(camera->Y) - yy);
		// Estimates the length without a square root, as the larger difference plus half the
		// smaller: 300 and 400 units give 700 - 150 = 550, where the true distance is 500. The
		// differences are taken in 64 bits so that far-apart coordinates do not overflow.
		distance = (dx + dy - std::min(dx, dy) / 2) / FRACUNIT;
	}
	snprintf(text, sizeof text, "%lld", static_cast<long long>(distance));
	V_DrawTextLine(canvas, color, DebugColumns[DC_Distance].X, y, text, DRAW_End);
	snprintf(text, sizeof text, "%d", number);
	V_DrawTextLine(canvas, color, DebugColumns[DC_Channel].X, y, text, DRAW_End);
}
}  // namespace

void FLevelSoundState::Reset()
{
	SoundInfo[0] = '\0';
	SoundSequence[0] = '\0';
}

void S_InitData()
{
	// Empty names match the standard definitions loaded next, so a first level without lumps of
	// its own reloads nothing.
	LevelSound.Reset();
	S_LoadSoundDefs();
	S_ParseSndSeq(-1);
	S_ReadSndEax();
}

void S_LevelSoundSetup()
{
	StopEveryChannel();
	const FLevelDef *definition = LevelState.LevelDef;
	char soundInfo[9] = {};
	char sequence[9] = {};
	if (definition != nullptr)
	{
		CopyLumpName(soundInfo, definition->SoundInfo);
		CopyLumpName(sequence, definition->SoundSequence);
	}
	if (definition != nullptr && strcasecmp(soundInfo, LevelSound.SoundInfo) == 0)
	{
		if (strcasecmp(sequence, LevelSound.SoundSequence) != 0)
			ReadSequences(sequence);
	}
	else
	{
		// Samples go first, while the records that hold them still exist; S_LoadSoundDefs then
		// loads the definitions anew. The sequences are read again even under an unchanged name,
		// because the sounds beneath them were redefined.
		FreeSamplesFrom(1, false);
		S_LoadSoundDefs();
		AddLevelDefinitions(soundInfo);
		ReadSequences(sequence);
	}
	CopyLumpName(LevelSound.SoundInfo, soundInfo);
	CopyLumpName(LevelSound.SoundSequence, sequence);
	SoundChannels.EffectsPaused = false;
	SoundChannels.MusicPaused = false;
	if (!GameFlow.LoadingSavegame)
		StartLevelMusic(definition);
}

void S_LoadSoundData(uint32_t id)
{
	std::vector<uint32_t> path;
	LoadEntry(id, path);
}

void S_LoadLevelSounds()
{
	if (I_SoundRenderer() == nullptr)
		return;
	// Marks left from earlier loading are cleared first, or those samples would be kept below
	// whether or not an actor still uses them.
	for (FSoundInfo &entry : SoundTable.Records)
		entry.Flags2 &= uint8_t(~SNDF2_Used);
	FThinkerWalker walker(&AActor::StaticClass, 128);
	while (DThinker *thinker = walker.Next())
	{
		const AActor *actor = static_cast<const AActor *>(thinker);
		for (uint16_t id : {actor->seesound, actor->attacksound, actor->painsound, actor->deathsound,
			     actor->activesound, actor->usesound})
			MarkUsed(id);
	}
	for (uint32_t id = 1; id < SoundTable.Count(); ++id)
		if ((SoundTable.Records[id].Flags2 & SNDF2_Used) != 0)
			S_LoadSoundData(id);
	// Freed after the loading, so a sample that both the old and the new level use is not dropped
	// in between.
	FreeSamplesFrom(1, true);
}

void S_PauseAudio(bool keepMusic)
{
	MusInfo *song = MusicFrontEnd.CurrentSong;
	// MusicPaused is set only when this call paused a playing song, so S_ResumeAudio does not
	// start one that was silent for another reason. A second call pauses nothing more.
	if (!keepMusic && !SoundChannels.MusicPaused && I_SongIsPlaying(song))
	{
		I_SongPause(song);
		SoundChannels.MusicPaused = true;
	}
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer != nullptr && !SoundChannels.EffectsPaused)
	{
		renderer->PauseEffects(true);
		SoundChannels.EffectsPaused = true;
	}
}

void S_ResumeAudio()
{
	if (SoundChannels.MusicPaused)
	{
		I_SongResume(MusicFrontEnd.CurrentSong);
		SoundChannels.MusicPaused = false;
	}
	SoundRenderer *renderer = I_SoundRenderer();
	if (renderer != nullptr && SoundChannels.EffectsPaused)
	{
		renderer->PauseEffects(false);
		SoundChannels.EffectsPaused = false;
	}
}

void S_DrawChannelList()
{
	DCanvas *canvas = ScreenFrameBuffer;
	if (canvas == nullptr)
		return;
	const int top = CleanYfac * SoundDebugTop;
	V_DrawTextLine(canvas, DebugTitleColor, 0, top, "*** SOUND DEBUG INFO ***", DRAW_End);
	for (const FDebugColumn &column : DebugColumns)
		V_DrawTextLine(canvas, DebugHeaderColor, column.X, top + SoundDebugLineHeight, column.Title, DRAW_End);
	// The title takes the first line and the headers the second. With CleanYfac 2 they stand at 64
	// and 72 and the first channel at 80; on a canvas 480 high the last row that fits is at 456.
	int y = top + 2 * SoundDebugLineHeight;
	for (size_t number = 0; number < SoundChannels.Channels.size(); ++number, y += SoundDebugLineHeight)
	{
		if (y >= canvas->Height - SoundDebugBottomMargin)
			break;
		DrawChannelLine(canvas, y, int(number), SoundChannels.Channels[number]);
	}
	ViewBorderRefreshCount = ScreenFrameBuffer->NumPages();
}

CONSOLE_COMMAND(cachesound)
{
	if (args.ArgCount() < 2)
	{
		C_Print("Usage: cachesound <sound> ...\n");
		return;
	}
	// Argument 0 is the command itself. What is loaded here lasts at most until the next
	// S_LoadLevelSounds, unless an actor uses it.
	for (int k = 1; k < args.ArgCount(); ++k)
	{
		const uint32_t id = S_SoundIdOf(args.Arg(k));
		if (id > 0 && I_SoundRenderer() != nullptr)
			S_LoadSoundData(id);
	}
}
