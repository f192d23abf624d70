// The mixer, called directly on a renderer without a device: interpolation,
// loops and ends, clipping, silent and surround voices, streams and their
// refills, and the inputs that must not make it spin or read past a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/music/i_sdlsound.h"
#include "sound/s_soundtable.h"

namespace
{
// Serves as output rate and as default sample rate, so a default sample advances exactly one
// sample per output frame.
constexpr int Rate = 44100;

// An entry owning its sample data in the renderer's layout.
struct FTestSample
{
	FSoundInfo Entry;
	explicit FTestSample(const std::vector<int16_t> &samples, uint32_t rate = Rate)
	{
		// The two extra samples stay zero. A one-shot sound interpolates its last sample toward
		// them: at half rate a final 40 is followed by 20, then silence.
		auto *data = new uint8_t[(samples.size() + 2) * 2]();
		if (!samples.empty())
			memcpy(data, samples.data(), samples.size() * 2);
		Entry.Sample = data;
		Entry.Samples = uint32_t(samples.size());
		Entry.Rate = rate;
		Entry.Flags = SNDF_16Bit;
	}
	FTestSample(const std::vector<int8_t> &samples, uint32_t rate)
	{
		// Eight-bit data takes one byte per sample, again with two zeros behind it, and SNDF_16Bit
		// stays unset.
		auto *data = new uint8_t[samples.size() + 2]();
		memcpy(data, samples.data(), samples.size());
		Entry.Sample = data;
		Entry.Samples = uint32_t(samples.size());
		Entry.Rate = rate;
	}
	~FTestSample() { delete[] static_cast<uint8_t *>(Entry.Sample); }
};

std::vector<int16_t> Mix(SdlSoundRenderer &renderer, int frames)
{
	// The buffer starts as 0x5555 rather than zero, so a frame the callback fails to write shows
	// up instead of passing for silence.
	std::vector<int16_t> out(size_t(frames) * 2, 0x5555);
	// A frame is two 16-bit samples, hence 4 bytes. The callback runs on the calling thread, so
	// the result is complete on return and the voice positions can be checked without a lock.
	I_AudioMixCallback(&renderer, reinterpret_cast<uint8_t *>(out.data()), frames * 4);
	return out;
}

std::vector<int16_t> Left(const std::vector<int16_t> &out)
{
	std::vector<int16_t> left;
	// Output is interleaved left, right, so the even indexes are the left side.
	for (size_t k = 0; k < out.size(); k += 2)
		left.push_back(out[k]);
	return left;
}

// Unit volume on both sides, so that the output is the interpolated sample.
int PlayUnit(SdlSoundRenderer &renderer, FTestSample &sample, bool looping, int voice = 0)
{
	const int handle = renderer.PlayVoice(sample.Entry, 255, -2, 128, voice, looping, true);
	// Set after PlayVoice, which works out volumes of its own: 255 comes out as 191, not as unity.
	// With 256 the mixer's x * 256 >> 8 gives x back.
	renderer.Voices[size_t(voice)].LeftVolume = 256;
	renderer.Voices[size_t(voice)].RightVolume = 256;
	return handle;
}

struct FVoiceCase
{
	const char *Name;
	std::vector<int16_t> Samples;
	uint32_t SampleRate;
	int Mode;
	bool Looping;
	std::vector<int16_t> Expected;  // left output, first frames
	bool ActiveAfter;
};

TEST(MixerTest, VoicesInterpolateLoopAndEndAsTheirModeSays)
{
	// At half rate the position moves 0.5 sample per frame. Halfway between 0 and 100, nearest
	// still gives 0, linear gives 50, and three-point gives 25, the value of the parabola through
	// 0, 100 and 400. Past the last sample a loop aims at sample 0, (40 + 10) / 2 = 25, while a
	// one-shot aims at the zero padding, 40 / 2 = 20.
	const std::vector<FVoiceCase> cases = {
		{"nearest", {0, 100, 400, 900}, Rate / 2, MIX_Nearest, false, {0, 0, 100, 100, 400}, false},
		{"linear", {0, 100, 400, 900}, Rate / 2, MIX_Linear, false, {0, 50, 100, 250, 400}, false},
		{"three-point", {0, 100, 400, 900}, Rate / 2, MIX_ThreePoint, false, {0, 25, 100, 225, 400}, false},
		{"mode 3 is nearest", {0, 100, 400, 900}, Rate / 2, 3, false, {0, 0, 100, 100, 400}, false},
		{"loop back to sample 0", {10, 20, 30, 40}, Rate, MIX_Linear, true, {10, 20, 30, 40, 10, 20, 30, 40, 10}, true},
		{"loop interpolates toward sample 0", {10, 20, 30, 40}, Rate / 2, MIX_Linear, true,
			{10, 15, 20, 25, 30, 35, 40, 25, 10, 15}, true},
		{"end mid-callback is silent after", {10, 20, 30, 40}, Rate / 2, MIX_Linear, false,
			{10, 15, 20, 25, 30, 35, 40, 20, 0, 0, 0, 0}, false},
	};
	for (const FVoiceCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		SdlSoundRenderer renderer(false, Rate);
		renderer.AllocateVoices(2);
		// Written straight to the field, so that the mixer itself meets the out-of-range mode 3.
		renderer.Interpolation = c.Mode;
		FTestSample sample(c.Samples, c.SampleRate);
		const int handle = PlayUnit(renderer, sample, c.Looping);
		// Four samples at half rate last 8 frames, so 16 frames carry every one-shot past its end
		// and every loop through at least one wrap.
		const std::vector<int16_t> left = Left(Mix(renderer, 16));
		// Expected holds only the leading frames, so the output is cut to its length.
		EXPECT_EQ(std::vector<int16_t>(left.begin(), left.begin() + long(c.Expected.size())), c.Expected);
		EXPECT_EQ(renderer.IsVoiceActive(handle), c.ActiveAfter);
	}
}

TEST(MixerTest, EightBitVolumesReachTheSixteenBitScale)
{
	SdlSoundRenderer renderer(false, Rate);
	renderer.AllocateVoices(1);
	renderer.SetEffectsVolume(0.5f);
	FTestSample sample(std::vector<int8_t>{100, -100}, Rate);
	renderer.PlayVoice(sample.Entry, 255, -2, 128, 0, true, true);
	const std::vector<int16_t> out = Mix(renderer, 2);
	// 191 x 257 x 128 / 256 = 24543; 100 x 24543 >> 8, and the floor below 0.
	EXPECT_EQ(out, (std::vector<int16_t>{9587, 9587, -9588, -9588}));
}

TEST(MixerTest, TwoFullScaleVoicesOnOneSideClip)
{
	SdlSoundRenderer renderer(false, Rate);
	renderer.AllocateVoices(2);
	FTestSample a({32767, 32767}), b({32767, 32767});
	// Separation 0 puts both voices wholly on the left. Their sum exceeds the 16-bit range and
	// must stop at 32767 instead of wrapping to a negative value; the right side stays 0.
	renderer.PlayVoice(a.Entry, 255, 0, 128, 0, true, true);
	renderer.PlayVoice(b.Entry, 255, 0, 128, 1, true, true);
	const std::vector<int16_t> out = Mix(renderer, 2);
	EXPECT_EQ(out[0], 32767);
	EXPECT_EQ(out[1], 0);
}

TEST(MixerTest, SilentVoiceKeepsItsPlaceAndSurroundInvertsTheRight)
{
	SdlSoundRenderer renderer(false, Rate);
	renderer.AllocateVoices(2);
	FTestSample quiet({1000, 1000}), wide({1000, 1000});
	// A one-shot of 2 samples would be over within the 8 frames mixed below. At volume 0 the mixer
	// leaves its position alone, so it is still active at sample 0 afterwards.
	const int silent = renderer.PlayVoice(quiet.Entry, 0, 128, 128, 0, false, true);
	renderer.PlayVoice(wide.Entry, 255, -1, 128, 1, true, true);
	const std::vector<int16_t> out = Mix(renderer, 8);
	EXPECT_EQ(renderer.Voices[0].Position, 0u);
	EXPECT_TRUE(renderer.IsVoiceActive(silent));
	EXPECT_EQ(out[0], 1000 * 191 >> 8);
	// The minus applies before the shift, which rounds down: 191000 >> 8 is 746, but -191000 >> 8
	// is -747. Separation -1 is what negates the right side.
	EXPECT_EQ(out[1], -(1000 * 191) >> 8);
}

// Writes the frame counter on the left and its negative on the right.
struct FRampFeed
{
	// Runs on from one fill to the next, so every frame has its own value and a lost or repeated
	// frame is visible.
	int16_t Next = 0;
	int Fills = 0;
	// The number of fills that succeed before one fails; a negative value means no failure.
	int FailAfter = -1;
	static bool Fill(SoundStream *, void *buffer, int length, void *user)
	{
		// The user pointer is the feed itself, so a feed has to outlive its stream; the tests
		// delete the stream while the feed is in scope.
		auto *feed = static_cast<FRampFeed *>(user);
		if (feed->FailAfter >= 0 && feed->Fills >= feed->FailAfter)
			return false;
		++feed->Fills;
		auto *s = static_cast<int16_t *>(buffer);
		// The length is in bytes, 4 to a stereo frame.
		for (int k = 0; k < length / 4; ++k, ++feed->Next)
		{
			s[2 * k] = feed->Next;
			s[2 * k + 1] = int16_t(-feed->Next);
		}
		return true;
	}
};

TEST(MixerTest, StereoStreamPlaysEveryFrameAcrossRefills)
{
	SdlSoundRenderer renderer(false, Rate);
	// Nearest mode, equal rates and volume 1 pass the ramp through unchanged, so output frame k
	// must equal k.
	renderer.Interpolation = MIX_Nearest;
	FRampFeed feed;
	SoundStream *stream = renderer.OpenCallbackStream(FRampFeed::Fill, 128, 0, Rate, &feed);
	ASSERT_NE(stream, nullptr);
	stream->Play(true, 1.0f);
	const std::vector<int16_t> out = Mix(renderer, 100);
	// 32 frames primed, then 28 new ones per refill; the carried 4 are the
	// ones already played, so the ramp has no gap and no repeat.
	for (int k = 0; k < 100; ++k)
	{
		ASSERT_EQ(out[2 * size_t(k)], k) << "frame " << k;
		ASSERT_EQ(out[2 * size_t(k) + 1], -k) << "frame " << k;
	}
	// Two refills supply 32 + 2 * 28 = 88 frames, too few for 100; the third brings the total to
	// 116.
	EXPECT_EQ(feed.Fills, 1 + 3);
	delete stream;
	// Deleting a stream also takes it off the renderer's list.
	EXPECT_EQ(renderer.Streams, nullptr);
}

TEST(MixerTest, FailedFillStopsTheStream)
{
	SdlSoundRenderer renderer(false, Rate);
	// With 0 the priming fill fails. With 1 priming supplies 32 frames, and the refill needed
	// within the 64 mixed frames fails. Both must leave the stream paused and unprimed.
	for (int failAfter : {0, 1})
	{
		FRampFeed feed;
		feed.FailAfter = failAfter;
		auto *stream = static_cast<SdlSoundStream *>(renderer.OpenCallbackStream(FRampFeed::Fill, 128, 0, Rate, &feed));
		stream->Play(true, 1.0f);
		Mix(renderer, 64);
		EXPECT_TRUE(stream->Paused) << failAfter;
		EXPECT_FALSE(stream->Primed) << failAfter;
		delete stream;
	}
}

TEST(MixerTest, LargeStepsAndDegenerateInputEnd)
{
	SdlSoundRenderer renderer(false, Rate);
	renderer.AllocateVoices(2);
	// A step of 5 samples over a loop of 2 wraps modulo the length.
	FTestSample shortLoop(std::vector<int16_t>{7, 9}, Rate * 5);
	renderer.PlayVoice(shortLoop.Entry, 255, -2, 128, 0, true, true);
	Mix(renderer, 64);
	// The upper 32 bits of Position are the whole sample index, the lower 32 the fraction. The
	// first step takes 0 to 5, which wraps to 1 in a loop of 2.
	EXPECT_LT(renderer.Voices[0].Position >> 32, 2u);

	FTestSample empty(std::vector<int16_t>{});
	// Handle 0 means that nothing was started, here for a sound with no samples and next for voice
	// index 2 when only 0 and 1 exist.
	EXPECT_EQ(renderer.PlayVoice(empty.Entry, 255, -2, 128, 1, true, true), 0);
	EXPECT_EQ(renderer.PlayVoice(shortLoop.Entry, 255, -2, 128, 2, true, true), 0);

	// A stream stepping past its playable part refills until it is inside.
	FRampFeed feed;
	// 32 bytes are 8 frames, of which 4 are carried over at each refill, leaving 4 playable. At
	// ten times the rate one step covers 10 frames, so a single refill is not enough: 10 becomes
	// 6, then 2.
	SoundStream *fast = renderer.OpenCallbackStream(FRampFeed::Fill, 32, 0, Rate * 10, &feed);
	ASSERT_NE(fast, nullptr);
	fast->Play(true, 1.0f);
	Mix(renderer, 16);
	EXPECT_LT(static_cast<SdlSoundStream *>(fast)->Position >> 32, 4u);
	delete fast;

	// A rate of 0 is refused, and so is a 7-frame buffer, one frame shorter than the 8 accepted
	// above.
	EXPECT_EQ(renderer.OpenCallbackStream(FRampFeed::Fill, 128, 0, 0, &feed), nullptr);
	EXPECT_EQ(renderer.OpenCallbackStream(FRampFeed::Fill, 7 * 4, 0, Rate, &feed), nullptr);
}

TEST(MixerTest, CallbackWithoutRendererLeavesTheBuffer)
{
	std::vector<uint8_t> out(16, 0xAB);
	testing::internal::CaptureStdout();
	// With a null renderer the callback prints its message and returns without touching the
	// output, which keeps its 0xAB pattern.
	I_AudioMixCallback(nullptr, out.data(), 16);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "No Renderer");
	EXPECT_EQ(out, std::vector<uint8_t>(16, 0xAB));
}

TEST(MixerTest, OutputLongerThanTheMixBufferIsMixedInPieces)
{
	SdlSoundRenderer renderer(false, Rate);
	renderer.AllocateVoices(1);
	FTestSample tone({500, 500});
	PlayUnit(renderer, tone, true);
	// The 5 extra frames make a last piece shorter than the others. The looped tone is a constant
	// 500, so any other value marks a frame left out or mixed wrongly where two pieces meet.
	const std::vector<int16_t> out = Mix(renderer, DeviceFramesAsked * 3 + 5);
	for (int16_t v : out)
		ASSERT_EQ(v, 500);
}
}  // namespace
