/* A small XM module built in memory: two channels, one pattern of two rows, one instrument
 * ("drum") with one sample ("kick"). Row 0 plays C-4 with E51 (set fine tune), which the
 * import cannot keep, so it warns. */
#ifndef LIBMXM_TEST_XM_BYTES_H
#define LIBMXM_TEST_XM_BYTES_H

#include <stddef.h>
#include <stdint.h>

/* Writes the module into `out` (room for 1024 bytes); returns its size. */
size_t build_small_xm(uint8_t* out);

#endif
