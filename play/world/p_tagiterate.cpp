// Walks of the tag and id chains that map loading builds: each bucket's head
// sits in the element whose index is the bucket, and a chain may mix tags
// that share a bucket, so the walk skips the others.
#include "play/world/p_tagiterate.h"

#include "maps/p_level.h"

namespace
{
// key, head and next read one kind of element's tag and chain fields.
template <class Element, class Key, class Head, class Next>
int32_t NextInChain(const TLevelArray<Element> &elements, int32_t tag, int32_t start, Key key, Head head, Next next)
{
	const int32_t count = elements.Size();
	if (count <= 0 || start < -1 || start >= count)
		return -1;
	int32_t candidate =
		start < 0 ? head(elements[P_TagChainBucket(tag, count)]) : next(elements[size_t(start)]);
	while (candidate >= 0 && int32_t(key(elements[size_t(candidate)])) != tag)
		candidate = next(elements[size_t(candidate)]);
	return candidate;
}
}  // namespace

int32_t P_NextSectorWithTag(int32_t tag, int32_t start)
{
	return NextInChain(
		Level.Sectors, tag, start, [](const FSector &s) { return s.Tag; },
		[](const FSector &s) { return s.TagHashHead; }, [](const FSector &s) { return s.TagHashNext; });
}

int32_t P_NextLineWithId(int32_t id, int32_t start)
{
	return NextInChain(
		Level.Lines, id, start, [](const FLine &l) { return l.Id; }, [](const FLine &l) { return l.IdHashHead; },
		[](const FLine &l) { return l.IdHashNext; });
}

int32_t P_NextSectorWithTagLinear(int32_t tag, int32_t start)
{
	const int32_t count = Level.Sectors.Size();
	if (start < -1 || start >= count)
		return -1;
	for (int32_t i = start + 1; i < count; ++i)
	{
		if (Level.Sectors[size_t(i)].Tag == tag)
			return i;
	}
	return -1;
}
