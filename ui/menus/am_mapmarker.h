// The map marker: an invisible thing whose picture the automap draws at its
// own place or at the things of a TID. Markers keep to a stat list of their
// own so the drawing finds them without walking every thinker.
#pragma once

#include "play/actors/actor.h"

// The stat list markers move to when they begin play.
constexpr int STAT_MapMarker = 41;
// The picture number that means "the marker's own sprite frame".
constexpr int32_t MapMarkerOwnSprite = 0xFFFF;

// Arguments: the first is a TID (0 the marker itself), the second 0 to draw
// always or 1 to draw only once the place's sector has been seen.
class AMapMarker : public AActor
{
	DECLARE_OBJECT_CLASS(AMapMarker, AActor)
public:
	void BeginPlay() override;
};
