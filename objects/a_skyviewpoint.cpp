// Class record of the sky viewpoint.
#include "objects/a_skyviewpoint.h"

DEFINE_OBJECT_CLASS(ASkyViewpoint)
