// The OPL song: raw OPL captures (RAWADATA and ADLIB data) played through
// the OPL music player on a mono 16-bit callback stream of the renderer,
// and the console variables of OPL music.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "sound/music/i_musicsongs.h"

class FOplPlayer;

// Where opl_frequency is held: 4,000 Hz up to the chips' native rate.
inline constexpr int OPL_MINFREQUENCY = 4000;
inline constexpr int OPL_MAXFREQUENCY = 49716;
// A stream block lasts about a 14th of a second.
inline constexpr int OPL_BLOCKSPERSECOND = 14;

// The output rate a new song uses: opl_frequency within its range, also
// when the configuration file stored a value before its callback ran.
int OPL_SongFrequency();

class OPLMUSSong : public StreamSong
{
public:
	// The score is length bytes of the open file or, without one, of memory.
	// Valid when the renderer gave it a stream; a player without a score
	// still gets one, renders silence and ends at once.
	OPLMUSSong(FILE *file, const uint8_t *memory, size_t length);
	~OPLMUSSong() override;

	bool Play(bool looping) override;
	bool IsPlaying() override;

	// After opl_onechip changes: the player switches between 9 and 18 voices.
	void ReopenChips();
	const FOplPlayer *Player() const { return Music.get(); }

	// The stream's fill callback, on the audio thread.
	static bool FillStream(SoundStream *stream, void *buffer, int length, void *user);

private:
	bool Fill(void *buffer, int length);

	std::unique_ptr<FOplPlayer> Music;
};

// The song of the capture, or null when it cannot play.
MusInfo *I_CreateOPLSong(const uint8_t *data, size_t size);
