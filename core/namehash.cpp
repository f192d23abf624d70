// The name hash: SuperFastHash over lower-cased bytes, started at 0 instead of
// the length. Both differences show in the hash values, which every table
// relies on ("jump" must give 0x1EEFA611).
#include "core/namehash.h"

#include <cstring>

namespace
{
uint32_t LowerByte(const char *bytes, size_t index)
{
	const uint32_t byte = static_cast<unsigned char>(bytes[index]);
	return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

uint32_t Lower16(const char *bytes, size_t index)
{
	return LowerByte(bytes, index) + (LowerByte(bytes, index + 1) << 8);
}
}  // namespace

uint32_t HashLowercaseBytes(const char *bytes, size_t length)
{
	if (bytes == nullptr || length == 0)
		return 0;

	uint32_t hash = 0;
	size_t at = 0;
	for (; length - at >= 4; at += 4)
	{
		hash += Lower16(bytes, at);
		const uint32_t mix = (Lower16(bytes, at + 2) << 11) ^ hash;
		hash = (hash << 16) ^ mix;
		hash += hash >> 11;
	}

	switch (length - at)
	{
	case 3:
		hash += Lower16(bytes, at);
		hash ^= hash << 16;
		hash ^= LowerByte(bytes, at + 2) << 18;
		hash += hash >> 11;
		break;
	case 2:
		hash += Lower16(bytes, at);
		hash ^= hash << 11;
		hash += hash >> 17;
		break;
	case 1:
		hash += LowerByte(bytes, at);
		hash ^= hash << 10;
		hash += hash >> 1;
		break;
	}

	hash ^= hash << 3;
	hash += hash >> 5;
	hash ^= hash << 4;
	hash += hash >> 17;
	hash ^= hash << 25;
	hash += hash >> 6;
	return hash;
}

uint32_t MakeNameHash(const char *text)
{
	return text != nullptr ? HashLowercaseBytes(text, strlen(text)) : 0;
}

uint32_t MakeNameHashLen(const char *text, size_t length)
{
	return HashLowercaseBytes(text, length);
}
