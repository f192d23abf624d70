// The sprite table and the frames of every sprite, made from the lumps of
// the sprite namespace at start-up. A lump NAME + frame letter + view digit
// gives that frame's picture for a view, and an optional second letter and
// digit give the same picture for another frame or view, drawn mirrored.
// View 0 serves all 16 views; view r (1..8) serves views 2r - 2 and 2r - 1.
// Later lumps replace earlier ones, so add-on files override the game's.
#include "render/r_sprites.h"

#include <cstring>
#include <vector>

#include "core/w_wad.h"
#include "platform/i_error.h"
#include "video/v_texture.h"

FSpriteTable SpriteTable;
uint32_t StandardSpriteCount;
TArray<FSpriteFrame> SpriteFrames;

namespace
{
constexpr int MaxSpriteFrames = 29;  // 'A' to ']'

TArray<FSpriteRecord> &SpriteRecords()
{
	static TArray<FSpriteRecord> records;
	return records;
}

void Publish()
{
	TArray<FSpriteRecord> &records = SpriteRecords();
	SpriteTable.Records = records.Data();
	SpriteTable.Count = records.Size();
}

bool SameName(const char *a, const char *b)
{
	return W_CompareNoCaseN(a, b, 4) == 0;
}

void AddName(const char *name)
{
	FSpriteRecord record{};
	for (int i = 0; i < 4; ++i)
		record.Name[i] = char(name[i] >= 'a' && name[i] <= 'z' ? name[i] - 32 : name[i]);
	SpriteRecords().Push(record);
	Publish();
}

void EnsureDefaults()
{
	if (SpriteRecords().Size() != 0)
		return;
	AddName("TNT1");
	AddName("----");
}

// The pictures one sprite's lumps gave, before the gaps are filled.
struct FFrameBuild
{
	int Texture[SpriteViews];
	uint16_t Flip;
	bool Rotated;
	bool Present;
};

void PlaceView(FFrameBuild &frame, int rotation, int texture, bool flip)
{
	frame.Present = true;
	const auto place = [&](int view) {
		frame.Texture[view] = texture;
		frame.Flip = uint16_t(flip ? frame.Flip | 1u << view : frame.Flip & ~(1u << view));
	};
	if (rotation == 0)
	{
		frame.Rotated = false;
		for (int view = 0; view < SpriteViews; ++view)
			place(view);
		return;
	}
	frame.Rotated = true;
	place(2 * rotation - 2);
	place(2 * rotation - 1);
}

// A frame letter and a view digit of a lump name, or false.
bool ParsePair(char letter, char digit, int &frame, int &rotation)
{
	if (letter >= 'a' && letter <= 'z')
		letter = char(letter - 32);
	frame = letter - 'A';
	rotation = digit - '0';
	return frame >= 0 && frame < MaxSpriteFrames && rotation >= 0 && rotation <= 8;
}

void InstallSprite(FSpriteRecord &record, std::vector<FFrameBuild> &frames)
{
	int count = 0;
	for (int i = 0; i < MaxSpriteFrames; ++i)
		if (frames[size_t(i)].Present)
			count = i + 1;
	record.NumFrames = 0;
	record.FirstFrame = 0;
	// Frame indexes are 16-bit; sprites past that keep no frames.
	if (count == 0 || SpriteFrames.Size() + unsigned(count) > 0xFFFFu)
		return;
	record.NumFrames = uint8_t(count);
	record.FirstFrame = uint16_t(SpriteFrames.Size());
	for (int i = 0; i < count; ++i)
	{
		FFrameBuild &build = frames[size_t(i)];
		const int frameIndex = int(SpriteFrames.Size());
		FSpriteFrame out{};
		out.Flip = build.Flip;
		out.Rotations = build.Rotated ? uint16_t(frameIndex) : NoRotations;
		// A view the lumps left out shows the front one, or the first given.
		int fallback = 0;
		while (fallback < SpriteViews - 1 && build.Texture[fallback] < 0)
			++fallback;
		const bool fallbackFlipped = (build.Flip & 1u << fallback) != 0;
		for (int view = 0; view < SpriteViews; ++view)
		{
			if (build.Texture[view] >= 0)
			{
				out.Texture[view] = build.Texture[view];
				continue;
			}
			out.Texture[view] = build.Texture[fallback] < 0 ? 0 : build.Texture[fallback];
			if (fallbackFlipped)
				out.Flip = uint16_t(out.Flip | 1u << view);
		}
		if (build.Rotated)
		{
			for (int view = 0; view < SpriteViews; ++view)
				if (FTexture *texture = R_GetTexture(out.Texture[view]))
					texture->Rotations = uint16_t(frameIndex);
		}
		SpriteFrames.Push(out);
	}
}
}  // namespace

int FindOrAddSpriteName(const char *name)
{
	if (name == nullptr || strnlen(name, 5) != 4)
		return -1;
	EnsureDefaults();
	const int found = R_FindSpriteName(name);
	if (found >= 0)
		return found;
	if (SpriteRecords().Size() >= MaxSpriteCount)
		I_RaiseError("Too many sprite names: %.4s would be sprite %u", name, SpriteRecords().Size());
	AddName(name);
	return int(SpriteRecords().Size()) - 1;
}

int R_FindSpriteName(const char *name)
{
	if (name == nullptr)
		return -1;
	const TArray<FSpriteRecord> &records = SpriteRecords();
	for (unsigned i = 0; i < records.Size(); ++i)
		if (SameName(records[i].Name, name))
			return int(i);
	return -1;
}

const FSpriteFrame *R_GetSpriteFrame(int sprite, int frame)
{
	if (sprite < 0 || unsigned(sprite) >= SpriteTable.Count || frame < 0)
		return nullptr;
	const FSpriteRecord &record = SpriteTable.Records[sprite];
	if (frame >= record.NumFrames || unsigned(record.FirstFrame) + unsigned(frame) >= SpriteFrames.Size())
		return nullptr;
	return &SpriteFrames[record.FirstFrame + unsigned(frame)];
}

void R_InitSprites()
{
	EnsureDefaults();
	SpriteFrames.Clear();
	TArray<FSpriteRecord> &records = SpriteRecords();
	// Lumps of the sprite namespace, grouped by sprite, in directory order.
	std::vector<std::vector<int>> lumps(records.Size());
	const int lumpCount = W_LumpCount();
	for (int lump = 0; lump < lumpCount; ++lump)
	{
		if (W_LumpNamespace(lump) != NSP_SPRITES)
			continue;
		char name[9] = {};
		W_LumpName(name, lump);
		const int sprite = R_FindSpriteName(name);
		if (sprite >= 0)
			lumps[size_t(sprite)].push_back(lump);
	}

	std::vector<FFrameBuild> frames(MaxSpriteFrames);
	for (unsigned sprite = 0; sprite < records.Size(); ++sprite)
	{
		for (FFrameBuild &frame : frames)
		{
			frame = FFrameBuild{};
			for (int &texture : frame.Texture)
				texture = -1;
		}
		for (int lump : lumps[sprite])
		{
			char name[9] = {};
			W_LumpName(name, lump);
			int frame = 0;
			int rotation = 0;
			if (!ParsePair(name[4], name[5], frame, rotation))
				continue;
			const int texture = R_AddTextureFromLump(lump, USE_Sprite);
			if (texture < 0)
				continue;
			PlaceView(frames[size_t(frame)], rotation, texture, false);
			if (name[6] != '\0' && ParsePair(name[6], name[7], frame, rotation))
				PlaceView(frames[size_t(frame)], rotation, texture, true);
		}
		InstallSprite(records[sprite], frames);
	}
	Publish();
	StandardSpriteCount = SpriteTable.Count;
}
