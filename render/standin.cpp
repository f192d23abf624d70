// Stand-ins for the renderer until it is built: nothing is drawn, the view
// state and the sine table stay zero, no sprite, skin or translation exists.
#include "render/r_main.h"
#include "render/r_polytest.h"
#include "render/r_sprites.h"
#include "render/r_translate.h"
#include "video/v_texture.h"
#include "video/v_video.h"
#include "render/r_anim.h"
#include "render/r_particles.h"

