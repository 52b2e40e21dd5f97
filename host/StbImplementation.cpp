// Debian's libstb is built for the build machine only; a cross build compiles the image reader
// and writer from the package's headers instead.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
