/* The floor dampplot-png's writer is measured against: a C program that writes given pixels as
 * an indexed PNG with libpng, as plainly as libpng allows, at zlib's fastest level:
 *   libpng_writer PIXELS WIDTH HEIGHT OUT.png
 * PIXELS holds the 16 colours of the palette (red, green, blue) and then HEIGHT rows of WIDTH
 * 4-bit palette indices, two to a byte, the left in the high nibble. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: libpng_writer PIXELS WIDTH HEIGHT OUT.png\n");
    return 2;
  }
  const png_uint_32 width = (png_uint_32)atoi(argv[2]);
  const png_uint_32 height = (png_uint_32)atoi(argv[3]);
  const size_t row_bytes = (width + 1) / 2;
  png_color palette[16];
  unsigned char* rows = malloc(row_bytes * height);
  FILE* in = fopen(argv[1], "rb");
  if (rows == NULL || in == NULL || fread(palette, sizeof palette, 1, in) != 1 ||
      fread(rows, row_bytes, height, in) != height) {
    return 1;
  }
  fclose(in);
  FILE* out = fopen(argv[4], "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (out == NULL || info == NULL || setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rows + y * row_bytes);
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return fclose(out) == 0 ? 0 : 1;
}
