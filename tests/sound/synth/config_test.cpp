// The synthesizer's set-up: configuration files as texts and the banks and
// search path they leave, the search for files, start-up and its repeat on a
// device reset, and the input streams.
#include "sound/synth/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sound/synth/stream.h"
#include "sound/synth/synth.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

namespace
{

// "T3" / "D0" for each bank, then each named entry as
// "T3.5=name:note:amp:pan:loop:env:tail", then the default and the paths
// (below the temp directory shown as "~").
std::string Describe(const std::string &root)
{
	const FSynthConfig &config = Synth_Config();
	std::string text;
	// Joins the words with single spaces and none at the ends, so a configuration that holds
	// nothing gives an empty text.
	auto add = [&](const std::string &word) {
		if (!text.empty())
			text += ' ';
		text += word;
	};
	// The banks are listed apart from their entries because a bank can exist with no named slot:
	// "bank 0" alone has to show as "T0".
	for (ESynthBankKind kind : {SYNTHBANK_Tone, SYNTHBANK_Drum})
		for (int n = 0; n < SynthBankCount; ++n)
			if (config.Bank(kind, n) != nullptr)
				add((kind == SYNTHBANK_Drum ? "D" : "T") + std::to_string(n));
	for (ESynthBankKind kind : {SYNTHBANK_Tone, SYNTHBANK_Drum})
		for (int n = 0; n < SynthBankCount; ++n)
		{
			const bool drums = kind == SYNTHBANK_Drum;
			const FSynthToneList *bank = config.Bank(kind, n);
			if (bank == nullptr)
				continue;
			for (int slot = 0; slot < SynthSlotCount; ++slot)
			{
				const FSynthTone &t = (*bank)[size_t(slot)];
				// A slot without a name was never set. In a named slot, -1 marks an option the
				// line did not give, as distinct from a given 0.
				if (t.Name.empty())
					continue;
				add((drums ? "D" : "T") + std::to_string(n) + "." + std::to_string(slot) + "=" + t.Name + ":" +
					std::to_string(t.Note) + ":" + std::to_string(t.Amp) + ":" + std::to_string(t.Pan) + ":" +
					std::to_string(t.StripLoop) + ":" + std::to_string(t.StripEnvelope) + ":" +
					std::to_string(t.StripTail));
			}
		}
	if (!config.DefaultPatch.empty())
		add("default=" + config.DefaultPatch);
	// Each path is copied because its start is rewritten: the temp directory's name is not known
	// beforehand, so the expected texts write "~" for it.
	for (std::string path : config.Paths)
	{
		if (path.compare(0, root.size(), root) == 0)
			path = "~" + path.substr(root.size());
		add("path=" + path);
	}
	return text;
}

// One configuration text, the result of reading it and what Describe shows afterwards. Banks is
// compared after a syntax error too, since what was read before the error stays: "bank 0" followed
// by a bad program line leaves "T0".
struct FConfigCase
{
	const char *Name;
	std::string Text;
	ESynthConfigResult Result;
	std::string Banks;
};

TEST(SynthConfig, TextsBecomeBanks)
{
	// These blanks fill one line buffer, so the "bank 6" behind them is read as a line of its own.
	// If the rest of a long line were dropped, T6 would be missing.
	const std::string longLine(SynthMaxConfigLine, ' ');
	// Pan runs from -100 to 100 in the text and is stored as 0 to 127; a pan of 0 is stored as 63,
	// while the word center gives 64. For env and loop, keep stores 0 and strip stores 1. In the
	// case of the tenth word, the slot, the name and eight amp options make ten, so amp ends at 8
	// and "bogus", the eleventh, is not looked at.
	const std::vector<FConfigCase> cases = {
		{"the last directory is searched first", "dir a b\ndir c\n", SYNTHCFG_Ok, "path=c path=b path=a"},
		{"dir needs a directory", "dir\n", SYNTHCFG_Syntax, ""},
		{"ignored keywords, comments and #extension", "comm x\nHTTPproxy a\nopt y\n#extension opt z\nmap a b\n"
			"# a comment\n#extension\nfont x\nprogbase 1\n", SYNTHCFG_Ok, ""},
		{"unknown keyword", "bogus 1\n", SYNTHCFG_Syntax, ""},
		{"#extension before an unknown keyword", "#extension bogus\n", SYNTHCFG_Syntax, ""},
		{"a program line needs a current bank", "0 piano\n", SYNTHCFG_Syntax, ""},
		{"banks and drum sets made when named", "bank 3\n5 piano\ndrumset 2\n36 kick\nbank 3\n6 organ\n", SYNTHCFG_Ok,
			"T3 D2 T3.5=piano:-1:-1:-1:-1:-1:-1 T3.6=organ:-1:-1:-1:-1:-1:-1 D2.36=kick:-1:-1:-1:-1:-1:-1"},
		{"bank 128", "bank 128\n", SYNTHCFG_Syntax, ""},
		{"bank of letters", "bank x\n", SYNTHCFG_Syntax, ""},
		{"bank without a number", "drumset\n", SYNTHCFG_Syntax, ""},
		{"program 128", "bank 0\n128 piano\n", SYNTHCFG_Syntax, "T0"},
		{"program without a patch", "bank 0\n5\n", SYNTHCFG_Syntax, "T0"},
		{"a program line again clears the options", "bank 0\n5 a amp=50\n5 b\n", SYNTHCFG_Ok,
			"T0 T0.5=b:-1:-1:-1:-1:-1:-1"},
		{"pan at its bounds and names",
			"bank 0\n1 a pan=-100\n2 a pan=0\n3 a pan=100\n4 a pan=left\n5 a pan=right\n6 a pan=center\n",
			SYNTHCFG_Ok,
			"T0 T0.1=a:-1:-1:0:-1:-1:-1 T0.2=a:-1:-1:63:-1:-1:-1 T0.3=a:-1:-1:127:-1:-1:-1 "
			"T0.4=a:-1:-1:0:-1:-1:-1 T0.5=a:-1:-1:127:-1:-1:-1 T0.6=a:-1:-1:64:-1:-1:-1"},
		{"pan of letters", "bank 0\n1 a pan=middle\n", SYNTHCFG_Syntax, "T0 T0.1=a:-1:-1:-1:-1:-1:-1"},
		{"pan past 100", "bank 0\n1 a pan=101\n", SYNTHCFG_Syntax, "T0 T0.1=a:-1:-1:-1:-1:-1:-1"},
		{"amp and note at their bounds", "bank 0\n1 a amp=800 note=127\n2 a amp=0 note=0\n", SYNTHCFG_Ok,
			"T0 T0.1=a:127:800:-1:-1:-1:-1 T0.2=a:0:0:-1:-1:-1:-1"},
		{"amp 801", "bank 0\n1 a amp=801\n", SYNTHCFG_Syntax, "T0 T0.1=a:-1:-1:-1:-1:-1:-1"},
		{"amp with a plus sign", "bank 0\n1 a amp=+5\n", SYNTHCFG_Syntax, "T0 T0.1=a:-1:-1:-1:-1:-1:-1"},
		{"note 128", "bank 0\n1 a note=128\n", SYNTHCFG_Syntax, "T0 T0.1=a:-1:-1:-1:-1:-1:-1"},
		{"keep and strip", "bank 0\n1 a keep=env keep=loop strip=tail\n2 a strip=env strip=loop\n", SYNTHCFG_Ok,
			"T0 T0.1=a:-1:-1:-1:0:0:1 T0.2=a:-1:-1:-1:1:1:-1"},
		{"keep tail", "bank 0\n1 a keep=tail\n", SYNTHCFG_Syntax, "T0 T0.1=a:-1:-1:-1:-1:-1:-1"},
		{"unknown option", "bank 0\n1 a loud=1\n", SYNTHCFG_Syntax, "T0 T0.1=a:-1:-1:-1:-1:-1:-1"},
		{"an option without a value", "bank 0\n1 a amp\n", SYNTHCFG_Syntax, "T0 T0.1=a:-1:-1:-1:-1:-1:-1"},
		{"a word beginning with # ends the line", "bank 0 # the first\n1 a amp=5 #bogus=1\n", SYNTHCFG_Ok,
			"T0 T0.1=a:-1:5:-1:-1:-1:-1"},
		{"words past the tenth are ignored", "bank 0\n1 a amp=1 amp=2 amp=3 amp=4 amp=5 amp=6 amp=7 amp=8 bogus\n",
			SYNTHCFG_Ok, "T0 T0.1=a:-1:8:-1:-1:-1:-1"},
		{"tabs, 0xA0 and carriage returns separate", "bank\t4\r\n7\xA0" "flute\tpan=left\r\n", SYNTHCFG_Ok,
			"T4 T4.7=flute:-1:-1:0:-1:-1:-1"},
		{"a long line goes on as the next line", longLine + "bank 6\n", SYNTHCFG_Ok, "T6"},
		{"the last line needs no line feed", "bank 1", SYNTHCFG_Ok, "T1"},
		{"default", "default piano\n", SYNTHCFG_Ok, "default=piano"},
		{"default is cut to 255", "default " + std::string(300, 'p') + "\n", SYNTHCFG_Ok,
			"default=" + std::string(SynthMaxDefaultName, 'p')},
		{"default takes one name", "default a b\n", SYNTHCFG_Syntax, ""},
		{"a missing source does not fail its parent", "source nothere.cfg\nbank 2\n", SYNTHCFG_Ok, "T2"},
		{"a failing source does not fail its parent", "source bad.cfg\nbank 2\n", SYNTHCFG_Ok, "T2 T5"},
		{"source needs a file", "source\n", SYNTHCFG_Syntax, ""},
	};
	for (const FConfigCase &c : cases)
	{
		// Declared inside the loop so that each case starts with an empty configuration and leaves
		// none of its banks to the next.
		FScopedState state;
		state.Hold(Synth_Config());
		FTempDir dir;
		// Reading stops at the second line, so bank 5 exists and bank 6 does not. The case that
		// sources this file therefore expects "T2 T5".
		dir.Write("bad.cfg", "bank 5\nbogus\nbank 6\n");
		// Lets the cases name bad.cfg without a directory.
		Synth_AddPath(dir.Path());
		const std::string name = dir.Write("test.cfg", c.Text);
		EXPECT_EQ(Synth_ReadConfig(name.c_str()), c.Result) << c.Name;
		std::vector<std::string> &paths = Synth_Config().Paths;
		// Takes out the directory added above, so that Banks lists only the paths that the text
		// itself added.
		paths.erase(std::remove(paths.begin(), paths.end(), dir.Path()), paths.end());
		EXPECT_EQ(Describe(dir.Path()), c.Banks) << c.Name;
	}
}

// Each file sources the next and makes the bank of its depth: the first 51
// are read, the one past the limit is not, and the chain still succeeds.
TEST(SynthConfig, SourceNestingStopsPastTheLimit)
{
	FScopedState state;
	state.Hold(Synth_Config());
	FTempDir dir;
	// Files are written past the limit on purpose: the bank missing below is then due to the depth
	// and not to a file that does not exist. The names are full paths, so the search path plays no
	// part.
	for (int k = 0; k <= SynthMaxSourceDepth + 2; ++k)
		dir.Write("f" + std::to_string(k), "bank " + std::to_string(k) + "\nsource " + dir.File("f" + std::to_string(k + 1)) + "\n");
	EXPECT_EQ(Synth_ReadConfig(dir.File("f0").c_str()), SYNTHCFG_Ok);
	EXPECT_NE(Synth_Config().ToneBanks[SynthMaxSourceDepth], nullptr);
	EXPECT_EQ(Synth_Config().ToneBanks[SynthMaxSourceDepth + 1], nullptr);
	// The depth has to be back at 0 after the chain, or the next read would start closer to the
	// limit.
	EXPECT_EQ(Synth_Config().SourceDepth, 0);
	// A file that cannot be opened is an error only when it is the one asked for; the same failure
	// in a source line leaves the parent's result alone.
	EXPECT_EQ(Synth_ReadConfig(dir.File("missing").c_str()), SYNTHCFG_CannotOpen);
	EXPECT_EQ(Synth_ReadConfig(nullptr), SYNTHCFG_CannotOpen);
}

TEST(SynthConfig, FilesAreFoundThroughTheSearchPath)
{
	FScopedState state;
	state.Hold(Synth_Config());
	FTempDir dir;
	// Each file holds the letter of its directory, so its first character tells which one was
	// opened.
	dir.Write("a/only-a", "a");
	dir.Write("a/both", "a");
	dir.Write("b/both", "b");
	Synth_AddPath(dir.File("a"));
	// Added last and therefore searched first, which is why "both" gives b. The trailing slash
	// must not keep its files from being found.
	Synth_AddPath(dir.File("b") + "/");
	auto contents = [](const char *name) {
		FILE *file = Synth_OpenFile(name);
		if (file == nullptr)
			return std::string("none");
		const int c = fgetc(file);
		fclose(file);
		return std::string(1, char(c));
	};
	EXPECT_EQ(contents("both"), "b");
	EXPECT_EQ(contents("only-a"), "a");
	// A full path is opened as it stands, so it reaches a's file although b comes first in the
	// search.
	EXPECT_EQ(contents(dir.File("a/both").c_str()), "a");
	// A name with a leading slash is not joined to the directories; if it were, a's file would be
	// found.
	EXPECT_EQ(contents("/only-a"), "none");
	EXPECT_EQ(contents(""), "none");
	EXPECT_EQ(contents(nullptr), "none");
	// A directory added again moves to the front rather than repeating.
	Synth_AddPath(dir.File("a"));
	EXPECT_EQ(Synth_Config().Paths.size(), 2u);
	EXPECT_EQ(contents("both"), "a");
}

TEST(SynthConfig, StartingAgainReplacesBankZeroAndKeepsThePath)
{
	FScopedState state;
	state.Hold(Synth_Config());
	FTempDir dir;
	dir.Write("timidity.cfg", "bank 0\n5 piano\ndrumset 0\n36 kick\n");
	// Synth_Init is given the directory and reads the timidity.cfg in it, which also puts the
	// directory on the search path.
	EXPECT_EQ(Synth_Init(dir.Path().c_str()), SYNTHCFG_Ok);
	EXPECT_EQ(Describe(dir.Path()), "T0 D0 T0.5=piano:-1:-1:-1:-1:-1:-1 D0.36=kick:-1:-1:-1:-1:-1:-1 path=~");
	dir.Write("timidity.cfg", "bank 1\n");
	EXPECT_EQ(Synth_Init(dir.Path().c_str()), SYNTHCFG_Ok);
	// Banks 0 are there again but empty: piano and kick are gone although the new text names
	// neither. The path is listed once after two starts.
	EXPECT_EQ(Describe(dir.Path()), "T0 T1 D0 path=~");
	dir.Write("timidity.cfg", "bogus\n");
	EXPECT_EQ(Synth_Init(dir.Path().c_str()), SYNTHCFG_Syntax);
	EXPECT_EQ(Synth_Init(dir.File("missing").c_str()), SYNTHCFG_CannotOpen);
	EXPECT_EQ(Synth_Init(nullptr), SYNTHCFG_CannotOpen);
	// Without a configuration the default banks are still there.
	EXPECT_NE(Synth_Config().ToneBanks[0], nullptr);
	EXPECT_NE(Synth_Config().DrumSets[0], nullptr);
	mid_exit();
	// mid_exit drops the banks as well as the search path.
	EXPECT_EQ(Describe(dir.Path()), "");
}

// Reads to the end in pieces of three and returns the bytes read. Seven bytes come as 3, 3 and 1,
// so a short piece must not end the loop; only a read of 0 does.
size_t ReadAll(FSynthStream *stream, std::string &out)
{
	char piece[3];
	size_t got, items = 0;
	while ((got = Synth_ReadStream(stream, piece, 1, sizeof(piece))) != 0)
	{
		out.append(piece, got);
		items += got;
	}
	return items;
}

TEST(SynthStream, EveryFormReadsItsBytes)
{
	FScopedState state;
	state.Hold(Synth_Config());
	FTempDir dir;
	const std::string text = "0123456789";
	dir.Write("song.mid", text);
	Synth_AddPath(dir.Path());

	// The true passed below hands this block to the stream, so the test does not delete it.
	auto *block = new uint8_t[10];
	memcpy(block, text.data(), 10);
	FSynthStream *owned = Synth_OpenMemoryStream(block, 10, true);
	ASSERT_NE(owned, nullptr);
	// Whole items only, as from a file.
	uint8_t four[8];
	// Ten bytes hold two whole items of four. The second read finds only two bytes left, returns 0
	// and must leave them in place, since the third read still gets them as single bytes.
	EXPECT_EQ(Synth_ReadStream(owned, four, 4, 2), 2u);
	EXPECT_EQ(Synth_ReadStream(owned, four, 4, 2), 0u);
	EXPECT_EQ(Synth_ReadStream(owned, four, 1, 8), 2u);
	Synth_CloseStream(owned);

	// The three forms are memory that stays the caller's, a file found through the search path,
	// and an open FILE wrapped without giving it away.
	for (int form = 0; form < 3; ++form)
	{
		FILE *file = nullptr;
		FSynthStream *stream = nullptr;
		if (form == 0)
			stream = Synth_OpenMemoryStream(text.data(), text.size(), false);
		else if (form == 1)
			stream = Synth_OpenFileStream("song.mid");
		else
			stream = Synth_WrapFileStream(file = fopen(dir.File("song.mid").c_str(), "rb"), false);
		ASSERT_NE(stream, nullptr) << form;
		EXPECT_EQ(Synth_SkipStream(stream, 3), 3u);
		std::string rest;
		EXPECT_EQ(ReadAll(stream, rest), 7u);
		EXPECT_EQ(rest, "3456789") << form;
		// At the end a skip reports the bytes it really passed over, here none, and not the number
		// asked for.
		EXPECT_EQ(Synth_SkipStream(stream, 5), 0u);
		Synth_CloseStream(stream);
		if (file != nullptr)
		{
			// The wrapped FILE was not given to the stream, so it has to be still open after
			// Synth_CloseStream and is closed here.
			EXPECT_EQ(fclose(file), 0);
		}
	}
	EXPECT_EQ(Synth_OpenFileStream("missing.mid"), nullptr);
	EXPECT_EQ(Synth_OpenMemoryStream(nullptr, 4, false), nullptr);
	EXPECT_EQ(Synth_WrapFileStream(nullptr, true), nullptr);
	// Closing null is allowed, so a caller need not test what an opener returned.
	Synth_CloseStream(nullptr);
}

// The context of the callback stream: the bytes it can still give and how often it was closed.
struct FCounter
{
	size_t Left = 3000;
	int Closed = 0;
};

TEST(SynthStream, CallbackStreamsSkipInPiecesAndClose)
{
	FCounter counter;
	// The buffer is left unwritten because a skip throws its contents away. The lambda captures
	// nothing, as the counter reaches it through the context.
	auto read = [](void *context, void *, size_t size, size_t count) -> size_t {
		auto *c = static_cast<FCounter *>(context);
		// A skip has to ask for no more than one piece at a time, however far it goes; 2500 bytes
		// may take several calls.
		EXPECT_LE(size * count, SynthSkipPiece);
		// Counts whole items only, as fread does, and gives fewer than asked for once the bytes
		// run out.
		const size_t items = std::min(count, c->Left / size);
		c->Left -= items * size;
		return items;
	};
	FSynthStream *stream = Synth_OpenCallbackStream(read, [](void *c) { ++static_cast<FCounter *>(c)->Closed; },
		&counter);
	ASSERT_NE(stream, nullptr);
	EXPECT_EQ(Synth_SkipStream(stream, 2500), 2500u);
	// The first skip leaves 500 of the 3000 bytes, so the second one stops there and returns 500.
	EXPECT_EQ(Synth_SkipStream(stream, 2500), 500u);
	Synth_CloseStream(stream);
	EXPECT_EQ(counter.Closed, 1);
	// A stream cannot do without a read callback, so none is made.
	EXPECT_EQ(Synth_OpenCallbackStream(nullptr, nullptr, &counter), nullptr);
}

}  // namespace
