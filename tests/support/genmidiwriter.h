// GENMIDI instrument banks for the OPL tests: the signature and 175 records
// of 36 bytes, each given by its fields; records not given are zero.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tests/support/bytewriter.h"

struct FGenMidiVoiceBytes
{
	uint8_t ModCharacter = 0, ModAttack = 0, ModSustain = 0, ModWaveform = 0, ModKeyScale = 0, ModLevel = 0;
	uint8_t Feedback = 0;
	uint8_t CarCharacter = 0, CarAttack = 0, CarSustain = 0, CarWaveform = 0, CarKeyScale = 0, CarLevel = 0;
	int16_t NoteOffset = 0;
};

struct FGenMidiRecordBytes
{
	uint16_t Flags = 0;
	uint8_t FineTune = 128;
	uint8_t FixedNote = 0;
	FGenMidiVoiceBytes Voices[2];
};

inline void AppendGenMidiVoice(std::string &out, const FGenMidiVoiceBytes &v)
{
	const uint8_t bytes[14] = { v.ModCharacter, v.ModAttack, v.ModSustain, v.ModWaveform, v.ModKeyScale, v.ModLevel,
		v.Feedback, v.CarCharacter, v.CarAttack, v.CarSustain, v.CarWaveform, v.CarKeyScale, v.CarLevel, 0 };
	out.append(reinterpret_cast<const char *>(bytes), sizeof(bytes));
	AppendLE16(out, uint16_t(v.NoteOffset));
}

// records: by record number (0-174); the bank is cut to length bytes when
// length is given.
inline std::string BuildGenMidi(const std::map<int, FGenMidiRecordBytes> &records, size_t length = std::string::npos)
{
	std::string out = "#OPL_II#";
	for (int i = 0; i < 175; ++i)
	{
		auto found = records.find(i);
		const FGenMidiRecordBytes record = found != records.end() ? found->second : FGenMidiRecordBytes{};
		AppendLE16(out, record.Flags);
		out += char(record.FineTune);
		out += char(record.FixedNote);
		AppendGenMidiVoice(out, record.Voices[0]);
		AppendGenMidiVoice(out, record.Voices[1]);
	}
	return out.substr(0, length);
}
